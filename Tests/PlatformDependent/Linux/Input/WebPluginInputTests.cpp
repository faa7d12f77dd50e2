// The browser plug-in's input records converted to InputEvent records: the plug-in interface's Cocoa
// events and Carbon events, with what is queued on the way (recorded by the test GUI) and what stays in
// the record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/Linux/Input/WebPluginInput.h"
#include "Runtime/Input/InputManager.h"
#include "Tests/PlatformDependent/Linux/Input/PlatformInputTestSupport.h"

namespace
{
const uint32_t kCocoaCommand = 1u << 20;
const uint32_t kCarbonCommand = 0x100;

NPCocoaEvent CocoaKey(NPCocoaEventType type, NPNSString* characters, uint16_t virtualKey, uint32_t flags)
{
    NPCocoaEvent event = {};
    event.type = type;
    event.data.key.modifierFlags = flags;
    event.data.key.characters = characters;
    event.data.key.charactersIgnoringModifiers = characters;
    event.data.key.keyCode = virtualKey;
    return event;
}

CarbonEventRecord CarbonKey(uint32_t kind, uint32_t virtualKey, uint8_t character, uint32_t modifiers = 0)
{
    CarbonEventRecord event;
    event.eventClass = CarbonEventRecord::kClassKeyboard;
    event.kind = kind;
    event.hasModifiers = true;
    event.modifiers = modifiers;
    event.keyCode = virtualKey;
    event.macCharCode = character;
    return event;
}

// The queued records, then the one left in the record, as (type, key code, character, "fkey").
std::vector<InputEvent> QueuedThenRecord(const RecordingGUIManager& gui, const InputEvent& record)
{
    std::vector<InputEvent> all = gui.events;
    all.push_back(record);
    return all;
}

using WebPluginInputTest = PlatformInputTest;
}

TEST_F(WebPluginInputTest, KeyEventsSplitLikeTheOtherPlatforms)
{
    char16_t a[] = u"a";
    NPNSString letterA = { a, 1 };
    const InputEvent::Type down = InputEvent::kKeyDown;
    struct Case
    {
        const char* name;
        bool carbon;
        NPCocoaEvent cocoa;
        CarbonEventRecord carbonEvent;
        std::vector<ExpectedKeyEvent> expected;  // queued ones first, the record last
    };
    const Case cases[] = {
        // Virtual key 0 is "a": a key-code event queued, the character left in the record.
        { "a", false, CocoaKey(NPCocoaEventKeyDown, &letterA, 0, 0), {}, { { down, 97, 0, false }, { down, 0, 97, false } } },
        { "Command-A", false, CocoaKey(NPCocoaEventKeyDown, &letterA, 0, kCocoaCommand), {}, { { down, 97, 0, false } } },
        { "key up keeps the key code only", false, CocoaKey(NPCocoaEventKeyUp, &letterA, 0, 0), {}, { { InputEvent::kKeyUp, 97, 0, false } } },
        // Carbon return: virtual key 36, character 13.
        { "Carbon return", true, {}, CarbonKey(1, 36, 13), { { down, 13, 0, false }, { down, 0, 10, false } } },
        // Carbon up arrow: virtual key 126, character 30.
        { "Carbon arrow", true, {}, CarbonKey(1, 126, 30), { { down, 273, 0, true } } },
        { "Carbon Command-A", true, {}, CarbonKey(2, 0, 'a', kCarbonCommand), { { down, 97, 0, false } } },
        { "Carbon other kind", true, {}, CarbonKey(4, 0, 'a'), { { InputEvent::kIgnore, 0, 0, false } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_GUI.events.clear();
        InputEvent record;
        if (c.carbon)
            InitEventFromEventRef(record, c.carbonEvent);
        else
            InitWebplayerInputEventCocoa(record, c.cocoa, false);
        ExpectKeyEvents(QueuedThenRecord(m_GUI, record), c.expected);
    }
    // With the ignore-characters flag the record keeps the key code and nothing is queued.
    m_GUI.events.clear();
    InputEvent record;
    InitWebplayerInputEventCocoa(record, CocoaKey(NPCocoaEventKeyDown, &letterA, 0, 0), true);
    ExpectKeyEvents(QueuedThenRecord(m_GUI, record), { { down, 97, 0, false } });
}

TEST_F(WebPluginInputTest, MouseEventsTakeTheirPositionButtonAndClicks)
{
    // Carbon: global coordinates snapped to whole points; without a player window the view is the screen.
    CarbonEventRecord carbon;
    carbon.eventClass = CarbonEventRecord::kClassMouse;
    carbon.kind = 1;
    carbon.mouseButton = 1;
    carbon.mouseLocationX = 100.4F;
    carbon.mouseLocationY = 200.6F;
    carbon.hasClickCount = true;
    carbon.clickCount = 2;
    InputEvent down;
    InitEventFromEventRef(down, carbon);
    EXPECT_EQ(InputEvent::kMouseDown, down.type);
    EXPECT_EQ(Vector2f(100.0F, 201.0F), down.mousePosition);
    EXPECT_EQ(0, down.button);
    EXPECT_EQ(2, down.clickCount);
    carbon.kind = 6;
    carbon.mouseDeltaX = 8.0F;
    carbon.mouseDeltaY = -4.0F;
    InputEvent drag;
    InitEventFromEventRef(drag, carbon);
    EXPECT_EQ(InputEvent::kMouseDrag, drag.type);
    EXPECT_EQ(Vector2f(2.0F, -1.0F), drag.delta);

    // Cocoa: plug-in coordinates as they are; the scroll wheel's delta is negated.
    NPCocoaEvent wheel = {};
    wheel.type = NPCocoaEventScrollWheel;
    wheel.data.mouse.pluginX = 12.0;
    wheel.data.mouse.pluginY = 34.0;
    wheel.data.mouse.deltaY = 3.0;
    wheel.data.mouse.modifierFlags = 1u << 17;
    InputEvent scrolled;
    InitWebplayerInputEventCocoa(scrolled, wheel, false);
    EXPECT_EQ(InputEvent::kScrollWheel, scrolled.type);
    EXPECT_EQ(Vector2f(12.0F, 34.0F), scrolled.mousePosition);
    EXPECT_EQ(Vector2f(0.0F, -3.0F), scrolled.delta);
    EXPECT_EQ(InputEvent::kShift, scrolled.modifiers);
    EXPECT_EQ(0, scrolled.clickCount);
    EXPECT_TRUE(m_GUI.events.empty());
}

// The classic record's kind and the current mouse event's must agree for the event to be converted;
// otherwise, and without a current mouse event, the record stays as it was.
TEST_F(WebPluginInputTest, ClassicRecordConvertsTheCurrentMouseEventOfItsKind)
{
    const struct
    {
        uint16_t what;
        uint32_t eventClass, kind;
        bool current;
        InputEvent::Type expected;
    } cases[] = {
        {ClassicEventRecord::kMouseDown, CarbonEventRecord::kClassMouse, 1, true, InputEvent::kMouseDown},
        {ClassicEventRecord::kMouseUp, CarbonEventRecord::kClassMouse, 2, true, InputEvent::kMouseUp},
        {ClassicEventRecord::kNullEvent, CarbonEventRecord::kClassMouse, 6, true, InputEvent::kMouseDrag},
        {ClassicEventRecord::kMouseDown, CarbonEventRecord::kClassMouse, 2, true, InputEvent::kIgnore},
        {ClassicEventRecord::kMouseUp, CarbonEventRecord::kClassMouse, 1, true, InputEvent::kIgnore},
        {ClassicEventRecord::kNullEvent, CarbonEventRecord::kClassMouse, 5, true, InputEvent::kIgnore},
        {ClassicEventRecord::kMouseDown, CarbonEventRecord::kClassKeyboard, 1, true, InputEvent::kIgnore},
        {ClassicEventRecord::kMouseDown, CarbonEventRecord::kClassMouse, 1, false, InputEvent::kIgnore},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "what " << c.what << ", class " << c.eventClass << ", kind " << c.kind);
        CarbonEventRecord carbon;
        carbon.eventClass = c.eventClass;
        carbon.kind = c.kind;
        carbon.mouseLocationX = 10.0F;
        carbon.mouseLocationY = 20.0F;
        InputEvent record;
        record.Init();
        record.type = InputEvent::kIgnore;
        ClassicEventRecord classic;
        classic.what = c.what;
        InitWebplayerInputEvent(record, classic, c.current ? &carbon : nullptr);
        EXPECT_EQ(c.expected, record.type);
    }
}

TEST_F(WebPluginInputTest, TextAndCompositionUpdatesDeliverTheirCharacters)
{
    // A composition update whose fixed length is -1 commits all of its text.
    CarbonEventRecord update;
    update.eventClass = CarbonEventRecord::kClassTextInput;
    update.kind = 1;
    update.text = u"d\u00e9j";
    update.fixedLength = -1;
    Input().SetCompositionString("old");
    gKeyEventHandledByInputManager = false;
    InputEvent record;
    InitEventFromEventRef(record, update);
    const InputEvent::Type down = InputEvent::kKeyDown;
    ExpectKeyEvents(QueuedThenRecord(m_GUI, record), { { down, 0, 'd', false }, { down, 0, 0xE9, false }, { down, 0, 'j', false } });
    EXPECT_EQ("", Input().GetCompositionString());
    EXPECT_TRUE(gKeyEventHandledByInputManager);

    // One fixed unit: the rest stays in the composition string, in UTF-8.
    m_GUI.events.clear();
    update.fixedLength = 1;
    InitEventFromEventRef(record, update);
    ExpectKeyEvents(QueuedThenRecord(m_GUI, record), { { down, 0, 'd', false } });
    EXPECT_EQ("\xC3\xA9j", Input().GetCompositionString());

    // Text typed through Carbon: the raw key's code first, then each unit.
    m_GUI.events.clear();
    CarbonEventRecord raw = CarbonKey(2, 0, 'a');
    CarbonEventRecord typed;
    typed.eventClass = CarbonEventRecord::kClassTextInput;
    typed.kind = 2;
    typed.text = u"ab";
    typed.rawKeyboardEvent = &raw;
    gKeyEventHandledByCarbon = false;
    InitEventFromEventRef(record, typed);
    ExpectKeyEvents(QueuedThenRecord(m_GUI, record), { { down, 97, 0, false }, { down, 0, 'a', false }, { down, 0, 'b', false } });
    EXPECT_TRUE(gKeyEventHandledByCarbon);

    // The plug-in interface's text input.
    m_GUI.events.clear();
    char16_t units[] = u"xy";
    NPNSString text = { units, 2 };
    NPCocoaEvent input = {};
    input.type = NPCocoaEventTextInput;
    input.data.text.text = &text;
    InitWebplayerInputEventCocoa(record, input, false);
    ExpectKeyEvents(QueuedThenRecord(m_GUI, record), { { down, 0, 'x', false }, { down, 0, 'y', false } });
}
