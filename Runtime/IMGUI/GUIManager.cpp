#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextBatch.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Player/UserAuthorizationManager.h"
#include "Runtime/Mono/RiduRerereviz.h"

namespace
{
GUIManager* s_GUIManager = nullptr;

bool BehaviourUseGUILayout(ListNode<RiduRerereviz>& node)
{
    return node.GetData()->GetUseGUILayout();
}

bool BehaviourDoGUI(ListNode<RiduRerereviz>& node, int layoutType, int skin)
{
    return node.GetData()->DoGUI(RiduRerereviz::GUILayoutType(layoutType), skin);
}

ObjectGUIState& BehaviourObjectGUIState(ListNode<RiduRerereviz>& node)
{
    return *node.GetData()->GetObjectGUIState();
}

const GUIScriptAdapter kBehaviourAdapter = {&BehaviourUseGUILayout, &BehaviourDoGUI, &BehaviourObjectGUIState};
const GUIScriptAdapter* s_Adapter = &kBehaviourAdapter;

float ManagerRealtime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time ? float(time->GetRealtime()) : 0.0F;
}
}

void GUIManager::SetScriptAdapter(const GUIScriptAdapter* adapter)
{
    s_Adapter = adapter != nullptr ? adapter : &kBehaviourAdapter;
}

GUIManager::GUIManager() : m_MouseUsed(false), m_DidGUIWindowsEatLastEvent(false), m_MouseButtonsDown(0), m_CursorFlashTime(0.0F)
{
    m_LastEvent = InputEvent();
}

GUIManager::~GUIManager() = default;

void GUIManager::QueueEventImmediate(const InputEvent& event)
{
    if (event.type == InputEvent::kMouseDown)
        m_MouseButtonsDown |= 1u << (uint32_t(event.button) % 32u);
    else if (event.type == InputEvent::kMouseUp)
        m_MouseButtonsDown &= ~(1u << (uint32_t(event.button) % 32u));
    if (event.type == InputEvent::kMouseMove)
    {
        m_LastEvent = event;
        return;
    }
    if (event.type == InputEvent::kIgnore)
        return;
    if (event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp || event.type == InputEvent::kKeyDown)
        m_CursorFlashTime = ManagerRealtime();
    m_LastEvent = event;
    m_EventQueue.push_back(event);
}

void GUIManager::SendQueuedEvents()
{
    while (!m_EventQueue.empty())
    {
        DoGUIEvent(m_EventQueue.front(), true);
        m_EventQueue.pop_front();
    }
}

void GUIManager::Repaint()
{
    if (GetManagerPtrFromContext(ManagerContext::kInputManager) != nullptr)
        GetInputManager().SetTextFieldInput(false);
    InputEvent repaint = m_LastEvent;
    repaint.type = InputEvent::kRepaint;
    DoGUIEvent(repaint, false);
}

void GUIManager::ResetCursorFlash()
{
    m_CursorFlashTime = ManagerRealtime();
}

void GUIManager::AddGUIScript(ListNode<RiduRerereviz>& node)
{
    if (&node == m_GUIScripts.end())
        return;
    m_GUIScripts.push_back(node);
}

void GUIManager::DoGUIEvent(InputEvent& inputEvent, bool isInput)
{
    GUIState& state = GetGUIState();
    state.SetEvent(inputEvent);
    m_MasterState.LoadIntoGUIState(state);
    InputEvent& event = state.GetCurrentEvent();

    // While a permission request waits, its dialog takes every event and no script sees it.
    RiduRerereviz* dialog = dynamic_cast<RiduRerereviz*>(GetUserAuthorizationManager().GetAuthorizationDialog());
    if (m_GUIScripts.empty() && dialog == nullptr)
    {
        m_MouseUsed = false;
        m_MasterState.SaveFromGUIState(state);
        m_MasterState.EndFrame();
        return;
    }

    if (IScreenManager* screen = GetIScreenManager())
        if (screen->GetLockCursor())
            event.mousePosition = Vector2f(-10000.0F, -10000.0F);

    int tabDirection = 0;
    if (event.type == InputEvent::kKeyDown && (event.character == 9 || event.character == 25))
        tabDirection = (event.modifiers & InputEvent::kShift) != 0 ? -1 : 1;

    bool used = false;
    m_LayoutList.clear();
    if (dialog != nullptr)
        m_LayoutList.push_back(GUIObjectWrapper{&dialog->GetGUINode()});
    else
    {
        List<RiduRerereviz> pending;
        pending.append(m_GUIScripts);
        while (!pending.empty())
        {
            ListNode<RiduRerereviz>& node = *pending.begin();
            m_GUIScripts.push_back(node);
            if (s_Adapter->useGUILayout(node))
                m_LayoutList.push_back(GUIObjectWrapper{&node});
            else if (!used)
                used |= s_Adapter->doGUI(node, 0, 0);
        }
    }

    const bool modal = state.HasModalWindow();
    m_SortedScripts.clear();
    if (!m_LayoutList.empty())
    {
        m_SortedScripts.reserve(m_LayoutList.size());
        const int64_t savedType = event.type;
        event.type = InputEvent::kLayout;
        IMGUI::BeginWindows(state, true, !modal);
        for (const GUIObjectWrapper& wrapper : m_LayoutList)
        {
            s_Adapter->doGUI(*wrapper.node, 1, 0);
            m_SortedScripts.push_back(SortedScript{state.m_OnGUIState.m_Depth, wrapper.node});
        }
        state.m_ClipState.BeginOnGUI(event);
        IMGUI::EndWindows(state, !modal);
        state.m_ClipState.EndOnGUI(event);
        std::stable_sort(m_SortedScripts.begin(), m_SortedScripts.end(), [](const SortedScript& a, const SortedScript& b) { return a.depth < b.depth; });
        event.type = savedType;
    }

    const int count = int(m_SortedScripts.size());
    if (isInput)
    {
        // The type before a script used the event: a used mouse down or up still counts as the GUI's.
        const int64_t inputType = event.type;
        state.m_MouseUsed = m_MouseUsed ? 1 : 0;
        int windowsAt = -1;
        for (int i = 0; i < count; ++i)
            if (modal || i == count - 1 || m_SortedScripts[i].depth > 0)
            {
                windowsAt = i;
                break;
            }
        for (int i = 0; i < count && !used; ++i)
        {
            const bool windowsTurn = i == windowsAt;
            if (windowsTurn)
                IMGUI::BeginWindows(state, true, !modal);
            used = s_Adapter->doGUI(*m_SortedScripts[i].node, 1, 0);
            if (windowsTurn)
                IMGUI::EndWindows(state, !modal);
        }
        if (inputType == InputEvent::kMouseDown && !used)
            state.m_MultiFrameGUIState.m_KeyboardControl = 0;
        if (inputType == InputEvent::kMouseDown || inputType == InputEvent::kMouseUp)
            state.m_MouseUsed = (state.m_MouseUsed != 0 || used) ? 1 : 0;
    }
    else
    {
        state.m_MouseUsed = 0;
        m_MouseUsed = false;
        IMGUI::BeginWindows(state, true, !modal);
        bool windowsDrawn = false;
        for (int i = count - 1; i >= 0; --i)
        {
            s_Adapter->doGUI(*m_SortedScripts[i].node, 1, 0);
            if (!windowsDrawn && (i == 0 || m_SortedScripts[i - 1].depth <= 0))
            {
                windowsDrawn = true;
                state.m_ClipState.BeginOnGUI(event);
                IMGUI::EndWindows(state, !modal);
                state.m_ClipState.EndOnGUI(event);
            }
        }
        if (modal)
        {
            state.m_ClipState.BeginOnGUI(event);
            IMGUI::RepaintModalWindow(state);
            state.m_ClipState.EndOnGUI(event);
        }
    }

    if (tabDirection != 0 && !used && !m_SortedScripts.empty())
    {
        std::vector<IDList*> lists;
        if (IMGUI::GUIWindow* focused = IMGUI::GetFocusedWindow(state))
            lists.push_back(&focused->m_ObjectGUIState.m_IDList);
        else
            for (const SortedScript& script : m_SortedScripts)
                lists.push_back(&s_Adapter->getObjectGUIState(*script.node).m_IDList);
        state.CycleKeyboardFocus(lists, tabDirection == 1);
    }

    FlushGUITextBatch();
    m_MasterState.SaveFromGUIState(state);
    m_MasterState.EndFrame();
    m_MouseUsed = state.m_MouseUsed != 0;
}

void InitGUIManager()
{
    if (s_GUIManager != nullptr)
        return;
    s_GUIManager = new GUIManager();
    InitGUIState();
    GUIStyle::SetDefaultFont(nullptr);
}

void CleanupGUIManager()
{
    CleanupGUIState();
    delete s_GUIManager;
    s_GUIManager = nullptr;
}

GUIManager* GetGUIManagerPtr()
{
    return s_GUIManager;
}

GUIManager& GetGUIManager()
{
    return *s_GUIManager;
}
