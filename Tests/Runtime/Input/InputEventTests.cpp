// The input-event record: clearing, owned command names through copies and assignments, command events
// and the debug text.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Input/InputEvent.h"

TEST(InputEvent, ACommandNameIsOwnedByEachCopy)
{
    InputEvent source;
    source.Init();
    EXPECT_EQ(InputEvent::kIgnore, source.type);
    EXPECT_EQ(nullptr, source.commandName);
    source.CommandStringEvent("Copy", true);
    EXPECT_EQ(14, source.type);
    ASSERT_NE(nullptr, source.commandName);
    {
        InputEvent copy(source);
        ASSERT_NE(source.commandName, copy.commandName);
        EXPECT_STREQ("Copy", copy.commandName);
    }
    // The copy's release left the source's name intact.
    EXPECT_STREQ("Copy", source.commandName);

    InputEvent validate;
    validate.Init();
    validate.CommandStringEvent("Paste", false);
    EXPECT_EQ(13, validate.type);

    // Assigning a plain event over a command event releases the name (the sanitizer sees a leak or a
    // double release otherwise); assigning to itself keeps everything.
    InputEvent plain;
    plain.Init();
    plain.keyCode = 97;
    validate = plain;
    EXPECT_EQ(nullptr, validate.commandName);
    EXPECT_EQ(97, validate.keyCode);
    const InputEvent& itself = source;
    source = itself;
    EXPECT_STREQ("Copy", source.commandName);
    plain = source;
    EXPECT_STREQ("Copy", plain.commandName);
    EXPECT_NE(source.commandName, plain.commandName);
}

TEST(InputEvent, DebugTextNamesTypeFieldsAndModifiers)
{
    struct Case
    {
        int64_t type;
        uint16_t character;
        int modifiers;
        const char* expected;
    } cases[] = {
        {InputEvent::kMouseDown, 0, InputEvent::kShift,
         "Event: kMouseDown\n  Pos (1.000000, 2.000000) \t   Delta: (0.000000, 0.000000)\n  Button: 0  Click count: 1  Mod: shift \n"},
        {InputEvent::kKeyDown, 10, 0, "Event: kKeyDown\n  character: code 10\n  keycode: '13'\n  Mod: none \n"},
        {InputEvent::kKeyDown, 127, 0, "Event: kKeyDown\n  character: '\x7f'\n  keycode: '13'\n  Mod: none \n"},
        {InputEvent::kKeyUp, 'a', 0x7F,
         "Event: kKeyUp\n  character: 'a'\n  keycode: '13'\n  Mod: shift ctrl alt cmd num capslock fkey \n"},
        {InputEvent::kRepaint, 0, InputEvent::kCommand | InputEvent::kFunctionKey, "Event: kRepaint\n  Mod: cmd fkey \n"},
    };
    for (const Case& c : cases)
    {
        InputEvent event;
        event.Init();
        event.type = c.type;
        event.mousePosition = Vector2f(1.0F, 2.0F);
        event.clickCount = 1;
        event.keyCode = 13;
        event.character = c.character;
        event.modifiers = c.modifiers;
        EXPECT_EQ(c.expected, event.DebugText()) << c.type;
    }
    EXPECT_STREQ("kUsed", GetInputEventTypeName(12));
    EXPECT_EQ(nullptr, GetInputEventTypeName(13));
}
