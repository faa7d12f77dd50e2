#pragma once
// What cameras and mouse picking ask of the screen-space GUI elements. A camera whose game object has an
// enabled GUILayer (class 92, found with QueryComponentImplementation, derived classes included) hands
// that layer to RenderGUILayer as the last step of its render; the layer draws the registered GUI
// elements on the camera's culling layers, back to front, in the camera's pixel rectangle, and sets up
// and restores its own device state. Picking asks the same layer which element lies under a screen
// point. A layer whose game object has no Camera draws nothing and hits nothing. While none is installed
// no GUI element is drawn and nothing is hit. Main thread only.

#include "Runtime/Utilities/ServiceSlot.h"

class Behaviour;
class Camera;
class Vector2f;

class IGUILayers
{
public:
    virtual ~IGUILayers() {}
    // Applies the registry's queued additions and removals, then draws for guiLayer's camera.
    virtual void RenderGUILayer(Behaviour& guiLayer) = 0;
    // The topmost GUIElement (class 133) under a point in window pixels (origin bottom left) seen through
    // guiLayer's camera, or null. Layer 2 ("Ignore Raycast") is never hit; the queue is not applied.
    virtual Behaviour* HitTestGUILayer(Behaviour& guiLayer, const Vector2f& screenPoint) = 0;
    // Whether a point in window pixels lies in guiElement's screen rectangle for the camera's pixel
    // rectangle, or the whole window's when camera is null; false when guiElement is no GUIElement.
    virtual bool HitTestGUIElement(Behaviour& guiElement, const Vector2f& screenPoint, const Camera* camera) = 0;
};

NERIN_SERVICE_ACCESSORS(IGUILayers);
