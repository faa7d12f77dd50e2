// The material, renderer, projector, lens flare, skybox and text mesh members of the Graphics binding
// file (declared in GraphicsMaterialBindings.h, registered by the Graphics table).
//
// Leaf calls (listed "raw" in Graphics.bindings) run without the runtime's transition: they resolve
// `this` with ResolveLeafBindingObject, do nothing for a missing object (the managed side has already
// resolved a wrapper that lost its object, raising for one that is gone) and never log or raise.

#include "Runtime/ExportGenerated/GraphicsMaterialBindings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Effects/Flare.h"
#include "Runtime/Camera/Effects/Projector.h"
#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingStringArrays.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/GraphicsDrawBindings.h"
#include "Runtime/ExportGenerated/ImmediatePassState.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Tintcraft::FastPropertyName;

namespace
{
// A managed string behind its object header (two pointers): the UTF-16 length, then the units.
enum { kManagedStringLengthOffset = 2 * sizeof(void*), kManagedStringUnitsOffset = kManagedStringLengthOffset + 4 };
enum { kMaterialClassID = 21 };

Nerin::Material& SelfMaterial(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Nerin::Material>(self);
}

Renderer& SelfRenderer(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Renderer>(self);
}

Projector& SelfProjector(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Projector>(self);
}

TextMesh& SelfTextMesh(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<TextMesh>(self);
}

LensFlare& SelfLensFlare(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<LensFlare>(self);
}

// The reference a stored-reference setter keeps: the wrapper's instance ID, 0 for null.
int StoredReferenceID(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? GetInstanceIDFromScriptingWrapper(wrapper) : 0;
}

// The instance ID of a live material element, 0 for a null or destroyed one.
int LiveMaterialID(ScriptingObjectPtr wrapper)
{
    Nerin::Material* material = ResolveBindingObject<Nerin::Material>(wrapper);
    return material != nullptr ? material->GetInstanceID() : 0;
}

void StoreMaterialArray(Renderer& renderer, ScriptingArrayPtr materials)
{
    const int count = int(mono_array_length(materials));
    renderer.SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
        renderer.SetMaterial(PPtr<Nerin::Material>(LiveMaterialID(mono_array_get(materials, MonoObject*, i))), i);
}

// A new managed Material array of count elements; null when the class is not known.
ScriptingArrayPtr NewMaterialArray(int count)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->ClassIDToScriptingClass(kMaterialClassID) : nullptr;
    return klass != nullptr ? CreateScriptingArray(klass, count) : nullptr;
}
}  // namespace

FastPropertyName LeafStringToProperty(ICallString name)
{
    FastPropertyName property;
    if (name.IsNull())
        return property;
    const char* base = reinterpret_cast<const char*>(name.str);
    int32_t length = 0;
    std::memcpy(&length, base + kManagedStringLengthOffset, sizeof(length));
    const uint16_t* units = reinterpret_cast<const uint16_t*>(base + kManagedStringUnitsOffset);
    if (length <= 255)
    {
        char ascii[256];
        if (FastTestAndConvertUtf16ToAscii(ascii, units, length))
        {
            ascii[length] = '\0';
            property.Init(ascii);
            return property;
        }
    }
    std::string text(size_t(length) * 4 + 1, '\0');
    int written = 0;
    if (!ConvertUTF16toUTF8(units, length, text.data(), written))
        written = 0;
    text.resize(size_t(written));
    property.Init(text.c_str());
    return property;
}

uint8_t ScriptColorChannelToByte(float value)
{
    if (!(value > 0.0F))  // also NaN
        return 0;
    if (value >= 1.0F)
        return 255;
    return uint8_t(value * 255.0F + 0.5F);
}

// ---------------------------------------------------------------------------------------------------------
// Material: the property members intern the name first, then resolve the material.

ScriptingObjectPtr Material_Get_Custom_PropShader(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(SelfMaterial(self).GetShader());
}

void Material_Set_Custom_PropShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    Shader* value = ResolveBindingObject<Shader>(shader);
    SelfMaterial(self).SetShader(value);
}

void Material_CUSTOM_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, ICallString name, const ColorRGBAf& color)
{
    const FastPropertyName property = LeafStringToProperty(name);
    if (Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self))
        material->SetColor(property, color);
}

ColorRGBAf Material_CUSTOM_GetColor(ScriptingObjectPtr self, ICallString name)
{
    const FastPropertyName property = LeafStringToProperty(name);
    Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self);
    return material != nullptr ? material->GetColor(property) : ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
}

// A null or destroyed texture clears the property's texture.
void Material_CUSTOM_SetTexture(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr texture)
{
    const FastPropertyName property = LeafStringToProperty(name);
    Texture* value = ResolveBindingObject<Texture>(texture);
    SelfMaterial(self).SetTexture(property, value);
}

ScriptingObjectPtr Material_CUSTOM_GetTexture(ScriptingObjectPtr self, ICallString name)
{
    const FastPropertyName property = LeafStringToProperty(name);
    return ObjectToScriptingObjectImpl(SelfMaterial(self).GetTexture(property));
}

void Material_CUSTOM_Internal_GetTextureOffset(ScriptingObjectPtr self, ICallString name, Vector2f& offset)
{
    const FastPropertyName property = LeafStringToProperty(name);
    Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self);
    offset = material != nullptr ? material->GetTextureOffset(property) : Vector2f(0.0F, 0.0F);
}

void Material_CUSTOM_Internal_GetTextureScale(ScriptingObjectPtr self, ICallString name, Vector2f& scale)
{
    const FastPropertyName property = LeafStringToProperty(name);
    Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self);
    scale = material != nullptr ? material->GetTextureScale(property) : Vector2f(0.0F, 0.0F);
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureOffset(ScriptingObjectPtr self, ICallString name, const Vector2f& offset)
{
    const FastPropertyName property = LeafStringToProperty(name);
    if (Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self))
        material->SetTextureOffset(property, offset);
}

void Material_CUSTOM_INTERNAL_CALL_SetTextureScale(ScriptingObjectPtr self, ICallString name, const Vector2f& scale)
{
    const FastPropertyName property = LeafStringToProperty(name);
    if (Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self))
        material->SetTextureScale(property, scale);
}

void Material_CUSTOM_INTERNAL_CALL_SetMatrix(ScriptingObjectPtr self, ICallString name, const Matrix4x4f& matrix)
{
    const FastPropertyName property = LeafStringToProperty(name);
    if (Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self))
        material->SetMatrix(property, matrix);
}

Matrix4x4f Material_CUSTOM_GetMatrix(ScriptingObjectPtr self, ICallString name)
{
    const FastPropertyName property = LeafStringToProperty(name);
    Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self);
    return material != nullptr ? material->GetMatrix(property) : Matrix4x4f::identity;
}

void Material_CUSTOM_SetFloat(ScriptingObjectPtr self, ICallString name, float value)
{
    const FastPropertyName property = LeafStringToProperty(name);
    if (Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self))
        material->SetFloat(property, value);
}

float Material_CUSTOM_GetFloat(ScriptingObjectPtr self, ICallString name)
{
    const FastPropertyName property = LeafStringToProperty(name);
    Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self);
    return material != nullptr ? material->GetFloat(property) : 0.0F;
}

// A missing buffer (no holder or no native buffer) sets the null buffer.
void Material_CUSTOM_SetBuffer(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr buffer)
{
    const FastPropertyName property = LeafStringToProperty(name);
    ComputeBufferID id = 0;
    if (buffer != nullptr)
        if (void* native = GetNativeRecordFromHolder(buffer))
            id = static_cast<ComputeBuffer*>(native)->GetBufferHandle();
    SelfMaterial(self).SetComputeBuffer(property, id);
}

bool Material_CUSTOM_HasProperty(ScriptingObjectPtr self, ICallString name)
{
    const FastPropertyName property = LeafStringToProperty(name);
    Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self);
    return material != nullptr && material->HasProperty(property);
}

// The material is resolved before the strings are converted, so that nothing is held when it raises.
ScriptingStringPtr Material_CUSTOM_GetTag(ScriptingObjectPtr self, ICallString tag, unsigned char searchFallbacks, ICallString defaultValue)
{
    Nerin::Material& material = SelfMaterial(self);
    const std::string value = material.GetTag(tag.AsUTF8(), searchFallbacks == 0, defaultValue.AsUTF8());
    return CreateScriptingString(value.c_str());
}

void Material_CUSTOM_Lerp(ScriptingObjectPtr self, ScriptingObjectPtr start, ScriptingObjectPtr end, float t)
{
    Nerin::Material& from = ResolveBindingObjectOrRaise<Nerin::Material>(start);
    Nerin::Material& to = ResolveBindingObjectOrRaise<Nerin::Material>(end);
    Nerin::Material& material = SelfMaterial(self);
    Tintcraft::PropertySheet* fromSheet = from.GetProperties();
    Tintcraft::PropertySheet* toSheet = to.GetProperties();
    Tintcraft::PropertySheet* sheet = material.GetProperties();
    material.SetPropertiesChanged();
    if (sheet != nullptr && fromSheet != nullptr && toSheet != nullptr)
        sheet->LerpProperties(*fromSheet, *toSheet, std::clamp(t, 0.0F, 1.0F));
    // Any value may have changed, those of the shadow passes too.
    material.UpdatePassHashes();
}

int Material_Get_Custom_PropPassCount(ScriptingObjectPtr self)
{
    Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self);
    return material != nullptr ? material->GetPassCount() : 0;
}

// Prepares the pass for the draws that follow (Renderer.Render, Graphics.DrawMeshNow). A pass the current
// quality settings leave out returns false and keeps the pass prepared before.
bool Material_CUSTOM_SetPass(ScriptingObjectPtr self, int pass)
{
    Nerin::Material& material = SelfMaterial(self);
    const int passCount = material.GetPassCount();
    if (pass >= passCount)
    {
        ErrorStringObject(Format("Trying to access pass %d, but material '%s' subshader (0) has only %d valid passes.", pass,
                                 material.GetName(), passCount),
                          &material);
        return false;
    }
    if (!CheckShouldRenderPass(pass, material))
        return false;
    Shader* shader = material.GetShader();
    s_CurrentShader = shader != nullptr ? shader->GetInstanceID() : 0;
    s_CurrentChannels = material.SetPass(pass, 0, true);
    return s_CurrentChannels != nullptr;
}

int Material_Get_Custom_PropRenderQueue(ScriptingObjectPtr self)
{
    Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self);
    return material != nullptr ? material->GetRenderQueue() : 0;
}

// Any value: the queue is the script's choice from now on.
void Material_Set_Custom_PropRenderQueue(ScriptingObjectPtr self, int queue)
{
    if (Nerin::Material* material = ResolveLeafBindingObject<Nerin::Material>(self))
        material->SetCustomRenderQueue(queue);
}

void Material_CUSTOM_Internal_CreateWithString(ScriptingObjectPtr wrapper, ICallString contents)
{
    const std::string text = contents.AsUTF8();
    ConnectScriptingWrapperToObject(wrapper, Nerin::Material::CreateMaterial(text.c_str(), 0));
}

void Material_CUSTOM_Internal_CreateWithShader(ScriptingObjectPtr wrapper, ScriptingObjectPtr shader)
{
    Shader& value = ResolveBindingObjectOrRaise<Shader>(shader);
    ConnectScriptingWrapperToObject(wrapper, Nerin::Material::CreateMaterial(&value, 0));
}

void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingObjectPtr wrapper, ScriptingObjectPtr source)
{
    Nerin::Material& value = ResolveBindingObjectOrRaise<Nerin::Material>(source);
    ConnectScriptingWrapperToObject(wrapper, Nerin::Material::CreateMaterial(value, 0));
}

void Material_CUSTOM_CopyPropertiesFromMaterial(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    Nerin::Material* source = ResolveBindingObject<Nerin::Material>(other);
    if (source == nullptr)
    {
        ErrorStringWithID("Trying to copy properties from null material.", StoredReferenceID(self));
        return;
    }
    SelfMaterial(self).CopyPropertiesFromMaterial(*source);
}

ScriptingArrayPtr Material_Get_Custom_PropShaderKeywords(ScriptingObjectPtr self)
{
    const std::vector<NerinStr>& keywords = SelfMaterial(self).GetShaderKeywords();
    std::vector<std::string> names;
    names.reserve(keywords.size());
    for (const NerinStr& keyword : keywords)
        names.emplace_back(keyword.data(), keyword.size());
    return StringVectorToMono(names);
}

// A null array clears the list; a null element is an empty name.
void Material_Set_Custom_PropShaderKeywords(ScriptingObjectPtr self, ScriptingArrayPtr keywords)
{
    Nerin::Material& material = SelfMaterial(self);
    std::vector<NerinStr> names;
    const int count = keywords != nullptr ? int(mono_array_length(keywords)) : 0;
    names.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const std::string name = ICallString{ mono_array_get(keywords, MonoString*, i) }.AsUTF8();
        names.emplace_back(name.data(), name.size());
    }
    material.SetShaderKeywords(names);
}

// ---------------------------------------------------------------------------------------------------------
// LensFlare

ScriptingObjectPtr LensFlare_Get_Custom_PropFlare(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(SelfLensFlare(self).GetFlare());
}

void LensFlare_Set_Custom_PropFlare(ScriptingObjectPtr self, ScriptingObjectPtr flare)
{
    Flare* value = ResolveBindingObject<Flare>(flare);
    SelfLensFlare(self).SetFlare(value);
}

float LensFlare_Get_Custom_PropBrightness(ScriptingObjectPtr self)
{
    const LensFlare* flare = ResolveLeafBindingObject<LensFlare>(self);
    return flare != nullptr ? flare->GetBrightness() : 0.0F;
}

void LensFlare_Set_Custom_PropBrightness(ScriptingObjectPtr self, float brightness)
{
    SelfLensFlare(self).SetBrightness(brightness);
}

void LensFlare_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf& color)
{
    const LensFlare* flare = ResolveLeafBindingObject<LensFlare>(self);
    color = flare != nullptr ? flare->GetColor() : ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
}

void LensFlare_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf& color)
{
    SelfLensFlare(self).SetColor(color);
}

// ---------------------------------------------------------------------------------------------------------
// Renderer

ScriptingObjectPtr Renderer_Get_Custom_PropStaticBatchRootTransform(ScriptingObjectPtr self)
{
    Transform* root = SelfRenderer(self).GetStaticBatchRoot();
    return ObjectToScriptingObjectImpl(root);
}

void Renderer_Set_Custom_PropStaticBatchRootTransform(ScriptingObjectPtr self, ScriptingObjectPtr root)
{
    SelfRenderer(self).SetStaticBatchRoot(PPtr<Transform>(StoredReferenceID(root)));
}

int Renderer_Get_Custom_PropStaticBatchIndex(ScriptingObjectPtr self)
{
    const Renderer* renderer = ResolveLeafBindingObject<Renderer>(self);
    return renderer != nullptr ? renderer->GetStaticBatchIndex() : 0;
}

// A negative index changes nothing: there is no slot below 0.
void Renderer_CUSTOM_SetSubsetIndex(ScriptingObjectPtr self, int index, int subSetIndexForMaterial)
{
    Renderer& renderer = SelfRenderer(self);
    if (index < 0)
        return;
    if (renderer.GetMaterialCount() < index + 1)
        renderer.SetMaterialCount(index + 1);
    renderer.SetSubsetIndex(index, subSetIndexForMaterial);
}

bool Renderer_Get_Custom_PropIsPartOfStaticBatch(ScriptingObjectPtr self)
{
    const Renderer* renderer = ResolveLeafBindingObject<Renderer>(self);
    return renderer != nullptr && renderer->GetStaticBatchIndex() != 0;
}

void Renderer_CUSTOM_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f& matrix)
{
    const Renderer* renderer = ResolveLeafBindingObject<Renderer>(self);
    matrix = renderer != nullptr ? renderer->GetWorldToLocalMatrix() : Matrix4x4f::identity;
}

void Renderer_CUSTOM_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f& matrix)
{
    const Renderer* renderer = ResolveLeafBindingObject<Renderer>(self);
    matrix = renderer != nullptr ? renderer->GetLocalToWorldMatrix() : Matrix4x4f::identity;
}

bool Renderer_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    const Renderer* renderer = ResolveLeafBindingObject<Renderer>(self);
    return renderer != nullptr && renderer->GetEnabled();
}

void Renderer_Set_Custom_PropEnabled(ScriptingObjectPtr self, unsigned char enabled)
{
    SelfRenderer(self).SetEnabled(enabled != 0);
}

bool Renderer_Get_Custom_PropCastShadows(ScriptingObjectPtr self)
{
    const Renderer* renderer = ResolveLeafBindingObject<Renderer>(self);
    return renderer != nullptr && renderer->m_CastShadows;
}

void Renderer_Set_Custom_PropCastShadows(ScriptingObjectPtr self, unsigned char value)
{
    SelfRenderer(self).m_CastShadows = value != 0;
}

bool Renderer_Get_Custom_PropReceiveShadows(ScriptingObjectPtr self)
{
    const Renderer* renderer = ResolveLeafBindingObject<Renderer>(self);
    return renderer != nullptr && renderer->m_ReceiveShadows;
}

void Renderer_Set_Custom_PropReceiveShadows(ScriptingObjectPtr self, unsigned char value)
{
    SelfRenderer(self).m_ReceiveShadows = value != 0;
}

// The renderer's own copy of its first material, made on first use.
ScriptingObjectPtr Renderer_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(SelfRenderer(self).GetAndAssignInstantiatedMaterial(0, false));
}

// The first slot takes the reference; the other slots stay.
void Renderer_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = SelfRenderer(self);
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), 1));
    renderer.SetMaterial(PPtr<Nerin::Material>(StoredReferenceID(material)), 0);
}

ScriptingObjectPtr Renderer_Get_Custom_PropSharedMaterial(ScriptingObjectPtr self)
{
    Renderer& renderer = SelfRenderer(self);
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    Nerin::Material* material = renderer.GetMaterial(0);
    return ObjectToScriptingObjectImpl(material);
}

void Renderer_Set_Custom_PropSharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer_Set_Custom_PropMaterial(self, material);
}

ScriptingArrayPtr Renderer_Get_Custom_PropSharedMaterials(ScriptingObjectPtr self)
{
    const Renderer::MaterialArray& slots = SelfRenderer(self).GetMaterialArray();
    std::vector<Object*> materials;
    materials.reserve(slots.size());
    for (const PPtr<Nerin::Material>& slot : slots)
        materials.push_back(static_cast<Nerin::Material*>(slot));
    return CreateBindingObjectArray(kMaterialClassID, materials);
}

void Renderer_Set_Custom_PropSharedMaterials(ScriptingObjectPtr self, ScriptingArrayPtr materials)
{
    if (materials == nullptr)
        RaiseNullException("material array is null");
    StoreMaterialArray(SelfRenderer(self), materials);
}

ScriptingArrayPtr Renderer_Get_Custom_PropMaterials(ScriptingObjectPtr self)
{
    Renderer& renderer = SelfRenderer(self);
    const int count = renderer.GetMaterialCount();
    ScriptingArrayPtr array = NewMaterialArray(count);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        mono_array_setref(array, i, ObjectToScriptingObjectImpl(renderer.GetAndAssignInstantiatedMaterial(i, false)));
    return array;
}

void Renderer_Set_Custom_PropMaterials(ScriptingObjectPtr self, ScriptingArrayPtr materials)
{
    if (materials == nullptr)
        RaiseNullException("material array is null");
    StoreMaterialArray(SelfRenderer(self), materials);
}

// The world bounds of the renderer's game object; empty without one.
AABB Renderer_Get_Custom_PropBounds(ScriptingObjectPtr self)
{
    Nerin::GameObject* gameObject = SelfRenderer(self).GetGameObjectPtr();
    return gameObject != nullptr ? CalculateWorldAABB(*gameObject) : AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
}

int Renderer_Get_Custom_PropLightmapIndex(ScriptingObjectPtr self)
{
    const Renderer* renderer = ResolveLeafBindingObject<Renderer>(self);
    return renderer != nullptr ? renderer->GetLightmapIndexInt() : -1;
}

void Renderer_Set_Custom_PropLightmapIndex(ScriptingObjectPtr self, int index)
{
    SelfRenderer(self).SetLightmapIndexInt(index);
}

void Renderer_CUSTOM_INTERNAL_get_lightmapTilingOffset(ScriptingObjectPtr self, Vector4f& value)
{
    const Renderer* renderer = ResolveLeafBindingObject<Renderer>(self);
    value = renderer != nullptr ? renderer->m_LightmapTilingOffset : Vector4f(0.0F, 0.0F, 0.0F, 0.0F);
}

void Renderer_CUSTOM_INTERNAL_set_lightmapTilingOffset(ScriptingObjectPtr self, const Vector4f& value)
{
    SelfRenderer(self).SetLightmapST(value);
}

bool Renderer_Get_Custom_PropIsVisible(ScriptingObjectPtr self)
{
    const Renderer* renderer = ResolveLeafBindingObject<Renderer>(self);
    return renderer != nullptr && renderer->IsVisibleInScene();
}

bool Renderer_Get_Custom_PropUseLightProbes(ScriptingObjectPtr self)
{
    const Renderer* renderer = ResolveLeafBindingObject<Renderer>(self);
    return renderer != nullptr && renderer->GetUseLightProbes();
}

void Renderer_Set_Custom_PropUseLightProbes(ScriptingObjectPtr self, unsigned char value)
{
    SelfRenderer(self).SetUseLightProbes(value != 0);
}

ScriptingObjectPtr Renderer_Get_Custom_PropLightProbeAnchor(ScriptingObjectPtr self)
{
    Transform* anchor = SelfRenderer(self).GetLightProbeAnchor();
    return ObjectToScriptingObjectImpl(anchor);
}

void Renderer_Set_Custom_PropLightProbeAnchor(ScriptingObjectPtr self, ScriptingObjectPtr anchor)
{
    SelfRenderer(self).SetLightProbeAnchor(PPtr<Transform>(StoredReferenceID(anchor)));
}

// A null holder or a released block clears the renderer's block; a block is copied.
void Renderer_CUSTOM_SetPropertyBlock(ScriptingObjectPtr self, ScriptingObjectPtr properties)
{
    Renderer& renderer = SelfRenderer(self);
    const MaterialPropertyBlock* block = properties != nullptr ? GetScriptingPropertyBlock(properties) : nullptr;
    if (block == nullptr)
        renderer.ClearPropertyBlock();
    else
        renderer.SetPropertyBlock(*block);
}

// Draws one material's part of the renderer with the pass a script prepared last (Material.SetPass) and
// leaves the device's view and world matrices as they were. A pass whose set-up gave no channels counts
// as none.
void Renderer_CUSTOM_Render(ScriptingObjectPtr self, int materialIndex)
{
    if (dynamic_instanceID_cast<Shader*>(s_CurrentShader) == nullptr || s_CurrentChannels == nullptr)
    {
        ErrorString("Render requires material.SetPass before!");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view;
    Matrix4x4f world;
    std::memcpy(view.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    std::memcpy(world.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);

    Renderer& renderer = SelfRenderer(self);
    Matrix4x4f matrix = Matrix4x4f::identity;
    Matrix4x4f scaleOnly;
    float uniformScale = 1.0F;
    int type = kNoScaleTransform;
    if (const Transform* transform = renderer.GetTransform())
        type = transform->CalculateTransformMatrixDisableNonUniformScale(matrix, scaleOnly, uniformScale);
    SetupObjectMatrix(matrix, type);
    renderer.Render(renderer.GetSubsetIndex(materialIndex), *s_CurrentChannels);

    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
}

// ---------------------------------------------------------------------------------------------------------
// Projector: the serialized fields, read and written as they are.

float Projector_Get_Custom_PropNearClipPlane(ScriptingObjectPtr self)
{
    const Projector* projector = ResolveLeafBindingObject<Projector>(self);
    return projector != nullptr ? float(projector->m_NearClipPlane) : float();
}

void Projector_Set_Custom_PropNearClipPlane(ScriptingObjectPtr self, float value)
{
    SelfProjector(self).m_NearClipPlane = value;
}

float Projector_Get_Custom_PropFarClipPlane(ScriptingObjectPtr self)
{
    const Projector* projector = ResolveLeafBindingObject<Projector>(self);
    return projector != nullptr ? float(projector->m_FarClipPlane) : float();
}

void Projector_Set_Custom_PropFarClipPlane(ScriptingObjectPtr self, float value)
{
    SelfProjector(self).m_FarClipPlane = value;
}

float Projector_Get_Custom_PropFieldOfView(ScriptingObjectPtr self)
{
    const Projector* projector = ResolveLeafBindingObject<Projector>(self);
    return projector != nullptr ? float(projector->m_FieldOfView) : float();
}

void Projector_Set_Custom_PropFieldOfView(ScriptingObjectPtr self, float value)
{
    SelfProjector(self).m_FieldOfView = value;
}

float Projector_Get_Custom_PropAspectRatio(ScriptingObjectPtr self)
{
    const Projector* projector = ResolveLeafBindingObject<Projector>(self);
    return projector != nullptr ? float(projector->m_AspectRatio) : float();
}

void Projector_Set_Custom_PropAspectRatio(ScriptingObjectPtr self, float value)
{
    SelfProjector(self).m_AspectRatio = value;
}

bool Projector_Get_Custom_PropOrthographic(ScriptingObjectPtr self)
{
    const Projector* projector = ResolveLeafBindingObject<Projector>(self);
    return projector != nullptr ? bool(projector->m_Orthographic) : bool();
}

void Projector_Set_Custom_PropOrthographic(ScriptingObjectPtr self, unsigned char value)
{
    SelfProjector(self).m_Orthographic = value != 0;
}

float Projector_Get_Custom_PropOrthographicSize(ScriptingObjectPtr self)
{
    const Projector* projector = ResolveLeafBindingObject<Projector>(self);
    return projector != nullptr ? float(projector->m_OrthographicSize) : float();
}

void Projector_Set_Custom_PropOrthographicSize(ScriptingObjectPtr self, float value)
{
    SelfProjector(self).m_OrthographicSize = value;
}

int Projector_Get_Custom_PropIgnoreLayers(ScriptingObjectPtr self)
{
    const Projector* projector = ResolveLeafBindingObject<Projector>(self);
    return projector != nullptr ? int(projector->m_IgnoreLayers.m_Bits) : int();
}

void Projector_Set_Custom_PropIgnoreLayers(ScriptingObjectPtr self, int value)
{
    SelfProjector(self).m_IgnoreLayers.m_Bits = uint32_t(value);
}

ScriptingObjectPtr Projector_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    Nerin::Material* material = SelfProjector(self).m_Material;
    return ObjectToScriptingObjectImpl(material);
}

void Projector_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    SelfProjector(self).m_Material = PPtr<Nerin::Material>(StoredReferenceID(material));
}

// ---------------------------------------------------------------------------------------------------------
// Skybox

ScriptingObjectPtr Skybox_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(ResolveBindingObjectOrRaise<Skybox>(self).GetMaterial());
}

void Skybox_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Nerin::Material* value = ResolveBindingObject<Nerin::Material>(material);
    ResolveBindingObjectOrRaise<Skybox>(self).SetMaterial(value);
}

// ---------------------------------------------------------------------------------------------------------
// TextMesh: getters read the serialized fields, setters go through the text mesh (which lays it out again).

ScriptingStringPtr TextMesh_Get_Custom_PropText(ScriptingObjectPtr self)
{
    return CreateScriptingString(SelfTextMesh(self).GetText().c_str());
}

void TextMesh_Set_Custom_PropText(ScriptingObjectPtr self, ICallString text)
{
    TextMesh& mesh = SelfTextMesh(self);
    mesh.SetText(text.AsUTF8());
}

ScriptingObjectPtr TextMesh_Get_Custom_PropFont(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(SelfTextMesh(self).GetFont());
}

void TextMesh_Set_Custom_PropFont(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    Font* value = ResolveBindingObject<Font>(font);
    SelfTextMesh(self).SetFont(value);
}

int TextMesh_Get_Custom_PropFontSize(ScriptingObjectPtr self)
{
    const TextMesh* mesh = ResolveLeafBindingObject<TextMesh>(self);
    return mesh != nullptr ? int(mesh->GetFontSize()) : int();
}

void TextMesh_Set_Custom_PropFontSize(ScriptingObjectPtr self, int value)
{
    SelfTextMesh(self).SetFontSize(value);
}

int TextMesh_Get_Custom_PropFontStyle(ScriptingObjectPtr self)
{
    const TextMesh* mesh = ResolveLeafBindingObject<TextMesh>(self);
    return mesh != nullptr ? int(mesh->GetFontStyle()) : int();
}

void TextMesh_Set_Custom_PropFontStyle(ScriptingObjectPtr self, int value)
{
    SelfTextMesh(self).SetFontStyle(value);
}

float TextMesh_Get_Custom_PropOffsetZ(ScriptingObjectPtr self)
{
    const TextMesh* mesh = ResolveLeafBindingObject<TextMesh>(self);
    return mesh != nullptr ? float(mesh->GetOffsetZ()) : float();
}

void TextMesh_Set_Custom_PropOffsetZ(ScriptingObjectPtr self, float value)
{
    SelfTextMesh(self).SetOffsetZ(value);
}

int TextMesh_Get_Custom_PropAlignment(ScriptingObjectPtr self)
{
    const TextMesh* mesh = ResolveLeafBindingObject<TextMesh>(self);
    return mesh != nullptr ? int(mesh->GetAlignment()) : int();
}

void TextMesh_Set_Custom_PropAlignment(ScriptingObjectPtr self, int value)
{
    SelfTextMesh(self).SetAlignment(int16_t(value));
}

int TextMesh_Get_Custom_PropAnchor(ScriptingObjectPtr self)
{
    const TextMesh* mesh = ResolveLeafBindingObject<TextMesh>(self);
    return mesh != nullptr ? int(mesh->GetAnchor()) : int();
}

void TextMesh_Set_Custom_PropAnchor(ScriptingObjectPtr self, int value)
{
    SelfTextMesh(self).SetAnchor(int16_t(value));
}

float TextMesh_Get_Custom_PropCharacterSize(ScriptingObjectPtr self)
{
    const TextMesh* mesh = ResolveLeafBindingObject<TextMesh>(self);
    return mesh != nullptr ? float(mesh->GetCharacterSize()) : float();
}

void TextMesh_Set_Custom_PropCharacterSize(ScriptingObjectPtr self, float value)
{
    SelfTextMesh(self).SetCharacterSize(value);
}

float TextMesh_Get_Custom_PropLineSpacing(ScriptingObjectPtr self)
{
    const TextMesh* mesh = ResolveLeafBindingObject<TextMesh>(self);
    return mesh != nullptr ? float(mesh->GetLineSpacing()) : float();
}

void TextMesh_Set_Custom_PropLineSpacing(ScriptingObjectPtr self, float value)
{
    SelfTextMesh(self).SetLineSpacing(value);
}

float TextMesh_Get_Custom_PropTabSize(ScriptingObjectPtr self)
{
    const TextMesh* mesh = ResolveLeafBindingObject<TextMesh>(self);
    return mesh != nullptr ? float(mesh->GetTabSize()) : float();
}

void TextMesh_Set_Custom_PropTabSize(ScriptingObjectPtr self, float value)
{
    SelfTextMesh(self).SetTabSize(value);
}

bool TextMesh_Get_Custom_PropRichText(ScriptingObjectPtr self)
{
    const TextMesh* mesh = ResolveLeafBindingObject<TextMesh>(self);
    return mesh != nullptr ? bool(mesh->GetRichText()) : bool();
}

void TextMesh_Set_Custom_PropRichText(ScriptingObjectPtr self, unsigned char value)
{
    SelfTextMesh(self).SetRichText(value != 0);
}

void TextMesh_CUSTOM_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBAf& color)
{
    const TextMesh* mesh = ResolveLeafBindingObject<TextMesh>(self);
    if (mesh == nullptr)
    {
        color = ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
        return;
    }
    const ColorRGBA32& stored = mesh->GetColor();
    color = ColorRGBAf(stored.r / 255.0F, stored.g / 255.0F, stored.b / 255.0F, stored.a / 255.0F);
}

void TextMesh_CUSTOM_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBAf& color)
{
    TextMesh& mesh = SelfTextMesh(self);
    ColorRGBA32 stored;
    stored.r = ScriptColorChannelToByte(color.r);
    stored.g = ScriptColorChannelToByte(color.g);
    stored.b = ScriptColorChannelToByte(color.b);
    stored.a = ScriptColorChannelToByte(color.a);
    mesh.SetColor(stored);
}
