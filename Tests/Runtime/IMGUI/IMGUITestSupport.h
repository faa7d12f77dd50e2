#pragma once
// Native GUI objects for the GUI manager's tests: each fake stands where a script behaviour would, with
// its own control IDs, GUI depth, layout switch and an OnGUI of the test's; every call is logged as
// "<name>:<event type>". A fixture gives each test a fresh GUI manager and state with the fakes'
// adapter installed, and a screen whose size and cursor lock the test sets.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Interfaces/IScreenManager.h"

struct FakeGUIObject
{
    explicit FakeGUIObject(const std::string& n, int d = 1, bool layout = true) : name(n), depth(d), useLayout(layout) {}
    ListNode<RiduRerereviz> node;
    std::string name;
    int depth;
    bool useLayout;
    ObjectGUIState ids;
    // Runs inside the object's OnGUI, after the depth is set.
    std::function<void(GUIState&, FakeGUIObject&)> onGUI;
};

class FakeScreen : public IScreenManager
{
public:
    bool GetShowCursor() const override { return true; }
    bool GetLockCursor() const override { return locked; }
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    bool locked = false;
    int width = 640;
    int height = 480;
};

// What the fakes and the test window runner logged.
const std::vector<std::string>& GUICallLog();
void ClearGUICalls();
// The calls of one event type ("a", "windows", ...) in order.
std::vector<std::string> GUICallsOfType(int eventType);

class GUIManagerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    FakeGUIObject& Add(const std::string& name, int depth = 1, bool useLayout = true);
    InputEvent MouseEvent(int type, float x, float y, int button = 0);
    InputEvent KeyEvent(uint16_t character, int modifiers = 0);
    // Queues the event and delivers the queue.
    void Send(const InputEvent& event);

    FakeScreen screen;
    std::vector<std::unique_ptr<FakeGUIObject>> objects;
};
