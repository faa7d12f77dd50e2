#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"

#include <cstring>

#include "External/tintcraft/Library/ShaderProgram.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kFogOptions[kFogModeCount] = {"", "OPTION ARB_fog_linear;\n", "OPTION ARB_fog_exp;\n", "OPTION ARB_fog_exp2;\n"};
static_assert(sizeof(kFogOptions) / sizeof(kFogOptions[0]) == kFogModeCount, "one option per fog mode");

const int kFPParamCacheSize = 32;
float s_FPParamCache[kFPParamCacheSize][4];
uint32_t s_FPParamCacheValid = 0;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

void DrainGLErrors()
{
    for (int i = 0; i < 10 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
}

// Loads text into a new program object bound on target; 0 when the driver rejects it.
GLuint LoadProgram(GLenum target, ShaderType stage, const std::string& text, bool reportErrors)
{
    GLuint name = 0;
    NERINGL_glGenProgramsARB(1, &name);
    NERINGL_glBindProgramARB(target, name);
    InvalidateActiveShaderStateGL(stage);
    NERINGL_glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.c_str());
    GLint errorPosition = -1;
    glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
    if (errorPosition == -1)
        return name;
    if (reportErrors)
    {
        const char* driverError = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
        printf_console("ARB shader compile error: %s for %s\n", driverError != nullptr ? driverError : "", text.c_str());
    }
    DrainGLErrors();
    NERINGL_glDeleteProgramsARB(1, &name);
    return 0;
}

void SendEnvRow(GLenum target, int index, const float* m, int row)
{
    NERINGL_glProgramEnvParameter4fARB(target, index + row, m[row], m[row + 4], m[row + 8], m[row + 12]);
}

void SendLocalRow(GLenum target, int index, const float* m, int row)
{
    NERINGL_glProgramLocalParameter4fARB(target, index + row, m[row], m[row + 4], m[row + 8], m[row + 12]);
}

// A matrix declared with fewer rows occupies only those registers; the next ones may hold other values.
int MatrixRows(int rows)
{
    return rows >= 1 && rows <= 4 ? rows : 4;
}
}

void InvalidateFPParamCacheGL()
{
    s_FPParamCacheValid = 0;
}

void SetFragmentEnvParamCachedGL(int index, const float value[4])
{
    if (index >= 0 && index < kFPParamCacheSize)
    {
        const uint32_t bit = 1u << index;
        if ((s_FPParamCacheValid & bit) != 0 && std::memcmp(s_FPParamCache[index], value, sizeof(float) * 4) == 0)
            return;
        std::memcpy(s_FPParamCache[index], value, sizeof(float) * 4);
        s_FPParamCacheValid |= bit;
    }
    NERINGL_glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, index, value);
}

void replace_string(std::string& text, const std::string& find, const std::string& replacement, size_t start)
{
    if (find.empty())
        return;
    size_t pos = text.find(find, start);
    while (pos != std::string::npos)
    {
        text.replace(pos, find.size(), replacement);
        pos = text.find(find, pos + replacement.size());
    }
}

bool PatchPixelShaderFogARB(std::string& text, FogMode fog)
{
    if (fog < 0 || fog >= kFogModeCount)
        return false;
    if (text.find("OPTION ARB_fog_") != std::string::npos)
        return false;
    size_t pos = text.find("!!ARBfp1.0");
    if (pos == std::string::npos)
        return false;
    pos += std::strlen("!!ARBfp1.0");
    while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r')
        ++pos;
    while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r'))
        ++pos;
    if (pos >= text.size())
        return false;
    text.insert(pos, kFogOptions[fog]);
    return true;
}

bool PatchVertexShaderFogARB(std::string& text)
{
    if (text.find("result.fogcoord") != std::string::npos)
        return false;
    bool depthComponent = true;
    size_t match = text.find("result.position.z");
    if (match == std::string::npos)
    {
        depthComponent = false;
        match = text.find("result.position");
        if (match == std::string::npos)
            return false;
    }
    size_t lineStart = text.find_last_of("\r\n", match);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    size_t lineEnd = text.find_first_of("\r\n", match);
    if (lineEnd == std::string::npos)
        lineEnd = text.size();
    std::string line = text.substr(lineStart, lineEnd - lineStart);
    if (depthComponent)
        replace_string(line, "result.position.z", "result.fogcoord");
    else
    {
        replace_string(line, "result.position", "result.fogcoord");
        if (!line.empty())
            line.erase(line.size() - 1);
        line += ".z;";
    }
    line += "\n";
    // After the line-break character that ends the matched line (or at the end of a text without one).
    const size_t insertAt = lineEnd < text.size() ? lineEnd + 1 : text.size();
    if (lineEnd == text.size())
        line = "\n" + line;
    text.insert(insertAt, line);
    return true;
}

GpuProgramGL* GetGpuProgramGL(Tintcraft::SubProgram* subProgram)
{
    return subProgram != nullptr ? static_cast<GpuProgramGL*>(subProgram->GetGpuProgram()) : nullptr;
}

ArbGpuProgram::ArbGpuProgram(const std::string& source, ShaderType stage, ShaderImplType kind)
{
    m_ImplType = kind;
    if (!Create(source, stage))
        SetNotSupported(true);
}

ArbGpuProgram::~ArbGpuProgram()
{
    for (unsigned int& name : m_Programs)
    {
        if (name != 0)
            NERINGL_glDeleteProgramsARB(1, &name);
        name = 0;
    }
}

bool ArbGpuProgram::Create(const std::string& source, ShaderType stage)
{
    const bool level30 = StartsWith(source, "3.0-!!");
    if (level30 && gGraphicsCaps.shaderLevel < 30)
        return false;
    if (m_ImplType == kShaderImplFragment ? !gGraphicsCaps.hasFragmentPrograms
                                          : (m_ImplType != kShaderImplVertex || !gGraphicsCaps.hasVertexPrograms))
        return false;
    m_ProgramLevel = level30 ? 3 : 2;

    std::string text = level30 ? source.substr(4) : source;
    if (gGraphicsCaps.gl.buggyPrecisionHint)
    {
        const char* hint = "OPTION ARB_precision_hint_fastest";
        for (size_t pos = text.find(hint); pos != std::string::npos; pos = text.find(hint))
        {
            const size_t end = text.find('\n', pos);
            text.erase(pos, end == std::string::npos ? std::string::npos : end - pos);
        }
    }
    if (m_ImplType == kShaderImplFragment && gGraphicsCaps.gl.useProgramEnvParams)
        replace_string(text, "program.local", "program.env");

    m_Programs[0] = LoadProgram(GetGLShaderImplTarget(m_ImplType), stage, text, true);
    if (m_Programs[0] == 0)
        return false;
    m_SourceText = text;
    return true;
}

unsigned int ArbGpuProgram::GetGLProgram(FogMode fog)
{
    if (fog <= kFogDisabled || fog >= kFogModeCount || m_SourceText.empty() || m_FogFailed[fog])
        return m_Programs[0];
    if (m_Programs[fog] != 0)
        return m_Programs[fog];
    std::string text = m_SourceText;
    const bool patched = m_ImplType == kShaderImplFragment ? PatchPixelShaderFogARB(text, fog) : PatchVertexShaderFogARB(text);
    if (!patched)
    {
        m_FogFailed[fog] = 1;
        return m_Programs[0];
    }
    const ShaderType stage = m_ImplType == kShaderImplFragment ? kShaderFragment : kShaderVertex;
    m_Programs[fog] = LoadProgram(GetGLShaderImplTarget(m_ImplType), stage, text, false);
    if (m_Programs[fog] == 0)
    {
        m_FogFailed[fog] = 1;
        return m_Programs[0];
    }
    return m_Programs[fog];
}

void ArbGpuProgram::ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* buffer)
{
    if (buffer == nullptr)
        return;
    const GLenum target = GetGLShaderImplTarget(m_ImplType);
    const bool env = m_ImplType == kShaderImplFragment && gGraphicsCaps.gl.useProgramEnvParams;
    const uint8_t* p = buffer;
    for (const GpuProgramParameters::ValueParameter& v : params.GetValueParams())
    {
        if (v.m_RowCount == 1 && v.m_ArraySize <= 1)
        {
            float value[4];
            std::memcpy(value, p, sizeof(value));
            p += sizeof(value);
            if (env)
                SetFragmentEnvParamCachedGL(v.m_Index, value);
            else
                NERINGL_glProgramLocalParameter4fvARB(target, v.m_Index, value);
            continue;
        }
        // A count word, then that many floats of a column-major matrix; missing floats read as 0.
        int32_t count = 0;
        std::memcpy(&count, p, sizeof(count));
        p += sizeof(count);
        count = count < 0 ? 0 : count > 16 ? 16 : count;
        float value[16] = {};
        std::memcpy(value, p, sizeof(float) * size_t(count));
        p += sizeof(float) * size_t(count);
        const int rows = MatrixRows(v.m_RowCount);
        for (int r = 0; r < rows; ++r)
        {
            if (env)
            {
                if (v.m_Index + r >= 0 && v.m_Index + r < kFPParamCacheSize)
                    s_FPParamCacheValid &= ~(1u << (v.m_Index + r));
                SendEnvRow(target, v.m_Index, value, r);
            }
            else
                SendLocalRow(target, v.m_Index, value, r);
        }
    }
    if (m_ImplType != kShaderImplFragment)
        return;
    for (const GpuProgramParameters::TextureParameter& t : params.GetTextureParams())
    {
        Tintcraft::TexEnvData data;
        std::memcpy(&data, p, sizeof(data));
        p += sizeof(data);
        Tintcraft::ApplyTexEnvData(t.m_Index, t.m_SamplerIndex, data);
    }
}

BuiltinShaderParamIndices* ArbGpuProgram::GetBuiltinParamIndices(Tintcraft::SubProgram& subProgram, FogMode)
{
    // Assembly programs read one parameter set for every fog mode; its per-draw entries were taken
    // out of the value list when they were added.
    return &subProgram.GetParams(0).GetBuiltinParams();
}
