#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include <algorithm>
#include <limits>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderManager.h"

namespace
{
const uint32_t kIgnoreRaycastLayerMask = 1u << 2;

float GUIElementDepth(const GUIElement& element)
{
    const Transform* transform = element.QueryTransform();
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0F;
}

bool GUIElementOnLayers(const GUIElement& element, uint32_t mask)
{
    const Nerin::GameObject* go = element.GetGameObjectPtr();
    return go != nullptr && (mask & go->GetLayerMask()) != 0;
}

bool SortGUIByDepth(const GUIElement* a, const GUIElement* b)
{
    return GUIElementDepth(*a) < GUIElementDepth(*b);
}
}

NERIN_IMPLEMENT_CLASS(GUILayer, &GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass)

GUILayer::GUIElements* GUILayer::ms_GUIElements = nullptr;

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

GUILayer::~GUILayer() {}

void GUILayer::InitializeClass()
{
    if (ms_GUIElements == nullptr)
        ms_GUIElements = NERIN_NEW(GUIElements, kMemRenderer)();
}

void GUILayer::CleanupClass()
{
    if (ms_GUIElements != nullptr)
        NERIN_DELETE(ms_GUIElements, kMemRenderer);
    ms_GUIElements = nullptr;
}

Camera* GUILayer::GetLayerCamera() const
{
    Nerin::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<Camera>() : nullptr;
}

void GUILayer::RenderGUILayer()
{
    if (ms_GUIElements == nullptr)
        return;
    ms_GUIElements->apply_delayed();
    if (ms_GUIElements->empty())
        return;
    Camera* camera = GetLayerCamera();
    if (camera == nullptr)
        return;

    std::vector<GUIElement*, stl_allocator<GUIElement*, kMemSTLTempId>> elements;
    elements.reserve(ms_GUIElements->size());
    for (const PPtr<GUIElement>& reference : *ms_GUIElements)
        if (GUIElement* element = reference)
            elements.push_back(element);
    std::sort(elements.begin(), elements.end(), &SortGUIByDepth);

    const uint32_t cullingMask = camera->GetCullingMask();
    const Rectf cameraRect = camera->GetCameraRect(true);
    for (GUIElement* element : elements)
        if (GUIElementOnLayers(*element, cullingMask))
            element->RenderGUIElement(cameraRect);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Camera* camera = GetLayerCamera();
    if (camera == nullptr || ms_GUIElements == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, camera->GetNear()));
    if (!(v.x >= 0.0F && v.x < 1.0F && v.y >= 0.0F && v.y < 1.0F))
        return nullptr;

    const Rectf cameraRect = camera->GetCameraRect(true);
    RenderManager* manager = GetRenderManagerPtr();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    const Vector2f q(v.x * window.width, v.y * window.height);
    const uint32_t mask = camera->GetCullingMask() & ~kIgnoreRaycastLayerMask;

    GUIElement* best = nullptr;
    float bestDepth = -std::numeric_limits<float>::infinity();
    for (const PPtr<GUIElement>& reference : *ms_GUIElements)
    {
        GUIElement* element = reference;
        if (element == nullptr || !GUIElementOnLayers(*element, mask))
            continue;
        if (!element->HitTest(q, cameraRect))
            continue;
        const float depth = GUIElementDepth(*element);
        if (depth > bestDepth)
        {
            best = element;
            bestDepth = depth;
        }
    }
    return best;
}
