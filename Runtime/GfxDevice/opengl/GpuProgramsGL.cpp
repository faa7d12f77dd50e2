#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"

#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
GpuProgramCreatorsGL s_Creators;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

const char* const kOtherBackEndPrefixes[] = {"vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11",
                                             "vs_4_0", "vs_5_0", "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0",
                                             "vs_360", "ps_360", "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps"};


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
    for (const char* prefix : kOtherBackEndPrefixes)
        if (StartsWith(source, prefix))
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
