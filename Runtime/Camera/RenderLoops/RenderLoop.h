#pragma once
// The render loop driver. Every camera owns one RenderLoop (made through ICameraRenderLoops). A render
// turns the camera's visible nodes into one RenderObjectData per drawn material slot, split at render
// queue 2500 into an opaque and a transparent list, and draws in a fixed order: the opaque list through
// the forward, vertex-lit or deferred loop (objects without deferred passes then forward), the skybox, the image filters
// that run after opaque objects, then the transparent list. The lists and the sub-loops' arrays keep
// their storage from render to render, so a steady scene renders without allocation here. Records point
// into the camera's visible-node list and at materials and shaders: valid until the camera culls again.
// Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class RenderTexture;
class Shader;
class Texture;
class ForwardShaderRenderLoop;
class PrePassRenderLoop;
class ForwardVertexRenderLoop;
namespace Nerin { class Material; }

// Opaque objects have queues up to this one, transparent objects above it.
const int kQueueIndexMinTransparent = 2500;

// One material slot of one visible renderer, queued for drawing.
struct RenderObjectData
{
    Nerin::Material* material;  // never null: the default material stands in
    int16_t renderQueue;
    uint16_t subsetIndex;
    int16_t subShaderIndex;  // -1: the sub-loop picks by the kinds of passes
    uint16_t materialSlot;
    uint16_t lightmapIndex;  // 255: none
    int32_t staticBatchIndex;
    float sortDistance;  // larger is nearer
    float viewDepth;
    VisibleNode* visibleNode;
    Shader* shader;  // the replacement shader when one is in use, else the material's
};
typedef dynamic_array<RenderObjectData> RenderObjectDataContainer;

// What the sub-loops know of the camera render in progress.
class RenderLoopContext
{
public:
    Camera* m_Camera = nullptr;
    ShadowCullData* m_ShadowCullData = nullptr;
    Matrix4x4f m_WorldToCamera;
    Rectf m_RenderRect;
    Vector3f m_CameraPosition;
    bool m_OrthographicSorting = false;
    bool m_SkipRenderables = false;
    bool m_ShaderReplacement = false;
    int32_t m_QueueRangeStart = 0;
    int32_t m_QueueRangeEnd = 0;
    class RenderLoop* m_Owner = nullptr;
};

class RenderLoop : public RenderLoopContext
{
public:
    explicit RenderLoop(Camera& camera);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    // Fills the context for a new render and empties the lists (capacity kept).
    void PrepareFrame(bool skipRenderables, bool shaderReplacement);

    ShadowCullData m_ShadowCullDataStorage;
    RenderObjectDataContainer m_OpaqueObjects;
    RenderObjectDataContainer m_TransparentObjects;
    ImageFilters m_ImageFilters;
    PrePassRenderLoop* m_PrePassLoop;
    ForwardShaderRenderLoop* m_ForwardLoop;
    ForwardVertexRenderLoop* m_VertexLoop;
    static const int kMaxTempBuffers = 8;
    RenderTexture* m_TempBuffers[kMaxTempBuffers];
    int32_t m_TempBufferCount;
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DeleteRenderLoop(RenderLoop* loop);

// Appends one record per drawn slot of every visible node to the opaque or transparent list (the
// driver's list building, also used by tests).
void BuildRenderObjectLists(RenderLoop& loop, VisibleNodes& nodes, Shader* replacement, const std::string& tag);
// renderingPath: 0 vertex-lit, 1 forward, 2 deferred.
void DoRenderLoop(RenderLoop& loop, int renderingPath, VisibleNodes& nodes, bool skipRenderables, Shader* replacement,
                  const std::string& tag);
ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop);
void RenderImageFilters(RenderLoop& loop, Texture* targetTexture, bool afterOpaque);
// Draws what the deferred loop left out into the camera's depth textures; nothing without them.
// depthHasOwnBuffer: the depth texture has a depth buffer of its own.
void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                               RenderObjectDataContainer& objects, bool depthHasOwnBuffer, bool skipDepthTexture, bool afterOpaque);
// A temporary texture taken during this camera render; at most 8 between two clean-ups.
void AddRenderLoopTempBuffer(RenderLoop* loop, RenderTexture* texture);
void CleanupAfterRenderLoop(RenderLoop& loop);

// The process-wide flag raised while a loop submits object draws.
void StartRenderLoop();
void EndRenderLoop();
bool IsInsideRenderLoop();
