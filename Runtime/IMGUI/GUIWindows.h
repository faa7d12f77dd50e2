#pragma once
// GUI windows: script functions that run inside their own clip rectangle with their own control IDs,
// declared by scripts inside OnGUI once per event (DoWindow) and processed by the GUI manager outside the
// scripts' calls: BeginWindows sends an input event to the one window that should get it, EndWindows lays
// out and draws every window in depth order and drops the windows not declared again. Windows can be
// focused, raised, lowered and dragged; one of them can be modal, taking all input and drawn over
// everything. Script objects are held by strong handles only from a declaration until the end of the
// event. Misuse is logged and ignored. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class GUIStyle;

namespace IMGUI
{
struct GUIWindow
{
    GUIWindow();
    ~GUIWindow();
    void OnGUI(GUIState& state);
    void LoadFromState(GUIState& state);
    void ReleaseScriptingObjects();

    int m_ID;
    ObjectGUIState m_ObjectGUIState;
    Rectf m_Position;
    int m_Depth;
    GUIContent m_Title;
    bool m_Used;
    bool m_Moved;
    bool m_ForceRect;
    uint32_t m_Delegate, m_Skin, m_Style;
    // The native style behind m_Style; valid while the handle is held.
    GUIStyle* m_NativeStyle;
    ColorRGBAf m_Color, m_BackgroundColor, m_ContentColor;
    Matrix4x4f m_Matrix;
    bool m_Enabled;
};

class GUIWindowState
{
public:
    GUIWindowState();
    ~GUIWindowState();
    GUIWindow* GetWindow(int windowID);
    GUIWindow* FindWindowUnderMouse(GUIState& state);
    void SortWindows();
    void ReleaseScriptingObjects();

    std::vector<GUIWindow*> m_WindowList;
    int m_FocusedWindow;
    bool m_LayersChanged;
    GUIWindow* m_CurrentWindow;
    GUIWindow* m_ModalWindow;
};

struct GUIStatePropertiesCache
{
    Matrix4x4f matrix;
    ColorRGBAf color, contentColor, backgroundColor;
    int enabled;
};
void CacheGUIStateProperties(GUIState& state, GUIStatePropertiesCache& cache);
void RestoreGUIStateProperties(GUIState& state, const GUIStatePropertiesCache& cache);

// Declares the window for this pass; returns its current rectangle. The script objects are the window
// function, the style (a script GUIStyle whose native style is `style`) and the skin.
Rectf DoWindow(GUIState& state, int windowID, const Rectf& rect, ScriptingObjectPtr function, const GUIContent& title,
               ScriptingObjectPtr style, GUIStyle* nativeStyle, ScriptingObjectPtr skin, bool forceRectOnLayout, bool isModal = false);
void BeginWindows(GUIState& state, bool setupClipping, bool ignoreModalWindow);
void EndWindows(GUIState& state, bool ignoreModalWindow);
void RepaintModalWindow(GUIState& state);
void FocusWindow(GUIState& state, int windowID);
GUIWindow* GetFocusedWindow(GUIState& state);
void BringWindowToFront(GUIState& state, int windowID);
void BringWindowToBack(GUIState& state, int windowID);
Rectf GetWindowRect(GUIState& state, int windowID);
void MoveWindowFromLayout(GUIState& state, int windowID, const Rectf& rect);
Rectf GetWindowsBounds(GUIState& state);
void DragWindow(GUIState& state, const Rectf& rect);

// How a window's function is run; the default calls the managed GUI.CallWindowDelegate. Test seam: null
// puts the default back. The GUI tests (Tests/Runtime/IMGUI) run windows without the script runtime, so
// their window functions are native.
typedef void (*CallWindowFunction)(GUIWindow& window, GUIState& state);
void SetCallWindowFunction(CallWindowFunction function);
}
