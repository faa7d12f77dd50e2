#pragma once
// GUIStyle: the native half of a script GUI style, everything that decides how a control looks and how
// big its content is: the eight looks (style states), borders, margin, padding and overflow, the font,
// alignment and wrapping of the content, and the placement of image and text in a rectangle. Measuring
// (CalcSize, CalcHeight, CalcMinMaxWidth and the cursor queries) and drawing (backgrounds nine-sliced by
// the border, content, text cursor, selection and input-method underline) happen here.
//
// All GUI drawing is clipped by one shared 16 x 16 alpha texture whose texture matrix maps the current
// clip rectangle onto its opaque interior, so whatever lies outside samples the transparent ring; the
// clip stack sets the rectangle for every clip and clipping styles narrow it. Drawing happens only in
// repaint events, inside the device set-up of the clip stack. Consecutive texts are drawn as one
// (GUITextBatch.h): a change of the clip rectangle draws the texts held first. Main thread only.

#include <string>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Font;
class Shader;
class GUIState;
class Texture;
class Texture2D;
class TextMeshGenerator2;
namespace Nerin
{
class Material;
}

struct GUIStyleState
{
    int m_Background = 0;  // Texture2D instance ID, 0 = none
    ColorRGBAf m_TextColor = ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F);
};

struct RectOffset
{
    int m_Left = 0, m_Right = 0, m_Top = 0, m_Bottom = 0;
    RectOffset() = default;
    RectOffset(int left, int right, int top, int bottom) : m_Left(left), m_Right(right), m_Top(top), m_Bottom(bottom) {}
    // (x + left, y + top, width - left - right, height - top - bottom).
    Rectf Remove(const Rectf& r) const
    {
        return Rectf(r.x + float(m_Left), r.y + float(m_Top), r.width - float(m_Left + m_Right), r.height - float(m_Top + m_Bottom));
    }
    // (x - left, y - top, width + left + right, height + top + bottom).
    Rectf Add(const Rectf& r) const
    {
        return Rectf(r.x - float(m_Left), r.y - float(m_Top), r.width + float(m_Left + m_Right), r.height + float(m_Top + m_Bottom));
    }
};

enum ImagePosition
{
    kImageLeft = 0,
    kImageAbove = 1,
    kImageOnly = 2,
    kTextOnly = 3
};

class GUIStyle
{
public:
    GUIStyle();
    GUIStyle(const GUIStyle& other) = default;
    GUIStyle& operator=(const GUIStyle& other) = default;

    // State selection and small helpers.
    const GUIStyleState& GetGUIStyleState(const GUIState& state, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
    void SetStyleState(int index, const ColorRGBAf& textColor, Texture2D* background);
    GUIStyleState& GetStyleState(int index) { return (&m_Normal)[index]; }
    Rectf ClampRect(const Rectf& rect) const;

    // Fonts.
    static void SetDefaultFont(Font* font);
    static Font* GetDefaultFont();
    static Font* GetBuiltinFont();
    Font* GetCurrentFont() const;
    float GetLineHeight() const;

    // Layout and measuring.
    TextMeshGenerator2* GetGenerator(const GUIState& state, const Rectf& rect, const GUIContent& content) const;
    TextMeshGenerator2* GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color) const;
    static void CalcContentRects(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize, int imagePosition, int alignment,
                                 Vector2f contentOffset, Rectf& imageRect, Rectf& textRect, Vector2f& contentSize);
    Vector2f CalcSize(const GUIState& state, const GUIContent& content) const;
    float CalcHeight(const GUIState& state, const GUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const;
    int GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const;
    Vector2f GetCursorPixelPosition(const GUIState& state, const Rectf& rect, const GUIContent& content, int cursorStringIndex) const;
    int GetCursorStringIndex(const GUIState& state, const Rectf& rect, const GUIContent& content, const Vector2f& cursorPixelPosition) const;

    // Drawing.
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on) const;
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
                               bool hasKeyboardFocus, bool drawSelectionAsComposition, int firstSelectedCharacter, int lastSelectedCharacter,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    void DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int position, const ColorRGBAf& cursorColor) const;
    void DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const;
    void DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyleState& styleState) const;
    void DrawTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last, const ColorRGBAf& cursorColor,
                           const ColorRGBAf& selectionColor) const;
    void DrawTextUnderline(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last,
                           const GUIStyleState& styleState) const;
    void RenderText(const Rectf& rect, TextMeshGenerator2& generator) const;
    static void SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf& rect);

    // The clip rectangle of all GUI drawing.
    static void SetGUIClipRect(const Rectf& rect);
    static const Rectf& GetGUIClipRect();
    static Texture2D* GetClipTexture();

    std::string m_Name;
    GUIStyleState m_Normal, m_Hover, m_Active, m_Focused, m_OnNormal, m_OnHover, m_OnActive, m_OnFocused;
    RectOffset m_Border, m_Margin, m_Padding, m_Overflow;
    int m_Font;  // Font instance ID, 0 = none
    int m_Alignment;
    bool m_WordWrap;
    bool m_RichText;
    int m_Clipping;
    int m_ImagePosition;
    Vector2f m_ContentOffset;
    Vector2f m_ClipOffset;
    float m_FixedWidth, m_FixedHeight;
    int m_FontSize;
    int m_FontStyle;
    bool m_StretchWidth;
    bool m_StretchHeight;
};

// The matrix SetGUIClipRect puts into the device: x to 0.875 (x - r.x) / r.width + 0.0625, y likewise,
// z to the constant 1.
Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect);
// Pixel (x, y) of a w x h clip texture: 0 on the one-pixel ring, 255 inside.
int GUIClipTexturePixel(int x, int y, int width, int height);
void InitializeGUIClipTexture();
// The materials made from given shaders instead of the built-in ones (programs without the built-in
// resources file); a null shader leaves that material as it is.
void InitializeGUIStyleMaterialsWithShaders(Shader* clip, Shader* clipText, Shader* blit);
Nerin::Material* GetGUIBlendMaterial();
Nerin::Material* GetGUIBlitMaterial();
Nerin::Material* GetGUITextMaterial();
// Forgets the clip texture and materials (the objects stay with the object registry); at shutdown.
void CleanupGUIStyleResources();
// A colour as bytes: each component clamped to 0..1, then (value x 255 + 0.5) truncated.
ColorRGBA32 GUIColorToBytes(const ColorRGBAf& color);
