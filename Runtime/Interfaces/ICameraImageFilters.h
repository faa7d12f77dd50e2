#pragma once
// What the script runtime asks of the cameras: a behaviour on a camera's game object that has an
// OnRenderImage method adds itself to that camera's image filters while it is in the update lists, and
// removes itself again. The cameras install it; while none is installed no script filters anything.
// Main thread only.

#include "Runtime/Utilities/ServiceSlot.h"

class Object;
class RenderTexture;

// Reads `source`, writes `destination` (null: the screen).
typedef void (*ImageFilterCallback)(Object* component, RenderTexture* source, RenderTexture* destination);

// One post-processing step of a camera. Two filters are the same filter when component and callback
// are equal.
struct ImageFilter
{
    Object* component = nullptr;
    ImageFilterCallback callback = nullptr;
    // Turns an HDR image into an 8-bit one.
    bool transformsToLDR = false;
    // Runs right after the opaque objects instead of at the end of the camera.
    bool afterOpaque = false;

    bool operator==(const ImageFilter& o) const { return component == o.component && callback == o.callback; }
};

class ICameraImageFilters
{
public:
    virtual ~ICameraImageFilters() {}
    // `camera` is the Camera component of the behaviour's game object.
    virtual void AddImageFilter(Object& camera, const ImageFilter& filter) = 0;
    virtual void RemoveImageFilter(Object& camera, const ImageFilter& filter) = 0;
    // The texture as the object it is (null for null), for callers that cannot see its class.
    virtual Object* TextureObject(RenderTexture* texture) = 0;
};

NERIN_SERVICE_ACCESSORS(ICameraImageFilters);
