#include "Runtime/Camera/NerinScene.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Nerin
{
namespace
{
    Scene* gScene = nullptr;
    ScenePVSSource s_PVSSource = nullptr;

    SceneRenderer* AsSceneRenderer(BaseRenderer* renderer)
    {
        // Only renderer components enter the node arrays (AddRenderer takes nothing else).
        return static_cast<SceneRenderer*>(renderer);
    }

    void NotifyHandle(BaseRenderer* renderer, SceneHandle handle)
    {
        if (renderer != nullptr)
            AsSceneRenderer(renderer)->NotifySceneHandleChange(handle);
    }
}

void SetScenePVSSource(ScenePVSSource source)
{
    s_PVSSource = source;
}

Scene::Scene()
    : m_IntermediateRenderers(kMemDynamicArray)
    , m_PendingRemoval(kMemDynamicArray)
    , m_RendererNodes(kMemDynamicArray)
    , m_BoundingBoxes(kMemDynamicArray)
    , m_VisibilityBits(kMemDynamicArray)
    , m_DirtyAABBList(kMemDynamicArray)
    , m_OcclusionQuery(nullptr)
    , m_GateStates(nullptr)
    , m_GateStateVector(nullptr, 0)
    , m_OcclusionData(nullptr)
    , m_OcclusionQueryFlags(1)
    , m_PreventAddRemoveRenderer(0)
    , m_RequestStaticPVSRebuild(false)
{
}

Scene::~Scene()
{
    ClearIntermediateRenderers();
    CleanupPVSNodesAndQuery();
    m_AnimationList.clear();
}

void Scene::InitializeClass()
{
    if (gScene == nullptr)
        gScene = NERIN_NEW(Scene, kMemRenderer)();
}

void Scene::CleanupClass()
{
    if (gScene != nullptr)
        NERIN_DELETE(gScene, kMemRenderer);
}

Scene& GetScene()
{
    return *gScene;
}

Scene* GetScenePtr()
{
    return gScene;
}

// ---------------------------------------------------------------------------------------------------------
// Nodes

SceneHandle Scene::AppendNode(BaseRenderer* renderer, uint32_t layer, const AABB& bounds)
{
    SceneNode node;
    node.renderer = renderer;
    node.layer = layer;
    const SceneHandle handle = SceneHandle(m_RendererNodes.size());
    m_RendererNodes.push_back(node);
    m_BoundingBoxes.push_back(bounds);
    m_VisibilityBits.push_back(uint8_t(0));
    return handle;
}

SceneHandle Scene::AddRenderer(SceneRenderer& renderer)
{
    if (m_PreventAddRemoveRenderer > 0)
        return kInvalidSceneHandle;
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    return AddRendererInternal(renderer, renderer.GetLayer(), bounds);
}

SceneHandle Scene::AddRendererInternal(SceneRenderer& renderer, int layer, const AABB& bounds)
{
    return AppendNode(&renderer, uint32_t(layer), bounds);
}

BaseRenderer* Scene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || size_t(handle) >= m_RendererNodes.size())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* renderer = m_RendererNodes[size_t(handle)].renderer;
    if (m_PreventAddRemoveRenderer > 0)
    {
        SceneNode& node = m_RendererNodes[size_t(handle)];
        if (!node.disable)
        {
            m_PendingRemoval.push_back(handle);
            node.disable = true;
        }
        return renderer;
    }
    RemoveRendererNow(handle);
    return renderer;
}

void Scene::RemoveRendererNow(SceneHandle handle)
{
    SceneNode& node = m_RendererNodes[size_t(handle)];
    // A node really removed is no longer awaiting removal.
    if (node.disable)
    {
        int* end = std::remove(m_PendingRemoval.begin(), m_PendingRemoval.end(), int(handle));
        m_PendingRemoval.resize_uninitialized(size_t(end - m_PendingRemoval.begin()));
    }
    if (handle < GetBakedObjectCount())
    {
        // The baked object keeps its slot as a placeholder.
        node.renderer = nullptr;
        node.dirtyAABB = false;
        node.disable = false;
        m_VisibilityBits[size_t(handle)] = 0;
        return;
    }
    const SceneHandle last = SceneHandle(m_RendererNodes.size()) - 1;
    if (handle != last && m_RendererNodes[size_t(last)].renderer != nullptr)
        MoveNode(last, handle);
    m_RendererNodes.pop_back();
    m_BoundingBoxes.pop_back();
    m_VisibilityBits.pop_back();
}

void Scene::RetargetPendingRemoval(SceneHandle from, SceneHandle to)
{
    for (int& pending : m_PendingRemoval)
        if (pending == from)
            pending = to;
}

void Scene::MoveNode(SceneHandle from, SceneHandle to)
{
    m_RendererNodes[size_t(to)] = m_RendererNodes[size_t(from)];
    m_BoundingBoxes[size_t(to)] = m_BoundingBoxes[size_t(from)];
    m_VisibilityBits[size_t(to)] = m_VisibilityBits[size_t(from)];
    const SceneNode& moved = m_RendererNodes[size_t(to)];
    if (moved.dirtyAABB)
        m_DirtyAABBList.push_back(to);
    // A node awaiting removal is followed by its pending entry, so that the deferred removal takes it.
    if (moved.disable)
        RetargetPendingRemoval(from, to);
    else
        NotifyHandle(moved.renderer, to);
}

void Scene::SwapNodes(SceneHandle a, SceneHandle b)
{
    std::swap(m_RendererNodes[size_t(a)], m_RendererNodes[size_t(b)]);
    std::swap(m_BoundingBoxes[size_t(a)], m_BoundingBoxes[size_t(b)]);
    std::swap(m_VisibilityBits[size_t(a)], m_VisibilityBits[size_t(b)]);
    const SceneNode& atA = m_RendererNodes[size_t(a)];
    const SceneNode& atB = m_RendererNodes[size_t(b)];
    // Either node may be awaiting removal: its pending entry follows it.
    if (atA.disable || atB.disable)
    {
        for (int& pending : m_PendingRemoval)
            pending = pending == a ? b : (pending == b ? a : pending);
    }
    if (atA.dirtyAABB)
        m_DirtyAABBList.push_back(a);
    if (atB.dirtyAABB)
        m_DirtyAABBList.push_back(b);
    if (!atA.disable)
        NotifyHandle(atA.renderer, a);
    if (!atB.disable)
        NotifyHandle(atB.renderer, b);
}

void Scene::SetPreventAddRemoveRenderer(bool prevent)
{
    m_PreventAddRemoveRenderer += prevent ? 1 : -1;
}

void Scene::SetDirtyAABB(SceneHandle handle)
{
    if (handle < 0 || size_t(handle) >= m_RendererNodes.size())
        return;
    SceneNode& node = m_RendererNodes[size_t(handle)];
    if (!node.dirtyAABB)
    {
        m_DirtyAABBList.push_back(handle);
        node.dirtyAABB = true;
    }
}

void Scene::RecalculateDirtyBounds()
{
    for (int handle : m_DirtyAABBList)
    {
        if (handle < 0 || size_t(handle) >= m_RendererNodes.size())
            continue;
        SceneNode& node = m_RendererNodes[size_t(handle)];
        // A node awaiting removal may name a renderer that is gone already.
        if (!node.dirtyAABB || node.renderer == nullptr || node.disable)
            continue;
        node.renderer->GetWorldAABB(m_BoundingBoxes[size_t(handle)]);
        node.dirtyAABB = false;
    }
    m_DirtyAABBList.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Deferred removals

void Scene::BeginCameraRender()
{
    if (m_RequestStaticPVSRebuild)
    {
        m_RequestStaticPVSRebuild = false;
        InitializePVS();
    }
}

void Scene::EndCameraRender()
{
    ApplyPendingRemovals();
}

void Scene::ApplyPendingRemovals()
{
    if (m_PendingRemoval.empty() || m_PreventAddRemoveRenderer > 0)
        return;
    // Highest first, so that the lower pending handles stay where they are.
    dynamic_array<int> pending(kMemDynamicArray);
    pending.swap(m_PendingRemoval);
    std::sort(pending.begin(), pending.end());
    for (size_t i = pending.size(); i-- > 0;)
    {
        const SceneHandle handle = pending[i];
        if (handle < 0 || size_t(handle) >= m_RendererNodes.size() || !m_RendererNodes[size_t(handle)].disable)
            continue;
        RemoveRendererNow(handle);
    }
    m_PendingRemoval.clear_dealloc();
}

// ---------------------------------------------------------------------------------------------------------
// Visibility

void Scene::NotifyVisible()
{
    SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < m_RendererNodes.size(); ++i)
    {
        if (m_VisibilityBits[i] != kVisibleThisFrame || m_RendererNodes[i].disable || m_RendererNodes[i].renderer == nullptr)
            continue;
        m_RendererNodes[i].renderer->RendererBecameVisible();
        m_VisibilityBits[i] |= kBecameVisibleSent;
    }
    SetPreventAddRemoveRenderer(false);
}

void Scene::NotifyInvisible()
{
    // Scripts answering OnBecameInvisible may enable or disable renderers: additions are refused and
    // removals deferred during the walk, and the removals are applied right after it.
    SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < m_RendererNodes.size(); ++i)
    {
        const uint8_t bits = m_VisibilityBits[i];
        const SceneNode& node = m_RendererNodes[i];
        if (bits == kVisiblePreviousFrame && node.renderer != nullptr && !node.disable)
            node.renderer->RendererBecameInvisible();
        m_VisibilityBits[i] = (bits & kVisibleThisFrame) ? uint8_t(kVisiblePreviousFrame) : uint8_t(0);
    }
    SetPreventAddRemoveRenderer(false);
    ApplyPendingRemovals();

    // Detach the list first and relink each animation as it is visited, so that animations joining or
    // leaving during the calls do not disturb the walk.
    List<SceneCulledAnimation> pending;
    pending.append(m_AnimationList);
    while (!pending.empty())
    {
        ListNode<SceneCulledAnimation>* node = pending.begin();
        SceneCulledAnimation* animation = node->GetData();
        m_AnimationList.push_back(*node);
        const bool seen = animation->m_SeenThisFrame;
        animation->m_SeenThisFrame = false;
        if (!seen)
            animation->SetVisibleBounds(false);
    }
}

void Scene::ResetVisibility()
{
    std::fill(m_VisibilityBits.begin(), m_VisibilityBits.end(), uint8_t(0));
}

void Scene::AddAnimation(SceneCulledAnimation& animation)
{
    animation.m_SeenThisFrame = false;
    animation.m_SceneNode.RemoveFromList();
    animation.m_SceneNode.InsertBefore(m_AnimationList.begin());
}

// ---------------------------------------------------------------------------------------------------------
// One-frame renderers

void Scene::ClearIntermediateRenderers()
{
    ClearIntermediateRendererList(m_IntermediateRenderers, 0);
}

// ---------------------------------------------------------------------------------------------------------
// Occlusion binding

int Scene::GetBakedObjectCount() const
{
    return m_OcclusionData != nullptr ? std::max(m_OcclusionData->GetObjectCount(), 0) : 0;
}

void Scene::CleanupPVSAndRequestRebuild()
{
    CleanupPVSNodesAndQuery();
    m_RequestStaticPVSRebuild = true;
}

void Scene::CleanupPVSNodesAndQuery()
{
    m_OcclusionData = nullptr;
    if (m_OcclusionQuery != nullptr)
    {
        GetOcclusionKit().DestroyQuery(m_OcclusionQuery);
        m_OcclusionQuery = nullptr;
    }
    if (m_GateStates != nullptr)
    {
        NERIN_FREE(kMemRenderer, m_GateStates);
        m_GateStates = nullptr;
    }
    m_GateStateVector = OcclusionGateStates(nullptr, 0);
    m_OcclusionQueryFlags = 1;

    for (SceneNode& node : m_RendererNodes)
        node.occlusionIndex = -1;
    // Removing a placeholder may move another placeholder into its slot: look at the slot again.
    for (size_t i = 0; i < m_RendererNodes.size();)
    {
        if (m_RendererNodes[i].renderer == nullptr)
            RemoveRendererNow(SceneHandle(i));
        else
            ++i;
    }
}

void Scene::InitializePVS()
{
    RecalculateDirtyBounds();
    CleanupPVSNodesAndQuery();

    ScenePVSData source;
    if (s_PVSSource == nullptr || !s_PVSSource(source) || source.data == nullptr)
        return;
    OcclusionData& data = *source.data;
    m_OcclusionData = &data;
    m_OcclusionQueryFlags = source.queryMode;

    const int objectCount = std::max(data.GetObjectCount(), 0);
    for (int i = 0; i < objectCount; ++i)
    {
        // User IDs index the renderer array. Compared as unsigned, a negative one is out of range like a
        // large one; such an object binds no renderer and keeps its slot as a placeholder.
        const uint32_t userID = uint32_t(data.GetObjectUserID(i));
        SceneRenderer* renderer = userID < source.objectCount ? FindSceneRenderer(source.objectInstanceIDs[userID], false) : nullptr;
        SceneHandle handle = kInvalidSceneHandle;
        if (renderer != nullptr)
        {
            const SceneHandle own = renderer->GetSceneHandle();
            if (own >= 0 && size_t(own) < m_RendererNodes.size() && m_RendererNodes[size_t(own)].renderer == renderer &&
                m_RendererNodes[size_t(own)].occlusionIndex == -1)
                handle = own;
        }
        if (handle == kInvalidSceneHandle)
            handle = AppendNode(nullptr, 0, AABB::zero);
        m_RendererNodes[size_t(handle)].occlusionIndex = i;
    }

    // Put baked object i at node i. Each swap settles one node for good, so the walk ends.
    for (size_t p = 0; p < m_RendererNodes.size(); ++p)
    {
        for (;;)
        {
            const int32_t q = m_RendererNodes[p].occlusionIndex;
            if (q == -1 || size_t(q) == p)
                break;
            SwapNodes(SceneHandle(p), SceneHandle(q));
        }
    }

    m_OcclusionQuery = GetOcclusionKit().CreateQuery(data);
    if (m_OcclusionQuery == nullptr)
    {
        // Data the kit cannot query binds nothing: culling stays with the planes.
        CleanupPVSNodesAndQuery();
        return;
    }

    const int gateCount = std::max(data.GetGateCount(), 0);
    if (gateCount == 0 || source.portalCount == 0)
        return;
    const size_t stateBytes = data.GetGateStateSize();
    m_GateStates = static_cast<uint8_t*>(NERIN_MALLOC(kMemRenderer, stateBytes));
    std::memset(m_GateStates, 0, stateBytes);
    m_GateStateVector = OcclusionGateStates(m_GateStates, stateBytes);
    m_OcclusionQuery->SetGateStates(&m_GateStateVector);
    for (int gate = 0; gate < gateCount; ++gate)
    {
        // Gate user IDs follow the object user IDs; one below them is no gate of this level.
        const uint32_t portalIndex = uint32_t(data.GetGateUserID(gate)) - uint32_t(source.objectCount);
        if (portalIndex >= source.portalCount)
            continue;
        Object* object = Object::IDToPointerNoThreadCheck(source.portalInstanceIDs[portalIndex]);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(OcclusionPortal)))
            continue;
        if (SceneOcclusionPortal* portal = dynamic_cast<SceneOcclusionPortal*>(object))
        {
            portal->SetPortalIndex(gate);
            m_GateStateVector.SetState(gate, portal->CalculatePortalEnabled());
        }
    }
}

void Scene::SetOcclusionPortalEnabled(unsigned gate, bool open)
{
    if (m_OcclusionQuery == nullptr || m_GateStates == nullptr || m_OcclusionData == nullptr)
        return;
    if (gate >= unsigned(std::max(m_OcclusionData->GetGateCount(), 0)))
    {
        ErrorString("Invalid portal index");
        return;
    }
    m_GateStateVector.SetState(int(gate), open);
}
}
