#pragma once
// What the script runtime, render textures, grab passes and screenshots ask of the render manager. A
// behaviour whose script has OnRenderObject links its node at the end of the manager's list when it is
// added to the managers (it unlinks the node itself when it is removed), and the manager calls it back
// after each camera's scene. Render textures read the window's origin and the camera being rendered, as
// plain numbers. A super-sized screenshot renders the cameras several times with their projections
// shifted by a fraction of a pixel, between a begin that saves what the samples change and an end that
// restores it. The screen manager hands its drawing area over whenever it changes. While no render manager
// is installed nothing is linked, called, rendered, shifted or resized, the window lies at the origin and
// no camera is current. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class Behaviour;
template<class T>
class ListNode;

// The camera being rendered, as render textures and grab passes see it.
struct CurrentCameraView
{
    float pixelRect[4] = {};    // the camera's pixel rectangle: x, y, width, height (origin bottom left)
    int renderViewport[4] = {}; // the rectangle rendered into, in whole pixels: x, y, width, height
    float projection[16] = {};  // the projection matrix, column-major
    bool hdr = false;
};

class IRenderManager
{
public:
    virtual ~IRenderManager() {}
    virtual void AddOnRenderObject(ListNode<Behaviour>& node) = 0;
    // The bottom-left corner of the window rectangle, in pixels.
    virtual void GetWindowOrigin(float& x, float& y) const = 0;
    // Sets the device's viewport to the window rectangle in whole pixels, flipped for devices whose
    // screen origin is at the top.
    virtual void ApplyWindowViewport() = 0;
    // False, and out untouched, when no camera is being rendered.
    virtual bool GetCurrentCameraView(CurrentCameraView& out) const = 0;
    // The rectangle cameras render into, in pixels; empty where the manager has no window.
    virtual void GetWindowRect(float& x, float& y, float& width, float& height) const
    {
        GetWindowOrigin(x, y);
        width = 0.0F;
        height = 0.0F;
    }
    // The screen's drawing area changed (a new window or drawable, batch mode's screen): cameras render
    // into the rectangle, in pixels, from now on.
    virtual void SetWindowRect(float, float, float, float) {}
    // Saves each on-screen camera's viewport rectangle.
    virtual void BeginShiftedRendering() {}
    // Renders every saved camera with its projection shifted by (offsetX, offsetY) pixels.
    virtual void RenderShifted(float, float) {}
    // Gives the surviving cameras their viewports and implicit projections back.
    virtual void EndShiftedRendering() {}
};

NERIN_SERVICE_ACCESSORS(IRenderManager);
