// The configuration dialog: its rules as tables, and its GTK windows on a virtual X server driven with
// xdotool as a user would (window found by its title, keys and clicks). The input bindings work on a
// small input manager of the test's own. Window tests skip when no X server can be started.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "PlatformDependent/Linux/ResolutionDialog/ScreenSelector.h"
#include "Runtime/Interfaces/IInputConfiguration.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace
{
    // The input manager as the dialog sees it: axes, a few key names, keys that went down since the last
    // update, and a joystick table that the test moves from its update hook.
    class TestInput : public IInputConfiguration
    {
    public:
        TestInput() : m_Joysticks(12, std::vector<float>(20, 0.0F)) {}

        std::vector<InputAxisBinding> axes;
        // Called with the number of updates so far.
        std::function<void(TestInput&, int)> onUpdate;
        std::vector<std::vector<float>> m_Joysticks;

        int GetAxisCount() const override { return int(axes.size()); }
        InputAxisBinding GetAxis(int index) const override { return axes[size_t(index)]; }
        void SetAxisBindings(int index, const InputAxisBinding& binding) override
        {
            InputAxisBinding& axis = axes[size_t(index)];
            axis.positiveButton = binding.positiveButton;
            axis.negativeButton = binding.negativeButton;
            axis.altPositiveButton = binding.altPositiveButton;
            axis.altNegativeButton = binding.altNegativeButton;
            axis.joyNum = binding.joyNum;
            axis.axis = binding.axis;
        }
        int StringToKey(const std::string& name) const override
        {
            for (const auto& entry : Names())
                if (entry.second == name)
                    return entry.first;
            return 0;
        }
        std::string KeyToString(int keyCode) const override
        {
            auto found = Names().find(keyCode);
            return found != Names().end() ? found->second : std::string();
        }
        std::string GetNiceKeyname(int keyCode) const override { return "<" + KeyToString(keyCode) + ">"; }
        std::string GetJoystickAxisName(int joyNum, int axis) const override
        {
            return "joystick " + std::to_string(joyNum) + " axis " + std::to_string(axis);
        }
        void SetKeyState(int keyCode, bool down) override
        {
            if (down)
                m_Down.insert(keyCode);
        }
        void UpdateInput() override
        {
            m_Down.clear();
            ++m_Updates;
            if (onUpdate)
                onUpdate(*this, m_Updates);
        }
        bool ConfigureButton(int& keyCode) const override
        {
            if (m_Down.empty())
                return false;
            keyCode = *m_Down.begin();
            return true;
        }
        bool GetKeyDown(int keyCode) const override { return m_Down.count(keyCode) != 0; }
        std::vector<std::vector<float>> GetJoystickAxes() const override { return m_Joysticks; }

    private:
        static const std::map<int, std::string>& Names()
        {
            static const std::map<int, std::string> s_Names = {{27, "escape"}, {32, "space"}, {97, "a"}, {98, "b"},
                                                               {275, "right"}, {276, "left"}, {304, "left shift"},
                                                               {323, "mouse 0"}, {324, "mouse 1"}};
            return s_Names;
        }
        std::set<int> m_Down;
        int m_Updates = 0;
    };

    InputAxisBinding KeyAxis(const std::string& name, int positive, int negative)
    {
        InputAxisBinding axis;
        axis.name = name;
        axis.positiveLabel = name + (negative ? " (+)" : "");
        axis.negativeLabel = name + " (-)";
        axis.type = 0;
        axis.positiveButton = positive;
        axis.negativeButton = negative;
        return axis;
    }

    InputAxisBinding OtherAxis(const std::string& name, int type)
    {
        InputAxisBinding axis;
        axis.name = axis.positiveLabel = name;
        axis.type = type;
        axis.joyNum = 1;
        axis.axis = 2;
        return axis;
    }

    ScreenSelectorSetup SmallSetup()
    {
        ScreenSelectorSetup setup;
        setup.title = "Tiny Game Configuration";
        setup.resolutions = {{640, 480}, {800, 600}, {1024, 768}};
        setup.qualityNames = {"Fastest", "Fast", "Good"};
        setup.defaultWidth = 800;
        setup.defaultHeight = 600;
        setup.defaultIsFullScreen = true;
        setup.defaultQuality = 1;
        return setup;
    }

    // Runs xdotool (or any shell command) and says whether it succeeded.
    bool RunShell(const std::string& command)
    {
        int status = -1;
        RunCommandOutput(command + " 2>/dev/null", &status);
        return status == 0;
    }

    // The visible window of that title, waited for; "" when it does not come. A window that an earlier
    // step closed may still be listed for a moment: `previous` is not taken.
    std::string FindWindow(const std::string& title, const std::string& previous = std::string())
    {
        for (int attempt = 0; attempt < 400; ++attempt)
        {
            std::string id = RunCommandOutput("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | tail -n 1");
            while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
                id.pop_back();
            if (!id.empty() && id != previous)
                return id;
            usleep(25000);
        }
        return std::string();
    }

    // Gives the window the keyboard and types the keys (xdotool key names).
    bool TypeInto(const std::string& window, const std::string& keys)
    {
        return RunShell("xdotool windowfocus --sync " + window) && RunShell("xdotool key --delay 50 " + keys);
    }

    // Asks the window to close, as a window manager's close button does.
    bool CloseWindow(const std::string& window)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return false;
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = Window(std::strtoul(window.c_str(), nullptr, 10));
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
        XSync(display, False);
        XCloseDisplay(display);
        return true;
    }

    class ScreenSelectorWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string error;
            if (!m_Server.Start(1280, 1024, error))
                GTEST_SKIP() << "no X server: " << error;
            if (!RunShell("command -v xdotool"))
                GTEST_SKIP() << "xdotool is not installed";
            for (const char* key : {kResolutionWidthKey, kResolutionHeightKey, kFullscreenKey, kGraphicsQualityKey, kPressAltToDisplayKey})
                PlayerPrefs::DeleteKey(key);
        }
        XvfbServer m_Server;
    };
}

TEST(ScreenSelector, ShowingQualityResolutionAndKeyRules)
{
    // Modes 1 and 2 register "Press alt to display" false and true; the user's stored choice wins.
    struct AltCase
    {
        int displayResolutionDialog;
        int stored; // -1 nothing stored
        bool altHeld;
        bool shown;
    };
    const AltCase altCases[] = {
        {1, -1, false, true}, {1, -1, true, true}, {1, 1, false, false}, {1, 1, true, true},
        {2, -1, false, false}, {2, -1, true, true}, {2, 0, false, true},
    };
    for (const AltCase& c : altCases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.displayResolutionDialog << " stored " << c.stored << " alt " << c.altHeld);
        const bool pressAlt = c.stored < 0 ? DefaultPressAltToDisplay(c.displayResolutionDialog) : c.stored != 0;
        EXPECT_EQ(c.shown, ShouldShowScreenSelector(pressAlt, c.altHeld));
    }

    struct QualityCase
    {
        int stored, levels, selected;
    };
    for (const QualityCase& c : std::vector<QualityCase>{{2, 6, 2}, {9, 6, 5}, {-3, 6, 0}, {0, 1, 0}, {4, 0, 0}})
        EXPECT_EQ(c.selected, ClampQualityIndex(c.stored, c.levels)) << c.stored << " of " << c.levels;

    const std::vector<ScreenSelectorSetup::Resolution> resolutions = {{640, 480}, {800, 600}, {1024, 768}};
    EXPECT_EQ(1, FindClosestResolutionRow(resolutions, 800, 600));
    EXPECT_EQ(2, FindClosestResolutionRow(resolutions, 1920, 1080));
    EXPECT_EQ(0, FindClosestResolutionRow(resolutions, 0, 0));
    EXPECT_EQ(-1, FindClosestResolutionRow({}, 800, 600));

    // GDK key values and buttons become the engine's key codes.
    struct KeyCase
    {
        unsigned gdk;
        int code;
    };
    const KeyCase keys[] = {
        {'a', 97},      {'A', 97},      {' ', 32},      {'1', 49},      {0xe4, 228},    {0xff1b, 27},   {0xff0d, 13},
        {0xff52, 273},  {0xff51, 276},  {0xffbe, 282},  {0xffcc, 296},  {0xffb0, 256},  {0xff8d, 271},  {0xffe1, 304},
        {0xffea, 307},  {0xff08, 8},    {0xffff, 127},  {0x1008ff13, 0},
    };
    for (const KeyCase& c : keys)
        EXPECT_EQ(c.code, KeyCodeFromGdkKeyval(c.gdk)) << std::hex << c.gdk;
    EXPECT_EQ(323, KeyCodeFromGdkButton(1));
    EXPECT_EQ(324, KeyCodeFromGdkButton(3));
    EXPECT_EQ(325, KeyCodeFromGdkButton(2));
    EXPECT_EQ(329, KeyCodeFromGdkButton(7));
    EXPECT_EQ(0, KeyCodeFromGdkButton(8));
}

TEST(ScreenSelector, InputTableRowsAndCells)
{
    TestInput input;
    input.axes = {KeyAxis("Horizontal", 275, 276), OtherAxis("Mouse X", 1), KeyAxis("Fire", 97, 0), OtherAxis("Joy", 2)};
    input.axes[0].altPositiveButton = 98;

    const std::vector<InputTableRow> rows = BuildInputTableRows(input);
    ASSERT_EQ(4u, rows.size());
    struct RowCase
    {
        int axis;
        bool negative;
        const char* name;
        const char* primary;
        const char* alternative;
    };
    const RowCase expected[] = {
        {0, false, "Horizontal (+)", "<right>", "<b>"},
        {0, true, "Horizontal (-)", "<left>", "<>"},
        {2, false, "Fire", "<a>", "<>"},
        {3, false, "Joy", "joystick 1 axis 2", ""},
    };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(expected[i].axis, rows[i].axisIndex);
        EXPECT_EQ(expected[i].negative, rows[i].negative);
        EXPECT_EQ(expected[i].name, GetInputTableCell(input, rows[i], 0));
        EXPECT_EQ(expected[i].primary, GetInputTableCell(input, rows[i], 1));
        EXPECT_EQ(expected[i].alternative, GetInputTableCell(input, rows[i], 2));
    }
    EXPECT_EQ("null", GetInputTableCell(input, {7, false}, 1));
    EXPECT_EQ("null", GetInputTableCell(input, {1, false}, 1));
}

TEST(ScreenSelector, StoredBindingsReplaceOnlyWhatTheyNameProperly)
{
    TestInput input;
    input.axes = {KeyAxis("Horizontal", 275, 276), OtherAxis("Joy", 2), OtherAxis("Mouse X", 1)};
    PlayerPrefs::SetString("__Input Key Pos Horizontal", "a");
    // Names the key table does not know (the match is exact) leave the built-in key.
    PlayerPrefs::SetString("__Input Key Neg Horizontal", "Left");
    PlayerPrefs::SetString("__Input Key Alt Pos Horizontal", "");
    PlayerPrefs::SetString("__Input Key Alt Neg Horizontal", "space");
    PlayerPrefs::SetString("__Input Joystick Number Joy", "3");
    PlayerPrefs::SetString("__Input Joystick Axis Joy", "x4");
    PlayerPrefs::SetString("__Input Joystick Number Mouse X", "5");

    LoadUserConfiguredInput(input);
    EXPECT_EQ(97, input.axes[0].positiveButton);
    EXPECT_EQ(276, input.axes[0].negativeButton);
    EXPECT_EQ(0, input.axes[0].altPositiveButton);
    EXPECT_EQ(32, input.axes[0].altNegativeButton);
    EXPECT_EQ(3, input.axes[1].joyNum);
    EXPECT_EQ(2, input.axes[1].axis);
    EXPECT_EQ(1, input.axes[2].joyNum);
}

TEST_F(ScreenSelectorWindowTest, PlayStoresTheResolutionAndModeTheUserPickedAndTheWindowShowsThemAgain)
{
    struct PlayCase
    {
        const char* keys; // typed into the dialog, whose resolution table has the focus
        int width, height, fullscreen;
    };
    const PlayCase runs[] = {
        // The registered 800 x 600 full screen is selected: one row down, tick Windowed, Play.
        {"Down alt+w alt+p", 1024, 768, 0},
        // The stored choice is shown again: one row up, and Return in the table acts as Play.
        {"Up Return", 800, 600, 0},
        // Windowed unticked, Play.
        {"alt+w alt+p", 800, 600, 1},
    };
    for (const PlayCase& run : runs)
    {
        SCOPED_TRACE(run.keys);
        std::atomic<bool> driven(false);
        std::thread user([&] {
            const std::string window = FindWindow("Tiny Game Configuration");
            driven = !window.empty() && TypeInto(window, run.keys);
        });
        const ScreenSelectorResult result = RunScreenSelector(SmallSetup());
        user.join();
        ASSERT_TRUE(driven);
        EXPECT_EQ(ScreenSelectorResult::Play, result);
        EXPECT_EQ(run.width, PlayerPrefs::GetInt(kResolutionWidthKey, -1));
        EXPECT_EQ(run.height, PlayerPrefs::GetInt(kResolutionHeightKey, -1));
        EXPECT_EQ(run.fullscreen, PlayerPrefs::GetInt(kFullscreenKey, -1));
        EXPECT_EQ(1, PlayerPrefs::GetInt(kGraphicsQualityKey, -1));
        EXPECT_EQ(0, PlayerPrefs::GetInt(kPressAltToDisplayKey, -1));
    }
}

TEST_F(ScreenSelectorWindowTest, TheStoredQualityIsSelectedClampedToTheLevels)
{
    const int stored[] = {7, -2};
    const int selected[] = {2, 0};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(stored[i]);
        PlayerPrefs::SetInt(kGraphicsQualityKey, stored[i]);
        std::thread user([&] {
            const std::string window = FindWindow("Tiny Game Configuration");
            EXPECT_TRUE(!window.empty() && TypeInto(window, "alt+p"));
        });
        EXPECT_EQ(ScreenSelectorResult::Play, RunScreenSelector(SmallSetup()));
        user.join();
        EXPECT_EQ(selected[i], PlayerPrefs::GetInt(kGraphicsQualityKey, -1));
    }
}

TEST_F(ScreenSelectorWindowTest, QuitSaveAndQuitAndClosingEndTheProcessWithOne)
{
    struct Case
    {
        const char* action;
        std::function<bool(const std::string&)> act;
    };
    const Case cases[] = {
        {"Quit", [](const std::string& window) { return TypeInto(window, "alt+q"); }},
        {"Save and Quit", [](const std::string& window) { return TypeInto(window, "alt+s"); }},
        {"closing", [](const std::string& window) { return CloseWindow(window); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.action);
        ChildProcess child;
        ASSERT_TRUE(child.StartFunction([] {
            ShowScreenSelector(SmallSetup());
            return 0;
        }));
        const std::string window = FindWindow("Tiny Game Configuration");
        EXPECT_FALSE(window.empty());
        EXPECT_TRUE(!window.empty() && c.act(window));
        const ChildResult result = child.Wait();
        ASSERT_NE(-1, result.exitStatus) << result.Describe();
        EXPECT_EQ(1, result.exitStatus);
    }
}

TEST_F(ScreenSelectorWindowTest, AKeyOrButtonPressedInTheCaptureWindowIsBoundAndStoredByName)
{
    struct Case
    {
        const char* press; // xdotool command run on the capture window
        int column;
        int code;
        const char* storedKey;
        const char* storedName;
    };
    const Case cases[] = {
        {"key space", 1, 32, "__Input Key Pos Fire", "space"},
        // A modifier is a key of its own, and it goes down first.
        {"key --delay 150 shift+b", 2, 304, "__Input Key Alt Pos Fire", "left shift"},
        {"click 3", 1, 324, "__Input Key Pos Fire", "mouse 1"},
    };
    std::string previous;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.press);
        TestInput input;
        input.axes = {KeyAxis("Fire", 97, 0)};
        std::atomic<bool> driven(false);
        std::thread user([&] {
            const std::string window = FindWindow("Configure Input", previous);
            previous = window;
            // The window takes the keyboard a moment after the focus request returns: a key sent at once
            // can reach it without the modifier that went down first.
            driven = !window.empty() && RunShell("xdotool windowfocus --sync " + window) &&
                     RunShell("xdotool mousemove --window " + window + " 5 5") && RunShell("for i in $(seq 100); do [ \"$(xdotool getwindowfocus)\" = " + window +
                              " ] && exec sleep 0.3; sleep 0.05; done; exit 1") &&
                     RunShell(std::string("xdotool ") + c.press);
        });
        EXPECT_TRUE(EditInputTableCell(input, {0, false}, c.column));
        user.join();
        ASSERT_TRUE(driven);
        const int bound = c.column == 1 ? input.axes[0].positiveButton : input.axes[0].altPositiveButton;
        EXPECT_EQ(c.code, bound);
        EXPECT_EQ(c.storedName, PlayerPrefs::GetString(c.storedKey));
        // The other fields are stored too, by their names.
        EXPECT_EQ("", PlayerPrefs::GetString("__Input Key Neg Fire", "unset"));
    }
}

TEST_F(ScreenSelectorWindowTest, AJoystickAxisIsCapturedFromAMoveOfThreeTenthsOrCancelled)
{
    struct Case
    {
        float move;      // how far joystick 2's axis 3 moves after a few updates
        const char* cancel; // what the user does to the capture window, or null
        bool captured;
    };
    const Case cases[] = {
        {0.3F, nullptr, true},
        {-0.3F, nullptr, true},
        {0.29F, "key Escape", false},
        {0.29F, "click 1", false},
    };
    std::string previous;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.move << " " << (c.cancel ? c.cancel : ""));
        TestInput input;
        input.axes = {OtherAxis("Joy", 2)};
        input.m_Joysticks[2][3] = 0.25F;
        input.onUpdate = [&](TestInput& self, int updates) {
            // Joystick 1's axis 0 moves before the start values are taken: that is no move.
            if (updates == 1)
                self.m_Joysticks[1][0] = 0.9F;
            if (updates == 5)
                self.m_Joysticks[2][3] = 0.25F + c.move;
        };
        std::atomic<bool> driven(true);
        std::thread user;
        if (c.cancel != nullptr)
            user = std::thread([&] {
                const std::string window = FindWindow("Configure Input", previous);
                previous = window;
                driven = !window.empty() && RunShell("xdotool windowfocus --sync " + window) &&
                         RunShell("xdotool mousemove --window " + window + " 5 5") && RunShell(std::string("xdotool ") + c.cancel);
            });
        EXPECT_EQ(c.captured, EditInputTableCell(input, {0, false}, 1));
        if (user.joinable())
            user.join();
        EXPECT_TRUE(driven);
        EXPECT_EQ(c.captured ? 2 : 1, input.axes[0].joyNum);
        EXPECT_EQ(c.captured ? 3 : 2, input.axes[0].axis);
        if (c.captured)
        {
            EXPECT_EQ("2", PlayerPrefs::GetString("__Input Joystick Number Joy"));
            EXPECT_EQ("3", PlayerPrefs::GetString("__Input Joystick Axis Joy"));
        }
    }
}
