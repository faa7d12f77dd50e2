#include "Runtime/GfxDevice/BatchRenderer.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"

BatchRendererHooks& GetBatchRendererHooks()
{
    static BatchRendererHooks s_Hooks;
    return s_Hooks;
}

BatchRenderer::BatchRenderer() : m_ActiveChannels(nullptr), m_ActiveType(0)
{
    m_BatchInstances.reserve(128);
}

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& xform, int transformType)
{
    const BatchRendererHooks& hooks = GetBatchRendererHooks();
    if (renderer == nullptr || channels == nullptr || hooks.getRendererType == nullptr)
        return;
    const int type = hooks.getRendererType(renderer);
    if (channels != m_ActiveChannels || type != m_ActiveType)
        Flush();
    m_ActiveChannels = channels;
    m_ActiveType = type;

    const bool bindsPosition = (channels->GetTargetMap() & (1u << kVertexCompVertex)) != 0;
    const bool particleBatchable = type == kBatchRendererTypeParticleSystem && hooks.getParticleRenderMode != nullptr &&
                                   hooks.getParticleRenderMode(renderer) != kParticleRenderModeMesh;
    if (bindsPosition && (type == kBatchRendererTypeMesh || particleBatchable))
    {
        m_BatchInstances.push_back(BatchInstanceData{xform, renderer, subsetIndex, transformType});
        return;
    }
    if (hooks.renderSingle != nullptr)
        hooks.renderSingle(renderer, subsetIndex, *channels, xform, transformType);
}

void BatchRenderer::Flush()
{
    const BatchRendererHooks& hooks = GetBatchRendererHooks();
    const size_t count = m_BatchInstances.size();
    if (count == 1)
    {
        const BatchInstanceData& one = m_BatchInstances[0];
        if (hooks.renderSingle != nullptr)
            hooks.renderSingle(one.renderer, one.subsetIndex, *m_ActiveChannels, one.xform, one.transformType);
    }
    else if (count > 1 && hooks.renderMultiple != nullptr)
        hooks.renderMultiple(m_ActiveType, m_BatchInstances.data(), count, *m_ActiveChannels);
    m_BatchInstances.clear();
    m_ActiveChannels = nullptr;
    m_ActiveType = 0;
}
