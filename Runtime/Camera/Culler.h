#pragma once
// Nerin::Culler: one camera's cull. It runs the scene's cull with a callback that records every visible
// renderer, then sends OnWillRenderObject to the renderers whose game object handles it (with additions
// and removals of renderers held back meanwhile), then copies each visible renderer's placement into the
// output, so that moves made by OnWillRenderObject are drawn. A culler cannot be re-entered while its cull
// runs (a script culling the same camera from OnWillRenderObject); different cameras may nest. Each camera
// owns one, made on first use. Main thread only.

#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Utilities/dynamic_array.h"

typedef dynamic_array<VisibleNode> VisibleNodes;

namespace Nerin
{
// Raised by SetLocked around each cull and render of a camera.
extern int gDebugLocked;

class Culler
{
public:
    Culler();

    // Appends the camera's visible renderers to `output` (the caller empties it first). `cameraRenderers`
    // are the camera's own one-frame renderers, or null.
    void Cull(const CullingParameters& parameters, IntermediateRendererList* cameraRenderers, VisibleNodes& output);
    static void SetLocked(bool locked);
    // The cull callback: records the node and its LOD fade; always visible.
    static bool IsVisibleCallback(void* culler, const SceneNode& node, const AABB& bounds);
    bool IsCulling() const { return m_IsCulling; }

private:
    VisibleNodes* m_VisibleNodes;
    // Scene handles of the visible renderers that get OnWillRenderObject, and of every node this cull
    // appended to the output (-1 for one-frame renderers).
    dynamic_array<int> m_WillRenderObjectList;
    dynamic_array<int> m_VisibleHandles;
    bool m_IsCulling;
};
}
