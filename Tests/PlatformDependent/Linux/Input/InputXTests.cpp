// Keys typed and buttons clicked with xdotool into an SDL window on a virtual X server, through the
// route as the windowed player runs it: double clicks, the wheel, control, return, arrows, the keypad,
// the right-hand modifiers and a typed character paired with its key. Tests skip when no X server can
// be started.

#include <gtest/gtest.h>

#include <SDL2/SDL_syswm.h>

#include "PlatformDependent/Linux/Input/InputLinux.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/PlatformDependent/Linux/Input/PlatformInputTestSupport.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace
{
class InputXTest : public PlatformInputTest
{
protected:
    void SetUp() override
    {
        std::string error;
        if (!m_Server.Start(640, 480, error))
            GTEST_SKIP() << "no X server for the input tests: " << error;
        PlatformInputTest::SetUp();
        ASSERT_TRUE(StartVideo(true)) << SDL_GetError();
        m_Window = SDL_CreateWindow("Input Test", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
        ASSERT_NE(nullptr, m_Window) << SDL_GetError();
        SDL_SysWMinfo system;
        SDL_VERSION(&system.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(m_Window, &system));
        m_WindowID = std::to_string((unsigned long)system.info.x11.window);
        Drain(200);
        RunCommandOutput("xdotool windowfocus --sync " + m_WindowID + " mousemove --window " + m_WindowID + " 100 100");
        Drain(200);
        m_GUI.events.clear();
        Input().InputEndFrame();
    }
    void TearDown() override
    {
        if (m_Window != nullptr)
            SDL_DestroyWindow(m_Window);
        if (m_Input != nullptr)
            PlatformInputTest::TearDown();
    }
    // Routes the events that arrive within `milliseconds`.
    void Drain(int milliseconds)
    {
        const uint32_t end = SDL_GetTicks() + uint32_t(milliseconds);
        while (SDL_GetTicks() < end)
        {
            SDL_PumpEvents();
            RouteQueuedEvents();
            SDL_Delay(5);
        }
    }
    // Runs xdotool and routes what it sent.
    void Send(const std::string& arguments)
    {
        int status = -1;
        RunCommandOutput("xdotool " + arguments, &status);
        ASSERT_EQ(0, status) << arguments;
        Drain(300);
    }

    XvfbServer m_Server;
    SDL_Window* m_Window = nullptr;
    std::string m_WindowID;
};

std::vector<InputEvent> OfType(const std::vector<InputEvent>& events, int64_t type)
{
    std::vector<InputEvent> out;
    for (const InputEvent& event : events)
        if (event.type == type)
            out.push_back(event);
    return out;
}
}

TEST_F(InputXTest, ADoubleClickCountsTwoAndMouseUpsOne)
{
    Send("click --repeat 2 --delay 60 1");
    const std::vector<InputEvent> downs = OfType(m_GUI.events, InputEvent::kMouseDown);
    const std::vector<InputEvent> ups = OfType(m_GUI.events, InputEvent::kMouseUp);
    ASSERT_EQ(2u, downs.size());
    ASSERT_EQ(2u, ups.size());
    EXPECT_EQ(1, downs[0].clickCount);
    EXPECT_EQ(2, downs[1].clickCount);
    EXPECT_EQ(1, ups[1].clickCount);
    EXPECT_FLOAT_EQ(100.0F, downs[0].mousePosition.x);
    EXPECT_FLOAT_EQ(100.0F, downs[0].mousePosition.y);
    EXPECT_TRUE(Input().GetKeyDown(323));
    EXPECT_TRUE(Input().GetKeyUp(323));

    Send("click 3");
    EXPECT_TRUE(Input().GetKeyDown(324)) << "the right button is mouse 1";
}

TEST_F(InputXTest, ScrollingUpIsNegatedInTheRecord)
{
    Send("click 4");
    const std::vector<InputEvent> scrolls = OfType(m_GUI.events, InputEvent::kScrollWheel);
    ASSERT_EQ(1u, scrolls.size());
    EXPECT_FLOAT_EQ(-1.0F, scrolls[0].delta.y);
    EXPECT_FLOAT_EQ(1.0F, Input().GetMouseDelta().z);
}

TEST_F(InputXTest, TypedKeysReachTheGUIAndTheKeyState)
{
    struct Case
    {
        const char* keys;
        std::vector<ExpectedKeyEvent> downs;
        int heldKey;
    } cases[] = {
        {"a", {{4, 97, 0, false}, {4, 0, 'a', false}}, 97},
        {"shift+a", {{4, 97, 0, false}, {4, 0, 'A', false}}, 304},
        {"ctrl+a", {{4, 97, 0, false}}, 306},
        {"Return", {{4, 13, 0, false}, {4, 0, 10, false}}, 13},
        {"Left", {{4, 276, 0, true}}, 276},
        {"KP_Add", {{4, 270, 0, false}, {4, 0, '+', false}}, 270},
        {"KP_Enter", {{4, 271, 0, false}, {4, 0, 3, false}}, 271},
        {"Shift_R", {}, 303},
        {"Control_R", {}, 305},
        {"Alt_R", {}, 307},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        m_GUI.events.clear();
        Input().InputEndFrame();
        Send(std::string("key ") + c.keys);
        ExpectKeyEvents(OfType(m_GUI.events, InputEvent::kKeyDown), c.downs);
        EXPECT_TRUE(Input().GetKeyDown(c.heldKey));
        EXPECT_TRUE(Input().GetKeyUp(c.heldKey));
    }
}
