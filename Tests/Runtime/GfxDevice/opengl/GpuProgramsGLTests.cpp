// Choosing a device program by the leading tag of its text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
std::string s_Seen;
std::vector<std::string> s_Errors;

void RecordError(ShaderErrors&, const std::string& message)
{
    s_Errors.push_back(message);
}

GpuProgram* RecordArb(const std::string& source, ShaderType stage)
{
    s_Seen = std::string(stage == kShaderVertex ? "arb-vertex:" : "arb-fragment:") + source;
    return nullptr;
}

GpuProgram* RecordGlsl(Tintcraft::SubProgram*, const std::string& source, ShaderErrors&, PropertyNamesSet*)
{
    s_Seen = "glsl:" + source;
    return nullptr;
}
}

TEST(GpuProgramsGL, EveryTextPrefixReachesItsCreatorOrItsReport)
{
    GetGpuProgramCreatorsGL().createArbProgram = &RecordArb;
    GetGpuProgramCreatorsGL().createGlslProgram = &RecordGlsl;
    GetGpuProgramCreatorsGL().addProgramError = &RecordError;
    struct Case
    {
        std::string text;
        std::string creator;  // what the creator saw, "" for none
        std::string error;    // in the error list, "" for none
        std::string console;  // the one line logged, "" for none
    };
    std::vector<Case> cases = {
        {"!!ARBvp1.0\nEND", "arb-vertex:!!ARBvp1.0\nEND", "", ""},
        {"3.0-!!ARBvp1.0\nEND", "arb-vertex:3.0-!!ARBvp1.0\nEND", "", ""},
        {"!!ARBfp1.0\nEND", "arb-fragment:!!ARBfp1.0\nEND", "", ""},
        {"3.0-!!ARBfp1.0\nEND", "arb-fragment:3.0-!!ARBfp1.0\nEND", "", ""},
        {"!!GLSL#ifdef VERTEX", "glsl:#ifdef VERTEX", "", ""},
        {"!!GLSL", "glsl:", "", ""},
        {"!!GLES3 x", "", "", ""},
        {"!!GLES x", "", "", ""},
        {"!!ATIfs1.0", "", "", "@TODO: found ATIfs1.0 shader; those are not supported anymore\n"},
        {"!!error", "", "", "Shader had programs with errors, disabling subshader\n"},
        {"!!error and more", "", "Unrecognized program string: !!error an ...", ""},
        {"", "", "Empty program string", ""},
        {"abc", "", "Unrecognized program string: abc ...", ""},
        {"!!ARBvp2.0", "", "Unrecognized program string: !!ARBvp2.0 ...", ""},
        {"2.0-!!ARBfp1.0", "", "Unrecognized program string: 2.0-!!ARBf ...", ""},
    };
    // Program texts of the other back ends give no program and say nothing.
    for (const char* prefix : {"vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11", "vs_4_0",
                               "vs_5_0", "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0", "vs_360", "ps_360",
                               "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps"})
        cases.push_back({std::string(prefix) + " body", "", "", ""});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        s_Seen.clear();
        s_Errors.clear();
        LogCapture log(LogCapture::kConsoleLines);
        // The error list belongs to the shader system; here only its address travels.
        ShaderErrors* errors = reinterpret_cast<ShaderErrors*>(&s_Errors);
        EXPECT_EQ(CreateGpuProgramGL(nullptr, c.text, *errors, nullptr), nullptr);
        EXPECT_EQ(s_Seen, c.creator);
        const std::vector<std::string> expectedErrors = !c.error.empty() ? std::vector<std::string>{c.error} : std::vector<std::string>{};
        EXPECT_EQ(s_Errors, expectedErrors);
        const std::vector<std::string> expectedConsole = !c.console.empty() ? std::vector<std::string>{c.console} : std::vector<std::string>{};
        EXPECT_EQ(log.Messages(), expectedConsole);
    }
    GetGpuProgramCreatorsGL() = GpuProgramCreatorsGL();
}
