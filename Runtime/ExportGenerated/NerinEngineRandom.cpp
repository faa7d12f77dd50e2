// Random binding file: every member draws from gScriptingRand in the order ScriptingRandom fixes.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/NerinEngineRandom.bindings.h"
#include "Runtime/ExportGenerated/ScriptingRandom.h"

static int Random_Get_Custom_PropSeed()
{
    return int(gScriptingRand.GetSeed());
}

static void Random_Set_Custom_PropSeed(int seed)
{
    gScriptingRand.SetSeed(uint32_t(seed));
}

static float Random_CUSTOM_Range(float min, float max)
{
    return RandomRange(gScriptingRand, min, max);
}

static int Random_CUSTOM_RandomRangeInt(int min, int max)
{
    return RandomRangeInt(gScriptingRand, min, max);
}

static float Random_Get_Custom_PropValue()
{
    return gScriptingRand.GetFloat();
}

static Vector3f Random_Get_Custom_PropInsideUnitSphere()
{
    return RandomPointInsideUnitSphere(gScriptingRand);
}

static void Random_CUSTOM_GetRandomUnitCircle(Vector2f& result)
{
    result = RandomPointInsideUnitCircle(gScriptingRand);
}

static Vector3f Random_Get_Custom_PropOnUnitSphere()
{
    return RandomUnitVector(gScriptingRand);
}

static Quaternionf Random_Get_Custom_PropRotation()
{
    return RandomQuaternion(gScriptingRand);
}

static Quaternionf Random_Get_Custom_PropRotationUniform()
{
    return RandomQuaternionUniformDistribution(gScriptingRand);
}

NERIN_BINDING_FILE(NerinEngineRandom)
