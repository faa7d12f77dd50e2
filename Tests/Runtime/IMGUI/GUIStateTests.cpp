#include <vector>

#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"

namespace
{
class GUIStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGUIState();
        SetType(InputEvent::kRepaint);
    }
    void TearDown() override { CleanupGUIState(); }
    void SetType(int type) { GetGUIState().GetCurrentEvent().type = type; }
    // One OnGUI pass of the object declaring controls with the hints; returns their IDs.
    std::vector<int> Pass(ObjectGUIState& object, const std::vector<int>& hints, FocusType focus = kFocusNative)
    {
        GUIState& state = GetGUIState();
        state.BeginOnGUI(object);
        std::vector<int> ids;
        for (int hint : hints)
            ids.push_back(state.GetControlID(hint, focus));
        state.EndOnGUI();
        return ids;
    }
};

TEST_F(GUIStateTest, IDsStayStableAcrossEvents)
{
    ObjectGUIState object;
    const std::vector<int> first = Pass(object, {1, 2, 3});
    for (int type : {InputEvent::kLayout, InputEvent::kMouseDown, InputEvent::kKeyDown, InputEvent::kRepaint})
    {
        SetType(type);
        EXPECT_EQ(Pass(object, {1, 2, 3}), first);
    }
    EXPECT_NE(first[0], first[1]);
    EXPECT_NE(first[1], first[2]);
}

TEST_F(GUIStateTest, ANewHintRenumbersTheControlsAfterItWithoutReusingOldEntries)
{
    ObjectGUIState object;
    const std::vector<int> before = Pass(object, {1, 2, 3});
    const std::vector<int> after = Pass(object, {9, 1, 2, 3});
    for (int id : after)
        for (int old : before)
            EXPECT_NE(id, old);
    // The next pass with the new order keeps the new IDs.
    EXPECT_EQ(Pass(object, {9, 1, 2, 3}), after);
}

TEST_F(GUIStateTest, TwoControlsWithTheSameHintAlternate)
{
    ObjectGUIState object;
    const std::vector<int> ids = Pass(object, {4, 4, 4});
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_EQ(Pass(object, {4, 4, 4}), ids);
}

TEST_F(GUIStateTest, AUsedEventGivesMinusOneAndRecordsNothing)
{
    ObjectGUIState object;
    GetGUIState().m_OnGUIState.SetNameOfNextKeyboardControl("field");
    SetType(InputEvent::kUsed);
    GUIState& state = GetGUIState();
    state.BeginOnGUI(object);
    state.m_OnGUIState.SetNameOfNextKeyboardControl("field");
    EXPECT_EQ(state.GetControlID(1, kFocusKeyboard), -1);
    EXPECT_EQ(state.GetControlID(1, kFocusKeyboard, Rectf(0, 0, 5, 5)), -1);
    EXPECT_EQ(state.GetIDOfNamedControl("field"), 0);
    state.EndOnGUI();
    EXPECT_TRUE(object.m_IDList.m_IDs.empty());
}

TEST_F(GUIStateTest, KeyboardControlsRecordTheirRectangleOutsideLayout)
{
    ObjectGUIState object;
    GUIState& state = GetGUIState();
    for (int type : {InputEvent::kLayout, InputEvent::kRepaint})
    {
        SetType(type);
        state.BeginOnGUI(object);
        const float w = type == InputEvent::kLayout ? 99.0F : 20.0F;
        state.GetControlID(1, kFocusKeyboard, Rectf(1, 2, w, 4));
        state.GetControlID(2, kFocusNative, Rectf(5, 6, w, 8));
        state.EndOnGUI();
    }
    Rectf rect;
    ASSERT_TRUE(object.m_IDList.GetRectOfControl(object.m_IDList.m_IDs[0].value, rect));
    EXPECT_EQ(rect, Rectf(1, 2, 20, 4));
    EXPECT_FALSE(object.m_IDList.GetRectOfControl(object.m_IDList.m_IDs[1].value, rect));
}

TEST_F(GUIStateTest, NamedControlsFocusByName)
{
    ObjectGUIState object;
    GUIState& state = GetGUIState();
    state.BeginOnGUI(object);
    state.m_OnGUIState.SetNameOfNextKeyboardControl("passive");
    state.GetControlID(1, kFocusPassive);  // never named; the name waits for the next control
    const int named = state.GetControlID(2, kFocusKeyboard);
    state.EndOnGUI();
    EXPECT_EQ(state.GetIDOfNamedControl("passive"), named);
    state.FocusKeyboardControl("passive");
    EXPECT_EQ(state.m_MultiFrameGUIState.m_KeyboardControl, named);
    EXPECT_EQ(state.GetNameOfFocusedControl(), "passive");

    // A name never given removes keyboard and window focus.
    IMGUI::DoWindow(state, 3, Rectf(0, 0, 10, 10), nullptr, GUIContent(), nullptr, nullptr, nullptr, false);
    IMGUI::FocusWindow(state, 3);
    state.FocusKeyboardControl("nobody");
    EXPECT_EQ(state.m_MultiFrameGUIState.m_KeyboardControl, 0);
    EXPECT_EQ(state.m_MultiFrameGUIState.m_Windows->m_FocusedWindow, -1);
}

TEST_F(GUIStateTest, SettingTheTooltipSetsBothAndEndOfOnGUIFreesThem)
{
    ObjectGUIState object;
    GUIState& state = GetGUIState();
    state.BeginOnGUI(object);
    state.SetTooltip(UTF16String("tip"));
    ASSERT_NE(state.m_OnGUIState.m_MouseTooltip, nullptr);
    ASSERT_NE(state.m_OnGUIState.m_KeyTooltip, nullptr);
    EXPECT_TRUE(state.m_OnGUIState.m_KeyTooltip->Equals(UTF16String("tip")));
    delete state.m_OnGUIState.m_MouseTooltip;
    state.m_OnGUIState.m_MouseTooltip = nullptr;
    ASSERT_NE(state.GetTooltip(), nullptr);  // the keyboard tooltip stands in
    state.EndOnGUI();
    EXPECT_EQ(state.GetTooltip(), nullptr);
}

TEST_F(GUIStateTest, BeginOnGUIRestartsColoursFlagsAndDepth)
{
    ObjectGUIState object;
    GUIState& state = GetGUIState();
    state.m_OnGUIState.m_Color = ColorRGBAf(1, 0, 0, 1);
    state.m_OnGUIState.m_Enabled = 0;
    state.m_OnGUIState.m_Changed = 1;
    state.m_OnGUIState.m_Depth = 7;
    state.BeginOnGUI(object);
    EXPECT_EQ(state.m_OnGUIState.m_Color.g, 1.0F);
    EXPECT_EQ(state.m_OnGUIState.m_Enabled, 1);
    EXPECT_EQ(state.m_OnGUIState.m_Changed, 0);
    EXPECT_EQ(state.m_OnGUIState.m_Depth, 1);
    EXPECT_EQ(state.m_OnGUIDepth, 1);
    state.EndOnGUI();
    EXPECT_EQ(state.m_OnGUIDepth, 0);
    EXPECT_EQ(state.m_ObjectGUIState, nullptr);
}

TEST_F(GUIStateTest, PushedStateTakesEverythingAndGivesItBack)
{
    GUIState& state = GetGUIState();
    state.m_MultiFrameGUIState.m_KeyboardControl = 17;
    IMGUI::DoWindow(state, 3, Rectf(0, 0, 10, 10), nullptr, GUIContent(), nullptr, nullptr, nullptr, false);
    IMGUI::GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    state.GetCurrentEvent().type = InputEvent::kKeyDown;
    GUIState* pushed = GUIState::GetPushState();
    EXPECT_EQ(state.m_MultiFrameGUIState.m_Windows, nullptr);
    EXPECT_EQ(pushed->m_MultiFrameGUIState.m_Windows, windows);
    EXPECT_EQ(pushed->m_MultiFrameGUIState.m_KeyboardControl, 17);
    state.GetCurrentEvent().type = InputEvent::kMouseUp;
    state.m_MultiFrameGUIState.m_KeyboardControl = 0;
    GUIState::PopAndDelete(pushed);
    EXPECT_EQ(state.m_MultiFrameGUIState.m_Windows, windows);
    EXPECT_EQ(state.m_MultiFrameGUIState.m_KeyboardControl, 17);
    EXPECT_EQ(state.GetCurrentEvent().type, InputEvent::kKeyDown);
}

TEST_F(GUIStateTest, DisabledAndNonKeyboardControlsStayOutOfTheTabOrder)
{
    ObjectGUIState object;
    GUIState& state = GetGUIState();
    SetType(InputEvent::kKeyDown);
    state.BeginOnGUI(object);
    state.GetControlID(1, kFocusNative);
    state.GetControlID(2, kFocusPassive);
    state.m_OnGUIState.m_Enabled = 0;
    state.GetControlID(3, kFocusKeyboard);
    state.m_OnGUIState.m_Enabled = 1;
    const int tabbable = state.GetControlID(4, kFocusKeyboard);
    state.EndOnGUI();
    EXPECT_EQ(object.m_IDList.m_FirstKeyControl, tabbable);
    EXPECT_EQ(object.m_IDList.m_LastKeyControl, tabbable);
}

// A process of its own (one ctest entry per suite): nothing has taken an ID before.
TEST(GUIPermanentControlIDs, CountFromOneOutsideOnGUI)
{
    InitGUIState();
    GUIState& state = GetGUIState();
    EXPECT_EQ(state.GetControlID(5, kFocusKeyboard), 1);
    EXPECT_EQ(state.GetControlID(5, kFocusKeyboard), 2);
    EXPECT_EQ(state.GetPermanentControlID(), 3);
    CleanupGUIState();
}
}
