#pragma once
// What the script runtime, render textures and grab passes ask of the render manager. A behaviour whose
// script has OnRenderObject links its node at the end of the manager's list when it is added to the
// managers (it unlinks the node itself when it is removed), and the manager calls it back after each
// camera's scene. Render textures read the window rectangle and the camera being rendered. While no
// render manager is installed nothing is linked or called, there is no window rectangle to follow and
// no camera is current. Main thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class Behaviour;
template<class T>
class ListNode;

// The camera being rendered, as render textures and grab passes see it.
struct CurrentCameraView
{
    Rectf pixelRect;            // the camera's pixel rectangle (origin at the target's bottom left)
    int renderViewport[4] = {}; // the rectangle rendered into, in whole pixels: x, y, width, height
    Matrix4x4f projection;
    bool hdr = false;
};

class IRenderManager
{
public:
    virtual ~IRenderManager() {}
    virtual void AddOnRenderObject(ListNode<Behaviour>& node) = 0;
    // The window rectangle in pixels.
    virtual const Rectf& GetWindowRect() const = 0;
    // Sets the device's viewport to the window rectangle in whole pixels, flipped for devices whose
    // screen origin is at the top.
    virtual void ApplyWindowViewport() = 0;
    // False, and out untouched, when no camera is being rendered.
    virtual bool GetCurrentCameraView(CurrentCameraView& out) const = 0;
};

IRenderManager* GetIRenderManager();
void SetIRenderManager(IRenderManager* manager);
