// GUI style binding file: GUIStyleState, RectOffset and GUIStyle own a native record through the pointer
// field of the managed object, made by Init or InitCopy and freed by Cleanup. Instance members raise the
// null-reference exception for a null wrapper or record. Native addresses and indices coming from script
// code are checked before anything is read or written: a null address raises the null-reference
// exception, a state index outside 0-7 or an offset index outside 0-3 the index exception.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GUIStyleBindings.bindings.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/UTF16String.h"

enum
{
    kGUIStyleStateCount = 8,
    kGUIStyleRectOffsetCount = 4
};

// The arguments of Internal_Draw, as the managed side lays them out.
struct GUIStyleDrawArguments
{
    void* style;
    Rectf position;
    int isHover;
    int isActive;
    int on;
    int hasKeyboardFocus;
};

// The arguments of Internal_DrawWithTextSelection.
struct GUIStyleDrawWithTextSelectionArguments
{
    void* style;
    Rectf position;
    int firstPos;
    int lastPos;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    int isHover;
    int isActive;
    int on;
    int hasKeyboardFocus;
    int drawSelectionAsComposition;
};

template<class T>
static T& GUIStyleRecordOrRaise(ScriptingObjectPtr self)
{
    T* record = static_cast<T*>(GetNativeRecordFromHolder(self));
    if (record == nullptr)
        RaiseNullException("");
    return *record;
}

template<class T>
static const T& GUIStyleAddressOrRaise(const void* address)
{
    if (address == nullptr)
        RaiseNullException("");
    return *static_cast<const T*>(address);
}

static void GUIStyleCheckIndex(int index, int count)
{
    if (index < 0 || index >= count)
        RaiseManagedException("System", "IndexOutOfRangeException", "Index was outside the bounds of the array.");
}

static GUIStyle& GUIStyleSelf(ScriptingObjectPtr self)
{
    return GUIStyleRecordOrRaise<GUIStyle>(self);
}

// GUIStyleState

static void GUIStyleState_CUSTOM_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullException("");
    SetNativeRecordOnHolder(self, NERIN_NEW(GUIStyleState, kMemDefault)());
}

static void GUIStyleState_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    GUIStyleState* record = static_cast<GUIStyleState*>(GetNativeRecordFromHolder(self));
    if (record == nullptr)
        return;
    NERIN_DELETE(record, kMemDefault);
    SetNativeRecordOnHolder(self, nullptr);
}

static void GUIStyleState_CUSTOM_SetBackgroundInternal(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    GUIStyleState& record = GUIStyleRecordOrRaise<GUIStyleState>(self);
    Texture2D* resolved = ResolveBindingObject<Texture2D>(texture);
    record.m_Background = resolved != nullptr ? resolved->GetInstanceID() : 0;
}

static ScriptingObjectPtr GUIStyleState_CUSTOM_GetBackgroundInternal(ScriptingObjectPtr self)
{
    GUIStyleState& record = GUIStyleRecordOrRaise<GUIStyleState>(self);
    if (record.m_Background == 0)
        return nullptr;
    return ObjectToScriptingObjectImpl(dynamic_instanceID_cast<Texture2D*>(record.m_Background));
}

static void GUIStyleState_CUSTOM_INTERNAL_get_textColor(ScriptingObjectPtr self, ColorRGBAf& value)
{
    value = GUIStyleRecordOrRaise<GUIStyleState>(self).m_TextColor;
}

static void GUIStyleState_CUSTOM_INTERNAL_set_textColor(ScriptingObjectPtr self, const ColorRGBAf& value)
{
    GUIStyleRecordOrRaise<GUIStyleState>(self).m_TextColor = value;
}

// RectOffset

static void RectOffset_CUSTOM_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullException("");
    SetNativeRecordOnHolder(self, NERIN_NEW(RectOffset, kMemDefault)());
}

static void RectOffset_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    RectOffset* record = static_cast<RectOffset*>(GetNativeRecordFromHolder(self));
    if (record == nullptr)
        return;
    NERIN_DELETE(record, kMemDefault);
    SetNativeRecordOnHolder(self, nullptr);
}

static int RectOffset_Get_Custom_PropLeft(ScriptingObjectPtr self)
{
    return GUIStyleRecordOrRaise<RectOffset>(self).m_Left;
}

static void RectOffset_Set_Custom_PropLeft(ScriptingObjectPtr self, int value)
{
    GUIStyleRecordOrRaise<RectOffset>(self).m_Left = value;
}

static int RectOffset_Get_Custom_PropRight(ScriptingObjectPtr self)
{
    return GUIStyleRecordOrRaise<RectOffset>(self).m_Right;
}

static void RectOffset_Set_Custom_PropRight(ScriptingObjectPtr self, int value)
{
    GUIStyleRecordOrRaise<RectOffset>(self).m_Right = value;
}

static int RectOffset_Get_Custom_PropTop(ScriptingObjectPtr self)
{
    return GUIStyleRecordOrRaise<RectOffset>(self).m_Top;
}

static void RectOffset_Set_Custom_PropTop(ScriptingObjectPtr self, int value)
{
    GUIStyleRecordOrRaise<RectOffset>(self).m_Top = value;
}

static int RectOffset_Get_Custom_PropBottom(ScriptingObjectPtr self)
{
    return GUIStyleRecordOrRaise<RectOffset>(self).m_Bottom;
}

static void RectOffset_Set_Custom_PropBottom(ScriptingObjectPtr self, int value)
{
    GUIStyleRecordOrRaise<RectOffset>(self).m_Bottom = value;
}

static int RectOffset_Get_Custom_PropHorizontal(ScriptingObjectPtr self)
{
    const RectOffset& record = GUIStyleRecordOrRaise<RectOffset>(self);
    return record.m_Left + record.m_Right;
}

static int RectOffset_Get_Custom_PropVertical(ScriptingObjectPtr self)
{
    const RectOffset& record = GUIStyleRecordOrRaise<RectOffset>(self);
    return record.m_Top + record.m_Bottom;
}

static Rectf RectOffset_CUSTOM_INTERNAL_CALL_Add(ScriptingObjectPtr self, const Rectf& rect)
{
    return GUIStyleRecordOrRaise<RectOffset>(self).Add(rect);
}

static Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(ScriptingObjectPtr self, const Rectf& rect)
{
    return GUIStyleRecordOrRaise<RectOffset>(self).Remove(rect);
}

// GUIStyle

static void GUIStyle_CUSTOM_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
        RaiseNullException("");
    SetNativeRecordOnHolder(self, NERIN_NEW(GUIStyle, kMemDefault)());
}

static void GUIStyle_CUSTOM_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    const GUIStyle& source = GUIStyleSelf(other);
    if (self == nullptr)
        RaiseNullException("");
    SetNativeRecordOnHolder(self, NERIN_NEW(GUIStyle, kMemDefault)(source));
}

static void GUIStyle_CUSTOM_Cleanup(ScriptingObjectPtr self)
{
    GUIStyle* record = static_cast<GUIStyle*>(GetNativeRecordFromHolder(self));
    if (record == nullptr)
        return;
    NERIN_DELETE(record, kMemDefault);
    SetNativeRecordOnHolder(self, nullptr);
}

static ScriptingStringPtr GUIStyle_Get_Custom_PropName(ScriptingObjectPtr self)
{
    return CreateScriptingString(GUIStyleSelf(self).m_Name.c_str());
}

static void GUIStyle_Set_Custom_PropName(ScriptingObjectPtr self, ICallString value)
{
    GUIStyleSelf(self).m_Name = value.AsUTF8();
}

static void* GUIStyle_CUSTOM_GetStyleStatePtr(ScriptingObjectPtr self, int index)
{
    GUIStyle& style = GUIStyleSelf(self);
    GUIStyleCheckIndex(index, kGUIStyleStateCount);
    return &style.GetStyleState(index);
}

static void GUIStyle_CUSTOM_AssignStyleState(ScriptingObjectPtr self, int index, const void* source)
{
    GUIStyle& style = GUIStyleSelf(self);
    GUIStyleCheckIndex(index, kGUIStyleStateCount);
    style.GetStyleState(index) = GUIStyleAddressOrRaise<GUIStyleState>(source);
}

static RectOffset& GUIStyleRectOffset(GUIStyle& style, int index)
{
    RectOffset* offsets[kGUIStyleRectOffsetCount] = { &style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow };
    return *offsets[index];
}

static void* GUIStyle_CUSTOM_GetRectOffsetPtr(ScriptingObjectPtr self, int index)
{
    GUIStyle& style = GUIStyleSelf(self);
    GUIStyleCheckIndex(index, kGUIStyleRectOffsetCount);
    return &GUIStyleRectOffset(style, index);
}

static void GUIStyle_CUSTOM_AssignRectOffset(ScriptingObjectPtr self, int index, const void* source)
{
    GUIStyle& style = GUIStyleSelf(self);
    GUIStyleCheckIndex(index, kGUIStyleRectOffsetCount);
    GUIStyleRectOffset(style, index) = GUIStyleAddressOrRaise<RectOffset>(source);
}

static int GUIStyle_Get_Custom_PropImagePosition(ScriptingObjectPtr self)
{
    return GUIStyleSelf(self).m_ImagePosition;
}

static void GUIStyle_Set_Custom_PropImagePosition(ScriptingObjectPtr self, int value)
{
    GUIStyleSelf(self).m_ImagePosition = value;
}

static int GUIStyle_Get_Custom_PropAlignment(ScriptingObjectPtr self)
{
    return GUIStyleSelf(self).m_Alignment;
}

static void GUIStyle_Set_Custom_PropAlignment(ScriptingObjectPtr self, int value)
{
    GUIStyleSelf(self).m_Alignment = value;
}

static bool GUIStyle_Get_Custom_PropWordWrap(ScriptingObjectPtr self)
{
    return GUIStyleSelf(self).m_WordWrap;
}

static void GUIStyle_Set_Custom_PropWordWrap(ScriptingObjectPtr self, unsigned char value)
{
    GUIStyleSelf(self).m_WordWrap = value != 0;
}

static int GUIStyle_Get_Custom_PropClipping(ScriptingObjectPtr self)
{
    return GUIStyleSelf(self).m_Clipping;
}

static void GUIStyle_Set_Custom_PropClipping(ScriptingObjectPtr self, int value)
{
    GUIStyleSelf(self).m_Clipping = value;
}

static void GUIStyle_CUSTOM_INTERNAL_get_contentOffset(ScriptingObjectPtr self, Vector2f& value)
{
    value = GUIStyleSelf(self).m_ContentOffset;
}

static void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(ScriptingObjectPtr self, const Vector2f& value)
{
    GUIStyleSelf(self).m_ContentOffset = value;
}

static void GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset(ScriptingObjectPtr self, Vector2f& value)
{
    value = GUIStyleSelf(self).m_ClipOffset;
}

static void GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset(ScriptingObjectPtr self, const Vector2f& value)
{
    GUIStyleSelf(self).m_ClipOffset = value;
}

static float GUIStyle_Get_Custom_PropFixedWidth(ScriptingObjectPtr self)
{
    return GUIStyleSelf(self).m_FixedWidth;
}

static void GUIStyle_Set_Custom_PropFixedWidth(ScriptingObjectPtr self, float value)
{
    GUIStyleSelf(self).m_FixedWidth = value;
}

static float GUIStyle_Get_Custom_PropFixedHeight(ScriptingObjectPtr self)
{
    return GUIStyleSelf(self).m_FixedHeight;
}

static void GUIStyle_Set_Custom_PropFixedHeight(ScriptingObjectPtr self, float value)
{
    GUIStyleSelf(self).m_FixedHeight = value;
}

static bool GUIStyle_Get_Custom_PropStretchWidth(ScriptingObjectPtr self)
{
    return GUIStyleSelf(self).m_StretchWidth;
}

static void GUIStyle_Set_Custom_PropStretchWidth(ScriptingObjectPtr self, unsigned char value)
{
    GUIStyleSelf(self).m_StretchWidth = value != 0;
}

static bool GUIStyle_Get_Custom_PropStretchHeight(ScriptingObjectPtr self)
{
    return GUIStyleSelf(self).m_StretchHeight;
}

static void GUIStyle_Set_Custom_PropStretchHeight(ScriptingObjectPtr self, unsigned char value)
{
    GUIStyleSelf(self).m_StretchHeight = value != 0;
}

static float GUIStyle_CUSTOM_Internal_GetLineHeight(const void* style)
{
    return GUIStyleAddressOrRaise<GUIStyle>(style).GetLineHeight();
}

static void GUIStyle_CUSTOM_SetFontInternal(ScriptingObjectPtr self, ScriptingObjectPtr font)
{
    GUIStyle& style = GUIStyleSelf(self);
    Font* resolved = ResolveBindingObject<Font>(font);
    style.m_Font = resolved != nullptr ? resolved->GetInstanceID() : 0;
}

static ScriptingObjectPtr GUIStyle_CUSTOM_GetFontInternal(ScriptingObjectPtr self)
{
    GUIStyle& style = GUIStyleSelf(self);
    if (style.m_Font == 0)
        return nullptr;
    return ObjectToScriptingObjectImpl(dynamic_instanceID_cast<Font*>(style.m_Font));
}

static int GUIStyle_Get_Custom_PropFontSize(ScriptingObjectPtr self)
{
    return GUIStyleSelf(self).m_FontSize;
}

static void GUIStyle_Set_Custom_PropFontSize(ScriptingObjectPtr self, int value)
{
    GUIStyleSelf(self).m_FontSize = value;
}

static int GUIStyle_Get_Custom_PropFontStyle(ScriptingObjectPtr self)
{
    return GUIStyleSelf(self).m_FontStyle;
}

static void GUIStyle_Set_Custom_PropFontStyle(ScriptingObjectPtr self, int value)
{
    GUIStyleSelf(self).m_FontStyle = value;
}

static bool GUIStyle_Get_Custom_PropRichText(ScriptingObjectPtr self)
{
    return GUIStyleSelf(self).m_RichText;
}

static void GUIStyle_Set_Custom_PropRichText(ScriptingObjectPtr self, unsigned char value)
{
    GUIStyleSelf(self).m_RichText = value != 0;
}

static void GUIStyle_CUSTOM_Internal_Draw(ScriptingObjectPtr content, const GUIStyleDrawArguments& arguments)
{
    const GUIStyle& style = GUIStyleAddressOrRaise<GUIStyle>(arguments.style);
    style.Draw(GetGUIState(), arguments.position, MonoGUIContentToCPP(content), arguments.isHover != 0, arguments.isActive != 0,
               arguments.on != 0, arguments.hasKeyboardFocus != 0);
}

static void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(const void* style, const Rectf& position, ScriptingObjectPtr content, int controlID,
                                                         unsigned char on)
{
    const GUIStyle& native = GUIStyleAddressOrRaise<GUIStyle>(style);
    native.Draw(GetGUIState(), position, MonoGUIContentToCPP(content), controlID, on != 0);
}

static float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    GUIManager* manager = GetGUIManagerPtr();
    return manager != nullptr ? manager->GetCursorFlashTime() : 0.0F;
}

static void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(const void* style, const Rectf& position, ScriptingObjectPtr content, int pos,
                                                              const ColorRGBAf& cursorColor)
{
    const GUIStyle& native = GUIStyleAddressOrRaise<GUIStyle>(style);
    native.DrawCursor(GetGUIState(), position, MonoGUIContentToCPP(content), pos, cursorColor);
}

static void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(ScriptingObjectPtr content, const GUIStyleDrawWithTextSelectionArguments& arguments)
{
    const GUIStyle& style = GUIStyleAddressOrRaise<GUIStyle>(arguments.style);
    style.DrawWithTextSelection(GetGUIState(), arguments.position, MonoGUIContentToCPP(content), arguments.isHover != 0, arguments.isActive != 0,
                                arguments.on != 0, arguments.hasKeyboardFocus != 0, arguments.drawSelectionAsComposition != 0,
                                arguments.firstPos, arguments.lastPos, arguments.cursorColor, arguments.selectionColor);
}

static void GUIStyle_CUSTOM_SetDefaultFont(ScriptingObjectPtr font)
{
    GUIStyle::SetDefaultFont(ResolveBindingObject<Font>(font));
}

static void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(const void* style, const Rectf& position, ScriptingObjectPtr content,
                                                                          int cursorStringIndex, Vector2f& value)
{
    const GUIStyle& native = GUIStyleAddressOrRaise<GUIStyle>(style);
    value = native.GetCursorPixelPosition(GetGUIState(), position, MonoGUIContentToCPP(content), cursorStringIndex);
}

static int GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(const void* style, const Rectf& position, ScriptingObjectPtr content,
                                                                       const Vector2f& cursorPixelPosition)
{
    const GUIStyle& native = GUIStyleAddressOrRaise<GUIStyle>(style);
    return native.GetCursorStringIndex(GetGUIState(), position, MonoGUIContentToCPP(content), cursorPixelPosition);
}

static int GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth(const void* style, ICallString text, float width)
{
    const GUIStyle& native = GUIStyleAddressOrRaise<GUIStyle>(style);
    return native.GetNumCharactersThatFitWithinWidth(UTF16String(text.AsUTF8().c_str()), width);
}

static void GUIStyle_CUSTOM_Internal_CalcSize(const void* style, ScriptingObjectPtr content, Vector2f& value)
{
    const GUIStyle& native = GUIStyleAddressOrRaise<GUIStyle>(style);
    value = native.CalcSize(GetGUIState(), MonoGUIContentToCPP(content));
}

static float GUIStyle_CUSTOM_Internal_CalcHeight(const void* style, ScriptingObjectPtr content, float width)
{
    const GUIStyle& native = GUIStyleAddressOrRaise<GUIStyle>(style);
    return native.CalcHeight(GetGUIState(), MonoGUIContentToCPP(content), width);
}

static void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(const void* style, ScriptingObjectPtr content, float& minWidth, float& maxWidth)
{
    const GUIStyle& native = GUIStyleAddressOrRaise<GUIStyle>(style);
    native.CalcMinMaxWidth(MonoGUIContentToCPP(content), minWidth, maxWidth);
}

NERIN_BINDING_FILE(GUIStyleBindings)
