// Choosing a device program by the leading tag of its text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Tests/Runtime/GfxDevice/LogCapture.h"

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

TEST(GpuProgramsGL, TextsReachTheirCreatorOrAreReported)
{
    GetGpuProgramCreatorsGL().createArbProgram = &RecordArb;
    GetGpuProgramCreatorsGL().createGlslProgram = &RecordGlsl;
    GetGpuProgramCreatorsGL().addProgramError = &RecordError;
    struct Case
    {
        const char* text;
        const char* creator;  // what the creator saw, "" for none
        const char* error;    // in the error list, "" for none
        const char* console;  // console line, "" for none
    };
    const Case cases[] = {
        {"!!ARBvp1.0\nEND", "arb-vertex:!!ARBvp1.0\nEND", "", ""},
        {"3.0-!!ARBfp1.0\nEND", "arb-fragment:3.0-!!ARBfp1.0\nEND", "", ""},
        {"!!GLSL#ifdef VERTEX", "glsl:#ifdef VERTEX", "", ""},
        {"!!GLES3 x", "", "", ""},
        {"ps_3_0 dcl", "", "", ""},
        {"!!ATIfs1.0", "", "", "@TODO: found ATIfs1.0 shader; those are not supported anymore\n"},
        {"!!error", "", "", "Shader had programs with errors, disabling subshader\n"},
        {"!!error and more", "", "Unrecognized program string: !!error an ...", ""},
        {"", "", "Empty program string", ""},
        {"abc", "", "Unrecognized program string: abc ...", ""},
    };
    for (const Case& c : cases)
    {
        s_Seen.clear();
        s_Errors.clear();
        LogCapture log;
        // The error list belongs to the shader system; here only its address travels.
        ShaderErrors* errors = reinterpret_cast<ShaderErrors*>(&s_Errors);
        EXPECT_EQ(CreateGpuProgramGL(nullptr, c.text, *errors, nullptr), nullptr) << c.text;
        EXPECT_EQ(s_Seen, c.creator) << c.text;
        const std::vector<std::string> expectedErrors = *c.error != 0 ? std::vector<std::string>{c.error} : std::vector<std::string>{};
        EXPECT_EQ(s_Errors, expectedErrors) << c.text;
        if (*c.console != 0)
        {
            EXPECT_TRUE(log.Contains(c.console)) << c.text;
        }
    }
    GetGpuProgramCreatorsGL() = GpuProgramCreatorsGL();
}
