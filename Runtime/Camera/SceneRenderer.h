#pragma once
// SceneRenderer: the BaseRenderer of a renderer component (class ID 25, "Renderer"), the only kind of
// renderer that keeps a node in the scene. It carries what the scene and LOD groups reach of the
// component: its node handle (-1 while it has no node) and the LOD group that lists it. The renderer
// component derives from a component and from this class; the scene tells it when its node moves
// (NotifySceneHandleChange), a LOD group sets and clears its group. Main thread only.

#include "Runtime/Camera/BaseRenderer.h"

class LODGroup;
namespace Nerin { class Component; }

class SceneRenderer : public BaseRenderer
{
public:
    explicit SceneRenderer(RendererType type) : BaseRenderer(type) {}

    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    // The scene moved this renderer's node to `handle`, or (-1) it removed the node.
    virtual void NotifySceneHandleChange(int handle) { m_SceneHandle = handle; }

    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }

    // The component behind the renderer: its instance ID names it in references, messages go through it.
    // Null for a renderer that stands alone (tools and tests).
    virtual Nerin::Component* GetRendererComponent() = 0;

protected:
    int m_SceneHandle = -1;
    LODGroup* m_LODGroup = nullptr;
};

// The renderer component with that instance ID when it is in memory (not loaded) or, with `load`, after
// loading it; null when there is none or the object is not a renderer (class 25).
SceneRenderer* FindSceneRenderer(int instanceID, bool load);
