// The display side of the screen manager on a display the test describes: the mode list with its
// filters and refresh merging, full-screen switching with the robust retry, the cursor, and a change
// whose context cannot be made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/Linux/PlayerPlatform/Cursors.h"
#include "PlatformDependent/Linux/PlayerPlatform/DisplayServices.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
    class FakeDisplay : public DisplayServices
    {
    public:
        bool GetModes(int, std::vector<DisplayMode>& out) const override
        {
            if (!hasModeList)
                return false;
            out = modes;
            return true;
        }
        bool GetCurrentMode(int, DisplayMode& mode) const override
        {
            mode = current;
            return true;
        }
        bool GetBounds(int, DisplayRect& out) const override
        {
            out = bounds;
            return true;
        }
        bool SetFullscreenMode(SDL_Window*, const DisplayMode& mode, std::string& error) override
        {
            calls.push_back("mode " + Describe(mode));
            for (const std::string& refused : refusedModes)
                if (refused == Describe(mode))
                {
                    error = "the display refused " + refused;
                    return false;
                }
            current = mode;
            return true;
        }
        void LeaveFullscreenMode(SDL_Window*) override { calls.push_back("leave"); }
        bool HasWindowManager(SDL_Window*) const override { return true; }
        void ShowCursor(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
        void WarpCursor(int x, int y) override { calls.push_back("warp " + std::to_string(x) + "," + std::to_string(y)); }
        void SetRelativeMouseMode(bool relative) override { calls.push_back(relative ? "relative" : "absolute"); }

        static std::string Describe(const DisplayMode& mode)
        {
            return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "@" + std::to_string(mode.refreshRate);
        }

        bool hasModeList = true;
        std::vector<DisplayMode> modes;
        DisplayMode current = {1280, 1024, 60, 4};
        DisplayRect bounds = {0, 0, 1280, 1024};
        std::vector<std::string> refusedModes;
        mutable std::vector<std::string> calls;
    };

    DisplayMode Mode(int width, int height, int rate, int bytes = 4)
    {
        return DisplayMode{width, height, rate, bytes};
    }

    std::string Describe(const ScreenManager::Resolutions& list)
    {
        std::string text;
        for (const ScreenManager::Resolution& r : list)
            text += (text.empty() ? "" : " ") + std::to_string(r.width) + "x" + std::to_string(r.height) + "@" + std::to_string(r.refreshRate);
        return text;
    }

    // Player settings in the manager context for the test's length.
    class ScopedPlayerSettings
    {
    public:
        ScopedPlayerSettings()
        {
            settings = CreateObjectFromCode<PlayerSettings>();
            SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
        }
        ~ScopedPlayerSettings()
        {
            SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
            DestroySingleObject(settings);
        }
        PlayerSettings* settings;
    };
}

TEST(ScreenManagerLinux, ModeListsMergeRatesFilterAndSort)
{
    enum Aspect
    {
        kAllRatios,
        kNo4by3
    };
    const struct
    {
        const char* what;
        std::vector<DisplayMode> modes;
        DisplayMode desktop;
        int preferredRate;
        bool onlyUpToDesktop;
        Aspect aspect;
        const char* expected;
    } cases[] = {
        {"60 and 75 Hz, preferred 0: the higher", {Mode(1024, 768, 60), Mode(1024, 768, 75)}, Mode(1280, 1024, 60), 0, false, kAllRatios,
         "1024x768@75 1280x1024@60"},
        {"preferred 60 keeps the first unless a later one is exactly 60", {Mode(1024, 768, 75), Mode(1024, 768, 60), Mode(1024, 768, 85)},
         Mode(1280, 1024, 60), 60, false, kAllRatios, "1024x768@60 1280x1024@60"},
        {"preferred 60 with no 60 Hz mode keeps the first", {Mode(1024, 768, 75), Mode(1024, 768, 85)}, Mode(1280, 1024, 60), 60, false,
         kAllRatios, "1024x768@75 1280x1024@60"},
        {"only 4-byte modes", {Mode(800, 600, 60, 2), Mode(640, 480, 60, 4)}, Mode(1280, 1024, 60), 0, false, kAllRatios,
         "640x480@60 1280x1024@60"},
        {"sorted by width, then height", {Mode(1280, 720, 60), Mode(640, 480, 60), Mode(1280, 1024, 60), Mode(1280, 800, 60)},
         Mode(1280, 1024, 60), 0, false, kAllRatios, "640x480@60 1280x720@60 1280x800@60 1280x1024@60"},
        {"up to the desktop: no larger or faster modes",
         {Mode(1920, 1080, 60), Mode(1024, 768, 60), Mode(1024, 768, 75), Mode(800, 600, 85), Mode(1280, 1024, 60)}, Mode(1280, 1024, 60),
         0, true, kAllRatios, "1024x768@60 1280x1024@60"},
        {"aspect ratios the settings leave out", {Mode(800, 600, 60), Mode(1280, 720, 60), Mode(1280, 1024, 60)}, Mode(1280, 1024, 60), 0,
         false, kNo4by3, "1280x720@60 1280x1024@60"},
        {"a current mode the aspect filter drops stays out", {Mode(1280, 720, 60)}, Mode(1024, 768, 60), 0, false, kNo4by3,
         "1280x720@60"},
        {"an empty list takes the current mode whatever its aspect", {Mode(800, 600, 60)}, Mode(1024, 768, 60), 0, false, kNo4by3,
         "1024x768@60"},
    };
    for (const auto& c : cases)
    {
        ScopedPlayerSettings scoped;
        for (bool& enabled : scoped.settings->m_SupportedAspectRatios.enabled)
            enabled = true;
        if (c.aspect == kNo4by3)
            scoped.settings->m_SupportedAspectRatios.enabled[AspectRatios::k4by3] = false;
        FakeDisplay display;
        display.modes = c.modes;
        display.current = c.desktop;
        ScreenManagerLinux screen(display);
        EXPECT_EQ(c.expected, Describe(screen.GetResolutions(c.preferredRate, c.onlyUpToDesktop))) << c.what;
    }
}

TEST(ScreenManagerLinux, ADisplayWithoutAModeListSaysSoAndOffersItsCurrentMode)
{
    FakeDisplay display;
    display.hasModeList = false;
    display.current = Mode(1024, 768, 75);
    ScreenManagerLinux screen(display);
    LogCapture log(LogCapture::kConsoleLines);
    EXPECT_EQ("1024x768@75", Describe(screen.GetResolutions(0, false)));
    EXPECT_TRUE(log.Contains("Display is invalid"));
}

TEST(ScreenManagerLinux, FullScreenTakesTheClosestModeAndFallsBackToTheNextClosest)
{
    FakeDisplay display;
    display.modes = {Mode(800, 600, 60), Mode(1024, 768, 60), Mode(1280, 800, 60), Mode(1280, 1024, 60)};
    display.refusedModes = {"1024x768@60"};
    ScreenManagerLinux screen(display);
    LogCapture log(LogCapture::kConsoleLines);

    int width = 1100, height = 700;
    ASSERT_TRUE(screen.SetFullscreenResolutionRobustly(width, height, 0, false, nullptr));
    // 1024x768 is closest (distance 144) but refused; then 1280x800 (280).
    EXPECT_EQ((std::vector<std::string>{"mode 1024x768@60", "mode 1280x800@60"}), display.calls);
    EXPECT_EQ(1280, width);
    EXPECT_EQ(800, height);
    EXPECT_TRUE(log.Contains("Switching to 1024x768 fullscreen"));
    EXPECT_TRUE(log.Contains("Switching to 1100 x700 failed! Trying second best guess."));

    display.calls.clear();
    display.refusedModes = {"800x600@60", "1024x768@60", "1280x800@60", "1280x1024@60"};
    width = 1100;
    height = 700;
    EXPECT_FALSE(screen.SetFullscreenResolutionRobustly(width, height, 0, false, nullptr));
    EXPECT_EQ(4u, display.calls.size());
    EXPECT_EQ(1100, width);
    EXPECT_EQ(700, height);
}

TEST(ScreenManagerLinux, AModeOfARateTheDisplayLacksIsNotFound)
{
    FakeDisplay display;
    display.modes = {Mode(1024, 768, 60)};
    ScreenManagerLinux screen(display);
    LogCapture log;
    EXPECT_FALSE(screen.SetFullscreenMode(nullptr, 1024, 768, 75));
    EXPECT_TRUE(display.calls.empty());
    EXPECT_TRUE(log.Contains("Could not find requested mode."));
}

TEST(ScreenManagerLinux, CursorLockParksThePointerAtTheWindowCentreOnlyWhileAllowed)
{
    FakeDisplay display;
    ScreenManagerLinux screen(display);
    screen.SetWindowCenter(640, 512);
    screen.SetLockCursor(true);
    EXPECT_EQ((std::vector<std::string>{"warp 640,512", "hide", "relative"}), display.calls);
    EXPECT_TRUE(screen.GetLockCursor());
    display.calls.clear();
    screen.SetLockCursor(true);
    EXPECT_TRUE(display.calls.empty());
    screen.SetLockCursor(false);
    EXPECT_EQ((std::vector<std::string>{"absolute", "show"}), display.calls);

    display.calls.clear();
    screen.SetAllowCursorLock(false);
    screen.SetLockCursor(true);
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_TRUE(display.calls.empty());
}

TEST(ScreenManagerLinux, HidingTheCursorOfAWindowActsOnlyWhileThePointerIsInside)
{
    FakeDisplay display;
    ScreenManagerLinux screen(display);
    screen.SetShowCursor(false);
    EXPECT_TRUE(display.calls.empty());
    EXPECT_TRUE(screen.IsCursorVisible());
    screen.SetCursorInsideWindow(true);
    EXPECT_EQ((std::vector<std::string>{"hide"}), display.calls);
    screen.SetCursorInsideWindow(false);
    EXPECT_EQ((std::vector<std::string>{"hide", "show"}), display.calls);
}

namespace
{
    // A standalone screen manager whose contexts cannot be made.
    class NoContextScreenManager : public ScreenManagerLinuxStandalone
    {
    public:
        explicit NoContextScreenManager(DisplayServices& display) : ScreenManagerLinuxStandalone(display)
        {
            m_Width = 800;
            m_Height = 600;
        }
        int attempts = 0;

    protected:
        GraphicsContextHandle MakeContext(int, int, bool, int&) override
        {
            ++attempts;
            return GraphicsContextHandle();
        }
    };
}

TEST(ScreenManagerLinux, AChangeWhoseContextCannotBeMadeChangesNothing)
{
    ScopedPlayerSettings scoped;
    scoped.settings->macFullscreenMode = 0;
    FakeDisplay display;
    display.modes = {Mode(1024, 768, 60), Mode(1280, 1024, 60)};
    NoContextScreenManager screen(display);
    EXPECT_FALSE(screen.SetResolutionImmediate(1024, 768, true, 0));
    EXPECT_EQ(1, screen.attempts);
    // No mode was given up or switched, and nothing was recorded.
    EXPECT_TRUE(display.calls.empty());
    EXPECT_EQ(800, screen.GetWidth());
    EXPECT_EQ(600, screen.GetHeight());
    EXPECT_FALSE(screen.IsFullScreen());
    EXPECT_EQ(-1, PlayerPrefs::GetInt("Screenmanager Resolution Width", -1));
    EXPECT_EQ(-1, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
}

namespace
{
    ::testing::Environment* const s_ScreenManagerLinuxEnvironment =
        ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kPlayerModule, &kTexturesModule, &kCursorsModule}));
}
