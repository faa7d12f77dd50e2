// GUILayoutUtility binding file: the window rectangles of the GUI state of the event in progress.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GUILayoutUtility.bindings.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Math/Rect.h"

static void GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int id, Rectf& value)
{
    value = IMGUI::GetWindowRect(GetGUIState(), id);
}

static void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int id, const Rectf& rect)
{
    IMGUI::MoveWindowFromLayout(GetGUIState(), id, rect);
}

static void GUILayoutUtility_CUSTOM_GetWindowsBounds(Rectf& value)
{
    value = IMGUI::GetWindowsBounds(GetGUIState());
}

NERIN_BINDING_FILE(GUILayoutUtility)
