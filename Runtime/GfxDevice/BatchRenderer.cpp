#include "Runtime/GfxDevice/BatchRenderer.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"

BatchRenderer::BatchRenderer() : m_ActiveChannels(nullptr), m_ActiveType(0)
{
    m_BatchInstances.reserve(128);
}

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& xform, int transformType)
{
    IBatchRendererDraws* draws = GetIBatchRendererDraws();
    if (renderer == nullptr || channels == nullptr || draws == nullptr)
        return;
    const int type = draws->GetRendererType(*renderer);
    if (channels != m_ActiveChannels || type != m_ActiveType)
        Flush();
    m_ActiveChannels = channels;
    m_ActiveType = type;

    const bool bindsPosition = (channels->GetTargetMap() & (1u << kVertexCompVertex)) != 0;
    const bool particleBatchable = type == kBatchRendererTypeParticleSystem && draws->GetParticleRenderMode(*renderer) != kParticleRenderModeMesh;
    if (bindsPosition && (type == kBatchRendererTypeMesh || particleBatchable))
    {
        m_BatchInstances.push_back(BatchInstanceData{xform, renderer, subsetIndex, transformType});
        return;
    }
    draws->RenderSingle(*renderer, subsetIndex, *channels, xform, transformType);
}

void BatchRenderer::Flush()
{
    IBatchRendererDraws* draws = GetIBatchRendererDraws();
    const size_t count = m_BatchInstances.size();
    if (draws != nullptr && count == 1)
    {
        const BatchInstanceData& one = m_BatchInstances[0];
        draws->RenderSingle(*one.renderer, one.subsetIndex, *m_ActiveChannels, one.xform, one.transformType);
    }
    else if (draws != nullptr && count > 1)
        draws->RenderMultiple(m_ActiveType, m_BatchInstances.data(), count, *m_ActiveChannels);
    m_BatchInstances.clear();
    m_ActiveChannels = nullptr;
    m_ActiveType = 0;
}
