#pragma once
// Queues consecutive draws that share a material pass (the same ChannelAssigns object) and a renderer
// type, and hands each run to the renderer type's multi-instance draw. The render loops Add every
// visible draw in order and Flush whenever they change state outside the batcher and at the end. The
// renderer subsystem installs the entries of BatchRendererHooks; without them nothing is drawn.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Matrix4x4.h"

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

struct BatchRendererHooks
{
    int (*getRendererType)(const BaseRenderer* renderer) = nullptr;
    int (*getParticleRenderMode)(const BaseRenderer* renderer) = nullptr;
    // Loads the matrix and transform type into the device, then draws the subset with the channels.
    void (*renderSingle)(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns& channels, const Matrix4x4f& xform, int transformType) = nullptr;
    // The renderer type's draw of several instances that share the channels.
    void (*renderMultiple)(int rendererType, const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels) = nullptr;
};

BatchRendererHooks& GetBatchRendererHooks();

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
