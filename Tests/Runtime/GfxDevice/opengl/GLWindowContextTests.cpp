// Windowed contexts through SDL2: under its "offscreen" video driver and under an X server (Xvfb), with
// and without the driver warmed up ahead of them. The context back end is chosen once per process, so
// each test needs a process of its own (as ctest runs them). On an X server the window contexts are GLX
// ones, or EGL ones where the warmed-up driver is the software rasteriser; either way the device reports
// the video memory that the X server's GLX renderer query gives.

#include <gtest/gtest.h>


#include <EGL/egl.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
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

enum class WindowContexts
{
    kAny,
    kGLX,
    kEGL,
};

// The video memory in megabytes that Mesa's GLX renderer query reports for the first renderer of the X
// server's default screen, asked on a connection of its own; -1 when the query is missing.
int QueryGLXVideoMemoryMB()
{
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr || gl == nullptr)
        return -1;
    typedef void* (*OpenDisplay)(const char*);
    typedef int (*DefaultScreen)(void*);
    typedef int (*CloseDisplay)(void*);
    typedef void* (*GetProcAddress)(const unsigned char*);
    typedef int (*QueryRendererInteger)(void* display, int screen, int renderer, int attribute, unsigned int* value);
    OpenDisplay openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    DefaultScreen defaultScreen = reinterpret_cast<DefaultScreen>(dlsym(x11, "XDefaultScreen"));
    CloseDisplay closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    GetProcAddress getProcAddress = reinterpret_cast<GetProcAddress>(dlsym(gl, "glXGetProcAddressARB"));
    if (openDisplay == nullptr || defaultScreen == nullptr || closeDisplay == nullptr || getProcAddress == nullptr)
        return -1;
    QueryRendererInteger query =
        reinterpret_cast<QueryRendererInteger>(getProcAddress(reinterpret_cast<const unsigned char*>("glXQueryRendererIntegerMESA")));
    typedef const char* (*QueryExtensionsString)(void* display, int screen);
    QueryExtensionsString queryExtensions = reinterpret_cast<QueryExtensionsString>(dlsym(gl, "glXQueryExtensionsString"));
    void* display = openDisplay(nullptr);
    if (query == nullptr || queryExtensions == nullptr || display == nullptr)
        return -1;
    // The first GLX call on a connection sets its screen's driver up.
    queryExtensions(display, defaultScreen(display));
    unsigned int megabytes = 0;
    const int kGLXRendererVideoMemoryMESA = 0x8187;
    const bool answered = query(display, defaultScreen(display), 0, kGLXRendererVideoMemoryMESA, &megabytes) != 0;
    closeDisplay(display);
    return answered ? int(megabytes) : -1;
}

bool HasRenderNode()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
}

// Makes the device, opens a 32x32 double-buffered window context, clears it and reads a pixel back
// before and after presenting; checks what made the window's context.
void DrawIntoWindow(WindowContexts expected = WindowContexts::kAny)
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
    if (expected != WindowContexts::kAny)
        EXPECT_EQ(eglGetCurrentContext() != EGL_NO_CONTEXT, expected == WindowContexts::kEGL);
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
    DrawIntoWindow(WindowContexts::kGLX);
    EXPECT_EQ(int(gGraphicsCaps.videoMemoryMB), QueryGLXVideoMemoryMB());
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
    // Without a GPU's render node the software rasteriser draws, and the windows take EGL contexts.
    DrawIntoWindow(HasRenderNode() ? WindowContexts::kAny : WindowContexts::kEGL);
    FinishGraphicsDriverWarmUp();
    EXPECT_EQ(int(gGraphicsCaps.videoMemoryMB), QueryGLXVideoMemoryMB());
}

// A choice of the window system's contexts in SDL's own environment variable stays.
TEST(GLWindowContext, KeepsGLXWhenTheEnvironmentAsksForItAfterTheDriverWarmUp)
{
    XvfbServer server;
    std::string error;
    ASSERT_TRUE(server.Start(320, 240, error)) << error;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_VIDEO_X11_FORCE_EGL", "0", 1);
    SetGraphicsBatchMode(false);
    StartGraphicsDriverWarmUp();
    DrawIntoWindow(WindowContexts::kGLX);
    EXPECT_EQ(int(gGraphicsCaps.videoMemoryMB), QueryGLXVideoMemoryMB());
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
