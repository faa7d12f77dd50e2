#include "Runtime/Camera/RenderLayers/GUIText.h"

#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Text/TextUtil.h"
#include "Runtime/Text/UTF16String.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The built-in "Arial.ttf", once it was loaded.
PPtr<Font> s_GUITextDefaultFont;

float GUITextRound(float value)
{
    return std::floor(value + 0.5F);
}
}

NERIN_IMPLEMENT_CLASS(GUIText, nullptr, nullptr, &GUIText::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(GUIText)
INSTANTIATE_TEMPLATE_TRANSFER(GUIText)

GUIText::GUIText(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Alignment(0), m_Anchor(0), m_LineSpacing(1.0F), m_TabSize(4.0F), m_PixelCorrect(true), m_RichText(true),
      m_PixelOffset(0.0F, 0.0F), m_FontSize(0), m_FontStyle(0), m_Color(255, 255, 255, 255)
{
}

GUIText::~GUIText() {}

void GUIText::CleanupClass()
{
    s_GUITextDefaultFont = PPtr<Font>();
}

void GUIText::Reset()
{
    Super::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0F;
    m_TabSize = 4.0F;
    m_PixelOffset = Vector2f(0.0F, 0.0F);
}

void GUIText::SetMaterial(Nerin::Material* material)
{
    m_Material = material;
}

Font* GUIText::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    if (Font* font = s_GUITextDefaultFont)
        return font;
    Font* font = GetBuiltinDefaultFont();
    s_GUITextDefaultFont = font;
    return font;
}

Nerin::Material* GUIText::GetMaterial() const
{
    return GetFontAndMaterial().second;
}

std::pair<Font*, Nerin::Material*> GUIText::GetFontAndMaterial() const
{
    Font* font = m_Font;
    Nerin::Material* material = m_Material;
    if (font != nullptr && material == nullptr)
        material = font->GetMaterial();
    if (font != nullptr && material != nullptr)
        return {font, material};

    Font* defaultFont = s_GUITextDefaultFont;
    if (defaultFont == nullptr)
    {
        defaultFont = GetBuiltinDefaultFont();
        if (defaultFont == nullptr)
        {
            LogString("Couldn't load default font!");
            return {nullptr, nullptr};
        }
        s_GUITextDefaultFont = defaultFont;
        if (defaultFont->GetMaterial().IsNull() || !defaultFont->GetMaterial().IsValid())
        {
            LogString("Couldn't load default font material!");
            return {nullptr, nullptr};
        }
    }
    if (font == nullptr)
        font = defaultFont;
    if (material != nullptr)
        return {font, material};
    return {font, defaultFont->GetMaterial()};
}

TextMeshGenerator2& GUIText::GetTextMesh(Font* font) const
{
    if (m_LayoutTextSource != m_Text)
    {
        m_LayoutTextSource = m_Text;
        m_LayoutText.InitFromCharPointer(m_Text.c_str());
    }
    return TextMeshGenerator2::Get(m_LayoutText, font, m_Anchor, m_Alignment, 0.0F, m_TabSize, m_LineSpacing, m_RichText,
                                   m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
}

bool GUIText::GetTextBlock(Vector2f& outOffset, Vector2f& outSize) const
{
    Font* font = GetFont();
    if (m_Text.empty() || font == nullptr)
        return false;
    TextMeshGenerator2& mesh = GetTextMesh(font);
    outSize = mesh.GetSize();
    outOffset = mesh.GetTextOffset(Rectf(0.0F, 0.0F, -outSize.x, 2.0F * outSize.y));
    return true;
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    Vector2f offset, size;
    if (!GetTextBlock(offset, size))
        return Rectf(0.0F, 0.0F, 0.0F, 0.0F);
    RenderManager* manager = GetRenderManagerPtr();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    const Transform* transform = QueryTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    if (m_PixelCorrect)
    {
        const float x = offset.x + GUITextRound(m_PixelOffset.x + position.x * window.width);
        const float y = offset.y + GUITextRound(position.y * window.height + m_PixelOffset.y);
        return Rectf(x, y - size.y, size.x, size.y);
    }
    const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0F, 1.0F, 1.0F);
    const float s = GetFont()->GetPixelScale() * 0.05F;
    const float sx = s * scale.x, sy = s * scale.y;
    const float x = (position.x + offset.x * sx) * window.width;
    const float width = size.x * sx * window.width;
    const float top = (position.y + offset.y * sy) * window.height;
    const float height = size.y * sy * window.height;
    if (height > 0.0F)
        return Rectf(x, top - height, width, height);
    return Rectf(x, top, width, -height);
}

void GUIText::RenderGUIElement(const Rectf& r)
{
    if (m_Text.empty())
        return;
    const std::pair<Font*, Nerin::Material*> fontAndMaterial = GetFontAndMaterial();
    Font* font = fontAndMaterial.first;
    Nerin::Material* material = fontAndMaterial.second;
    if (font == nullptr || material == nullptr)
        return;

    TextMeshGenerator2& mesh = GetTextMesh(font);
    const Vector2f size = mesh.GetSize();
    Vector2f offset = mesh.GetTextOffset(Rectf(0.0F, 0.0F, -size.x, 2.0F * size.y));
    DeviceMVPMatricesState savedMatrices;
    GfxDevice& device = GetGfxDevice();

    if (m_Alignment == kCenter)
        offset.x += m_PixelCorrect ? GUITextRound(size.x / 2.0F) : size.x / 2.0F;
    else if (m_Alignment == kRight)
        offset.x += size.x;

    const Transform* transform = QueryTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    Matrix4x4f view;
    view.SetIdentity();
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0F, 0.0F, r.width, r.height), device, true, false);
        const float tx = GUITextRound(m_PixelOffset.x + position.x * r.width);
        const float ty = GUITextRound(m_PixelOffset.y + position.y * r.height);
        // translation (tx, ty), then scale (1, -1), then translation (ox, -oy)
        view.Get(1, 1) = -1.0F;
        view.Get(0, 3) = tx + offset.x;
        view.Get(1, 3) = ty + offset.y;
    }
    else
    {
        Matrix4x4f projection;
        projection.SetOrtho(0.0F, 1.0F, 0.0F, 1.0F, -1.0F, 100.0F);
        device.SetProjectionMatrix(projection);
        const Vector3f scale = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0F, 1.0F, 1.0F);
        const float s = font->GetPixelScale() * 0.05F;
        const float a = s * scale.x;
        const float b = -s * scale.y;
        // translation (x + ox a, y - oy b), then scale (a, b)
        view.Get(0, 0) = a;
        view.Get(1, 1) = b;
        view.Get(0, 3) = position.x + offset.x * a;
        view.Get(1, 3) = position.y - offset.y * b;
    }
    device.SetViewMatrix(view.GetPtr());

    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, 0, true))
            mesh.RenderRaw(*channels);
}
