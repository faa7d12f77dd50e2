#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
GUIState* s_GUIState = nullptr;
}

EternalGUIState* GetEternalGUIState()
{
    static EternalGUIState* s_Eternal = new EternalGUIState();
    return s_Eternal;
}

// IDList

IDList::IDList()
    : m_TabState(1), m_FirstKeyControl(-1), m_LastKeyControl(-1), m_PreviousKeyControl(-1), m_NextKeyControl(-1),
      m_HasKeyboardControl(false), m_Idx(0)
{
    m_IDs.reserve(1);
}

void IDList::BeginOnGUI()
{
    m_Idx = 0;
    m_FirstKeyControl = m_LastKeyControl = m_PreviousKeyControl = m_NextKeyControl = -1;
    m_HasKeyboardControl = false;
    m_TabState = 1;
}

int IDList::CalculateNextFromHintList(GUIState& state, int hint, bool isKeyboard)
{
    for (int i = m_Idx; i < int(m_IDs.size()); ++i)
    {
        if (m_IDs[i].hint != hint)
            continue;
        m_Idx = i + 1;
        if (m_IDs[i].value != 0)
            return m_IDs[i].value;
        break;
    }
    const int id = state.m_EternalGUIState->m_NextControlID++;
    m_IDs.push_back(ID{hint, id, isKeyboard, Rectf(-1.0F, -1.0F, -1.0F, -1.0F)});
    m_Idx = int(m_IDs.size());
    return id;
}

int IDList::GetNext(GUIState& state, int hint, FocusType focusType)
{
    const InputEvent& event = state.GetCurrentEvent();
    if (event.type == InputEvent::kUsed)
        return -1;
    const bool isKeyboard = ShouldBeKeyboardControl(focusType);
    const int id = CalculateNextFromHintList(state, hint, isKeyboard);
    if (event.type == InputEvent::kKeyDown && state.m_OnGUIState.m_Enabled == 1 && isKeyboard)
    {
        if (m_TabState == 2)
        {
            m_NextKeyControl = id;
            m_TabState = 3;
        }
        else if (m_TabState == 1)
        {
            if (m_FirstKeyControl == -1)
                m_FirstKeyControl = id;
            if (id == state.m_MultiFrameGUIState.m_KeyboardControl)
            {
                m_TabState = 2;
                m_HasKeyboardControl = true;
            }
            else
                m_PreviousKeyControl = id;
        }
        m_LastKeyControl = id;
    }
    return id;
}

int IDList::GetNext(GUIState& state, int hint, FocusType focusType, const Rectf& rect)
{
    const int id = GetNext(state, hint, focusType);
    const int64_t type = state.GetCurrentEvent().type;
    if (id != -1 && type != InputEvent::kLayout && type != InputEvent::kUsed && ShouldBeKeyboardControl(focusType) && m_Idx > 0)
        m_IDs[m_Idx - 1].rect = rect;
    return id;
}

void IDList::SkipToControlID(int id)
{
    for (int i = m_Idx; i < int(m_IDs.size()); ++i)
        if (m_IDs[i].value == id)
        {
            m_Idx = i;
            return;
        }
}

bool IDList::GetRectOfControl(int id, Rectf& out) const
{
    for (const ID& entry : m_IDs)
        if (entry.value == id && entry.rect.width != -1.0F)
        {
            out = entry.rect;
            return true;
        }
    return false;
}

// Named controls

void IMGUI::NamedKeyControlList::AddNamedControl(const std::string& name, int id, int windowID)
{
    m_Controls[name] = NamedControl{id, windowID};
}

const IMGUI::NamedControl* IMGUI::NamedKeyControlList::GetControlNamed(const std::string& name) const
{
    auto it = m_Controls.find(name);
    return it != m_Controls.end() ? &it->second : nullptr;
}

std::string IMGUI::NamedKeyControlList::GetNameOfControl(int id) const
{
    for (const auto& entry : m_Controls)
        if (entry.second.ID == id)
            return entry.first;
    return std::string();
}

// MultiFrameGUIState

MultiFrameGUIState::MultiFrameGUIState() : m_KeyboardControl(0), m_NamedKeyControlList(nullptr), m_Windows(nullptr) {}

MultiFrameGUIState::~MultiFrameGUIState()
{
    Reset();
}

void MultiFrameGUIState::Reset()
{
    delete m_Windows;
    m_Windows = nullptr;
    delete m_NamedKeyControlList;
    m_NamedKeyControlList = nullptr;
}

void MultiFrameGUIState::ClearNamedControls()
{
    if (m_NamedKeyControlList)
        m_NamedKeyControlList->Clear();
}

void MultiFrameGUIState::AddNamedControl(const std::string& name, int id, IMGUI::GUIWindowState* windows)
{
    if (m_NamedKeyControlList == nullptr)
        m_NamedKeyControlList = new IMGUI::NamedKeyControlList();
    int windowID = -1;
    if (windows != nullptr && windows->m_CurrentWindow != nullptr)
        windowID = windows->m_CurrentWindow->m_ID;
    m_NamedKeyControlList->AddNamedControl(name, id, windowID);
}

const IMGUI::NamedControl* MultiFrameGUIState::GetControlNamed(const std::string& name) const
{
    return m_NamedKeyControlList ? m_NamedKeyControlList->GetControlNamed(name) : nullptr;
}

// OnGUIState

OnGUIState::OnGUIState()
    : m_Color(1.0F, 1.0F, 1.0F, 1.0F), m_BackgroundColor(1.0F, 1.0F, 1.0F, 1.0F), m_ContentColor(1.0F, 1.0F, 1.0F, 1.0F), m_Enabled(1),
      m_Changed(0), m_Depth(0), m_ShowKeyboardControl(1), m_NameOfNextKeyboardControl(nullptr), m_MouseTooltip(nullptr), m_KeyTooltip(nullptr)
{
}

OnGUIState::~OnGUIState()
{
    EndOnGUI();
}

void OnGUIState::BeginOnGUI()
{
    m_Color = m_BackgroundColor = m_ContentColor = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    m_Enabled = 1;
    m_Changed = 0;
    m_Depth = 1;
}

void OnGUIState::EndOnGUI()
{
    ClearNameOfNextKeyboardControl();
    delete m_MouseTooltip;
    m_MouseTooltip = nullptr;
    delete m_KeyTooltip;
    m_KeyTooltip = nullptr;
}

void OnGUIState::SetNameOfNextKeyboardControl(const std::string& name)
{
    delete m_NameOfNextKeyboardControl;
    m_NameOfNextKeyboardControl = new std::string(name);
}

void OnGUIState::ClearNameOfNextKeyboardControl()
{
    delete m_NameOfNextKeyboardControl;
    m_NameOfNextKeyboardControl = nullptr;
}

void OnGUIState::SetMouseTooltip(const UTF16String& tooltip)
{
    delete m_MouseTooltip;
    m_MouseTooltip = new UTF16String(tooltip);
}

void OnGUIState::SetKeyTooltip(const UTF16String& tooltip)
{
    delete m_KeyTooltip;
    m_KeyTooltip = new UTF16String(tooltip);
}

// GUIState

GUIState::GUIState()
    : m_ObjectGUIState(nullptr), m_MouseUsed(0), m_EternalGUIState(GetEternalGUIState()), m_CurrentEvent(nullptr), m_OnGUIDepth(0),
      m_OwnEvent(new InputEvent())
{
    m_OwnEvent->Init();
    m_CurrentEvent = m_OwnEvent.get();
    m_BackupEvent.Init();
}

GUIState::~GUIState() = default;

void GUIState::SetEvent(const InputEvent& event)
{
    if (ScriptingManager* scripting = GetScriptingManagerPtr())
        if (ScriptingMethodPtr method = scripting->GetCommonClasses().makeMasterEventCurrent)
        {
            ScriptingInvocationNoArgs invocation(method);
            invocation.logException = true;
            invocation.Invoke();
        }
    *m_CurrentEvent = event;
}

void GUIState::Internal_SetManagedEvent(void* event)
{
    m_CurrentEvent = event != nullptr ? static_cast<InputEvent*>(event) : m_OwnEvent.get();
}

void GUIState::BeginOnGUI(ObjectGUIState& objectGUIState)
{
    m_ObjectGUIState = &objectGUIState.m_IDList;
    m_OnGUIState.BeginOnGUI();
    objectGUIState.m_IDList.BeginOnGUI();
    ++m_OnGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_OnGUIState.EndOnGUI();
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

int GUIState::GetControlID(int hint, FocusType focusType)
{
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->m_NextControlID++;
    const int id = m_ObjectGUIState->GetNext(*this, hint, focusType);
    if (id != -1 && focusType != kFocusPassive && m_OnGUIState.m_NameOfNextKeyboardControl != nullptr)
    {
        m_MultiFrameGUIState.AddNamedControl(*m_OnGUIState.m_NameOfNextKeyboardControl, id, m_MultiFrameGUIState.m_Windows);
        m_OnGUIState.ClearNameOfNextKeyboardControl();
    }
    return id;
}

int GUIState::GetControlID(int hint, FocusType focusType, const Rectf& rect)
{
    if (m_ObjectGUIState == nullptr)
        return m_EternalGUIState->m_NextControlID++;
    const int id = m_ObjectGUIState->GetNext(*this, hint, focusType, rect);
    if (id != -1 && focusType != kFocusPassive && m_OnGUIState.m_NameOfNextKeyboardControl != nullptr)
    {
        m_MultiFrameGUIState.AddNamedControl(*m_OnGUIState.m_NameOfNextKeyboardControl, id, m_MultiFrameGUIState.m_Windows);
        m_OnGUIState.ClearNameOfNextKeyboardControl();
    }
    return id;
}

void GUIState::FocusKeyboardControl(const std::string& name)
{
    if (const IMGUI::NamedControl* control = m_MultiFrameGUIState.GetControlNamed(name))
    {
        m_MultiFrameGUIState.m_KeyboardControl = control->ID;
        IMGUI::FocusWindow(*this, control->windowID);
    }
    else
    {
        m_MultiFrameGUIState.m_KeyboardControl = 0;
        IMGUI::FocusWindow(*this, -1);
    }
}

int GUIState::GetIDOfNamedControl(const std::string& name) const
{
    const IMGUI::NamedControl* control = m_MultiFrameGUIState.GetControlNamed(name);
    return control ? control->ID : 0;
}

std::string GUIState::GetNameOfFocusedControl() const
{
    if (m_MultiFrameGUIState.m_NamedKeyControlList == nullptr)
        return std::string();
    return m_MultiFrameGUIState.m_NamedKeyControlList->GetNameOfControl(m_MultiFrameGUIState.m_KeyboardControl);
}

int GUIState::GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward)
{
    const int n = int(lists.size());
    if (n == 0)
        return 0;
    int focused = -1;
    for (int i = 0; i < n; ++i)
        if (lists[i]->m_HasKeyboardControl)
        {
            focused = i;
            break;
        }
    if (forward)
    {
        if (focused != -1 && lists[focused]->m_NextKeyControl != -1)
            return lists[focused]->m_NextKeyControl;
        const int start = focused != -1 ? (focused + 1) % n : 0;
        int i = start;
        do
        {
            if (lists[i]->m_FirstKeyControl != -1)
                return lists[i]->m_FirstKeyControl;
            i = (i + 1) % n;
        } while (i != start);
        return 0;
    }
    if (focused != -1 && lists[focused]->m_PreviousKeyControl != -1)
        return lists[focused]->m_PreviousKeyControl;
    const int stop = focused != -1 ? focused : 0;
    int i = focused != -1 ? (focused - 1 + n) % n : n - 1;
    while (true)
    {
        if (lists[i]->m_LastKeyControl != -1)
            return lists[i]->m_LastKeyControl;
        if (i == stop)
            return 0;
        i = (i - 1 + n) % n;
    }
}

void GUIState::CycleKeyboardFocus(const std::vector<IDList*>& lists, bool forward)
{
    m_MultiFrameGUIState.m_KeyboardControl = GetNextKeyboardControlID(lists, forward);
}

const UTF16String* GUIState::GetTooltip() const
{
    if (m_OnGUIState.m_MouseTooltip != nullptr)
        return m_OnGUIState.m_MouseTooltip;
    return m_OnGUIState.m_KeyTooltip;
}

void GUIState::SetTooltip(const UTF16String& tooltip)
{
    m_OnGUIState.SetMouseTooltip(tooltip);
    m_OnGUIState.SetKeyTooltip(tooltip);
}

bool GUIState::HasModalWindow() const
{
    return m_MultiFrameGUIState.m_Windows != nullptr && m_MultiFrameGUIState.m_Windows->m_ModalWindow != nullptr;
}

void GUIState::MoveAllDataTo(GUIState& destination, bool saving)
{
    MultiFrameGUIState& from = m_MultiFrameGUIState;
    MultiFrameGUIState& to = destination.m_MultiFrameGUIState;
    to.m_KeyboardControl = from.m_KeyboardControl;
    delete to.m_NamedKeyControlList;
    to.m_NamedKeyControlList = from.m_NamedKeyControlList;
    from.m_NamedKeyControlList = nullptr;
    delete to.m_Windows;
    to.m_Windows = from.m_Windows;
    from.m_Windows = nullptr;

    OnGUIState& src = m_OnGUIState;
    OnGUIState& dst = destination.m_OnGUIState;
    dst.EndOnGUI();
    dst.m_Color = src.m_Color;
    dst.m_BackgroundColor = src.m_BackgroundColor;
    dst.m_ContentColor = src.m_ContentColor;
    dst.m_Enabled = src.m_Enabled;
    dst.m_Changed = src.m_Changed;
    dst.m_Depth = src.m_Depth;
    dst.m_ShowKeyboardControl = src.m_ShowKeyboardControl;
    dst.m_NameOfNextKeyboardControl = src.m_NameOfNextKeyboardControl;
    dst.m_MouseTooltip = src.m_MouseTooltip;
    dst.m_KeyTooltip = src.m_KeyTooltip;
    src.m_NameOfNextKeyboardControl = nullptr;
    src.m_MouseTooltip = nullptr;
    src.m_KeyTooltip = nullptr;

    destination.m_ObjectGUIState = m_ObjectGUIState;
    destination.m_ClipState = m_ClipState;
    destination.m_MouseUsed = m_MouseUsed;
    destination.m_EternalGUIState = m_EternalGUIState;
    if (saving)
    {
        destination.m_BackupEvent = *m_CurrentEvent;
        destination.m_CurrentEvent = m_CurrentEvent;
    }
    else
        *destination.m_CurrentEvent = m_BackupEvent;
}

GUIState* GUIState::GetPushState()
{
    GUIState* pushed = new GUIState();
    GetGUIState().MoveAllDataTo(*pushed, true);
    return pushed;
}

void GUIState::PopAndDelete(GUIState* pushState)
{
    if (pushState == nullptr)
        return;
    pushState->MoveAllDataTo(GetGUIState(), false);
    delete pushState;
}

// GUIKeyboardState

GUIKeyboardState::GUIKeyboardState() : m_KeyboardControl(0), m_ShowKeyboardControl(1), m_Windows(nullptr), m_NamedKeyControlList(nullptr) {}

GUIKeyboardState::~GUIKeyboardState()
{
    Reset();
}

void GUIKeyboardState::LoadIntoGUIState(GUIState& state)
{
    MultiFrameGUIState& target = state.m_MultiFrameGUIState;
    target.m_KeyboardControl = m_KeyboardControl;
    if (target.m_NamedKeyControlList != m_NamedKeyControlList)
        delete target.m_NamedKeyControlList;
    target.m_NamedKeyControlList = m_NamedKeyControlList;
    if (target.m_Windows != m_Windows)
        delete target.m_Windows;
    target.m_Windows = m_Windows;
    state.m_OnGUIState.m_ShowKeyboardControl = m_ShowKeyboardControl;
    m_Windows = nullptr;
    m_NamedKeyControlList = nullptr;
}

void GUIKeyboardState::SaveFromGUIState(GUIState& state)
{
    MultiFrameGUIState& source = state.m_MultiFrameGUIState;
    m_KeyboardControl = source.m_KeyboardControl;
    if (m_NamedKeyControlList != source.m_NamedKeyControlList)
        delete m_NamedKeyControlList;
    m_NamedKeyControlList = source.m_NamedKeyControlList;
    if (m_Windows != source.m_Windows)
        delete m_Windows;
    m_Windows = source.m_Windows;
    m_ShowKeyboardControl = state.m_OnGUIState.m_ShowKeyboardControl;
    source.m_NamedKeyControlList = nullptr;
    source.m_Windows = nullptr;
}

void GUIKeyboardState::EndFrame()
{
    if (m_Windows != nullptr)
        m_Windows->ReleaseScriptingObjects();
}

void GUIKeyboardState::Reset()
{
    m_KeyboardControl = 0;
    delete m_Windows;
    m_Windows = nullptr;
    delete m_NamedKeyControlList;
    m_NamedKeyControlList = nullptr;
}

void InitGUIState()
{
    if (s_GUIState == nullptr)
        s_GUIState = new GUIState();
}

void CleanupGUIState()
{
    delete s_GUIState;
    s_GUIState = nullptr;
}

GUIState& GetGUIState()
{
    if (s_GUIState == nullptr)
        InitGUIState();
    return *s_GUIState;
}

bool IsGUIStateInitialized()
{
    return s_GUIState != nullptr;
}
