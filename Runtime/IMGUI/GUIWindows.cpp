#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>
#include <cfloat>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
Vector2f s_DragStartPos;
Vector2f s_DragStartSize;

void CallWindowDelegateManaged(IMGUI::GUIWindow& window, GUIState&)
{
    ScriptingManager* scripting = GetScriptingManagerPtr();
    if (scripting == nullptr || scripting->GetCommonClasses().callGUIWindowDelegate == nullptr)
        return;
    ScriptingInvocation invocation(scripting->GetCommonClasses().callGUIWindowDelegate);
    invocation.Arguments().AddObject(window.m_Delegate ? scripting_gchandle_get_target(window.m_Delegate) : nullptr);
    invocation.Arguments().AddInt(window.m_ID);
    invocation.Arguments().AddObject(window.m_Skin ? scripting_gchandle_get_target(window.m_Skin) : nullptr);
    invocation.Arguments().AddInt(window.m_ForceRect ? 1 : 0);
    invocation.Arguments().AddFloat(window.m_Position.width);
    invocation.Arguments().AddFloat(window.m_Position.height);
    invocation.Arguments().AddObject(window.m_Style ? scripting_gchandle_get_target(window.m_Style) : nullptr);
    invocation.logException = true;
    invocation.Invoke();
}

IMGUI::CallWindowFunction s_CallWindow = &CallWindowDelegateManaged;

bool WindowsContain(const Rectf& r, const Vector2f& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// A window runs when it has a function; a replaced runner (tests) runs every window.
bool WindowHasFunction(const IMGUI::GUIWindow& window)
{
    return window.m_Delegate != 0 || s_CallWindow != &CallWindowDelegateManaged;
}

uint32_t WindowsHandle(ScriptingObjectPtr object)
{
    return object != nullptr ? scripting_gchandle_new(object) : 0;
}

void WindowsFreeHandle(uint32_t& handle)
{
    if (handle != 0)
        scripting_gchandle_free(handle);
    handle = 0;
}
}

namespace IMGUI
{
void SetCallWindowFunction(CallWindowFunction function)
{
    s_CallWindow = function != nullptr ? function : &CallWindowDelegateManaged;
}

GUIWindow::GUIWindow()
    : m_ID(0), m_Depth(-1), m_Used(false), m_Moved(false), m_ForceRect(false), m_Delegate(0), m_Skin(0), m_Style(0), m_NativeStyle(nullptr),
      m_Color(1.0F, 1.0F, 1.0F, 1.0F), m_BackgroundColor(1.0F, 1.0F, 1.0F, 1.0F), m_ContentColor(1.0F, 1.0F, 1.0F, 1.0F),
      m_Matrix(Matrix4x4f::identity), m_Enabled(true)
{
}

GUIWindow::~GUIWindow()
{
    ReleaseScriptingObjects();
}

void GUIWindow::ReleaseScriptingObjects()
{
    WindowsFreeHandle(m_Delegate);
    WindowsFreeHandle(m_Skin);
    WindowsFreeHandle(m_Style);
    m_NativeStyle = nullptr;
}

void GUIWindow::LoadFromState(GUIState& state)
{
    m_Enabled = state.m_OnGUIState.m_Enabled != 0;
    m_Color = state.m_OnGUIState.m_Color;
    m_BackgroundColor = state.m_OnGUIState.m_BackgroundColor;
    m_ContentColor = state.m_OnGUIState.m_ContentColor;
    m_Matrix = state.m_ClipState.GetMatrix();
}

void GUIWindow::OnGUI(GUIState& state)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    InputEvent& event = state.GetCurrentEvent();
    state.m_OnGUIState.m_Color = m_Color;
    state.m_OnGUIState.m_BackgroundColor = m_BackgroundColor;
    state.m_OnGUIState.m_ContentColor = m_ContentColor;
    state.m_OnGUIState.m_Enabled = m_Enabled ? 1 : 0;
    state.m_ClipState.SetMatrix(event, m_Matrix);
    windows->m_CurrentWindow = this;

    const bool mouseInside = WindowsContain(m_Position, event.mousePosition);
    if (event.type == InputEvent::kRepaint && mouseInside)
        state.m_MouseUsed = 1;
    const int savedShowKeyboard = state.m_OnGUIState.m_ShowKeyboardControl;
    const bool focused = windows->m_FocusedWindow == m_ID;
    state.m_OnGUIState.m_ShowKeyboardControl = (savedShowKeyboard != 0 && focused) ? 1 : 0;
    if (m_NativeStyle != nullptr && event.type == InputEvent::kRepaint)
        m_NativeStyle->Draw(state, m_Position, m_Title, mouseInside, false, focused, false);

    state.m_ClipState.Push(event, m_Position, Vector2f(0.0F, 0.0F), Vector2f(0.0F, 0.0F), false);
    IDList* savedList = state.m_ObjectGUIState;
    state.BeginOnGUI(m_ObjectGUIState);
    state.m_OnGUIState.m_ShowKeyboardControl = focused ? 1 : 0;
    s_CallWindow(*this, state);
    state.EndOnGUI();
    state.m_ObjectGUIState = savedList;
    state.m_ClipState.Pop(state.GetCurrentEvent());
    // The window may have been dropped by its own function only through the state; it is still ours here.
    if (state.m_MultiFrameGUIState.m_Windows)
        state.m_MultiFrameGUIState.m_Windows->m_CurrentWindow = nullptr;
    state.m_OnGUIState.m_ShowKeyboardControl = savedShowKeyboard;
}

GUIWindowState::GUIWindowState() : m_FocusedWindow(-1), m_LayersChanged(false), m_CurrentWindow(nullptr), m_ModalWindow(nullptr) {}

GUIWindowState::~GUIWindowState()
{
    for (GUIWindow* window : m_WindowList)
        delete window;
    delete m_ModalWindow;
}

GUIWindow* GUIWindowState::GetWindow(int windowID)
{
    for (GUIWindow* window : m_WindowList)
        if (window->m_ID == windowID)
            return window;
    if (m_ModalWindow != nullptr && m_ModalWindow->m_ID == windowID)
        return m_ModalWindow;
    return nullptr;
}

GUIWindow* GUIWindowState::FindWindowUnderMouse(GUIState& state)
{
    InputEvent& event = state.GetCurrentEvent();
    if (m_ModalWindow != nullptr && WindowsContain(m_ModalWindow->m_Position, event.mousePosition))
        return m_ModalWindow;
    for (GUIWindow* window : m_WindowList)
    {
        state.m_ClipState.SetMatrix(event, window->m_Matrix);
        if (WindowsContain(window->m_Position, event.mousePosition))
            return window;
    }
    return nullptr;
}

void GUIWindowState::SortWindows()
{
    std::stable_sort(m_WindowList.begin(), m_WindowList.end(), [](const GUIWindow* a, const GUIWindow* b) { return a->m_Depth < b->m_Depth; });
    for (size_t i = 0; i < m_WindowList.size(); ++i)
        m_WindowList[i]->m_Depth = int(i);
    m_LayersChanged = false;
}

void GUIWindowState::ReleaseScriptingObjects()
{
    for (GUIWindow* window : m_WindowList)
        window->ReleaseScriptingObjects();
    if (m_ModalWindow != nullptr)
        m_ModalWindow->ReleaseScriptingObjects();
}

void CacheGUIStateProperties(GUIState& state, GUIStatePropertiesCache& cache)
{
    cache.matrix = state.m_ClipState.GetMatrix();
    cache.color = state.m_OnGUIState.m_Color;
    cache.contentColor = state.m_OnGUIState.m_ContentColor;
    cache.backgroundColor = state.m_OnGUIState.m_BackgroundColor;
    cache.enabled = state.m_OnGUIState.m_Enabled;
}

void RestoreGUIStateProperties(GUIState& state, const GUIStatePropertiesCache& cache)
{
    state.m_ClipState.SetMatrix(state.GetCurrentEvent(), cache.matrix);
    state.m_OnGUIState.m_Color = cache.color;
    state.m_OnGUIState.m_ContentColor = cache.contentColor;
    state.m_OnGUIState.m_BackgroundColor = cache.backgroundColor;
    state.m_OnGUIState.m_Enabled = cache.enabled;
}

Rectf DoWindow(GUIState& state, int windowID, const Rectf& rect, ScriptingObjectPtr function, const GUIContent& title, ScriptingObjectPtr style,
               GUIStyle* nativeStyle, ScriptingObjectPtr skin, bool forceRectOnLayout, bool isModal)
{
    GUIWindowState*& windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        windows = new GUIWindowState();
    GUIWindow* window = nullptr;
    for (GUIWindow* w : windows->m_WindowList)
        if (w->m_ID == windowID)
            window = w;
    if (window == nullptr && windows->m_ModalWindow != nullptr && windows->m_ModalWindow->m_ID == windowID)
        window = windows->m_ModalWindow;

    if (window == nullptr)
    {
        if (isModal && windows->m_ModalWindow != nullptr)
        {
            ErrorString("You cannot show two modal windows at once");
            return rect;
        }
        window = new GUIWindow();
        window->m_ID = windowID;
        window->m_Depth = -1;
        window->m_Position = rect;
        if (isModal)
            windows->m_ModalWindow = window;
        else
        {
            windows->m_WindowList.push_back(window);
            windows->m_LayersChanged = true;
        }
    }
    else if (isModal && window != windows->m_ModalWindow)
    {
        if (windows->m_ModalWindow == nullptr)
        {
            windows->m_WindowList.erase(std::find(windows->m_WindowList.begin(), windows->m_WindowList.end(), window));
            windows->m_ModalWindow = window;
            windows->m_LayersChanged = true;
        }
        else
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
    }

    if (window->m_Moved)
        window->m_Moved = false;
    else
        window->m_Position = rect;
    window->m_Title = title;
    window->ReleaseScriptingObjects();
    window->m_Delegate = WindowsHandle(function);
    window->m_Style = WindowsHandle(style);
    window->m_Skin = WindowsHandle(skin);
    window->m_NativeStyle = nativeStyle;
    window->m_Used = true;
    window->LoadFromState(state);
    window->m_ForceRect = forceRectOnLayout;
    return window->m_Position;
}

void BeginWindows(GUIState& state, bool setupClipping, bool ignoreModalWindow)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    GUIStatePropertiesCache cache;
    CacheGUIStateProperties(state, cache);
    InputEvent& event = state.GetCurrentEvent();
    if (setupClipping)
        state.m_ClipState.BeginOnGUI(event);
    if (windows->m_LayersChanged)
        windows->SortWindows();

    GUIWindow* modal = ignoreModalWindow ? nullptr : windows->m_ModalWindow;
    const bool mouseOwned = state.m_EternalGUIState->m_HotControl != 0;
    GUIWindow* window = nullptr;
    switch (event.type)
    {
    case InputEvent::kMouseDown:
        windows->m_FocusedWindow = -1;
        window = modal ? modal : windows->FindWindowUnderMouse(state);
        if (window != nullptr)
        {
            window->m_Depth = -1;
            windows->m_FocusedWindow = window->m_ID;
            windows->SortWindows();
        }
        break;
    case InputEvent::kMouseUp:
    case InputEvent::kMouseMove:
    case InputEvent::kMouseDrag:
        if (modal)
            window = modal;
        else if (mouseOwned)
            window = GetFocusedWindow(state);
        else
            window = windows->FindWindowUnderMouse(state);
        break;
    case InputEvent::kScrollWheel:
    case InputEvent::kDragUpdated:
    case InputEvent::kDragPerform:
    case 15:
        window = modal ? modal : windows->FindWindowUnderMouse(state);
        break;
    case InputEvent::kRepaint:
        state.m_EternalGUIState->m_AllowHover = modal == nullptr && windows->FindWindowUnderMouse(state) == nullptr;
        break;
    case InputEvent::kLayout:
        for (GUIWindow* w : windows->m_WindowList)
            w->m_Used = false;
        if (!ignoreModalWindow && windows->m_ModalWindow != nullptr)
            windows->m_ModalWindow->m_Used = false;
        break;
    default:
        window = modal ? modal : GetFocusedWindow(state);
        break;
    }
    if (window != nullptr && WindowHasFunction(*window))
        window->OnGUI(state);
    if (!ignoreModalWindow && windows->m_ModalWindow != nullptr)
    {
        const int64_t type = event.type;
        if (type == InputEvent::kMouseDown || type == InputEvent::kScrollWheel)
            event.type = InputEvent::kIgnore;
        else if ((type == InputEvent::kMouseUp || type == InputEvent::kMouseMove || type == InputEvent::kMouseDrag) &&
                 state.m_EternalGUIState->m_HotControl == 0)
            event.type = InputEvent::kIgnore;
    }
    RestoreGUIStateProperties(state, cache);
    if (setupClipping)
        state.m_ClipState.EndOnGUI(event);
}

void EndWindows(GUIState& state, bool ignoreModalWindow)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    GUIStatePropertiesCache cache;
    CacheGUIStateProperties(state, cache);
    InputEvent& event = state.GetCurrentEvent();
    if (event.type == InputEvent::kRepaint)
    {
        GUIWindow* mouseWindow = windows->m_ModalWindow ? windows->m_ModalWindow : windows->FindWindowUnderMouse(state);
        for (int i = int(windows->m_WindowList.size()) - 1; i >= 0; --i)
        {
            GUIWindow* window = windows->m_WindowList[i];
            state.m_EternalGUIState->m_AllowHover = window == mouseWindow && windows->m_ModalWindow == nullptr;
            if (WindowHasFunction(*window))
                window->OnGUI(state);
        }
        state.m_EternalGUIState->m_AllowHover = ignoreModalWindow || windows->m_ModalWindow == nullptr;
    }
    else if (event.type == InputEvent::kLayout)
    {
        for (int i = int(windows->m_WindowList.size()) - 1; i >= 0; --i)
        {
            GUIWindow* window = windows->m_WindowList[i];
            if (!window->m_Used)
            {
                delete window;
                windows->m_WindowList.erase(windows->m_WindowList.begin() + i);
                windows->m_LayersChanged = true;
            }
        }
        bool focusSurvives = false;
        for (GUIWindow* window : windows->m_WindowList)
            if (window->m_ID == windows->m_FocusedWindow)
                focusSurvives = true;
        if (!focusSurvives)
            windows->m_FocusedWindow = -1;
        if (!ignoreModalWindow && windows->m_ModalWindow != nullptr && !windows->m_ModalWindow->m_Used)
        {
            delete windows->m_ModalWindow;
            windows->m_ModalWindow = nullptr;
        }
        if (windows->m_LayersChanged)
            windows->SortWindows();
        if (!ignoreModalWindow && windows->m_ModalWindow != nullptr && WindowHasFunction(*windows->m_ModalWindow))
            windows->m_ModalWindow->OnGUI(state);
        for (size_t i = 0; i < windows->m_WindowList.size(); ++i)
            if (WindowHasFunction(*windows->m_WindowList[i]))
                windows->m_WindowList[i]->OnGUI(state);
    }
    RestoreGUIStateProperties(state, cache);
    if (event.type != InputEvent::kLayout && (ignoreModalWindow || windows->m_ModalWindow == nullptr))
        windows->ReleaseScriptingObjects();
}

void RepaintModalWindow(GUIState& state)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    InputEvent& event = state.GetCurrentEvent();
    if (event.type == InputEvent::kRepaint && windows->m_ModalWindow != nullptr)
    {
        GUIStatePropertiesCache cache;
        CacheGUIStateProperties(state, cache);
        state.m_EternalGUIState->m_AllowHover = true;
        if (WindowHasFunction(*windows->m_ModalWindow))
            windows->m_ModalWindow->OnGUI(state);
        RestoreGUIStateProperties(state, cache);
    }
    if (event.type != InputEvent::kLayout)
        windows->ReleaseScriptingObjects();
}

void FocusWindow(GUIState& state, int windowID)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    if (windows->m_ModalWindow != nullptr && windows->m_ModalWindow->m_ID != windowID)
        return;
    windows->m_FocusedWindow = windowID;
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr || windows->m_FocusedWindow == -1)
        return nullptr;
    return windows->GetWindow(windows->m_FocusedWindow);
}

void BringWindowToFront(GUIState& state, int windowID)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    GUIWindow* target = nullptr;
    int minDepth = 0;
    for (GUIWindow* window : windows->m_WindowList)
    {
        minDepth = std::min(minDepth, window->m_Depth);
        if (window->m_ID == windowID)
            target = window;
    }
    if (target == nullptr)
        return;
    target->m_Depth = minDepth - 1;
    windows->m_LayersChanged = true;
}

void BringWindowToBack(GUIState& state, int windowID)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    GUIWindow* target = nullptr;
    int maxDepth = 0;
    for (GUIWindow* window : windows->m_WindowList)
    {
        maxDepth = std::max(maxDepth, window->m_Depth);
        if (window->m_ID == windowID)
            target = window;
    }
    if (target == nullptr)
        return;
    target->m_Depth = maxDepth + 1;
    windows->m_LayersChanged = true;
}

Rectf GetWindowRect(GUIState& state, int windowID)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return Rectf();
    GUIWindow* window = windows->GetWindow(windowID);
    return window ? window->m_Position : Rectf();
}

void MoveWindowFromLayout(GUIState& state, int windowID, const Rectf& rect)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    GUIWindow* window = windows->GetWindow(windowID);
    if (window != nullptr && window->m_Position != rect)
    {
        window->m_Position = rect;
        window->m_Moved = true;
    }
}

Rectf GetWindowsBounds(GUIState& state)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return Rectf();
    float left = FLT_MAX, top = FLT_MAX;
    float right = FLT_MAX + -FLT_MAX, bottom = FLT_MAX + -FLT_MAX;
    bool any = false;
    auto grow = [&](const GUIWindow* window) {
        any = true;
        left = std::min(left, window->m_Position.x);
        top = std::min(top, window->m_Position.y);
        right = std::max(right, window->m_Position.x + window->m_Position.width);
        bottom = std::max(bottom, window->m_Position.y + window->m_Position.height);
    };
    for (const GUIWindow* window : windows->m_WindowList)
        grow(window);
    if (windows->m_ModalWindow != nullptr)
        grow(windows->m_ModalWindow);
    if (!any)
        return Rectf(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    return Rectf(left, top, right - left, bottom - top);
}

void DragWindow(GUIState& state, const Rectf& rect)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    GUIWindow* window = windows ? windows->m_CurrentWindow : nullptr;
    if (window == nullptr)
    {
        ErrorString("Dragwindow can only be called within a window callback");
        return;
    }
    const int id = state.GetControlID(0, kFocusPassive);
    InputEvent& event = state.GetCurrentEvent();
    int& hot = state.m_EternalGUIState->m_HotControl;
    switch (IMGUI::GetEventTypeForControl(state, event, id))
    {
    case InputEvent::kMouseDown:
        if (WindowsContain(rect, event.mousePosition))
        {
            hot = id;
            event.type = InputEvent::kUsed;
            const Vector2f corner = GUIClipTransformPoint(window->m_Matrix, window->m_Position.GetPosition());
            s_DragStartPos = state.m_ClipState.GetAbsoluteMousePosition() - corner;
            s_DragStartSize = Vector2f(window->m_Position.width, window->m_Position.height);
        }
        break;
    case InputEvent::kMouseDrag:
        if (hot == id)
        {
            Matrix4x4f inverse;
            InvertMatrix4x4_Full(window->m_Matrix.GetPtr(), inverse.GetPtr());
            const Vector2f corner = GUIClipTransformPoint(inverse, state.m_ClipState.GetAbsoluteMousePosition() - s_DragStartPos);
            window->m_Position = Rectf(corner.x, corner.y, s_DragStartSize.x, s_DragStartSize.y);
            window->m_Moved = true;
            event.type = InputEvent::kUsed;
        }
        break;
    case InputEvent::kMouseUp:
        if (hot == id)
        {
            hot = 0;
            event.type = InputEvent::kUsed;
        }
        break;
    default:
        break;
    }
}
}
