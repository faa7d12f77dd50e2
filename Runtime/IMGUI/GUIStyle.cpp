#include "Runtime/IMGUI/GUIStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUITextBatch.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFormatting.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
int s_DefaultFont = 0;
int s_BuiltinFont = 0;
Rectf s_GUIClipRect(0.0F, 0.0F, 1.0F, 1.0F);
Texture2D* s_ClipTexture = nullptr;
Nerin::Material* s_BlendMaterial = nullptr;
Nerin::Material* s_BlitMaterial = nullptr;
Nerin::Material* s_TextMaterial = nullptr;
// The builtin matrix slot of "_GUIClipTextureMatrix".
int s_ClipMatrixSlot = -2;

const char kBuiltinFontName[] = "Arial.ttf";

float StyleSnap(float v)
{
    return std::floor(v + 0.5F);
}

bool StyleContains(const Rectf& r, const Vector2f& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

Texture2D* StyleBackground(const GUIStyleState& state)
{
    return state.m_Background != 0 ? dynamic_instanceID_cast<Texture2D*>(state.m_Background) : nullptr;
}

bool StyleUsable(const GUIStyleState* state)
{
    return state != nullptr && StyleBackground(*state) != nullptr;
}

ColorRGBAf StyleHalveIfDisabled(ColorRGBAf color, const GUIState& state)
{
    if (state.m_OnGUIState.m_Enabled == 0)
        color.a *= 0.5F;
    return color;
}

Font* StyleFontFromID(int id)
{
    return id != 0 ? dynamic_instanceID_cast<Font*>(id) : nullptr;
}

Font* StyleLookUpBuiltinFont()
{
    Object* font = GetBuiltinResourceManager().GetResource(ClassID(Font), kBuiltinFontName);
    return dynamic_cast<Font*>(font);
}

Nerin::Material* StyleMakeMaterial(const char* shaderName)
{
    InitializeGUIClipTexture();
    Shader* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID(Shader), shaderName));
    if (shader == nullptr)
        return nullptr;
    return Nerin::Material::CreateMaterial(shader, 13);
}

Vector2f StyleImageSize(const GUIContent& content, int imagePosition)
{
    if (imagePosition == kTextOnly)
        return Vector2f(0.0F, 0.0F);
    Texture* image = content.GetImage();
    return image ? Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight())) : Vector2f(0.0F, 0.0F);
}

void StyleDrawQuad(const Rectf& rect, Texture* texture, const ColorRGBAf& color)
{
    if (texture == nullptr)
        return;
    DrawGUITexture(rect, texture, GUIColorToBytes(color), GetGUIBlendMaterial());
}
}

ColorRGBA32 GUIColorToBytes(const ColorRGBAf& c)
{
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0F, 1.0F) * 255.0F + 0.5F); };
    return ColorRGBA32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& r)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float sx = r.width > 0.0F ? 0.875F / r.width : inf;
    const float sy = r.height > 0.0F ? 0.875F / r.height : inf;
    Matrix4x4f m(Matrix4x4f::identity);
    m.Get(0, 0) = sx;
    m.Get(0, 3) = 0.0625F - r.x * sx;
    m.Get(1, 1) = sy;
    m.Get(1, 3) = 0.0625F - r.y * sy;
    m.Get(2, 2) = 0.0F;
    m.Get(2, 3) = 1.0F;
    return m;
}

int GUIClipTexturePixel(int x, int y, int width, int height)
{
    return (x == 0 || y == 0 || x == width - 1 || y == height - 1) ? 0 : 255;
}

void InitializeGUIClipTexture()
{
    if (s_ClipTexture != nullptr)
        return;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (!texture->InitTexture(16, 16, kTexFormatAlpha8, 0, 1))
        return;
    texture->SetHideFlags(13);
    texture->SetFilterMode(kTexFilterNearest);
    texture->SetWrapMode(kTexWrapClamp);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            texture->SetPixel(0, x, y, ColorRGBAf(1.0F, 1.0F, 1.0F, float(GUIClipTexturePixel(x, y, 16, 16)) / 255.0F));
    texture->UpdateImageData();
    s_ClipTexture = texture;
    if (Tintcraft::g_GlobalProperties != nullptr)
        Tintcraft::g_GlobalProperties->SetTexture(Tintcraft::FastPropertyName("_GUIClipTexture"), texture);
}

void InitializeGUIStyleMaterialsWithShaders(Shader* clip, Shader* clipText, Shader* blit)
{
    InitializeGUIClipTexture();
    if (clip != nullptr)
        s_BlendMaterial = Nerin::Material::CreateMaterial(clip, 13);
    if (clipText != nullptr)
        s_TextMaterial = Nerin::Material::CreateMaterial(clipText, 13);
    if (blit != nullptr)
        s_BlitMaterial = Nerin::Material::CreateMaterial(blit, 13);
}

Nerin::Material* GetGUIBlendMaterial()
{
    if (s_BlendMaterial == nullptr)
        s_BlendMaterial = StyleMakeMaterial("Internal-GUITextureClip.shader");
    return s_BlendMaterial;
}

Nerin::Material* GetGUIBlitMaterial()
{
    if (s_BlitMaterial == nullptr)
        s_BlitMaterial = StyleMakeMaterial("Internal-GUITextureBlit.shader");
    return s_BlitMaterial;
}

Nerin::Material* GetGUITextMaterial()
{
    if (s_TextMaterial == nullptr)
        s_TextMaterial = StyleMakeMaterial("Internal-GUITextureClipText.shader");
    return s_TextMaterial;
}

void CleanupGUIStyleResources()
{
    ClearGUITextBatch();
    s_ClipTexture = nullptr;
    s_BlendMaterial = s_BlitMaterial = s_TextMaterial = nullptr;
    s_GUIClipRect = Rectf(0.0F, 0.0F, 1.0F, 1.0F);
}

GUIStyle::GUIStyle()
    : m_Font(0), m_Alignment(0), m_WordWrap(false), m_RichText(true), m_Clipping(0), m_ImagePosition(0), m_FixedWidth(0.0F), m_FixedHeight(0.0F),
      m_FontSize(0), m_FontStyle(0), m_StretchWidth(true), m_StretchHeight(false)
{
}

const GUIStyleState& GUIStyle::GetGUIStyleState(const GUIState& state, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
    const bool enabled = state.m_OnGUIState.m_Enabled != 0;
    const GUIStyleState& hover = on ? m_OnHover : m_Hover;
    const GUIStyleState& focused = on ? m_OnFocused : m_Focused;
    const GUIStyleState& active = on ? m_OnActive : m_Active;
    const GUIStyleState* result = nullptr;
    if (isHover && StyleUsable(&hover))
        result = &hover;
    if (hasKeyboardFocus)
    {
        if (StyleUsable(&focused))
            result = &focused;
        else if (StyleUsable(&hover))
            result = &hover;
    }
    if (isActive && isHover && StyleUsable(&active))
        result = &active;
    if (!on)
    {
        if (!enabled)
            result = &m_Normal;
    }
    else
        result = (enabled && result != nullptr) ? result : &m_OnNormal;
    if (!StyleUsable(result))
        result = &m_Normal;
    return *result;
}

void GUIStyle::SetStyleState(int index, const ColorRGBAf& textColor, Texture2D* background)
{
    if (index < 0 || index > 7)
        return;
    GUIStyleState& s = GetStyleState(index);
    s.m_Background = background ? background->GetInstanceID() : 0;
    s.m_TextColor = textColor;
}

Rectf GUIStyle::ClampRect(const Rectf& rect) const
{
    Rectf r = rect;
    if (m_FixedWidth != 0.0F)
        r.width = m_FixedWidth;
    if (m_FixedHeight != 0.0F)
        r.height = m_FixedHeight;
    return r;
}

void GUIStyle::SetDefaultFont(Font* font)
{
    if (font != nullptr)
        s_DefaultFont = font->GetInstanceID();
    else
    {
        Font* builtin = StyleLookUpBuiltinFont();
        s_DefaultFont = builtin ? builtin->GetInstanceID() : 0;
    }
}

Font* GUIStyle::GetDefaultFont()
{
    return StyleFontFromID(s_DefaultFont);
}

Font* GUIStyle::GetBuiltinFont()
{
    if (Font* font = StyleFontFromID(s_BuiltinFont))
        return font;
    Font* font = StyleLookUpBuiltinFont();
    s_BuiltinFont = font ? font->GetInstanceID() : 0;
    if (font == nullptr)
        ErrorString("Couldn't load default font or font material!");
    return font;
}

Font* GUIStyle::GetCurrentFont() const
{
    if (Font* own = StyleFontFromID(m_Font))
        return own;
    if (Font* fallback = GetDefaultFont())
        return fallback;
    return GetBuiltinFont();
}

float GUIStyle::GetLineHeight() const
{
    Font* font = GetCurrentFont();
    return font ? font->GetLineSpacing(m_FontSize) : 0.0F;
}

TextMeshGenerator2* GUIStyle::GetGenerator(const GUIState& state, const Rectf& rect, const GUIContent& content) const
{
    ColorRGBAf color = state.m_OnGUIState.m_Color * state.m_OnGUIState.m_ContentColor * m_Normal.m_TextColor;
    return GetGenerator(rect, content, GUIColorToBytes(StyleHalveIfDisabled(color, state)));
}

TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color) const
{
    Font* font = GetCurrentFont();
    if (font == nullptr)
        return nullptr;
    return IMGUI::GetGenerator(m_Padding.Remove(rect), content, *font, m_Alignment, m_WordWrap, m_RichText, color, m_FontSize, m_FontStyle,
                               m_ImagePosition);
}

void GUIStyle::CalcContentRects(const Rectf& r, Vector2f imageSize, Vector2f textSize, int imagePosition, int alignment, Vector2f contentOffset,
                                Rectf& imageRect, Rectf& textRect, Vector2f& contentSize)
{
    float iw = imageSize.x, ih = imageSize.y;
    const float tw = textSize.x, th = textSize.y;
    float W = 0.0F, H = 0.0F;
    auto scaleImage = [&](float s) {
        iw = StyleSnap(iw * s);
        ih = StyleSnap(ih * s);
    };
    switch (imagePosition)
    {
    case kImageLeft:
        if (iw > 0.0F)
            scaleImage(std::clamp(std::min(r.height / ih, (r.width - tw) / iw), 0.0F, 1.0F));
        W = iw + tw;
        H = std::max(th, ih);
        break;
    case kImageAbove:
        if (iw > 0.0F)
            scaleImage(std::clamp(std::min(r.width / iw, (r.height - th) / ih), 0.0F, 1.0F));
        W = std::max(tw, iw);
        H = ih + th;
        break;
    case kImageOnly:
        if (iw > 0.0F)
            scaleImage(std::min(std::min(r.height / ih, r.width / iw), 1.0F));
        W = iw;
        H = ih;
        break;
    case kTextOnly:
        W = tw;
        H = th;
        break;
    default:
        break;
    }
    float ax = 0.0F, ay = 0.0F;
    if (alignment >= 0 && alignment <= 8)
    {
        ax = float(alignment % 3) * 0.5F;
        ay = float(alignment / 3) * 0.5F;
    }
    const float x0 = std::floor(contentOffset.x + r.x + (r.width - W) * ax + 0.5F);
    const float y0 = std::floor(contentOffset.y + r.y + (r.height - H) * ay + 0.5F);
    switch (imagePosition)
    {
    case kImageLeft:
        if (iw > 0.0F)
            imageRect = Rectf(x0, y0 + (H - ih) / 2.0F, iw, ih);
        if (tw > 0.0F)
            textRect = Rectf(iw > 0.0F ? x0 + iw + 1.0F : x0, y0 + (H - th) / 2.0F, tw, th);
        break;
    case kImageAbove:
        if (iw > 0.0F)
            imageRect = Rectf(std::floor((W - iw) / 2.0F + x0 + 0.5F), y0, iw, ih);
        if (tw > 0.0F)
            textRect = Rectf(std::floor((W - tw) / 2.0F + x0 + 0.5F), y0 + ih, tw, th);
        break;
    case kImageOnly:
        if (iw > 0.0F)
            imageRect = Rectf(std::floor((W - iw) / 2.0F + x0 + 0.5F), y0, iw, ih);
        break;
    case kTextOnly:
        if (tw > 0.0F)
            textRect = Rectf(x0, y0, tw, th);
        break;
    default:
        break;
    }
    contentSize = Vector2f(W, H);
}

Vector2f GUIStyle::CalcSize(const GUIState& state, const GUIContent& content) const
{
    if (m_FixedWidth != 0.0F && m_FixedHeight != 0.0F)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    Vector2f text(0.0F, 0.0F);
    if (!content.m_Text.IsEmpty() && m_ImagePosition != kImageOnly)
        if (TextMeshGenerator2* generator = GetGenerator(state, Rectf(), content))
            text = Vector2f(generator->GetRect().width, generator->GetRect().height);
    const Vector2f image = StyleImageSize(content, m_ImagePosition);
    Vector2f size(0.0F, 0.0F);
    switch (m_ImagePosition)
    {
    case kImageLeft: size = Vector2f(image.x + text.x, std::max(image.y, text.y)); break;
    case kImageAbove: size = Vector2f(std::max(image.x, text.x), image.y + text.y); break;
    case kImageOnly: size = image; break;
    case kTextOnly: size = text; break;
    default: break;
    }
    const bool hasImage = content.GetImage() != nullptr && m_ImagePosition != kTextOnly;
    const bool hasText = !content.m_Text.IsEmpty() && m_ImagePosition != kImageOnly;
    if (!hasImage && !hasText && m_ImagePosition != kImageOnly)
        size.y = GetLineHeight();
    size.x = m_FixedWidth != 0.0F ? m_FixedWidth : size.x + float(m_Padding.m_Left + m_Padding.m_Right);
    size.y = m_FixedHeight != 0.0F ? m_FixedHeight : size.y + float(m_Padding.m_Top + m_Padding.m_Bottom);
    return size;
}

float GUIStyle::CalcHeight(const GUIState& state, const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0F)
        return m_FixedHeight;
    const float imageHeight = StyleImageSize(content, kImageLeft).y;
    float textHeight = 0.0F;
    if (TextMeshGenerator2* generator = GetGenerator(state, Rectf(0.0F, 0.0F, width, 1000.0F), content))
        textHeight = generator->GetRect().height;
    float height = 0.0F;
    switch (m_ImagePosition)
    {
    case kImageLeft: height = std::max(imageHeight, textHeight); break;
    case kImageAbove: height = imageHeight + textHeight; break;
    case kImageOnly: height = imageHeight; break;
    case kTextOnly: height = textHeight; break;
    default: break;
    }
    return height + float(m_Padding.m_Top + m_Padding.m_Bottom);
}

void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth) const
{
    if (m_FixedWidth != 0.0F)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    minWidth = maxWidth = 0.0F;
    if (Font* font = GetCurrentFont())
    {
        const bool ownFont = StyleFontFromID(m_Font) != nullptr;
        TextMeshGenerator2& generator = TextMeshGenerator2::Get(content.m_Text, font, m_Alignment, kAuto, 0.0F, 16.0F, 1.0F, m_RichText, true,
                                                               ColorRGBA32(255, 255, 255, 255), ownFont ? m_FontSize : 0, ownFont ? m_FontStyle : 0);
        maxWidth = generator.GetRect().width;
        minWidth = m_WordWrap ? std::min(maxWidth, 32.0F) : maxWidth;
    }
    if (Texture* image = content.GetImage())
    {
        const float iw = float(image->GetDataWidth());
        switch (m_ImagePosition)
        {
        case kImageOnly: minWidth = maxWidth = iw; break;
        case kImageAbove:
            minWidth = std::max(minWidth, iw);
            maxWidth = std::max(maxWidth, iw);
            break;
        case kImageLeft:
            minWidth += iw;
            maxWidth += iw;
            break;
        default: break;
        }
    }
    minWidth += float(m_Padding.m_Left + m_Padding.m_Right);
    maxWidth += float(m_Padding.m_Left + m_Padding.m_Right);
}

int GUIStyle::GetNumCharactersThatFitWithinWidth(const UTF16String& text, float width) const
{
    Font* font = GetCurrentFont();
    if (font == nullptr)
        return -1;
    font->CacheFontForText(text.text, text.length, 0, 0, TextFormatChanges());
    const float available = width - float(m_Padding.m_Left + m_Padding.m_Right);
    float sum = 0.0F;
    for (int i = 0; i < text.length; ++i)
    {
        const float w = font->GetCharacterWidth(text.text[i], m_FontSize, unsigned(m_FontStyle));
        if (w == 0.0F)
            return -1;
        sum += w;
        if (sum > available)
            return i;
    }
    return text.length;
}

Vector2f GUIStyle::GetCursorPixelPosition(const GUIState& state, const Rectf& rect, const GUIContent& content, int index) const
{
    TextMeshGenerator2* generator = GetGenerator(state, rect, content);
    if (generator == nullptr)
        return Vector2f(0.0F, 0.0F);
    return generator->GetCursorPosition(m_Padding.Remove(rect), index) + m_ContentOffset + m_ClipOffset;
}

int GUIStyle::GetCursorStringIndex(const GUIState& state, const Rectf& rect, const GUIContent& content, const Vector2f& point) const
{
    TextMeshGenerator2* generator = GetGenerator(state, rect, content);
    if (generator == nullptr)
        return 0;
    return generator->GetCursorIndexAtPosition(m_Padding.Remove(rect), point - m_ContentOffset - m_ClipOffset);
}

// Drawing

void GUIStyle::SetGUIClipRect(const Rectf& rect)
{
    // Texts held for one draw were clipped by the rectangle they came under.
    if (rect != s_GUIClipRect)
        FlushGUITextBatch();
    s_GUIClipRect = rect;
    if (!IsGfxDevice())
        return;
    if (s_ClipMatrixSlot == -2)
    {
        int slot = -1;
        s_ClipMatrixSlot = IsMatrixBuiltinParam("_GUIClipTextureMatrix", &slot) ? slot : -1;
    }
    if (s_ClipMatrixSlot >= 0)
        GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(s_ClipMatrixSlot, CalculateGUIClipTextureMatrix(rect));
}

const Rectf& GUIStyle::GetGUIClipRect()
{
    return s_GUIClipRect;
}

Texture2D* GUIStyle::GetClipTexture()
{
    return s_ClipTexture;
}

void GUIStyle::SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf&)
{
    state.m_OnGUIState.SetMouseTooltip(tooltip);
}

void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
    const float width = m_FixedWidth != 0.0F ? m_FixedWidth : rect.width;
    const float height = m_FixedHeight != 0.0F ? m_FixedHeight : rect.height;
    const float left = StyleSnap(rect.x), top = StyleSnap(rect.y);
    const float right = StyleSnap(rect.x + width), bottom = StyleSnap(rect.y + height);
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    if (visible.y > bottom || top > visible.y + visible.height)
        return;
    const Rectf snapped(left, top, right - left, bottom - top);
    const GUIStyleState& styleState = GetGUIStyleState(state, isHover && state.m_EternalGUIState->m_AllowHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, snapped, styleState);
    DrawContent(state, snapped, content, styleState);
}

void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on) const
{
    const InputEvent& event = state.GetCurrentEvent();
    const int hot = state.m_EternalGUIState->m_HotControl;
    const bool enabled = state.m_OnGUIState.m_Enabled != 0;
    const bool inside = StyleContains(rect, event.mousePosition);
    bool hover = false;
    const bool insideClip = inside && state.m_ClipState.GetEnabled();
    if (insideClip)
    {
        state.m_MouseUsed = 1;
        hover = hot == 0 || hot == controlID;
    }
    const bool active = inside && hot == controlID && enabled;
    const bool keyboardFocus = state.m_MultiFrameGUIState.m_KeyboardControl == controlID && enabled && state.m_OnGUIState.m_ShowKeyboardControl != 0;
    Draw(state, rect, content, hover, active, on, keyboardFocus);
    if (!content.m_Tooltip.IsEmpty())
    {
        if (hot == controlID || insideClip || active)
            state.m_OnGUIState.SetMouseTooltip(content.m_Tooltip);
        if (keyboardFocus)
            state.m_OnGUIState.SetKeyTooltip(content.m_Tooltip);
    }
}

void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
                                     bool hasKeyboardFocus, bool composition, int first, int last, const ColorRGBAf& cursorColor,
                                     const ColorRGBAf& selectionColor) const
{
    const float width = m_FixedWidth != 0.0F ? m_FixedWidth : rect.width;
    const float height = m_FixedHeight != 0.0F ? m_FixedHeight : rect.height;
    const Rectf snapped(StyleSnap(rect.x), StyleSnap(rect.y), StyleSnap(width), StyleSnap(height));
    const GUIStyleState& styleState = GetGUIStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, snapped, styleState);
    if (hasKeyboardFocus)
    {
        if (composition)
        {
            DrawTextUnderline(state, snapped, content, first, last, styleState);
            first = last;
        }
        DrawTextSelection(state, snapped, content, first, last, cursorColor, selectionColor);
    }
    DrawContent(state, snapped, content, styleState);
}

void GUIStyle::DrawBackground(GUIState& state, const Rectf& rect, const GUIStyleState& styleState) const
{
    SetGUIClipRect(state.m_ClipState.GetVisibleRect());
    Texture2D* background = StyleBackground(styleState);
    if (background == nullptr)
        return;
    const ColorRGBAf color = StyleHalveIfDisabled(state.m_OnGUIState.m_Color * state.m_OnGUIState.m_BackgroundColor, state);
    const Rectf drawn = m_Overflow.Add(rect);
    // A background clear of the texts held goes before them: a row of buttons draws its backgrounds
    // one after another and its labels in one draw, instead of switching shaders twice a button.
    GUITextBatchBypass bypass(drawn);
    DrawGUITexture(drawn, background, m_Border.m_Left, m_Border.m_Right, m_Border.m_Top, m_Border.m_Bottom, GUIColorToBytes(color),
                   GetGUIBlendMaterial());
}

void GUIStyle::DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyleState& styleState) const
{
    const ColorRGBAf imageColor = StyleHalveIfDisabled(state.m_OnGUIState.m_Color * state.m_OnGUIState.m_ContentColor, state);
    ColorRGBAf textColor = state.m_OnGUIState.m_Color * state.m_OnGUIState.m_ContentColor * styleState.m_TextColor;
    textColor = StyleHalveIfDisabled(textColor, state);
    const Rectf contentRect = m_Padding.Remove(rect);
    TextMeshGenerator2* generator = nullptr;
    Vector2f textSize(0.0F, 0.0F);
    if (m_ImagePosition != kImageOnly && !content.m_Text.IsEmpty())
        if (Font* font = GetCurrentFont())
        {
            generator = IMGUI::GetGenerator(contentRect, content, *font, m_Alignment, m_WordWrap, m_RichText, GUIColorToBytes(textColor), m_FontSize,
                                            m_FontStyle, m_ImagePosition);
            if (generator != nullptr)
                textSize = Vector2f(generator->GetRect().width, generator->GetRect().height);
        }
    const Vector2f imageSize = StyleImageSize(content, m_ImagePosition);
    Rectf imageRect, textRect;
    Vector2f contentSize;
    CalcContentRects(contentRect, imageSize, textSize, m_ImagePosition, m_Alignment, m_ContentOffset, imageRect, textRect, contentSize);

    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    bool clipped = false;
    if (m_Clipping != 0 && (contentRect.width < contentSize.x || contentRect.height < contentSize.y))
    {
        Rectf clip(contentRect.x + m_ContentOffset.x + m_ClipOffset.x, contentRect.y + m_ContentOffset.y + m_ClipOffset.y, contentRect.width,
                   contentRect.height);
        clip.Clamp(visible);
        if (clip.width <= 0.0F || clip.height <= 0.0F)
            return;
        SetGUIClipRect(clip);
        clipped = true;
    }
    else
        SetGUIClipRect(visible);
    if (textRect.width != 0.0F && generator != nullptr)
        RenderText(textRect, *generator);
    if (imageRect.width != 0.0F)
        StyleDrawQuad(imageRect, content.GetImage(), imageColor);
    if (clipped)
        SetGUIClipRect(visible);
}

void GUIStyle::RenderText(const Rectf& rect, TextMeshGenerator2& generator) const
{
    Nerin::Material* material = GetGUITextMaterial();
    Font* font = generator.GetFont();
    if (material == nullptr || font == nullptr || !IsGfxDevice())
        return;
    Texture* texture = font->GetTexture();
    if (texture == nullptr)
        if (Nerin::Material* fontMaterial = font->GetMaterial())
            texture = fontMaterial->GetTexture(Tintcraft::FastPropertyName("_MainTex"));
    const Vector2f offset = generator.GetTextOffset(rect);
    if (AddToGUITextBatch(generator, texture, offset))
        return;
    FlushGUITextBatch();
    material->SetColor(Tintcraft::FastPropertyName("_Color"), ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F));
    material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), texture);
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    Matrix4x4f view;
    view.SetTranslate(Vector3f(offset.x, offset.y, 0.0F));
    device.SetViewMatrix(view.GetPtr());
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, 0, false))
            generator.RenderRaw(*channels);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int position, const ColorRGBAf& cursorColor) const
{
    if (state.m_OnGUIState.m_Enabled == 0)
        return;
    const Vector2f p = GetCursorPixelPosition(state, rect, content, position) - m_ClipOffset;
    StyleDrawQuad(Rectf(p.x, p.y, 1.0F, GetLineHeight()), builtintex::GetWhiteTexture(), cursorColor * state.m_OnGUIState.m_Color);
}

void GUIStyle::DrawTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last, const ColorRGBAf& cursorColor,
                                 const ColorRGBAf& selectionColor) const
{
    if (state.m_OnGUIState.m_Enabled == 0)
        return;
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    SetGUIClipRect(visible);
    Rectf c = m_Padding.Remove(rect);
    if (m_Clipping != 0)
    {
        c.Clamp(visible);
        c.x += m_ContentOffset.x + m_ClipOffset.x;
        c.y += m_ContentOffset.y + m_ClipOffset.y;
        SetGUIClipRect(c);
    }
    const float lineHeight = GetLineHeight();
    Texture2D* white = builtintex::GetWhiteTexture();
    if (first == last)
    {
        Vector2f p = GetCursorPixelPosition(state, rect, content, first) - m_ClipOffset;
        if (first == content.m_Text.length && p.x >= rect.x + rect.width)
            p.x -= 1.0F;
        StyleDrawQuad(Rectf(p.x, p.y, 1.0F, lineHeight), white, cursorColor * state.m_OnGUIState.m_Color);
    }
    else
    {
        const ColorRGBAf color = selectionColor * state.m_OnGUIState.m_Color;
        const Vector2f a = GetCursorPixelPosition(state, rect, content, std::min(first, last)) - m_ClipOffset;
        const Vector2f b = GetCursorPixelPosition(state, rect, content, std::max(first, last)) - m_ClipOffset;
        if (a.y == b.y)
            StyleDrawQuad(Rectf(a.x, a.y, b.x - a.x + 1.0F, lineHeight), white, color);
        else
        {
            StyleDrawQuad(Rectf(a.x, a.y, c.x + c.width - a.x, lineHeight), white, color);
            StyleDrawQuad(Rectf(c.x, a.y + lineHeight, c.width, b.y - a.y - lineHeight), white, color);
            if (b.x != c.x)
                StyleDrawQuad(Rectf(c.x, b.y, b.x - c.x + 1.0F, lineHeight), white, color);
        }
    }
    if (m_Clipping != 0)
        SetGUIClipRect(visible);
}

void GUIStyle::DrawTextUnderline(GUIState& state, const Rectf& rect, const GUIContent& content, int first, int last,
                                 const GUIStyleState& styleState) const
{
    if (state.m_OnGUIState.m_Enabled == 0)
        return;
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    SetGUIClipRect(visible);
    Rectf c = m_Padding.Remove(rect);
    if (m_Clipping != 0)
    {
        c.Clamp(visible);
        c.x += m_ContentOffset.x + m_ClipOffset.x;
        c.y += m_ContentOffset.y + m_ClipOffset.y;
        SetGUIClipRect(c);
    }
    const ColorRGBAf color = styleState.m_TextColor * state.m_OnGUIState.m_Color * state.m_OnGUIState.m_ContentColor;
    const Vector2f a = GetCursorPixelPosition(state, rect, content, std::min(first, last)) - m_ClipOffset;
    const Vector2f b = GetCursorPixelPosition(state, rect, content, std::max(first, last)) - m_ClipOffset;
    const float lineHeight = GetLineHeight();
    const float thickness = std::max(1.0F, 0.03F * lineHeight);
    Texture2D* white = builtintex::GetWhiteTexture();
    float x = a.x, y = a.y;
    int guard = 0;
    while (b.y - 0.01F > y && guard++ < 10000)
    {
        StyleDrawQuad(Rectf(x, y + 0.95F * lineHeight - thickness, c.x + c.width - x + 1.0F, thickness), white, color);
        y += std::ceil(lineHeight);
        x = c.x;
        if (lineHeight <= 0.0F)
            break;
    }
    StyleDrawQuad(Rectf(x, y + 0.95F * lineHeight - thickness, b.x - x + 1.0F, thickness), white, color);
    if (m_Clipping != 0)
        SetGUIClipRect(visible);
}
