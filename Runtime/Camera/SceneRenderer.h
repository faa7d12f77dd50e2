#pragma once
// SceneRenderer: the BaseRenderer of a renderer component (class ID 25, "Renderer"), the only kind of
// renderer that keeps a node in the scene. It carries what the scene and LOD groups reach of the
// component: its node handle (-1 while it has no node) and the LOD group that lists it. The renderer
// component derives from a component and from this class; the scene tells it when its node moves
// (NotifySceneHandleChange), a LOD group sets and clears its group.
//
// It also carries the renderer's link in the per-frame update list: a renderer that needs its scene node
// added, removed or refreshed links itself (UpdateManagerState), and the render manager's
// UpdateAllRenderers calls UpdateRenderer once on each linked renderer, unlinking it first. A renderer
// linked during the pass waits for the next one. Main thread only.

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Camera/BaseRenderer.h"

class LODGroup;
namespace Nerin { class Component; }

class SceneRenderer : public BaseRenderer
{
public:
    explicit SceneRenderer(RendererType type) : BaseRenderer(type), m_RenderersListNode(this) {}

    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    // The scene moved this renderer's node to `handle`, or (-1) it removed the node.
    virtual void NotifySceneHandleChange(int handle) { m_SceneHandle = handle; }

    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

    // The component behind the renderer: its instance ID names it in references, messages go through it.
    // Null for a renderer that stands alone (tools and tests).
    virtual Nerin::Component* GetRendererComponent() = 0;

    // The per-frame refresh of a linked renderer (the list has unlinked it already). It may link any
    // renderer, itself included, but must not unlink or destroy another.
    virtual void UpdateRenderer() {}
    // needsUpdate: link at the front of the update list unless linked; otherwise unlink.
    void UpdateManagerState(bool needsUpdate);
    bool IsInUpdateList() const { return m_RenderersListNode.IsInList(); }
    // The pass over the update list; RenderManager::UpdateAllRenderers runs it.
    static void UpdateAllRenderersInternal();
    // Renderers linked now.
    static size_t GetUpdateListLength();

protected:
    int m_SceneHandle = -1;
    LODGroup* m_LODGroup = nullptr;
    // Unlinks itself when the renderer is destroyed.
    ListNode<SceneRenderer> m_RenderersListNode;
};

// The renderer component with that instance ID when it is in memory (not loaded) or, with `load`, after
// loading it; null when there is none or the object is not a renderer (class 25).
SceneRenderer* FindSceneRenderer(int instanceID, bool load);
