#include "Runtime/Camera/ImageFilters.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/IImageFilters.h"

namespace
{
    class CameraImageFilters : public IImageFilters
    {
    public:
        void DrawQuad(GfxDevice& device, bool invertY, float uScale, float vScale) override
        {
            ImageFilters::DrawQuad(device, invertY, uScale, vScale);
        }
    };
}

void ImageFilters::DrawQuad(GfxDevice& device, bool invertY, float uScale, float vScale)
{
    float savedWorld[16];
    std::memcpy(savedWorld, device.GetWorldMatrix(), sizeof(savedWorld));
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetWorldMatrix(kIdentity);

    const float v0 = invertY ? vScale : 0.0F;
    const float v1 = invertY ? 0.0F : vScale;
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateTexCoordAll(0.0F, v0, 0.0F);
    device.ImmediateVertex(0.0F, 0.0F, 0.1F);
    device.ImmediateTexCoordAll(0.0F, v1, 0.0F);
    device.ImmediateVertex(0.0F, 1.0F, 0.1F);
    device.ImmediateTexCoordAll(uScale, v1, 0.0F);
    device.ImmediateVertex(1.0F, 1.0F, 0.1F);
    device.ImmediateTexCoordAll(uScale, v0, 0.0F);
    device.ImmediateVertex(1.0F, 0.0F, 0.1F);
    device.ImmediateEnd();

    device.SetWorldMatrix(savedWorld);
}

IImageFilters& GetCameraImageFilters()
{
    static CameraImageFilters s_Filters;
    return s_Filters;
}
