#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <algorithm>
#include <cmath>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// Clamped to 0..1 (a stored NaN counts as 0), then truncate(value x 255 + 0.5).
uint8_t GUITextureColorByte(float value)
{
    if (!(value > 0.0F))
        return 0;
    return uint8_t(std::min(value, 1.0F) * 255.0F + 0.5F);
}

int GUITextureMipLimit(const Texture& texture)
{
    return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}
}

NERIN_IMPLEMENT_CLASS(GUITexture, &GUITexture::InitializeClass, nullptr, &GUITexture::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(GUITexture)
INSTANTIATE_TEMPLATE_TRANSFER(GUITexture)

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LeftBorder(0), m_RightBorder(0), m_TopBorder(0), m_BottomBorder(0), m_Color(0.5F, 0.5F, 0.5F, 0.5F),
      m_PixelInset(0.0F, 0.0F, 0.0F, 0.0F), m_Sheet(nullptr), m_CachedWidth(0), m_CachedHeight(0),
      m_CachedMipLimit(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    if (m_Sheet != nullptr)
        m_Sheet->Release();
}

void GUITexture::CleanupClass()
{
    CleanupGUIShaders();
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0.0F, 0.0F, 0.0F, 0.0F);
}

void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (const Texture* texture = GetTexture())
        CacheTextureSize(texture);
    BuildSheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

void GUITexture::CacheTextureSize(const Texture* texture)
{
    if (texture != nullptr)
    {
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedMipLimit = GUITextureMipLimit(*texture);
    }
    else
        m_CachedMipLimit = Texture::GetMasterTextureLimit();
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    CacheTextureSize(texture);
    BuildSheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    BuildSheet();
}

void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

void GUITexture::BuildSheet()
{
    InitializeGUIShaders();
    Texture* texture = GetTexture();
    Shader* shader = GetGUI2DShader();
    if (texture == nullptr || shader == nullptr)
        return;
    Tintcraft::PropertySheet* sheet = shader->MakeProperties();
    if (sheet == nullptr)
        return;
    if (m_Sheet != nullptr)
        m_Sheet->Release();
    m_Sheet = sheet;
    const Tintcraft::FastPropertyName mainTex("_MainTex");
    m_Sheet->SetTexture(mainTex, texture);
    const Tintcraft::PropertySheet::TextureProperty* property = m_Sheet->GetTextureProperty(mainTex);
    if (property == nullptr || property->scaleOffsetValue == nullptr)
        return;
    float sx = 1.0F, sy = 1.0F;
    if (CalculateNPOTTextureScale(*texture, m_CachedWidth, m_CachedHeight, sx, sy))
    {
        if (property->texEnv != nullptr)
            property->texEnv->OverrideTextureInfo(texture->GetUnscaledTextureID(), sx, sy);
        *property->scaleOffsetValue = Vector4f(sx, sy, 0.0F, 0.0F);
    }
    else
        *property->scaleOffsetValue = Vector4f(1.0F, 1.0F, 0.0F, 0.0F);
}

Rectf GUITexture::CalculateDrawBox(const Rectf& r) const
{
    const Transform* transform = QueryTransform();
    const Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    const Vector3f s = transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f(1.0F, 1.0F, 1.0F);
    const float x = (p.x - 0.5F * s.x) * r.width + m_PixelInset.x;
    const float y = (p.y - 0.5F * s.y) * r.height + m_PixelInset.y;
    const float right = m_PixelInset.x + m_PixelInset.width + (p.x + 0.5F * s.x) * r.width;
    const float top = m_PixelInset.y + m_PixelInset.height + (p.y + 0.5F * s.y) * r.height;
    return Rectf(x, y, right - x, top - y);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = GetTexture();
    if (texture == nullptr)
        return;
    if (texture->GetDataWidth() != m_CachedWidth || texture->GetDataHeight() != m_CachedHeight ||
        GUITextureMipLimit(*texture) != m_CachedMipLimit)
    {
        CacheTextureSize(texture);
        BuildSheet();
    }
    DeviceMVPMatricesState savedMatrices;
    LoadPixelMatrix(Rectf(0.0F, 0.0F, cameraRect.width, cameraRect.height), GetGfxDevice(), true, false);
    DrawGUITexture(CalculateDrawBox(cameraRect));
}

void GUITexture::DrawGUITexture(const Rectf& b)
{
    InitializeGUIShaders();
    Shader* shader = GetGUI2DShader();
    Nerin::Material* material = GetGUI2DMaterial();
    Texture* texture = GetTexture();
    if (shader == nullptr || material == nullptr || texture == nullptr || m_Sheet == nullptr)
        return;
    ColorRGBA32 color(GUITextureColorByte(m_Color.r), GUITextureColorByte(m_Color.g), GUITextureColorByte(m_Color.b),
                      GUITextureColorByte(m_Color.a));
    color = GUIVertexColor(color);

    const float x0 = std::floor(b.x + 0.5F), x1 = std::floor(b.x + b.width + 0.5F);
    const float y0 = std::floor(b.y + 0.5F), y1 = std::floor(b.y + b.height + 0.5F);
    const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (!vbo.GetChunk(kGUIQuadChannelMask, 16, 54, DynamicVBO::kDrawIndexedTriangles, &vertexMemory, &indexMemory))
        return;
    GUIQuadVertex* vertices = static_cast<GUIQuadVertex*>(vertexMemory);
    const float xs[4] = {x0, x0 + float(m_LeftBorder), x1 - float(m_RightBorder), x1};
    const float us[4] = {0.0F, float(m_LeftBorder) / w, 1.0F - float(m_RightBorder) / w, 1.0F};
    const float ys[4] = {y0, y0 + float(m_BottomBorder), y1 - float(m_TopBorder), y1};
    const float vs[4] = {0.0F, float(m_BottomBorder) / h, 1.0F - float(m_TopBorder) / h, 1.0F};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            vertices[4 * j + i] = {xs[i], ys[j], 0.0F, color, us[i], vs[j]};
    FillNineSliceIndices(static_cast<unsigned short*>(indexMemory));
    vbo.ReleaseChunk(16, 54);

    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
        if (const ChannelAssigns* channels = shader->SetPass(0, pass, m_Sheet))
            vbo.DrawChunk(*channels);
}
