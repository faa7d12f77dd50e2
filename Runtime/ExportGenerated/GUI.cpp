// GUI binding file: every member works on the GUI state of the event in progress. Styles arrive as the
// native style address the managed GUIStyle holds; a null address raises the null-reference exception
// before anything is drawn.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GUI.bindings.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"

static GUIStyle& GUIBindingStyle(void* style)
{
    if (style == nullptr)
        RaiseNullException("");
    return *static_cast<GUIStyle*>(style);
}

static ScriptingStringPtr GUIBindingTooltipString(const UTF16String* text)
{
    return text != nullptr ? text->GetScriptingString() : nullptr;
}

static void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf& value)
{
    value = GetGUIState().m_OnGUIState.m_Color;
}

static void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf& value)
{
    GetGUIState().m_OnGUIState.m_Color = value;
}

static void GUI_CUSTOM_INTERNAL_get_backgroundColor(ColorRGBAf& value)
{
    value = GetGUIState().m_OnGUIState.m_BackgroundColor;
}

static void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf& value)
{
    GetGUIState().m_OnGUIState.m_BackgroundColor = value;
}

static void GUI_CUSTOM_INTERNAL_get_contentColor(ColorRGBAf& value)
{
    value = GetGUIState().m_OnGUIState.m_ContentColor;
}

static void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf& value)
{
    GetGUIState().m_OnGUIState.m_ContentColor = value;
}

static bool GUI_Get_Custom_PropChanged()
{
    return GetGUIState().m_OnGUIState.m_Changed != 0;
}

static void GUI_Set_Custom_PropChanged(unsigned char value)
{
    GetGUIState().m_OnGUIState.m_Changed = value != 0 ? 1 : 0;
}

static bool GUI_Get_Custom_PropEnabled()
{
    return GetGUIState().m_OnGUIState.m_Enabled != 0;
}

static void GUI_Set_Custom_PropEnabled(unsigned char value)
{
    GetGUIState().m_OnGUIState.m_Enabled = value != 0 ? 1 : 0;
}

static ScriptingStringPtr GUI_CUSTOM_Internal_GetTooltip()
{
    return GUIBindingTooltipString(GetGUIState().GetTooltip());
}

static void GUI_CUSTOM_Internal_SetTooltip(ICallString text)
{
    UTF16String tooltip(text.AsUTF8().c_str());
    OnGUIState& onGUI = GetGUIState().m_OnGUIState;
    onGUI.SetMouseTooltip(tooltip);
    onGUI.SetKeyTooltip(tooltip);
}

static ScriptingStringPtr GUI_CUSTOM_Internal_GetMouseTooltip()
{
    return GUIBindingTooltipString(GetGUIState().m_OnGUIState.m_MouseTooltip);
}

static int GUI_Get_Custom_PropDepth()
{
    return GetGUIState().m_OnGUIState.m_Depth;
}

static void GUI_Set_Custom_PropDepth(int value)
{
    GetGUIState().m_OnGUIState.m_Depth = value;
}

static void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf& position, ScriptingObjectPtr content, void* style)
{
    GUIStyle& native = GUIBindingStyle(style);
    IMGUI::GUILabel(GetGUIState(), position, MonoGUIContentToCPP(content), native);
}

static void GUI_CUSTOM_InitializeGUIClipTexture()
{
    InitializeGUIClipTexture();
}

static ScriptingObjectPtr GUI_Get_Custom_PropBlendMaterial()
{
    return ObjectToScriptingObjectImpl(GetGUIBlendMaterial());
}

static ScriptingObjectPtr GUI_Get_Custom_PropBlitMaterial()
{
    return ObjectToScriptingObjectImpl(GetGUIBlitMaterial());
}

static bool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf& position, ScriptingObjectPtr content, void* style)
{
    GUIStyle& native = GUIBindingStyle(style);
    return IMGUI::GUIButton(GetGUIState(), position, MonoGUIContentToCPP(content), native);
}

static void GUI_CUSTOM_SetNextControlName(ICallString name)
{
    GetGUIState().m_OnGUIState.SetNameOfNextKeyboardControl(name.AsUTF8());
}

static ScriptingStringPtr GUI_CUSTOM_GetNameOfFocusedControl()
{
    return CreateScriptingString(GetGUIState().GetNameOfFocusedControl().c_str());
}

static void GUI_CUSTOM_FocusControl(ICallString name)
{
    GetGUIState().FocusKeyboardControl(name.AsUTF8());
}

static bool GUI_CUSTOM_INTERNAL_CALL_DoToggle(const Rectf& position, int id, unsigned char value, ScriptingObjectPtr content, void* style)
{
    GUIStyle& native = GUIBindingStyle(style);
    return IMGUI::GUIToggle(GetGUIState(), position, value != 0, MonoGUIContentToCPP(content), native, id);
}

// There is no platform preference for jumping to the clicked spot of a scroll bar's track: clicks page.
static bool GUI_Get_Custom_PropUsePageScrollbars()
{
    return true;
}

static void GUI_CUSTOM_InternalRepaintEditorWindow()
{
}

static Rectf GUIBindingWindow(int id, const Rectf& clientRect, ScriptingObjectPtr func, ScriptingObjectPtr title, ScriptingObjectPtr style,
                              ScriptingObjectPtr skin, bool forceRectOnLayout, bool isModal)
{
    GUIStyle* native = static_cast<GUIStyle*>(GetNativeRecordFromHolder(style));
    if (native == nullptr)
        RaiseNullException("");
    return IMGUI::DoWindow(GetGUIState(), id, clientRect, func, MonoGUIContentToCPP(title), style, native, skin, forceRectOnLayout, isModal);
}

static void GUI_CUSTOM_INTERNAL_CALL_DoModalWindow(int id, const Rectf& clientRect, ScriptingObjectPtr func, ScriptingObjectPtr title,
                                                   ScriptingObjectPtr style, ScriptingObjectPtr skin, Rectf& value)
{
    value = GUIBindingWindow(id, clientRect, func, title, style, skin, true, true);
}

static void GUI_CUSTOM_INTERNAL_CALL_DoWindow(int id, const Rectf& clientRect, ScriptingObjectPtr func, ScriptingObjectPtr title,
                                              ScriptingObjectPtr style, ScriptingObjectPtr skin, unsigned char forceRectOnLayout, Rectf& value)
{
    value = GUIBindingWindow(id, clientRect, func, title, style, skin, forceRectOnLayout != 0, false);
}

static void GUI_CUSTOM_INTERNAL_CALL_DragWindow(const Rectf& position)
{
    IMGUI::DragWindow(GetGUIState(), position);
}

static void GUI_CUSTOM_BringWindowToFront(int id)
{
    IMGUI::BringWindowToFront(GetGUIState(), id);
}

static void GUI_CUSTOM_BringWindowToBack(int id)
{
    IMGUI::BringWindowToBack(GetGUIState(), id);
}

static void GUI_CUSTOM_FocusWindow(int id)
{
    IMGUI::FocusWindow(GetGUIState(), id);
}

static void GUI_CUSTOM_UnfocusWindow()
{
    IMGUI::FocusWindow(GetGUIState(), -1);
}

static void GUI_CUSTOM_Internal_BeginWindows()
{
    IMGUI::BeginWindows(GetGUIState(), false, true);
}

static void GUI_CUSTOM_Internal_EndWindows()
{
    IMGUI::EndWindows(GetGUIState(), true);
}

NERIN_BINDING_FILE(GUI)
