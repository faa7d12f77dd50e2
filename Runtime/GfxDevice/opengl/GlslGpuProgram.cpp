#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderProgram.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/GLSLUtilities.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kGLSLAttributeCount = 12;
const char* const s_GLSLAttributes[kGLSLAttributeCount] = {"gl_Vertex", "gl_Color", "gl_Normal", "gl__unused__",
                                                           "gl_MultiTexCoord0", "gl_MultiTexCoord1", "gl_MultiTexCoord2", "gl_MultiTexCoord3",
                                                           "gl_MultiTexCoord4", "gl_MultiTexCoord5", "gl_MultiTexCoord6", "gl_MultiTexCoord7"};
const char* const s_NerinAttributes[kGLSLAttributeCount] = {"Vertex", "Color", "Normal", "", "TexCoord", "TexCoord1",
                                                            "TexCoord2", "TexCoord3", "TexCoord4", "TexCoord5", "TexCoord6", "TexCoord7"};
static_assert(sizeof(s_GLSLAttributes) / sizeof(s_GLSLAttributes[0]) == sizeof(s_NerinAttributes) / sizeof(s_NerinAttributes[0]),
              "parallel attribute tables");

const int kMaxLogBytes = 4096;
const int kMaxNameBytes = 1024;
const int kMaxArraySize = 99;

// 0 when compilation fails (the log goes to errors).
GLhandleARB CompileShader(GLenum kind, const std::string& text, int errorType, ShaderErrors& errors)
{
    GLhandleARB shader = NERINGL_glCreateShaderObjectARB(kind);
    const GLcharARB* source = text.c_str();
    NERINGL_glShaderSourceARB(shader, 1, &source, nullptr);
    NERINGL_glCompileShaderARB(shader);
    GLint compiled = 0;
    NERINGL_glGetObjectParameterivARB(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
    if (compiled)
        return shader;
    char log[kMaxLogBytes] = {0};
    GLsizei length = 0;
    NERINGL_glGetInfoLogARB(shader, kMaxLogBytes, &length, log);
    OutputGLSLShaderError(log, errorType, errors);
    NERINGL_glDeleteObjectARB(shader);
    return 0;
}

// Per-draw names go to the set's built-in indices (AddVectorParam and AddMatrixParam see to that).
void AddUniform(GpuProgramParameters& params, PropertyNamesSet* names, const char* name, GLenum type, int location)
{
    switch (type)
    {
        case GL_FLOAT:
        case GL_FLOAT_VEC2_ARB:
        case GL_FLOAT_VEC3_ARB:
        case GL_FLOAT_VEC4_ARB:
        {
            const int dim = type == GL_FLOAT ? 1 : type == GL_FLOAT_VEC2_ARB ? 2 : type == GL_FLOAT_VEC3_ARB ? 3 : 4;
            params.AddVectorParam(location, dim, name, -1, names);
            break;
        }
        case GL_FLOAT_MAT4_ARB:
            params.AddMatrixParam(location, name, 4, 4, -1, names);
            break;
        case GL_SAMPLER_2D_ARB:
        case GL_SAMPLER_2D_SHADOW_ARB:
        case GL_SAMPLER_2D_RECT_ARB:
            params.AddTextureParam(location, -1, name, kTexDim2D, names);
            break;
        case GL_SAMPLER_3D_ARB:
            params.AddTextureParam(location, -1, name, kTexDim3D, names);
            break;
        case GL_SAMPLER_CUBE_ARB:
            params.AddTextureParam(location, -1, name, kTexDimCUBE, names);
            break;
        default:
            break;
    }
}

bool IsSamplerType(GLenum type)
{
    return type == GL_SAMPLER_2D_ARB || type == GL_SAMPLER_2D_SHADOW_ARB || type == GL_SAMPLER_2D_RECT_ARB || type == GL_SAMPLER_3D_ARB ||
           type == GL_SAMPLER_CUBE_ARB;
}
}

void OutputGLSLShaderError(const char* log, int errorType, ShaderErrors& errors)
{
    static const char* const kPrefixes[3] = {"GLSL Error in Vertex Shader: ", "GLSL Error in Fragment Shader: ", "GLSL Error while linking: "};
    const int type = errorType >= 0 && errorType < 3 ? errorType : 2;
    const std::string message = std::string(kPrefixes[type]) + (log != nullptr ? log : "");
    int line = 0;
    if (type != 2)
    {
        const size_t open = message.find('(');
        const size_t close = message.find(')');
        if (open != std::string::npos && close != std::string::npos && close > open)
            line = std::atoi(message.substr(open + 1, close - open - 1).c_str());
    }
    errors.AddShaderError(message, line, false, false);
}

GlslGpuProgram::GlslGpuProgram(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& errors, PropertyNamesSet* names)
    : m_SubProgram(subProgram)
{
    m_ImplType = kShaderImplBoth;
    if (m_SubProgram != nullptr)
        m_SubProgram->SetPerFogModeParamsEnabled(true);
    m_ProgramLevel = 2;
    if (source.empty())
        return;
    if (!Create(source, errors))
    {
        SetNotSupported(true);
        return;
    }
    if (m_SubProgram == nullptr)
        return;
    GpuProgramParameters& params = m_SubProgram->GetParams(kFogDisabled);
    FillParams(m_Programs[0], params, names);
    FillChannels(m_SubProgram->GetChannels());
    if (int(params.GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
        SetNotSupported(true);
}

GlslGpuProgram::~GlslGpuProgram()
{
    for (int fog = 0; fog < kFogModeCount; ++fog)
    {
        if (m_VertexShaders[fog] != 0)
            NERINGL_glDeleteObjectARB(m_VertexShaders[fog]);
        if (m_FragmentShaders[fog] != 0)
            NERINGL_glDeleteObjectARB(m_FragmentShaders[fog]);
        if (m_Programs[fog] != 0)
            NERINGL_glDeleteObjectARB(m_Programs[fog]);
    }
}

bool GlslGpuProgram::CompileAndLink(int fog, const std::string& source, ShaderErrors& errors)
{
    m_Programs[fog] = NERINGL_glCreateProgramObjectARB();
    m_VertexShaders[fog] = CompileShader(GL_VERTEX_SHADER_ARB, MakeGLSLStageSource(source, "VERTEX"), 0, errors);
    if (m_VertexShaders[fog] == 0)
        return false;
    m_FragmentShaders[fog] = CompileShader(GL_FRAGMENT_SHADER_ARB, MakeGLSLStageSource(source, "FRAGMENT"), 1, errors);
    if (m_FragmentShaders[fog] == 0)
        return false;
    NERINGL_glAttachObjectARB(m_Programs[fog], m_VertexShaders[fog]);
    NERINGL_glAttachObjectARB(m_Programs[fog], m_FragmentShaders[fog]);
    NERINGL_glLinkProgramARB(m_Programs[fog]);
    GLint linked = 0;
    NERINGL_glGetObjectParameterivARB(m_Programs[fog], GL_OBJECT_LINK_STATUS_ARB, &linked);
    if (linked)
        return true;
    char log[kMaxLogBytes] = {0};
    GLsizei length = 0;
    NERINGL_glGetInfoLogARB(m_Programs[fog], kMaxLogBytes, &length, log);
    OutputGLSLShaderError(log, 2, errors);
    return false;
}

bool GlslGpuProgram::Create(const std::string& source, ShaderErrors& errors)
{
    if (!gGraphicsCaps.gl.hasGLSL)
        return false;
    m_ImplType = kShaderImplBoth;
    m_ProgramLevel = 2;
    if (!CompileAndLink(0, source, errors))
        return false;
    m_SourceText = source;
    return true;
}

unsigned int GlslGpuProgram::FallBackToUnfogged(FogMode fog)
{
    // The unfogged program is drawn for this mode from now on: its values must be prepared with the
    // mode-0 table, or the draw would get none.
    m_FogFailed[fog] = 1;
    if (m_SubProgram != nullptr)
        m_SubProgram->GetParams(fog) = m_SubProgram->GetParams(kFogDisabled);
    return m_Programs[0];
}

unsigned int GlslGpuProgram::GetGLProgram(FogMode fog)
{
    if (fog <= kFogDisabled || fog >= kFogModeCount || m_SourceText.empty() || m_FogFailed[fog])
        return m_Programs[0];
    if (m_Programs[fog] != 0)
        return m_Programs[fog];
    std::string text = m_SourceText;
    if (!PatchShaderFogGLSL(text, fog))
        return FallBackToUnfogged(fog);
    ShaderErrors scratch;
    if (!CompileAndLink(fog, text, scratch))
    {
        if (m_VertexShaders[fog] != 0)
            NERINGL_glDeleteObjectARB(m_VertexShaders[fog]);
        if (m_FragmentShaders[fog] != 0)
            NERINGL_glDeleteObjectARB(m_FragmentShaders[fog]);
        if (m_Programs[fog] != 0)
            NERINGL_glDeleteObjectARB(m_Programs[fog]);
        m_VertexShaders[fog] = m_FragmentShaders[fog] = m_Programs[fog] = 0;
        return FallBackToUnfogged(fog);
    }
    if (m_SubProgram != nullptr)
        FillParams(m_Programs[fog], m_SubProgram->GetParams(fog), nullptr);
    m_FogParamLocations[fog] = NERINGL_glGetUniformLocationARB(m_Programs[fog], "_nerin_FogParams");
    m_FogColorLocations[fog] = NERINGL_glGetUniformLocationARB(m_Programs[fog], "_nerin_FogColor");
    return m_Programs[fog];
}

void GlslGpuProgram::FillParams(unsigned int program, GpuProgramParameters& params, PropertyNamesSet* names)
{
    if (program == 0)
        return;
    GLint count = 0;
    NERINGL_glGetObjectParameterivARB(program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[kMaxNameBytes] = {0};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        NERINGL_glGetActiveUniformARB(program, GLuint(i), kMaxNameBytes, &length, &size, &type, name);
        if (length <= 0 || length >= kMaxNameBytes)
            continue;
        if (std::strncmp(name, "gl_", 3) == 0 || std::strcmp(name, "_nerin_FogParams") == 0 || std::strcmp(name, "_nerin_FogColor") == 0)
            continue;
        const int location = NERINGL_glGetUniformLocationARB(program, name);
        bool endsWithZero = false;
        if (!IsShaderParameterArray(name, size_t(length), size, &endsWithZero))
        {
            AddUniform(params, names, name, type, location);
            continue;
        }
        if (size > kMaxArraySize)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            size = kMaxArraySize;
        }
        std::string base(name, size_t(length));
        if (endsWithZero)
        {
            base.erase(base.size() - 3);
            std::snprintf(name, sizeof(name), "%s0", base.c_str());
        }
        if (size <= 1 || IsSamplerType(type))
        {
            AddUniform(params, names, name, type, location);
            continue;
        }
        for (int element = 0; element < size; ++element)
        {
            const std::string elementName = base + std::to_string(element);
            AddUniform(params, names, elementName.c_str(), type, location + element);
        }
    }
    params.MakeReady();
}

void GlslGpuProgram::FillChannels(ChannelAssigns& channels)
{
    if (m_Programs[0] == 0)
        return;
    GLint count = 0;
    NERINGL_glGetObjectParameterivARB(m_Programs[0], GL_OBJECT_ACTIVE_ATTRIBUTES_ARB, &count);
    for (GLint i = 0; i < count; ++i)
    {
        char name[kMaxNameBytes] = {0};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        NERINGL_glGetActiveAttribARB(m_Programs[0], GLuint(i), kMaxNameBytes, &length, &size, &type, name);
        if (length <= 0 || length >= kMaxNameBytes)
            continue;
        std::string channelName = name;
        int component = 0;
        if (std::strncmp(name, "gl_", 3) == 0)
        {
            bool found = false;
            for (int a = 0; a < kGLSLAttributeCount && !found; ++a)
            {
                if (std::strncmp(name, s_GLSLAttributes[a], std::strlen(s_GLSLAttributes[a])) == 0)
                {
                    channelName = s_NerinAttributes[a];
                    component = a + 1;
                    found = true;
                }
            }
            if (!found)
                ErrorString((std::string("Unrecognized vertex attribute: ") + name).c_str());
        }
        else
            component = kVertexCompAttrib0 + NERINGL_glGetAttribLocationARB(m_Programs[0], name);
        if (component < 0 || component >= kVertexCompCount)
            continue;
        const ShaderChannel channel = GetShaderChannelFromName(channelName);
        if (channel != kShaderChannelNone)
            channels.Bind(channel, VertexComponent(component));
    }
    channels.RecalculateIsDirectlyWired();
}

void GlslGpuProgram::ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer)
{
    const GfxFogParams& fog = GetRealGfxDevice().GetFogParams();
    if (fog.mode > kFogDisabled && fog.mode < kFogModeCount && m_Programs[fog.mode] != 0)
    {
        const float* color = fog.color;
        const float range = fog.end - fog.start;
        float fogParams[4] = {fog.density * 1.2011224f, fog.density * 1.442695f, 0.0f, 0.0f};
        if (fog.mode == kFogLinear && (range > 0.0001f || range < -0.0001f))
        {
            fogParams[2] = -1.0f / range;
            fogParams[3] = fog.end / range;
        }
        NERINGL_glUniform4fvARB(m_FogColorLocations[fog.mode], 1, color);
        NERINGL_glUniform4fvARB(m_FogParamLocations[fog.mode], 1, fogParams);
    }
    if (buffer == nullptr)
        return;
    const uint8_t* p = buffer;
    for (const GpuProgramParameters::ValueParameter& v : params.GetValueParams())
    {
        if (v.m_RowCount == 1 && v.m_ArraySize <= 1)
        {
            float value[4];
            std::memcpy(value, p, sizeof(value));
            p += sizeof(value);
            switch (v.m_ColCount)
            {
                case 1: NERINGL_glUniform1fvARB(v.m_Index, 1, value); break;
                case 2: NERINGL_glUniform2fvARB(v.m_Index, 1, value); break;
                case 3: NERINGL_glUniform3fvARB(v.m_Index, 1, value); break;
                case 4: NERINGL_glUniform4fvARB(v.m_Index, 1, value); break;
                default: break;
            }
            continue;
        }
        // A count word, then that many floats; missing floats read as 0.
        int32_t count = 0;
        std::memcpy(&count, p, sizeof(count));
        p += sizeof(count);
        count = count < 0 ? 0 : count > 16 ? 16 : count;
        float value[16] = {};
        std::memcpy(value, p, sizeof(float) * size_t(count));
        p += sizeof(float) * size_t(count);
        NERINGL_glUniformMatrix4fvARB(v.m_Index, 1, GL_FALSE, value);
    }
    int unit = 0;
    for (const GpuProgramParameters::TextureParameter& t : params.GetTextureParams())
    {
        Tintcraft::TexEnvData data;
        std::memcpy(&data, p, sizeof(data));
        p += sizeof(data);
        NERINGL_glUniform1ivARB(t.m_Index, 1, &unit);
        Tintcraft::ApplyTexEnvData(unit, unit, data);
        ++unit;
    }
}

BuiltinShaderParamIndices* GlslGpuProgram::GetBuiltinParamIndices(Tintcraft::SubProgram& subProgram, FogMode fog)
{
    const int variant = fog > kFogDisabled && fog < kFogModeCount && m_Programs[fog] != 0 ? int(fog) : 0;
    return &subProgram.GetParams(variant).GetBuiltinParams();
}
