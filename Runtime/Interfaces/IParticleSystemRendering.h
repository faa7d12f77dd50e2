#pragma once
// What the batch renderer's draws (the renderer library) ask of particle-system renderers (renderer type
// 8), whose library sits above them: the render mode, which decides whether such a renderer is queued for
// dynamic batching, and the draw of a run of them that share one material pass. The particle systems'
// module installs it; while none is installed particle-system renderers are never queued and each draws
// alone through its Render. Main thread.

#include <cstddef>

#include "Runtime/Utilities/ServiceSlot.h"

class BaseRenderer;
class ChannelAssigns;
struct BatchInstanceData;

class IParticleSystemRendering
{
public:
    virtual ~IParticleSystemRendering() {}
    // The render mode of a particle-system renderer (4 is mesh particles, which are never batched).
    virtual int GetRenderMode(const BaseRenderer& renderer) = 0;
    // Draws two or more queued particle-system renderers sharing the channels; the array is borrowed for
    // the call.
    virtual void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels) = 0;
};

NERIN_SERVICE_ACCESSORS(IParticleSystemRendering);
