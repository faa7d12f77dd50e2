// Graphics binding file: render settings, quality settings, shaders and the global shader state,
// textures, meshes, mesh filters and skinned-mesh renderers. Every instance member resolves `this` (a
// null or dead wrapper raises) after the argument checks of its own; the static members reach the
// level's render settings or the global quality settings, and without them read 0 and drop settings.

#include <vector>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/Graphics.bindings.h"
#include "Runtime/ExportGenerated/GraphicsBindingSupport.h"
#include "Runtime/ExportGenerated/GraphicsDrawBindings.h"
#include "Runtime/ExportGenerated/GraphicsGUIBindings.h"
#include "Runtime/ExportGenerated/GraphicsLegacyParticleBindings.h"
#include "Runtime/ExportGenerated/GraphicsMaterialBindings.h"
#include "Runtime/ExportGenerated/GraphicsScreenBindings.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshCombiner.h"
#include "Runtime/Mesh/TriStripper.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Images/ImageConversion.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureAtlas.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// ---------------------------------------------------------------------------------------------------------
// OcclusionArea, OcclusionPortal: an area's box is written as it stands (nothing is updated); a portal's
// state reaches the level's occlusion data.

static void OcclusionArea_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f& value)
{
    value = ResolveBindingObjectOrRaise<OcclusionArea>(self).GetCenter();
}

static void OcclusionArea_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f& value)
{
    ResolveBindingObjectOrRaise<OcclusionArea>(self).SetCenter(value);
}

static void OcclusionArea_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f& value)
{
    value = ResolveBindingObjectOrRaise<OcclusionArea>(self).GetSize();
}

static void OcclusionArea_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f& value)
{
    ResolveBindingObjectOrRaise<OcclusionArea>(self).SetSize(value);
}

static bool OcclusionPortal_Get_Custom_PropOpen(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<OcclusionPortal>(self).GetIsOpen();
}

static void OcclusionPortal_Set_Custom_PropOpen(ScriptingObjectPtr self, unsigned char value)
{
    ResolveBindingObjectOrRaise<OcclusionPortal>(self).SetIsOpen(value != 0);
}

// ---------------------------------------------------------------------------------------------------------
// RenderSettings

static bool RenderSettings_Get_Custom_PropFog()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr && settings->GetUseFog();
}

static void RenderSettings_Set_Custom_PropFog(unsigned char value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetUseFog(value != 0);
}

static int RenderSettings_Get_Custom_PropFogMode()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFogMode() : 0;
}

static void RenderSettings_Set_Custom_PropFogMode(int value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogMode(value);
}

static void RenderSettings_CUSTOM_INTERNAL_get_fogColor(ColorRGBAf& value)
{
    RenderSettings* settings = GetRenderSettingsPtr();
    value = settings != nullptr ? settings->GetFogColor() : ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
}

static void RenderSettings_CUSTOM_INTERNAL_set_fogColor(const ColorRGBAf& value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogColor(value);
}

static float RenderSettings_Get_Custom_PropFogDensity()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFogDensity() : 0.0F;
}

static void RenderSettings_Set_Custom_PropFogDensity(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFogDensity(value);
}

static float RenderSettings_Get_Custom_PropFogStartDistance()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetLinearFogStart() : 0.0F;
}

static void RenderSettings_Set_Custom_PropFogStartDistance(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetLinearFogStart(value);
}

static float RenderSettings_Get_Custom_PropFogEndDistance()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetLinearFogEnd() : 0.0F;
}

static void RenderSettings_Set_Custom_PropFogEndDistance(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetLinearFogEnd(value);
}

static void RenderSettings_CUSTOM_INTERNAL_get_ambientLight(ColorRGBAf& value)
{
    RenderSettings* settings = GetRenderSettingsPtr();
    value = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
}

static void RenderSettings_CUSTOM_INTERNAL_set_ambientLight(const ColorRGBAf& value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientLight(value);
}

static float RenderSettings_Get_Custom_PropHaloStrength()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetHaloStrength() : 0.0F;
}

static void RenderSettings_Set_Custom_PropHaloStrength(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetHaloStrength(value);
}

static float RenderSettings_Get_Custom_PropFlareStrength()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetFlareStrength() : 0.0F;
}

static void RenderSettings_Set_Custom_PropFlareStrength(float value)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetFlareStrength(value);
}

static ScriptingObjectPtr RenderSettings_Get_Custom_PropSkybox()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return ObjectToScriptingObjectImpl(settings != nullptr ? settings->GetSkyboxMaterial() : nullptr);
}

// A null or destroyed material clears the skybox.
static void RenderSettings_Set_Custom_PropSkybox(ScriptingObjectPtr material)
{
    Nerin::Material* skybox = ResolveBindingObject<Nerin::Material>(material);
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetSkyboxMaterial(skybox);
}

// ---------------------------------------------------------------------------------------------------------
// QualitySettings: getters read the current level's record, setters go through the manager.

static const QualitySettings::QualitySetting* CurrentQuality()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr && settings->GetQualitySettingsCount() > 0 ? &settings->GetCurrent() : nullptr;
}

static ScriptingArrayPtr QualitySettings_Get_Custom_PropNames()
{
    std::vector<std::string> names;
    if (QualitySettings* settings = GetQualitySettingsPtr())
        names = settings->GetQualitySettingsNames();
    CommonScriptingClasses* common = BindingCommonClasses();
    if (common == nullptr || common->string == nullptr)
        return nullptr;
    ScriptingArrayPtr array = CreateScriptingArray(common->string, int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        mono_array_setref(array, i, CreateScriptingString(names[i].c_str()));
    return array;
}

static int QualitySettings_CUSTOM_GetQualityLevel()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

static void QualitySettings_CUSTOM_SetQualityLevel(int index, unsigned char applyExpensiveChanges)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(index, applyExpensiveChanges != 0);
}

static int QualitySettings_Get_Custom_PropCurrentLevel()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

static void QualitySettings_Set_Custom_PropCurrentLevel(int index)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(index, true);
}

static void QualitySettings_CUSTOM_IncreaseLevel(unsigned char applyExpensiveChanges)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(settings->GetCurrentIndex() + 1, applyExpensiveChanges != 0);
}

static void QualitySettings_CUSTOM_DecreaseLevel(unsigned char applyExpensiveChanges)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetCurrentIndex(settings->GetCurrentIndex() - 1, applyExpensiveChanges != 0);
}

static int QualitySettings_Get_Custom_PropPixelLightCount()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->pixelLightCount) : 0;
}

static void QualitySettings_Set_Custom_PropPixelLightCount(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetPixelLightCount(value);
}

static int QualitySettings_Get_Custom_PropShadowProjection()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->shadowProjection) : 0;
}

static void QualitySettings_Set_Custom_PropShadowProjection(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowProjection(value);
}

static int QualitySettings_Get_Custom_PropShadowCascades()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->shadowCascades) : 0;
}

static void QualitySettings_Set_Custom_PropShadowCascades(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowCascades(value);
}

static float QualitySettings_Get_Custom_PropShadowDistance()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? float(current->shadowDistance) : 0.0F;
}

static void QualitySettings_Set_Custom_PropShadowDistance(float value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetShadowDistance(value);
}

static int QualitySettings_Get_Custom_PropMasterTextureLimit()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->textureQuality) : 0;
}

static void QualitySettings_Set_Custom_PropMasterTextureLimit(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetMasterTextureLimit(value);
}

static float QualitySettings_Get_Custom_PropLodBias()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? float(current->lodBias) : 0.0F;
}

static void QualitySettings_Set_Custom_PropLodBias(float value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetLODBias(value);
}

static int QualitySettings_Get_Custom_PropMaximumLODLevel()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->maximumLODLevel) : 0;
}

static void QualitySettings_Set_Custom_PropMaximumLODLevel(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetMaximumLODLevel(value);
}

static int QualitySettings_Get_Custom_PropParticleRaycastBudget()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->particleRaycastBudget) : 0;
}

static void QualitySettings_Set_Custom_PropParticleRaycastBudget(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetParticleRaycastBudget(value);
}

static bool QualitySettings_Get_Custom_PropSoftVegetation()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? current->softVegetation : false;
}

static void QualitySettings_Set_Custom_PropSoftVegetation(unsigned char value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetSoftVegetation(value != 0);
}

static int QualitySettings_Get_Custom_PropVSyncCount()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->vSyncCount) : 0;
}

static void QualitySettings_Set_Custom_PropVSyncCount(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetVSyncCount(value);
}

static int QualitySettings_Get_Custom_PropAntiAliasing()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->antiAliasing) : 0;
}

static void QualitySettings_Set_Custom_PropAntiAliasing(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetAntiAliasing(value);
}

static int QualitySettings_Get_Custom_PropBlendWeights()
{
    const QualitySettings::QualitySetting* current = CurrentQuality();
    return current != nullptr ? int(current->blendWeights) : 0;
}

static void QualitySettings_Set_Custom_PropBlendWeights(int value)
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->SetBlendWeights(value);
}

// The global anisotropic-filtering mode of textures, not a field of the record.
static int QualitySettings_Get_Custom_PropAnisotropicFiltering()
{
    return Texture::GetAnisoLimit();
}

static void QualitySettings_Set_Custom_PropAnisotropicFiltering(int value)
{
    Texture::SetAnisoLimit(value);
}

static int QualitySettings_Get_Custom_PropMaxQueuedFrames()
{
    return IsGfxDevice() ? GetGfxDevice().GetMaxBufferedFrames() : 0;
}

// Clamped to -1..10 before it reaches the device.
static void QualitySettings_Set_Custom_PropMaxQueuedFrames(int value)
{
    const int frames = value < -1 ? -1 : value > 10 ? 10 : value;
    if (IsGfxDevice())
        GetGfxDevice().SetMaxBufferedFrames(frames);
}

static int QualitySettings_Get_Custom_PropDesiredColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->m_ActiveColorSpace : 0;
}

static int QualitySettings_Get_Custom_PropActiveColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->GetValidatedColorSpace() : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Shader and the global shader state

static ScriptingObjectPtr Shader_CUSTOM_Find(ICallString name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr)
        return nullptr;
    return ObjectToScriptingObjectImpl(mapper->FindShader(NerinStr(name.AsUTF8().c_str())));
}

static ScriptingObjectPtr Shader_CUSTOM_FindBuiltin(ICallString name)
{
    return ObjectToScriptingObjectImpl(GetBuiltinResourceManager().GetResource(ClassID(Shader), name.AsUTF8()));
}

static bool Shader_Get_Custom_PropIsSupported(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Shader>(self).IsSupported();
}

// A full keyword table (index 64 or more) changes nothing.
static void Shader_CUSTOM_EnableKeyword(ICallString name)
{
    g_ShaderKeywords.Enable(keywords::Create(name.AsUTF8()));
}

static void Shader_CUSTOM_DisableKeyword(ICallString name)
{
    g_ShaderKeywords.Disable(keywords::Create(name.AsUTF8()));
}

static int Shader_Get_Custom_PropMaximumLOD(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Shader>(self).GetMaximumShaderLOD();
}

static void Shader_Set_Custom_PropMaximumLOD(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<Shader>(self).SetMaximumShaderLOD(value);
}

static int Shader_Get_Custom_PropGlobalMaximumLOD()
{
    return Shader::GetGlobalMaximumShaderLOD();
}

static void Shader_Set_Custom_PropGlobalMaximumLOD(int value)
{
    Shader::SetGLobalMaximumShaderLOD(value);
}

static int Shader_Get_Custom_PropRenderQueue(ScriptingObjectPtr self)
{
    Tintcraft::IntShader* parsed = ResolveBindingObjectOrRaise<Shader>(self).GetParsedShader();
    return parsed != nullptr ? parsed->GetRenderQueue() : 0;
}

static void Shader_CUSTOM_INTERNAL_CALL_SetGlobalColor(ICallString name, const ColorRGBAf& color)
{
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetVector(ScriptingStringToProperty(name), color.r, color.g, color.b, color.a);
}

static void Shader_CUSTOM_SetGlobalFloat(ICallString name, float value)
{
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetFloat(ScriptingStringToProperty(name), value);
}

// Unlike a material's texture, a global texture must exist.
static void Shader_CUSTOM_SetGlobalTexture(ICallString name, ScriptingObjectPtr texture)
{
    Texture& value = ResolveBindingObjectOrRaise<Texture>(texture);
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetTexture(ScriptingStringToProperty(name), &value);
}

static void Shader_CUSTOM_INTERNAL_CALL_SetGlobalMatrix(ICallString name, const Matrix4x4f& matrix)
{
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetValueProp(ScriptingStringToProperty(name), 16, matrix.GetPtr());
}

static void Shader_CUSTOM_SetGlobalTexGenMode(ICallString name, int mode)
{
    if (Tintcraft::g_GlobalProperties == nullptr)
        return;
    if (Tintcraft::TexEnv* texEnv = Tintcraft::g_GlobalProperties->GetTexEnv(ScriptingStringToProperty(name)))
        texEnv->SetTexGen(TexGenMode(mode));
}

static void Shader_CUSTOM_SetGlobalTextureMatrixName(ICallString name, ICallString matrixName)
{
    if (name.Length() == 0)
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty propertyName");
        return;
    }
    if (matrixName.Length() == 0)
    {
        ErrorString("SetGlobalTextureMatrixName: Invalid empty matrixName");
        return;
    }
    if (Tintcraft::g_GlobalProperties == nullptr)
        return;
    if (Tintcraft::TexEnv* texEnv = Tintcraft::g_GlobalProperties->GetTexEnv(ScriptingStringToProperty(name)))
        texEnv->SetMatrixName(ScriptingStringToProperty(matrixName));
}

// A missing buffer (no wrapper or no native buffer) sets the null buffer.
static void Shader_CUSTOM_SetGlobalBuffer(ICallString name, ScriptingObjectPtr buffer)
{
    ComputeBufferID id = 0;
    if (buffer != nullptr)
        if (void* native = GetNativeRecordFromHolder(buffer))
            id = static_cast<ComputeBuffer*>(native)->GetBufferHandle();
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetComputeBuffer(ScriptingStringToProperty(name), id);
}

static int Shader_CUSTOM_PropertyToID(ICallString name)
{
    return ScriptingStringToProperty(name).index;
}

static void Shader_CUSTOM_WarmupAllShaders()
{
    WarmupAllShaders();
}

// ---------------------------------------------------------------------------------------------------------
// Texture

static int Texture_Get_Custom_PropMasterTextureLimit()
{
    return Texture::GetMasterTextureLimit();
}

static void Texture_Set_Custom_PropMasterTextureLimit(int value)
{
    Texture::SetMasterTextureLimit(value, true);
}

static int Texture_Get_Custom_PropAnisotropicFiltering()
{
    return Texture::GetAnisoLimit();
}

static void Texture_Set_Custom_PropAnisotropicFiltering(int value)
{
    Texture::SetAnisoLimit(value);
}

static void Texture_CUSTOM_SetGlobalAnisotropicFilteringLimits(int forcedMinimum, int globalMaximum)
{
    Texture::SetGlobalAnisoLimits(forcedMinimum, globalMaximum);
}

static int Texture_CUSTOM_Internal_GetWidth(ScriptingObjectPtr texture)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(texture);
    return object != nullptr ? object->GetDataWidth() : 0;
}

static int Texture_CUSTOM_Internal_GetHeight(ScriptingObjectPtr texture)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(texture);
    return object != nullptr ? object->GetDataHeight() : 0;
}

static int Texture_Get_Custom_PropFilterMode(ScriptingObjectPtr self)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(self);
    return object != nullptr ? int(object->GetFilterMode()) : int();
}

static void Texture_Set_Custom_PropFilterMode(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<Texture>(self).SetFilterMode(value);
}

static int Texture_Get_Custom_PropAnisoLevel(ScriptingObjectPtr self)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(self);
    return object != nullptr ? int(object->GetAnisoLevel()) : int();
}

static void Texture_Set_Custom_PropAnisoLevel(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<Texture>(self).SetAnisoLevel(value);
}

static int Texture_Get_Custom_PropWrapMode(ScriptingObjectPtr self)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(self);
    return object != nullptr ? int(object->GetWrapMode()) : int();
}

static void Texture_Set_Custom_PropWrapMode(ScriptingObjectPtr self, int value)
{
    ResolveBindingObjectOrRaise<Texture>(self).SetWrapMode(value);
}

static float Texture_Get_Custom_PropMipMapBias(ScriptingObjectPtr self)
{
    const Texture* object = ResolveLeafBindingObject<Texture>(self);
    return object != nullptr ? float(object->GetMipMapBias()) : float();
}

static void Texture_Set_Custom_PropMipMapBias(ScriptingObjectPtr self, float value)
{
    ResolveBindingObjectOrRaise<Texture>(self).SetMipMapBias(value);
}

static void Texture_CUSTOM_Internal_GetTexelSize(ScriptingObjectPtr texture, Vector2f& value)
{
    Texture& t = ResolveBindingObjectOrRaise<Texture>(texture);
    value = Vector2f(t.GetTexelSizeX(), t.GetTexelSizeY());
}

static intptr_t Texture_CUSTOM_GetNativeTexturePtr(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Texture>(self).GetNativeTexturePtr();
}

static int Texture_CUSTOM_GetNativeTextureID(ScriptingObjectPtr self)
{
    return int(uint32_t(TextureIdMap::QueryNativeTexture(ResolveBindingObjectOrRaise<Texture>(self).GetTextureID())));
}

// ---------------------------------------------------------------------------------------------------------
// Texture2D

// The pixel members of 2D textures and cube maps: the texture must be readable.
static Texture2D& ReadableTexture(ScriptingObjectPtr self)
{
    Texture2D& texture = ResolveBindingObjectOrRaise<Texture2D>(self);
    if (!texture.IsReadable())
        RaiseMonoException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make "
                           "the texture readable in the Texture Import Settings.",
                           texture.GetName());
    return texture;
}

static void RaiseTextureCreationFailed()
{
    RaiseMonoException("Failed to create texture because of invalid parameters.");
}

// A new object of the class under the label of base objects, with an instance ID, Reset.
template<class T>
static T* NewResetObject()
{
    T* object = NERIN_NEW(T, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(object);
    object->Reset();
    return object;
}

// The steps after a successful initialisation of a texture made by a script.
static void ConnectCreatedTexture(ScriptingObjectPtr wrapper, Texture& texture)
{
    ConnectScriptingWrapperToObject(wrapper, &texture);
    texture.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// One side of a mip level, at least 1; a level outside 0..30 gives 1 (the texture logs the level).
static int MipLevelSize(int size, int mipLevel)
{
    return mipLevel >= 0 && mipLevel < 31 ? std::max(1, size >> mipLevel) : 1;
}

static int Texture2D_Get_Custom_PropMipmapCount(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Texture2D>(self).CountDataMipmaps();
}

static void Texture2D_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper, int width, int height, int format, unsigned char mipmap,
                                             unsigned char linear, intptr_t nativeTexture)
{
    Texture2D* texture = NewResetObject<Texture2D>();
    if (!texture->InitTexture(width, height, TextureFormat(format), mipmap ? Texture2D::kInitMipMaps : 0, 1, nativeTexture))
    {
        DestroySingleObject(texture);
        RaiseTextureCreationFailed();
    }
    texture->SetStoredColorSpace(linear ? TextureColorSpace(0) : TextureColorSpace(1));
    ConnectCreatedTexture(wrapper, *texture);
}

static void Texture2D_CUSTOM_UpdateExternalTexture(ScriptingObjectPtr self, intptr_t nativeTexture)
{
    Texture2D& texture = ResolveBindingObjectOrRaise<Texture2D>(self);
    if (IsGfxDevice())
        GetGfxDevice().UpdateExternalTextureFromNative(texture.GetTextureID(), nativeTexture);
}

static int Texture2D_Get_Custom_PropFormat(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<Texture2D>(self).GetTextureFormat());
}

static void Texture2D_CUSTOM_INTERNAL_CALL_SetPixel(ScriptingObjectPtr self, int x, int y, const ColorRGBAf& color)
{
    ReadableTexture(self).SetPixel(0, x, y, color);
}

static ColorRGBAf Texture2D_CUSTOM_GetPixel(ScriptingObjectPtr self, int x, int y)
{
    return ReadableTexture(self).GetPixel(0, x, y);
}

static ColorRGBAf Texture2D_CUSTOM_GetPixelBilinear(ScriptingObjectPtr self, float u, float v)
{
    return ReadableTexture(self).GetPixelBilinear(0, u, v);
}

static void Texture2D_CUSTOM_SetPixels(ScriptingObjectPtr self, int x, int y, int blockWidth, int blockHeight, ScriptingArrayPtr colors,
                                       int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    texture.SetPixels(x, y, blockWidth, blockHeight, BindingArrayLength(colors), BindingArrayData<ColorRGBAf>(colors), mipLevel, 0);
}

static void Texture2D_CUSTOM_SetPixels32(ScriptingObjectPtr self, ScriptingArrayPtr colors, int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    texture.SetPixels32(mipLevel, BindingArrayData<ColorRGBA32>(colors), BindingArrayLength(colors));
}

static bool Texture2D_CUSTOM_LoadImage(ScriptingObjectPtr self, ScriptingArrayPtr data)
{
    Texture2D& texture = ResolveBindingObjectOrRaise<Texture2D>(self);
    const TextureFormat format = texture.GetTextureFormat();
    const bool compress = format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5;
    return LoadMemoryBufferIntoTexture(texture, BindingArrayData<uint8_t>(data), size_t(BindingArrayLength(data)),
                                       compress ? kLoadImageDXTCompressDithered : kLoadImageUncompressed, false);
}

// A block whose pixel count does not fit 32 bits gives null.
static ScriptingArrayPtr Texture2D_CUSTOM_GetPixels(ScriptingObjectPtr self, int x, int y, int blockWidth, int blockHeight, int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    const int count = int(uint32_t(blockWidth) * uint32_t(blockHeight));
    if (blockWidth != 0 && count / blockWidth != blockHeight)
        return nullptr;
    CommonScriptingClasses* common = BindingCommonClasses();
    ScriptingArrayPtr array = CreateBindingValueArray<ColorRGBAf>(common != nullptr ? common->color : nullptr, count, nullptr);
    if (array != nullptr)
        texture.GetPixels(x, y, blockWidth, blockHeight, mipLevel, BindingArrayData<ColorRGBAf>(array), 0);
    return array;
}

static ScriptingArrayPtr Texture2D_CUSTOM_GetPixels32(ScriptingObjectPtr self, int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    const int width = MipLevelSize(texture.GetDataWidth(), mipLevel);
    const int height = MipLevelSize(texture.GetDataHeight(), mipLevel);
    CommonScriptingClasses* common = BindingCommonClasses();
    ScriptingArrayPtr array = CreateBindingValueArray<ColorRGBA32>(common != nullptr ? common->color32 : nullptr, width * height, nullptr);
    if (array != nullptr)
        texture.GetPixels32(mipLevel, BindingArrayData<ColorRGBA32>(array));
    return array;
}

static void Texture2D_CUSTOM_Apply(ScriptingObjectPtr self, unsigned char updateMipmaps, unsigned char makeNoLongerReadable)
{
    ReadableTexture(self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

static bool Texture2D_CUSTOM_Resize(ScriptingObjectPtr self, int width, int height, int format, unsigned char hasMipMap)
{
    return ResolveBindingObjectOrRaise<Texture2D>(self).ResizeWithFormat(width, height, TextureFormat(format), hasMipMap != 0);
}

static bool Texture2D_CUSTOM_Internal_ResizeWH(ScriptingObjectPtr self, int width, int height)
{
    Texture2D& texture = ReadableTexture(self);
    return texture.ResizeWithFormat(width, height, texture.GetTextureFormat(), texture.HasMipMap());
}

static void Texture2D_CUSTOM_INTERNAL_CALL_Compress(ScriptingObjectPtr self, unsigned char highQuality)
{
    ResolveBindingObjectOrRaise<Texture2D>(self).Compress(highQuality != 0);
}

// Unreadable inputs are logged once each and packed as missing; one rectangle per input either way.
static ScriptingArrayPtr Texture2D_CUSTOM_PackTextures(ScriptingObjectPtr self, ScriptingArrayPtr textures, int padding, int maximumAtlasSize,
                                                       unsigned char makeNoLongerReadable)
{
    const int count = BindingArrayLength(textures);
    std::vector<Texture2D*> inputs(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
        Texture2D* texture = ResolveBindingObject<Texture2D>(mono_array_get(textures, ScriptingObjectPtr, i));
        if (texture != nullptr && !texture->IsReadable())
        {
            ErrorStringObject("Texture atlas needs textures to have Readable flag set!", texture);
            texture = nullptr;
        }
        inputs[size_t(i)] = texture;
    }
    CommonScriptingClasses* common = BindingCommonClasses();
    ScriptingArrayPtr rects = CreateBindingValueArray<Rectf>(common != nullptr ? common->rect : nullptr, count, nullptr);
    Texture2D* atlas = ResolveBindingObject<Texture2D>(self);
    if (atlas == nullptr)
    {
        inputs = std::vector<Texture2D*>();
        RaiseNullExceptionObject(self);
    }
    if (rects == nullptr)
        return nullptr;
    const bool packed = PackTextureAtlasSimple(atlas, maximumAtlasSize, count, inputs.data(), BindingArrayData<Rectf>(rects), padding, true,
                                               makeNoLongerReadable != 0);
    return packed ? rects : nullptr;
}

static void Texture2D_CUSTOM_INTERNAL_CALL_ReadPixels(ScriptingObjectPtr self, const Rectf& source, int destX, int destY,
                                                     unsigned char recalculateMipMaps)
{
    Texture2D& texture = ReadableTexture(self);
    const bool flipped = IsGfxDevice() && GetGfxDevice().GetInvertProjectionMatrix();
    texture.ReadPixels(0, int(source.x), int(source.y), int(source.width), int(source.height), destX, destY, flipped, recalculateMipMaps != 0);
}

static ScriptingArrayPtr Texture2D_CUSTOM_EncodeToPNG(ScriptingObjectPtr self)
{
    ReadableTexture(self);
    Texture2D* texture = ResolveBindingObject<Texture2D>(self);
    if (texture == nullptr)
    {
        ErrorString("EncodeToPNG failed: texture is null");
        return nullptr;
    }
    dynamic_array<uint8_t> png;
    if (!texture->EncodeToPNG(png))
        return nullptr;
    CommonScriptingClasses* common = BindingCommonClasses();
    return CreateBindingValueArray<uint8_t>(common != nullptr ? common->byteClass : nullptr, int(png.size()), png.data());
}

// ---------------------------------------------------------------------------------------------------------
// Cubemap: a face is an image of the underlying 2D texture, passed on unchecked.

static void Cubemap_CUSTOM_INTERNAL_CALL_SetPixel(ScriptingObjectPtr self, int face, int x, int y, const ColorRGBAf& color)
{
    ReadableTexture(self).SetPixel(face, x, y, color);
}

static ColorRGBAf Cubemap_CUSTOM_GetPixel(ScriptingObjectPtr self, int face, int x, int y)
{
    return ReadableTexture(self).GetPixel(face, x, y);
}

static ScriptingArrayPtr Cubemap_CUSTOM_GetPixels(ScriptingObjectPtr self, int face, int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    const int size = MipLevelSize(texture.GetDataWidth(), mipLevel);
    CommonScriptingClasses* common = BindingCommonClasses();
    ScriptingArrayPtr array = CreateBindingValueArray<ColorRGBAf>(common != nullptr ? common->color : nullptr, size * size, nullptr);
    if (array != nullptr)
        texture.GetPixels(0, 0, size, size, mipLevel, BindingArrayData<ColorRGBAf>(array), face);
    return array;
}

static void Cubemap_CUSTOM_SetPixels(ScriptingObjectPtr self, ScriptingArrayPtr colors, int face, int mipLevel)
{
    Texture2D& texture = ReadableTexture(self);
    const int size = MipLevelSize(texture.GetDataWidth(), mipLevel);
    texture.SetPixels(0, 0, size, size, BindingArrayLength(colors), BindingArrayData<ColorRGBAf>(colors), mipLevel, face);
}

static void Cubemap_CUSTOM_Apply(ScriptingObjectPtr self, unsigned char updateMipmaps, unsigned char makeNoLongerReadable)
{
    Texture2D& texture = ReadableTexture(self);
    if (makeNoLongerReadable)
    {
        texture.SetIsReadable(false);
        texture.SetNoReload(true);
    }
    if (updateMipmaps)
        texture.UpdateImageData();
    else
        texture.UpdateImageDataDontTouchMipmap();
}

static int Cubemap_Get_Custom_PropFormat(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<Cubemap>(self).GetTextureFormat());
}

static void Cubemap_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper, int size, int format, unsigned char mipmap)
{
    Cubemap* texture = NewResetObject<Cubemap>();
    if (!texture->InitTexture(size, size, TextureFormat(format), mipmap ? Texture2D::kInitMipMaps : 0, 6))
    {
        DestroySingleObject(texture);
        RaiseTextureCreationFailed();
    }
    ConnectCreatedTexture(wrapper, *texture);
}

static void Cubemap_CUSTOM_SmoothEdges(ScriptingObjectPtr self, int smoothRegionWidthInPixels)
{
    ResolveBindingObjectOrRaise<Cubemap>(self).FixupEdges(smoothRegionWidthInPixels);
}

// ---------------------------------------------------------------------------------------------------------
// Texture3D: no readability rule.

static int Texture3D_Get_Custom_PropDepth(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Texture3D>(self).GetDepth();
}

static ScriptingArrayPtr Texture3D_CUSTOM_GetPixels(ScriptingObjectPtr self, int mipLevel)
{
    Texture3D& texture = ResolveBindingObjectOrRaise<Texture3D>(self);
    const int count = MipLevelSize(texture.GetDataWidth(), mipLevel) * MipLevelSize(texture.GetDataHeight(), mipLevel) *
                      MipLevelSize(texture.GetDepth(), mipLevel);
    CommonScriptingClasses* common = BindingCommonClasses();
    ScriptingArrayPtr array = CreateBindingValueArray<ColorRGBAf>(common != nullptr ? common->color : nullptr, count, nullptr);
    if (array != nullptr)
        texture.GetPixels(BindingArrayData<ColorRGBAf>(array), mipLevel);
    return array;
}

static void Texture3D_CUSTOM_SetPixels(ScriptingObjectPtr self, ScriptingArrayPtr colors, int mipLevel)
{
    const int count = BindingArrayLength(colors);
    ResolveBindingObjectOrRaise<Texture3D>(self).SetPixels(count, BindingArrayData<ColorRGBAf>(colors), mipLevel);
}

static void Texture3D_CUSTOM_Apply(ScriptingObjectPtr self, unsigned char updateMipmaps)
{
    ResolveBindingObjectOrRaise<Texture3D>(self).UpdateImageData(updateMipmaps != 0);
}

static int Texture3D_Get_Custom_PropFormat(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<Texture3D>(self).GetTextureFormat());
}

static void Texture3D_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper, int width, int height, int depth, int format, unsigned char mipmap)
{
    Texture3D* texture = NewResetObject<Texture3D>();
    if (!texture->InitTexture(width, height, depth, TextureFormat(format), mipmap != 0))
    {
        DestroySingleObject(texture);
        RaiseTextureCreationFailed();
    }
    ConnectCreatedTexture(wrapper, *texture);
}

// ---------------------------------------------------------------------------------------------------------
// MeshFilter and CombineInstance

static ScriptingObjectPtr MeshFilter_Get_Custom_PropMesh(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(ResolveBindingObjectOrRaise<MeshFilter>(self).GetInstantiatedMesh());
}

static void MeshFilter_Set_Custom_PropMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    Mesh* value = ResolveBindingObject<Mesh>(mesh);
    ResolveBindingObjectOrRaise<MeshFilter>(self).SetInstantiatedMesh(value);
}

static ScriptingObjectPtr MeshFilter_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    Mesh* mesh = ResolveBindingObjectOrRaise<MeshFilter>(self).GetSharedMesh();
    return ObjectToScriptingObjectImpl(mesh);
}

// The reference is stored as the wrapper's instance ID, unresolved.
static void MeshFilter_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    const int instanceID = mesh != nullptr ? GetInstanceIDFromScriptingWrapper(mesh) : 0;
    ResolveBindingObjectOrRaise<MeshFilter>(self).SetSharedMesh(PPtr<Mesh>(instanceID));
}

static ScriptingObjectPtr CombineInstance_CUSTOM_InternalGetMesh(void*, int instanceID)
{
    return instanceID != 0 ? GetScriptingWrapperForInstanceID(instanceID) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Mesh

static Mesh& SelfMesh(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<Mesh>(self);
}

// The script access rule: an unreadable mesh logs the member's message (with the mesh's name) and the
// member returns an empty result.
static bool MeshAccessAllowed(Mesh& mesh, const char* message)
{
    if (mesh.CanAccessFromScript())
        return true;
    ErrorStringObject(Format(message, mesh.GetName()), &mesh);
    return false;
}

static ScriptingClassPtr MeshCommonClass(ScriptingClassPtr CommonScriptingClasses::*member)
{
    CommonScriptingClasses* common = BindingCommonClasses();
    return common != nullptr ? common->*member : nullptr;
}

// One element per vertex when the channel is present, else an empty array.
template<class T, class Extract>
static ScriptingArrayPtr MeshChannelArray(Mesh& mesh, int channel, ScriptingClassPtr klass, Extract extract)
{
    const bool present = (mesh.GetAvailableChannels() & (1u << channel)) != 0 && mesh.GetVertexCount() > 0;
    ScriptingArrayPtr array = CreateBindingValueArray<T>(klass, present ? mesh.GetVertexCount() : 0, nullptr);
    if (array != nullptr && present)
        extract(BindingArrayData<T>(array));
    return array;
}

static ScriptingArrayPtr MeshIndexArray(const MeshIndexList& indices)
{
    return CreateBindingValueArray<uint32_t>(MeshCommonClass(&CommonScriptingClasses::int_32), int(indices.size()), indices.data());
}

static ScriptingArrayPtr EmptyMeshArray(ScriptingClassPtr CommonScriptingClasses::*member)
{
    return CreateBindingValueArray<uint8_t>(MeshCommonClass(member), 0, nullptr);
}

static void Mesh_CUSTOM_Internal_Create(ScriptingObjectPtr wrapper)
{
    Mesh* mesh = NERIN_NEW(Mesh, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(mesh);
    mesh->Reset();
    ConnectScriptingWrapperToObject(wrapper, mesh);
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

static void Mesh_CUSTOM_Clear(ScriptingObjectPtr self, unsigned char keepVertexLayout)
{
    SelfMesh(self).Clear(keepVertexLayout != 0);
}

static bool Mesh_Get_Custom_PropIsReadable(ScriptingObjectPtr self)
{
    const Mesh* object = ResolveLeafBindingObject<Mesh>(self);
    return object != nullptr ? bool(object->CanAccessFromScript()) : bool();
}

static bool Mesh_Get_Custom_PropCanAccess(ScriptingObjectPtr self)
{
    return SelfMesh(self).CanAccessFromScript();
}

static ScriptingArrayPtr Mesh_Get_Custom_PropVertices(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access vertices on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::vector3);
    return MeshChannelArray<Vector3f>(mesh, kShaderChannelVertex, MeshCommonClass(&CommonScriptingClasses::vector3),
                                      [&](Vector3f* out) { mesh.ExtractVertexArray(out); });
}

static void Mesh_Set_Custom_PropVertices(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access vertices on mesh '%s'"))
        mesh.SetVertices(BindingArrayData<Vector3f>(values), BindingArrayLength(values));
}

static ScriptingArrayPtr Mesh_Get_Custom_PropNormals(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access normals on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::vector3);
    return MeshChannelArray<Vector3f>(mesh, kShaderChannelNormal, MeshCommonClass(&CommonScriptingClasses::vector3),
                                      [&](Vector3f* out) { mesh.ExtractNormalArray(out); });
}

static void Mesh_Set_Custom_PropNormals(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access normals on mesh '%s'"))
        mesh.SetNormals(BindingArrayData<Vector3f>(values), BindingArrayLength(values));
}

static ScriptingArrayPtr Mesh_Get_Custom_PropTangents(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access tangents on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::vector4);
    return MeshChannelArray<Vector4f>(mesh, kShaderChannelTangent, MeshCommonClass(&CommonScriptingClasses::vector4),
                                      [&](Vector4f* out) { mesh.ExtractTangentArray(out); });
}

static void Mesh_Set_Custom_PropTangents(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access tangents on mesh '%s'"))
        mesh.SetTangents(BindingArrayData<Vector4f>(values), BindingArrayLength(values));
}

static ScriptingArrayPtr Mesh_Get_Custom_PropUv(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access uv on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::vector2);
    return MeshChannelArray<Vector2f>(mesh, kShaderChannelTexCoord0, MeshCommonClass(&CommonScriptingClasses::vector2),
                                      [&](Vector2f* out) { mesh.ExtractUvArray(0, out); });
}

static void Mesh_Set_Custom_PropUv(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access uv on mesh '%s'"))
        mesh.SetUv(0, BindingArrayData<Vector2f>(values), BindingArrayLength(values));
}

static ScriptingArrayPtr Mesh_Get_Custom_PropUv2(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access uv2 on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::vector2);
    return MeshChannelArray<Vector2f>(mesh, kShaderChannelTexCoord1, MeshCommonClass(&CommonScriptingClasses::vector2),
                                      [&](Vector2f* out) { mesh.ExtractUvArray(1, out); });
}

static void Mesh_Set_Custom_PropUv2(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access uv2 on mesh '%s'"))
        mesh.SetUv(1, BindingArrayData<Vector2f>(values), BindingArrayLength(values));
}

static void Mesh_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB& value)
{
    value = SelfMesh(self).GetBounds();
}

static void Mesh_CUSTOM_INTERNAL_set_bounds(ScriptingObjectPtr self, const AABB& value)
{
    SelfMesh(self).SetBounds(value);
}

static ScriptingArrayPtr Mesh_Get_Custom_PropColors(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access colors on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::color);
    return MeshChannelArray<ColorRGBAf>(mesh, kShaderChannelColor, MeshCommonClass(&CommonScriptingClasses::color),
                                        [&](ColorRGBAf* out) { mesh.ExtractColorArrayConverting(out); });
}

static void Mesh_Set_Custom_PropColors(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access colors on mesh '%s'"))
        mesh.SetColorsConverting(BindingArrayData<ColorRGBAf>(values), BindingArrayLength(values));
}

static ScriptingArrayPtr Mesh_Get_Custom_PropColors32(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access colors on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::color32);
    return MeshChannelArray<ColorRGBA32>(mesh, kShaderChannelColor, MeshCommonClass(&CommonScriptingClasses::color32),
                                         [&](ColorRGBA32* out) { mesh.ExtractColorArray(out); });
}

static void Mesh_Set_Custom_PropColors32(ScriptingObjectPtr self, ScriptingArrayPtr values)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to access colors on mesh '%s'"))
        mesh.SetColors(BindingArrayData<ColorRGBA32>(values), BindingArrayLength(values));
}

static void Mesh_CUSTOM_RecalculateBounds(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to call RecalculateBounds() on mesh '%s'"))
        mesh.RecalculateBounds();
}

static void Mesh_CUSTOM_RecalculateNormals(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to call RecalculateNormals() on mesh '%s'"))
        mesh.RecalculateNormals();
}

// Kept for old scripts: does nothing, not even resolve the mesh.
static void Mesh_CUSTOM_Optimize(ScriptingObjectPtr)
{
}

static ScriptingArrayPtr Mesh_Get_Custom_PropTriangles(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access triangles on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::int_32);
    MeshIndexList indices;
    mesh.GetTriangles(indices);
    return MeshIndexArray(indices);
}

// The mesh is left with one sub-mesh holding the triangles.
static void Mesh_Set_Custom_PropTriangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to access triangles on mesh '%s'"))
        return;
    mesh.SetSubMeshCount(1);
    mesh.SetIndices(BindingArrayData<uint32_t>(triangles), BindingArrayLength(triangles), 0, 0);
}

static ScriptingArrayPtr Mesh_CUSTOM_GetTriangles(ScriptingObjectPtr self, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to call GetTriangles() on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::int_32);
    MeshIndexList indices;
    mesh.GetTriangles(indices, submesh);
    return MeshIndexArray(indices);
}

static void Mesh_CUSTOM_SetTriangles(ScriptingObjectPtr self, ScriptingArrayPtr triangles, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to call SetTriangles() on mesh '%s'"))
        mesh.SetIndices(BindingArrayData<uint32_t>(triangles), BindingArrayLength(triangles), submesh, 0);
}

static ScriptingArrayPtr Mesh_CUSTOM_GetIndices(ScriptingObjectPtr self, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    if (!MeshAccessAllowed(mesh, "Not allowed to call GetIndices() on mesh '%s'"))
        return EmptyMeshArray(&CommonScriptingClasses::int_32);
    MeshIndexList indices;
    mesh.GetIndices(indices, submesh);
    return MeshIndexArray(indices);
}

static void Mesh_CUSTOM_SetIndices(ScriptingObjectPtr self, ScriptingArrayPtr indices, int topology, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    if (MeshAccessAllowed(mesh, "Not allowed to call SetIndices() on mesh '%s'"))
        mesh.SetIndices(BindingArrayData<uint32_t>(indices), BindingArrayLength(indices), submesh, topology);
}

static int Mesh_CUSTOM_GetTopology(ScriptingObjectPtr self, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    if (uint32_t(submesh) >= uint32_t(mesh.GetSubMeshCount()))
    {
        ErrorString("Failed getting topology. Submesh index is out of bounds.");
        return 0;
    }
    return int(mesh.GetSubMeshFast(submesh).topology);
}

static int Mesh_Get_Custom_PropVertexCount(ScriptingObjectPtr self)
{
    const Mesh* object = ResolveLeafBindingObject<Mesh>(self);
    return object != nullptr ? int(object->GetVertexCount()) : int();
}

static int Mesh_Get_Custom_PropSubMeshCount(ScriptingObjectPtr self)
{
    const Mesh* object = ResolveLeafBindingObject<Mesh>(self);
    return object != nullptr ? int(object->GetSubMeshCount()) : int();
}

// A negative count is refused before the mesh is looked at; one above the most a mesh holds raises.
static void Mesh_Set_Custom_PropSubMeshCount(ScriptingObjectPtr self, int count)
{
    if (count < 0)
    {
        ErrorString("subMeshCount can't be set to negative value");
        return;
    }
    if (count > Mesh::kMaxSubMeshCount)
        RaiseArgumentException("Mesh.subMeshCount %d is more than the %d submeshes a mesh may have", count, Mesh::kMaxSubMeshCount);
    SelfMesh(self).SetSubMeshCount(count);
}

static void Mesh_CUSTOM_SetTriangleStrip(ScriptingObjectPtr self, ScriptingArrayPtr strip, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    StripIndices32 triangles;
    Destripify(BindingArrayData<uint32_t>(strip), BindingArrayLength(strip), triangles);
    mesh.SetIndices(triangles.data(), int(triangles.size()), submesh, 0);
}

static ScriptingArrayPtr Mesh_CUSTOM_GetTriangleStrip(ScriptingObjectPtr self, int submesh)
{
    Mesh& mesh = SelfMesh(self);
    MeshIndexList triangles;
    mesh.GetTriangles(triangles, submesh);
    StripIndices32 strip;
    Stripify(triangles.data(), int(triangles.size()), strip);
    return CreateBindingValueArray<uint32_t>(MeshCommonClass(&CommonScriptingClasses::int_32), int(strip.size()), strip.data());
}

// The managed CombineInstance: the mesh's instance ID, the sub-mesh and the transform.
struct MeshScriptingCombineInstance
{
    int meshInstanceID;
    int subMeshIndex;
    Matrix4x4f transform;
};
static_assert(sizeof(MeshScriptingCombineInstance) == 72, "the managed CombineInstance is 72 bytes");

// The target is resolved before the records are converted, so that a missing target raises before the
// list exists; resolving the records' meshes has no effect the target could see.
static void Mesh_CUSTOM_CombineMeshes(ScriptingObjectPtr self, ScriptingArrayPtr combine, unsigned char mergeSubMeshes, unsigned char useMatrices)
{
    const int count = BindingArrayLength(combine);
    const MeshScriptingCombineInstance* records = BindingArrayData<MeshScriptingCombineInstance>(combine);
    Mesh* target = ResolveBindingObject<Mesh>(self);
    if (target == nullptr)
        RaiseNullExceptionObject(self);
    CombineInstances instances(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        instances[size_t(i)].subMesh = records[i].subMeshIndex;
        instances[size_t(i)].matrix = records[i].transform;
        instances[size_t(i)].mesh = dynamic_instanceID_cast<Mesh*>(records[i].meshInstanceID);
    }
    CombineMeshes(instances, *target, mergeSubMeshes != 0, useMatrices != 0);
}

static ScriptingArrayPtr Mesh_Get_Custom_PropBoneWeights(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    const std::vector<BoneInfluence>& skin = mesh.GetBoneWeights();
    const int count = skin.empty() ? 0 : mesh.GetVertexCount();
    return CreateBindingValueArray<BoneInfluence>(MeshCommonClass(&CommonScriptingClasses::boneWeight), std::min(count, int(skin.size())),
                                                  skin.data());
}

static void Mesh_Set_Custom_PropBoneWeights(ScriptingObjectPtr self, ScriptingArrayPtr weights)
{
    SelfMesh(self).SetBoneWeights(BindingArrayData<BoneInfluence>(weights), BindingArrayLength(weights));
}

static ScriptingArrayPtr Mesh_Get_Custom_PropBindposes(ScriptingObjectPtr self)
{
    const std::vector<Matrix4x4f>& poses = SelfMesh(self).GetBindposes();
    return CreateBindingValueArray<Matrix4x4f>(MeshCommonClass(&CommonScriptingClasses::matrix4x4), int(poses.size()), poses.data());
}

static void Mesh_Set_Custom_PropBindposes(ScriptingObjectPtr self, ScriptingArrayPtr poses)
{
    SelfMesh(self).SetBindposes(BindingArrayData<Matrix4x4f>(poses), BindingArrayLength(poses));
}

static void Mesh_CUSTOM_MarkDynamic(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (mesh.CanAccessFromScript())
        mesh.MarkDynamic();
}

// ---------------------------------------------------------------------------------------------------------
// SkinnedMeshRenderer

static SkinnedMeshRenderer& SelfSkin(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<SkinnedMeshRenderer>(self);
}

static ScriptingArrayPtr SkinnedMeshRenderer_Get_Custom_PropBones(ScriptingObjectPtr self)
{
    const SkinnedMeshRenderer::BoneArray& bones = SelfSkin(self).GetBones();
    std::vector<Object*> transforms;
    transforms.reserve(bones.size());
    for (const PPtr<Transform>& bone : bones)
        transforms.push_back(static_cast<Transform*>(bone));
    return CreateBindingObjectArray(ClassID(Transform), transforms);
}

// Elements are stored as their wrappers' instance IDs, unresolved (0 for null).
static void SkinnedMeshRenderer_Set_Custom_PropBones(ScriptingObjectPtr self, ScriptingArrayPtr bones)
{
    SkinnedMeshRenderer& renderer = SelfSkin(self);
    SkinnedMeshRenderer::BoneArray list;
    const int count = BindingArrayLength(bones);
    for (int i = 0; i < count; ++i)
    {
        ScriptingObjectPtr bone = mono_array_get(bones, ScriptingObjectPtr, i);
        list.push_back(PPtr<Transform>(bone != nullptr ? GetInstanceIDFromScriptingWrapper(bone) : 0));
    }
    renderer.SetBones(list);
}

static ScriptingObjectPtr SkinnedMeshRenderer_Get_Custom_PropRootBone(ScriptingObjectPtr self)
{
    Transform* root = SelfSkin(self).GetRootBone();
    return ObjectToScriptingObjectImpl(root);
}

static void SkinnedMeshRenderer_Set_Custom_PropRootBone(ScriptingObjectPtr self, ScriptingObjectPtr transform)
{
    Transform* root = ResolveBindingObject<Transform>(transform);
    SelfSkin(self).SetRootBone(PPtr<Transform>(root != nullptr ? root->GetInstanceID() : 0));
}

static int SkinnedMeshRenderer_Get_Custom_PropQuality(ScriptingObjectPtr self)
{
    const SkinnedMeshRenderer* object = ResolveLeafBindingObject<SkinnedMeshRenderer>(self);
    return object != nullptr ? int(object->GetQuality()) : int();
}

static void SkinnedMeshRenderer_Set_Custom_PropQuality(ScriptingObjectPtr self, int value)
{
    SelfSkin(self).SetQuality(value);
}

static ScriptingObjectPtr SkinnedMeshRenderer_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(SelfSkin(self).GetMesh());
}

static void SkinnedMeshRenderer_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    Mesh* value = ResolveBindingObject<Mesh>(mesh);
    SelfSkin(self).SetMesh(value);
}

static bool SkinnedMeshRenderer_Get_Custom_PropUpdateWhenOffscreen(ScriptingObjectPtr self)
{
    const SkinnedMeshRenderer* object = ResolveLeafBindingObject<SkinnedMeshRenderer>(self);
    return object != nullptr ? bool(object->GetUpdateWhenOffscreen()) : bool();
}

static void SkinnedMeshRenderer_Set_Custom_PropUpdateWhenOffscreen(ScriptingObjectPtr self, unsigned char value)
{
    SelfSkin(self).SetUpdateWhenOffscreen(value != 0);
}

static void SkinnedMeshRenderer_CUSTOM_INTERNAL_get_localBounds(ScriptingObjectPtr self, AABB& value)
{
    SelfSkin(self).GetSkinnedMeshLocalAABB(value);
}

static void SkinnedMeshRenderer_CUSTOM_INTERNAL_set_localBounds(ScriptingObjectPtr self, const AABB& value)
{
    SelfSkin(self).SetLocalAABB(value);
}

// The mesh must exist; it is resolved before the renderer.
static void SkinnedMeshRenderer_CUSTOM_BakeMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    Mesh& target = ResolveBindingObjectOrRaise<Mesh>(mesh);
    SelfSkin(self).BakeMesh(target);
}

// ---------------------------------------------------------------------------------------------------------
// GL: immediate-mode geometry and device state on the current device. The vertex, colour and
// texture-coordinate members are leaf calls.

static void GL_CUSTOM_Vertex3(float x, float y, float z)
{
    GetGfxDevice().ImmediateVertex(x, y, z);
}

static void GL_CUSTOM_INTERNAL_CALL_Vertex(const Vector3f& v)
{
    GetGfxDevice().ImmediateVertex(v.x, v.y, v.z);
}

static void GL_CUSTOM_INTERNAL_CALL_Color(const ColorRGBAf& c)
{
    GetGfxDevice().ImmediateColor(c.r, c.g, c.b, c.a);
}

static void GL_CUSTOM_INTERNAL_CALL_TexCoord(const Vector3f& v)
{
    GetGfxDevice().ImmediateTexCoordAll(v.x, v.y, v.z);
}

static void GL_CUSTOM_TexCoord2(float x, float y)
{
    GetGfxDevice().ImmediateTexCoordAll(x, y, 0.0F);
}

static void GL_CUSTOM_TexCoord3(float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoordAll(x, y, z);
}

static void GL_CUSTOM_MultiTexCoord2(int unit, float x, float y)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, 0.0F);
}

static void GL_CUSTOM_MultiTexCoord3(int unit, float x, float y, float z)
{
    GetGfxDevice().ImmediateTexCoord(unit, x, y, z);
}

static void GL_CUSTOM_INTERNAL_CALL_MultiTexCoord(int unit, const Vector3f& v)
{
    GetGfxDevice().ImmediateTexCoord(unit, v.x, v.y, v.z);
}

// The script's modes: triangles 4, triangle strip 5, quads 7, lines 1.
static void GL_CUSTOM_Begin(int mode)
{
    GfxPrimitiveType type;
    switch (mode)
    {
    case 4: type = kPrimitiveTriangles; break;
    case 5: type = kPrimitiveTriangleStripDeprecated; break;
    case 7: type = kPrimitiveQuads; break;
    case 1: type = kPrimitiveLines; break;
    default: RaiseMonoException("Invalid mode for GL.Begin");
    }
    GetGfxDevice().ImmediateBegin(type);
}

static void GL_CUSTOM_End()
{
    GetGfxDevice().ImmediateEnd();
}

static bool GL_Get_Custom_PropWireframe()
{
    return GetGfxDevice().GetWireframe();
}

static void GL_Set_Custom_PropWireframe(unsigned char value)
{
    GetGfxDevice().SetWireframe(value != 0);
}

static void GL_CUSTOM_SetRevertBackfacing(unsigned char revert)
{
    GetGfxDevice().SetUserBackfaceMode(revert != 0);
}

// Clearing depth clears the stencil too.
static void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(unsigned char clearDepth, unsigned char clearColor, const ColorRGBAf& color, float depth)
{
    uint32_t flags = 0;
    if (clearColor != 0)
        flags |= kGfxClearColor;
    if (clearDepth != 0)
        flags |= kGfxClearDepthStencil;
    GetGfxDevice().Clear(flags, color.GetPtr(), depth, 0);
}

// The matrices scripts save with PushMatrix and restore with PopMatrix.
static MatrixStack g_WorldMatrixStack;
static MatrixStack g_ViewMatrixStack;
static MatrixStack g_ProjectionMatrixStack;

static void GL_CUSTOM_LoadIdentity()
{
    GetGfxDevice().SetViewMatrix(Matrix4x4f::identity.GetPtr());
}

static void GL_CUSTOM_INTERNAL_set_modelview(const Matrix4x4f& matrix)
{
    GetGfxDevice().SetViewMatrix(matrix.GetPtr());
}

// Replaces the world matrix.
static void GL_CUSTOM_INTERNAL_CALL_MultMatrix(const Matrix4x4f& matrix)
{
    GetGfxDevice().SetWorldMatrix(matrix.GetPtr());
}

static void GL_CUSTOM_INTERNAL_CALL_LoadProjectionMatrix(const Matrix4x4f& matrix)
{
    GetGfxDevice().SetProjectionMatrix(matrix);
}

static void GL_CUSTOM_PushMatrix()
{
    GfxDevice& device = GetGfxDevice();
    g_ViewMatrixStack.Push(device.GetViewMatrix());
    g_WorldMatrixStack.Push(device.GetWorldMatrix());
    g_ProjectionMatrixStack.Push(device.GetProjectionMatrix());
}

static void GL_CUSTOM_PopMatrix()
{
    g_WorldMatrixStack.Pop();
    g_ViewMatrixStack.Pop();
    g_ProjectionMatrixStack.Pop();
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(g_ViewMatrixStack.GetMatrix().GetPtr());
    device.SetWorldMatrix(g_WorldMatrixStack.GetMatrix().GetPtr());
    device.SetProjectionMatrix(g_ProjectionMatrixStack.GetMatrix());
}

static void GL_CUSTOM_LoadOrtho()
{
    LoadFullScreenOrthoMatrix(-1.0F, 100.0F, false);
}

// Pixels of the camera being rendered; outside a camera's render nothing changes.
static void GL_CUSTOM_LoadPixelMatrix()
{
    RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera != nullptr)
        LoadPixelMatrix(camera->GetCameraRect(true), GetGfxDevice(), true, true);
}

static void GL_CUSTOM_LoadPixelMatrixArgs(float left, float right, float bottom, float top)
{
    LoadPixelMatrix(Rectf(left, bottom, right - left, top - bottom), GetGfxDevice(), true, true);
}

static void GL_CUSTOM_INTERNAL_CALL_Viewport(const Rectf& rect)
{
    SetGLViewport(rect);
}

static void GL_CUSTOM_INTERNAL_get_modelview(Matrix4x4f& matrix)
{
    GetGfxDevice().GetMatrix(matrix.GetPtr());
}

// The projection as this device wants it: OpenGL-style devices take it unchanged, the others flip it
// when rendering into a texture.
static void GL_CUSTOM_INTERNAL_CALL_GetGPUProjectionMatrix(const Matrix4x4f& projection, unsigned char renderIntoTexture, Matrix4x4f& result)
{
    result = projection;
    const bool openGL = GetGfxDevice().UsesOpenGLTextureCoords();
    CalculateDeviceProjectionMatrix(result, openGL, !openGL && renderIntoTexture != 0);
}

static void GL_CUSTOM_ClearWithSkybox(unsigned char clearDepth, ScriptingObjectPtr camera)
{
    if (Camera* target = ResolveBindingObject<Camera>(camera))
        target->ClearWithSkybox(clearDepth != 0);
}

// The event ID goes to the loaded rendering plug-ins, in order with the device's commands.
static void GL_CUSTOM_IssuePluginEvent(int eventID)
{
    GetGfxDevice().InsertCustomMarker(eventID);
}

// The device's state reset keeps the three matrices: they are saved before and applied again after.
static void GL_CUSTOM_InvalidateState()
{
    GL_CUSTOM_PushMatrix();
    GetGfxDevice().InvalidateState();
    GL_CUSTOM_PopMatrix();
}

NERIN_BINDING_FILE(Graphics)
