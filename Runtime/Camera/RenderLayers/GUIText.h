#pragma once
// GUIText (class 132): the GUI element that shows a string in a camera's viewport. The transform's
// world position is the anchor point in viewport units; the text is laid out by the text layout cache
// (TextMeshGenerator2) with the element's font, anchor, alignment, spacing, rich-text and colour
// settings on every draw and every screen-rectangle query (an unchanged text costs one cache look-up),
// and drawn with its material, else its font's, else the default font's. In pixel-correct mode it draws
// at the font's size in whole camera pixels, moved by the pixel offset; in viewport mode it scales with
// the transform (a negative scale mirrors it) and the pixel offset has no effect. The screen rectangle
// is measured in window pixels while drawing uses camera pixels, so hit tests match the drawing only
// for cameras covering the whole window. Main thread only.

#include <string>
#include <utility>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Text/UTF16String.h"

class Font;
class TextMeshGenerator2;
namespace Nerin
{
class Material;
}

class GUIText : public GUIElement
{
    NERIN_DECLARE_OBJECT(GUIText, GUIElement)
    DECLARE_OBJECT_SERIALIZE(GUIText)
public:
    enum
    {
        kClassVersion = 3
    };

    GUIText(MemLabelId label, ObjectCreationMode mode);
    ~GUIText() override;

    void Reset() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    // In window pixels (the render manager's window size); the camera rectangle is not used.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // The font reference when it resolves, else the default font (loaded when needed, no message).
    Font* GetFont() const;
    void SetFont(PPtr<Font> font) { m_Font = font; }
    // The material part of GetFontAndMaterial.
    Nerin::Material* GetMaterial() const;
    void SetMaterial(Nerin::Material* material);
    // Either may be null: the own material, else the font's; the own font, else the default font.
    std::pair<Font*, Nerin::Material*> GetFontAndMaterial() const;

    // The anchor offset of the laid-out block and its size; false when there is nothing to lay out.
    bool GetTextBlock(Vector2f& outOffset, Vector2f& outSize) const;

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText) { m_RichText = richText; }
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }
    PPtr<Font> GetFontPPtr() const { return m_Font; }
    PPtr<Nerin::Material> GetMaterialPPtr() const { return m_Material; }

    // Forgets the default font (the next use loads it again).
    static void CleanupClass();

private:
    TextMeshGenerator2& GetTextMesh(Font* font) const;

    std::string m_Text;
    int16_t m_Alignment;
    int16_t m_Anchor;
    float m_LineSpacing;
    float m_TabSize;
    bool m_PixelCorrect;
    bool m_RichText;
    Vector2f m_PixelOffset;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    ColorRGBA32 m_Color;
    PPtr<Font> m_Font;
    PPtr<Nerin::Material> m_Material;
    // The text as the layout takes it, converted again only when m_Text changed: a steady frame makes
    // no copy of it.
    mutable UTF16String m_LayoutText;
    mutable std::string m_LayoutTextSource;
};

template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kClassVersion);
    transfer.Transfer(m_Text, "m_Text", TransferMetaFlags(2048));
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", TransferMetaFlags(2048));
    transfer.Transfer(m_Alignment, "m_Alignment", TransferMetaFlags(2048));
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}

void RegisterClass_GUIText();
