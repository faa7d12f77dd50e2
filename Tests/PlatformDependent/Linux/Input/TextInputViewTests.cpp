// The text input view with composition on: marked text into the composition string, a commit as the
// committing key's code followed by one event per UTF-16 unit, backspace while composing, escape
// committing held marked text, and losing the keyboard.

#include <gtest/gtest.h>

#include "PlatformDependent/Linux/Input/TextInputView.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/PlatformDependent/Linux/Input/PlatformInputTestSupport.h"

namespace
{
class TextInputViewTest : public PlatformInputTest
{
protected:
    void SetUp() override
    {
        PlatformInputTest::SetUp();
        Input().SetTextFieldInput(true);
        Input().SetIMECompositionMode(InputManager::kIMEAuto);
    }
    std::vector<InputEvent> Take()
    {
        RouteQueuedEvents();
        std::vector<InputEvent> events = m_GUI.Delivered();
        m_GUI.events.clear();
        return events;
    }
};
}

TEST_F(TextInputViewTest, ACompositionFillsTheStringAndItsCommitSendsTheKeyThenEachUnit)
{
    PushKey(true, SDL_SCANCODE_K, 'k');
    PushComposition("k");
    ExpectKeyEvents(Take(), {{4, 107, 0, false}});
    EXPECT_EQ("k", Input().GetCompositionString());
    EXPECT_TRUE(GetTextInputView().HasMarkedText());
    EXPECT_TRUE(Input().GetIMEIsSelected());

    // "ka" composes to one hiragana (U+304B).
    PushKey(true, SDL_SCANCODE_A, 'a');
    PushComposition("\xE3\x81\x8B");
    ExpectKeyEvents(Take(), {{4, 97, 0, false}});
    EXPECT_EQ("\xE3\x81\x8B", Input().GetCompositionString());

    // Backspace while composing: a key-down with neither key code nor character (still marked as an
    // editing key), and the marked text stays.
    PushKey(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    PushComposition("k");
    ExpectKeyEvents(Take(), {{4, 0, 0, true}});
    EXPECT_EQ("k", Input().GetCompositionString());

    // Return commits two units (U+304B U+306A): the return key's code, then each unit.
    PushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN);
    PushText("\xE3\x81\x8B\xE3\x81\xAA");
    ExpectKeyEvents(Take(), {{4, 13, 0, false}, {4, 0, 0x304B, false}, {4, 0, 0x306A, false}});
    EXPECT_EQ("", Input().GetCompositionString());
    EXPECT_FALSE(GetTextInputView().HasMarkedText());
}

TEST_F(TextInputViewTest, PlainTypingAndCommandKeysWhileCompositionIsOn)
{
    PushKey(true, SDL_SCANCODE_A, 'a');
    PushText("a");
    ExpectKeyEvents(Take(), {{4, 97, 0, false}, {4, 0, 'a', false}});
    // A key the input method passes on arrives whole.
    PushKey(true, SDL_SCANCODE_LEFT, SDLK_LEFT);
    ExpectKeyEvents(Take(), {{4, 276, 0, true}});
    PushKey(false, SDL_SCANCODE_LEFT, SDLK_LEFT);
    ExpectKeyEvents(Take(), {{5, 276, 0, true}});
}

TEST_F(TextInputViewTest, EscapeAndLosingTheKeyboardCommitHeldMarkedText)
{
    PushKey(true, SDL_SCANCODE_A, 'a');
    PushComposition("a");
    Take();
    PushKey(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    ExpectKeyEvents(Take(), {{4, 27, 0, false}, {4, 0, 'a', false}, {4, 27, 0, false}, {4, 0, 27, false}});
    EXPECT_EQ("", Input().GetCompositionString());

    PushKey(true, SDL_SCANCODE_B, 'b');
    PushComposition("b");
    Take();
    GetTextInputView().ResignFirstResponder();
    ExpectKeyEvents(m_GUI.Delivered(), {{4, 98, 0, false}, {4, 0, 'b', false}});
    EXPECT_FALSE(GetTextInputView().HasMarkedText());
}

TEST_F(TextInputViewTest, WithCompositionOffMarkedTextIsNotTheViewsAnswer)
{
    Input().SetIMECompositionMode(InputManager::kIMEOff);
    PushKey(true, SDL_SCANCODE_A, 'a');
    PushText("a");
    ExpectKeyEvents(Take(), {{4, 97, 0, false}, {4, 0, 'a', false}});
    EXPECT_EQ("", Input().GetCompositionString());
}
