#include "Tests/Runtime/IMGUI/IMGUITestSupport.h"

#include "Runtime/IMGUI/GUIWindows.h"

namespace
{
std::map<ListNode<RiduRerereviz>*, FakeGUIObject*> s_Fakes;
std::vector<std::string> s_Log;
std::vector<int> s_LogTypes;

FakeGUIObject& FakeOf(ListNode<RiduRerereviz>& node)
{
    return *s_Fakes.at(&node);
}

bool FakeUseLayout(ListNode<RiduRerereviz>& node)
{
    return FakeOf(node).useLayout;
}

bool FakeDoGUI(ListNode<RiduRerereviz>& node, int layoutType, int)
{
    FakeGUIObject& fake = FakeOf(node);
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetCurrentEvent();
    s_Log.push_back(fake.name + (layoutType == 0 ? "/nolayout" : ""));
    s_LogTypes.push_back(int(event.type));
    state.m_ClipState.BeginOnGUI(event);
    state.BeginOnGUI(fake.ids);
    state.m_OnGUIState.m_Depth = fake.depth;
    if (fake.onGUI)
        fake.onGUI(state, fake);
    state.EndOnGUI();
    state.m_ClipState.EndOnGUI(event);
    return event.type == InputEvent::kUsed;
}

ObjectGUIState& FakeIDs(ListNode<RiduRerereviz>& node)
{
    return FakeOf(node).ids;
}

const GUIScriptAdapter kFakeAdapter = {&FakeUseLayout, &FakeDoGUI, &FakeIDs};

void FakeWindowRunner(IMGUI::GUIWindow& window, GUIState& state)
{
    s_Log.push_back("windows");
    s_LogTypes.push_back(int(state.GetCurrentEvent().type));
}
}

const std::vector<std::string>& GUICallLog()
{
    return s_Log;
}

void ClearGUICalls()
{
    s_Log.clear();
    s_LogTypes.clear();
}

std::vector<std::string> GUICallsOfType(int eventType)
{
    std::vector<std::string> calls;
    for (size_t i = 0; i < s_Log.size(); ++i)
        if (s_LogTypes[i] == eventType)
            calls.push_back(s_Log[i]);
    return calls;
}

void GUIManagerTest::SetUp()
{
    s_Log.clear();
    s_LogTypes.clear();
    s_Fakes.clear();
    GetEternalGUIState()->m_HotControl = 0;
    GetEternalGUIState()->m_AllowHover = true;
    SetIScreenManager(&screen);
    GUIManager::SetScriptAdapter(&kFakeAdapter);
    IMGUI::SetCallWindowFunction(&FakeWindowRunner);
    InitGUIManager();
}

void GUIManagerTest::TearDown()
{
    CleanupGUIManager();
    IMGUI::SetCallWindowFunction(nullptr);
    GUIManager::SetScriptAdapter(nullptr);
    SetIScreenManager(nullptr);
    objects.clear();
    s_Fakes.clear();
}

FakeGUIObject& GUIManagerTest::Add(const std::string& name, int depth, bool useLayout)
{
    objects.push_back(std::make_unique<FakeGUIObject>(name, depth, useLayout));
    FakeGUIObject& fake = *objects.back();
    s_Fakes[&fake.node] = &fake;
    GetGUIManager().AddGUIScript(fake.node);
    return fake;
}

InputEvent GUIManagerTest::MouseEvent(int type, float x, float y, int button)
{
    InputEvent event;
    event.Init();
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.button = button;
    return event;
}

InputEvent GUIManagerTest::KeyEvent(uint16_t character, int modifiers)
{
    InputEvent event;
    event.Init();
    event.type = InputEvent::kKeyDown;
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

void GUIManagerTest::Send(const InputEvent& event)
{
    GetGUIManager().QueueEvent(event);
    GetGUIManager().SendQueuedEvents();
}
