// Windowed contexts through SDL2: under its "offscreen" video driver and under an X server (Xvfb), with
// and without the driver warmed up ahead of them. The context back end is chosen once per process, so
// each test needs a process of its own (as ctest runs them).

#include <gtest/gtest.h>


#include <cstdlib>
#include <string>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace
{
bool s_DeviceMade = false;

// Makes the device, opens a 32x32 double-buffered window context, clears it and reads a pixel back
// before and after presenting.
void DrawIntoWindow()
{
    ASSERT_FALSE(s_DeviceMade) << "one windowed device per process";
    s_DeviceMade = true;
    SetGraphicsBatchMode(false);
    ASSERT_EQ(GetGLContextBackend(), kGLContextBackendSDL);
    GfxDeviceGL* device = CreateGLGfxDevice();
    ASSERT_NE(device, nullptr) << GetPlatformContextError();
    SetGfxDevice(device);
    int antiAlias = -1;
    GraphicsContextHandle window = MakeNewContext(32, 32, 0, true, false, kDepthFormat24, &antiAlias, false);
    ASSERT_TRUE(window.IsValid()) << GetPlatformContextError();
    EXPECT_EQ(antiAlias, 0);
    SetSyncToVBL(window, 0);
    SetMainGraphicsContext(window);
    ActivateGraphicsContext(window, false, 0);
    int width = 0, height = 0;
    GetPlatformContextSize(GraphicsContextFromHandle(window)->context, width, height);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 32);

    device->SetViewport(0, 0, 32, 32);
    const float color[4] = {0, 1, 0, 1};
    device->Clear(kGfxClearAll, color, 1.0f, 0);
    uint8_t pixel[4] = {0, 0, 0, 0};
    glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[2], 0);
    device->PresentFrame();
    device->PresentFrame();
    EXPECT_TRUE(GraphicsContextFromHandle(window)->presentFenceExists || !gGraphicsCaps.gl.hasAppleFence);

    DestroyMainContextGL();
    EXPECT_EQ(GetMainGraphicsContext(), GetMasterGraphicsContext());
    DestroyGfxDevice();
    CleanupMasterContext();
    EXPECT_FALSE(IsMasterGraphicsContextValid());
}

}

TEST(GLWindowContext, OpensUnderSDLOffscreenDriver)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DrawIntoWindow();
}

TEST(GLWindowContext, OpensUnderXvfb)
{
    XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start(320, 240, error)) << error;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    DrawIntoWindow();
}

// The driver loaded on the warm-up's thread while the window system starts: the window contexts made
// after it draw and present as without it, and finishing a warm-up that the first context finished does
// nothing.
TEST(GLWindowContext, OpensUnderXvfbAfterTheDriverWarmUp)
{
    XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start(320, 240, error)) << error;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    SetGraphicsBatchMode(false);
    StartGraphicsDriverWarmUp();
    StartGraphicsDriverWarmUp();  // a second start while one is pending changes nothing
    DrawIntoWindow();
    FinishGraphicsDriverWarmUp();
}

TEST(GLWindowContext, OpensUnderSDLOffscreenDriverAfterTheDriverWarmUp)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SetGraphicsBatchMode(false);
    StartGraphicsDriverWarmUp();
    DrawIntoWindow();
}

TEST(GLContextLayer, ForceGLRefSelectsTheSoftwareRasteriser)
{
    ASSERT_FALSE(s_DeviceMade) << "one device per process";
    s_DeviceMade = true;
    g_ForceGLRefDevice = true;
    SetGraphicsBatchMode(true);
    GfxDeviceGL* device = CreateGLGfxDevice();
    ASSERT_NE(device, nullptr) << GetPlatformContextError();
    SetGfxDevice(device);
    ASSERT_NE(getenv("LIBGL_ALWAYS_SOFTWARE"), nullptr);
    EXPECT_STREQ(getenv("LIBGL_ALWAYS_SOFTWARE"), "1");
    EXPECT_NE(gGraphicsCaps.rendererString.find("llvmpipe"), std::string::npos) << gGraphicsCaps.rendererString.c_str();
    DestroyGfxDevice();
    CleanupMasterContext();
    g_ForceGLRefDevice = false;
}
