#include "Runtime/Camera/RenderLayers/GUIElement.h"

#include "Runtime/Camera/RenderLayers/GUILayer.h"

NERIN_IMPLEMENT_ABSTRACT_CLASS(GUIElement, nullptr, nullptr, nullptr)

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

GUIElement::~GUIElement() {}

void GUIElement::AddToManager()
{
    if (GUILayer::ms_GUIElements != nullptr)
        GUILayer::ms_GUIElements->add_delayed(this);
}

void GUIElement::RemoveFromManager()
{
    if (GUILayer::ms_GUIElements != nullptr)
        GUILayer::ms_GUIElements->remove_delayed(this);
}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraRect)
{
    const Rectf s = GetScreenRect(cameraRect);
    return s.x <= point.x && point.x < s.x + s.width && s.y <= point.y && point.y < s.y + s.height;
}
