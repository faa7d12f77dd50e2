#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Tests/Runtime/IMGUI/IMGUITestSupport.h"

namespace
{
// A button at (10, 10, 50, 20), optionally inside a clip at (0, 0, 100, 100) scrolled by (0, 0).
class GUIControlsTest : public GUIManagerTest
{
protected:
    void SetUp() override
    {
        GUIManagerTest::SetUp();
        FakeGUIObject& a = Add("a", 0);
        a.onGUI = [this](GUIState& state, FakeGUIObject&) {
            if (!enabled)
                state.m_OnGUIState.m_Enabled = 0;
            if (inClip)
                state.m_ClipState.Push(state.GetCurrentEvent(), Rectf(0, 0, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
            // What another control sees, before the button takes the event.
            otherSees = IMGUI::GetEventTypeForControl(state, state.GetCurrentEvent(), 12345);
            if (toggle)
                toggleValue = IMGUI::GUIToggle(state, Rectf(10, 10, 50, 20), toggleValue, GUIContent(), style);
            else
            {
                buttonID = state.GetControlID(IMGUI::kButtonHint, kFocusNative, Rectf(10, 10, 50, 20));
                if (IMGUI::GUIButton(state, Rectf(10, 10, 50, 20), GUIContent(), style, buttonID))
                    ++clicks;
            }
            changed = state.m_OnGUIState.m_Changed;
            if (inClip)
                state.m_ClipState.Pop(state.GetCurrentEvent());
        };
    }
    GUIStyle style;
    bool enabled = true, inClip = false, toggle = false, toggleValue = false;
    int clicks = 0, buttonID = 0, otherSees = -1, changed = 0;
};

TEST_F(GUIControlsTest, AButtonClicksWhenReleasedInside)
{
    Send(MouseEvent(InputEvent::kMouseDown, 20, 15));
    EXPECT_EQ(GetEternalGUIState()->m_HotControl, buttonID);
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
    Send(MouseEvent(InputEvent::kMouseDrag, 25, 15));
    EXPECT_EQ(clicks, 0);
    Send(MouseEvent(InputEvent::kMouseUp, 30, 15));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(GetEternalGUIState()->m_HotControl, 0);
}

TEST_F(GUIControlsTest, ReleasedOutsideTheButtonUsesTheEventButDoesNotClick)
{
    Send(MouseEvent(InputEvent::kMouseDown, 20, 15));
    Send(MouseEvent(InputEvent::kMouseUp, 200, 200));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(GetEternalGUIState()->m_HotControl, 0);
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIControlsTest, ADisabledButtonNeverReacts)
{
    enabled = false;
    Send(MouseEvent(InputEvent::kMouseDown, 20, 15));
    Send(MouseEvent(InputEvent::kMouseUp, 20, 15));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(GetEternalGUIState()->m_HotControl, 0);
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIControlsTest, SpaceClicksOnlyAFocusedButton)
{
    GetGUIManager().Repaint();
    Send(KeyEvent(' '));
    EXPECT_EQ(clicks, 0);
    GetGUIManager().GetMasterGUIState().m_KeyboardControl = buttonID;
    Send(KeyEvent(' '));
    EXPECT_EQ(clicks, 1);
}

TEST_F(GUIControlsTest, AHotButtonGetsTheMouseUpOutsideItsClipAndOthersReadIgnore)
{
    inClip = true;
    Send(MouseEvent(InputEvent::kMouseDown, 20, 15));
    ASSERT_EQ(GetEternalGUIState()->m_HotControl, buttonID);
    Send(MouseEvent(InputEvent::kMouseDrag, 300, 300));
    EXPECT_EQ(otherSees, InputEvent::kIgnore);
    Send(MouseEvent(InputEvent::kMouseUp, 300, 300));
    EXPECT_EQ(GetEternalGUIState()->m_HotControl, 0);
    EXPECT_EQ(clicks, 0);
}

TEST_F(GUIControlsTest, AToggleFlipsOnAClick)
{
    toggle = true;
    Send(MouseEvent(InputEvent::kMouseDown, 20, 15));
    Send(MouseEvent(InputEvent::kMouseUp, 20, 15));
    EXPECT_TRUE(toggleValue);
    Send(MouseEvent(InputEvent::kMouseDown, 20, 15));
    Send(MouseEvent(InputEvent::kMouseUp, 90, 15));
    EXPECT_TRUE(toggleValue);
    Send(MouseEvent(InputEvent::kMouseDown, 20, 15));
    Send(MouseEvent(InputEvent::kMouseUp, 20, 15));
    EXPECT_FALSE(toggleValue);
}

TEST_F(GUIManagerTest, ALabelShowsItsTooltipOnlyOverItsVisiblePart)
{
    GUIStyle style;
    GUIContent content;
    content.m_Tooltip = UTF16String("help");
    bool hadTooltip = false;
    Add("a", 0).onGUI = [&](GUIState& state, FakeGUIObject&) {
        // A clip of 40 x 40 at (0, 0); the label reaches from x 20 to x 80, past the clip.
        state.m_ClipState.Push(state.GetCurrentEvent(), Rectf(0, 0, 40, 40), Vector2f(0, 0), Vector2f(0, 0), false);
        IMGUI::GUILabel(state, Rectf(20, 10, 60, 10), content, style);
        if (state.GetCurrentEvent().type == InputEvent::kRepaint)
            hadTooltip = state.GetTooltip() != nullptr;
        state.m_ClipState.Pop(state.GetCurrentEvent());
    };
    GetGUIManager().QueueEvent(MouseEvent(InputEvent::kMouseMove, 30, 15));
    GetGUIManager().Repaint();
    EXPECT_TRUE(hadTooltip);
    GetGUIManager().QueueEvent(MouseEvent(InputEvent::kMouseMove, 60, 15));
    GetGUIManager().Repaint();
    EXPECT_FALSE(hadTooltip);
}

TEST_F(GUIManagerTest, TheSharedContentIsEmptiedForANullScriptContent)
{
    testing::internal::CaptureStdout();
    GUIContent& content = MonoGUIContentToCPP(nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(content.m_Text.IsEmpty());
    EXPECT_EQ(content.m_Image, 0);
}
}
