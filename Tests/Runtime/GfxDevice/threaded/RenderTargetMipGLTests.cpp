// Rendering into a smaller mip level of a render texture on llvmpipe, through the OpenGL device directly
// and through the client feeding a render thread: both draw the same pixels into level 1 and leave
// level 0 as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
const int kMipSize = 32;
// The program's other file starts the object model with the textures' and shaders' modules.

struct MipPictures
{
    std::vector<uint8_t> levelZeroBefore, levelOne, levelZeroAfter;
};

std::vector<uint8_t> Capture(GfxDevice& device, int size)
{
    std::vector<uint8_t> pixels(size_t(size) * size * 4, 0);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, size, size, pixels.data()));
    return pixels;
}

void PlainState(GfxDevice& device, TextureCombinersHandle noTextures)
{
    Matrix4x4f identity;
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity.GetPtr());
    device.SetWorldMatrix(identity.GetPtr());
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.DisableFog();
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthFunc = kFuncDisabled;
    depth.depthWrite = false;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    Tintcraft::SubProgram* none[kShaderTypeCount] = {};
    device.SetShaders(none, nullptr);
    device.SetTextureCombiners(noTextures, nullptr);
}

// Level 0 cleared red; level 1 cleared green with a blue quad over its left half.
MipPictures DrawIntoLevels(GfxDevice& device)
{
    MipPictures pictures;
    const TextureID texture = device.CreateTextureID();
    RenderSurfaceHandle color =
        device.CreateRenderColorSurface(texture, kMipSize, kMipSize, 1, 1, kTexDim2D, kRTFormatARGB32, kSurfaceCreateMipmap);
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, kMipSize, kMipSize, 1, kTexDim2D, kDepthFormatNone, 0);
    EXPECT_TRUE(color.IsValid());
    TextureCombinersHandle noTextures = device.CreateTextureCombiners(0, nullptr, nullptr, false, false);

    device.SetRenderTargetsMip(1, &color, depth, 0, kCubeFaceUnknown);
    device.SetViewport(0, 0, kMipSize, kMipSize);
    const float red[4] = {1, 0, 0, 1};
    device.Clear(kGfxClearColor, red, 1.0f, 0);
    pictures.levelZeroBefore = Capture(device, kMipSize);

    device.SetRenderTargetsMip(1, &color, depth, 1, kCubeFaceUnknown);
    device.SetViewport(0, 0, kMipSize / 2, kMipSize / 2);
    const float green[4] = {0, 1, 0, 1};
    device.Clear(kGfxClearColor, green, 1.0f, 0);
    PlainState(device, noTextures);
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {0, -1}, {0, 1}, {-1, 1}};
    for (const auto& corner : corners)
    {
        device.ImmediateColor(0, 0, 1, 1);
        device.ImmediateVertex(corner[0], corner[1], 0);
    }
    device.ImmediateEnd();
    pictures.levelOne = Capture(device, kMipSize / 2);

    device.SetRenderTargetsMip(1, &color, depth, 0, kCubeFaceUnknown);
    pictures.levelZeroAfter = Capture(device, kMipSize);

    RenderSurfaceHandle screen;
    device.SetRenderTargets(1, &screen, RenderSurfaceHandle(), kCubeFaceUnknown);
    device.DeleteTextureCombiners(noTextures);
    device.DestroyRenderSurface(depth);
    device.DestroyRenderSurface(color);
    device.FreeTextureID(texture);
    return pictures;
}

// Makes the device as the player does for the flags on a headless context and draws the levels.
MipPictures RenderMips(uint32_t flags, GfxThreadingMode expectedMode)
{
    SetGLContextBackend(kGLContextBackendEGL);
    RegisterGfxDeviceGL();
    gGraphicsCaps = GraphicsCaps();
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, flags);
    EXPECT_NE(nullptr, device);
    if (device == nullptr)
        return {};
    EXPECT_EQ(expectedMode, GetGfxThreadingMode());
    SetGfxDevice(device);
    gGraphicsCaps.SharedCapsPostInitialize();
    Tintcraft::InitTintcraft();
    static GraphicsContextHandle s_Context;
    if (!s_Context.IsValid())
    {
        int antiAlias = 0;
        s_Context = MakeNewContext(64, 64, 0, false, true, kDepthFormat24, &antiAlias, false);
    }
    EXPECT_TRUE(s_Context.IsValid());
    SetMainGraphicsContext(s_Context);
    ActivateGraphicsContext(s_Context, false, 0);
    device->BeginFrame();
    MipPictures pictures = DrawIntoLevels(*device);
    device->EndFrame();
    device->FinishRendering();
    DestroyGfxDevice();
    SetGfxDevice(nullptr);
    ActivateGraphicsContext(s_Context, true, 0);
    return pictures;
}

std::string PixelText(const std::vector<uint8_t>& pixels, int size, int x, int y)
{
    const size_t at = (size_t(y) * size + x) * 4;
    if (at + 3 >= pixels.size())
        return "none";
    return std::to_string(pixels[at]) + "," + std::to_string(pixels[at + 1]) + "," + std::to_string(pixels[at + 2]) + "," +
           std::to_string(pixels[at + 3]);
}
} // namespace

TEST(RenderTargetMipGL, TheThreadedDeviceDrawsIntoTheMipLevelAsTheDirectOneDoes)
{
    const MipPictures direct = RenderMips(kGfxCreateFlagDirect, kGfxThreadingModeDirect);
    ASSERT_FALSE(direct.levelOne.empty());
    const MipPictures threaded = RenderMips(kGfxCreateFlagThreaded, kGfxThreadingModeThreaded);
    ASSERT_FALSE(threaded.levelOne.empty());
    const int half = kMipSize / 2;
    for (const MipPictures* p : {&direct, &threaded})
    {
        SCOPED_TRACE(p == &direct ? "direct" : "render thread");
        EXPECT_EQ("255,0,0,255", PixelText(p->levelZeroBefore, kMipSize, 20, 20));
        EXPECT_EQ("0,0,255,255", PixelText(p->levelOne, half, 3, 8)) << "the quad over the left half of level 1";
        EXPECT_EQ("0,255,0,255", PixelText(p->levelOne, half, 12, 8)) << "level 1's clear";
        EXPECT_EQ("255,0,0,255", PixelText(p->levelZeroAfter, kMipSize, 3, 8)) << "level 0 is not drawn over";
        EXPECT_EQ("255,0,0,255", PixelText(p->levelZeroAfter, kMipSize, 28, 28));
    }
    EXPECT_TRUE(direct.levelOne == threaded.levelOne);
    EXPECT_TRUE(direct.levelZeroAfter == threaded.levelZeroAfter);
}

// A level beyond the chain draws into the smallest level, a negative one and one of a surface without a
// chain into level 0; the frame buffer stays complete.
TEST(RenderTargetMipGL, LevelsOutsideTheChainAreClamped)
{
    SetGLContextBackend(kGLContextBackendEGL);
    RegisterGfxDeviceGL();
    gGraphicsCaps = GraphicsCaps();
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, kGfxCreateFlagDirect);
    ASSERT_NE(nullptr, device);
    SetGfxDevice(device);
    gGraphicsCaps.SharedCapsPostInitialize();
    int antiAlias = 0;
    GraphicsContextHandle context = MakeNewContext(64, 64, 0, false, true, kDepthFormat24, &antiAlias, false);
    ASSERT_TRUE(context.IsValid());
    SetMainGraphicsContext(context);
    ActivateGraphicsContext(context, false, 0);

    const TextureID chained = device->CreateTextureID();
    const TextureID single = device->CreateTextureID();
    RenderSurfaceHandle withChain = device->CreateRenderColorSurface(chained, 8, 8, 1, 1, kTexDim2D, kRTFormatARGB32, kSurfaceCreateMipmap);
    RenderSurfaceHandle withoutChain = device->CreateRenderColorSurface(single, 8, 8, 1, 1, kTexDim2D, kRTFormatARGB32, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(0, 8, 8, 1, kTexDim2D, kDepthFormatNone, 0);
    auto clearTo = [&](RenderSurfaceHandle surface, int level, float r, float g, float b) {
        device->SetRenderTargetsMip(1, &surface, depth, level, kCubeFaceUnknown);
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_EXT), NERINGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT)) << "level " << level;
        const float color[4] = {r, g, b, 1};
        device->Clear(kGfxClearColor, color, 1.0f, 0);
    };
    // The first texel of a level of the surface's texture, as "r,g,b".
    auto texel = [&](TextureID texture, int level) {
        glBindTexture(GL_TEXTURE_2D, TextureIdMapGL_Query(texture));
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        std::vector<uint8_t> pixels(size_t(width > 0 ? width * width : 1) * 4, 0);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return std::to_string(pixels[0]) + "," + std::to_string(pixels[1]) + "," + std::to_string(pixels[2]);
    };

    clearTo(withChain, 0, 1, 0, 0);
    clearTo(withChain, 9, 0, 0, 1);
    clearTo(withoutChain, 2, 0, 1, 0);
    EXPECT_EQ("0,0,255", texel(chained, 3)) << "level 9 is the 1 x 1 level 3";
    EXPECT_EQ("255,0,0", texel(chained, 2));
    EXPECT_EQ("255,0,0", texel(chained, 0));
    EXPECT_EQ("0,255,0", texel(single, 0)) << "without a chain, level 0";
    clearTo(withChain, -4, 1, 1, 1);
    RenderSurfaceHandle screen;
    device->SetRenderTargets(1, &screen, RenderSurfaceHandle(), kCubeFaceUnknown);
    EXPECT_EQ("255,255,255", texel(chained, 0)) << "a negative level is level 0";

    device->DestroyRenderSurface(depth);
    device->DestroyRenderSurface(withoutChain);
    device->DestroyRenderSurface(withChain);
    DestroyGfxDevice();
    SetGfxDevice(nullptr);
}
