#include "External/tintcraft/Library/TexEnv.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "External/tintcraft/Library/ParserShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Tintcraft
{
namespace
{
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TexEnv* FindDefaultNameEnv(FastPropertyName name)
{
    if (!name.IsValid())
        return nullptr;
    if (name.IsBuiltin())
    {
        if (!name.IsBuiltinTexEnv() || !IsGfxDevice() || name.BuiltinIndex() >= kShaderTexEnvBuiltinCount)
            return nullptr;
        return GetGfxDevice().GetBuiltinParamValues().GetTexEnvParam(name.BuiltinIndex());
    }
    return g_GlobalProperties != nullptr ? g_GlobalProperties->GetTexEnv(name) : nullptr;
}
}  // namespace

bool TexEnv::GetTextureInfo(const Texture* texture, TexEnvTextureInfo& out)
{
    ITexEnvTextures* textures = GetITexEnvTextures();
    return texture != nullptr && textures != nullptr && textures->GetInfo(*texture, out);
}

TexEnv::TexEnv()
    : m_TexDim(kTexDimNone), m_DeclaredDim(kTexDimAny), m_TextureID(0), m_RenderTextureID(0), m_OwnerSheet(nullptr),
      m_ScaleOffsetValue(nullptr), m_MipBias(0.0f), m_Identity(true), m_TexGen(kTexGenDisabled)
{
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_Scale[0] = m_Scale[1] = 1.0f;
    m_Offset[0] = m_Offset[1] = 0.0f;
}

TexEnv::TexEnv(const ParserProperty& property) : TexEnv()
{
    if (!property.m_DefaultTexture.empty())
        m_DefaultTextureName = FastPropertyName(property.m_DefaultTexture.c_str());
    if (!property.m_TexMatrixName.empty())
    {
        m_Matrix.var = FastPropertyName(property.m_TexMatrixName.c_str());
        m_Identity = false;
    }
    m_TexGen = TexGenMode(property.m_TexGen);
    m_TexDim = TextureDimension(property.m_TexDimension);
    m_DeclaredDim = TextureDimension(property.m_TexDimension);
}

TexEnv::TexEnv(const TexEnv& other)
    : TexEnvLink(), m_TexDim(other.m_TexDim), m_DeclaredDim(other.m_DeclaredDim), m_TextureID(other.m_TextureID),
      m_RenderTextureID(other.m_RenderTextureID), m_OwnerSheet(nullptr), m_ScaleOffsetValue(nullptr), m_MipBias(other.m_MipBias),
      m_Matrix(other.m_Matrix), m_Identity(other.m_Identity), m_TexGen(other.m_TexGen), m_DefaultTextureName(other.m_DefaultTextureName)
{
    std::copy(other.m_UVScale, other.m_UVScale + 2, m_UVScale);
    std::copy(other.m_Scale, other.m_Scale + 2, m_Scale);
    std::copy(other.m_Offset, other.m_Offset + 2, m_Offset);
    if (other.GetTextureLink() != nullptr)
        LinkTexture(other.GetTextureLink());
}

TexEnv::~TexEnv()
{
    UnlinkTexture();
}

void TexEnv::LinkTexture(Texture* texture)
{
    ITexEnvTextures* textures = GetITexEnvTextures();
    if (texture != nullptr && textures != nullptr)
        textures->AddUser(*texture, this);
}

void TexEnv::UnlinkTexture()
{
    Texture* linked = GetTextureLink();
    ITexEnvTextures* textures = GetITexEnvTextures();
    if (linked != nullptr && textures != nullptr)
        textures->RemoveUser(*linked, this, GetTextureUserIndex());
}

void TexEnv::SetTextureInfo(TextureID id, TextureDimension dimension, Texture* texture, Vector4f* scaleOffset)
{
    m_ScaleOffsetValue = scaleOffset;
    m_TextureID = id;
    m_RenderTextureID = id;
    if (id == 0 && m_DefaultTextureName.IsValid())
    {
        TexEnv* def = FindDefaultNameEnv(m_DefaultTextureName);
        m_RenderTextureID = def != nullptr ? def->GetRenderTextureID() : 0;
    }
    m_TexDim = dimension;
    m_UVScale[0] = m_UVScale[1] = 1.0f;
    m_MipBias = 0.0f;
    TexEnvTextureInfo info;
    if (!GetTextureInfo(texture, info))
        return;
    m_UVScale[0] = info.uvScale[0];
    m_UVScale[1] = info.uvScale[1];
    m_MipBias = info.mipBias;
    if (GetTextureLink() != texture)
    {
        UnlinkTexture();
        LinkTexture(texture);
    }
    if (m_DeclaredDim != kTexDimAny && m_DeclaredDim != info.dimension)
        ErrorString(Format("Error assigning %s texture to %s texture property: Dimensions must match", GetTextureDimensionName(info.dimension),
                           GetTextureDimensionName(m_DeclaredDim)));
}

void TexEnv::InitFromTexture(Texture* texture, Vector4f* texelSize, int builtinVectorIndex)
{
    TexEnvTextureInfo info;
    if (!GetTextureInfo(texture, info))
    {
        SetTextureInfo(0, kTexDimNone, nullptr, nullptr);
        return;
    }
    SetTextureInfo(info.textureID, info.dimension, texture, nullptr);
    const Vector4f value(info.texelSize[0], info.texelSize[1], float(info.glWidth), float(info.glHeight));
    if (texelSize != nullptr)
        *texelSize = value;
    if (builtinVectorIndex >= 0 && builtinVectorIndex < kShaderVecBuiltinCount && IsGfxDevice())
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(builtinVectorIndex, value);
}

void TexEnv::SetTextureScale(float x, float y)
{
    if (std::fabs(x - 1.0f) < 1e-6f && std::fabs(y - 1.0f) < 1e-6f)
    {
        m_Scale[0] = m_Scale[1] = 1.0f;
        m_Matrix.val[0] = m_Matrix.val[5] = 1.0f;
        return;
    }
    m_Scale[0] = x;
    m_Scale[1] = y;
    m_Matrix.val[0] = x;
    m_Matrix.val[5] = y;
    m_Identity = false;
}

void TexEnv::SetTextureOffset(float x, float y)
{
    if (std::fabs(x) < 1e-6f && std::fabs(y) < 1e-6f)
    {
        m_Offset[0] = m_Offset[1] = 0.0f;
        m_Matrix.val[12] = m_Matrix.val[13] = 0.0f;
        return;
    }
    m_Offset[0] = x;
    m_Offset[1] = y;
    m_Matrix.val[12] = x;
    m_Matrix.val[13] = y;
    m_Identity = false;
}

void TexEnv::SetTextureScaleAndOffsetIndexed(int index, float value)
{
    if (index < 0 || index > 3)
        return;
    if (index < 2)
        m_Scale[index] = value;
    else
        m_Offset[index - 2] = value;
    m_Matrix.val[0] = m_Scale[0];
    m_Matrix.val[5] = m_Scale[1];
    m_Matrix.val[12] = m_Offset[0];
    m_Matrix.val[13] = m_Offset[1];
    m_Identity = false;
}

void TexEnv::SetTextureMatrix(const float matrix[16])
{
    std::copy(matrix, matrix + 16, m_Matrix.val);
    m_Matrix.var = FastPropertyName();
    m_Identity = false;
}

void TexEnv::SetMatrixName(FastPropertyName name)
{
    m_Matrix.var = name;
    m_Identity = false;
}

void TexEnv::ClearMatrix()
{
    std::copy(kIdentity, kIdentity + 16, m_Matrix.val);
    m_Matrix.var = FastPropertyName();
    m_Identity = true;
    m_Scale[0] = m_Scale[1] = 1.0f;
    m_Offset[0] = m_Offset[1] = 0.0f;
}

void TexEnv::OverrideTextureInfo(TextureID id, float uScale, float vScale)
{
    m_RenderTextureID = id;
    m_MipBias = 0.0f;
    UnlinkTexture();
    m_UVScale[0] = uScale;
    m_UVScale[1] = vScale;
    m_ScaleOffsetValue = nullptr;
}

void TexEnv::SetOwnerPropertiesDirty()
{
    if (m_OwnerSheet == nullptr || m_OwnerSheet->GetOwnerMaterial() == nullptr)
        return;
    if (ITexEnvTextures* textures = GetITexEnvTextures())
        textures->MarkOwnerMaterialChanged(*m_OwnerSheet->GetOwnerMaterial());
}

void TexEnv::TextureUVScaleChanged(float u, float v)
{
    m_UVScale[0] = u;
    m_UVScale[1] = v;
    if (m_ScaleOffsetValue != nullptr)
        *m_ScaleOffsetValue = Vector4f(u * m_Scale[0], v * m_Scale[1], m_Offset[0], m_Offset[1]);
    SetOwnerPropertiesDirty();
}

void TexEnv::TextureMipBiasChanged(float mipBias)
{
    m_MipBias = mipBias;
    SetOwnerPropertiesDirty();
}

void TexEnv::PrepareMatrix(const PropertySheet* sheet, float outMatrix[16], bool& outIdentity)
{
    std::memcpy(outMatrix, m_Matrix.GetValue(sheet), sizeof(float) * 16);
    if (m_UVScale[0] == 1.0f && m_UVScale[1] == 1.0f)
    {
        outIdentity = !m_Matrix.var.IsValid() && m_Identity;
        return;
    }
    for (int i = 0; i < 16; i += 4)
    {
        outMatrix[i] *= m_UVScale[0];
        outMatrix[i + 1] *= m_UVScale[1];
    }
    outIdentity = false;
}

void TexEnv::PrepareProperties(FastPropertyName name, TexEnvProperties& out)
{
    if (m_RenderTextureID == 0)
    {
        ITexEnvTextures* textures = GetITexEnvTextures();
        m_RenderTextureID = textures != nullptr ? textures->GetDefaultTexture(m_DeclaredDim) : 0;
        if (m_TexDim == kTexDimNone || m_TexDim == kTexDimAny)
            m_TexDim = kTexDim2D;
    }
    out.textureID = m_RenderTextureID;
    out.nameID = name.index;
    out.mipBias = m_MipBias;
    out.flags = uint16_t((out.flags & ~0xFF) | (uint16_t(m_TexDim) & kTexEnvFlagDimensionMask) |
                         ((uint16_t(m_TexGen) << kTexEnvFlagTexGenShift) & kTexEnvFlagTexGenMask));
}

void TexEnv::PrepareData(FastPropertyName name, const PropertySheet* sheet, TexEnvData& out)
{
    std::memset(&out, 0, sizeof(out));
    TexEnvProperties properties;
    std::memset(&properties, 0, sizeof(properties));
    PrepareProperties(name, properties);
    out.textureID = properties.textureID;
    out.nameID = properties.nameID;
    out.mipBias = properties.mipBias;
    out.flags = properties.flags;
    bool identity = false;
    PrepareMatrix(sheet, out.matrix, identity);
    if (identity)
        out.flags |= kTexEnvFlagIdentity;
}

void ApplyTexEnvData(int unit, int samplerUnit, const TexEnvData& data)
{
    GfxDevice& device = GetRealGfxDevice();
    const TextureDimension dimension = TextureDimension(data.flags & kTexEnvFlagDimensionMask);
    device.SetTexture(kShaderFragment, unit, samplerUnit, data.textureID, dimension, data.mipBias);
    if (unit < 8)
        device.SetTextureTransform(unit, dimension, TexGenMode((data.flags & kTexEnvFlagTexGenMask) >> kTexEnvFlagTexGenShift),
                                   (data.flags & kTexEnvFlagIdentity) != 0, data.matrix);
}

bool IsTexEnvSupported(FastPropertyName, TextureDimension dimension, TexGenMode)
{
    if (dimension == kTexDimCUBE && !gGraphicsCaps.hasCubeTextures)
        return false;
    if (dimension == kTexDim3D && !gGraphicsCaps.has3DTextures)
        return false;
    return true;
}
}  // namespace Tintcraft
