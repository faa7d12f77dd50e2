// GUI controls and the automatic layout from C# behaviours whose OnGUI the GUI manager runs: a repaint
// (a layout event, then the repaint) or an input event (a layout event, then the input). The scripts
// report through Checks what they saw; no font is loaded, so the entries are given their sizes.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Text/Font.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class GUIControls : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SetIsWorldPlaying(true);
        InstallIMGUIServices();
        InitGUIManager();
        DelayedCallManager* calls = NERIN_NEW(DelayedCallManager, kMemManager)(kMemManager, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(calls);
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);
    }

    void TearDown() override
    {
        if (Object* object = Object::IDToPointerNoThreadCheck(m_Object))
            DestroyObjectHighLevel(object, true);
        GetEternalGUIState()->m_HotControl = 0;
        GetGUIManager().GetMasterGUIState().Reset();
        CallScriptString("GUIControlScripts", "Take");
    }

    void Make(const char* className)
    {
        m_Object = CallScriptInt("GUIControlScripts", "Make", { mono_string_new_wrapper(className) });
        ASSERT_NE(0, m_Object);
    }

    static void Send(int type, float x, float y)
    {
        InputEvent event;
        event.Init();
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        GetGUIManager().QueueEvent(event);
        GetGUIManager().SendQueuedEvents();
    }

    static void Send(int type, float x, float y, int clickCount)
    {
        InputEvent event;
        event.Init();
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.clickCount = clickCount;
        GetGUIManager().QueueEvent(event);
        GetGUIManager().SendQueuedEvents();
    }

    static void Click(float x, float y, int clickCount = 1)
    {
        Send(InputEvent::kMouseDown, x, y, clickCount);
        Send(InputEvent::kMouseUp, x, y, clickCount);
    }

    static void Key(uint16_t keyCode, uint16_t character)
    {
        InputEvent event;
        event.Init();
        event.type = InputEvent::kKeyDown;
        event.keyCode = keyCode;
        event.character = character;
        GetGUIManager().QueueEvent(event);
        GetGUIManager().SendQueuedEvents();
    }

    static void Type(const std::string& text)
    {
        for (char c : text)
            Key(uint16_t(c), uint16_t(c));
    }

    // The fixed-width fields' font gets lines 20 pixels high, so that a click inside a field meets its line.
    static void GiveTheFixedWidthFontItsLines()
    {
        Font* font = static_cast<Font*>(GetCachedPtrFromScriptingWrapper(CallScript("GUIControlScripts", "FixedWidthFont")));
        ASSERT_NE(nullptr, font);
        font->SetLineSpacing(20.0F);
    }

    static std::string Take() { return CallScriptString("GUIControlScripts", "Take"); }
    static std::string Text() { return CallScriptString("GUIControlScripts", "GetText"); }
    static float Slider() { return CallScriptFloat("GUIControlScripts", "GetSlider"); }

    int m_Object = 0;
};

const uint16_t kBackspace = 8, kDelete = 127, kLeftArrow = 276, kHome = 278, kEnd = 279;

// The value a report gives a label; empty when it gives none.
std::string Reported(const std::string& report, const std::string& label)
{
    const std::string key = label + "=";
    const size_t at = report.rfind(key, 0) == 0 ? 0 : report.find("\n" + key);
    if (at == std::string::npos)
        return "";
    const size_t start = report.find('=', at) + 1;
    return report.substr(start, report.find('\n', start) - start);
}

struct LayoutCase
{
    int number;
    const char* what;
    std::vector<std::pair<std::string, std::string>> rects;  // x,y,width,height
};

// Worked by hand for a 200 x 100 area: minimum sizes first, then natural sizes, then the rest shared
// by the expanding entries up to their limits; across a group an entry takes the group's size if it
// expands, else its natural size, never less than its minimum.
const LayoutCase kLayoutCases[] = {
    { 0, "vertical: fixed, flexible, expanding", { { "fixed", "0,0,50,20" }, { "flexible", "0,20,0,50" }, { "expanding", "0,70,200,30" } } },
    { 1, "horizontal: the expanding entry takes the rest",
      { { "left", "0,0,50,20" }, { "middle", "50,0,120,20" }, { "right", "170,0,30,20" }, { "row", "0,0,200,20" } } },
    { 2, "horizontal: two expanding entries share the rest", { { "fixed", "0,0,50,20" }, { "a", "50,0,75,20" }, { "b", "125,0,75,20" } } },
    { 3, "a maximum stops an expanding entry", { { "capped", "0,0,80,20" }, { "free", "80,0,120,20" } } },
    { 4, "minimums win over the room there is",
      { { "wide", "0,0,250,20" }, { "one", "0,20,150,20" }, { "two", "150,20,150,20" }, { "fixed over option", "0,40,70,25" } } },
    { 5, "nested groups and a flexible space",
      { { "side", "0,0,40,20" },
        { "top", "40,0,160,20" },
        { "bottom", "40,20,160,30" },
        { "column", "40,0,160,50" },
        { "row", "0,0,200,50" },
        { "footer", "0,90,200,10" } } },
    { 6, "margins overlap; a space",
      { { "margined 0", "4,4,192,20" }, { "margined 1", "4,28,192,20" }, { "space", "0,52,0,15" }, { "after space", "0,67,10,10" } } },
    { 7, "across a row: expanding entries take its height", { { "short", "0,0,20,10" }, { "tall", "180,0,20,40" }, { "row", "0,0,200,40" } } },
    { 8, "a scroll view lays its entries out in its own space",
      { { "in view 0", "0,0,200,30" }, { "in view 1", "0,30,200,30" }, { "in view 2", "0,60,200,30" }, { "view", "0,0,200,50" }, { "below view", "0,50,10,10" } } },
};
}

TEST_F(GUIControls, LayoutGivesTheRectanglesWorkedByHand)
{
    Make("LayoutCases");
    for (const LayoutCase& c : kLayoutCases)
    {
        SCOPED_TRACE(c.what);
        int number = c.number;
        CallScript("GUIControlScripts", "SetLayoutCase", { &number });
        GetGUIManager().Repaint();
        ExpectChecks(Take(), c.rects);
    }
}

// A layout call that cannot be served raises in the script's OnGUI, which is logged with the reason.
TEST_F(GUIControls, LayoutCallsThatCannotBeServedRaise)
{
    struct ErrorCase
    {
        int mode;
        const char* message;
        const char* reached;
    };
    const ErrorCase kCases[] = {
        { 0, "GUILayout is used outside an OnGUI pass with layout", "" },
        { 1, "GUILayout: control 2 was asked for in a group of 1 controls during Repaint", "Layout" },
    };
    for (const ErrorCase& c : kCases)
    {
        SCOPED_TRACE(c.message);
        int mode = c.mode;
        CallScript("GUIControlScripts", "SetErrorMode", { &mode });
        Make("LayoutErrorCase");
        LogCapture log;
        GetGUIManager().Repaint();
        EXPECT_EQ(1, log.Count(c.message));
        EXPECT_EQ(Reported(Take(), "reached end"), c.reached);
        EXPECT_EQ(0, GetGUIState().m_OnGUIDepth);
        DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(m_Object), true);
        m_Object = 0;
    }
}

// The control IDs are the same in the layout event, the repaint and an input event, though only the
// repaint knows that the scroll view needs a bar: a control asked for in one event and not in another
// would make the next ID differ (IDs are numbered for the whole process, remembered per behaviour). The
// rectangles read back in the repaint are those of the layout.
TEST_F(GUIControls, LayoutAndRepaintAgreeOnControlIDsAndRectangles)
{
    LogCapture log;  // no font for the box's text
    Make("ControlIDCase");
    GetGUIManager().Repaint();
    std::string report = Take();
    const std::string id = Reported(report, "Layout next id");
    EXPECT_FALSE(id.empty());
    ExpectChecks(report, { { "Layout next id", id }, { "Repaint next id", id }, { "text field", "60,20,60,20" }, { "row", "0,20,120,20" } });
    Send(InputEvent::kMouseDown, 500.0F, 500.0F);
    ExpectChecks(Take(), { { "Layout next id", id }, { "MouseDown next id", id } });
}

TEST_F(GUIControls, TextFieldTakesTypedKeysWhileFocused)
{
    LogCapture log;  // no font: measuring and drawing text log that they have none
    CallScript("GUIControlScripts", "SetText", { mono_string_new_wrapper("") });
    Make("TextFieldCase");
    GetGUIManager().Repaint();
    ExpectChecks(Take(), { { "focused", "" } });
    Type("x");
    EXPECT_EQ(Text(), "") << "keys before the field has focus";

    Click(20.0F, 15.0F);
    Take();
    GetGUIManager().Repaint();
    ExpectChecks(Take(), { { "focused", "field" } });

    Type("hi");
    EXPECT_EQ(Text(), "hi");
    Key(kBackspace, 8);
    EXPECT_EQ(Text(), "h");
    Type("abcdefghij");
    EXPECT_EQ(Text(), "habcdefg") << "the field's maximum of 8 characters";
    Key(kLeftArrow, 0);
    Key(kBackspace, 8);
    EXPECT_EQ(Text(), "habcdeg");
    Key(kHome, 0);
    Key(kDelete, 127);
    EXPECT_EQ(Text(), "abcdeg");
    Type("\t");
    EXPECT_EQ(Text(), "abcdeg") << "tab types nothing";

    Click(300.0F, 300.0F);
    Take();
    GetGUIManager().Repaint();
    ExpectChecks(Take(), { { "focused", "" } });
    Type("z");
    Key(kBackspace, 8);
    EXPECT_EQ(Text(), "abcdeg") << "keys after a click outside dropped the focus";
}

// Without a font every point of the field is at its first character: a double click there selects the
// first word, and what is typed replaces it; a single click only places the cursor.
TEST_F(GUIControls, ADoubleClickInATextFieldSelectsTheWordUnderThePointer)
{
    LogCapture log;
    const struct
    {
        const char* text;
        int clicks;
        const char* typed;
    } cases[] = {{"ab cd", 2, "X cd"}, {"ab_1.c", 2, "X.c"}, {"  ab", 2, "Xab"}, {"ab cd", 1, "Xab cd"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CallScript("GUIControlScripts", "SetText", { mono_string_new_wrapper(c.text) });
        Make("TextFieldCase");
        GetGUIManager().Repaint();
        Click(20.0F, 15.0F);
        Click(20.0F, 15.0F, c.clicks);
        Type("X");
        EXPECT_EQ(Text(), c.typed);
        Click(300.0F, 300.0F);
        TearDown();
    }
}

// An input method's composition shows in the focused field until it is committed: the field's text stays
// as it was, the field tells the input method where its cursor is (the candidate window's place), and the
// committed characters then arrive as typed ones.
TEST_F(GUIControls, ACompositionShowsAtTheCursorWithoutEnteringTheText)
{
    LogCapture log;
    InputManager* input = static_cast<InputManager*>(Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kObjectCreateDefault));
    ASSERT_NE(nullptr, input);
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    CallScript("GUIControlScripts", "SetText", { mono_string_new_wrapper("ab") });
    Make("TextFieldCase");
    GetGUIManager().Repaint();
    Click(20.0F, 15.0F);
    GetGUIManager().Repaint();
    EXPECT_TRUE(input->GetTextFieldInput()) << "the focused field takes text";
    const Vector2f unset(-1.0F, -1.0F);
    input->SetTextFieldCursorPos(unset);
    GetGUIManager().Repaint();
    EXPECT_EQ(unset, input->GetTextFieldCursorPos()) << "no composition, no candidate window";

    input->SetCompositionString("ka");
    GetGUIManager().Repaint();
    EXPECT_EQ(Text(), "ab") << "the composition is not the field's text";
    EXPECT_NE(unset, input->GetTextFieldCursorPos()) << "the candidate window's place";

    input->SetCompositionString("");
    Key(0, 'k');
    Key(0, 'a');
    EXPECT_EQ(Text(), "kaab") << "the committed characters at the cursor";
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(input);
}

// With a font of 10-pixel characters a click lands on a character: in the text field at x = 10 (five
// characters wide) character i lies between 10 + 10 i and 20 + 10 i. A double click selects the run of one
// kind there (letters, digits and underscores; white space; other marks), the last run past the text's
// end; a password field only places the cursor.
TEST_F(GUIControls, ADoubleClickSelectsTheRunOfOneKindUnderThePointer)
{
    const struct
    {
        const char* text;
        bool password;
        float x;
        const char* typed;
    } cases[] = {
        {"abc d", false, 23.0F, "X d"},  // the word reaches back to the start
        {"ab cd", false, 43.0F, "ab X"}, // the last word, to the end
        {"ab c", false, 57.0F, "ab X"},  // past the end: the last run
        {"ab  cd", false, 33.0F, "abXcd"},
        {"a.,b", false, 23.0F, "aXb"},
        {"", false, 15.0F, "X"},
        {"ab cd", true, 23.0F, "aXb cd"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture log;
        GiveTheFixedWidthFontItsLines();
        CallScript("GUIControlScripts", "SetFixedWidthTexts",
                   { mono_string_new_wrapper(c.password ? "" : c.text), mono_string_new_wrapper(c.password ? c.text : "") });
        Make("FixedWidthFieldsCase");
        const float y = c.password ? 45.0F : 15.0F;
        Click(c.x, y);
        Click(c.x, y, 2);
        Type("X");
        EXPECT_EQ(std::string(c.password ? "|" : "") + c.typed + (c.password ? "" : "|"), CallScriptString("GUIControlScripts", "GetFixedWidthTexts"));
        EXPECT_EQ(0, log.Count("Exception"));
        Click(300.0F, 300.0F);
        TearDown();
    }
}

// A single-line field's text scrolls as little as keeps the cursor inside and never past the text's end;
// clicks land on the scrolled text, and a field taking the focus starts unscrolled.
TEST_F(GUIControls, ASingleLineFieldScrollsJustEnoughToShowItsCursor)
{
    LogCapture log;
    GiveTheFixedWidthFontItsLines();
    CallScript("GUIControlScripts", "SetFixedWidthTexts", { mono_string_new_wrapper("abcdefghij"), mono_string_new_wrapper("pqrst") });
    Make("FixedWidthFieldsCase");
    const auto texts = [] { return CallScriptString("GUIControlScripts", "GetFixedWidthTexts"); };
    Click(13.0F, 15.0F);
    GetGUIManager().Repaint();

    // The end of ten characters: scrolled by five, the left edge shows "f".
    Key(kEnd, 0);
    GetGUIManager().Repaint();
    Click(13.0F, 15.0F);
    Type("X");
    EXPECT_EQ("abcdeXfghij|pqrst", texts());

    // Back at the start: scrolled back to it.
    Key(kHome, 0);
    GetGUIManager().Repaint();
    Click(13.0F, 15.0F);
    Type("Y");
    EXPECT_EQ("YabcdeXfghij|pqrst", texts());

    // Scrolled by seven to the end, then six characters shorter: the scroll shrinks to what six
    // characters leave beyond the field (one pixel for the cursor), the left edge shows "a" still.
    Key(kEnd, 0);
    GetGUIManager().Repaint();
    for (int i = 0; i < 6; ++i)
        Key(kBackspace, 8);
    GetGUIManager().Repaint();
    Click(13.0F, 15.0F);
    Type("Z");
    EXPECT_EQ("YZabcde|pqrst", texts());

    // The password field takes the focus unscrolled.
    Key(kEnd, 0);
    GetGUIManager().Repaint();
    Click(13.0F, 45.0F);
    Type("P");
    EXPECT_EQ("YZabcde|Ppqrst", texts());
    EXPECT_EQ(0, log.Count("Exception"));
}

// The candidate window goes where the composition ends: after it at the cursor, in a field scrolled to
// show it; a password field shows no composition and places no candidate window.
TEST_F(GUIControls, TheCandidateWindowGoesWhereTheCompositionEnds)
{
    LogCapture log;
    InputManager* input = static_cast<InputManager*>(Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kObjectCreateDefault));
    ASSERT_NE(nullptr, input);
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    GiveTheFixedWidthFontItsLines();
    const Vector2f unset(-1.0F, -1.0F);
    const struct
    {
        const char* text;
        bool password;
        float x; // of the candidate window
    } cases[] = {
        {"ab", false, 50.0F},       // 10 + 4 × 10
        {"abcdefgh", false, 60.0F}, // ten characters, scrolled by five: the field's right edge
        {"ab", true, -1.0F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        CallScript("GUIControlScripts", "SetFixedWidthTexts",
                   { mono_string_new_wrapper(c.password ? "" : c.text), mono_string_new_wrapper(c.password ? c.text : "") });
        Make("FixedWidthFieldsCase");
        Click(13.0F, c.password ? 45.0F : 15.0F);
        Key(kEnd, 0);
        GetGUIManager().Repaint();
        input->SetTextFieldCursorPos(unset);
        input->SetCompositionString("ka");
        GetGUIManager().Repaint();
        EXPECT_FLOAT_EQ(c.x, input->GetTextFieldCursorPos().x);
        input->SetCompositionString("");
        Click(300.0F, 300.0F);
        TearDown();
    }
    SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    DestroySingleObject(input);
}

TEST_F(GUIControls, SliderFollowsTheDragInsideItsRange)
{
    CallScriptFloat("GUIControlScripts", "GetSlider");
    float start = 3.0F;
    CallScript("GUIControlScripts", "SetSlider", { &start });
    Make("SliderCase");
    GetGUIManager().Repaint();
    struct Step
    {
        int type;
        float x, y;
        float value;
    };
    const Step kSteps[] = {
        { InputEvent::kMouseDrag, 80.0F, 10.0F, 3.0F },   // not pressed yet
        { InputEvent::kMouseDown, 50.0F, 10.0F, 5.0F },   // a press on the track jumps there
        { InputEvent::kMouseDrag, 80.0F, 10.0F, 8.0F },
        { InputEvent::kMouseDrag, 250.0F, 10.0F, 10.0F },  // clamped at the right end
        { InputEvent::kMouseDrag, -40.0F, 10.0F, 0.0F },   // and at the left
        { InputEvent::kMouseDrag, 25.0F, 90.0F, 2.5F },    // only x counts
        { InputEvent::kMouseUp, 25.0F, 90.0F, 2.5F },
        { InputEvent::kMouseDrag, 90.0F, 10.0F, 2.5F },    // released
    };
    for (const Step& step : kSteps)
    {
        Send(step.type, step.x, step.y);
        EXPECT_FLOAT_EQ(step.value, Slider()) << "event " << step.type << " at " << step.x;
    }
    Take();
    Send(InputEvent::kMouseDown, 160.0F, 20.0F);
    Send(InputEvent::kMouseDrag, 160.0F, 500.0F);
    Send(InputEvent::kMouseUp, 160.0F, 500.0F);
    ExpectChecks(Take(), { { "vertical after MouseDown", "1" }, { "vertical after MouseDrag", "4" } });
    EXPECT_EQ(0, GetEternalGUIState()->m_HotControl);
}

// The view's content is offset by the scroll position and cut off at the view: a click on a button
// scrolled out of sight does nothing, one inside reaches the button at its content coordinates.
TEST_F(GUIControls, ScrollViewAndGroupClipAndOffsetTheirContent)
{
    Make("ScrollViewCase");
    GetGUIManager().Repaint();
    ExpectChecks(Take(), { { "content origin on screen", "(10.0, -20.0)" }, { "group origin on screen", "(20.0, 100.0)" }, { "scroll", "(0.0, 30.0)" } });
    Click(15.0F, 25.0F);  // content (5, 45)
    ExpectChecks(Take(), { { "clicked", "in view" } });
    Click(15.0F, 90.0F);  // content (5, 110): under the view's edge
    ExpectChecks(Take(), {});
    Click(28.0F, 108.0F);  // group (8, 8)
    ExpectChecks(Take(), { { "clicked", "in group" } });

    InputEvent wheel;
    wheel.Init();
    wheel.type = InputEvent::kScrollWheel;
    wheel.mousePosition = Vector2f(50.0F, 30.0F);
    wheel.delta = Vector2f(0.0F, 1.0F);
    GetGUIManager().QueueEvent(wheel);
    GetGUIManager().SendQueuedEvents();
    GetGUIManager().Repaint();
    ExpectChecks(Take(), { { "content origin on screen", "(10.0, -40.0)" }, { "group origin on screen", "(20.0, 100.0)" }, { "scroll", "(0.0, 50.0)" } });
}

TEST_F(GUIControls, WindowsOfTheLayoutFitTheirContent)
{
    Make("LayoutWindowCase");
    // The layout event moves the window to its content's size; the repaint's declaration returns it.
    GetGUIManager().Repaint();
    ExpectChecks(Take(), { { "window", "10,10,120,40" }, { "fixed window entry", "0,0,80,60" } });
    GetGUIManager().Repaint();
    ExpectChecks(Take(), { { "window", "10,10,120,40" }, { "fixed window entry", "0,0,80,60" } });
}
