#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"

#include <cstring>

#include "External/tintcraft/Library/GpuProgram.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GpuProgramCreatorsGL s_Creators;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

void AddProgramError(ShaderErrors& errors, const std::string& message)
{
    if (s_Creators.addProgramError != nullptr)
        s_Creators.addProgramError(errors, message);
    else
        ErrorString(message.c_str());
}
}

GpuProgramCreatorsGL& GetGpuProgramCreatorsGL()
{
    return s_Creators;
}

GpuProgram* CreateGpuProgramGL(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& errors, PropertyNamesSet* names)
{
    if (StartsWith(source, "!!ARBvp1.0") || StartsWith(source, "3.0-!!ARBvp1.0"))
        return s_Creators.createArbProgram != nullptr ? s_Creators.createArbProgram(source, kShaderVertex) : nullptr;
    if (StartsWith(source, "!!ARBfp1.0") || StartsWith(source, "3.0-!!ARBfp1.0"))
        return s_Creators.createArbProgram != nullptr ? s_Creators.createArbProgram(source, kShaderFragment) : nullptr;
    if (StartsWith(source, "!!GLSL"))
        return s_Creators.createGlslProgram != nullptr ? s_Creators.createGlslProgram(subProgram, source.substr(6), errors, names) : nullptr;
    if (StartsWith(source, "!!GLES3") || StartsWith(source, "!!GLES"))
        return nullptr;
    if (StartsWith(source, "!!ATIfs1.0"))
    {
        printf_console("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
        return nullptr;
    }
    if (IsOtherBackEndProgramText(source.c_str()))
        return nullptr;
    if (source == "!!error")
    {
        printf_console("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (source.empty())
    {
        AddProgramError(errors, "Empty program string");
        return nullptr;
    }
    AddProgramError(errors, "Unrecognized program string: " + source.substr(0, 10) + " ...");
    return nullptr;
}
