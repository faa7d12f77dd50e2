#include "Runtime/Camera/Culler.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Nerin
{
int gDebugLocked = 0;

Culler::Culler() : m_VisibleNodes(nullptr), m_WillRenderObjectList(kMemSTL), m_VisibleHandles(kMemSTL), m_IsCulling(false) {}

void Culler::SetLocked(bool locked)
{
    gDebugLocked += locked ? 1 : -1;
}

bool Culler::IsVisibleCallback(void* userData, const SceneNode& node, const AABB&)
{
    Culler& culler = *static_cast<Culler*>(userData);
    int handle = -1;
    if (!node.isIntermediate)
    {
        handle = int(&node - &GetScene().GetRendererNode(0));
        if (node.needsWillRenderObject)
            culler.m_WillRenderObjectList.push_back(handle);
    }
    VisibleNode& visible = culler.m_VisibleNodes->push_back();
    visible = VisibleNode();
    visible.renderer = node.renderer;
    LODGroupManager* lod = GetLODGroupManagerPtr();
    visible.lodFade = lod != nullptr ? lod->CalculateLODFade(node.lodGroup, node.lodIndexMask) : 0.999F;
    culler.m_VisibleHandles.push_back(handle);
    return true;
}

void Culler::Cull(const CullingParameters& parameters, IntermediateRendererList* cameraRenderers, VisibleNodes& output)
{
    if (m_IsCulling)
    {
        ErrorString("Recursive culling with the same camera is not possible");
        return;
    }
    Scene* scene = GetScenePtr();
    if (scene == nullptr)
        return;
    ++gDebugLocked;
    m_IsCulling = true;
    m_VisibleNodes = &output;
    m_WillRenderObjectList.clear();
    m_VisibleHandles.clear();
    const size_t first = output.size();

    if (parameters.cullingMask != 0)
        scene->Cull(parameters, &Culler::IsVisibleCallback, this, cameraRenderers);

    scene->SetPreventAddRemoveRenderer(true);
    for (size_t i = 0; i < m_WillRenderObjectList.size(); ++i)
    {
        const SceneNode& node = scene->GetRendererNode(m_WillRenderObjectList[i]);
        // A renderer removed meanwhile (its node is disabled) may be gone already.
        if (node.disable || node.renderer == nullptr)
            continue;
        if (Nerin::Component* component = static_cast<SceneRenderer*>(node.renderer)->GetRendererComponent())
        {
            MessageData data;
            component->SendMessageAny(kOnWillRenderObject, data);
        }
    }
    scene->SetPreventAddRemoveRenderer(false);

    // Placements are copied after the callbacks, so that what OnWillRenderObject moved is drawn; renderers
    // removed during the cull are left out.
    size_t kept = first;
    for (size_t i = first; i < output.size(); ++i)
    {
        const int handle = m_VisibleHandles[i - first];
        if (handle >= 0 && scene->GetRendererNode(handle).disable)
            continue;
        VisibleNode& node = output[kept++];
        node = output[i];
        BaseRenderer* renderer = node.renderer;
        renderer->RefreshTransformInfoIfDirty();
        static_cast<TransformInfo&>(node) = renderer->m_TransformInfo;
    }
    output.resize_uninitialized(kept);

    m_IsCulling = false;
    --gDebugLocked;
}
}
