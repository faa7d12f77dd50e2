// The headless display and master context made on a thread ahead of the device: the device made on them
// draws and lets its context go like one made on the main thread, and a start that fails is reported
// exactly as the main thread's own attempt is. The driver's warm-up for window contexts loads the driver
// on its thread. The display is made once per process, so each test runs in a process of its own (as
// ctest runs them).

#include <gtest/gtest.h>

#include <EGL/egl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Threads/PhysicalCores.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/NoDefaultStackThreads.h"
#include "Tests/Support/PythonScript/PythonScript.h"

TEST(GLBackgroundStart, DeviceOnTheBackgroundMasterDrawsAndReleasesItsContext)
{
    SetGraphicsBatchMode(true);
    StartEGLDisplayInBackground();
    StartEGLDisplayInBackground();  // a second start while one is pending changes nothing
    GfxDeviceGL* device = CreateGLGfxDevice();
    ASSERT_NE(device, nullptr) << GetPlatformContextError();
    SetGfxDevice(device);
    ASSERT_TRUE(IsMasterGraphicsContextValid());
    FinishEGLDisplayStart();  // already joined: nothing

    // Letting go of the current context on this thread works for the master made on the other one.
    ASSERT_TRUE(ActivateMasterContextGL());
    ASSERT_NE(glGetString(GL_RENDERER), nullptr);
    EXPECT_TRUE(MakePlatformContextCurrent(nullptr));
    EXPECT_EQ(GetCurrentPlatformContext(), nullptr);
    EXPECT_EQ(glGetString(GL_RENDERER), nullptr) << "the master is still current";

    ASSERT_TRUE(ActivateMasterContextGL());
    int antiAlias = 0;
    GraphicsContextHandle target = MakeNewContext(16, 16, 0, true, true, kDepthFormat24, &antiAlias, false);
    ASSERT_TRUE(target.IsValid()) << GetPlatformContextError();
    ActivateGraphicsContext(target, false, 0);
    device->SetViewport(0, 0, 16, 16);
    const float color[4] = {0, 0, 1, 1};
    device->Clear(kGfxClearAll, color, 1.0f, 0);
    uint8_t pixel[4] = {0, 0, 0, 0};
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[0], 0);

    ASSERT_TRUE(ActivateMasterContextGL());
    DestroyContextGL(target);
    DestroyGfxDevice();
    CleanupMasterContext();
    EXPECT_FALSE(IsMasterGraphicsContextValid());
}

TEST(GLBackgroundStart, FailedStartIsReportedAsTheMainThreadsOwnAttempt)
{
    // Mesa's software rasteriser looked for in an empty driver folder: the display does not start.
    const TestFolder empty("nerin-no-drivers");
    setenv("LIBGL_DRIVERS_PATH", empty.Folder().c_str(), 1);
    g_ForceGLRefDevice = true;
    SetGraphicsBatchMode(true);

    struct Attempt
    {
        bool inBackground;
        std::vector<std::string> lines;
        std::string error;
    };
    Attempt attempts[] = {{false, {}, {}}, {true, {}, {}}, {false, {}, {}}};
    for (Attempt& attempt : attempts)
    {
        LogCapture log(LogCapture::kConsoleLines);
        if (attempt.inBackground)
            StartEGLDisplayInBackground();
        MakeMasterGLContext();
        EXPECT_FALSE(IsMasterGraphicsContextValid());
        attempt.lines = log.Messages();
        attempt.error = GetPlatformContextError();
    }
    FinishEGLDisplayStart();
    ASSERT_FALSE(attempts[0].lines.empty());
    EXPECT_NE(attempts[0].error, "");
    for (const Attempt& attempt : attempts)
    {
        EXPECT_EQ(attempt.lines, attempts[0].lines) << "in background: " << attempt.inBackground;
        EXPECT_EQ(attempt.error, attempts[0].error) << "in background: " << attempt.inBackground;
    }
    unsetenv("LIBGL_DRIVERS_PATH");
}

// A background start that cannot create its thread says so in one line and leaves the display to the
// device, which opens it on the main thread. The software rasteriser is given the cores the process may
// run on before the display starts, unless the user chose a count.
TEST(GLBackgroundStart, AStartWithoutItsThreadLeavesTheDisplayToTheDevice)
{
    unsetenv("LP_NUM_THREADS");
    SetGraphicsBatchMode(true);
    {
        LogCapture log(LogCapture::kConsoleLines);
        NoDefaultStackThreads noThreads;
        StartEGLDisplayInBackground();
        EXPECT_EQ(log.Count("Could not create the display's start-up thread (Resource temporarily unavailable): the display is "
                            "opened when the device is made"),
                  1);
        EXPECT_EQ(log.Messages().size(), 1u);
    }
    ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), std::to_string(GetNumberOfPhysicalCores()));
    setenv("LP_NUM_THREADS", "2", 1);
    FinishEGLDisplayStart();
    GfxDeviceGL* device = CreateGLGfxDevice();
    ASSERT_NE(device, nullptr) << GetPlatformContextError();
    SetGfxDevice(device);
    EXPECT_TRUE(IsMasterGraphicsContextValid());
    EXPECT_EQ(std::string(std::getenv("LP_NUM_THREADS")), "2");
    DestroyGfxDevice();
    CleanupMasterContext();
    unsetenv("LP_NUM_THREADS");
}

namespace
{
bool IsMappedInThisProcess(const std::string& namePart)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(namePart) != std::string::npos)
            return true;
    return false;
}

int CountThreadsOfThisProcess()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return -1;
}
} // namespace

// The warm-up loads the driver without any context being made: the software rasteriser's code compiler
// stays mapped once loaded, the driver itself goes with the warm-up's display when nothing else holds
// it. A headless device made beside a warm-up opens its own display and draws, and once it exists a
// warm-up starts nothing.
TEST(GLDriverWarmUp, LoadsTheDriverOnItsThreadAndLeavesHeadlessContextsTheirOwnDisplay)
{
    ASSERT_FALSE(IsMappedInThisProcess("libLLVM")) << "nothing has loaded the driver yet";
    StartGraphicsDriverWarmUp();
    FinishGraphicsDriverWarmUp();
    EXPECT_TRUE(IsMappedInThisProcess("libLLVM"));
    EXPECT_FALSE(IsMappedInThisProcess("_dri.so")) << "the warm-up's display was not ended";
    FinishGraphicsDriverWarmUp();  // finished: nothing

    SetGraphicsBatchMode(true);
    StartGraphicsDriverWarmUp();
    GfxDeviceGL* device = CreateGLGfxDevice();
    ASSERT_NE(device, nullptr) << GetPlatformContextError();
    SetGfxDevice(device);
    FinishGraphicsDriverWarmUp();
    // Once a context exists a start makes no thread (one would live while it opens its display).
    const int threads = CountThreadsOfThisProcess();
    StartGraphicsDriverWarmUp();
    EXPECT_EQ(CountThreadsOfThisProcess(), threads);
    ASSERT_TRUE(ActivateMasterContextGL());
    int antiAlias = 0;
    GraphicsContextHandle target = MakeNewContext(16, 16, 0, true, true, kDepthFormat24, &antiAlias, false);
    ASSERT_TRUE(target.IsValid()) << GetPlatformContextError();
    ActivateGraphicsContext(target, false, 0);
    device->SetViewport(0, 0, 16, 16);
    const float color[4] = {1, 0, 0, 1};
    device->Clear(kGfxClearAll, color, 1.0f, 0);
    uint8_t pixel[4] = {0, 0, 0, 0};
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[2], 0);
    ASSERT_TRUE(ActivateMasterContextGL());
    DestroyContextGL(target);
    DestroyGfxDevice();
    CleanupMasterContext();
}
