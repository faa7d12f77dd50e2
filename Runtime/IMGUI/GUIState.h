#pragma once
// GUIState: the state of the GUI event being processed. One global instance (GetGUIState) holds the event
// scripts see, the colours and flags OnGUI code sets, the clip stack, the control-ID list of the object
// whose OnGUI runs, keyboard focus, named controls, tooltips and the windows. Control IDs come from each
// object's IDList, so a control declared in the same order gets the same ID in every event; the same
// lists record the tab order of keyboard controls. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Text/UTF16String.h"

class GUIState;
namespace IMGUI
{
class GUIWindowState;
}

// 1 takes keyboard focus; 0 and 2 do not, and 2 is never given a name.
enum FocusType
{
    kFocusNative = 0,
    kFocusKeyboard = 1,
    kFocusPassive = 2
};

// The control IDs one object hands out, kept across passes, and the tab bookkeeping of the current pass.
class IDList
{
public:
    struct ID
    {
        int hint;
        int value;
        bool isKeyboard;
        Rectf rect;
    };

    IDList();
    // Next ID for the hint; -1 during a used event.
    int GetNext(GUIState& state, int hint, FocusType focusType);
    int GetNext(GUIState& state, int hint, FocusType focusType, const Rectf& rect);
    // The lookup and append alone.
    int CalculateNextFromHintList(GUIState& state, int hint, bool isKeyboard);
    void BeginOnGUI();
    void SkipToControlID(int id);
    bool GetRectOfControl(int id, Rectf& out) const;
    static bool ShouldBeKeyboardControl(FocusType focusType) { return focusType == kFocusKeyboard; }

    int m_TabState;
    int m_FirstKeyControl, m_LastKeyControl, m_PreviousKeyControl, m_NextKeyControl;
    bool m_HasKeyboardControl;
    std::vector<ID> m_IDs;
    int m_Idx;
};

// The ID list of one behaviour or window.
class ObjectGUIState
{
public:
    IDList m_IDList;
};

namespace IMGUI
{
struct NamedControl
{
    int ID;
    int windowID;
};
// Name to control, ordered by name.
class NamedKeyControlList
{
public:
    void AddNamedControl(const std::string& name, int id, int windowID);
    const NamedControl* GetControlNamed(const std::string& name) const;
    // The first name (in name order) of the control; "" when none.
    std::string GetNameOfControl(int id) const;
    void Clear() { m_Controls.clear(); }
    std::map<std::string, NamedControl> m_Controls;
};
}

// Shared by every GUIState; one per process, never freed.
struct EternalGUIState
{
    int m_NextControlID = 1;
    int m_HotControl = 0;
    bool m_AllowHover = true;
};
EternalGUIState* GetEternalGUIState();

// State that lives across events (moved in and out of the GUI manager's keyboard state).
class MultiFrameGUIState
{
public:
    MultiFrameGUIState();
    ~MultiFrameGUIState();
    void Reset();
    void ClearNamedControls();
    void AddNamedControl(const std::string& name, int id, IMGUI::GUIWindowState* windows);
    const IMGUI::NamedControl* GetControlNamed(const std::string& name) const;

    int m_KeyboardControl;
    IMGUI::NamedKeyControlList* m_NamedKeyControlList;
    IMGUI::GUIWindowState* m_Windows;
};

// State of the running OnGUI.
class OnGUIState
{
public:
    OnGUIState();
    ~OnGUIState();
    void BeginOnGUI();
    void EndOnGUI();
    void SetNameOfNextKeyboardControl(const std::string& name);
    void ClearNameOfNextKeyboardControl();
    void SetMouseTooltip(const UTF16String& tooltip);
    void SetKeyTooltip(const UTF16String& tooltip);

    ColorRGBAf m_Color, m_BackgroundColor, m_ContentColor;
    int m_Enabled;
    int m_Changed;
    int m_Depth;
    int m_ShowKeyboardControl;
    std::string* m_NameOfNextKeyboardControl;
    UTF16String* m_MouseTooltip;
    UTF16String* m_KeyTooltip;
};

class GUIState
{
public:
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // Makes the scripts' master event current, then copies the event into it.
    void SetEvent(const InputEvent& event);
    void Internal_SetManagedEvent(void* event);
    void BeginOnGUI(ObjectGUIState& objectGUIState);
    void EndOnGUI();
    void BeginFrame() {}
    void EndFrame() {}

    int GetControlID(int hint, FocusType focusType);
    int GetControlID(int hint, FocusType focusType, const Rectf& rect);

    void FocusKeyboardControl(const std::string& name);
    int GetIDOfNamedControl(const std::string& name) const;
    std::string GetNameOfFocusedControl() const;
    void CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward);
    static int GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward);

    // The tooltip scripts read: the mouse tooltip, else the keyboard tooltip; null when neither.
    const UTF16String* GetTooltip() const;
    void SetTooltip(const UTF16String& tooltip);
    int GetPermanentControlID() { return m_EternalGUIState->m_NextControlID++; }
    bool HasModalWindow() const;

    void MoveAllDataTo(GUIState& destination, bool saving);
    static GUIState* GetPushState();
    static void PopAndDelete(GUIState* pushState);

    InputEvent& GetCurrentEvent() { return *m_CurrentEvent; }
    const InputEvent& GetCurrentEvent() const { return *m_CurrentEvent; }

    MultiFrameGUIState m_MultiFrameGUIState;
    OnGUIState m_OnGUIState;
    IDList* m_ObjectGUIState;
    GUIClipState m_ClipState;
    int m_MouseUsed;
    EternalGUIState* m_EternalGUIState;
    InputEvent* m_CurrentEvent;
    InputEvent m_BackupEvent;
    int m_OnGUIDepth;

private:
    // The event this state made for itself (the global state's own event while no script event is set).
    std::unique_ptr<InputEvent> m_OwnEvent;
};

// The keyboard focus, windows and named controls the GUI manager keeps between events.
class GUIKeyboardState
{
public:
    GUIKeyboardState();
    ~GUIKeyboardState();
    void LoadIntoGUIState(GUIState& state);
    void SaveFromGUIState(GUIState& state);
    void EndFrame();
    void Reset();

    int m_KeyboardControl;
    int m_ShowKeyboardControl;
    IMGUI::GUIWindowState* m_Windows;
    IMGUI::NamedKeyControlList* m_NamedKeyControlList;
};

void InitGUIState();
void CleanupGUIState();
GUIState& GetGUIState();
bool IsGUIStateInitialized();
