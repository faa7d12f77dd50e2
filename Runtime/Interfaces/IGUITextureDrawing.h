#pragma once
// What the object model asks of the renderer to draw a texture on screen in pixel coordinates: saving and
// restoring the device's model, view and projection matrices, switching to pixel-correct coordinates, the
// size a texture reports for drawing, and drawing the whole texture into a rectangle. While none is
// installed nothing can be drawn.

#include <cstdint>

#include "Runtime/Utilities/ServiceSlot.h"

class Object;
class Rectf;
class ColorRGBA32;

class IGUITextureDrawing
{
public:
    virtual ~IGUITextureDrawing() {}
    virtual void SaveDeviceMatrices() = 0;
    virtual void RestoreDeviceMatrices() = 0;
    virtual void SetupPixelCorrectCoordinates() = 0;
    // Width and height of the texture as uploaded for drawing; false when the object is no texture.
    virtual bool GetTextureDrawSize(Object& texture, int& width, int& height) = 0;
    virtual void DrawGUITexture(const Rectf& screenRect, Object& texture, const ColorRGBA32& color) = 0;
};

NERIN_SERVICE_ACCESSORS(IGUITextureDrawing);
