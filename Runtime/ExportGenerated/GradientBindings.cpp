// Gradient binding file. A managed Gradient owns its native gradient through its record field. Key
// arrays from scripts are checked (present, at most eight keys) before the gradient is looked at; a
// refused array is logged and changes nothing. Clamping and quantising of the keys are the gradient's.

#include <algorithm>

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GradientBindings.bindings.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The managed key records.
struct ScriptingGradientColorKey
{
    ColorRGBAf color;
    float time;
};
static_assert(sizeof(ScriptingGradientColorKey) == 20, "the managed GradientColorKey is 20 bytes");
struct ScriptingGradientAlphaKey
{
    float alpha;
    float time;
};
static_assert(sizeof(ScriptingGradientAlphaKey) == 8, "the managed GradientAlphaKey is 8 bytes");

GradientNEW& GradientOrRaise(ScriptingObjectPtr self)
{
    GradientNEW* gradient = static_cast<GradientNEW*>(GetNativeRecordFromHolder(self));
    if (gradient == nullptr)
        RaiseNullException("");
    return *gradient;
}

// The keys of a script array in `keys` (room for eight); false, logged, for a null array or more than eight.
bool GradientColorKeysFromScripting(MonoArray* array, GradientNEW::ColorKey* keys, unsigned& count)
{
    if (array == nullptr)
    {
        ErrorString("SetKeys: Invalid input ColorKey array");
        return false;
    }
    count = unsigned(mono_array_length(array));
    if (count > GradientNEW::kMaxNumKeys)
    {
        ErrorString(Format("Max number of color keys is %d (given %d)", int(GradientNEW::kMaxNumKeys), int(count)));
        return false;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        const ScriptingGradientColorKey& key = mono_array_get(array, ScriptingGradientColorKey, i);
        keys[i] = GradientNEW::ColorKey(key.color, key.time);
    }
    return true;
}

bool GradientAlphaKeysFromScripting(MonoArray* array, GradientNEW::AlphaKey* keys, unsigned& count)
{
    if (array == nullptr)
    {
        ErrorString("SetKeys: Invalid input AlphaKey array");
        return false;
    }
    count = unsigned(mono_array_length(array));
    if (count > GradientNEW::kMaxNumKeys)
    {
        ErrorString(Format("Max number of alpha keys is %d (given %d)", int(GradientNEW::kMaxNumKeys), int(count)));
        return false;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        const ScriptingGradientAlphaKey& key = mono_array_get(array, ScriptingGradientAlphaKey, i);
        keys[i] = GradientNEW::AlphaKey(key.alpha, key.time);
    }
    return true;
}

float GradientTime(uint16_t stored)
{
    return float(stored) / 65535.0F;
}
} // namespace

static void Gradient_CUSTOM_Init(ScriptingObjectPtr self)
{
    SetNativeRecordOnHolder(self, NERIN_NEW(GradientNEW, kMemDefault)());
}

// Also from the holder's finalizer: only memory is released.
static void Gradient_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    GradientNEW* gradient = static_cast<GradientNEW*>(GetNativeRecordFromHolder(self));
    if (gradient == nullptr)
        return;
    NERIN_DELETE(gradient, kMemDefault);
    SetNativeRecordOnHolder(self, nullptr);
}

static ColorRGBAf Gradient_CUSTOM_Evaluate(ScriptingObjectPtr self, float time)
{
    const ColorRGBA32 color = GradientOrRaise(self).Evaluate(std::clamp(time, 0.0F, 1.0F));
    return ColorRGBAf(color.r / 255.0F, color.g / 255.0F, color.b / 255.0F, color.a / 255.0F);
}

static MonoArray* Gradient_Get_Custom_PropColorKeys(ScriptingObjectPtr self)
{
    const GradientNEW& gradient = GradientOrRaise(self);
    const int count = gradient.GetNumColorKeys();
    MonoArray* array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().gradientColorKey, count);
    for (int i = 0; i < count; ++i)
    {
        const ColorRGBA32& key = gradient.GetKey(i);
        ScriptingGradientColorKey& out = mono_array_get(array, ScriptingGradientColorKey, i);
        out.color = ColorRGBAf(key.r / 255.0F, key.g / 255.0F, key.b / 255.0F, 1.0F);
        out.time = GradientTime(gradient.GetColorTime(i));
    }
    return array;
}

static void Gradient_Set_Custom_PropColorKeys(ScriptingObjectPtr self, MonoArray* keys)
{
    GradientNEW::ColorKey colorKeys[GradientNEW::kMaxNumKeys];
    unsigned count = 0;
    if (!GradientColorKeysFromScripting(keys, colorKeys, count))
        return;
    GradientOrRaise(self).SetColorKeys(colorKeys, count);
}

static MonoArray* Gradient_Get_Custom_PropAlphaKeys(ScriptingObjectPtr self)
{
    const GradientNEW& gradient = GradientOrRaise(self);
    const int count = gradient.GetNumAlphaKeys();
    MonoArray* array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().gradientAlphaKey, count);
    for (int i = 0; i < count; ++i)
    {
        ScriptingGradientAlphaKey& out = mono_array_get(array, ScriptingGradientAlphaKey, i);
        out.alpha = gradient.GetKey(i).a / 255.0F;
        out.time = GradientTime(gradient.GetAlphaTime(i));
    }
    return array;
}

static void Gradient_Set_Custom_PropAlphaKeys(ScriptingObjectPtr self, MonoArray* keys)
{
    GradientNEW::AlphaKey alphaKeys[GradientNEW::kMaxNumKeys];
    unsigned count = 0;
    if (!GradientAlphaKeysFromScripting(keys, alphaKeys, count))
        return;
    GradientOrRaise(self).SetAlphaKeys(alphaKeys, count);
}

static void Gradient_CUSTOM_SetKeys(ScriptingObjectPtr self, MonoArray* colorKeys, MonoArray* alphaKeys)
{
    GradientNEW::ColorKey colors[GradientNEW::kMaxNumKeys];
    GradientNEW::AlphaKey alphas[GradientNEW::kMaxNumKeys];
    unsigned colorCount = 0, alphaCount = 0;
    if (!GradientColorKeysFromScripting(colorKeys, colors, colorCount))
        return;
    if (!GradientAlphaKeysFromScripting(alphaKeys, alphas, alphaCount))
        return;
    GradientOrRaise(self).SetKeys(colors, colorCount, alphas, alphaCount);
}

NERIN_BINDING_FILE(GradientBindings)
