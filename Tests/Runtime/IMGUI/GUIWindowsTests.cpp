#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Interfaces/IGUIManager.h"
#include "Runtime/Mono/ScriptGUIHost.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/IMGUI/IMGUITestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
typedef std::vector<std::string> Calls;

class GUIWindowsTest : public GUIManagerTest
{
protected:
    IMGUI::GUIWindowState* Windows() { return GetGUIManager().GetMasterGUIState().m_Windows; }
    // The declaring object: windows (id, rect, modal) are declared by "a" in every event while listed.
    struct Declared
    {
        int id;
        Rectf rect;
        bool modal;
    };
    FakeGUIObject& Declarer()
    {
        FakeGUIObject& a = Add("a", 0);
        a.onGUI = [this](GUIState& state, FakeGUIObject&) {
            for (const Declared& d : declared)
                results[d.id] = IMGUI::DoWindow(state, d.id, d.rect, nullptr, GUIContent(), nullptr, nullptr, nullptr, false, d.modal);
        };
        return a;
    }
    std::vector<Declared> declared;
    std::map<int, Rectf> results;
};

TEST_F(GUIWindowsTest, AWindowNotDeclaredAgainGoesWithItsFocus)
{
    Declarer();
    declared = {{1, Rectf(10, 10, 50, 50), false}, {2, Rectf(100, 10, 50, 50), false}};
    GetGUIManager().Repaint();
    Send(MouseEvent(InputEvent::kMouseDown, 120, 20));
    ASSERT_NE(Windows(), nullptr);
    EXPECT_EQ(Windows()->m_FocusedWindow, 2);
    declared = {{1, Rectf(10, 10, 50, 50), false}};
    GetGUIManager().Repaint();
    ASSERT_EQ(Windows()->m_WindowList.size(), 1u);
    EXPECT_EQ(Windows()->m_WindowList[0]->m_ID, 1);
    EXPECT_EQ(Windows()->m_FocusedWindow, -1);
}

TEST_F(GUIWindowsTest, AClickRaisesAndFocusesAndEmptySpaceUnfocuses)
{
    Declarer();
    // Overlapping: 1 is in front after the first sort (both start at depth -1, declaration order).
    declared = {{1, Rectf(10, 10, 100, 100), false}, {2, Rectf(50, 50, 100, 100), false}};
    GetGUIManager().Repaint();
    ASSERT_EQ(Windows()->m_WindowList.size(), 2u);
    EXPECT_EQ(Windows()->m_WindowList[0]->m_ID, 1);
    Send(MouseEvent(InputEvent::kMouseDown, 140, 140));  // only window 2 is there
    EXPECT_EQ(Windows()->m_WindowList[0]->m_ID, 2);
    EXPECT_EQ(Windows()->m_WindowList[0]->m_Depth, 0);
    EXPECT_EQ(Windows()->m_WindowList[1]->m_Depth, 1);
    EXPECT_EQ(Windows()->m_FocusedWindow, 2);
    Send(MouseEvent(InputEvent::kMouseDown, 400, 400));
    EXPECT_EQ(Windows()->m_FocusedWindow, -1);
}

TEST_F(GUIWindowsTest, AModalWindowTurnsClicksBehindItIntoIgnore)
{
    Declarer();
    std::vector<int> seenByB;
    Add("b", 1).onGUI = [&seenByB](GUIState& state, FakeGUIObject&) {
        if (state.GetCurrentEvent().type != InputEvent::kLayout && state.GetCurrentEvent().type != InputEvent::kRepaint)
            seenByB.push_back(int(state.GetCurrentEvent().type));
    };
    declared = {{1, Rectf(10, 10, 50, 50), false}, {5, Rectf(200, 200, 50, 50), true}};
    GetGUIManager().Repaint();
    ASSERT_NE(Windows()->m_ModalWindow, nullptr);
    ClearGUICalls();
    Send(MouseEvent(InputEvent::kMouseDown, 20, 20));  // on window 1, behind the modal one
    // Only the modal window ran; the scripts saw the click as kIgnore. The click focused the modal window.
    EXPECT_EQ(GUICallsOfType(InputEvent::kMouseDown), (Calls{"windows"}));
    EXPECT_EQ(Windows()->m_FocusedWindow, 5);
    Send(MouseEvent(InputEvent::kScrollWheel, 20, 20));
    Send(MouseEvent(InputEvent::kMouseUp, 20, 20));
    EXPECT_EQ(seenByB, (std::vector<int>{InputEvent::kIgnore, InputEvent::kIgnore, InputEvent::kIgnore}));
    EXPECT_EQ(GUICallsOfType(InputEvent::kScrollWheel), (Calls{"windows"}));

    // While a control owns the mouse, mouse up passes.
    seenByB.clear();
    GetEternalGUIState()->m_HotControl = 99;
    Send(MouseEvent(InputEvent::kMouseUp, 20, 20));
    GetEternalGUIState()->m_HotControl = 0;
    EXPECT_EQ(seenByB, (std::vector<int>{InputEvent::kMouseUp}));

    // Drawn over everything: last.
    ClearGUICalls();
    GetGUIManager().Repaint();
    const Calls drawing = GUICallsOfType(InputEvent::kRepaint);
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(drawing.back(), "windows");
}

TEST_F(GUIWindowsTest, TheInputLayerSeesTheModalWindowAndTheMouseBetweenEvents)
{
    InstallIMGUIServices();
    IGUIManager* gui = GetIGUIManager();
    ASSERT_NE(gui, nullptr);
    Declarer();
    GetGUIManager().Repaint();
    EXPECT_FALSE(gui->IsShowingModalWindow());
    declared = {{5, Rectf(200, 200, 50, 50), true}};
    GetGUIManager().QueueEvent(MouseEvent(InputEvent::kMouseMove, 210, 210));
    GetGUIManager().Repaint();
    EXPECT_TRUE(gui->IsShowingModalWindow());
    // A window declared modal in an event is drawn as the modal one from the next event on; that repaint
    // finds the mouse over it.
    EXPECT_FALSE(gui->IsUsingMouse());
    GetGUIManager().Repaint();
    EXPECT_TRUE(gui->IsUsingMouse());
    SetIGUIManager(nullptr);
    SetIScriptGUIHost(nullptr);
}

TEST_F(GUIWindowsTest, ASecondModalWindowIsRefused)
{
    LogCapture log;
    Declarer();
    declared = {{5, Rectf(200, 200, 50, 50), true}, {6, Rectf(20, 20, 50, 50), true}};
    GetGUIManager().Repaint();
    EXPECT_GE(log.Count("You cannot show two modal windows at once"), 1);
    EXPECT_EQ(results[6], Rectf(20, 20, 50, 50));
    EXPECT_EQ(Windows()->GetWindow(6), nullptr);

    // An existing normal window asked to be modal while another is.
    log.Clear();
    declared = {{5, Rectf(200, 200, 50, 50), true}, {7, Rectf(20, 20, 50, 50), false}};
    GetGUIManager().Repaint();
    declared = {{5, Rectf(200, 200, 50, 50), true}, {7, Rectf(20, 20, 50, 50), true}};
    GetGUIManager().Repaint();
    EXPECT_GE(log.Count("Attempting to show modal windows at once; the newer windows will not be modal"), 1);
    EXPECT_EQ(Windows()->m_ModalWindow->m_ID, 5);
}

class GUIWindowDragTest : public GUIWindowsTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(GUIWindowDragTest, ADragFollowsTheMouseUnderTheGUIMatrix)
{
    Matrix4x4f matrix;
    const float angle = GetParam();
    matrix.SetTRS(Vector3f(30, 20, 0), Quaternionf(0.0F, 0.0F, std::sin(angle / 2), std::cos(angle / 2)), Vector3f(1.5F, 1.5F, 1.0F));
    FakeGUIObject& a = Add("a", 0);
    // As scripts do: the rectangle returned is the one declared next.
    Rectf shown(40, 40, 80, 60);
    a.onGUI = [&](GUIState& state, FakeGUIObject&) {
        state.m_ClipState.SetMatrix(state.GetCurrentEvent(), matrix);
        shown = IMGUI::DoWindow(state, 1, shown, nullptr, GUIContent(), nullptr, nullptr, nullptr, false);
    };
    IMGUI::SetCallWindowFunction([](IMGUI::GUIWindow& window, GUIState& state) { IMGUI::DragWindow(state, Rectf(0, 0, 10000, 10000)); });
    GetGUIManager().Repaint();

    // Grab the window at its centre (screen space) and move the mouse by (25, -15) pixels.
    const Vector2f grab = GUIClipTransformPoint(matrix, Vector2f(80, 70));
    InputEvent down = MouseEvent(InputEvent::kMouseDown, grab.x, grab.y);
    Send(down);
    ASSERT_NE(GetEternalGUIState()->m_HotControl, 0);
    InputEvent drag = MouseEvent(InputEvent::kMouseDrag, grab.x + 25, grab.y - 15);
    Send(drag);
    InputEvent up = MouseEvent(InputEvent::kMouseUp, grab.x + 25, grab.y - 15);
    Send(up);
    EXPECT_EQ(GetEternalGUIState()->m_HotControl, 0);
    GetGUIManager().Repaint();

    // The window's corner moved by the same screen distance; its size stayed.
    const Vector2f oldCorner = GUIClipTransformPoint(matrix, Vector2f(40, 40));
    const Vector2f newCorner = GUIClipTransformPoint(matrix, shown.GetPosition());
    EXPECT_NEAR(newCorner.x - oldCorner.x, 25.0F, 1e-3F);
    EXPECT_NEAR(newCorner.y - oldCorner.y, -15.0F, 1e-3F);
    EXPECT_EQ(shown.width, 80.0F);
    EXPECT_EQ(shown.height, 60.0F);
}

INSTANTIATE_TEST_SUITE_P(Angles, GUIWindowDragTest, ::testing::Values(0.0F, 0.5F, 2.0F));

TEST_F(GUIWindowsTest, DraggingOutsideAWindowIsLogged)
{
    LogCapture log;
    IMGUI::DragWindow(GetGUIState(), Rectf(0, 0, 10, 10));
    EXPECT_EQ(log.Count("Dragwindow can only be called within a window callback"), 1);
}

TEST_F(GUIWindowsTest, BoundsCoverEveryWindowAndReachZero)
{
    GUIState& state = GetGUIState();
    EXPECT_EQ(IMGUI::GetWindowsBounds(state), Rectf());
    IMGUI::DoWindow(state, 1, Rectf(-30, 10, 20, 20), nullptr, GUIContent(), nullptr, nullptr, nullptr, false);
    IMGUI::DoWindow(state, 2, Rectf(-50, -40, 10, 10), nullptr, GUIContent(), nullptr, nullptr, nullptr, false);
    EXPECT_EQ(IMGUI::GetWindowsBounds(state), Rectf(-50, -40, 50, 70));
}

TEST_F(GUIWindowsTest, BringToFrontAndBackReorder)
{
    Declarer();
    declared = {{1, Rectf(0, 0, 5, 5), false}, {2, Rectf(0, 0, 5, 5), false}, {3, Rectf(0, 0, 5, 5), false}};
    GetGUIManager().Repaint();
    GUIState& state = GetGUIState();
    GetGUIManager().GetMasterGUIState().LoadIntoGUIState(state);
    IMGUI::BringWindowToFront(state, 3);
    IMGUI::BringWindowToBack(state, 1);
    GetGUIManager().GetMasterGUIState().SaveFromGUIState(state);
    GetGUIManager().Repaint();
    std::vector<int> order;
    for (IMGUI::GUIWindow* w : Windows()->m_WindowList)
        order.push_back(w->m_ID);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}
}
