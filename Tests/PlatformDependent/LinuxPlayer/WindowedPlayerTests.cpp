// The windowed player on a virtual X server of 1280 x 1024 (Xvfb) and on SDL's offscreen driver: the
// window at the stored size and where it is placed, resolution changes and the preferences they write,
// the close question, and desktop full screen with and without the downscaled blit. Tests skip when no
// X server can be started.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "PlatformDependent/Linux/PlayerPlatform/DisplayServices.h"
#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"
#include "PlatformDependent/LinuxPlayer/PlayerModules.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/Display/XvfbServer.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
    struct WindowGeometry
    {
        int x = -1, y = -1, width = -1, height = -1;
        bool viewable = false;
    };

    int FieldAfter(const std::string& text, const std::string& label)
    {
        const size_t at = text.find(label);
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
    }

    // What the X server says of the window (after the title it gives, which must be `title`).
    WindowGeometry QueryWindow(SDL_Window* window, const std::string& title)
    {
        WindowGeometry geometry;
        SDL_SysWMinfo system;
        SDL_VERSION(&system.version);
        if (window == nullptr || !SDL_GetWindowWMInfo(window, &system) || system.subsystem != SDL_SYSWM_X11)
            return geometry;
        const std::string id = std::to_string((unsigned long)system.info.x11.window);
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            SDL_PumpEvents();
            const std::string info = RunChildProgram({.arguments = {"xwininfo", "-id", id}, .separateErrors = true}).output;
            if (info.find("\"" + title + "\"") == std::string::npos)
                continue;
            geometry.x = FieldAfter(info, "Absolute upper-left X:");
            geometry.y = FieldAfter(info, "Absolute upper-left Y:");
            geometry.width = FieldAfter(info, "Width:");
            geometry.height = FieldAfter(info, "Height:");
            geometry.viewable = info.find("IsViewable") != std::string::npos;
            if (geometry.viewable)
                break;
            SDL_Delay(20);
        }
        return geometry;
    }

    class WindowedPlayerTest : public ::testing::Test
    {
    protected:
        // The engine with the player's modules and windowed graphics; the settings the test asks for.
        void StartEngine(int macFullscreenMode = 0, int antiAliasing = 0)
        {
            RuntimeInitialize();
            InstallPlayerModules();
            InitPathNamePersistentManager();
            GetPersistentManager().SetPathRemap("library/nerin default resources", NERIN_BUILTIN_RESOURCES_FILE);
            ASSERT_TRUE(InitializeEngineNoGraphics());
            m_Settings = CreateObjectFromCode<PlayerSettings>();
            m_Settings->macFullscreenMode = macFullscreenMode;
            SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_Settings);
            m_Quality = CreateObjectFromCode<QualitySettings>();
            m_Quality->m_QualitySettings[m_Quality->m_CurrentQuality].antiAliasing = antiAliasing;
            m_Quality->m_QualitySettings[m_Quality->m_CurrentQuality].vSyncCount = 0;
            SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
            m_Started = true;
            // The test reads and draws through OpenGL on this thread, so the device runs directly.
            SetForcedGfxThreadingMode(kGfxThreadingModeDirect);
            ASSERT_TRUE(InitializeEngineGraphics(false));
            ASSERT_NE(nullptr, GetStandaloneScreenManagerPtr());
        }

        void TearDown() override
        {
            SetPlayerQuitRequested(false);
            if (!m_Started)
                return;
            SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
            SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
            DestroySingleObject(m_Settings);
            DestroySingleObject(m_Quality);
            CleanupEngine();
            DestroyMainContextGL();
            if (IsMasterGraphicsContextValid())
                CleanupMasterContext();
            CleanupPersistentManager();
            SetEngineModules({});
        }

        ScreenManagerLinuxStandalone& Screen() { return *GetStandaloneScreenManagerPtr(); }

        PlayerSettings* m_Settings = nullptr;
        QualitySettings* m_Quality = nullptr;
        bool m_Started = false;
    };

    class XWindowTest : public WindowedPlayerTest
    {
    protected:
        void SetUp() override
        {
            unsetenv("SDL_VIDEODRIVER");
            std::string error;
            if (!m_Server.Start(1280, 1024, error))
                GTEST_SKIP() << "no X server for the windowed tests: " << error;
        }
        XvfbServer m_Server;
    };

    class OffscreenWindowTest : public WindowedPlayerTest
    {
    protected:
        void SetUp() override
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            unsetenv("DISPLAY");
        }
    };
}

TEST_F(XWindowTest, TheStoredSizeOpensAWindowCentredAndFiftyPixelsBelowTheTop)
{
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 800);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", 600);
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", 0);
    ASSERT_TRUE(SwitchToStandaloneDefaultSettings());

    const WindowGeometry first = QueryWindow(Screen().GetWindow(), "Nerin Player");
    ASSERT_TRUE(first.viewable);
    EXPECT_EQ(240, first.x);
    EXPECT_EQ(50, first.y);
    EXPECT_EQ(800, first.width);
    EXPECT_EQ(600, first.height);
    EXPECT_EQ(800, Screen().GetWidth());
    EXPECT_FALSE(Screen().IsFullScreen());

    // A later window keeps the corner of the one it replaces.
    ASSERT_TRUE(Screen().SetResolutionImmediate(640, 480, false, 0));
    const WindowGeometry second = QueryWindow(Screen().GetWindow(), "Nerin Player");
    EXPECT_EQ(240, second.x);
    EXPECT_EQ(50, second.y);
    EXPECT_EQ(640, second.width);
    EXPECT_EQ(480, second.height);
    EXPECT_EQ(640, PlayerPrefs::GetInt("Screenmanager Resolution Width", -1));
    EXPECT_EQ(480, PlayerPrefs::GetInt("Screenmanager Resolution Height", -1));
    EXPECT_EQ(0, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
}

TEST_F(XWindowTest, AFirstWindowAlmostAsTallAsTheDisplayIsFlushWithTheTopAndTitledByTheProduct)
{
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    m_Settings->productName = "Window Test";
    ASSERT_TRUE(Screen().SetResolutionImmediate(1000, 980, false, 0));
    const WindowGeometry window = QueryWindow(Screen().GetWindow(), "Window Test");
    ASSERT_TRUE(window.viewable);
    EXPECT_EQ(140, window.x);
    EXPECT_EQ(0, window.y);
}

namespace
{
    // A delegate whose frame does nothing and whose quit is only counted.
    class CloseTestDelegate : public PlayerAppDelegate
    {
    public:
        CloseTestDelegate() : PlayerAppDelegate(GetSDLRunLoopClock()) { MarkStarted(); }
        int quits = 0;

    protected:
        void RunPlayerLoop() override {}
        void Quit() override { ++quits; }
    };

    SDL_Event CloseEvent(SDL_Window* window)
    {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = SDL_GetWindowID(window);
        return event;
    }

    // Answers the close question with a key while the player waits in it. The answering is a shell script
    // in a process of its own, not a thread of the test: the player shows the question from a process
    // it forks (a child of the test program with the program's own name), and that copy of the test
    // program hangs for ever on its first allocation when another thread held the allocator's lock at the
    // fork. The question's window is listed by the X server before it is shown, and a key sent before it
    // has the focus is lost, so the key goes only to a viewable question, and again until the question's
    // process is gone: the script's work is done only then, since the player waits for that process and
    // a window list can come back empty while the question is still up (xwininfo gives up when a window
    // goes away under it). A question not answered within 30 seconds has its process ended (the player's
    // wait ends with it) and the reason given to the test.
    const char* const kAnswerScript = R"script(key=$1; folder=$2; test=$3
deadline=$(( $(date +%s) + 30 ))
name=$(cat /proc/$test/comm)
questions() {
  for child in $(pgrep -P "$test"); do
    [ "$(cat /proc/$child/comm 2>/dev/null)" = "$name" ] && echo "$child"
  done
}
started=0
seen=0
while [ "$(date +%s)" -lt "$deadline" ]; do
  if [ -z "$(questions)" ]; then
    [ "$started" = 1 ] && exit 0
    sleep 0.05
    continue
  fi
  started=1
  # The question's title is a UTF-8 name, which the X tools list but xdotool's name search misses.
  id=$(xwininfo -root -tree 2>/dev/null | awk '/"Do you really want to quit\?"/ { print $1; exit }')
  if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
    seen=1
    timeout 5 xdotool windowfocus --sync "$id" >/dev/null 2>&1 && timeout 5 xdotool key "$key" >/dev/null 2>&1
  fi
  sleep 0.3
done
if [ "$seen" = 1 ]; then
  echo "the close question was shown but took no key within 30 seconds" > "$folder/reason"
elif [ "$started" = 1 ]; then
  echo "the close question's process showed no window within 30 seconds (it may hang)" > "$folder/reason"
else
  echo "no close question was started within 30 seconds" > "$folder/reason"
fi
for child in $(questions); do
  kill -9 "$child"
done
exit 1
)script";

    class QuestionAnswerer
    {
    public:
        explicit QuestionAnswerer(const char* key)
        {
            m_Folder = std::string(testing::TempDir()) + "/nerin-question-XXXXXX";
            if (mkdtemp(m_Folder.data()) == nullptr)
            {
                m_Folder.clear();
                return;
            }
            const std::string script = m_Folder + "/answer.sh";
            std::ofstream(script) << kAnswerScript;
            ChildProgram program;
            program.arguments = {"/bin/sh", script, key, m_Folder, std::to_string(getpid())};
            program.inheritOutput = true;
            m_Answerer.Start(program);
        }
        ~QuestionAnswerer()
        {
            m_Answerer.Stop(SIGTERM);
            std::error_code ignored;
            if (!m_Folder.empty())
                std::filesystem::remove_all(m_Folder, ignored);
        }
        QuestionAnswerer(const QuestionAnswerer&) = delete;
        QuestionAnswerer& operator=(const QuestionAnswerer&) = delete;

        // Once the player's close handling has returned: whether the question was answered, else why not.
        ::testing::AssertionResult Finish()
        {
            if (!m_Answerer.IsStarted())
                return ::testing::AssertionFailure() << "the answering script could not be started";
            if (m_Answerer.Wait().Succeeded())
                return ::testing::AssertionSuccess();
            std::ifstream in(m_Folder + "/reason");
            const std::string reason((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return ::testing::AssertionFailure() << (reason.empty() ? "the answering script failed\n" : reason);
        }

    private:
        std::string m_Folder;
        ChildProcess m_Answerer;
    };
}

TEST_F(XWindowTest, ClosingAsksAndQuitOnReturnQuitsAtTheNextTick)
{
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    ASSERT_TRUE(Screen().SetResolutionImmediate(640, 480, false, 0));
    CloseTestDelegate delegate;
    delegate.UpdateTimer();

    // The frame is done before the question's process is forked from this one.
    glFinish();
    QuestionAnswerer answer("Return");
    EXPECT_TRUE(delegate.DidSendEvent(CloseEvent(Screen().GetWindow())));
    ASSERT_TRUE(answer.Finish());
    EXPECT_TRUE(IsPlayerQuitRequested());
    // The window stays; the quit is the next tick's.
    EXPECT_TRUE(QueryWindow(Screen().GetWindow(), "Nerin Player").viewable);
    EXPECT_EQ(0, delegate.quits);
    for (int tick = 0; tick < 100 && delegate.quits == 0; ++tick)
        delegate.RunOnce();
    EXPECT_EQ(1, delegate.quits);
}

TEST_F(XWindowTest, CancelOnEscapeKeepsThePlayerRunning)
{
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    ASSERT_TRUE(Screen().SetResolutionImmediate(640, 480, false, 0));
    CloseTestDelegate delegate;
    delegate.UpdateTimer();
    glFinish();
    QuestionAnswerer answer("Escape");
    delegate.DidSendEvent(CloseEvent(Screen().GetWindow()));
    ASSERT_TRUE(answer.Finish());
    EXPECT_FALSE(IsPlayerQuitRequested());
    for (int i = 0; i < 3; ++i)
        delegate.RunOnce();
    EXPECT_EQ(0, delegate.quits);
}

TEST_F(OffscreenWindowTest, TheOffscreenDriverGetsTheWindowAtTheStoredSizeAndClosingQuits)
{
    ASSERT_NO_FATAL_FAILURE(StartEngine());
    PlayerPrefs::SetInt("Screenmanager Resolution Width", 700);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", 500);
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", 0);
    ASSERT_TRUE(SwitchToStandaloneDefaultSettings());
    SDL_Window* window = Screen().GetWindow();
    ASSERT_NE(nullptr, window);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(700, width);
    EXPECT_EQ(500, height);
    EXPECT_STREQ("Nerin Player", SDL_GetWindowTitle(window));

    // No question can be shown here: closing quits, at the next tick.
    CloseTestDelegate delegate;
    delegate.UpdateTimer();
    EXPECT_TRUE(delegate.DidSendEvent(CloseEvent(window)));
    EXPECT_TRUE(IsPlayerQuitRequested());
    for (int tick = 0; tick < 100 && delegate.quits == 0; ++tick)
        delegate.RunOnce();
    EXPECT_EQ(1, delegate.quits);
}

TEST_F(OffscreenWindowTest, FullScreenRequestsRebuildTheContextAndWriteThePreferences)
{
    ASSERT_NO_FATAL_FAILURE(StartEngine(1));
    ASSERT_TRUE(Screen().SetResolutionImmediate(640, 480, false, 0));
    const GraphicsContextHandle windowed = GetMainGraphicsContext();
    Screen().RequestSetFullscreen(true);
    Screen().SetRequestedResolution();
    EXPECT_TRUE(Screen().IsFullScreen());
    EXPECT_NE(windowed, GetMainGraphicsContext());
    EXPECT_EQ(1, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
    EXPECT_EQ(640, PlayerPrefs::GetInt("Screenmanager Resolution Width", -1));
    Screen().RequestResolution(800, 600, false, 0);
    Screen().SetRequestedResolution();
    EXPECT_FALSE(Screen().IsFullScreen());
    EXPECT_EQ(800, PlayerPrefs::GetInt("Screenmanager Resolution Width", -1));
    EXPECT_EQ(600, PlayerPrefs::GetInt("Screenmanager Resolution Height", -1));
    EXPECT_EQ(0, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
}

namespace
{
    const int kFrameWidth = 800, kFrameHeight = 600, kBlock = 25;

    // The colour of the frame's block (bx, by): every block differs from its neighbours.
    void BlockColour(int bx, int by, unsigned char rgb[3])
    {
        const unsigned hash = unsigned(bx) * 73856093u ^ unsigned(by) * 19349663u;
        rgb[0] = (unsigned char)(hash & 0xFF);
        rgb[1] = (unsigned char)((hash >> 8) & 0xFF);
        rgb[2] = (unsigned char)((bx * 37 + by * 91) & 0xFF);
    }

    // Paints the blocks into the framebuffer the engine renders the screen into, and gives the frame's
    // pixels (rows from the bottom, as OpenGL reads them).
    std::vector<unsigned char> PaintFrame(unsigned int framebuffer)
    {
        NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        glEnable(GL_SCISSOR_TEST);
        std::vector<unsigned char> pixels(size_t(kFrameWidth) * kFrameHeight * 4, 255);
        for (int by = 0; by < kFrameHeight / kBlock; ++by)
            for (int bx = 0; bx < kFrameWidth / kBlock; ++bx)
            {
                unsigned char rgb[3];
                BlockColour(bx, by, rgb);
                glScissor(bx * kBlock, by * kBlock, kBlock, kBlock);
                glClearColor(rgb[0] / 255.0F, rgb[1] / 255.0F, rgb[2] / 255.0F, 1.0F);
                glClear(GL_COLOR_BUFFER_BIT);
                for (int y = by * kBlock; y < (by + 1) * kBlock; ++y)
                    for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x)
                        for (int c = 0; c < 3; ++c)
                            pixels[(size_t(y) * kFrameWidth + x) * 4 + c] = rgb[c];
            }
        glDisable(GL_SCISSOR_TEST);
        return pixels;
    }

    std::vector<unsigned char> ReadWindow(int width, int height)
    {
        NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        std::vector<unsigned char> pixels(size_t(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // A bilinear stretch of the frame over the window with clamped edges, sampled at pixel centres,
    // against what the window shows: the largest difference of a colour channel.
    const char* const kStretchCheck = R"(
import sys
import numpy as np
sw, sh, dw, dh = (int(v) for v in sys.argv[3:7])
src = np.fromfile(sys.argv[1], np.uint8).reshape(sh, sw, 4)[:, :, :3].astype(np.float64)
dst = np.fromfile(sys.argv[2], np.uint8).reshape(dh, dw, 4)[:, :, :3].astype(np.int64)
def taps(n_out, n_in):
    s = np.clip((np.arange(n_out) + 0.5) * n_in / n_out - 0.5, 0, n_in - 1)
    i0 = np.floor(s).astype(np.int64)
    return i0, np.minimum(i0 + 1, n_in - 1), s - i0
y0, y1, fy = taps(dh, sh)
x0, x1, fx = taps(dw, sw)
fx = fx[None, :, None]
fy = fy[:, None, None]
top = src[y0][:, x0] * (1 - fx) + src[y0][:, x1] * fx
bottom = src[y1][:, x0] * (1 - fx) + src[y1][:, x1] * fx
reference = np.rint(top * (1 - fy) + bottom * fy).astype(np.int64)
print(int(np.abs(reference - dst).max()))
)";

    int LargestStretchDifference(const std::vector<unsigned char>& frame, const std::vector<unsigned char>& window)
    {
        PythonScriptRun run;
        run.Write("frame.rgba", std::string(frame.begin(), frame.end()));
        run.Write("window.rgba", std::string(window.begin(), window.end()));
        run.Write("stretch.py", kStretchCheck);
        EXPECT_TRUE(run.Run(run.Path("stretch.py"), run.Argument("frame.rgba") + " " + run.Argument("window.rgba") + " 800 600 1280 1024"));
        const std::string output = run.OutputText();
        return output.empty() ? 1000 : std::atoi(output.c_str());
    }
}

TEST_F(XWindowTest, DesktopFullScreenAtTheDisplaySizeRendersStraightIntoTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartEngine(1));
    ASSERT_TRUE(Screen().SetResolutionImmediate(1280, 1024, true, 0));
    EXPECT_TRUE(Screen().IsFullScreen());
    EXPECT_FALSE(Screen().HasOffscreenFramebuffer());
    EXPECT_EQ(0u, gDefaultFBOGL);
    const WindowGeometry window = QueryWindow(Screen().GetWindow(), "Nerin Player");
    EXPECT_EQ(1280, window.width);
    EXPECT_EQ(1024, window.height);
}

namespace
{
    // Names `window` as the running window manager's check window on the root window (a manager that
    // follows the window-manager hints does so), or removes the name when `window` is 0.
    const char* const kNameCheckWindow = R"(
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XInternAtom.restype = ctypes.c_ulong
x11.XDefaultRootWindow.restype = ctypes.c_ulong
display = ctypes.c_void_p(x11.XOpenDisplay(None))
root = ctypes.c_ulong(x11.XDefaultRootWindow(display))
check = ctypes.c_ulong(x11.XInternAtom(display, b"_NET_SUPPORTING_WM_CHECK", 0))
window = int(sys.argv[1])
if window:
    XA_WINDOW, PropModeReplace = 33, 0
    x11.XChangeProperty(display, root, check, ctypes.c_ulong(XA_WINDOW), 32, PropModeReplace, (ctypes.c_ulong * 1)(window), 1)
else:
    x11.XDeleteProperty(display, root, check)
x11.XCloseDisplay(display)
)";

    void NameCheckWindow(unsigned long window)
    {
        PythonScriptRun run;
        run.Write("check.py", kNameCheckWindow);
        EXPECT_TRUE(run.Run(run.Path("check.py"), std::to_string(window)));
    }
}

// Without a window manager nobody answers a request for desktop full screen, so the window is only
// given the display's rectangle; a manager that names its check window gets the request.
TEST_F(XWindowTest, DesktopFullScreenIsRequestedOnlyOfARunningWindowManager)
{
    ASSERT_NO_FATAL_FAILURE(StartEngine(1));
    ASSERT_TRUE(Screen().SetResolutionImmediate(1280, 1024, true, 0));
    SDL_Window* window = Screen().GetWindow();
    DisplayServices& display = GetSDLDisplayServices();
    EXPECT_FALSE(display.HasWindowManager(window));
    EXPECT_EQ(0u, SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    const WindowGeometry covered = QueryWindow(window, "Nerin Player");
    EXPECT_EQ(0, covered.x);
    EXPECT_EQ(0, covered.y);
    EXPECT_EQ(1280, covered.width);
    EXPECT_EQ(1024, covered.height);

    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &system));
    NameCheckWindow((unsigned long)system.info.x11.window);
    EXPECT_TRUE(display.HasWindowManager(window));
    NameCheckWindow(0);
    EXPECT_FALSE(display.HasWindowManager(window));
}

namespace
{
    void CheckStretchOfTheOffscreenFrame(ScreenManagerLinuxStandalone& screen, bool multisampled)
    {
        ASSERT_TRUE(screen.SetResolutionImmediate(kFrameWidth, kFrameHeight, true, 0));
        ASSERT_TRUE(screen.HasOffscreenFramebuffer());
        const DownscaledFramebufferGL& offscreen = screen.GetOffscreenFramebuffer();
        EXPECT_EQ(offscreen.GetRenderFramebuffer(), gDefaultFBOGL);
        EXPECT_EQ(multisampled, offscreen.multisampleFBO != 0);
        EXPECT_EQ(kFrameWidth, screen.GetWidth());

        const std::vector<unsigned char> frame = PaintFrame(offscreen.GetRenderFramebuffer());
        screen.SetBlitMaterial();
        ASSERT_NE(0, screen.GetBlitMaterialInstanceID());
        screen.PreBlit();
        EXPECT_EQ(offscreen.GetRenderFramebuffer(), gDefaultFBOGL);
        EXPECT_LE(LargestStretchDifference(frame, ReadWindow(1280, 1024)), 2);
    }
}

TEST_F(XWindowTest, DesktopFullScreenAtAnotherSizeStretchesTheOffscreenFrameOverTheDisplay)
{
    ASSERT_NO_FATAL_FAILURE(StartEngine(1));
    CheckStretchOfTheOffscreenFrame(Screen(), false);
}

TEST_F(XWindowTest, AMultisampledOffscreenFrameIsResolvedBeforeTheStretch)
{
    ASSERT_NO_FATAL_FAILURE(StartEngine(1, 4));
    CheckStretchOfTheOffscreenFrame(Screen(), true);
}
