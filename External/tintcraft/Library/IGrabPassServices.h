#pragma once
// What a grab pass asks of cameras and render textures: the size and projection of the camera being
// rendered, temporary textures from the pool, the copy of the current target and the publication of
// the copy as a global texture property. The textures library installs the implementation. While none
// is installed a grab pass is not supported and applying one does nothing, as without a camera.
// Main thread only.

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/ServiceSlot.h"

class RenderTexture;

namespace Tintcraft
{
class TexEnv;

class IGrabPassServices
{
public:
    virtual ~IGrabPassServices() {}
    // Whether render textures can be used at all.
    virtual bool AreRenderTexturesEnabled() = 0;
    // Whether a camera is being rendered; the calls below are made only while one is.
    virtual bool HasCurrentCamera() = 0;
    // The active render texture's size, else the current camera's pixel rectangle rounded.
    virtual void GetGrabSize(int& width, int& height) = 0;
    virtual bool IsCurrentCameraHDR() = 0;
    virtual Matrix4x4f GetCurrentCameraProjection() = 0;
    // A texture of the temporary pool (24-bit depth, the given colour format), or null.
    virtual RenderTexture* GetTemporary(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat colorFormat) = 0;
    virtual void ReleaseTemporary(RenderTexture* texture) = 0;
    // Copies the camera's render rectangle of the current target into the texture and corrects its
    // vertical texel size.
    virtual void GrabPixels(RenderTexture* texture) = 0;
    // Bilinear filtering, then the texture as the global texture property of that name; the global
    // environment of the property, or null.
    virtual TexEnv* PublishGlobal(RenderTexture* texture, FastPropertyName name) = 0;
};

// Null while nothing is installed.
NERIN_SERVICE_ACCESSORS(IGrabPassServices);
}  // namespace Tintcraft
