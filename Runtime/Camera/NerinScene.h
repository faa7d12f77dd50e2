#pragma once
// Nerin::Scene: the single registry of everything culling can draw. Each renderer component that is
// enabled, visible and on an active game object holds one node; node, world bounds and visibility byte
// live in three parallel arrays indexed by the node's SceneHandle, so the cull's inner loops walk
// contiguous bounds. Removal moves the last node into the hole and tells its renderer the new handle.
// The scene also keeps the scene-wide one-frame renderers, the legacy animations culled by their bounds
// and the binding of its nodes to the level's baked occlusion data: while data with N baked objects is
// bound, nodes 0..N-1 are those objects in baked order (placeholder nodes without a renderer stand in
// for objects whose renderer is absent) and every other renderer follows.
//
// Re-entrancy, not locks, protects the arrays: while script code runs inside a cull (OnWillRenderObject,
// the became-visible notifications) additions are refused and removals deferred; deferred removals are
// applied after each camera, and their recorded handles follow the nodes through every later move.
// Bounds are refreshed lazily through a dirty list. Main thread only.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/OcclusionKit/OcclusionKit.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class SceneRenderer;
class IntermediateRenderer;

// A list of one-frame renderers; it owns them.
typedef dynamic_array<IntermediateRenderer*> IntermediateRendererList;

namespace Nerin
{
typedef int SceneHandle;
const SceneHandle kInvalidSceneHandle = -1;

struct SceneNode
{
    // Null for a placeholder node.
    BaseRenderer* renderer = nullptr;
    uint32_t layer = 0;
    // The baked object this node is bound to; -1 none.
    int32_t occlusionIndex = -1;
    // The renderer's LOD group in the LOD group manager; 0 none.
    uint32_t lodGroup = 0;
    // Bit i: LOD level i of that group lists the renderer.
    uint32_t lodIndexMask = 0;
    bool isIntermediate = false;
    bool needsWillRenderObject = false;
    // The stored bounds are out of date; the handle is in the dirty list.
    bool dirtyAABB = false;
    // Removed while removals were deferred; culling ignores it.
    bool disable = false;
};

// Bits of a node's visibility byte.
enum SceneVisibility : uint8_t
{
    kVisibleThisFrame = 1,
    kVisiblePreviousFrame = 2,
    kBecameVisibleSent = 4
};

// Called for each node that passed every test; returns whether it counts as visible.
typedef bool (*CullCallback)(void* userData, const SceneNode& node, const AABB& bounds);

// A legacy animation culled by its bounds: the animation component derives from this and joins the
// scene's list with AddAnimation; it unlinks itself (m_SceneNode) when it stops being culled so.
class SceneCulledAnimation
{
public:
    virtual ~SceneCulledAnimation() {}
    // Culling bounds in world space.
    virtual void GetWorldAABB(AABB& out) = 0;
    // true: a cull of this frame saw the bounds; false: none did.
    virtual void SetVisibleBounds(bool visible) = 0;
    // The layer of the animation's game object.
    virtual uint32_t GetCullingLayer() const = 0;

    ListNode<SceneCulledAnimation> m_SceneNode{this};
    bool m_SeenThisFrame = false;
};

// The level's baked occlusion data as its scene settings hold it; all borrowed from them. Object user
// IDs index objectInstanceIDs; gate g carries user ID objectCount + g and is portal g.
struct ScenePVSData
{
    OcclusionData* data = nullptr;
    uint32_t queryMode = 1;
    const int* objectInstanceIDs = nullptr;
    size_t objectCount = 0;
    const int* portalInstanceIDs = nullptr;
    size_t portalCount = 0;
};
// Fills `out` with the current level's data; false when there is none. The scene settings install it;
// none installed: no level has occlusion data.
typedef bool (*ScenePVSSource)(ScenePVSData& out);
void SetScenePVSSource(ScenePVSSource source);

// An occlusion portal (class 41) as the scene binds it to a gate.
class SceneOcclusionPortal
{
public:
    virtual ~SceneOcclusionPortal() {}
    virtual void SetPortalIndex(int gate) = 0;
    virtual bool CalculatePortalEnabled() const = 0;
};

class Scene
{
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Create and destroy the single scene.
    static void InitializeClass();
    static void CleanupClass();

    // Appends a node with the renderer's world bounds and layer; -1 (nothing stored) while additions
    // are prevented. The caller stores the handle in the renderer.
    SceneHandle AddRenderer(SceneRenderer& renderer);
    // Appends without the prevention check.
    SceneHandle AddRendererInternal(SceneRenderer& renderer, int layer, const AABB& bounds);
    // The node's renderer; null (logged) for a handle outside the arrays. While removals are deferred the
    // node is only disabled and its handle queued; the caller treats the renderer as removed either way.
    BaseRenderer* RemoveRenderer(SceneHandle handle);
    // true raises, false lowers the prevention count.
    void SetPreventAddRemoveRenderer(bool prevent);
    bool IsPreventAddRemoveRenderer() const { return m_PreventAddRemoveRenderer > 0; }

    // The owner's in-place writes: queue the node's bounds for refresh.
    void SetDirtyAABB(SceneHandle handle);
    void RecalculateDirtyBounds();

    // Visibility notifications: became-visible after each cull, became-invisible (and the closing of the
    // previous frame) at the start of every rendered frame.
    void NotifyVisible();
    void NotifyInvisible();
    void ResetVisibility();

    void AddAnimation(SceneCulledAnimation& animation);

    // Bracket each on-screen camera: the first rebuilds a requested occlusion binding, the second
    // applies deferred removals.
    void BeginCameraRender();
    void EndCameraRender();
    // Applies the deferred removals now (after the off-screen cameras too).
    void ApplyPendingRemovals();

    // Occlusion binding.
    void CleanupPVSAndRequestRebuild();
    void CleanupPVSNodesAndQuery();
    void InitializePVS();
    void SetOcclusionPortalEnabled(unsigned gate, bool open);
    OcclusionQuery* GetOcclusionQuery() const { return m_OcclusionQuery; }
    // The bound data (borrowed from the scene settings); null without a binding.
    const OcclusionData* GetOcclusionData() const { return m_OcclusionData; }
    bool IsPVSRebuildRequested() const { return m_RequestStaticPVSRebuild; }
    // The number of baked objects bound (nodes 0 to it - 1); 0 without bound data.
    int GetBakedObjectCount() const;

    // One-frame renderers drawn by every camera; the list owns them.
    IntermediateRendererList& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers();

    // Culling (NerinSceneCulling.cpp). Cull sets the parameters' LOD masks and occlusion region for its
    // duration, culls the nodes, the bounds-culled animations and the one-frame renderers (the scene's,
    // then the given camera list), and sends became-visible.
    void Cull(const CullingParameters& parameters, CullCallback callback, void* userData, IntermediateRendererList* cameraRenderers);
    // The node pass of Cull; a region it allocates stays in the parameters for Cull to free.
    void CullList(CullCallback callback, void* userData, const CullingParameters& parameters);
    bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters) const;
    // Whether the bounds lie beyond the layer's distance.
    static bool IsLayerDistanceCulled(uint32_t layer, const AABB& bounds, const CullingParameters& parameters);
    void CullIntermediateObjects(CullCallback callback, void* userData, IntermediateRendererList& renderers,
                                 const CullingParameters& parameters);

    // Direct access to a node's parts, for their owners and culling.
    size_t GetRendererNodeCount() const { return m_RendererNodes.size(); }
    SceneNode& GetRendererNode(SceneHandle handle) { return m_RendererNodes[size_t(handle)]; }
    const SceneNode& GetRendererNode(SceneHandle handle) const { return m_RendererNodes[size_t(handle)]; }
    AABB& GetRendererAABB(SceneHandle handle) { return m_BoundingBoxes[size_t(handle)]; }
    uint8_t& GetVisibilityBits(SceneHandle handle) { return m_VisibilityBits[size_t(handle)]; }
    size_t GetPendingRemovalCount() const { return m_PendingRemoval.size(); }

private:
    void RemoveRendererNow(SceneHandle handle);
    void MoveNode(SceneHandle from, SceneHandle to);
    void SwapNodes(SceneHandle a, SceneHandle b);
    void RetargetPendingRemoval(SceneHandle from, SceneHandle to);
    SceneHandle AppendNode(BaseRenderer* renderer, uint32_t layer, const AABB& bounds);

    IntermediateRendererList m_IntermediateRenderers;
    dynamic_array<int> m_PendingRemoval;
    dynamic_array<SceneNode> m_RendererNodes;
    dynamic_array<AABB> m_BoundingBoxes;
    dynamic_array<uint8_t> m_VisibilityBits;
    dynamic_array<int> m_DirtyAABBList;
    List<SceneCulledAnimation> m_AnimationList;
    OcclusionQuery* m_OcclusionQuery;
    uint8_t* m_GateStates;
    OcclusionGateStates m_GateStateVector;
    OcclusionData* m_OcclusionData;
    uint32_t m_OcclusionQueryFlags;
    int m_PreventAddRemoveRenderer;
    bool m_RequestStaticPVSRebuild;
    // The node pass's two handle lists for scenes too large for the stack; in use during a pass.
    dynamic_array<int> m_CullScratch[2];
    bool m_CullScratchInUse[2] = {false, false};
};

Scene& GetScene();
// Null before InitializeClass and after CleanupClass.
Scene* GetScenePtr();

// The box test of a cull: the occlusion region's when the cull has one, else the culling planes.
bool IsAABBFrustumAndOcclusionVisible(const CullingParameters& parameters, const AABB& bounds);
// Describes the parameters' camera to the occlusion kit (planes from entry 6 on are extra clip planes).
void ExtractOcclusionCameraFromCullingParameters(const CullingParameters& parameters, OcclusionCamera& camera);
}
