#pragma once
// The deferred-lighting loop (light pre-pass) for the opaque objects of a deferred camera. The base pass
// draws every object's PrePassBase passes into a normals buffer that shares the camera target's
// depth-and-stencil surface and marks each pixel's stencil with what lighting it needs: bit 7 drawn,
// bit 6 needs all realtime lighting, bit 5 beyond the shadow distance, bits 1 to 4 the object's
// lighting layer (layers that some light does not light, at most four of them). The camera depth
// texture is copied from that surface; every visible light is drawn into a light buffer through stencil
// tests (one shape or screen quad per light, the main light last); the final pass draws every object's
// PrePassFinal passes into the camera target reading the light buffer. Objects without deferred passes
// come back in the forward fallback list. Temporaries come from the render-texture pool and are handed
// to the render loop, which gives them back at the end of the camera. Main thread only.

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class RenderTexture;
struct DeviceStencilState;

struct PrePassRenderData
{
    int32_t roIndex;
    uint32_t hash;
};

// The layers that some light does not light and the stencil bit each of them marks.
struct LightingLayers
{
    uint32_t lightingLayerMask = 0;
    int32_t layerToStencil[32];
    // How many layers are in the mask, also those past the fourth, which get no bit.
    int32_t lightingLayerCount = 0;
};

class PrePassRenderLoop
{
public:
    RenderLoopContext* m_Context = nullptr;
    RenderObjectDataContainer* m_Objects = nullptr;
    BatchRenderer m_BatchRenderer;
    dynamic_array<PrePassRenderData> m_PlainRenderData;
    // The driver's forward fallback list and the shadow receivers among it; capacity kept between frames.
    RenderObjectDataContainer m_ForwardFallback;
    RenderObjectDataContainer m_DepthReceivers;

    RenderTexture* RenderBasePass(RenderTexture* cameraTarget, const LightingLayers& layers, RenderObjectDataContainer& forwardFallback,
                                  MinMaxAABB& receiverBounds);
    void RenderLighting(RenderTexture* cameraTarget, TextureID depthTextureID, RenderTexture* normalsBuffer, RenderTexture*& lightBuffer,
                        const Vector4f& lightFade, const LightingLayers& layers, const MinMaxAABB& receiverBounds,
                        RenderTexture** outMainLightShadowTexture);
    void RenderFinalPass(RenderTexture* cameraTarget, RenderTexture* lightBuffer, bool hdr, bool linearColorSpace);
};

PrePassRenderLoop* CreatePrePassRenderLoop();
void DeletePrePassRenderLoop(PrePassRenderLoop* loop);

// All four outputs are reset first; outMainLightShadowTexture is already a render-loop temporary.
void DoPrePassRenderLoop(PrePassRenderLoop* loop, RenderLoopContext& context, RenderObjectDataContainer& objects,
                         RenderObjectDataContainer& forwardFallback, RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormalsTexture,
                         RenderTexture*& outMainLightShadowTexture, bool* outDepthWasCopied, bool linearColorSpace);

// From the culling masks of the light manager's lights (masks of 0 skipped).
void CalculateLightingLayers(LightingLayers& out);
