#include "Tests/Support/GLDevice/GLTestDevice.h"

#include "Runtime/Math/Matrix4x4.h"

namespace gltest
{
GfxDeviceGL*& Device()
{
    static GfxDeviceGL* device = nullptr;
    return device;
}

GraphicsContextHandle& TargetContext()
{
    static GraphicsContextHandle context;
    return context;
}

bool EnsureDevice()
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

Pixel ReadPixel(int x, int y)
{
    uint8_t p[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

void ExpectPixel(int x, int y, Pixel expected, int tolerance)
{
    const Pixel p = ReadPixel(x, y);
    EXPECT_NEAR(p.r, expected.r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(p.g, expected.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(p.b, expected.b, tolerance) << "blue at " << x << "," << y;
    EXPECT_NEAR(p.a, expected.a, tolerance) << "alpha at " << x << "," << y;
}

void ResetScene(GfxDeviceGL& device)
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

void DrawQuad(GfxDeviceGL& device, float x0, float y0, float x1, float y1, float z, const float color[4])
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

std::vector<uint8_t> ReadTexture(GLenum target, GLenum bindingTarget, GLuint name, int level, int width, int height, int depth)
{
    std::vector<uint8_t> pixels(size_t(width) * height * depth * 4, 0);
    glBindTexture(bindingTarget, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (GetGLDeviceInstance() != nullptr)
        GetGLDeviceInstance()->GetState().textures[0].texID = -1;
    return pixels;
}

int LevelParameter(GLenum target, int level, GLenum parameter)
{
    GLint value = 0;
    glGetTexLevelParameteriv(target, level, parameter, &value);
    return value;
}
}

void GLDeviceTest::SetUp()
{
    ASSERT_TRUE(gltest::EnsureDevice()) << "no OpenGL context: " << GetPlatformContextError();
    device = gltest::Device();
    gltest::ResetScene(*device);
    device->InvalidateState();
    m_SavedCaps = gGraphicsCaps;
}

void GLDeviceTest::TearDown()
{
    if (device == nullptr)
        return;
    Tintcraft::SubProgram* none[kShaderTypeCount] = {};
    device->SetShadersThreadable(none, nullptr);
    RenderSurfaceHandle screen;
    device->SetRenderTargets(1, &screen, RenderSurfaceHandle(), kCubeFaceUnknown);
    gGraphicsCaps = m_SavedCaps;
}
