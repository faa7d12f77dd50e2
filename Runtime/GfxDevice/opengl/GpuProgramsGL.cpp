#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"

#include <cstring>

#include "External/tintcraft/Library/GpuProgram.h"
#include "External/tintcraft/Library/ShaderErrors.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool SourceStartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

GpuProgram* CreateArbProgram(const std::string& source, ShaderType stage)
{
    const ShaderImplType kind = stage == kShaderFragment ? kShaderImplFragment : kShaderImplVertex;
    return NERIN_NEW(ArbGpuProgram, kMemShader)(source, stage, kind);
}

void AddProgramError(ShaderErrors& errors, const std::string& message)
{
    errors.AddShaderError(message, -1, false, false);
}
}

GpuProgram* CreateGpuProgramGL(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& errors, PropertyNamesSet* names)
{
    if (SourceStartsWith(source, "!!ARBvp1.0") || SourceStartsWith(source, "3.0-!!ARBvp1.0"))
        return CreateArbProgram(source, kShaderVertex);
    if (SourceStartsWith(source, "!!ARBfp1.0") || SourceStartsWith(source, "3.0-!!ARBfp1.0"))
        return CreateArbProgram(source, kShaderFragment);
    if (SourceStartsWith(source, "!!GLSL"))
        return NERIN_NEW(GlslGpuProgram, kMemShader)(subProgram, source.substr(6), errors, names);
    if (SourceStartsWith(source, "!!GLES3") || SourceStartsWith(source, "!!GLES"))
        return nullptr;
    if (SourceStartsWith(source, "!!ATIfs1.0"))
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
