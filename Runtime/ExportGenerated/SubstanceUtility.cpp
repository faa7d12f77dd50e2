// SubstanceUtility binding file: ProceduralMaterial and ProceduralTexture. Every instance member resolves
// its object first and raises a null-reference exception when it is null or destroyed; names no input has
// are ignored by setters and read as zeros, -1 or null.

#include <algorithm>
#include <vector>

#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/SubstanceUtility.bindings.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    ProceduralMaterial& Self(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<ProceduralMaterial>(self); }
    ProceduralTexture& SelfTexture(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<ProceduralTexture>(self); }

    void SetField(MonoObject* object, MonoClass* klass, const char* name, void* value)
    {
        if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
            mono_field_set_value(object, field, value);
    }

    // One ProceduralPropertyDescription filled from the input.
    MonoObject* MakeDescription(MonoClass* klass, CommonScriptingClasses& common, const SubstanceInput& input)
    {
        MonoObject* description = mono_object_new(mono_domain_get(), klass);
        if (description == nullptr)
            return nullptr;
        SetField(description, klass, "name", CreateScriptingString(input.name.c_str()));
        SetField(description, klass, "label", CreateScriptingString(input.label.c_str()));
        SetField(description, klass, "group", CreateScriptingString(input.group.c_str()));
        int32_t type = input.type;
        SetField(description, klass, "type", &type);
        mono_bool hasRange = input.IsFlagSet(SubstanceInput::InputFlag_Clamp) ? 1 : 0;
        SetField(description, klass, "hasRange", &hasRange);
        float minimum = input.minimum, maximum = input.maximum, step = input.step;
        SetField(description, klass, "minimum", &minimum);
        SetField(description, klass, "maximum", &maximum);
        SetField(description, klass, "step", &step);
        const std::vector<std::string> options = input.GetEnumOptions();
        ScriptingArrayPtr texts = CreateScriptingArray(common.string, int(options.size()));
        for (size_t i = 0; texts != nullptr && i < options.size(); ++i)
            mono_array_setref(texts, i, CreateScriptingString(options[i].c_str()));
        SetField(description, klass, "enumOptions", texts);
        return description;
    }
}

static MonoArray* ProceduralMaterial_CUSTOM_GetProceduralPropertyDescriptions(ScriptingObjectPtr self)
{
    ProceduralMaterial& material = Self(self);
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr || common->proceduralPropertyDescription == nullptr)
        return nullptr;
    const std::vector<SubstanceInput>& inputs = material.GetSubstanceInputs();
    ScriptingArrayPtr array = CreateScriptingArray(common->proceduralPropertyDescription, int(inputs.size()));
    for (size_t i = 0; array != nullptr && i < inputs.size(); ++i)
        mono_array_setref(array, i, MakeDescription(common->proceduralPropertyDescription, *common, inputs[i]));
    return array;
}

static bool ProceduralMaterial_CUSTOM_HasProceduralProperty(ScriptingObjectPtr self, ICallString name)
{
    return Self(self).HasSubstanceProperty(name.AsUTF8());
}

static bool ProceduralMaterial_CUSTOM_GetProceduralBoolean(ScriptingObjectPtr self, ICallString name)
{
    return Self(self).GetSubstanceBoolean(name.AsUTF8());
}

static void ProceduralMaterial_CUSTOM_SetProceduralBoolean(ScriptingObjectPtr self, ICallString name, bool value)
{
    Self(self).SetSubstanceBoolean(name.AsUTF8(), value);
}

static float ProceduralMaterial_CUSTOM_GetProceduralFloat(ScriptingObjectPtr self, ICallString name)
{
    return Self(self).GetSubstanceFloat(name.AsUTF8());
}

static void ProceduralMaterial_CUSTOM_SetProceduralFloat(ScriptingObjectPtr self, ICallString name, float value)
{
    Self(self).SetSubstanceFloat(name.AsUTF8(), value);
}

static Vector4f ProceduralMaterial_CUSTOM_GetProceduralVector(ScriptingObjectPtr self, ICallString name)
{
    return Self(self).GetSubstanceVector(name.AsUTF8());
}

static void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralVector(ScriptingObjectPtr self, ICallString name, const Vector4f& value)
{
    Self(self).SetSubstanceVector(name.AsUTF8(), value);
}

static ColorRGBAf ProceduralMaterial_CUSTOM_GetProceduralColor(ScriptingObjectPtr self, ICallString name)
{
    return Self(self).GetSubstanceColor(name.AsUTF8());
}

static void ProceduralMaterial_CUSTOM_INTERNAL_CALL_SetProceduralColor(ScriptingObjectPtr self, ICallString name, const ColorRGBAf& value)
{
    Self(self).SetSubstanceColor(name.AsUTF8(), value);
}

static int ProceduralMaterial_CUSTOM_GetProceduralEnum(ScriptingObjectPtr self, ICallString name)
{
    return Self(self).GetSubstanceEnum(name.AsUTF8());
}

static void ProceduralMaterial_CUSTOM_SetProceduralEnum(ScriptingObjectPtr self, ICallString name, int index)
{
    Self(self).SetSubstanceEnum(name.AsUTF8(), index);
}

static ScriptingObjectPtr ProceduralMaterial_CUSTOM_GetProceduralTexture(ScriptingObjectPtr self, ICallString name)
{
    return ObjectToScriptingObjectImpl(Self(self).GetSubstanceTexture(name.AsUTF8()));
}

// A null or destroyed texture clears the input.
static void ProceduralMaterial_CUSTOM_SetProceduralTexture(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr texture)
{
    Texture2D* resolved = ResolveBindingObject<Texture2D>(texture);
    Self(self).SetSubstanceTexture(name.AsUTF8(), resolved);
}

static bool ProceduralMaterial_CUSTOM_IsProceduralPropertyCached(ScriptingObjectPtr self, ICallString name)
{
    return Self(self).IsSubstancePropertyCached(name.AsUTF8());
}

static void ProceduralMaterial_CUSTOM_CacheProceduralProperty(ScriptingObjectPtr self, ICallString name, bool value)
{
    Self(self).CacheSubstanceProperty(name.AsUTF8(), value);
}

static void ProceduralMaterial_CUSTOM_ClearCache(ScriptingObjectPtr self) { Self(self).ClearCache(); }

static int ProceduralMaterial_Get_Custom_PropCacheSize(ScriptingObjectPtr self) { return Self(self).GetProceduralMemoryBudget(); }
static void ProceduralMaterial_Set_Custom_PropCacheSize(ScriptingObjectPtr self, int value) { Self(self).SetProceduralMemoryBudget(value); }
static int ProceduralMaterial_Get_Custom_PropAnimationUpdateRate(ScriptingObjectPtr self) { return Self(self).GetAnimationUpdateRate(); }
static void ProceduralMaterial_Set_Custom_PropAnimationUpdateRate(ScriptingObjectPtr self, int value) { Self(self).SetAnimationUpdateRate(value); }

static void ProceduralMaterial_CUSTOM_RebuildTextures(ScriptingObjectPtr self) { Self(self).RebuildTextures(); }
static bool ProceduralMaterial_CUSTOM_RebuildTexturesImmediately(ScriptingObjectPtr self) { return Self(self).RebuildTexturesImmediately(); }
static bool ProceduralMaterial_Get_Custom_PropIsProcessing(ScriptingObjectPtr self) { return Self(self).IsProcessing(); }
static void ProceduralMaterial_CUSTOM_StopRebuilds() { ProceduralMaterial::StopProcessing(); }

static bool ProceduralMaterial_Get_Custom_PropIsLoadTimeGenerated(ScriptingObjectPtr self)
{
    ProceduralMaterial& material = Self(self);
    return material.IsFlagEnabled(ProceduralMaterial::Flag_Animated) || material.GetLoadingBehavior() != ProceduralMaterial::kLoadingDoNothing;
}

static void ProceduralMaterial_Set_Custom_PropIsLoadTimeGenerated(ScriptingObjectPtr self, bool value)
{
    Self(self).SetLoadingBehavior(value ? ProceduralMaterial::kLoadingGenerate : ProceduralMaterial::kLoadingDoNothing);
}

static int ProceduralMaterial_Get_Custom_PropLoadingBehavior(ScriptingObjectPtr self) { return Self(self).GetLoadingBehavior(); }
static bool ProceduralMaterial_Get_Custom_PropIsSupported() { return ProceduralMaterial::IsSubstanceSupported(); }
static int ProceduralMaterial_Get_Custom_PropSubstanceProcessorUsage() { return ProceduralMaterial::GetProceduralProcessorUsage(); }
static void ProceduralMaterial_Set_Custom_PropSubstanceProcessorUsage(int value) { ProceduralMaterial::SetProceduralProcessorUsage(value); }

static ScriptingStringPtr ProceduralMaterial_Get_Custom_PropPreset(ScriptingObjectPtr self)
{
    return CreateScriptingString(Self(self).GetPreset().c_str());
}

static void ProceduralMaterial_Set_Custom_PropPreset(ScriptingObjectPtr self, ICallString value)
{
    Self(self).SetPreset(value.AsUTF8());
}

static MonoArray* ProceduralMaterial_CUSTOM_GetGeneratedTextures(ScriptingObjectPtr self)
{
    ProceduralMaterial& material = Self(self);
    std::vector<Object*> textures;
    for (const PPtr<ProceduralTexture>& reference : material.GetTexturePPtrs())
        textures.push_back(static_cast<ProceduralTexture*>(reference));
    return CreateBindingObjectArray(ClassID(Texture), textures);
}

static ScriptingObjectPtr ProceduralMaterial_CUSTOM_GetGeneratedTexture(ScriptingObjectPtr self, ICallString name)
{
    return ObjectToScriptingObjectImpl(Self(self).GetGeneratedTexture(name.AsUTF8()));
}

static bool ProceduralMaterial_Get_Custom_PropIsReadable(ScriptingObjectPtr self)
{
    return Self(self).IsFlagEnabled(ProceduralMaterial::Flag_Readable);
}

static void ProceduralMaterial_Set_Custom_PropIsReadable(ScriptingObjectPtr self, bool value)
{
    Self(self).EnableFlag(ProceduralMaterial::Flag_Readable, value);
}

static int ProceduralTexture_CUSTOM_GetProceduralOutputType(ScriptingObjectPtr self) { return SelfTexture(self).GetType(); }

static ScriptingObjectPtr ProceduralTexture_CUSTOM_GetProceduralMaterial(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(SelfTexture(self).GetOwner());
}

static bool ProceduralTexture_CUSTOM_HasBeenGenerated(ScriptingObjectPtr self)
{
    return SelfTexture(self).GetUploadState() == ProceduralTexture::kUploadGenerated;
}

// The array is made first, max(width, 1) x max(height, 1) pixels, and returned whether it was filled or not.
static MonoArray* ProceduralTexture_CUSTOM_GetPixels32(ScriptingObjectPtr self, int x, int y, int width, int height)
{
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr)
        return nullptr;
    const int64_t count = int64_t(std::max(width, 1)) * std::max(height, 1);
    if (count > 0x7FFFFFFF)
        RaiseArgumentException("GetPixels32: %d x %d pixels are too many for one array", width, height);
    ScriptingArrayPtr array = CreateScriptingArray(common->color32, int(count));
    ProceduralTexture& texture = SelfTexture(self);
    if (array != nullptr)
        texture.GetPixels32(x, y, std::max(width, 1), std::max(height, 1), BindingArrayData<ColorRGBA32>(array));
    return array;
}

NERIN_BINDING_FILE(SubstanceUtility)
