#include "External/tintcraft/Library/ParserShaderDump.h"

#include <cstdarg>
#include <cstdio>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/ParserShader.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"

namespace Tintcraft
{
namespace
{
class Writer
{
public:
    std::string out;
    int depth = 0;

    void Line(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
    {
        char buffer[4096];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        out.append(size_t(depth) * 2, ' ');
        out += buffer;
        out += '\n';
    }
};

std::string Name(int id)
{
    FastPropertyName n;
    n.index = id;
    return n.GetName();
}

std::string Float(const ParserFloatValue& v)
{
    char buffer[64];
    if (v.m_Name != -1)
        return "[" + Name(v.m_Name) + "]";
    snprintf(buffer, sizeof(buffer), "%g", v.m_Val);
    return buffer;
}

std::string Vector(const ParserVectorValue& v)
{
    if (v.m_Name != -1)
        return "[" + Name(v.m_Name) + "]";
    return "(" + Float(v.m_Comps[0]) + "," + Float(v.m_Comps[1]) + "," + Float(v.m_Comps[2]) + "," + Float(v.m_Comps[3]) + ")";
}

std::string Tags(const std::map<int, int>& tags)
{
    std::string s;
    for (const std::pair<const int, int>& t : tags)
    {
        if (!s.empty())
            s += ' ';
        s += GetShaderTagName(t.first) + "=" + GetShaderTagName(t.second);
    }
    return s;
}

void WriteChannels(Writer& w, const char* label, const ParserBindChannels& c)
{
    std::string s;
    for (int i = 0; i < kParserVertexComponentCount; ++i)
        if (c.m_TargetMap & (1u << i))
            s += " " + std::to_string(c.m_Channels[i]) + "->" + std::to_string(i);
    if (!s.empty())
        w.Line("%s%s", label, s.c_str());
}

void WriteState(Writer& w, const ParserShaderState& s)
{
    w.Line("Name \"%s\" LOD %d", s.m_Name.c_str(), s.m_LOD);
    w.Line("ZTest %d ZWrite %d Cull %d AlphaTest %d %s AlphaToMask %d", s.m_ZTest, s.m_ZWrite, s.m_Culling, s.m_AlphaTest,
           Float(s.m_AlphaTestValue).c_str(), s.m_AlphaToMask);
    w.Line("Blend %d %d, %d %d BlendOp %d %d ColorMask %d", s.m_SrcBlend, s.m_DestBlend, s.m_SrcBlendAlpha, s.m_DestBlendAlpha,
           s.m_BlendOp, s.m_BlendOpAlpha, s.m_ColorMask);
    w.Line("Color %s Lighting %d SeparateSpecular %d ColorMaterial %d", Vector(s.m_Color).c_str(), s.m_Lighting,
           s.m_SeparateSpecular, s.m_ColorMaterial);
    w.Line("Material Ambient %s Diffuse %s Specular %s Emission %s Shininess %s", Vector(s.m_Ambient).c_str(),
           Vector(s.m_Diffuse).c_str(), Vector(s.m_Specular).c_str(), Vector(s.m_Emission).c_str(), Float(s.m_Shininess).c_str());
    w.Line("Fog Mode %d Color %s Density %s Range %s %s", s.m_FogMode, Vector(s.m_FogColor).c_str(), Float(s.m_FogDensity).c_str(),
           Float(s.m_FogStart).c_str(), Float(s.m_FogEnd).c_str());
    w.Line("Stencil Ref %s ReadMask %d WriteMask %d Comp %d %d %d Pass %d %d %d Fail %d %d %d ZFail %d %d %d",
           Float(s.m_StencilRef).c_str(), s.m_StencilReadMask, s.m_StencilWriteMask, s.m_StencilComp, s.m_StencilCompFront,
           s.m_StencilCompBack, s.m_StencilPass, s.m_StencilPassFront, s.m_StencilPassBack, s.m_StencilFail,
           s.m_StencilFailFront, s.m_StencilFailBack, s.m_StencilZFail, s.m_StencilZFailFront, s.m_StencilZFailBack);
    w.Line("Offset %g %g", s.m_OffsetFactor, s.m_OffsetUnits);
    WriteChannels(w, "BindChannels", s.m_BindChannels);
    if (!s.m_Tags.empty())
        w.Line("Tags %s", Tags(s.m_Tags).c_str());
}

void WriteSubProgram(Writer& w, const ParserSubProgram& sp)
{
    w.Line("SubProgram keywords 0x%llx source \"%s\"", (unsigned long long)sp.m_Keywords, sp.m_Source.c_str());
    ++w.depth;
    WriteChannels(w, "Bind", sp.m_BindChannels);
    for (const ParserSubProgram::VectorParameter& p : sp.m_VectorParams)
        w.Line("Vector %d %s %d", p.m_Index, p.m_Name.c_str(), p.m_Dim);
    for (const ParserSubProgram::MatrixParameter& p : sp.m_MatrixParams)
        w.Line("Matrix %d %s %d", p.m_Index, p.m_Name.c_str(), p.m_RowCount);
    for (const ParserSubProgram::TextureParameter& p : sp.m_TextureParams)
        w.Line("Texture %d %s dim %d sampler %d", p.m_Index, p.m_Name.c_str(), p.m_Dim, p.m_SamplerIndex);
    for (const ParserSubProgram::BufferBinding& p : sp.m_BufferParams)
        w.Line("Buffer %d %s", p.m_Index, p.m_Name.c_str());
    for (const ParserSubProgram::ConstantBuffer& cb : sp.m_ConstantBuffers)
    {
        w.Line("ConstBuffer %s %d", cb.m_Name.c_str(), cb.m_Size);
        ++w.depth;
        for (const ParserSubProgram::VectorParameter& p : cb.m_VectorParams)
            w.Line("Vector %d %s %d", p.m_Index, p.m_Name.c_str(), p.m_Dim);
        for (const ParserSubProgram::MatrixParameter& p : cb.m_MatrixParams)
            w.Line("Matrix %d %s %d", p.m_Index, p.m_Name.c_str(), p.m_RowCount);
        --w.depth;
    }
    for (const ParserSubProgram::BufferBinding& p : sp.m_ConstantBufferBindings)
        w.Line("BindCB %s %d", p.m_Name.c_str(), p.m_Index);
    --w.depth;
}

void WritePass(Writer& w, const ParserBasePass& base)
{
    if (base.m_Type == ParserBasePass::kUse)
    {
        w.Line("UsePass \"%s\"", static_cast<const ParserUsePass&>(base).m_Name.c_str());
        return;
    }
    if (base.m_Type == ParserBasePass::kGrab)
    {
        const ParserGrabPass& g = static_cast<const ParserGrabPass&>(base);
        w.Line("GrabPass name \"%s\" texture \"%s\" tags {%s}", g.m_Name.c_str(), g.m_TextureName.c_str(), Tags(g.m_Tags).c_str());
        return;
    }
    const ParserPass& p = static_cast<const ParserPass&>(base);
    w.Line("Pass");
    ++w.depth;
    WriteState(w, p.m_State);
    for (const ParserSetTexture& t : p.m_TexSetup)
        w.Line("SetTexture [%s] matrix %s combine 0x%08x 0x%08x constant %s%s", Name(t.m_TextureName).c_str(),
               t.m_MatrixName == -1 ? "-" : Name(t.m_MatrixName).c_str(), (unsigned)t.m_ColorCombiner,
               (unsigned)t.m_AlphaCombiner, Vector(t.m_ConstantColor).c_str(), t.m_HasConstantColor ? " (set)" : "");
    for (int type = 0; type < kParserProgramSlotCount; ++type)
    {
        if (!p.m_Programs[type])
            continue;
        w.Line("Program %d", type);
        ++w.depth;
        for (const std::unique_ptr<ParserSubProgram>& sp : p.m_Programs[type]->m_SubPrograms)
            WriteSubProgram(w, *sp);
        --w.depth;
    }
    --w.depth;
}
}  // namespace

std::string DumpParserShader(const ParserShader& shader)
{
    Writer w;
    w.Line("Shader \"%s\"", shader.m_Name.c_str());
    ++w.depth;
    for (const ParserProperty& p : shader.m_Props.m_Props)
    {
        static const char* const kTypes[] = {"Color", "Vector", "Float", "Range", "Texture"};
        const char* type = (p.m_Type >= 0 && p.m_Type <= 4) ? kTypes[p.m_Type] : "?";
        if (p.m_Type == ParserProperty::kTexture)
            w.Line("Property %s \"%s\" %s flags %u dim %d default \"%s\" texgen %d matrix \"%s\"", p.m_Name.c_str(),
                   p.m_Description.c_str(), type, p.m_Flags, p.m_TexDimension, p.m_DefaultTexture.c_str(), p.m_TexGen,
                   p.m_TexMatrixName.c_str());
        else
            w.Line("Property %s \"%s\" %s flags %u value %g %g %g %g", p.m_Name.c_str(), p.m_Description.c_str(), type,
                   p.m_Flags, p.m_Value[0], p.m_Value[1], p.m_Value[2], p.m_Value[3]);
    }
    for (const std::unique_ptr<ParserSubShader>& ss : shader.m_SubShaders)
    {
        w.Line("SubShader LOD %d tags {%s}", ss->m_LOD, Tags(ss->m_Tags).c_str());
        ++w.depth;
        for (const std::unique_ptr<ParserBasePass>& pass : ss->m_Passes)
            WritePass(w, *pass);
        --w.depth;
    }
    if (!shader.m_FallbackName.empty() || shader.m_FallbackOff)
        w.Line("Fallback \"%s\"%s", shader.m_FallbackName.c_str(), shader.m_FallbackOff ? " off" : "");
    for (const std::pair<std::string, std::string>& d : shader.m_DependencyNames)
        w.Line("Dependency \"%s\" = \"%s\"", d.first.c_str(), d.second.c_str());
    if (!shader.m_CustomEditorName.empty())
        w.Line("CustomEditor \"%s\"", shader.m_CustomEditorName.c_str());
    return w.out;
}
}  // namespace Tintcraft
