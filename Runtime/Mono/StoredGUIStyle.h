#pragma once
// The stored forms of the GUI records that managed GUIStyle and RectOffset objects wrap. A script field
// of either class is stored as the record's own layout: these structs are what every visitor sees, and
// the GUI (through IScriptGUIHost) copies them to and from the records themselves. References hold
// instance IDs (0 for none). The defaults are those of a new record.

#include <cstdint>
#include <string>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

struct StoredRectOffset
{
    int32_t m_Left = 0, m_Right = 0, m_Top = 0, m_Bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return true; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Top, "m_Top");
        transfer.Transfer(m_Bottom, "m_Bottom");
    }
};

// A reference to an engine object, stored under the type name its field gives.
struct StoredGUIReference
{
    int32_t m_InstanceID = 0;

    static const char* GetTypeString() { return "PPtr<Object>"; }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(m_InstanceID, transfer); }
};

struct StoredGUIStyleState
{
    StoredGUIReference m_Background;
    ColorRGBAf m_TextColor = ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F);

    static const char* GetTypeString() { return "GUIStyleState"; }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(m_Background, "m_Background", "PPtr<Texture2D>");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

struct StoredGUIStyle
{
    static const int kStateCount = 8;
    static const int kOffsetCount = 4;

    std::string m_Name;
    // Normal, hover, active, focused, then the same four of the on state.
    StoredGUIStyleState m_States[kStateCount];
    // Border, margin, padding, overflow.
    StoredRectOffset m_Offsets[kOffsetCount];
    StoredGUIReference m_Font;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset = Vector2f(0.0F, 0.0F);
    float m_FixedWidth = 0.0F;
    float m_FixedHeight = 0.0F;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    static const char* GetTypeString() { return "GUIStyle"; }
    static bool MightContainPPtr() { return true; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kStateNames[kStateCount] = { "m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                              "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused" };
        static const char* const kOffsetNames[kOffsetCount] = { "m_Border", "m_Margin", "m_Padding", "m_Overflow" };
        transfer.Transfer(m_Name, "m_Name");
        for (int i = 0; i < kStateCount; ++i)
            transfer.Transfer(m_States[i], kStateNames[i]);
        for (int i = 0; i < kOffsetCount; ++i)
            transfer.Transfer(m_Offsets[i], kOffsetNames[i]);
        transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<Font>");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};
