#pragma once
// GUIManager: where the platform's input events meet the scripts' immediate-mode GUI. The platform
// queues every keyboard, mouse and scroll event; once per frame the player loop delivers the queue, and
// after the cameras have rendered one repaint event is sent. Each delivery sends a layout event first,
// orders the scripts by their GUI depth, gives the windows their turn between them, stops at the first
// script that uses the event, moves keyboard focus on an unused Tab, and carries keyboard focus, windows
// and named controls from one event to the next. Main thread only.

#include <cstdint>
#include <deque>
#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

class RiduRerereviz;

// How the manager reaches the objects in its script list. The default drives script behaviours. Test seam
// (SetScriptAdapter): the GUI manager's tests (Tests/Runtime/IMGUI) and benchmark stand native objects
// where behaviours would be, since a behaviour's OnGUI is managed code and they run without the script
// runtime.
struct GUIScriptAdapter
{
    bool (*useGUILayout)(ListNode<RiduRerereviz>& node);
    // Runs the object's GUI with the layout type (0 none, 1 automatic) and skin; true when it used the event.
    bool (*doGUI)(ListNode<RiduRerereviz>& node, int layoutType, int skin);
    ObjectGUIState& (*getObjectGUIState)(ListNode<RiduRerereviz>& node);
};

class GUIManager
{
public:
    struct GUIObjectWrapper
    {
        ListNode<RiduRerereviz>* node;
    };
    struct SortedScript
    {
        int depth;
        ListNode<RiduRerereviz>* node;
    };

    GUIManager();
    ~GUIManager();

    void QueueEvent(const InputEvent& event) { QueueEventImmediate(event); }
    void QueueEventImmediate(const InputEvent& event);
    void SendQueuedEvents();
    void Repaint();
    void DoGUIEvent(InputEvent& event, bool isInput);
    void AddGUIScript(ListNode<RiduRerereviz>& node);
    bool AnyMouseButtonsDown() const { return m_MouseButtonsDown != 0; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_DidGUIWindowsEatLastEvent; }
    void SetDidGUIWindowsEatLastEvent(bool value) { m_DidGUIWindowsEatLastEvent = value; }
    float GetCursorFlashTime() const { return m_CursorFlashTime; }
    void ResetCursorFlash();
    GUIKeyboardState& GetMasterGUIState() { return m_MasterState; }
    bool GetMouseUsed() const { return m_MouseUsed; }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }
    size_t GetQueuedEventCount() const { return m_EventQueue.size(); }

    // Test seam (see GUIScriptAdapter); null puts the behaviours' adapter back.
    static void SetScriptAdapter(const GUIScriptAdapter* adapter);

    List<RiduRerereviz> m_GUIScripts;

private:
    std::deque<InputEvent> m_EventQueue;
    bool m_MouseUsed;
    bool m_DidGUIWindowsEatLastEvent;
    uint32_t m_MouseButtonsDown;
    std::vector<SortedScript> m_SortedScripts;
    std::vector<GUIObjectWrapper> m_LayoutList;
    float m_CursorFlashTime;
    InputEvent m_LastEvent;
    GUIKeyboardState m_MasterState;
};

void InitGUIManager();
void CleanupGUIManager();
// Null outside InitGUIManager .. CleanupGUIManager.
GUIManager* GetGUIManagerPtr();
GUIManager& GetGUIManager();
