#include "External/tintcraft/Library/ParserShader.h"

#include <cstdio>

#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderKeywords.h"

namespace Tintcraft
{
ParserVectorValue::ParserVectorValue(float x, float y, float z, float w)
{
    m_Comps[0].m_Val = x;
    m_Comps[1].m_Val = y;
    m_Comps[2].m_Val = z;
    m_Comps[3].m_Val = w;
}

ParserBindChannels::ParserBindChannels()
{
    for (int& c : m_Channels)
        c = -1;
}

bool ParserBindChannels::IsValidBinding(int source, int component)
{
    if (component >= 13 && component <= 28)
        return true;
    if (source == 0 && component == 1)
        return true;
    if (source == 1 && component == 3)
        return true;
    if (source == 2 && component == 2)
        return true;
    if (source >= 3 && source <= 5 && component >= 4 && component <= 12)
        return true;
    return false;
}

void ParserBindChannels::Bind(int source, int component, bool check, ShaderErrors* errors)
{
    if (check && !IsValidBinding(source, component))
    {
        if (errors)
        {
            char message[64];
            snprintf(message, sizeof(message), "Invalid channel binding (%d to %d)", source, component);
            errors->AddShaderError(message, 0, false, false);
        }
        return;
    }
    if (component < 0 || component >= kParserVertexComponentCount)
        return;
    m_Channels[component] = source;
    m_TargetMap |= 1u << component;
    // An unrecognised source (-1) has no bit of its own.
    if (source >= 0 && source < 32)
        m_SourceMap |= 1u << source;
}

void ParserBindChannels::MergeWith(const ParserBindChannels& other)
{
    for (int c = 0; c < kParserVertexComponentCount; ++c)
        if (other.m_Channels[c] != -1)
            Bind(other.m_Channels[c], c, false, nullptr);
    m_TargetMap |= other.m_TargetMap;
    m_SourceMap |= other.m_SourceMap;
}

ParserShaderState::ParserShaderState()
    : m_ZTest(4), m_AlphaTest(0), m_Culling(2), m_ZWrite(true), m_Lighting(false), m_AlphaToMask(false),
      m_SrcBlend(1), m_DestBlend(0), m_SrcBlendAlpha(1), m_DestBlendAlpha(0), m_BlendOp(0), m_BlendOpAlpha(0),
      m_ColorMask(15), m_Color(0, 0, 0, 1), m_Diffuse(0, 0, 0, 1), m_Ambient(0, 0, 0, 1), m_Specular(0, 0, 0, 1),
      m_Emission(0, 0, 0, 1), m_SeparateSpecular(false), m_StencilPass(0), m_StencilFail(0), m_StencilZFail(0),
      m_StencilComp(8), m_StencilPassFront(0), m_StencilFailFront(0), m_StencilZFailFront(0), m_StencilCompFront(8),
      m_StencilPassBack(0), m_StencilFailBack(0), m_StencilZFailBack(0), m_StencilCompBack(8), m_StencilReadMask(255),
      m_StencilWriteMask(255), m_FogColor(0, 0, 0, 0), m_FogMode(-1), m_OffsetFactor(0), m_OffsetUnits(0),
      m_ColorMaterial(0), m_LOD(0)
{
}

namespace
{
ParserProperty MakeProperty(const std::string& name, const std::string& desc, uint32_t flags, int type)
{
    ParserProperty p;
    p.m_Name = name;
    p.m_Description = desc;
    p.m_Flags = flags;
    p.m_Type = type;
    return p;
}
}  // namespace

void ParserProperties::AddColorProperty(const std::string& name, const std::string& desc, uint32_t flags, float r,
                                        float g, float b, float a)
{
    ParserProperty p = MakeProperty(name, desc, flags, ParserProperty::kColor);
    p.m_Value[0] = r; p.m_Value[1] = g; p.m_Value[2] = b; p.m_Value[3] = a;
    m_Props.push_back(std::move(p));
}

void ParserProperties::AddVectorProperty(const std::string& name, const std::string& desc, uint32_t flags, float x,
                                         float y, float z, float w)
{
    ParserProperty p = MakeProperty(name, desc, flags, ParserProperty::kVector);
    p.m_Value[0] = x; p.m_Value[1] = y; p.m_Value[2] = z; p.m_Value[3] = w;
    m_Props.push_back(std::move(p));
}

void ParserProperties::AddFloatProperty(const std::string& name, const std::string& desc, uint32_t flags, float value)
{
    ParserProperty p = MakeProperty(name, desc, flags, ParserProperty::kFloat);
    p.m_Value[0] = value;
    m_Props.push_back(std::move(p));
}

void ParserProperties::AddRangeProperty(const std::string& name, const std::string& desc, uint32_t flags, float def,
                                        float min, float max)
{
    ParserProperty p = MakeProperty(name, desc, flags, ParserProperty::kRange);
    p.m_Value[0] = def; p.m_Value[1] = min; p.m_Value[2] = max;
    m_Props.push_back(std::move(p));
}

void ParserProperties::AddTextureProperty(const std::string& name, const std::string& desc, uint32_t flags,
                                          const ParserTextureProperty& tex)
{
    ParserProperty p = MakeProperty(name, desc, flags, ParserProperty::kTexture);
    p.m_TexMatrixName = tex.m_MatrixName;
    p.m_DefaultTexture = tex.m_DefaultTexture;
    p.m_TexDimension = tex.m_Dimension;
    p.m_TexGen = tex.m_TexGen;
    m_Props.push_back(std::move(p));
}

ParserSubProgram::ParserSubProgram()
{
    m_VectorParams.reserve(8);
    m_MatrixParams.reserve(4);
    m_TextureParams.reserve(4);
}

void ParserSubProgram::AddVectorParam(int index, int dim, const std::string& name)
{
    std::vector<VectorParameter>& list = m_ConstantBuffers.empty() ? m_VectorParams : m_ConstantBuffers.back().m_VectorParams;
    list.push_back(VectorParameter{name, index, dim});
}

void ParserSubProgram::AddMatrixParam(int index, const std::string& name, int rowCount)
{
    std::vector<MatrixParameter>& list = m_ConstantBuffers.empty() ? m_MatrixParams : m_ConstantBuffers.back().m_MatrixParams;
    list.push_back(MatrixParameter{name, index, rowCount});
}

void ParserSubProgram::AddTextureParam(int index, const std::string& name, int dim, int samplerIndex)
{
    m_TextureParams.push_back(TextureParameter{name, index, samplerIndex, dim});
}

void ParserSubProgram::AddBufferParam(int index, const std::string& name)
{
    m_BufferParams.push_back(BufferBinding{name, index});
}

void ParserSubProgram::BindCB(const std::string& name, int index)
{
    m_ConstantBufferBindings.push_back(BufferBinding{name, index});
}

void ParserSubProgram::SetConstBuffer(const std::string& name, int size)
{
    ConstantBuffer cb;
    cb.m_Name = name;
    cb.m_Size = size;
    m_ConstantBuffers.push_back(std::move(cb));
}

void ParserSubProgram::SetKeywords(const std::vector<std::string>& names)
{
    ShaderKeywordSet set;
    for (const std::string& name : names)
        set.Enable(keywords::Create(name));
    m_Keywords = set.GetMask();
}
}  // namespace Tintcraft
