#pragma once
// The forward loop: one list of RenderObjectData drawn with forward-lighting shaders. A base pass per
// object applies the ambient, spherical-harmonics and vertex lights and the main directional light, one
// additive pass per per-pixel light follows; objects whose shaders have no forward passes draw their
// vertex-lit passes. Passes become 12-byte sortable entries with a state hash; consecutive entries of
// equal state reuse the device state and batch. Shadows come from IShadowMaps: while it is not installed
// every light draws unshadowed. The loop keeps its arrays and memory between calls. Main thread.

#include <cstdint>

#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Math/Vector4.h"

class Light;

struct RenderObjectDataCold
{
    float invScale;
    float lodFade;
    size_t lightsOffset;
    int32_t subShaderIndex;
};

// passInfo: pass index in bits 0-7, light mode in bits 8-15, bit 24 on the object's first usable pass,
// bit 25 on every pass of an object with two or more usable passes.
struct RenderPassData
{
    int32_t objectIndex;
    uint32_t passInfo;
    uint32_t stateHash;
};
static_assert(sizeof(RenderPassData) == 12, "the sort touches 12-byte entries");

enum : uint32_t
{
    kForwardPassFirstBit = 1u << 24,
    kForwardPassMultipleBit = 1u << 25
};

struct ShadowingLight
{
    Matrix4x4f shadowMatrix;
    MinMaxAABB receiverBounds;
    Light* light;
    RenderTexture* shadowMap;
};

class ForwardShaderRenderLoop
{
public:
    ForwardShaderRenderLoop();

    RenderLoopContext* m_Context = nullptr;
    RenderObjectDataContainer* m_Objects = nullptr;
    dynamic_array<RenderObjectDataCold> m_ObjectsCold;
    DumbMemoryBlock m_LightsMemory;
    DumbMemoryBlock m_LightsScratch;
    dynamic_array<RenderPassData> m_PassData;
    dynamic_array<ShadowingLight> m_ShadowingLights;
    MinMaxAABB m_MainReceiverBounds;
    dynamic_array<int32_t> m_ShadowReceivers;
    BatchRenderer m_Batcher;

    void PerformRendering(Light* mainShadowLight, RenderTexture* givenMainShadowMap, ShadowCullData* cullData, bool disableDynamicBatching,
                          bool sRGBWrite, bool clearCamera);
};

ForwardShaderRenderLoop* CreateForwardShaderRenderLoop();
void DeleteForwardShaderRenderLoop(ForwardShaderRenderLoop* loop);
void DoForwardShaderRenderLoop(ForwardShaderRenderLoop* loop, RenderLoopContext& context, RenderObjectDataContainer& objects, bool opaque,
                               bool disableDynamicBatching, RenderTexture* mainShadowMap, bool linearSpace, bool clearCamera);
// The sort key of an entry: (queue << 48) | (first-pass bit << 40) | (lightmap index & 0xFF) << 32 | hash.
uint64_t ForwardSortKey(const RenderObjectData& object, const RenderPassData& pass);
// The two orders: true when a comes before b.
bool ForwardOpaqueBefore(const RenderObjectData& oa, const RenderPassData& a, const RenderObjectData& ob, const RenderPassData& b);
bool ForwardTransparentBefore(const RenderObjectData& oa, const RenderPassData& a, const RenderObjectData& ob, const RenderPassData& b);
// The shader values of a light with a shadow texture.
void SetLightShadowProps(const Camera& camera, const Light& light, Texture* shadowTexture, const Matrix4x4f& worldToShadow, bool clearFade);
