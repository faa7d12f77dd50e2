#pragma once
// GUIElement (class 133, abstract): a component placed by its transform in a camera's viewport instead
// of the 3D scene. While enabled and active an element is in the GUI layers' registry (GUILayer.h); it
// enters and leaves it through the registry's queue, which the next GUI layer render applies. Every
// camera with an enabled GUILayer whose culling mask holds the element's layer draws it. An element sets
// up and restores its own device state. Main thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIElement : public Behaviour
{
    NERIN_DECLARE_OBJECT(GUIElement, Behaviour)
public:
    GUIElement(MemLabelId label, ObjectCreationMode mode);
    ~GUIElement() override;

    // Queue (add, this) and (remove, this) in the registry.
    void AddToManager() override;
    void RemoveFromManager() override;

    // Draws the element for a camera whose pixel rectangle within its target (origin at the target's
    // lower left corner) is cameraRect.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in pixels, y up, for that camera rectangle.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

    // True when the point lies in GetScreenRect(cameraRect): left and bottom edges inside, right and
    // top edges outside.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);
};

void RegisterClass_GUIElement();
