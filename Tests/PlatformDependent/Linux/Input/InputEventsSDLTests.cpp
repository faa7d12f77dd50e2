// SDL events pushed into the queue and routed: mouse records and button keys, motion into the mouse
// delta, the wheel, typed keys with and without their text, modifiers on their own codes, and the input
// string.

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/Input/InputLinux.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/PlatformDependent/Linux/Input/PlatformInputTestSupport.h"

namespace
{
void PushMouseButton(bool down, int button, int clicks, int x, int y)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = uint8_t(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = uint8_t(clicks);
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void PushWheel(float x, float y, bool flipped)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = int(x);
    event.wheel.y = int(y);
    event.wheel.preciseX = x;
    event.wheel.preciseY = y;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}
}

TEST_F(PlatformInputTest, MouseButtonsBecomeRecordsAndKeys)
{
    const struct
    {
        int sdlButton, button;
    } buttons[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_X1, 3}, {SDL_BUTTON_X2, 4}};
    for (const auto& b : buttons)
    {
        SCOPED_TRACE(b.sdlButton);
        m_GUI.events.clear();
        PushMouseButton(true, b.sdlButton, 2, 30, 40);
        RouteQueuedEvents();
        EXPECT_TRUE(Input().GetKeyDown(323 + b.button));
        PushMouseButton(false, b.sdlButton, 2, 31, 41);
        RouteQueuedEvents();
        EXPECT_TRUE(Input().GetKeyUp(323 + b.button));
        EXPECT_FALSE(Input().GetKey(323 + b.button) && !Input().GetKeyDown(323 + b.button));
        ASSERT_EQ(2u, m_GUI.events.size());
        const InputEvent& down = m_GUI.events[0];
        EXPECT_EQ(InputEvent::kMouseDown, down.type);
        EXPECT_EQ(b.button, down.button);
        EXPECT_EQ(2, down.clickCount);
        EXPECT_FLOAT_EQ(1.0F, down.pressure);
        EXPECT_FLOAT_EQ(30.0F, down.mousePosition.x);
        EXPECT_FLOAT_EQ(40.0F, down.mousePosition.y);
        const InputEvent& up = m_GUI.events[1];
        EXPECT_EQ(InputEvent::kMouseUp, up.type);
        EXPECT_EQ(1, up.clickCount) << "a mouse-up always counts one click";
    }
}

TEST_F(PlatformInputTest, MotionIsAQuarterOfSDLsAndUpIsPositive)
{
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 12;
    motion.motion.y = 8;
    motion.motion.xrel = 8;
    motion.motion.yrel = 4;
    SDL_PushEvent(&motion);
    motion.motion.state = SDL_BUTTON_LMASK;
    motion.motion.xrel = 4;
    motion.motion.yrel = -12;
    SDL_PushEvent(&motion);
    RouteQueuedEvents();
    ASSERT_EQ(2u, m_GUI.events.size());
    EXPECT_EQ(InputEvent::kMouseMove, m_GUI.events[0].type);
    EXPECT_EQ(InputEvent::kMouseDrag, m_GUI.events[1].type);
    EXPECT_FLOAT_EQ(-12.0F, m_GUI.events[1].delta.y);

    Input().SetMouseDelta(Vector3f(0.0F, 0.0F, 2.0F));
    InputReadMouseState();
    EXPECT_FLOAT_EQ(3.0F, Input().GetMouseDelta().x);
    EXPECT_FLOAT_EQ(2.0F, Input().GetMouseDelta().y);
    EXPECT_FLOAT_EQ(2.0F, Input().GetMouseDelta().z) << "the wheel is left alone";
    // The motion was taken; the next frame has none.
    Input().InputEndFrame();
    InputReadMouseState();
    EXPECT_FLOAT_EQ(0.0F, Input().GetMouseDelta().x);
}

TEST_F(PlatformInputTest, TheWheelIsNegatedInTheRecordAndAddsToTheMouseDelta)
{
    const struct
    {
        float x, y;
        bool flipped;
        int64_t type;
        float deltaX, deltaY, wheel;
    } cases[] = {
        {0.0F, 1.0F, false, InputEvent::kScrollWheel, 0.0F, -1.0F, 1.0F},
        {0.0F, -2.0F, false, InputEvent::kScrollWheel, 0.0F, 2.0F, -2.0F},
        {0.0F, 1.0F, true, InputEvent::kScrollWheel, 0.0F, 1.0F, -1.0F},
        {3.0F, 0.0F, false, InputEvent::kScrollWheel, 3.0F, 0.0F, 0.0F},
        {0.0F, 0.0F, false, InputEvent::kIgnore, 0.0F, 0.0F, 0.0F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << (c.flipped ? " flipped" : ""));
        m_GUI.events.clear();
        Input().InputEndFrame();
        PushWheel(c.x, c.y, c.flipped);
        RouteQueuedEvents();
        ASSERT_EQ(1u, m_GUI.events.size());
        EXPECT_EQ(c.type, m_GUI.events[0].type);
        if (c.type == InputEvent::kScrollWheel)
        {
            EXPECT_FLOAT_EQ(c.deltaX, m_GUI.events[0].delta.x);
            EXPECT_FLOAT_EQ(c.deltaY, m_GUI.events[0].delta.y);
        }
        EXPECT_FLOAT_EQ(c.wheel, Input().GetMouseDelta().z);
    }
}

TEST_F(PlatformInputTest, TypedKeysGoToTheGUIAsKeyCodeThenCharacter)
{
    struct Case
    {
        const char* what;
        int scancode, symbol, modifiers;
        const char* text;
        std::vector<ExpectedKeyEvent> events;
        std::string inputString;
    } cases[] = {
        {"a", SDL_SCANCODE_A, 'a', 0, "a", {{4, 97, 0, false}, {4, 0, 'a', false}}, "a"},
        {"shift a", SDL_SCANCODE_A, 'a', KMOD_LSHIFT, "A", {{4, 97, 0, false}, {4, 0, 'A', false}}, "A"},
        {"ctrl drops the character", SDL_SCANCODE_A, 'a', KMOD_LCTRL, nullptr, {{4, 97, 0, false}}, ""},
        {"return gives 10", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr, {{4, 13, 0, false}, {4, 0, 10, false}}, "\n"},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, nullptr, {{4, 8, 0, true}}, "\b"},
        {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, nullptr, {{4, 276, 0, true}}, ""},
        {"f5", SDL_SCANCODE_F5, SDLK_F5, 0, nullptr, {{4, 286, 0, true}}, ""},
        {"insert keeps the function flag", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, nullptr, {{4, 277, 0, true}}, ""},
        {"keypad never fkey", SDL_SCANCODE_KP_1, SDLK_KP_1, 0, "1", {{4, 257, 0, false}, {4, 0, '1', false}}, "1"},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, nullptr, {{4, 271, 0, false}, {4, 0, 3, false}}, "\n"},
        {"e acute", SDL_SCANCODE_2, 0xE9, 0, "\xC3\xA9", {{4, 50, 0, false}, {4, 0, 0xE9, false}}, "\xE9"},
        {"beyond 8 bits", SDL_SCANCODE_E, 'e', 0, "\xE2\x82\xAC", {{4, 101, 0, false}, {4, 0, 0x20AC, false}}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_GUI.events.clear();
        Input().InputEndFrame();
        PushKey(true, c.scancode, c.symbol, c.modifiers);
        if (c.text != nullptr)
            PushText(c.text);
        RouteQueuedEvents();
        ExpectKeyEvents(m_GUI.Delivered(), c.events);
        EXPECT_EQ(c.inputString, Input().GetInputString());
        EXPECT_TRUE(Input().GetKeyDown(c.events[0].keyCode));
        m_GUI.events.clear();
        PushKey(false, c.scancode, c.symbol, c.modifiers);
        RouteQueuedEvents();
        ExpectKeyEvents(m_GUI.Delivered(), {{5, c.events[0].keyCode, 0, c.events[0].functionKey}});
        EXPECT_FALSE(Input().GetKey(c.events[0].keyCode) && !Input().GetKeyDown(c.events[0].keyCode));
        EXPECT_TRUE(Input().GetKeyUp(c.events[0].keyCode));
    }
}

TEST_F(PlatformInputTest, ModifierKeysHaveOwnCodesOnEachSideAndNoKeyEvent)
{
    const struct
    {
        int scancode, key;
    } cases[] = {
        {SDL_SCANCODE_LCTRL, 306}, {SDL_SCANCODE_RCTRL, 305}, {SDL_SCANCODE_LSHIFT, 304}, {SDL_SCANCODE_RSHIFT, 303},
        {SDL_SCANCODE_LALT, 308},  {SDL_SCANCODE_RALT, 307},  {SDL_SCANCODE_LGUI, 310},   {SDL_SCANCODE_RGUI, 309},
    };
    for (const auto& c : cases)
    {
        m_GUI.events.clear();
        PushKey(true, c.scancode, SDL_GetKeyFromScancode(SDL_Scancode(c.scancode)));
        RouteQueuedEvents();
        EXPECT_TRUE(Input().GetKey(c.key)) << c.key;
        EXPECT_TRUE(m_GUI.Delivered().empty());
        PushKey(false, c.scancode, SDL_GetKeyFromScancode(SDL_Scancode(c.scancode)));
        RouteQueuedEvents();
        EXPECT_TRUE(Input().GetKeyUp(c.key)) << c.key;
    }
}

TEST_F(PlatformInputTest, AFocusedTextFieldKeepsTypedKeysOutOfTheKeyState)
{
    Input().SetTextFieldInput(true);
    PushKey(true, SDL_SCANCODE_A, 'a');
    PushText("a");
    RouteQueuedEvents();
    EXPECT_FALSE(Input().GetKey(97));
    EXPECT_EQ("a", Input().GetInputString());
    EXPECT_EQ(2u, m_GUI.Delivered().size());

    // The GUI key with a letter other than a, c or v is left to shortcuts: no input string.
    Input().InputEndFrame();
    PushKey(true, SDL_SCANCODE_X, 'x', KMOD_LGUI);
    PushText("x");
    PushKey(true, SDL_SCANCODE_C, 'c', KMOD_LGUI);
    PushText("c");
    RouteQueuedEvents();
    EXPECT_EQ("c", Input().GetInputString());
}
