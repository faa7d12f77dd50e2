// Object binding file. Destruction, DontDestroyOnLoad and ToString accept a null or dead wrapper; the
// comparison compares it; every other member raises for one.

#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NerinEngineObject.bindings.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Mono/ScriptComponentQueries.h"

static bool Object_CUSTOM_CompareBaseObjectsInternal(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    return CompareBaseObjects(lhs, rhs);
}

static ScriptingObjectPtr Object_CUSTOM_Internal_CloneSingle(ScriptingObjectPtr data)
{
    Object& source = ResolveBindingObjectOrRaise<Object>(data);
    return ObjectToScriptingObjectImpl(CloneObject(source));
}

static ScriptingObjectPtr Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data, const Vector3f& position,
                                                                                 const Quaternionf& rotation)
{
    Object& source = ResolveBindingObjectOrRaise<Object>(data);
    return ObjectToScriptingObjectImpl(InstantiateObject(source, position, rotation));
}

static void Object_CUSTOM_Destroy(ScriptingObjectPtr target, float delaySeconds)
{
    if (Object* object = ResolveBindingObject<Object>(target))
        DestroyObjectFromScripting(object, delaySeconds);
}

// Assets are destroyed like any other object: the second argument is not consulted.
static void Object_CUSTOM_DestroyImmediate(ScriptingObjectPtr target, unsigned char)
{
    if (Object* object = ResolveBindingObject<Object>(target))
        DestroyObjectHighLevel(object);
}

static ScriptingArrayPtr Object_CUSTOM_FindObjectsOfType(ScriptingSystemTypeObjectPtr type)
{
    return ScriptingFindObjectsOfType(type, kFindActiveSceneObjects);
}

static ScriptingStringPtr Object_Get_Custom_PropName(ScriptingObjectPtr self)
{
    return CreateScriptingString(ResolveBindingObjectOrRaise<Object>(self).GetName());
}

static void Object_Set_Custom_PropName(ScriptingObjectPtr self, ICallString name)
{
    Object& object = ResolveBindingObjectOrRaise<Object>(self);
    std::string text = name.AsUTF8();
    object.SetName(text.c_str());
}

static void Object_CUSTOM_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    if (Object* object = ResolveBindingObject<Object>(target))
        DontDestroyOnLoad(object);
}

static int Object_Get_Custom_PropHideFlags(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Object>(self).GetHideFlags();
}

static void Object_Set_Custom_PropHideFlags(ScriptingObjectPtr self, int flags)
{
    ResolveBindingObjectOrRaise<Object>(self).SetHideFlags(flags);
}

static void Object_CUSTOM_DestroyObject(ScriptingObjectPtr target, float delaySeconds)
{
    if (Object* object = ResolveBindingObject<Object>(target))
        DestroyObjectFromScripting(object, delaySeconds);
}

static ScriptingArrayPtr Object_CUSTOM_FindSceneObjectsOfType(ScriptingSystemTypeObjectPtr type)
{
    return ScriptingFindObjectsOfType(type, kFindActiveSceneObjects);
}

static ScriptingArrayPtr Object_CUSTOM_FindObjectsOfTypeIncludingAssets(ScriptingSystemTypeObjectPtr type)
{
    return ScriptingFindObjectsOfType(type, kFindAssetsAndSceneObjects);
}

static ScriptingStringPtr Object_CUSTOM_ToString(ScriptingObjectPtr self)
{
    return CreateScriptingString(NerinObjectToString(ResolveBindingObject<Object>(self)).c_str());
}

NERIN_BINDING_FILE(NerinEngineObject)
