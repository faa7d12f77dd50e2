#pragma once
// The vertex-lit loop: one list of RenderObjectData lit per vertex by the device's fixed-function lights
// and the lightmap; no per-pixel lights, no shadows. Sorting, state caching and batching work like the
// forward loop's. The loop keeps its arrays and memory between calls. Main thread.

#include <cstdint>

#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GfxDevice/BatchRenderer.h"

struct RODataVLit
{
    float invScale;
    float lodFade;
    size_t lightsOffset;
    int32_t subShaderIndex;
};

// passInfo: pass index in bits 0-7, bit 16 on the object's first usable pass, bit 17 on every pass of
// an object with two or more usable passes.
struct RPDataVLit
{
    int32_t objectIndex;
    uint32_t passInfo;
    uint32_t stateHash;
};
static_assert(sizeof(RPDataVLit) == 12, "the sort touches 12-byte entries");

enum : uint32_t
{
    kVertexPassFirstBit = 1u << 16,
    kVertexPassMultipleBit = 1u << 17
};

class ForwardVertexRenderLoop
{
public:
    ForwardVertexRenderLoop();

    RenderLoopContext* m_Context = nullptr;
    RenderObjectDataContainer* m_Objects = nullptr;
    dynamic_array<RODataVLit> m_ObjectsCold;
    DumbMemoryBlock m_LightsMemory;
    DumbMemoryBlock m_LightsScratch;
    dynamic_array<RPDataVLit> m_PassData;
    BatchRenderer m_Batcher;

    void PerformRendering(bool sRGBWrite, bool clearCamera);
};

ForwardVertexRenderLoop* CreateForwardVertexRenderLoop();
void DeleteForwardVertexRenderLoop(ForwardVertexRenderLoop* loop);
void DoForwardVertexRenderLoop(ForwardVertexRenderLoop* loop, RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               bool linearSpace, bool clearCamera);
bool VertexOpaqueBefore(const RenderObjectData& oa, const RPDataVLit& a, const RenderObjectData& ob, const RPDataVLit& b);
bool VertexTransparentBefore(const RenderObjectData& oa, const RPDataVLit& a, const RenderObjectData& ob, const RPDataVLit& b);
