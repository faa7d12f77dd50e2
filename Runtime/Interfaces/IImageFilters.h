#pragma once
// What the platform layer's present asks of the camera effects: a quad over the whole viewport drawn
// with the pass bound last. The camera effects install it; while none is installed nothing is drawn.
// Main thread, on the device that talks to OpenGL.

#include "Runtime/Utilities/ServiceSlot.h"

class GfxDevice;

class IImageFilters
{
public:
    virtual ~IImageFilters() {}
    // Texture coordinates run from 0 to uScale and 0 to vScale (flipped in y with invertY).
    virtual void DrawQuad(GfxDevice& device, bool invertY, float uScale, float vScale) = 0;
};

NERIN_SERVICE_ACCESSORS(IImageFilters);
