// GUIUtility binding file: control IDs, hot and keyboard control, the clipboard and the game skin; and
// the GUIClip members, each the like-named operation of the clip state of the event in progress.

#include "PlatformDependent/Linux/PlayerPlatform/Clipboard.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GUIUtility.bindings.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"

static int GUIUtility_CUSTOM_GetControlID(int hint, int focusType)
{
    return GetGUIState().GetControlID(hint, FocusType(focusType));
}

static int GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int hint, int focusType, const Rectf& rect)
{
    return GetGUIState().GetControlID(hint, FocusType(focusType), rect);
}

static int GUIUtility_CUSTOM_GetPermanentControlID()
{
    return GetEternalGUIState()->m_NextControlID++;
}

static int GUIUtility_CUSTOM_Internal_GetHotControl()
{
    return GetEternalGUIState()->m_HotControl;
}

static void GUIUtility_CUSTOM_Internal_SetHotControl(int id)
{
    GetEternalGUIState()->m_HotControl = id;
}

static void GUIUtility_CUSTOM_UpdateUndoName()
{
}

static int GUIUtility_Get_Custom_PropKeyboardControl()
{
    return GetGUIState().m_MultiFrameGUIState.m_KeyboardControl;
}

static void GUIUtility_Set_Custom_PropKeyboardControl(int id)
{
    GetGUIState().m_MultiFrameGUIState.m_KeyboardControl = id;
}

static void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(unsigned char value)
{
    if (GUIManager* manager = GetGUIManagerPtr())
        manager->SetDidGUIWindowsEatLastEvent(value != 0);
}

static ScriptingStringPtr GUIUtility_Get_Custom_PropSystemCopyBuffer()
{
    return CreateScriptingString(GetCopyBuffer().c_str());
}

static void GUIUtility_Set_Custom_PropSystemCopyBuffer(ICallString text)
{
    SetCopyBuffer(text.AsUTF8());
}

// The game skin behaviour of a table entry: a loaded object, else loaded now; null when none is left.
static RiduRerereviz* GUIUtilitySkinBehaviour(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return dynamic_instanceID_cast<RiduRerereviz*>(instanceID);
}

// Only entry 0, the built-in game skin, is ever filled; the type is not used.
static ScriptingObjectPtr GUIUtility_CUSTOM_Internal_LoadSkin(int skinNo, ScriptingObjectPtr)
{
    static int s_SkinInstanceIDs[3] = { 0, 0, 0 };
    if (GUIUtilitySkinBehaviour(s_SkinInstanceIDs[0]) == nullptr)
    {
        Object* skin = GetBuiltinResourceManager().GetResource(RiduRerereviz::GetClassIDStatic(), "GameSkin/GameSkin.guiskin");
        s_SkinInstanceIDs[0] = skin != nullptr ? skin->GetInstanceID() : 0;
    }
    if (skinNo < 0 || skinNo >= 3)
        return nullptr;
    RiduRerereviz* behaviour = GUIUtilitySkinBehaviour(s_SkinInstanceIDs[skinNo]);
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

static void GUIUtility_CUSTOM_Internal_ExitGUI()
{
}

static int GUIUtility_CUSTOM_Internal_GetGUIDepth()
{
    return GetGUIState().m_OnGUIDepth;
}

static bool GUIUtility_Get_Custom_PropMouseUsed()
{
    return GetGUIState().m_MouseUsed != 0;
}

static void GUIUtility_Set_Custom_PropMouseUsed(unsigned char value)
{
    GetGUIState().m_MouseUsed = value != 0 ? 1 : 0;
}

static bool GUIUtility_Get_Custom_PropHasModalWindow()
{
    return GetGUIState().HasModalWindow();
}

static bool GUIUtility_Get_Custom_PropTextFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput();
}

static void GUIUtility_Set_Custom_PropTextFieldInput(unsigned char value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(value != 0);
}

// GUIClip

static void GUIClip_CUSTOM_INTERNAL_CALL_Push(const Rectf& screenRect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
                                              unsigned char resetOffset)
{
    GUIState& state = GetGUIState();
    state.m_ClipState.Push(state.GetCurrentEvent(), screenRect, scrollOffset, renderOffset, resetOffset != 0);
}

static void GUIClip_CUSTOM_Pop()
{
    GUIState& state = GetGUIState();
    state.m_ClipState.Pop(state.GetCurrentEvent());
}

static void GUIClip_CUSTOM_GetTopRect(Rectf& value)
{
    value = GetGUIState().m_ClipState.GetTopRect();
}

static bool GUIClip_Get_Custom_PropEnabled()
{
    return GetGUIState().m_ClipState.GetEnabled();
}

static void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f& pos)
{
    pos = GetGUIState().m_ClipState.Unclip(pos);
}

static void GUIClip_Get_Custom_PropTopmostRect(Rectf& value)
{
    value = GetGUIState().m_ClipState.GetTopMostPhysicalRect();
}

static void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect(Rectf& rect)
{
    rect = GetGUIState().m_ClipState.Unclip(rect);
}

static void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2(Vector2f& absolutePos)
{
    absolutePos = GetGUIState().m_ClipState.Clip(absolutePos);
}

static void GUIClip_CUSTOM_INTERNAL_CALL_Internal_Clip_Rect(Rectf& absoluteRect)
{
    absoluteRect = GetGUIState().m_ClipState.Clip(absoluteRect);
}

static void GUIClip_CUSTOM_Reapply()
{
    GUIState& state = GetGUIState();
    state.m_ClipState.Reapply(state.GetCurrentEvent());
}

static void GUIClip_CUSTOM_GetMatrix(Matrix4x4f& value)
{
    value = GetGUIState().m_ClipState.GetMatrix();
}

static void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(const Matrix4x4f& matrix)
{
    GUIState& state = GetGUIState();
    state.m_ClipState.SetMatrix(state.GetCurrentEvent(), matrix);
}

static void GUIClip_Get_Custom_PropVisibleRect(Rectf& value)
{
    value = GetGUIState().m_ClipState.GetVisibleRect();
}

static void GUIClip_CUSTOM_Internal_GetAbsoluteMousePosition(Vector2f& value)
{
    value = GetGUIState().m_ClipState.GetAbsoluteMousePosition();
}

NERIN_BINDING_FILE(GUIUtility)
