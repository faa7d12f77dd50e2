#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/tintcraft/Library/IntShader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "External/tintcraft/Library/MurmurHash2A.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    const uint32_t kVertexHashSeed = 0x9747b28cu;

    // A vertex-light list in the loop's memory: a count padded to a pointer, then the lights.
    int32_t VertexLightCount(DumbMemoryBlock& memory, size_t offset) { return *memory.At<int32_t>(offset); }
    Light* const* VertexLights(DumbMemoryBlock& memory, size_t offset) { return memory.At<Light*>(offset + sizeof(Light*)); }

    struct ForwardVertexRenderState
    {
        int32_t rendererType = -1;
        int32_t transformType = 0;
        float invScale = 0.0F;
        float lodFade = 0.0F;
        Nerin::Material* material = nullptr;
        Shader* shader = nullptr;
        int32_t subShaderIndex = -1;
        int32_t passIndex = -1;
        int32_t lightCount = -1;
        Light* const* lights = nullptr;
        int32_t lightmapIndex = -1;
        Vector4f lightmapScaleOffset;

        bool operator==(const ForwardVertexRenderState& o) const
        {
            if (rendererType != o.rendererType || transformType != o.transformType || material != o.material || shader != o.shader)
                return false;
            if (lights == nullptr || o.lights == nullptr || lightCount != o.lightCount)
                return false;
            for (int i = 0; i < lightCount; ++i)
                if (lights[i] != o.lights[i])
                    return false;
            return subShaderIndex == o.subShaderIndex && passIndex == o.passIndex && std::fabs(invScale - o.invScale) < 1e-6F &&
                   std::fabs(lodFade - o.lodFade) < 0.0625F && lightmapIndex == o.lightmapIndex &&
                   std::memcmp(&lightmapScaleOffset, &o.lightmapScaleOffset, sizeof(Vector4f)) == 0;
        }
    };

    bool VertexPassUsable(Tintcraft::ShaderPassType mode, bool lightmapped, bool useRGBM)
    {
        switch (mode)
        {
        case Tintcraft::kPassAlways: return true;
        case Tintcraft::kPassVertex: return !lightmapped;
        case Tintcraft::kPassVertexLM: return lightmapped && !useRGBM;
        case Tintcraft::kPassVertexLMRGBM: return lightmapped && useRGBM;
        default: return false;
        }
    }

    template<class Predicate>
    void InvokeVertexRenderables(const RenderLoopContext& context, RenderManager::Renderables::const_iterator& walk,
                                 const RenderManager::Renderables& renderables, Predicate take)
    {
        while (walk != renderables.end() && take(walk->first))
        {
            if (!context.m_SkipRenderables)
                walk->second->RenderRenderable(context.m_ShaderReplacement);
            ++walk;
        }
    }
}

bool VertexOpaqueBefore(const RenderObjectData& oa, const RPDataVLit& a, const RenderObjectData& ob, const RPDataVLit& b)
{
    if (oa.renderQueue != ob.renderQueue)
        return oa.renderQueue < ob.renderQueue;
    const uint32_t fa = a.passInfo & kVertexPassFirstBit, fb = b.passInfo & kVertexPassFirstBit;
    if (fa != fb)
        return fa > fb;
    if (a.stateHash != b.stateHash)
        return a.stateHash < b.stateHash;
    const int ma = oa.material->GetInstanceID(), mb = ob.material->GetInstanceID();
    if (ma != mb)
        return ma < mb;
    if ((a.passInfo & 0xFF) != (b.passInfo & 0xFF))
        return (a.passInfo & 0xFF) < (b.passInfo & 0xFF);
    if (oa.sortDistance != ob.sortDistance)
        return oa.sortDistance > ob.sortDistance;
    return a.objectIndex < b.objectIndex;
}

bool VertexTransparentBefore(const RenderObjectData& oa, const RPDataVLit& a, const RenderObjectData& ob, const RPDataVLit& b)
{
    if (oa.renderQueue != ob.renderQueue)
        return oa.renderQueue < ob.renderQueue;
    if (oa.sortDistance != ob.sortDistance)
        return oa.sortDistance < ob.sortDistance;
    const uint32_t fa = a.passInfo & kVertexPassFirstBit, fb = b.passInfo & kVertexPassFirstBit;
    if (fa != fb)
        return fa > fb;
    if (a.stateHash != b.stateHash)
        return a.stateHash < b.stateHash;
    const int ma = oa.material->GetInstanceID(), mb = ob.material->GetInstanceID();
    if (ma != mb)
        return ma < mb;
    if ((a.passInfo & 0xFF) != (b.passInfo & 0xFF))
        return (a.passInfo & 0xFF) < (b.passInfo & 0xFF);
    return a.objectIndex < b.objectIndex;
}

ForwardVertexRenderLoop::ForwardVertexRenderLoop() : m_ObjectsCold(kMemRenderer), m_PassData(kMemRenderer)
{
    m_ObjectsCold.reserve(256);
    m_LightsMemory.Append(8192);
    m_LightsMemory.SetUsedSize(0);
    m_LightsScratch.Append(8192);
    m_LightsScratch.SetUsedSize(0);
}

ForwardVertexRenderLoop* CreateForwardVertexRenderLoop()
{
    return NERIN_NEW(ForwardVertexRenderLoop, kMemRenderer)();
}

void DeleteForwardVertexRenderLoop(ForwardVertexRenderLoop* loop)
{
    if (loop != nullptr)
        NERIN_DELETE(loop, kMemRenderer);
}

void DoForwardVertexRenderLoop(ForwardVertexRenderLoop* loop, RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               bool linearSpace, bool clearCamera)
{
    if (loop == nullptr || !IsGfxDevice())
        return;
    GetGfxDevice().InvalidatePropertyCache();
    loop->m_Context = &context;
    loop->m_Objects = &objects;
    loop->m_ObjectsCold.clear();
    loop->m_PassData.clear();
    loop->m_LightsMemory.SetUsedSize(0);
    loop->m_LightsScratch.SetUsedSize(0);
    const uint32_t renderOptions = GetCurrentRenderOptions();
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const bool useRGBM = gGraphicsCaps.maxTexUnits > 2 && gGraphicsCaps.hasRGBMLightmapDecode;
    LightManager* lightManager = GetLightManagerPtr();

    for (size_t i = 0; i < objects.size(); ++i)
    {
        RenderObjectData& object = objects[i];
        VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        RODataVLit& cold = loop->m_ObjectsCold.push_back();
        cold.invScale = node.invScale;
        cold.lodFade = node.lodFade;
        cold.lightsOffset = loop->m_LightsMemory.GetUsedSize();
        cold.subShaderIndex = -1;
        const bool lightmapped = lightmaps != nullptr && object.lightmapIndex < unsigned(lightmaps->GetLightmapTextureCount()) &&
                                 lightmaps->GetLightmapTexture(object.lightmapIndex).textures[0] != 0;
        const bool dual = lightmaps != nullptr && lightmaps->GetLightmapsMode() == 1;
        Tintcraft::IntShader* parsed = object.shader != nullptr ? object.shader->GetParsedShader() : nullptr;
        if (parsed == nullptr)
            continue;
        int subShader = object.subShaderIndex != -1 ? object.subShaderIndex : parsed->GetRenderPathSubShader(lightmapped ? 1 : 0);
        if (subShader < 0 || subShader >= parsed->GetSubShaderCount())
            continue;
        cold.subShaderIndex = subShader;
        if (lightManager != nullptr)
            lightManager->FindVertexLightsForObject(node, lightmapped, loop->m_LightsMemory, loop->m_LightsScratch, dual);
        else
        {
            loop->m_LightsMemory.Append(sizeof(Light*));
            *loop->m_LightsMemory.At<int32_t>(cold.lightsOffset) = 0;
        }

        Tintcraft::SubShader& sub = parsed->GetSubShader(subShader);
        int usable = 0;
        for (int p = 0; p < sub.GetTotalPassCount() && usable < 2; ++p)
        {
            const Tintcraft::Pass* pass = sub.GetPass(p);
            if (ArePassOptionsMet(pass->GetPassOptions(), renderOptions) && VertexPassUsable(pass->GetLightMode(), lightmapped, useRGBM))
                ++usable;
        }
        const uint32_t hashed[4] = {uint32_t(renderer.GetRendererType()), uint32_t(object.lightmapIndex), uint32_t(object.staticBatchIndex),
                                    object.staticBatchIndex == 0 ? uint32_t(object.materialSlot) : 0u};
        const uint32_t stateHash = MurmurHash2A(hashed, sizeof(hashed), kVertexHashSeed);
        bool first = true;
        for (int p = 0; p < sub.GetTotalPassCount(); ++p)
        {
            const Tintcraft::Pass* pass = sub.GetPass(p);
            if (!ArePassOptionsMet(pass->GetPassOptions(), renderOptions) || !VertexPassUsable(pass->GetLightMode(), lightmapped, useRGBM))
                continue;
            RPDataVLit& entry = loop->m_PassData.push_back();
            entry.objectIndex = int32_t(i);
            entry.passInfo = uint32_t(p & 0xFF) | (first ? kVertexPassFirstBit : 0u) | (usable >= 2 ? kVertexPassMultipleBit : 0u);
            entry.stateHash = stateHash;
            first = false;
        }
    }

    RPDataVLit* passes = loop->m_PassData.begin();
    if (opaque)
        std::sort(passes, passes + loop->m_PassData.size(), [&](const RPDataVLit& a, const RPDataVLit& b) {
            return VertexOpaqueBefore(objects[size_t(a.objectIndex)], a, objects[size_t(b.objectIndex)], b);
        });
    else
        std::sort(passes, passes + loop->m_PassData.size(), [&](const RPDataVLit& a, const RPDataVLit& b) {
            return VertexTransparentBefore(objects[size_t(a.objectIndex)], a, objects[size_t(b.objectIndex)], b);
        });

    Texture* target = context.m_Camera->GetPassTargetTexture();
    RenderTexture* renderTarget = dynamic_cast<RenderTexture*>(target);
    const bool sRGBWrite = linearSpace && (target == nullptr || (renderTarget != nullptr && renderTarget->GetSRGBReadWrite()));
    loop->PerformRendering(sRGBWrite, clearCamera);
}

void ForwardVertexRenderLoop::PerformRendering(bool sRGBWrite, bool clearCamera)
{
    RenderLoopContext& context = *m_Context;
    GfxDevice& device = GetGfxDevice();
    RenderManager* manager = GetRenderManagerPtr();
    static const RenderManager::Renderables s_NoRenderables;
    const RenderManager::Renderables& renderables = manager != nullptr ? manager->GetRenderables() : s_NoRenderables;
    RenderManager::Renderables::const_iterator walk = renderables.lower_bound(context.m_QueueRangeStart);

    device.SetViewMatrix(context.m_WorldToCamera.GetPtr());
    ForwardVertexRenderState current;
    int repeatCount = 0;
    int highestQueue = context.m_QueueRangeStart;
    device.SetSRGBWrite(sRGBWrite);
    if (clearCamera)
        context.m_Camera->ClearNoSkybox(false);
    StartRenderLoop();

    RenderSettings* settings = GetRenderSettingsPtr();
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    const ChannelAssigns* channels = nullptr;
    static const Matrix4x4f s_Identity;
    for (const RPDataVLit& entry : m_PassData)
    {
        RenderObjectData& object = (*m_Objects)[size_t(entry.objectIndex)];
        const RODataVLit& cold = m_ObjectsCold[size_t(entry.objectIndex)];
        VisibleNode& node = *object.visibleNode;
        BaseRenderer& renderer = *node.renderer;
        if (object.renderQueue > highestQueue)
        {
            m_Batcher.Flush();
            EndRenderLoop();
            const int queue = object.renderQueue;
            InvokeVertexRenderables(context, walk, renderables, [queue](int key) { return key <= queue; });
            StartRenderLoop();
            repeatCount = 0;
            highestQueue = object.renderQueue;
        }
        const bool staticBatched = object.staticBatchIndex != 0;
        ForwardVertexRenderState candidate;
        candidate.rendererType = int32_t(renderer.GetRendererType());
        candidate.transformType = int32_t(node.transformType);
        candidate.invScale = cold.invScale;
        candidate.lodFade = cold.lodFade;
        candidate.material = object.material;
        candidate.shader = object.shader;
        candidate.subShaderIndex = cold.subShaderIndex;
        candidate.passIndex = int32_t(entry.passInfo & 0xFF);
        candidate.lightCount = VertexLightCount(m_LightsMemory, cold.lightsOffset);
        candidate.lights = VertexLights(m_LightsMemory, cold.lightsOffset);
        candidate.lightmapIndex = object.lightmapIndex;
        candidate.lightmapScaleOffset = staticBatched ? Vector4f(1, 1, 0, 0) : renderer.m_LightmapTilingOffset;

        if (candidate.lightmapIndex != current.lightmapIndex)
            device.InvalidatePropertyCache();
        if ((!staticBatched && (entry.passInfo & kVertexPassMultipleBit) != 0) || !(candidate == current))
        {
            m_Batcher.Flush();
            current = candidate;
            repeatCount = 0;
        }
        else
            ++repeatCount;

        device.SetWorldMatrix(s_Identity.GetPtr());
        if (settings != nullptr)
            settings->SetupAmbient();
        SetObjectScale(device, cold.lodFade, cold.invScale);
        if (ApplyCustomProperties(renderer, object.material, object.shader, cold.subShaderIndex))
        {
            m_Batcher.Flush();
            current.material = nullptr;
            repeatCount = 0;
        }
        if (repeatCount == 0)
        {
            SetupObjectLightmaps(lightmaps, object.lightmapIndex, current.lightmapScaleOffset, true);
            LightManager::SetupVertexLights(candidate.lightCount, candidate.lights);
            channels = object.material->SetPassWithShader(candidate.passIndex, object.shader, cold.subShaderIndex);
        }
        if (channels != nullptr)
            m_Batcher.Add(&renderer, object.subsetIndex, channels, node.worldMatrix, node.transformType);
    }
    m_Batcher.Flush();
    EndRenderLoop();
    device.SetSRGBWrite(false);
    device.SetViewMatrix(context.m_WorldToCamera.GetPtr());
    const int end = context.m_QueueRangeEnd;
    InvokeVertexRenderables(context, walk, renderables, [end](int key) { return key < end; });
}
