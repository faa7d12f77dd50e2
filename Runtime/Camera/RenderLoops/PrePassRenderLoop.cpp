#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

// Sections:
//   Base pass
//   Final pass
//   Lighting
//   The frame

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/MurmurHash2A.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/IShadowMaps.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    const uint32_t kPrePassHashSeed = 0x9747b28cu;
    // The bit of the deferred path in the shader's per-path sub-shader table.
    const int kPrePassPathIndex = 3;

    PPtr<Nerin::Material> s_CombineMaterial;
    PPtr<Nerin::Material> s_LightMaterial;
    PPtr<Nerin::Material> s_CollectMaterial;
    PPtr<Texture2D> s_DefaultSpotCookie;
    bool s_DefaultSpotCookieTaken = false;

    struct PrePassParamIndices
    {
        int ambient, lightmapFade, fadeCenterAndType, lightShadowData, offsets[4], worldToShadow, lightMatrix;
    };

    const PrePassParamIndices& PrePassParams()
    {
        static const PrePassParamIndices s_Indices = [] {
            PrePassParamIndices indices = {-1, -1, -1, -1, {-1, -1, -1, -1}, -1, -1};
            IsVectorBuiltinParam("nerin_Ambient", &indices.ambient);
            IsVectorBuiltinParam("nerin_LightmapFade", &indices.lightmapFade);
            IsVectorBuiltinParam("nerin_ShadowFadeCenterAndType", &indices.fadeCenterAndType);
            IsVectorBuiltinParam("_LightShadowData", &indices.lightShadowData);
            const char* const names[4] = {"_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3"};
            for (int i = 0; i < 4; ++i)
                IsVectorBuiltinParam(names[i], &indices.offsets[i]);
            IsMatrixBuiltinParam("_World2Shadow", &indices.worldToShadow);
            IsMatrixBuiltinParam("_LightMatrix0", &indices.lightMatrix);
            return indices;
        }();
        return s_Indices;
    }

    void PrePassSetVector(int index, const Vector4f& value)
    {
        if (index >= 0)
            GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, value);
    }

    void PrePassSetMatrix(int index, const Matrix4x4f& value)
    {
        if (index >= 0)
            GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(index, value);
    }

    int HDRLightPrepassKeyword()
    {
        static const int s_Keyword = keywords::Create("HDR_LIGHT_PREPASS_ON");
        return s_Keyword;
    }

    int PrePassSubShader(const RenderObjectData& object)
    {
        if (object.subShaderIndex != -1)
            return object.subShaderIndex;
        Tintcraft::IntShader* parsed = object.shader != nullptr ? object.shader->GetParsedShader() : nullptr;
        return parsed != nullptr ? parsed->GetRenderPathSubShader(kPrePassPathIndex) : -1;
    }

    // The shader registered under `shaderName`, else the built-in resource of that name: a data folder's
    // registry need not list the built-in resources' shaders.
    Nerin::Material* PrePassMaterialByName(PPtr<Nerin::Material>& slot, const char* shaderName, const char* resourceName)
    {
        if (Nerin::Material* material = slot)
            return material;
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader(NerinStr(shaderName)) : nullptr;
        if (shader == nullptr)
            shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID(Shader), resourceName));
        if (shader == nullptr)
            return nullptr;
        Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 13);
        slot = material;
        return material;
    }

    RenderTexture* PrePassTempBuffer(int width, int height, DepthBufferFormat depth, RenderTextureFormat format, uint32_t flags = 0)
    {
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        return pool != nullptr ? pool->GetTempBuffer(width, height, depth, format, flags, kRTReadWriteLinear, 1) : nullptr;
    }

    void PrePassRelease(RenderTexture* texture)
    {
        if (texture != nullptr)
            if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
                pool->ReleaseTempBuffer(texture);
    }

    RenderSurfaceHandle TargetColor(RenderTexture* target)
    {
        return target != nullptr ? target->GetColorSurfaceHandle() : RenderSurfaceHandle();
    }

    RenderSurfaceHandle TargetDepth(RenderTexture* target)
    {
        return target != nullptr ? target->GetDepthSurfaceHandle() : RenderSurfaceHandle();
    }

    // `color` as the only colour target with the camera target's depth-and-stencil surface.
    void SetActiveWithCameraDepth(RenderTexture* color, RenderTexture* cameraTarget, int width, int height, uint32_t flags)
    {
        RenderSurfaceHandle colorSurface = color->GetColorSurfaceHandle();
        RenderTexture::SetActive(1, &colorSurface, TargetDepth(cameraTarget), color, width, height, kCubeFaceUnknown, flags);
    }

    bool IsEmptyBounds(const MinMaxAABB& bounds)
    {
        const Vector3f& lo = bounds.GetMin();
        const Vector3f& hi = bounds.GetMax();
        const float inf = std::numeric_limits<float>::infinity();
        return (lo.x == inf && lo.y == inf && lo.z == inf) || (hi.x == -inf && hi.y == -inf && hi.z == -inf);
    }

    MinMaxAABB EmptyBounds()
    {
        const float inf = std::numeric_limits<float>::infinity();
        return MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    }

    struct PrePassBatchState
    {
        int transformType = -1;
        Shader* shader = nullptr;
        Nerin::Material* material = nullptr;
        int subShader = -1;
        float invScale = 0.0F;
        float lodFade = 0.0F;
        int lightmapIndex = -1;
        Vector4f scaleOffset;
        int count = 0;
    };

    bool WithinShadowDistance(const RenderObjectData& object, const RenderLoopContext& context)
    {
        const float distance = context.m_ShadowCullData != nullptr ? context.m_ShadowCullData->shadowDistance : 0.0F;
        if (object.viewDepth <= distance)
            return true;
        const Matrix4x4f& m = context.m_WorldToCamera;
        const Vector3f& e = object.visibleNode->worldAABB.m_Extent;
        const float extent = std::fabs(m.m_Data[2]) * e.x + std::fabs(m.m_Data[6]) * e.y + std::fabs(m.m_Data[10]) * e.z;
        return object.viewDepth - extent <= distance;
    }
}

PrePassRenderLoop* CreatePrePassRenderLoop()
{
    PrePassRenderLoop* loop = NERIN_NEW(PrePassRenderLoop, kMemRenderer)();
    return loop;
}

void DeletePrePassRenderLoop(PrePassRenderLoop* loop)
{
    if (loop != nullptr)
        NERIN_DELETE(loop, kMemRenderer);
}

void CalculateLightingLayers(LightingLayers& out)
{
    uint32_t all = 0xFFFFFFFFu;
    bool anyLight = false;
    if (LightManager* lights = GetLightManagerPtr())
        for (ListNode<Light>* node = lights->GetAllLights().begin(); node != lights->GetAllLights().end(); node = node->GetNext())
        {
            const uint32_t mask = node->GetData()->GetCullingMask();
            if (mask == 0)
                continue;
            all &= mask;
            anyLight = true;
        }
    out.lightingLayerMask = anyLight ? ~all : 0u;
    out.lightingLayerCount = 0;
    int nextBit = 4;
    for (int layer = 0; layer < 32; ++layer)
    {
        out.layerToStencil[layer] = -1;
        if ((out.lightingLayerMask & (1u << layer)) == 0)
            continue;
        if (out.lightingLayerCount < 4)
            out.layerToStencil[layer] = nextBit--;
        ++out.lightingLayerCount;
    }
}

// The level's light probes when they have cells (and, for the base pass's stencil, when the lightmaps are
// not dual), else null; and whether they light the renderer.
static LightProbes* PrePassLightProbes(bool forStencil)
{
    LightProbes* probes = GetLightProbes();
    if (probes == nullptr || probes->GetCellCount() == 0)
        return nullptr;
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    return forStencil && lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1 ? nullptr : probes;
}

static bool IsLitByLightProbes(const LightProbes* probes, const BaseRenderer& renderer)
{
    return probes != nullptr && renderer.GetRendererType() != RendererType::Intermediate && renderer.GetUseLightProbes();
}

// ---------------------------------------------------------------------------------------------------------
// Base pass

RenderTexture* PrePassRenderLoop::RenderBasePass(RenderTexture* cameraTarget, const LightingLayers& layers, RenderObjectDataContainer& forwardFallback,
                                                 MinMaxAABB& receiverBounds)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopContext& context = *m_Context;
    Camera& camera = *context.m_Camera;
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.readMask = 255;
    stencil.writeMask = 254;
    stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncAlways;
    stencil.stencilPassOpFront = stencil.stencilPassOpBack = kStencilOpReplace;
    const DeviceStencilState* baseStencil = device.CreateStencilState(stencil);

    RenderTexture* normals = PrePassTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32);
    if (normals == nullptr)
        return nullptr;
    normals->SetFilterMode(0);
    RenderTexture::EnsureRenderTextureIsCreated(normals);
    const bool keepContents = camera.GetClearFlags() == Camera::kDontClear;
    SetActiveWithCameraDepth(normals, cameraTarget, normals->GetWidth(), normals->GetHeight(),
                             keepContents ? RenderTexture::kSetActiveDontRestoreColor
                                          : (RenderTexture::kSetActiveDontRestoreColor | RenderTexture::kSetActiveDontRestoreDepth));
    AddRenderLoopTempBuffer(context.m_Owner, normals);
    const float clearColor[4] = {0, 0, 0, 0};
    device.Clear(keepContents ? kCameraClearColor : kCameraClearAll, clearColor, 1.0F, 0);
    device.SetViewMatrix(context.m_WorldToCamera.GetPtr());

    forwardFallback.reserve(m_Objects->size() / 16);
    PrePassBatchState current;
    int previousPass = -1, previousReference = -1;
    LightProbes* probes = PrePassLightProbes(true);
    for (const PrePassRenderData& entry : m_PlainRenderData)
    {
        RenderObjectData& object = (*m_Objects)[size_t(entry.roIndex)];
        VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const int subShader = PrePassSubShader(object);
        const bool withinShadows = WithinShadowDistance(object, context);
        if (subShader == -1)
        {
            if (withinShadows && renderer.m_ReceiveShadows)
                receiverBounds.Encapsulate(node.worldAABB);
            forwardFallback.push_back(object);
            continue;
        }
        const bool continues = object.staticBatchIndex != 0 && current.transformType == int(node.transformType) && current.shader == object.shader &&
                               current.material == object.material && current.subShader == subShader &&
                               std::fabs(current.invScale - node.invScale) < 1e-6F && std::fabs(current.lodFade - node.lodFade) < 0.0625F;
        if (!continues)
        {
            m_BatchRenderer.Flush();
            current.transformType = int(node.transformType);
            current.shader = object.shader;
            current.material = object.material;
            current.subShader = subShader;
            current.invScale = node.invScale;
            current.lodFade = node.lodFade;
            current.count = 0;
        }
        ++current.count;
        SetObjectScale(device, node.lodFade, node.invScale);
        if (ApplyCustomProperties(renderer, object.material, object.shader, subShader))
        {
            m_BatchRenderer.Flush();
            current.material = nullptr;
        }
        int reference = 128;
        if (!renderer.IsLightmappedForRendering() && !IsLitByLightProbes(probes, renderer))
            reference += 64;
        if (!withinShadows)
            reference += 32;
        const int layer = renderer.GetLayer();
        if (layer >= 0 && layer < 32 && layers.layerToStencil[layer] >= 0)
            reference += 1 << layers.layerToStencil[layer];

        Tintcraft::IntShader* parsed = object.shader->GetParsedShader();
        Tintcraft::SubShader& sub = parsed->GetSubShader(subShader);
        for (int p = 0; p < sub.GetTotalPassCount(); ++p)
        {
            if (sub.GetPass(p)->GetLightMode() != Tintcraft::kPassLightPrePassBase)
                continue;
            if (p != previousPass || reference != previousReference)
                m_BatchRenderer.Flush();
            const ChannelAssigns* channels = nullptr;
            const bool sameBatch = continues && current.count > 2 && p == previousPass && reference == previousReference;
            if (!sameBatch)
            {
                device.SetStencilState(baseStencil, reference);
                channels = object.material->SetPassWithShader(p, object.shader, subShader);
            }
            else
                channels = object.material->SetPassWithShader(p, object.shader, subShader);
            previousPass = p;
            previousReference = reference;
            receiverBounds.Encapsulate(node.worldAABB);
            if (channels != nullptr)
                m_BatchRenderer.Add(&renderer, object.subsetIndex, channels, node.worldMatrix, int(node.transformType));
        }
    }
    m_BatchRenderer.Flush();
    return normals;
}

// ---------------------------------------------------------------------------------------------------------
// Final pass

void PrePassRenderLoop::RenderFinalPass(RenderTexture* cameraTarget, RenderTexture* lightBuffer, bool hdr, bool linearColorSpace)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopContext& context = *m_Context;
    Camera& camera = *context.m_Camera;
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    RenderSurfaceHandle color = TargetColor(cameraTarget);
    if (cameraTarget != nullptr)
        RenderTexture::SetActive(1, &color, TargetDepth(cameraTarget), cameraTarget, cameraTarget->GetWidth(), cameraTarget->GetHeight(),
                                 kCubeFaceUnknown, RenderTexture::kSetActiveKeepViewport);
    else
        RenderTexture::SetActive(nullptr, kCubeFaceUnknown, RenderTexture::kSetActiveKeepViewport);
    const Viewport viewport = RectfToViewport(camera.GetRenderRectangle());
    device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    device.SetSRGBWrite(!hdr && linearColorSpace && (cameraTarget == nullptr || cameraTarget->GetSRGBReadWrite()));
    camera.ClearNoSkybox(true);
    device.SetViewMatrix(context.m_WorldToCamera.GetPtr());

    static const Tintcraft::FastPropertyName s_LightBuffer("_LightBuffer");
    if (lightBuffer != nullptr)
        lightBuffer->SetGlobalProperty(s_LightBuffer);
    else if (Tintcraft::g_GlobalProperties != nullptr)
    {
        Texture2D* fallback = hdr ? builtintex::GetBlackTexture() : builtintex::GetWhiteTexture();
        Tintcraft::g_GlobalProperties->SetTexture(s_LightBuffer, fallback);
        if (Tintcraft::TexEnv* env = Tintcraft::g_GlobalProperties->GetTexEnv(s_LightBuffer))
            env->ClearMatrix();
    }
    if (hdr)
        g_ShaderKeywords.Enable(HDRLightPrepassKeyword());
    else
        g_ShaderKeywords.Disable(HDRLightPrepassKeyword());

    RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = GammaToActiveColorSpace(settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0, 0, 0, 1));
    float sh[9][3] = {};
    sh[0][0] = ambient.r * 3.5449078F;
    sh[0][1] = ambient.g * 3.5449078F;
    sh[0][2] = ambient.b * 3.5449078F;
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    LightProbes* probes = PrePassLightProbes(false);

    PrePassBatchState current;
    int previousPass = -1;
    for (const PrePassRenderData& entry : m_PlainRenderData)
    {
        RenderObjectData& object = (*m_Objects)[size_t(entry.roIndex)];
        const int subShader = PrePassSubShader(object);
        if (subShader == -1)
            continue;
        VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const Vector4f scaleOffset = object.staticBatchIndex != 0 ? Vector4f(1, 1, 0, 0) : renderer.m_LightmapTilingOffset;
        const bool continues = object.staticBatchIndex != 0 && current.transformType == int(node.transformType) && current.shader == object.shader &&
                               current.material == object.material && current.subShader == subShader &&
                               std::fabs(current.invScale - node.invScale) < 1e-6F && std::fabs(current.lodFade - node.lodFade) < 1e-6F &&
                               current.lightmapIndex == int(object.lightmapIndex) && current.scaleOffset.x == scaleOffset.x &&
                               current.scaleOffset.y == scaleOffset.y && current.scaleOffset.z == scaleOffset.z &&
                               current.scaleOffset.w == scaleOffset.w;
        if (!continues)
        {
            m_BatchRenderer.Flush();
            current.transformType = int(node.transformType);
            current.shader = object.shader;
            current.material = object.material;
            current.subShader = subShader;
            current.invScale = node.invScale;
            current.lodFade = node.lodFade;
            current.lightmapIndex = int(object.lightmapIndex);
            current.scaleOffset = scaleOffset;
            current.count = 0;
        }
        ++current.count;
        SetObjectScale(device, node.lodFade, node.invScale);
        if (ApplyCustomProperties(renderer, object.material, object.shader, subShader))
        {
            m_BatchRenderer.Flush();
            current.material = nullptr;
        }
        Tintcraft::SubShader& sub = object.shader->GetParsedShader()->GetSubShader(subShader);
        for (int p = 0; p < sub.GetTotalPassCount(); ++p)
        {
            if (sub.GetPass(p)->GetLightMode() != Tintcraft::kPassLightPrePassFinal)
                continue;
            const bool passChanged = p != previousPass;
            if (passChanged)
                m_BatchRenderer.Flush();
            if (passChanged || current.count <= 2)
            {
                SetupObjectLightmaps(lightmaps, object.lightmapIndex, scaleOffset, false);
                if (IsLitByLightProbes(probes, renderer))
                {
                    float coefficients[27];
                    int cell = -1;
                    int lastCell = renderer.GetLastLightProbeTetIndex();
                    Vector4f weights;
                    float t = 0.0F;
                    probes->GetInterpolatedLightProbe(renderer.GetLightProbeInterpolationPosition(&node), &lastCell, coefficients, cell,
                                                      weights, t);
                    renderer.SetLastLightProbeTetIndex(lastCell);
                    float lit[9][3];
                    for (int j = 0; j < 9; ++j)
                        for (int ch = 0; ch < 3; ++ch)
                            lit[j][ch] = sh[j][ch] + coefficients[3 * j + ch];
                    SetSHConstants(lit, device.GetBuiltinParamValues());
                }
                else
                    SetSHConstants(sh, device.GetBuiltinParamValues());
            }
            previousPass = p;
            const ChannelAssigns* channels = object.material->SetPassWithShader(p, object.shader, subShader);
            if (channels != nullptr)
                m_BatchRenderer.Add(&renderer, object.subsetIndex, channels, node.worldMatrix, int(node.transformType));
        }
    }
    m_BatchRenderer.Flush();
    device.SetSRGBWrite(false);
}

// ---------------------------------------------------------------------------------------------------------
// Lighting

namespace
{
    struct PrePassLightState
    {
        RenderLoopContext* context;
        ShadowCameraData* shadowData;
        int shadowQuality;
        int lightmapsMode;
        RenderTexture* cameraTarget;
        int width, height;
        const DeviceStencilState* stencilOff;
        const MinMaxAABB* receiverBounds;
        const Matrix4x4f* savedView;
        const Matrix4x4f* savedProjection;
        Vector4f fade;
        const LightingLayers* layers;
    };

    const Tintcraft::FastPropertyName& PrePassName(int which)
    {
        static const Tintcraft::FastPropertyName s_Names[] = {
            Tintcraft::FastPropertyName("_LightPos"),          Tintcraft::FastPropertyName("_LightDir"),
            Tintcraft::FastPropertyName("_LightColor"),        Tintcraft::FastPropertyName("_LightTexture0"),
            Tintcraft::FastPropertyName("_ShadowMapTexture"),  Tintcraft::FastPropertyName("_CameraDepthTexture"),
            Tintcraft::FastPropertyName("_CameraNormalsTexture"), Tintcraft::FastPropertyName("_LightTextureB0"),
        };
        return s_Names[which];
    }
    enum { kNameLightPos, kNameLightDir, kNameLightColor, kNameLightTexture0, kNameShadowMap, kNameDepth, kNameNormals, kNameLightTextureB0 };

    RenderTexture* RenderPrePassLight(PrePassLightState& state, RenderTexture*& lightBuffer, const LightManager::ActiveLight& active,
                                      bool keepShadowTexture)
    {
        GfxDevice& device = GetGfxDevice();
        RenderLoopContext& context = *state.context;
        Camera& camera = *context.m_Camera;
        Light& light = *active.light;
        Nerin::Material* lightMaterial = s_LightMaterial;
        if (lightMaterial == nullptr)
            return nullptr;
        const LightType type = light.GetType();

        int lightmapping = 0;
        if (type == kLightArea)
            lightmapping = 2;
        else if (light.GetActuallyLightmapped())
            lightmapping = light.GetLightmappingMode();

        IShadowMaps* shadows = GetIShadowMaps();
        const bool softEnabled = shadows != nullptr && shadows->GetSoftShadowsEnabled();
        int shadowType = active.shadowsInRange ? light.GetShadows() : 0;
        if (IsEmptyBounds(*state.receiverBounds))
            shadowType = 0;
        if (shadowType == 2 && !softEnabled)
            shadowType = 1;

        Transform* transform = light.QueryTransform();
        Matrix4x4f lightToWorld;
        if (transform != nullptr)
            transform->GetLocalToWorldMatrixNoScale(lightToWorld);
        Rectf rect;
        CalculateLightScreenBounds(*context.m_ShadowCullData, light, lightToWorld, rect);
        if (rect.width <= 1e-5F || rect.height <= 1e-5F)
            return nullptr;

        if (lightBuffer == nullptr)
        {
            const bool hdr = camera.IsHDRInUse();
            lightBuffer = PrePassTempBuffer(-1, -1, kDepthFormatNone, hdr ? device.GetDefaultHDRRTFormat() : kRTFormatARGB32);
            if (lightBuffer == nullptr)
                return nullptr;
            RenderTexture::EnsureRenderTextureIsCreated(lightBuffer);
            lightBuffer->SetFilterMode(0);
            SetActiveWithCameraDepth(lightBuffer, state.cameraTarget, state.width, state.height, RenderTexture::kSetActiveDontRestoreColor);
            const float clear[4] = {hdr ? 0.0F : 1.0F, hdr ? 0.0F : 1.0F, hdr ? 0.0F : 1.0F, hdr ? 0.0F : 1.0F};
            device.Clear(kCameraClearColor, clear, 1.0F, 0);
        }

        light.SetLightKeyword();
        const ColorRGBAf linearColor = GammaToActiveColorSpace(light.GetColor());
        const float k = light.GetIntensity() * 2.0F;
        const ColorRGBAf lightColor(linearColor.r * k, linearColor.g * k, linearColor.b * k, linearColor.a * k);

        const PrePassParamIndices& params = PrePassParams();
        const Matrix4x4f& worldToLight = light.GetWorldToLightMatrix();
        if (type == kLightSpot)
        {
            Matrix4x4f t, p, s, tmp, m;
            t.SetTranslate(Vector3f(0.5F, 0.5F, 0.0F));
            p.SetPerspectiveCotan(light.GetSpotCotangent(), 0.0F, light.GetRange());
            s.SetScale(Vector3f(-0.5F, -0.5F, 1.0F));
            MultiplyMatrices4x4(&t, &p, &tmp);
            MultiplyMatrices4x4(&tmp, &s, &m);
            MultiplyMatrices4x4(&m, &worldToLight, &tmp);
            PrePassSetMatrix(params.lightMatrix, tmp);
        }
        else if (type == kLightDirectional && light.HasCookie())
        {
            Matrix4x4f t, s, tmp, m;
            t.SetTranslate(Vector3f(0.5F, 0.5F, 0.0F));
            const float inv = light.GetCookieSize() != 0.0F ? 1.0F / light.GetCookieSize() : 0.0F;
            s.SetScale(Vector3f(inv, inv, 0.0F));
            MultiplyMatrices4x4(&t, &s, &tmp);
            MultiplyMatrices4x4(&tmp, &worldToLight, &m);
            PrePassSetMatrix(params.lightMatrix, m);
        }
        else if (type == kLightPoint && light.HasCookie())
            PrePassSetMatrix(params.lightMatrix, worldToLight);

        if (Texture* cookie = light.GetCookie())
            lightMaterial->SetTexture(PrePassName(kNameLightTexture0), cookie);
        else if (type == kLightSpot)
        {
            if (!s_DefaultSpotCookieTaken)
            {
                s_DefaultSpotCookieTaken = true;
                if (RenderSettings* settings = GetRenderSettingsPtr())
                    s_DefaultSpotCookie = settings->GetDefaultSpotCookie();
            }
            if (Texture2D* cookie = s_DefaultSpotCookie)
                lightMaterial->SetTexture(PrePassName(kNameLightTexture0), cookie);
        }

        const float range = light.GetRange();
        const Vector3f position(lightToWorld.m_Data[12], lightToWorld.m_Data[13], lightToWorld.m_Data[14]);
        const Vector3f forward(lightToWorld.m_Data[8], lightToWorld.m_Data[9], lightToWorld.m_Data[10]);
        if (Tintcraft::g_GlobalProperties != nullptr)
        {
            Tintcraft::g_GlobalProperties->SetVector(PrePassName(kNameLightPos), position.x, position.y, position.z,
                                                     range > 0.0F ? 1.0F / (range * range) : 0.0F);
            Tintcraft::g_GlobalProperties->SetVector(PrePassName(kNameLightDir), forward.x, forward.y, forward.z, 0.0F);
            Tintcraft::g_GlobalProperties->SetVector(PrePassName(kNameLightColor), lightColor.r, lightColor.g, lightColor.b, lightColor.a);
        }
        lightMaterial->SetTexture(PrePassName(kNameLightTextureB0), builtintex::GetAttenuationTexture());

        const float strength = light.GetShadowSettings().m_Strength;
        RenderTexture* shadowTexture = nullptr;
        if (shadowType != 0 && state.shadowQuality != 0 && shadows != nullptr)
        {
            shadows->SetShadowsKeywords(type, shadowType, false, true);
            device.SetViewMatrix(context.m_WorldToCamera.GetPtr());
            device.SetStencilState(state.stencilOff, 0);
            device.IgnoreNextUnresolveOnCurrentRenderTarget();
            Matrix4x4f matrices[4];
            RenderTexture* shadowMap = shadows->RenderShadowMaps(*state.shadowData, *state.receiverBounds, false, light, matrices);
            if (shadowMap == nullptr)
                shadows->SetNoShadowsKeywords();
            else
            {
                PrePassSetVector(params.lightShadowData, Vector4f(1.0F - strength, 0.0F, 0.0F, 0.0F));
                if (type == kLightSpot)
                {
                    PrePassSetMatrix(params.worldToShadow, matrices[0]);
                    shadowTexture = shadowMap;
                }
                else if (type == kLightPoint)
                    shadowTexture = shadowMap;
                else
                {
                    PrePassSetMatrix(params.worldToShadow, matrices[0]);
                    shadows->SetCascadedShadowShaderParams(matrices, state.shadowData->splitDistances, state.shadowData->splitSpheres);
                    Nerin::Material* collect = PrePassMaterialByName(s_CollectMaterial, "Hidden/Internal-PrePassCollectShadows", "Internal-PrePassCollectShadows.shader");
                    shadows->SetShadowsKeywords(kLightDirectional, shadowType, false, false);
                    RenderTexture* screen = PrePassTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32);
                    if (screen != nullptr && collect != nullptr)
                    {
                        RenderTexture::SetActive(screen);
                        const float clear[4] = {1, 0, 1, 0};
                        device.Clear(kCameraClearColor, clear, 1.0F, 0);
                        LoadFullScreenOrthoMatrix(-1.0F, 100.0F, false);
                        collect->SetTexture(PrePassName(kNameShadowMap), shadowMap);
                        collect->SetPass(0, 0, false);
                        Matrix4x4f worldToLocal;
                        if (Transform* cameraTransform = camera.QueryTransform())
                            cameraTransform->GetWorldToLocalMatrixNoScale(worldToLocal);
                        const float far = camera.GetFar();
                        static const float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                        device.ImmediateBegin(kPrimitiveQuads);
                        for (const auto& c : kCorners)
                        {
                            const Vector3f world = camera.ViewportToWorldPoint(Vector3f(c[0], c[1], far));
                            const Vector3f local = worldToLocal.MultiplyPoint3(world);
                            device.ImmediateTexCoord(0, c[0], c[1], 0.0F);
                            device.ImmediateNormal(local.x, local.y, local.z);
                            device.ImmediateVertex(c[0], c[1], 0.1F);
                        }
                        device.ImmediateEnd();
                    }
                    PrePassRelease(shadowMap);
                    shadows->SetShadowsKeywords(kLightDirectional, shadowType, true, true);
                    if (screen != nullptr && shadowType == 2 && softEnabled)
                        screen = shadows->BlurScreenShadowMap(screen, shadowType, camera.GetFar(), light.GetShadowSettings().m_Softness,
                                                              light.GetShadowSettings().m_SoftnessFade);
                    shadowTexture = screen;
                }
                if (shadowTexture != nullptr)
                {
                    const float w = float(shadowTexture->GetGLWidth()), h = float(shadowTexture->GetGLHeight());
                    PrePassSetVector(params.offsets[0], Vector4f(-0.5F / w, -0.5F / h, 0, 0));
                    PrePassSetVector(params.offsets[1], Vector4f(0.5F / w, -0.5F / h, 0, 0));
                    PrePassSetVector(params.offsets[2], Vector4f(-0.5F / w, 0.5F / h, 0, 0));
                    PrePassSetVector(params.offsets[3], Vector4f(0.5F / w, 0.5F / h, 0, 0));
                    lightMaterial->SetTexture(PrePassName(kNameShadowMap), shadowTexture);
                }
            }
            if (shadowTexture != nullptr)
                SetActiveWithCameraDepth(lightBuffer, state.cameraTarget, state.width, state.height, 0);
            device.SetViewMatrix(state.savedView->GetPtr());
            device.SetProjectionMatrix(*state.savedProjection);
            SetClippingPlaneShaderProps();
            device.SetNormalizationBackface(kNormalizationDisabled, false);
        }
        else if (shadows != nullptr)
            shadows->SetNoShadowsKeywords();

        static const int kOffsets[2] = {64, 0};
        int passCount = 1, firstOffset = 1;
        if (lightmapping == 1 && state.lightmapsMode != 1)
            firstOffset = 0;
        else if (lightmapping != 0)
        {
            passCount = 2;
            firstOffset = 0;
        }
        const Vector4f& fade = state.fade;
        const float near = camera.GetNear() * 1.001F;
        for (int k = 0; k < passCount; ++k)
        {
            const int offset = kOffsets[firstOffset + k];
            const bool secondOfLightmapped = lightmapping != 0 && k == 1;
            Vector4f abcd = secondOfLightmapped ? Vector4f(fade.z, fade.w, 0, 0) : Vector4f(0, 0, fade.z, fade.w);
            PrePassSetVector(params.lightmapFade, Vector4f(fade.x, fade.y, abcd.x, abcd.y));
            PrePassSetVector(params.lightShadowData, Vector4f(1.0F - strength, fade.y, abcd.z, abcd.w));
            lightMaterial->BuildProperties();
            if (Tintcraft::PropertySheet* sheet = lightMaterial->GetProperties())
                if (Tintcraft::TexEnv* env = sheet->GetTexEnv(PrePassName(kNameLightTexture0)))
                    env->TextureMipBiasChanged(-8.0F);
            const int pass = lightMaterial->GetPassCount() >= 2 && camera.IsHDRInUse() ? 1 : 0;
            lightMaterial->SetPass(pass, 0, false);

            GfxStencilState stencil;
            stencil.stencilEnable = true;
            stencil.writeMask = 255;
            stencil.stencilFuncFront = stencil.stencilFuncBack = kFuncEqual;
            int readMask = lightmapping == 0 ? 128 : 192;
            if (secondOfLightmapped)
                readMask += 32;
            const uint32_t cullingMask = light.GetCullingMask();
            if (cullingMask != 0xFFFFFFFFu)
                for (int layer = 0; layer < 32; ++layer)
                    if ((cullingMask & (1u << layer)) == 0 && state.layers->layerToStencil[layer] >= 0)
                        readMask += 1 << state.layers->layerToStencil[layer];
            stencil.readMask = uint8_t(readMask);
            device.SetStencilState(device.CreateStencilState(stencil), 128 + offset);

            const float d = range * 1.7321F + near;
            if (type != kLightDirectional && active.viewDepth > d)
                device.ImmediateShape(position.x, position.y, position.z, range,
                                      type == kLightPoint ? GfxDevice::kShapeDodecahedron : GfxDevice::kShapeCube);
            else
            {
                DeviceViewProjMatricesState saved;
                const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
                const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
                Vector3f points[4];
                for (int c = 0; c < 4; ++c)
                    points[c] = camera.ViewportToCameraPoint(Vector3f(corners[c][0], corners[c][1], near));
                LoadFullScreenOrthoMatrix(0.0F, camera.GetFar(), true);
                device.ImmediateBegin(kPrimitiveQuads);
                for (int c = 0; c < 4; ++c)
                {
                    device.ImmediateNormal(points[c].x, points[c].y, points[c].z);
                    device.ImmediateVertex(corners[c][0], corners[c][1], 0.0F);
                }
                device.ImmediateEnd();
            }
        }
        if (keepShadowTexture)
            return shadowTexture;
        PrePassRelease(shadowTexture);
        return nullptr;
    }
}

void PrePassRenderLoop::RenderLighting(RenderTexture* cameraTarget, TextureID depthTextureID, RenderTexture* normalsBuffer, RenderTexture*& lightBuffer,
                                       const Vector4f& lightFade, const LightingLayers& layers, const MinMaxAABB& receiverBounds,
                                       RenderTexture** outMainLightShadowTexture)
{
    GfxDevice& device = GetGfxDevice();
    RenderLoopContext& context = *m_Context;
    Camera& camera = *context.m_Camera;
    QualitySettings* quality = GetQualitySettingsPtr();
    const int shadowQuality = quality != nullptr && quality->GetQualitySettingsCount() > 0 ? quality->GetCurrent().shadows : 0;
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const int lightmapsMode = lightmaps != nullptr ? lightmaps->GetLightmapsMode() : 0;
    ShadowCameraData shadowData;
    shadowData.cullData = context.m_ShadowCullData;
    MinMaxAABB grown = receiverBounds;
    if (!IsEmptyBounds(grown))
        grown = MinMaxAABB(grown.GetMin() - Vector3f(0.01F, 0.01F, 0.01F), grown.GetMax() + Vector3f(0.01F, 0.01F, 0.01F));

    PrePassMaterialByName(s_LightMaterial, "Hidden/Internal-PrePassLighting", "Internal-PrePassLighting.shader");
    const int width = normalsBuffer->GetGLWidth(), height = normalsBuffer->GetGLHeight();
    if (Tintcraft::g_GlobalProperties != nullptr)
    {
        if (gGraphicsCaps.hasNativeDepthTexture && cameraTarget != nullptr)
            Tintcraft::g_GlobalProperties->SetRectTextureID(PrePassName(kNameDepth), depthTextureID, width, height, cameraTarget->GetTexelSizeX(),
                                                            cameraTarget->GetTexelSizeY(), cameraTarget->GetUVScaleX(), cameraTarget->GetUVScaleY());
        Tintcraft::g_GlobalProperties->SetTexture(PrePassName(kNameNormals), normalsBuffer);
    }

    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetNormalizationBackface(kNormalizationDisabled, false);
    GfxStencilState off;
    off.stencilEnable = false;
    const DeviceStencilState* stencilOff = device.CreateStencilState(off);
    Matrix4x4f savedView, savedProjection;
    std::memcpy(savedView.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    std::memcpy(savedProjection.GetPtr(), device.GetProjectionMatrix(), sizeof(float) * 16);
    {
        DeviceMVPMatricesState savedMatrices;
        static const Matrix4x4f s_Identity;
        device.SetWorldMatrix(s_Identity.GetPtr());

        PrePassLightState state = {&context, &shadowData, shadowQuality, lightmapsMode, cameraTarget, width, height, stencilOff, &grown,
                                   &savedView, &savedProjection, lightFade, &layers};
        if (LightManager* lights = GetLightManagerPtr())
        {
            lights->WaitForActiveLights();
            const LightManager::ActiveLight* main = nullptr;
            for (const LightManager::ActiveLight& active : lights->GetActiveLights())
            {
                if (!active.visible || active.light == nullptr)
                    continue;
                if (active.light == lights->GetMainLight())
                    main = &active;
                else
                    RenderPrePassLight(state, lightBuffer, active, false);
            }
            if (main != nullptr)
                if (RenderTexture* shadow = RenderPrePassLight(state, lightBuffer, *main, true))
                {
                    AddRenderLoopTempBuffer(context.m_Owner, shadow);
                    *outMainLightShadowTexture = shadow;
                }
        }
        if (IShadowMaps* shadows = GetIShadowMaps())
            shadows->SetNoShadowsKeywords();
        const PrePassParamIndices& params = PrePassParams();
        PrePassSetVector(params.lightmapFade, lightmapsMode == 1 ? lightFade : Vector4f(lightFade.x, lightFade.y, 1.0F, 1.0F));
        device.SetStencilState(stencilOff, 0);

        if (lightBuffer == nullptr)
        {
            const bool hdr = camera.IsHDRInUse();
            lightBuffer = PrePassTempBuffer(16, 16, kDepthFormatNone, kRTFormatARGB32);
            if (lightBuffer != nullptr)
            {
                RenderTexture::SetActive(lightBuffer);
                const float clear[4] = {hdr ? 0.0F : 1.0F, hdr ? 0.0F : 1.0F, hdr ? 0.0F : 1.0F, hdr ? 0.0F : 1.0F};
                device.Clear(kCameraClearColor, clear, 1.0F, 0);
            }
        }
    }
    device.SetWireframe(wireframe);
}

// ---------------------------------------------------------------------------------------------------------
// The frame

namespace
{
    struct RenderPrePassObjectSorterHash
    {
        const RenderObjectDataContainer* objects;
        bool operator()(const PrePassRenderData& a, const PrePassRenderData& b) const
        {
            const RenderObjectData& oa = (*objects)[size_t(a.roIndex)];
            const RenderObjectData& ob = (*objects)[size_t(b.roIndex)];
            if (oa.renderQueue != ob.renderQueue)
                return oa.renderQueue < ob.renderQueue;
            if (a.hash != b.hash)
                return a.hash < b.hash;
            return oa.sortDistance > ob.sortDistance;
        }
    };

    RenderTexture* CombineDepthNormalsTexture(RenderLoopContext& context)
    {
        if (Nerin::Material* material = s_CombineMaterial)
            (void)material;
        else
        {
            Shader* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID(Shader), "Internal-CombineDepthNormals.shader"));
            if (shader == nullptr)
                if (ScriptMapper* mapper = GetScriptMapperPtr())
                    shader = mapper->FindShader(NerinStr("Hidden/Internal-CombineDepthNormals"));
            if (shader == nullptr)
                return nullptr;
            s_CombineMaterial = Nerin::Material::CreateMaterial(shader, 13);
        }
        Nerin::Material* material = s_CombineMaterial;
        RenderTexture* texture = PrePassTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32);
        if (material == nullptr || texture == nullptr)
            return nullptr;
        RenderTexture::SetActive(texture);
        const float clear[4] = {0.5F, 0.5F, 1.0F, 1.0F};
        GetGfxDevice().Clear(kCameraClearColor, clear, 1.0F, 0);
        ImageFilters::Blit(nullptr, texture, material, 0, false);
        AddRenderLoopTempBuffer(context.m_Owner, texture);
        static const Tintcraft::FastPropertyName s_Name("_CameraDepthNormalsTexture");
        texture->SetGlobalProperty(s_Name);
        return texture;
    }
}

void DoPrePassRenderLoop(PrePassRenderLoop* loop, RenderLoopContext& context, RenderObjectDataContainer& objects,
                         RenderObjectDataContainer& forwardFallback, RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormalsTexture,
                         RenderTexture*& outMainLightShadowTexture, bool* outDepthWasCopied, bool linearColorSpace)
{
    outDepthTexture = nullptr;
    outDepthNormalsTexture = nullptr;
    outMainLightShadowTexture = nullptr;
    if (outDepthWasCopied != nullptr)
        *outDepthWasCopied = false;
    if (loop == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    Camera& camera = *context.m_Camera;
    loop->m_Context = &context;
    loop->m_Objects = &objects;
    loop->m_PlainRenderData.resize_uninitialized(0);

    for (size_t i = 0; i < objects.size(); ++i)
    {
        RenderObjectData& object = objects[i];
        VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        if (renderer.m_TransformDirty || renderer.m_BoundsDirty)
        {
            renderer.UpdateTransformInfo();
            renderer.m_TransformDirty = renderer.m_BoundsDirty = false;
        }
        Tintcraft::IntShader* parsed = object.shader != nullptr ? object.shader->GetParsedShader() : nullptr;
        uint32_t values[7];
        values[0] = uint32_t(renderer.m_TransformInfo.transformType);
        std::memcpy(&values[1], &node.invScale, 4);
        std::memcpy(&values[2], &node.lodFade, 4);
        values[3] = uint32_t(object.material->GetInstanceID());
        values[4] = uint32_t(object.shader != nullptr ? object.shader->GetInstanceID() : 0);
        values[5] = uint32_t(parsed != nullptr ? parsed->GetRenderPathSubShader(kPrePassPathIndex) : -1);
        values[6] = uint32_t(object.staticBatchIndex);
        loop->m_PlainRenderData.push_back({int32_t(i), MurmurHash2A(values, sizeof(values), kPrePassHashSeed)});
    }
    if (!loop->m_PlainRenderData.empty())
        std::sort(loop->m_PlainRenderData.begin(), loop->m_PlainRenderData.end(), RenderPrePassObjectSorterHash{&objects});

    Vector4f lightFade, fadeCenterAndType;
    CalculateLightShadowFade(camera, 1.0F, lightFade, fadeCenterAndType);
    const PrePassParamIndices& params = PrePassParams();
    PrePassSetVector(params.lightmapFade, lightFade);
    PrePassSetVector(params.fadeCenterAndType, fadeCenterAndType);
    RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = GammaToActiveColorSpace(settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0, 0, 0, 1));
    PrePassSetVector(params.ambient, Vector4f(ambient.r, ambient.g, ambient.b, ambient.a));

    RenderTexture* cameraTarget = RenderTexture::EnsureRenderTextureIsCreated(dynamic_cast<RenderTexture*>(camera.GetPassTargetTexture()));

    LightingLayers layers;
    CalculateLightingLayers(layers);
    Tintcraft::g_GlobalAllowShaderStencil = false;
    MinMaxAABB receiverBounds = EmptyBounds();

    RenderTexture* normals = loop->RenderBasePass(cameraTarget, layers, forwardFallback, receiverBounds);
    if (normals == nullptr)
    {
        Tintcraft::g_GlobalAllowShaderStencil = true;
        return;
    }
    outDepthTexture = normals;
    TextureID depthTextureID = cameraTarget != nullptr ? cameraTarget->GetSecondaryTextureID() : 0;

    // The depth texture. The packed depth-stencil format works on this device unless the driver says
    // otherwise; then the objects draw their base passes once more into a depth texture of its own.
    if (gGraphicsCaps.gl.buggyPackedDepthStencil)
    {
        RenderTexture* depth = PrePassTempBuffer(-1, -1, kDepthFormat24, kRTFormatDepth);
        if (depth != nullptr)
        {
            AddRenderLoopTempBuffer(context.m_Owner, depth);
            RenderTexture::SetActive(depth);
            const float clear[4] = {0, 0, 0, 0};
            device.Clear(kCameraClearAll, clear, 1.0F, 0);
            device.SetViewMatrix(context.m_WorldToCamera.GetPtr());
            for (const PrePassRenderData& entry : loop->m_PlainRenderData)
            {
                RenderObjectData& object = objects[size_t(entry.roIndex)];
                const int subShader = PrePassSubShader(object);
                if (subShader == -1)
                    continue;
                VisibleNode& node = *object.visibleNode;
                Tintcraft::SubShader& sub = object.shader->GetParsedShader()->GetSubShader(subShader);
                for (int p = 0; p < sub.GetTotalPassCount(); ++p)
                {
                    if (sub.GetPass(p)->GetLightMode() != Tintcraft::kPassLightPrePassBase)
                        continue;
                    SetObjectScale(device, node.lodFade, node.invScale);
                    ApplyCustomProperties(*node.renderer, object.material, object.shader, subShader);
                    if (const ChannelAssigns* channels = object.material->SetPassWithShader(p, object.shader, subShader))
                    {
                        SetupObjectMatrix(node.worldMatrix, int(node.transformType));
                        node.renderer->Render(object.subsetIndex, *channels);
                    }
                }
            }
            outDepthTexture = depth;
            depthTextureID = depth->GetTextureID();
            cameraTarget = depth;
            if (outDepthWasCopied != nullptr)
                *outDepthWasCopied = true;
        }
    }
    LightManager* lights = GetLightManagerPtr();
    Light* mainLight = lights != nullptr ? lights->GetMainLight() : nullptr;
    const bool mainDirectionalShadows = mainLight != nullptr && mainLight->GetType() == kLightDirectional && mainLight->GetShadows() != 0;
    if (gGraphicsCaps.hasNativeDepthTexture && (mainDirectionalShadows || (camera.GetDepthTextureMode() & 1u) != 0) && !forwardFallback.empty())
        if (Shader* depthShader = Camera::GetCameraDepthTextureShader())
        {
            RenderObjectDataContainer* drawn = &forwardFallback;
            RenderObjectDataContainer& receivers = loop->m_DepthReceivers;
            receivers.resize_uninitialized(0);
            if ((camera.GetDepthTextureMode() & 1u) == 0)
            {
                for (const RenderObjectData& object : forwardFallback)
                {
                    Tintcraft::IntShader* parsed = object.shader != nullptr ? object.shader->GetParsedShader() : nullptr;
                    if (object.visibleNode->renderer->m_ReceiveShadows && parsed != nullptr && parsed->GetRenderPathSubShader(2) != -1)
                        receivers.push_back(object);
                }
                drawn = &receivers;
            }
            if (!drawn->empty())
            {
                RenderSurfaceHandle color = outDepthTexture->GetColorSurfaceHandle();
                const int w = cameraTarget != nullptr ? cameraTarget->GetWidth() : outDepthTexture->GetWidth();
                const int h = cameraTarget != nullptr ? cameraTarget->GetHeight() : outDepthTexture->GetHeight();
                RenderTexture::SetActive(1, &color, TargetDepth(cameraTarget), outDepthTexture, w, h, kCubeFaceUnknown, 0);
                RenderSceneShaderReplacement(*drawn, depthShader, "RenderType");
            }
        }
    if (!gGraphicsCaps.gl.buggyPackedDepthStencil && cameraTarget != nullptr)
    {
        RenderTexture* depth = PrePassTempBuffer(-1, -1, cameraTarget->GetDepthFormat(), kRTFormatDepth, RenderBufferManager::kRBSampleOnlyDepth);
        if (depth != nullptr)
        {
            RenderTexture::EnsureRenderTextureIsCreated(depth);
            AddRenderLoopTempBuffer(context.m_Owner, depth);
            device.ResolveDepthIntoTexture(depth->GetColorSurfaceHandle(), depth->GetDepthSurfaceHandle());
            outDepthTexture = depth;
            depthTextureID = depth->GetTextureID();
            if (outDepthWasCopied != nullptr)
                *outDepthWasCopied = true;
        }
    }

    RenderTexture* lightBuffer = nullptr;
    loop->RenderLighting(cameraTarget, depthTextureID, normals, lightBuffer, lightFade, layers, receiverBounds, &outMainLightShadowTexture);
    Tintcraft::g_GlobalAllowShaderStencil = true;
    if (camera.GetClearStencilAfterLightingPass())
    {
        const float clear[4] = {0, 0, 0, 0};
        device.Clear(kCameraClearStencil, clear, 1.0F, 0);
    }
    loop->RenderFinalPass(dynamic_cast<RenderTexture*>(camera.GetPassTargetTexture()), lightBuffer, camera.IsHDRInUse(), linearColorSpace);
    if (lightBuffer != nullptr)
    {
        device.SetSurfaceFlags(lightBuffer->GetColorSurfaceHandle(), 0, ~3u);
        device.SetSurfaceFlags(lightBuffer->GetDepthSurfaceHandle(), 0, ~3u);
        AddRenderLoopTempBuffer(context.m_Owner, lightBuffer);
    }
    if ((camera.GetDepthTextureMode() & 2u) != 0)
    {
        outDepthNormalsTexture = CombineDepthNormalsTexture(context);
        RenderTexture* target = dynamic_cast<RenderTexture*>(camera.GetPassTargetTexture());
        RenderTexture::SetActive(target, kCubeFaceUnknown, RenderTexture::kSetActiveKeepViewport);
    }
    device.SetViewMatrix(context.m_WorldToCamera.GetPtr());
    device.SetNormalizationBackface(kNormalizationDisabled, false);
}
