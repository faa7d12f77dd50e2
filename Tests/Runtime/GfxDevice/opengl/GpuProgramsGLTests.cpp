// Choosing a device program by the leading tag of its text.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <string>
#include <vector>

#include "External/tintcraft/Library/ShaderErrors.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
const std::string kArbVertex = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
const std::string kArbFragment = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
const std::string kGlsl = "#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n"
                          "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";

// The kind of program made and the text it kept, "" for none.
std::string Describe(const GpuProgram* program)
{
    if (program == nullptr)
        return "";
    std::string kind = "other:";
    std::string text;
    if (const ArbGpuProgram* arb = dynamic_cast<const ArbGpuProgram*>(program))
    {
        kind = arb->GetImplType() == kShaderImplVertex ? "arb-vertex:" : arb->GetImplType() == kShaderImplFragment ? "arb-fragment:" : "arb-other:";
        text = arb->GetSourceText();
    }
    else if (const GlslGpuProgram* glsl = dynamic_cast<const GlslGpuProgram*>(program))
    {
        kind = glsl->GetImplType() == kShaderImplBoth ? "glsl:" : "glsl-other:";
        text = glsl->GetSourceText();
    }
    return kind + text + (program->IsSupported() ? "" : " (unsupported)");
}

class GpuProgramsGL : public GLDeviceTest
{
};
}

TEST_F(GpuProgramsGL, EveryTextPrefixMakesItsProgramOrItsReport)
{
    // The level-3.0 prefix needs shader level 30; the program keeps its text without the prefix.
    gGraphicsCaps.shaderLevel = 30;
    struct Case
    {
        std::string text;
        std::string program;  // what Describe gives, "" for none
        std::string error;    // in the error set, "" for none
        std::string console;  // the one line logged, "" for none
    };
    std::vector<Case> cases = {
        {kArbVertex, "arb-vertex:" + kArbVertex, "", ""},
        {"3.0-" + kArbVertex, "arb-vertex:" + kArbVertex, "", ""},
        {kArbFragment, "arb-fragment:" + kArbFragment, "", ""},
        {"3.0-" + kArbFragment, "arb-fragment:" + kArbFragment, "", ""},
        {"!!GLSL" + kGlsl, "glsl:" + kGlsl, "", ""},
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
        ShaderErrors errors;
        LogCapture log(LogCapture::kConsoleLines);
        GpuProgram* program = CreateGpuProgramGL(nullptr, c.text, errors, nullptr);
        EXPECT_EQ(Describe(program), c.program);
        if (program != nullptr)
            NERIN_DELETE(program, kMemShader);
        // An error of the text goes to the shader's error set: no line, an error, not a program error.
        std::vector<std::string> messages;
        for (const ShaderErrors::ShaderError& e : errors.GetErrors())
        {
            messages.push_back(e.message);
            EXPECT_EQ(e.line, -1);
            EXPECT_FALSE(e.warning);
            EXPECT_FALSE(e.programError);
        }
        const std::vector<std::string> expectedErrors = !c.error.empty() ? std::vector<std::string>{c.error} : std::vector<std::string>{};
        EXPECT_EQ(messages, expectedErrors);
        const std::vector<std::string> expectedConsole = !c.console.empty() ? std::vector<std::string>{c.console} : std::vector<std::string>{};
        EXPECT_EQ(log.Messages(), expectedConsole);
    }
}
