#include "External/tintcraft/Library/ShaderParser.h"

#include <cstring>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/ParserContext.h"
#include "External/tintcraft/Library/ShaderErrors.h"

namespace Tintcraft
{
ParserShader* g_ParserCurrentShader = nullptr;
ShaderErrors* g_ParserCurrentErrors = nullptr;
GfxDeviceRenderer g_ParserCurrentRendererType = kGfxRendererOpenGL;
ParserStringArena* g_ParserAllocator = nullptr;
std::vector<ParserShaderState*> g_StateStack;
ParserProgram* g_CurrentPrograms[kParserProgramSlotCount] = {};
bool s_IgnoreCurrentSubProgram = false;
std::string g_LastParsedShaderName;

namespace
{
const size_t kTokenStringBlockSize = 32768;

void ClearCurrentPrograms()
{
    for (ParserProgram*& slot : g_CurrentPrograms)
    {
        delete slot;
        slot = nullptr;
    }
}
}  // namespace

bool ComputeIgnoreCurrentSubProgram(GfxDeviceRenderer renderer, const char* name)
{
    const char* pattern = nullptr;
    switch ((int)renderer)
    {
    case 0: pattern = "opengl"; break;
    case 1: pattern = "d3d9"; break;
    case 2: pattern = "d3d11"; break;
    case 3: pattern = "ps3"; break;
    case 6: pattern = "xbox360"; break;
    case 8: pattern = "gles "; break;
    case 9: pattern = "flash"; break;
    case 10: pattern = "glesdesktop "; break;
    case 5: return true;
    default: return false;
    }
    return std::strstr(name, pattern) == nullptr;
}

void CreateDefaultShaderState(ParserShaderState& state)
{
    state = ParserShaderState();
    state.m_FogColor = ParserVectorValue(0, 0, 0, 0);
    state.m_FogColor.m_Name = FastPropertyName("nerin_FogColor").index;
    state.m_FogStart = ParserFloatValue(0, FastPropertyName("nerin_FogStart").index);
    state.m_FogEnd = ParserFloatValue(0, FastPropertyName("nerin_FogEnd").index);
    state.m_FogDensity = ParserFloatValue(0, FastPropertyName("nerin_FogDensity").index);
}

ParserShader* PreParseShader(const char* text, size_t length, GfxDeviceRenderer renderer, ShaderErrors& errors)
{
    if (length > 2 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB && (unsigned char)text[2] == 0xBF)
    {
        text += 3;
        length -= 3;
    }

    g_ParserCurrentRendererType = renderer;

    ParserShaderState defaultState;
    CreateDefaultShaderState(defaultState);
    g_StateStack.clear();
    g_StateStack.push_back(&defaultState);

    g_LastParsedShaderName.clear();
    g_ParserCurrentErrors = &errors;
    ClearCurrentPrograms();
    s_IgnoreCurrentSubProgram = false;

    ParserShader* shader = new ParserShader();
    g_ParserCurrentShader = shader;

    ParserStringArena strings(kTokenStringBlockSize);
    g_ParserAllocator = &strings;

    SetupLexer(text, length);
    int result = yyparse();
    TearDownLexer();

    ResetGrammarState();
    g_ParserAllocator = nullptr;
    g_ParserCurrentShader = nullptr;
    g_ParserCurrentErrors = nullptr;

    while (g_StateStack.size() > 1)
    {
        delete g_StateStack.back();
        g_StateStack.pop_back();
    }
    g_StateStack.clear();
    g_StateStack.shrink_to_fit();
    ClearCurrentPrograms();
    s_IgnoreCurrentSubProgram = false;

    if (result != 0)
    {
        delete shader;
        return nullptr;
    }
    return shader;
}
}  // namespace Tintcraft
