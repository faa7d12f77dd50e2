#pragma once
// A headless OpenGL device for tests: EGL surfaceless master context, a 64x64 pbuffer context as the
// main context, the device installed. One per test process.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

namespace gltest
{
const int kSize = 64;

struct Pixel
{
    int r, g, b, a;
};

inline GfxDeviceGL*& Device()
{
    static GfxDeviceGL* device = nullptr;
    return device;
}

inline GraphicsContextHandle& TargetContext()
{
    static GraphicsContextHandle context;
    return context;
}

// Creates the device once; false (with the reason in the failure) when no context could be made.
inline bool EnsureDevice()
{
    if (Device() != nullptr)
        return true;
    SetGLContextBackend(kGLContextBackendEGL);
    GfxDeviceGL* device = CreateGLGfxDevice();
    if (device == nullptr)
        return false;
    SetGfxDevice(device);
    Device() = device;
    int antiAlias = 0;
    TargetContext() = MakeNewContext(kSize, kSize, 0, false, true, kDepthFormat24, &antiAlias, false);
    if (!TargetContext().IsValid())
        return false;
    SetMainGraphicsContext(TargetContext());
    ActivateGraphicsContext(TargetContext(), false, 0);
    device->SetViewport(0, 0, kSize, kSize);
    return true;
}

inline Pixel ReadPixel(int x, int y)
{
    uint8_t p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

inline void ExpectPixel(int x, int y, Pixel expected, int tolerance)
{
    const Pixel p = ReadPixel(x, y);
    EXPECT_NEAR(p.r, expected.r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(p.g, expected.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(p.b, expected.b, tolerance) << "blue at " << x << "," << y;
    EXPECT_NEAR(p.a, expected.a, tolerance) << "alpha at " << x << "," << y;
}

// Identity matrices, no lighting, fog, culling or depth test; cleared to black.
inline void ResetScene(GfxDeviceGL& device)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity.GetPtr());
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.DisableFog();
    device.DisableLights(0);
    device.DisableScissor();
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthFunc = kFuncDisabled;
    depth.depthWrite = false;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.SetViewport(0, 0, kSize, kSize);
    device.SetTextureCombinersThreadable(TextureCombinersHandle(), nullptr, nullptr);
    const float black[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearAll, black, 1.0f, 0);
}

// A quad from (x0, y0) to (x1, y1) in clip space at depth z with one colour and a normal facing +z.
inline void DrawQuad(GfxDeviceGL& device, float x0, float y0, float x1, float y1, float z, const float color[4])
{
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateColor(color[0], color[1], color[2], color[3]);
        device.ImmediateNormal(0, 0, 1);
        device.ImmediateTexCoordAll(uv[i][0], uv[i][1], 0);
        device.ImmediateVertex(corners[i][0], corners[i][1], z);
    }
    device.ImmediateEnd();
}
}

class GLDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gltest::EnsureDevice()) << "no OpenGL context: " << GetPlatformContextError();
        device = gltest::Device();
        gltest::ResetScene(*device);
    }
    GfxDeviceGL* device = nullptr;
};
