#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "External/tintcraft/Library/IntShader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "External/tintcraft/Library/MurmurHash2A.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Interfaces/IShadowMaps.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    const uint32_t kForwardHashSeed = 0x9747b28cu;
    const uint64_t kForwardKeyFlip = 0xFFFF00FF00000000ull;

    struct ForwardShadowParamIndices
    {
        int worldToShadow, lightPositionRange, lightmapFade, lightShadowData, fadeCenterAndType, offsets[4];
    };

    const ForwardShadowParamIndices& ForwardShadowParams()
    {
        static const ForwardShadowParamIndices s_Indices = [] {
            ForwardShadowParamIndices indices = {-1, -1, -1, -1, -1, {-1, -1, -1, -1}};
            IsMatrixBuiltinParam("_World2Shadow", &indices.worldToShadow);
            IsVectorBuiltinParam("_LightPositionRange", &indices.lightPositionRange);
            IsVectorBuiltinParam("nerin_LightmapFade", &indices.lightmapFade);
            IsVectorBuiltinParam("_LightShadowData", &indices.lightShadowData);
            IsVectorBuiltinParam("nerin_ShadowFadeCenterAndType", &indices.fadeCenterAndType);
            const char* const names[4] = {"_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2", "_ShadowOffsets3"};
            for (int i = 0; i < 4; ++i)
                IsVectorBuiltinParam(names[i], &indices.offsets[i]);
            return indices;
        }();
        return s_Indices;
    }

    void ForwardSetVector(BuiltinShaderParamValues& params, int index, const Vector4f& value)
    {
        if (index >= 0)
            params.SetVectorParam(index, value);
    }

    MinMaxAABB GrowBounds(const MinMaxAABB& box, float amount)
    {
        const Vector3f grow(amount, amount, amount);
        return MinMaxAABB(box.GetMin() - grow, box.GetMax() + grow);
    }

    bool SubShaderHasForwardAdd(Tintcraft::SubShader& subShader)
    {
        for (int p = 0; p < subShader.GetTotalPassCount(); ++p)
            if (subShader.GetPass(p)->GetLightMode() == Tintcraft::kPassForwardAdd)
                return true;
        return false;
    }

    bool ForwardPassUsable(Tintcraft::ShaderPassType mode, bool vertexLighting, bool lightmapped, bool useRGBM, bool hasAddLights)
    {
        if (mode == Tintcraft::kPassAlways)
            return true;
        if (!vertexLighting)
            return mode == Tintcraft::kPassForwardBase || (mode == Tintcraft::kPassForwardAdd && hasAddLights);
        if (mode == Tintcraft::kPassVertex)
            return !lightmapped;
        if (mode == Tintcraft::kPassVertexLM)
            return lightmapped && !useRGBM;
        if (mode == Tintcraft::kPassVertexLMRGBM)
            return lightmapped && useRGBM;
        return false;
    }

    // Two objects' lights are the same when their blocks hold the same main, add and vertex lights with
    // the same fades and spherical harmonics: each object has a block of its own, so comparing where the
    // blocks lie would never let two objects share a batch.
    bool ForwardSameLights(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
    {
        if (a == b)
            return true;
        if (a == nullptr || b == nullptr || a->mainLight != b->mainLight || a->addLightCount != b->addLightCount ||
            a->vertexLightCount != b->vertexLightCount || a->lastAddLightFade != b->lastAddLightFade ||
            a->lastVertexLightFade != b->lastVertexLightFade || std::memcmp(a->sh, b->sh, sizeof(a->sh)) != 0)
            return false;
        return std::equal(a->GetLights(), a->GetLights() + a->addLightCount + a->vertexLightCount, b->GetLights());
    }

    // The state an entry draws with; a batch goes on while consecutive entries compare equal.
    struct ForwardShaderRenderState
    {
        int32_t rendererType = -1;
        int32_t transformType = 0;
        float invScale = 0.0F;
        float lodFade = 0.0F;
        Nerin::Material* material = nullptr;
        Shader* shader = nullptr;
        int32_t subShaderIndex = -1;
        int32_t lightMode = -1;
        int32_t passIndex = -1;
        const ForwardLightsBlock* lights = nullptr;
        int32_t receiveShadows = 0;
        int32_t lightmapIndex = -1;
        Vector4f lightmapScaleOffset;

        bool operator==(const ForwardShaderRenderState& o) const
        {
            return rendererType == o.rendererType && transformType == o.transformType && invScale == o.invScale && lodFade == o.lodFade &&
                   material == o.material && shader == o.shader && subShaderIndex == o.subShaderIndex && lightMode == o.lightMode &&
                   passIndex == o.passIndex && ForwardSameLights(lights, o.lights) && receiveShadows == o.receiveShadows && lightmapIndex == o.lightmapIndex &&
                   lightmapScaleOffset.x == o.lightmapScaleOffset.x && lightmapScaleOffset.y == o.lightmapScaleOffset.y &&
                   lightmapScaleOffset.z == o.lightmapScaleOffset.z && lightmapScaleOffset.w == o.lightmapScaleOffset.w;
        }
    };

    void SetLightScissorRect(GfxDevice& device, const Rectf& lightRect, const Rectf& renderRect)
    {
        const Rectf pixels(renderRect.x + lightRect.x * renderRect.width, renderRect.y + lightRect.y * renderRect.height,
                           lightRect.width * renderRect.width, lightRect.height * renderRect.height);
        Viewport viewport = RectfToViewport(pixels);
        FlipScreenRectIfNeeded(device, viewport);
        device.SetScissorRect(viewport.x, viewport.y, viewport.width, viewport.height);
    }

    void ClearScissorRect(GfxDevice& device, bool wasEnabled, const int savedRect[4])
    {
        if (wasEnabled)
            device.SetScissorRect(savedRect[0], savedRect[1], savedRect[2], savedRect[3]);
        else
            device.DisableScissor();
    }

    void ForwardSetNoShadowsKeywords()
    {
        if (IShadowMaps* shadows = GetIShadowMaps())
            shadows->SetNoShadowsKeywords();
    }

    void ForwardSetShadowsKeywords(const Light& light, bool screenSpace, bool softShadows)
    {
        if (IShadowMaps* shadows = GetIShadowMaps())
            shadows->SetShadowsKeywords(light.GetType(), light.GetShadows(), screenSpace, softShadows);
    }

    // Invokes the camera renderables from the walk position whose keys satisfy `take`.
    template<class Predicate>
    void InvokeRenderables(const RenderLoopContext& context, RenderManager::Renderables::const_iterator& walk,
                           const RenderManager::Renderables& renderables, Predicate take)
    {
        while (walk != renderables.end() && take(walk->first))
        {
            if (!context.m_SkipRenderables)
                walk->second->RenderRenderable(context.m_ShaderReplacement);
            ++walk;
        }
    }

    // Room for the shadow collector's sort entries.
    struct CompactShadowCollectorSortData
    {
        uint64_t key;
        int32_t objectIndex;
    };
}

uint64_t ForwardSortKey(const RenderObjectData& object, const RenderPassData& pass)
{
    return (uint64_t(uint16_t(object.renderQueue)) << 48) | (uint64_t((pass.passInfo >> 24) & 1u) << 40) |
           (uint64_t(object.lightmapIndex & 0xFFu) << 32) | uint64_t(pass.stateHash);
}

bool ForwardOpaqueBefore(const RenderObjectData& oa, const RenderPassData& a, const RenderObjectData& ob, const RenderPassData& b)
{
    const uint64_t ka = ForwardSortKey(oa, a) ^ kForwardKeyFlip, kb = ForwardSortKey(ob, b) ^ kForwardKeyFlip;
    if (ka != kb)
        return ka > kb;
    return oa.sortDistance > ob.sortDistance;
}

bool ForwardTransparentBefore(const RenderObjectData& oa, const RenderPassData& a, const RenderObjectData& ob, const RenderPassData& b)
{
    if (oa.renderQueue != ob.renderQueue)
        return oa.renderQueue < ob.renderQueue;
    if (oa.sortDistance != ob.sortDistance)
        return oa.sortDistance < ob.sortDistance;
    return (ForwardSortKey(oa, a) ^ kForwardKeyFlip) > (ForwardSortKey(ob, b) ^ kForwardKeyFlip);
}

ForwardShaderRenderLoop::ForwardShaderRenderLoop()
    : m_ObjectsCold(kMemRenderer), m_PassData(kMemRenderer), m_ShadowingLights(kMemRenderer), m_ShadowReceivers(kMemRenderer)
{
    m_LightsMemory.Append(8192);
    m_LightsMemory.SetUsedSize(0);
    m_LightsScratch.Append(8192);
    m_LightsScratch.SetUsedSize(0);
}

ForwardShaderRenderLoop* CreateForwardShaderRenderLoop()
{
    return NERIN_NEW(ForwardShaderRenderLoop, kMemRenderer)();
}

void DeleteForwardShaderRenderLoop(ForwardShaderRenderLoop* loop)
{
    if (loop != nullptr)
        NERIN_DELETE(loop, kMemRenderer);
}

void SetLightShadowProps(const Camera& camera, const Light& light, Texture* shadowTexture, const Matrix4x4f& worldToShadow, bool clearFade)
{
    if (!IsGfxDevice())
        return;
    BuiltinShaderParamValues& params = GetGfxDevice().GetBuiltinParamValues();
    const ForwardShadowParamIndices& index = ForwardShadowParams();
    if (index.worldToShadow >= 0)
        params.SetMatrixParam(index.worldToShadow, worldToShadow);
    static const Tintcraft::FastPropertyName s_ShadowMapTexture("_ShadowMapTexture");
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetTexture(s_ShadowMapTexture, shadowTexture);
    if (light.GetType() == kLightPoint)
    {
        const Vector3f& p = light.GetWorldPosition();
        ForwardSetVector(params, index.lightPositionRange, Vector4f(p.x, p.y, p.z, 1.0F / light.GetRange()));
    }
    Vector4f fade, centerAndType;
    CalculateLightShadowFade(camera, light.GetShadowSettings().m_Strength, fade, centerAndType);
    ForwardSetVector(params, index.lightmapFade, fade);
    Vector4f shadowData = fade;
    if (clearFade)
        shadowData.z = shadowData.w = 0.0F;
    ForwardSetVector(params, index.lightShadowData, shadowData);
    ForwardSetVector(params, index.fadeCenterAndType, centerAndType);
    if (shadowTexture != nullptr)
    {
        const float w = float(shadowTexture->GetGLWidth()), h = float(shadowTexture->GetGLHeight());
        ForwardSetVector(params, index.offsets[0], Vector4f(-0.5F / w, -0.5F / h, 0, 0));
        ForwardSetVector(params, index.offsets[1], Vector4f(0.5F / w, -0.5F / h, 0, 0));
        ForwardSetVector(params, index.offsets[2], Vector4f(-0.5F / w, 0.5F / h, 0, 0));
        ForwardSetVector(params, index.offsets[3], Vector4f(0.5F / w, 0.5F / h, 0, 0));
    }
}

namespace
{
    // The screen-space shadow texture of a directional light: every receiver's collector pass over the
    // camera's view, reading the light's shadow map.
    RenderTexture* CollectShadows(ForwardShaderRenderLoop& loop, RenderTexture* shadowMap, Light& light, const Matrix4x4f* matrices,
                                  const ShadowCameraData& cameraData, bool softShadows, bool dualLightmaps)
    {
        RenderLoopContext& context = *loop.m_Context;
        Camera& camera = *context.m_Camera;
        GfxDevice& device = GetGfxDevice();
        RenderBufferManager& pool = GetRenderBufferManager();

        std::vector<CompactShadowCollectorSortData> entries;
        entries.reserve(loop.m_ShadowReceivers.size());
        const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
        for (int32_t objectIndex : loop.m_ShadowReceivers)
        {
            RenderObjectData& object = (*loop.m_Objects)[size_t(objectIndex)];
            Tintcraft::IntShader* parsed = object.shader != nullptr ? object.shader->GetParsedShader() : nullptr;
            const int subShader = loop.m_ObjectsCold[size_t(objectIndex)].subShaderIndex;
            if (parsed == nullptr || subShader < 0 || parsed->GetSubShader(subShader).GetShadowCollectorPass() == nullptr)
                continue;
            BaseRenderer& renderer = *object.visibleNode->renderer;
            renderer.RefreshTransformInfoIfDirty();
            const Vector3f c = object.visibleNode->worldAABB.GetCenter();
            const Vector4f clip = worldToClip.MultiplyVector4(Vector4f(c.x, c.y, c.z, 1.0F));
            float depth = clip.w != 0.0F ? std::max(clip.z / clip.w, 0.0F) : 0.0F;
            const uint32_t depth14 = depth > 1.0F ? 16383u : (uint32_t(depth * 16383.0F) & 0x3FFFu);
            object.material->BuildProperties();
            const uint32_t low = (renderer.GetMeshIDSmall() << 16) |
                                 (((uint32_t(renderer.m_TransformInfo.transformType) << 14) | depth14) & 0xFFFFu);
            entries.push_back({(uint64_t(object.material->GetShadowCollectorHash()) << 32) + low, objectIndex});
        }
        std::sort(entries.begin(), entries.end(),
                  [](const CompactShadowCollectorSortData& a, const CompactShadowCollectorSortData& b) { return a.key < b.key; });

        RenderTexture* target = dynamic_cast<RenderTexture*>(camera.GetPassTargetTexture());
        const bool cameraDepth = target != nullptr && RenderTexture::EnsureRenderTextureIsCreated(target) != nullptr &&
                                 target->GetDepthFormat() != kDepthFormatNone;
        RenderTexture* screenShadow =
            pool.GetTempBuffer(-1, -1, cameraDepth ? kDepthFormatNone : kDepthFormat24, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
        if (screenShadow == nullptr)
        {
            pool.ReleaseTempBuffer(shadowMap);
            return nullptr;
        }
        if (cameraDepth)
        {
            RenderTexture::EnsureRenderTextureIsCreated(screenShadow);
            RenderSurfaceHandle color = screenShadow->GetColorSurfaceHandle();
            RenderTexture::SetActive(1, &color, target->GetDepthSurfaceHandle(), screenShadow, target->GetDataWidth(), target->GetDataHeight(),
                                     kCubeFaceUnknown, 0);
        }
        else
            RenderTexture::SetActive(screenShadow, kCubeFaceUnknown, 0);
        const float clearColor[4] = {1.0F, 1.0F, 1.0F, 0.0F};
        device.Clear(kCameraClearAll, clearColor, 1.0F, 0);

        camera.Setup(0);
        SetLightShadowProps(camera, light, shadowMap, matrices[0], dualLightmaps);
        if (IShadowMaps* shadows = GetIShadowMaps())
            shadows->SetCascadedShadowShaderParams(matrices, cameraData.splitDistances, cameraData.splitSpheres);
        light.SetPropsToTintcraft(1.0F);
        device.SetViewMatrix(context.m_WorldToCamera.GetPtr());
        device.SetInverseScale(1.0F);
        loop.m_Batcher.Flush();

        uint64_t previousKey = ~0ull;
        const ChannelAssigns* channels = nullptr;
        for (const CompactShadowCollectorSortData& entry : entries)
        {
            RenderObjectData& object = (*loop.m_Objects)[size_t(entry.objectIndex)];
            const int subShader = loop.m_ObjectsCold[size_t(entry.objectIndex)].subShaderIndex;
            BaseRenderer& renderer = *object.visibleNode->renderer;
            renderer.RefreshTransformInfoIfDirty();
            const TransformInfo& info = renderer.m_TransformInfo;
            const uint64_t key = entry.key & ~uint64_t(0x3FFF);
            if (ApplyCustomProperties(renderer, object.material, object.shader, subShader) || cameraDepth)
            {
                loop.m_Batcher.Flush();
                if (const ChannelAssigns* direct = object.material->SetShadowCollectorPassWithShader(object.shader, subShader))
                {
                    SetupObjectMatrix(info.worldMatrix, info.transformType);
                    renderer.Render(object.subsetIndex, *direct);
                }
                previousKey = ~0ull;
                continue;
            }
            if (key != previousKey)
            {
                loop.m_Batcher.Flush();
                channels = object.shader->SetShadowCollectorPass(subShader, object.material->GetProperties());
                previousKey = key;
            }
            if (channels != nullptr)
                loop.m_Batcher.Add(&renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
        }
        loop.m_Batcher.Flush();
        pool.ReleaseTempBuffer(shadowMap);

        if (light.GetShadows() == 2 && softShadows)
            if (IShadowMaps* shadows = GetIShadowMaps())
            {
                const ShadowSettings& settings = light.GetShadowSettings();
                return shadows->BlurScreenShadowMap(screenShadow, 2, camera.GetFar(), settings.m_Softness, settings.m_SoftnessFade);
            }
        return screenShadow;
    }

    // The light's shadow texture for this render: its shadow map, or for a directional light the shadows
    // collected in screen space; null when none was made.
    RenderTexture* RenderLightShadowMaps(ForwardShaderRenderLoop& loop, ShadowCameraData& cameraData, Light& light, Matrix4x4f& outMatrix,
                                         const MinMaxAABB& receiverBounds, bool softShadows, bool dualLightmaps)
    {
        IShadowMaps* shadows = GetIShadowMaps();
        if (shadows == nullptr || !IsGfxDevice())
            return nullptr;
        shadows->SetShadowsKeywords(light.GetType(), light.GetShadows(), false, softShadows);
        GetGfxDevice().SetViewMatrix(loop.m_Context->m_WorldToCamera.GetPtr());
        Matrix4x4f matrices[4];
        RenderTexture* shadowMap = shadows->RenderShadowMaps(cameraData, receiverBounds, !dualLightmaps, light, matrices);
        outMatrix = matrices[0];
        if (gGraphicsCaps.hasScreenSpaceShadows && shadowMap != nullptr && light.GetType() == kLightDirectional)
        {
            shadows->SetShadowsKeywords(light.GetType(), light.GetShadows(), false, softShadows);
            return CollectShadows(loop, shadowMap, light, matrices, cameraData, softShadows, dualLightmaps);
        }
        shadows->SetNoShadowsKeywords();
        return shadowMap;
    }
}

void DoForwardShaderRenderLoop(ForwardShaderRenderLoop* loop, RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               bool disableDynamicBatching, RenderTexture* mainShadowMap, bool linearSpace, bool clearCamera)
{
    if (loop == nullptr || !IsGfxDevice())
        return;
    IShadowMaps* shadowMaps = GetIShadowMaps();
    QualitySettings* quality = GetQualitySettingsPtr();
    const bool hasQuality = quality != nullptr && quality->GetQualitySettingsCount() > 0;
    const bool shadowsOn = opaque && shadowMaps != nullptr && shadowMaps->CheckPlatformSupportsShadows() && hasQuality &&
                           quality->GetCurrent().shadows != 0 && QualitySettings::GetShadowDistanceForRendering() > 0.0F;
    const bool useRGBM = gGraphicsCaps.maxTexUnits > 2 && gGraphicsCaps.hasRGBMLightmapDecode;

    loop->m_Context = &context;
    loop->m_Objects = &objects;
    loop->m_ObjectsCold.clear();
    loop->m_PassData.clear();
    loop->m_ShadowingLights.clear();
    loop->m_ShadowReceivers.clear();
    loop->m_LightsMemory.SetUsedSize(0);
    loop->m_LightsScratch.SetUsedSize(0);
    loop->m_MainReceiverBounds = MinMaxAABB();

    const uint32_t renderOptions = GetCurrentRenderOptions();
    RenderSettings* settings = GetRenderSettingsPtr();
    const ColorRGBAf ambient = GammaToActiveColorSpace(settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0, 0, 0, 1));
    LightManager* lightManager = GetLightManagerPtr();
    const int pixelLightCount = hasQuality ? quality->GetCurrent().pixelLightCount : 0;
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
    Light* mainShadowLight = nullptr;
    const float shadowDistance = context.m_ShadowCullData != nullptr ? context.m_ShadowCullData->shadowDistance : 0.0F;

    const size_t count = objects.size();
    for (size_t i = 0; i < count; ++i)
    {
        RenderObjectData& object = objects[i];
        VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        const bool lightmapped = renderer.IsLightmappedForRendering();
        RenderObjectDataCold& cold = loop->m_ObjectsCold.push_back();
        cold.invScale = node.invScale;
        cold.lodFade = node.lodFade;
        cold.lightsOffset = loop->m_LightsMemory.GetUsedSize();
        cold.subShaderIndex = -1;

        Tintcraft::IntShader* parsed = object.shader != nullptr ? object.shader->GetParsedShader() : nullptr;
        if (parsed == nullptr)
            continue;
        bool vertexLighting = false;
        int subShader = object.subShaderIndex;
        if (subShader == -1)
        {
            subShader = parsed->GetRenderPathSubShader(2);
            if (subShader == -1)
            {
                vertexLighting = true;
                subShader = parsed->GetRenderPathSubShader(lightmapped ? 1 : 0);
            }
        }
        if (subShader < 0 || subShader >= parsed->GetSubShaderCount())
            continue;
        cold.subShaderIndex = subShader;
        Tintcraft::SubShader& sub = parsed->GetSubShader(subShader);

        const bool hasForwardAdd = SubShaderHasForwardAdd(sub);
        if (lightManager != nullptr)
            lightManager->FindForwardLightsForObject(node, lightmapped, dualLightmaps, vertexLighting, pixelLightCount,
                                                     !vertexLighting && !hasForwardAdd, ambient, loop->m_LightsMemory,
                                                     loop->m_LightsScratch);
        else
        {
            ForwardLightsBlock* block = static_cast<ForwardLightsBlock*>(loop->m_LightsMemory.Append(sizeof(ForwardLightsBlock)));
            *block = ForwardLightsBlock();
            block->sh[0][0] = ambient.r;
            block->sh[0][1] = ambient.g;
            block->sh[0][2] = ambient.b;
            block->lastAddLightFade = block->lastVertexLightFade = 1.0F;
        }
        const ForwardLightsBlock& block = *loop->m_LightsMemory.At<ForwardLightsBlock>(cold.lightsOffset);

        // Only a renderer that receives shadows reads the screen-space shadow texture, so only receivers
        // are drawn into it.
        if (shadowsOn && renderer.m_ReceiveShadows && IsObjectWithinShadowRange(*context.m_ShadowCullData, node.worldAABB))
        {
            loop->m_ShadowReceivers.push_back(int32_t(i));
            if (block.mainLight != nullptr && block.mainLight->GetShadows() != 0)
            {
                if (mainShadowLight == nullptr)
                    mainShadowLight = block.mainLight;
                if (block.mainLight == mainShadowLight)
                    loop->m_MainReceiverBounds.Encapsulate(node.worldAABB);
            }
            if (sub.GetSupportsFullForwardShadows())
                for (int a = 0; a < block.addLightCount; ++a)
                {
                    Light* light = block.GetLights()[a];
                    if (light->GetShadows() == 0)
                        continue;
                    ShadowingLight* existing = nullptr;
                    for (ShadowingLight& candidate : loop->m_ShadowingLights)
                        if (candidate.light == light)
                            existing = &candidate;
                    if (existing != nullptr)
                    {
                        existing->receiverBounds.Encapsulate(node.worldAABB);
                        continue;
                    }
                    if (light->GetType() != kLightDirectional)
                    {
                        const Vector3f p = light->GetWorldPosition();
                        const float depth = -(context.m_WorldToCamera.Get(2, 0) * p.x + context.m_WorldToCamera.Get(2, 1) * p.y +
                                              context.m_WorldToCamera.Get(2, 2) * p.z + context.m_WorldToCamera.Get(2, 3));
                        if (depth - light->GetRange() > shadowDistance)
                            continue;
                    }
                    ShadowingLight& added = loop->m_ShadowingLights.push_back();
                    added.shadowMatrix = Matrix4x4f();
                    added.receiverBounds = MinMaxAABB(node.worldAABB);
                    added.light = light;
                    added.shadowMap = nullptr;
                }
        }

        uint32_t invScaleBits = 0;
        std::memcpy(&invScaleBits, &node.invScale, sizeof(invScaleBits));
        int usable = 0;
        for (int p = 0; p < sub.GetTotalPassCount() && usable < 2; ++p)
        {
            const Tintcraft::Pass* pass = sub.GetPass(p);
            if (ArePassOptionsMet(pass->GetPassOptions(), renderOptions) &&
                ForwardPassUsable(pass->GetLightMode(), vertexLighting, lightmapped, useRGBM, block.addLightCount > 0))
                ++usable;
        }
        bool first = true;
        for (int p = 0; p < sub.GetTotalPassCount(); ++p)
        {
            const Tintcraft::Pass* pass = sub.GetPass(p);
            const Tintcraft::ShaderPassType mode = pass->GetLightMode();
            if (!ArePassOptionsMet(pass->GetPassOptions(), renderOptions) ||
                !ForwardPassUsable(mode, vertexLighting, lightmapped, useRGBM, block.addLightCount > 0))
                continue;
            RenderPassData& entry = loop->m_PassData.push_back();
            entry.objectIndex = int32_t(i);
            entry.passInfo = uint32_t(p & 0xFF) | (uint32_t(mode & 0xFF) << 8) | (first ? kForwardPassFirstBit : 0u) |
                             (usable >= 2 ? kForwardPassMultipleBit : 0u);
            uint32_t values[6];
            int n = 0;
            if (opaque)
                values[n++] = invScaleBits;
            values[n++] = uint32_t(object.material->GetInstanceID());
            values[n++] = uint32_t(subShader);
            values[n++] = uint32_t(mode);
            values[n++] = uint32_t(p);
            values[n++] = uint32_t(object.staticBatchIndex);
            entry.stateHash = MurmurHash2A(values, sizeof(uint32_t) * size_t(n), kForwardHashSeed);
            first = false;
        }
    }

    RenderPassData* passes = loop->m_PassData.begin();
    if (opaque)
        std::sort(passes, passes + loop->m_PassData.size(), [&](const RenderPassData& a, const RenderPassData& b) {
            return ForwardOpaqueBefore(objects[size_t(a.objectIndex)], a, objects[size_t(b.objectIndex)], b);
        });
    else
        std::sort(passes, passes + loop->m_PassData.size(), [&](const RenderPassData& a, const RenderPassData& b) {
            return ForwardTransparentBefore(objects[size_t(a.objectIndex)], a, objects[size_t(b.objectIndex)], b);
        });

    RenderTexture* passTarget = dynamic_cast<RenderTexture*>(context.m_Camera->GetPassTargetTexture());
    const bool sRGBWrite = linearSpace && (context.m_Camera->GetPassTargetTexture() == nullptr || (passTarget != nullptr && passTarget->GetSRGBReadWrite()));
    loop->PerformRendering(mainShadowLight, mainShadowMap, context.m_ShadowCullData, disableDynamicBatching, sRGBWrite, clearCamera);
}

void ForwardShaderRenderLoop::PerformRendering(Light* mainShadowLight, RenderTexture* givenMainShadowMap, ShadowCullData* cullData,
                                               bool disableDynamicBatching, bool sRGBWrite, bool clearCamera)
{
    RenderLoopContext& context = *m_Context;
    Camera& camera = *context.m_Camera;
    GfxDevice& device = GetGfxDevice();
    RenderManager* manager = GetRenderManagerPtr();
    static const RenderManager::Renderables s_NoRenderables;
    const RenderManager::Renderables& renderables = manager != nullptr ? manager->GetRenderables() : s_NoRenderables;
    RenderManager::Renderables::const_iterator walk = renderables.lower_bound(context.m_QueueRangeStart);

    ForwardSetNoShadowsKeywords();
    int savedScissor[4] = {0, 0, 0, 0};
    device.GetScissorRect(savedScissor);
    const bool scissorWasOn = device.IsScissorEnabled();
    IShadowMaps* shadowMaps = GetIShadowMaps();
    const bool softShadows = shadowMaps != nullptr && shadowMaps->GetSoftShadowsEnabled();
    ShadowCameraData cameraData;
    cameraData.cullData = cullData;
    const bool useShadows = mainShadowLight != nullptr || !m_ShadowingLights.empty();
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool dualInForward = lightmaps != nullptr && lightmaps->GetUseDualLightmapsInForward();

    RenderTexture* mainShadowTexture = nullptr;
    Matrix4x4f mainShadowMatrix;
    bool renderedMainShadow = false;
    if (mainShadowLight != nullptr)
    {
        if (givenMainShadowMap != nullptr)
            mainShadowTexture = givenMainShadowMap;
        else
        {
            mainShadowTexture = RenderLightShadowMaps(*this, cameraData, *mainShadowLight, mainShadowMatrix, GrowBounds(m_MainReceiverBounds, 0.01F),
                                                      softShadows, dualInForward);
            renderedMainShadow = mainShadowTexture != nullptr;
        }
        if (mainShadowTexture == nullptr)
            mainShadowLight = nullptr;
    }
    for (ShadowingLight& shadowing : m_ShadowingLights)
        shadowing.shadowMap = RenderLightShadowMaps(*this, cameraData, *shadowing.light, shadowing.shadowMatrix,
                                                    GrowBounds(shadowing.receiverBounds, 0.01F), softShadows, false);
    if (useShadows)
    {
        camera.Setup(kCameraRenderBindTarget);
        ForwardSetNoShadowsKeywords();
    }

    device.SetViewMatrix(context.m_WorldToCamera.GetPtr());
    ForwardShaderRenderState current;
    int repeatCount = 0;
    int highestQueue = context.m_QueueRangeStart;
    device.SetSRGBWrite(sRGBWrite);
    if (clearCamera)
        camera.ClearNoSkybox(false);

    // Shadow casters are drawn one by one while a main light's shadow map is sampled here; shadows
    // collected in screen space are read at each pixel, which a batch of casters draws alike.
    const bool castersDrawAlone = mainShadowLight != nullptr && !(gGraphicsCaps.hasScreenSpaceShadows && mainShadowLight->GetType() == kLightDirectional);
    RenderSettings* settings = GetRenderSettingsPtr();
    const ChannelAssigns* channels = nullptr;
    static const Matrix4x4f s_Identity;
    for (const RenderPassData& entry : m_PassData)
    {
        RenderObjectData& object = (*m_Objects)[size_t(entry.objectIndex)];
        const RenderObjectDataCold& cold = m_ObjectsCold[size_t(entry.objectIndex)];
        const ForwardLightsBlock& block = *m_LightsMemory.At<ForwardLightsBlock>(cold.lightsOffset);
        VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;

        if (object.renderQueue > highestQueue)
        {
            m_Batcher.Flush();
            const int queue = object.renderQueue;
            InvokeRenderables(context, walk, renderables, [queue](int key) { return key <= queue; });
            repeatCount = 0;
            highestQueue = object.renderQueue;
        }

        const bool staticBatched = object.staticBatchIndex != 0;
        ForwardShaderRenderState candidate;
        candidate.rendererType = int32_t(renderer.GetRendererType());
        candidate.transformType = int32_t(node.transformType);
        candidate.invScale = cold.invScale;
        candidate.lodFade = cold.lodFade;
        candidate.material = object.material;
        candidate.shader = object.shader;
        candidate.subShaderIndex = cold.subShaderIndex;
        candidate.lightMode = int32_t((entry.passInfo >> 8) & 0xFF);
        candidate.passIndex = int32_t(entry.passInfo & 0xFF);
        candidate.lights = &block;
        candidate.receiveShadows = useShadows && renderer.m_ReceiveShadows && cullData != nullptr && IsObjectWithinShadowRange(*cullData, node.worldAABB);
        candidate.lightmapIndex = object.lightmapIndex;
        candidate.lightmapScaleOffset = staticBatched ? Vector4f(1, 1, 0, 0) : renderer.m_LightmapTilingOffset;

        const bool batchable = (staticBatched || ((entry.passInfo & kForwardPassMultipleBit) == 0 && !disableDynamicBatching)) &&
                               candidate.lightMode != Tintcraft::kPassForwardAdd &&
                               !(!staticBatched && castersDrawAlone && renderer.m_CastShadows) && candidate == current;
        if (batchable)
            ++repeatCount;
        else
        {
            m_Batcher.Flush();
            current = candidate;
            repeatCount = 0;
        }

        if (settings != nullptr)
            settings->SetupAmbient();
        SetObjectScale(device, cold.lodFade, cold.invScale);
        if (ApplyCustomProperties(renderer, object.material, object.shader, cold.subShaderIndex))
        {
            m_Batcher.Flush();
            current.material = nullptr;
            repeatCount = 0;
        }

        const int passIndex = candidate.passIndex;
        if (candidate.lightMode == Tintcraft::kPassForwardAdd)
        {
            for (int k = 0; k < block.addLightCount; ++k)
            {
                Light* light = block.GetLights()[k];
                LightManager::SetupForwardAddLight(light, k == block.addLightCount - 1 ? block.lastAddLightFade : 1.0F);
                const bool directional = light->GetType() == kLightDirectional;
                if (!directional)
                    SetLightScissorRect(device, light->GetScreenRect(), context.m_RenderRect);
                const bool shadowed = candidate.receiveShadows && light->GetShadows() != 0;
                if (shadowed)
                    for (ShadowingLight& shadowing : m_ShadowingLights)
                        if (shadowing.light == light && shadowing.shadowMap != nullptr)
                        {
                            SetLightShadowProps(camera, *light, shadowing.shadowMap, shadowing.shadowMatrix, false);
                            ForwardSetShadowsKeywords(*light, directional, softShadows);
                        }
                if (const ChannelAssigns* add = object.material->SetPassWithShader(passIndex, object.shader, cold.subShaderIndex))
                {
                    SetupObjectMatrix(node.worldMatrix, node.transformType);
                    renderer.Render(object.subsetIndex, *add);
                }
                if (shadowed)
                    ForwardSetNoShadowsKeywords();
                if (!directional)
                    ClearScissorRect(device, scissorWasOn, savedScissor);
            }
            continue;
        }

        if (repeatCount == 0)
        {
            switch (candidate.lightMode)
            {
            case Tintcraft::kPassForwardBase:
                device.SetWorldMatrix(s_Identity.GetPtr());
                LightManager::SetupForwardBaseLights(block);
                SetupObjectLightmaps(GetLightmapSettingsPtr(), object.lightmapIndex, current.lightmapScaleOffset, false);
                if (candidate.receiveShadows && block.mainLight != nullptr && block.mainLight == mainShadowLight)
                {
                    SetLightShadowProps(camera, *mainShadowLight, mainShadowTexture, mainShadowMatrix, false);
                    ForwardSetShadowsKeywords(*mainShadowLight, true, softShadows);
                }
                break;
            case Tintcraft::kPassVertex:
            case Tintcraft::kPassVertexLM:
            case Tintcraft::kPassVertexLMRGBM:
                device.SetWorldMatrix(s_Identity.GetPtr());
                SetupObjectLightmaps(GetLightmapSettingsPtr(), object.lightmapIndex, current.lightmapScaleOffset, true);
                LightManager::SetupVertexLights(block.vertexLightCount, block.GetLights());
                break;
            default:
            {
                device.DisableLights(0);
                const float zeroSH[9][3] = {};
                SetSHConstants(zeroSH, device.GetBuiltinParamValues());
                SetupObjectLightmaps(GetLightmapSettingsPtr(), object.lightmapIndex, current.lightmapScaleOffset, false);
                break;
            }
            }
            channels = object.material->SetPassWithShader(passIndex, object.shader, cold.subShaderIndex);
        }
        if (channels != nullptr)
            m_Batcher.Add(&renderer, object.subsetIndex, channels, node.worldMatrix, node.transformType);
        if (candidate.lightMode == Tintcraft::kPassForwardBase)
            ForwardSetNoShadowsKeywords();
    }

    m_Batcher.Flush();
    ForwardSetNoShadowsKeywords();
    ClearScissorRect(device, scissorWasOn, savedScissor);
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
    {
        if (renderedMainShadow)
            pool->ReleaseTempBuffer(mainShadowTexture);
        for (ShadowingLight& shadowing : m_ShadowingLights)
            if (shadowing.shadowMap != nullptr)
                pool->ReleaseTempBuffer(shadowing.shadowMap);
    }
    const int end = context.m_QueueRangeEnd;
    InvokeRenderables(context, walk, renderables, [end](int key) { return key < end; });
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context.m_WorldToCamera.GetPtr());
}
