#pragma once
// Queues consecutive draws that share a material pass (the same ChannelAssigns object) and a renderer
// type, and hands each run to the renderer type's multi-instance draw. The render loops Add every
// visible draw in order and Flush whenever they change state outside the batcher and at the end. The
// renderers reach the batcher through IBatchRendererDraws, which the renderer subsystem installs; while
// none is installed nothing is queued or drawn. Main thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/ServiceSlot.h"

class BaseRenderer;
class ChannelAssigns;

struct BatchInstanceData
{
    Matrix4x4f xform;
    BaseRenderer* renderer;
    int32_t subsetIndex;
    int32_t transformType;
};

enum
{
    kBatchRendererTypeMesh = 1,
    kBatchRendererTypeParticleSystem = 8,
    kParticleRenderModeMesh = 4 // particle-system renderers in this mode are never queued
};

// What the batcher asks of the renderers it queues.
class IBatchRendererDraws
{
public:
    virtual ~IBatchRendererDraws() {}
    // The renderer's RendererType.
    virtual int GetRendererType(const BaseRenderer& renderer) = 0;
    // The render mode of a particle-system renderer (type 8); those in mesh mode are never queued.
    virtual int GetParticleRenderMode(const BaseRenderer& renderer) = 0;
    // Loads the matrix and transform type into the device, then draws the subset with the channels.
    virtual void RenderSingle(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns& channels, const Matrix4x4f& xform,
                              int transformType) = 0;
    // The renderer type's draw of two or more instances that share the channels; the array is borrowed
    // for the call.
    virtual void RenderMultiple(int rendererType, const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels) = 0;
};
NERIN_SERVICE_ACCESSORS(IBatchRendererDraws);

class BatchRenderer
{
public:
    BatchRenderer();

    // channels are compared by pointer: equal contents in another object start a new run.
    void Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& xform, int transformType);
    // Draws and empties the queue.
    void Flush();
    size_t GetQueuedCount() const { return m_BatchInstances.size(); }

private:
    std::vector<BatchInstanceData, stl_allocator<BatchInstanceData, kMemRendererId>> m_BatchInstances;
    const ChannelAssigns* m_ActiveChannels;
    int m_ActiveType;
};
