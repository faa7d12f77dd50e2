#pragma once
// The drawing helpers of the camera effects: a quad over the whole viewport drawn with whatever pass is
// bound, for effects that copy or filter one image into another. The quad spans 0 ... 1 in x and y under
// the caller's projection and view (an orthographic 0 ... 1 projection makes it cover the viewport); the
// world matrix is identity while it draws and restored afterwards. Main thread, on the device that
// talks to the graphics API.

class GfxDevice;

namespace ImageFilters
{
    // Texture coordinates run from 0 to uScale and 0 to vScale, flipped in y with invertY.
    void DrawQuad(GfxDevice& device, bool invertY, float uScale, float vScale);
}

// The camera effects' answer to the present's IImageFilters; installed with the camera module's services.
class IImageFilters;
IImageFilters& GetCameraImageFilters();
