#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"

#include <cmath>
#include <utility>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kGUIMaterialHideFlags = 13;
const char* const kGUITextureShaderName = "Internal-GUITexture.shader";

PPtr<Nerin::Material> s_GUI2DMaterial;
PPtr<Shader> s_GUI2DShader;
Tintcraft::FastPropertyName s_MainTexName;

Tintcraft::FastPropertyName MainTexName()
{
    if (!s_MainTexName.IsValid())
        s_MainTexName = Tintcraft::FastPropertyName("_MainTex");
    return s_MainTexName;
}

bool IsPowerOfTwoSize(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

float SnapToPixel(float value)
{
    return std::floor(value + 0.5F);
}
}

void InitializeGUIShadersWithShader(Shader* shader)
{
    if (shader == nullptr || s_GUI2DMaterial.IsValid())
        return;
    s_GUI2DShader = shader;
    s_GUI2DMaterial = Nerin::Material::CreateMaterial(shader, kGUIMaterialHideFlags);
}

void InitializeGUIShaders()
{
    if (s_GUI2DMaterial.IsValid())
        return;
    Object* found = GetBuiltinResourceManager().GetResource(ClassID(Shader), kGUITextureShaderName);
    InitializeGUIShadersWithShader(dynamic_cast<Shader*>(found));
}

void CleanupGUIShaders()
{
    s_GUI2DMaterial = PPtr<Nerin::Material>();
    s_GUI2DShader = PPtr<Shader>();
}

Nerin::Material* GetGUI2DMaterial()
{
    return s_GUI2DMaterial;
}

Shader* GetGUI2DShader()
{
    return s_GUI2DShader;
}

bool CalculateNPOTTextureScale(const Texture& texture, int dataWidth, int dataHeight, float& outX, float& outY)
{
    outX = 1.0F;
    outY = 1.0F;
    if (IsPowerOfTwoSize(dataWidth) && IsPowerOfTwoSize(dataHeight))
        return false;
    if (texture.GetDimension() != kTexDim2D || IsNPOTTextureAllowed(texture.HasMipMap()))
        return false;
    const int shift = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    const int deviceWidth = texture.GetGLWidth() >> shift;
    const int deviceHeight = texture.GetGLHeight() >> shift;
    outX = deviceWidth > 0 ? float(dataWidth >> shift) / float(deviceWidth) : 1.0F;
    outY = deviceHeight > 0 ? float(dataHeight >> shift) / float(deviceHeight) : 1.0F;
    outX *= texture.GetUVScaleX();
    outY *= texture.GetUVScaleY();
    return true;
}

void HandleGUITextureProps(Tintcraft::PropertySheet& sheet, Texture* texture)
{
    const Tintcraft::FastPropertyName mainTex = MainTexName();
    sheet.SetTexture(mainTex, texture);
    const Tintcraft::PropertySheet::TextureProperty* property = sheet.GetTextureProperty(mainTex);
    if (property == nullptr || property->scaleOffsetValue == nullptr || texture == nullptr)
        return;
    float sx = 1.0F, sy = 1.0F;
    if (CalculateNPOTTextureScale(*texture, texture->GetDataWidth(), texture->GetDataHeight(), sx, sy))
    {
        if (property->texEnv != nullptr)
            property->texEnv->OverrideTextureInfo(texture->GetUnscaledTextureID(), sx, sy);
        *property->scaleOffsetValue = Vector4f(sx, sy, 0.0F, 0.0F);
    }
    else
        *property->scaleOffsetValue = Vector4f(texture->GetUVScaleX(), texture->GetUVScaleY(), 0.0F, 0.0F);
}

void FillNineSliceIndices(unsigned short* indices)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const unsigned short v = (unsigned short)(4 * row + column);
            *indices++ = v;
            *indices++ = (unsigned short)(v + 4);
            *indices++ = (unsigned short)(v + 1);
            *indices++ = (unsigned short)(v + 1);
            *indices++ = (unsigned short)(v + 4);
            *indices++ = (unsigned short)(v + 5);
        }
}

ColorRGBA32 GUIVertexColor(ColorRGBA32 color)
{
    if (gGraphicsCaps.needsToSwizzleVertexColors)
        std::swap(color.r, color.b);
    return color;
}

void DrawGUITexture(const Rectf& r, Texture* texture, const Rectf& s, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Nerin::Material* material)
{
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    // The default shader is loaded (and its programs compiled) only for a draw that needs it: the
    // immediate-mode GUI brings materials of its own.
    if (material == nullptr)
    {
        InitializeGUIShaders();
        material = GetGUI2DMaterial();
    }
    if (material == nullptr)
        return;
    const ColorRGBA32 vertexColor = GUIVertexColor(color);

    const float x0 = SnapToPixel(r.x), x1 = SnapToPixel(r.x + r.width);
    const float yT = SnapToPixel(r.y), yB = SnapToPixel(r.y + r.height);
    const float uL = s.x, uR = s.x + s.width, vB = s.y, vT = s.y + s.height;
    const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());

    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    const bool hasBorders = leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0;
    const unsigned vertexCount = hasBorders ? 16 : 4;
    const unsigned indexCount = hasBorders ? 54 : 6;
    if (!vbo.GetChunk(kGUIQuadChannelMask, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vertexMemory, &indexMemory))
        return;
    GUIQuadVertex* vertices = static_cast<GUIQuadVertex*>(vertexMemory);
    unsigned short* indices = static_cast<unsigned short*>(indexMemory);
    if (!hasBorders)
    {
        vertices[0] = {x0, yB, 0.0F, vertexColor, uL, vB};
        vertices[1] = {x1, yB, 0.0F, vertexColor, uR, vB};
        vertices[2] = {x0, yT, 0.0F, vertexColor, uL, vT};
        vertices[3] = {x1, yT, 0.0F, vertexColor, uR, vT};
        const unsigned short quad[6] = {0, 2, 1, 1, 2, 3};
        for (int i = 0; i < 6; ++i)
            indices[i] = quad[i];
    }
    else
    {
        const float xs[4] = {x0, x0 + float(leftBorder), x1 - float(rightBorder), x1};
        const float us[4] = {uL, uL + float(leftBorder) / w, uR - float(rightBorder) / w, uR};
        const float ys[4] = {yB, yB - float(bottomBorder), yT + float(topBorder), yT};
        const float vs[4] = {vB, vB + float(bottomBorder) / h, vT - float(topBorder) / h, vT};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                vertices[4 * j + i] = {xs[i], ys[j], 0.0F, vertexColor, us[i], vs[j]};
        FillNineSliceIndices(indices);
    }
    vbo.ReleaseChunk(vertexCount, indexCount);

    Tintcraft::PropertySheet* sheet = material->GetProperties();
    if (sheet == nullptr)
        return;
    material->SetPropertiesChanged();
    HandleGUITextureProps(*sheet, texture);
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, 0, false))
            vbo.DrawChunk(*channels);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder, int bottomBorder,
                    ColorRGBA32 color, Nerin::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0F, 0.0F, 1.0F, 1.0F), leftBorder, rightBorder, topBorder, bottomBorder, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Nerin::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0F, 0.0F, 1.0F, 1.0F), 0, 0, 0, 0, color, material);
}
