#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIWindows.h"
#include "Tests/Runtime/IMGUI/IMGUITestSupport.h"

namespace
{
typedef std::vector<std::string> Calls;

// Declares window 1 at (300, 300, 100, 100) in every event.
void DeclareWindow(GUIState& state, FakeGUIObject&)
{
    IMGUI::DoWindow(state, 1, Rectf(300, 300, 100, 100), nullptr, GUIContent(), nullptr, nullptr, nullptr, false);
}

struct DepthCase
{
    std::vector<int> depths;
    Calls input;
    Calls drawing;
};

class GUIDispatchOrderTest : public GUIManagerTest, public ::testing::WithParamInterface<DepthCase>
{
};

TEST_P(GUIDispatchOrderTest, WindowsTakeTheirTurnBetweenTheScriptsByDepth)
{
    const DepthCase& c = GetParam();
    for (size_t i = 0; i < c.depths.size(); ++i)
    {
        FakeGUIObject& fake = Add(std::string(1, char('a' + i)), c.depths[i]);
        if (i == 0)
            fake.onGUI = &DeclareWindow;
    }
    // Declare the window, then click on it (nobody uses the click) and repaint.
    GetGUIManager().Repaint();
    ClearGUICalls();
    Send(MouseEvent(InputEvent::kMouseDown, 350, 350));
    EXPECT_EQ(GUICallsOfType(InputEvent::kMouseDown), c.input) << ::testing::PrintToString(GUICallLog());
    ClearGUICalls();
    GetGUIManager().Repaint();
    EXPECT_EQ(GUICallsOfType(InputEvent::kRepaint), c.drawing);
}

INSTANTIATE_TEST_SUITE_P(Depths, GUIDispatchOrderTest,
                         ::testing::Values(DepthCase{{0, 1, 2}, {"a", "windows", "b", "c"}, {"c", "b", "windows", "a"}},
                                           DepthCase{{2, 0, 1}, {"b", "windows", "c", "a"}, {"a", "c", "windows", "b"}},
                                           DepthCase{{1, 1}, {"windows", "a", "b"}, {"b", "a", "windows"}},
                                           DepthCase{{0, 0}, {"a", "windows", "b"}, {"b", "windows", "a"}},
                                           DepthCase{{-3, 5}, {"a", "windows", "b"}, {"b", "windows", "a"}}));

TEST_F(GUIManagerTest, ALayoutOffBehaviourGetsEveryEventFirstAndNoLayout)
{
    Add("a", 0);
    FakeGUIObject& plain = Add("p", 0, false);
    Send(KeyEvent('x'));
    EXPECT_EQ(GUICallsOfType(InputEvent::kKeyDown), (Calls{"p/nolayout", "a"}));
    EXPECT_EQ(GUICallsOfType(InputEvent::kLayout), (Calls{"a"}));

    // When it uses the input event, no layout script gets it.
    plain.onGUI = [](GUIState& state, FakeGUIObject&) { state.GetCurrentEvent().type = InputEvent::kUsed; };
    ClearGUICalls();
    Send(KeyEvent('y'));
    EXPECT_EQ(GUICallsOfType(InputEvent::kKeyDown), (Calls{"p/nolayout"}));
    EXPECT_EQ(GUICallsOfType(InputEvent::kLayout), (Calls{"a"}));
}

TEST_F(GUIManagerTest, AUsedEventStopsTheWalk)
{
    Add("a", 0);
    Add("b", 1).onGUI = [](GUIState& state, FakeGUIObject&) {
        if (state.GetCurrentEvent().type == InputEvent::kMouseDown)
            state.GetCurrentEvent().type = InputEvent::kUsed;
    };
    Add("c", 2);
    Send(MouseEvent(InputEvent::kMouseDown, 5, 5));
    EXPECT_EQ(GUICallsOfType(InputEvent::kMouseDown), (Calls{"a", "b"}));
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
}

// Each object declares two keyboard controls and remembers their IDs.
struct TabCase
{
    const char* name;
    int focusObject, focusControl;  // -1: nothing focused
    int modifiers;
    int expectObject, expectControl;
};

class GUITabTest : public GUIManagerTest, public ::testing::WithParamInterface<TabCase>
{
};

TEST_P(GUITabTest, TabMovesFocusAndWraps)
{
    const TabCase& c = GetParam();
    std::vector<std::vector<int>> ids(2);
    for (int i = 0; i < 2; ++i)
        Add(std::string(1, char('a' + i)), i).onGUI = [&ids, i](GUIState& state, FakeGUIObject&) {
            ids[i].clear();
            state.GetControlID(77, kFocusNative);  // no keyboard focus: skipped by Tab
            ids[i].push_back(state.GetControlID(11, kFocusKeyboard));
            ids[i].push_back(state.GetControlID(12, kFocusKeyboard));
        };
    GetGUIManager().Repaint();
    GetGUIManager().GetMasterGUIState().m_KeyboardControl = c.focusObject < 0 ? 0 : ids[c.focusObject][c.focusControl];
    Send(KeyEvent(9, c.modifiers));
    EXPECT_EQ(GetGUIManager().GetMasterGUIState().m_KeyboardControl, ids[c.expectObject][c.expectControl]) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GUITabTest,
                         ::testing::Values(TabCase{"tab from nothing", -1, 0, 0, 0, 0}, TabCase{"tab inside a list", 0, 0, 0, 0, 1},
                                           TabCase{"tab to the next list", 0, 1, 0, 1, 0}, TabCase{"tab wraps", 1, 1, 0, 0, 0},
                                           TabCase{"shift-tab from nothing", -1, 0, InputEvent::kShift, 1, 1},
                                           TabCase{"shift-tab wraps", 0, 0, InputEvent::kShift, 1, 1},
                                           TabCase{"shift-tab to the previous list", 1, 0, InputEvent::kShift, 0, 1}));

TEST_F(GUIManagerTest, TabWithOneKeyboardControlKeepsItFocused)
{
    int id = 0;
    Add("a", 0).onGUI = [&id](GUIState& state, FakeGUIObject&) { id = state.GetControlID(5, kFocusKeyboard); };
    GetGUIManager().Repaint();
    GetGUIManager().GetMasterGUIState().m_KeyboardControl = id;
    Send(KeyEvent(9));
    EXPECT_EQ(GetGUIManager().GetMasterGUIState().m_KeyboardControl, id);
}

TEST_F(GUIManagerTest, AnUnusedMouseDownClearsFocusAMouseUpDoesNot)
{
    Add("a", 0);
    GetGUIManager().GetMasterGUIState().m_KeyboardControl = 42;
    Send(MouseEvent(InputEvent::kMouseUp, 1, 1));
    EXPECT_EQ(GetGUIManager().GetMasterGUIState().m_KeyboardControl, 42);
    Send(MouseEvent(InputEvent::kMouseDown, 1, 1));
    EXPECT_EQ(GetGUIManager().GetMasterGUIState().m_KeyboardControl, 0);
}

TEST_F(GUIManagerTest, ALockedCursorReadsFarOutsideForInputAndRepaint)
{
    std::vector<Vector2f> seen;
    Add("a", 0).onGUI = [&seen](GUIState& state, FakeGUIObject&) { seen.push_back(state.GetCurrentEvent().mousePosition); };
    screen.locked = true;
    Send(MouseEvent(InputEvent::kMouseDown, 20, 30));
    GetGUIManager().Repaint();
    ASSERT_EQ(seen.size(), 4u);  // layout and input, layout and repaint
    for (const Vector2f& p : seen)
    {
        EXPECT_EQ(p.x, -10000.0F);
        EXPECT_EQ(p.y, -10000.0F);
    }
}

TEST_F(GUIManagerTest, MouseMovesAreNeverDeliveredButMoveTheRepaint)
{
    Vector2f repaintPosition;
    Add("a", 0).onGUI = [&repaintPosition](GUIState& state, FakeGUIObject&) {
        if (state.GetCurrentEvent().type == InputEvent::kRepaint)
            repaintPosition = state.GetCurrentEvent().mousePosition;
    };
    GetGUIManager().QueueEvent(MouseEvent(InputEvent::kMouseMove, 70, 80));
    EXPECT_EQ(GetGUIManager().GetQueuedEventCount(), 0u);
    GetGUIManager().SendQueuedEvents();
    EXPECT_TRUE(GUICallLog().empty());
    GetGUIManager().Repaint();
    EXPECT_EQ(repaintPosition.x, 70.0F);
    EXPECT_EQ(repaintPosition.y, 80.0F);
}

TEST_F(GUIManagerTest, QueuedEventsArriveInOrderAndIgnoredOnesAreDropped)
{
    std::vector<int> buttons;
    Add("a", 0).onGUI = [&buttons](GUIState& state, FakeGUIObject&) {
        const InputEvent& e = state.GetCurrentEvent();
        if (e.type == InputEvent::kMouseDown)
            buttons.push_back(e.button);
        if (e.type == InputEvent::kKeyDown)
            buttons.push_back(100 + e.character);
    };
    GetGUIManager().QueueEvent(MouseEvent(InputEvent::kMouseDown, 1, 1, 0));
    GetGUIManager().QueueEvent(MouseEvent(InputEvent::kIgnore, 1, 1, 7));
    GetGUIManager().QueueEvent(MouseEvent(InputEvent::kMouseDown, 1, 1, 1));
    GetGUIManager().QueueEvent(KeyEvent('k'));
    EXPECT_TRUE(GetGUIManager().AnyMouseButtonsDown());
    GetGUIManager().SendQueuedEvents();
    EXPECT_EQ(buttons, (std::vector<int>{0, 1, 100 + 'k'}));
    GetGUIManager().QueueEvent(MouseEvent(InputEvent::kMouseUp, 1, 1, 0));
    GetGUIManager().QueueEvent(MouseEvent(InputEvent::kMouseUp, 1, 1, 1));
    EXPECT_FALSE(GetGUIManager().AnyMouseButtonsDown());
}

TEST_F(GUIManagerTest, WithoutGUIScriptsEventsAreSwallowedAndFocusSurvives)
{
    GetGUIManager().GetMasterGUIState().m_KeyboardControl = 9;
    GetGUIState().m_MultiFrameGUIState.m_Windows = nullptr;
    Send(MouseEvent(InputEvent::kMouseDown, 1, 1));
    GetGUIManager().Repaint();
    EXPECT_EQ(GetGUIManager().GetQueuedEventCount(), 0u);
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
    EXPECT_EQ(GetGUIManager().GetMasterGUIState().m_KeyboardControl, 9);
}

TEST_F(GUIManagerTest, AnObjectThatLeavesTheListIsNoLongerCalled)
{
    Add("a", 0);
    FakeGUIObject& b = Add("b", 0);
    b.node.RemoveFromList();
    GetGUIManager().Repaint();
    EXPECT_EQ(GUICallsOfType(InputEvent::kRepaint), (Calls{"a"}));
}
}
