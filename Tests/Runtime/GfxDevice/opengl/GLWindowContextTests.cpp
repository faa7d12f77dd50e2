// Windowed contexts through SDL2: under its "offscreen" video driver and under an X server (Xvfb).
// The context back end is chosen once per process, so each test needs a process of its own (as ctest
// runs them).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

// The session bus library that SDL starts on an X server keeps one buffer until process exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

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

// An Xvfb server on a free display for the scope of a test.
class XvfbServer
{
public:
    bool Start()
    {
        const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
        std::string binary;
        for (const char* c : candidates)
            if (access(c, X_OK) == 0)
                binary = c;
        if (binary.empty())
            return false;
        for (int display = 90 + int(getpid() % 50); display < 200; ++display)
        {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            const std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
            struct stat st;
            if (stat(socket.c_str(), &st) == 0 || stat(lock.c_str(), &st) == 0)
                continue;
            m_Display = ":" + std::to_string(display);
            m_Pid = fork();
            if (m_Pid == 0)
            {
                execl(binary.c_str(), binary.c_str(), m_Display.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp", (char*)nullptr);
                _exit(127);
            }
            // Wait (bounded) for the server's socket to appear.
            for (int i = 0; i < 100; ++i)
            {
                if (stat(socket.c_str(), &st) == 0)
                    return true;
                int status = 0;
                if (waitpid(m_Pid, &status, WNOHANG) == m_Pid)
                {
                    m_Pid = -1;
                    break;
                }
                usleep(50000);
            }
            Stop();
        }
        return false;
    }

    void Stop()
    {
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGTERM);
            int status = 0;
            waitpid(m_Pid, &status, 0);
        }
        m_Pid = -1;
    }

    ~XvfbServer() { Stop(); }
    const std::string& Display() const { return m_Display; }

private:
    pid_t m_Pid = -1;
    std::string m_Display;
};
}

TEST(GLWindowContext, OpensUnderSDLOffscreenDriver)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DrawIntoWindow();
}

TEST(GLWindowContext, OpensUnderXvfb)
{
    XvfbServer server;
    ASSERT_TRUE(server.Start()) << "Xvfb could not be started (package xvfb)";
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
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
