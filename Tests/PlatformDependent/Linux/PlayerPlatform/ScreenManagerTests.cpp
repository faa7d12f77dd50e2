#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
    // Records the display operations the base class asks for and applies mode changes at once.
    class RecordingScreenManager : public ScreenManager
    {
    public:
        RecordingScreenManager(int width, int height, bool fullscreen)
        {
            m_Width = width;
            m_Height = height;
            m_IsFullscreen = fullscreen;
        }

        bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override
        {
            calls.push_back(std::to_string(width) + "x" + std::to_string(height) + (fullscreen ? " full" : " window") +
                            " @" + std::to_string(refreshRate));
            m_Width = width;
            m_Height = height;
            m_IsFullscreen = fullscreen;
            return true;
        }
        bool GetShowCursor() const override { return showCursor; }
        void SetShowCursor(bool show) override
        {
            showCursor = show;
            calls.push_back(show ? "show" : "hide");
        }
        bool GetLockCursor() const override { return lockCursor; }
        void SetLockCursor(bool lock) override
        {
            lockCursor = lock;
            calls.push_back(lock ? "lock" : "unlock");
        }

        std::vector<std::string> calls;
        bool showCursor = true;
        bool lockCursor = false;
    };

    typedef std::vector<std::string> Calls;

    ScreenManager::Resolutions MakeResolutions(std::initializer_list<ScreenManager::Resolution> list)
    {
        ScreenManager::Resolutions resolutions;
        for (const ScreenManager::Resolution& r : list)
            resolutions.push_back(r);
        return resolutions;
    }
}

TEST(ScreenManager, StartsWithNothingRequested)
{
    ScreenManager screen;
    EXPECT_EQ(screen.GetRequestedWidth(), -1);
    EXPECT_EQ(screen.GetRequestedHeight(), -1);
    EXPECT_EQ(screen.GetRequestedFullscreenState(), -1);
    EXPECT_FALSE(screen.HasFullscreenRequested());
    EXPECT_EQ(screen.GetScreenOrientation(), int(ScreenOrientation::Portrait));
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_FALSE(screen.SetResolutionImmediate(640, 480, false, 0));
    EXPECT_EQ(screen.GetResolutions(0, false).size(), 0u);
    EXPECT_EQ(screen.GetScreenTimeout(), -1);
    screen.SetupScreenManagerEditor(320, 200);
    ScreenManager::Resolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 320);
    EXPECT_EQ(current.height, 200);
    EXPECT_EQ(current.refreshRate, 0);
}

TEST(ScreenManager, FindClosestResolutionByWidthPlusHeightDistance)
{
    ScreenManager screen;
    const ScreenManager::Resolutions modes = MakeResolutions({{800, 600, 60}, {1024, 768, 60}, {1280, 800, 75}});
    const ScreenManager::Resolutions tied = MakeResolutions({{1000, 700, 0}, {1200, 700, 0}});
    struct Case { const ScreenManager::Resolutions* list; int width, height, index; };
    const Case cases[] = {
        {&modes, 1100, 700, 1},
        {&modes, 800, 600, 0},
        {&modes, 5000, 5000, 2},
        {&modes, -100, -100, 0},
        {&tied, 1100, 700, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(screen.FindClosestResolution(*c.list, c.width, c.height), c.index);
    }
    EXPECT_EQ(screen.FindClosestResolution(ScreenManager::Resolutions(), 640, 480), -1);
}

TEST(ScreenManager, PendingRequestsAreAppliedOnceAndInOrder)
{
    struct Case
    {
        const char* name;
        bool startFullscreen;
        int width, height;            // resolution request, -2 for none
        bool requestFullscreen;
        int fullscreenState;          // RequestSetFullscreen: -1 none, 0 or 1
        Calls expected;
        int remainingWidth;
    };
    const Case cases[] = {
        {"resolution", false, 1024, 768, true, -1, {"1024x768 full @60"}, -1},
        {"full screen", false, -2, -2, false, 1, {"640x480 full @0"}, -1},
        {"windowed when already windowed", false, -2, -2, false, 0, {}, -1},
        {"full screen when already full screen", true, -2, -2, false, 1, {}, -1},
        {"both, resolution first", false, 800, 600, false, 1, {"800x600 window @60", "800x600 full @0"}, -1},
        {"width missing stays pending", false, -1, 600, false, -1, {}, -1},
        {"height missing stays pending", false, 800, -1, false, -1, {}, 800},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingScreenManager screen(640, 480, c.startFullscreen);
        if (c.width != -2)
            screen.RequestResolution(c.width, c.height, c.requestFullscreen, 60);
        if (c.fullscreenState != -1)
            screen.RequestSetFullscreen(c.fullscreenState == 1);
        screen.SetRequestedResolution();
        EXPECT_EQ(screen.calls, c.expected);
        EXPECT_EQ(screen.GetRequestedFullscreenState(), -1);
        EXPECT_EQ(screen.GetRequestedWidth(), c.remainingWidth);
        screen.calls.clear();
        screen.SetRequestedResolution();
        EXPECT_EQ(screen.calls, Calls());
    }
}

TEST(ScreenManager, FullScreenIsRefusedWhenTheDriverForbidsIt)
{
    gGraphicsCaps.buggyFullscreen = true;
    RecordingScreenManager screen(640, 480, false);
    screen.RequestSetFullscreen(true);
    screen.SetRequestedResolution();
    screen.SetIsFullScreenImmediate(true);
    EXPECT_EQ(screen.calls, Calls());

    RecordingScreenManager fullscreen(640, 480, true);
    fullscreen.SetIsFullScreenImmediate(true);
    gGraphicsCaps.buggyFullscreen = false;
    EXPECT_EQ(fullscreen.calls, Calls({"640x480 window @0"}));

    RecordingScreenManager allowed(640, 480, false);
    allowed.SetIsFullScreenImmediate(true);
    allowed.SetIsFullScreenImmediate(true);
    EXPECT_EQ(allowed.calls, Calls({"640x480 full @0"}));
}

TEST(ScreenManager, HasFullscreenRequested)
{
    struct Case { int resolutionFullscreen; int state; bool expected; };
    // resolutionFullscreen: -1 no resolution request, else its full-screen flag.
    const Case cases[] = {
        {-1, -1, false}, {-1, 1, true}, {-1, 0, false},
        {1, -1, true}, {1, 0, false}, {0, -1, false}, {0, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.resolutionFullscreen) + " " + std::to_string(c.state));
        ScreenManager screen;
        if (c.resolutionFullscreen != -1)
            screen.RequestResolution(800, 600, c.resolutionFullscreen == 1, 0);
        if (c.state != -1)
            screen.RequestSetFullscreen(c.state == 1);
        EXPECT_EQ(screen.HasFullscreenRequested(), c.expected);
    }
}

TEST(ScreenManager, DisallowingCursorHideOrLockActsAtOnce)
{
    RecordingScreenManager screen(640, 480, false);
    screen.SetShowCursor(false);
    screen.SetLockCursor(true);
    screen.calls.clear();

    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetLockCursor());
    screen.SetAllowCursorHide(false);
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_EQ(screen.calls, Calls({"unlock", "show"}));

    screen.calls.clear();
    screen.SetAllowCursorLock(true);
    screen.SetAllowCursorHide(true);
    EXPECT_EQ(screen.calls, Calls());

    // Entering or leaving the window re-applies the cursor's visibility.
    screen.SetShowCursor(false);
    screen.calls.clear();
    screen.SetCursorInsideWindow(true);
    EXPECT_TRUE(screen.GetCursorInsideWindow());
    EXPECT_EQ(screen.calls, Calls({"hide"}));
}

namespace
{
    int s_Switches = 0;
    void CountSwitch() { ++s_Switches; }
}

TEST(ScreenManager, BatchModeScreenIs640By480WindowedWithoutTouchingADisplay)
{
    RecordingScreenManager screen(1024, 768, true);
    screen.RegisterDidSwitchResolutions(&CountSwitch);
    s_Switches = 0;
    EXPECT_TRUE(screen.SwitchToBatchmode());
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 480);
    EXPECT_FALSE(screen.IsFullScreen());
    EXPECT_EQ(screen.GetCurrentResolution().width, 640);
    EXPECT_EQ(screen.calls, Calls());
    EXPECT_EQ(s_Switches, 1);
}

TEST(ScreenManager, OrientationBits)
{
    ScreenManager screen;
    screen.SetIsOrientationEnabled(EnabledOrientation::Portrait, true);
    screen.SetIsOrientationEnabled(EnabledOrientation::LandscapeRight, true);
    EXPECT_EQ(screen.GetEnabledOrientations(), 1 | 8);
    screen.SetIsOrientationEnabled(EnabledOrientation::Portrait, false);
    screen.SetIsOrientationEnabled(EnabledOrientation::LandscapeLeft, false);
    EXPECT_EQ(screen.GetEnabledOrientations(), 8);
    screen.SetScreenOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(screen.GetScreenOrientation(), 3);
}

TEST(ScreenManager, TheProcessInstanceIsInstalledForTheObjectModelAndSettings)
{
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    InitScreenManager();
    ScreenManager* screen = GetScreenManagerPtr();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(&GetScreenManager(), screen);
    EXPECT_EQ(GetIScreenManager(), static_cast<IScreenManager*>(screen));
    EXPECT_EQ(GetIScreenResolutionRequests(), static_cast<IScreenResolutionRequests*>(screen));

    // A quality change asks through the settings' interface; the screen manager holds the request.
    GetIScreenResolutionRequests()->RequestResolution(1280, 720, true, 50);
    EXPECT_EQ(screen->GetRequestedWidth(), 1280);
    EXPECT_TRUE(screen->HasFullscreenRequested());

    ReleaseScreenManager();
    EXPECT_EQ(GetScreenManagerPtr(), nullptr);
    EXPECT_EQ(GetIScreenManager(), nullptr);
    EXPECT_EQ(GetIScreenResolutionRequests(), nullptr);
    ReleaseScreenManager();
}
