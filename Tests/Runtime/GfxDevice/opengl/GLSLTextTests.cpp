// Program-text routines: GLSL version directives, array uniforms, the GLSL and assembly fog patches,
// and the formatting of GLSL driver logs. Expected texts are written out in full.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "External/tintcraft/Library/ShaderErrors.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/Utilities/GLSLUtilities.h"

// llvmpipe's worker threads make the leak tracer crash at process exit, and the driver keeps a few
// bytes of its own; leaks are not what this binary checks.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

TEST(GLSLText, VersionDirectives)
{
    const struct { const char* text; size_t start; int expected; } cases[] = {
        {"#version 150\n", 0, 150},
        {"  \t\n# version   120\nvoid main", 0, 120},
        {"xx#version 130", 2, 130},
        {"#versio 150", 0, 0},
        {"void main() {}", 0, 0},
        {"#version\n", 0, 0},
        {"", 0, 0},
        {"#define X\n", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseGLSLVersion(c.text, c.start), c.expected) << c.text;
}

TEST(GLSLText, StageDefineFollowsTheVersionDirective)
{
    const struct { const char* source; const char* stage; const char* expected; } cases[] = {
        {"void main() {}\n", "VERTEX", "#define VERTEX\nvoid main() {}\n"},
        {"#version 120\nvoid main() {}\n", "FRAGMENT", "#version 120\n#define FRAGMENT\nvoid main() {}\n"},
        {"// note\n/* a\n b */ # version 130\r\n\r\nX", "VERTEX", "// note\n/* a\n b */ # version 130\r\n#define VERTEX\n\r\nX"},
        {"#version 130", "VERTEX", "#version 130\n#define VERTEX\n"},
        {"#versionX\n", "VERTEX", "#define VERTEX\n#versionX\n"},
        {"int x;\n#version 120\n", "VERTEX", "#define VERTEX\nint x;\n#version 120\n"},
        {"/* open\n#version 120\n", "VERTEX", "#define VERTEX\n/* open\n#version 120\n"},
        // Inside the stage's own block the directive moves to the front and leaves its line empty.
        {"#ifdef VERTEX\n#version 150\nA\n#endif\n#ifdef FRAGMENT\n#version 150\nB\n#endif\n", "VERTEX",
         "#version 150\n#define VERTEX\n#ifdef VERTEX\n\nA\n#endif\n#ifdef FRAGMENT\n#version 150\nB\n#endif\n"},
        {"#ifdef VERTEX\n#version 150\nA\n#endif\n#ifdef FRAGMENT\r\n  #version 130\r\nB\n#endif\n", "FRAGMENT",
         "#version 130\n#define FRAGMENT\n#ifdef VERTEX\n#version 150\nA\n#endif\n#ifdef FRAGMENT\r\n  \r\nB\n#endif\n"},
        {"#ifdef VERTEX\nA\n#version 150\n#endif\n", "VERTEX", "#define VERTEX\n#ifdef VERTEX\nA\n#version 150\n#endif\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeGLSLStageSource(c.source, c.stage), c.expected) << c.source;
}

TEST(GLSLText, ArrayUniforms)
{
    const struct { const char* name; int count; bool array; bool endsWithZero; } cases[] = {
        {"w[0]", 12, true, true}, {"c", 3, true, false}, {"x[0]", 1, true, true},
        {"[0]", 1, false, false}, {"color", 1, false, false}, {"m[1]", 1, false, false},
    };
    for (const auto& c : cases)
    {
        bool endsWithZero = !c.endsWithZero;
        EXPECT_EQ(IsShaderParameterArray(c.name, std::strlen(c.name), c.count, &endsWithZero), c.array) << c.name;
        EXPECT_EQ(endsWithZero, c.endsWithZero) << c.name;
    }
}

namespace
{
const char* const kCombined = "#ifdef VERTEX\n"
                              "void main() {\n"
                              "  gl_Position = ftransform();\n"
                              "}\n"
                              "#endif\n"
                              "#ifdef FRAGMENT\n"
                              "void main() {\n"
                              "  gl_FragColor = vec4(1.0);\n"
                              "}\n"
                              "#endif\n";
}

TEST(GLSLText, LinearFogPatchInsertsVaryingUniformsAndBlend)
{
    std::string text = kCombined;
    ASSERT_TRUE(PatchShaderFogGLSL(text, 1));
    const std::string expected = "#ifdef VERTEX\n"
                                 "uniform vec4 _nerin_FogColor; uniform vec4 _nerin_FogParams;\n"
                                 "varying float _nerin_FogVar;\n"
                                 "void main() {\n"
                                 "  gl_Position = ftransform();\n"
                                 "_nerin_FogVar = gl_Position.z;\n"
                                 "}\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "uniform vec4 _nerin_FogColor; uniform vec4 _nerin_FogParams;\n"
                                 "varying float _nerin_FogVar;\n"
                                 "void main() {\n"
                                 "  gl_FragColor = vec4(1.0);\n"
                                 "  float _patchFog = clamp (_nerin_FogParams.z * _nerin_FogVar + _nerin_FogParams.w, 0.0, 1.0);\n"
                                 "  gl_FragColor.rgb = mix (_nerin_FogColor.rgb, gl_FragColor.rgb, _patchFog);\n"
                                 "}\n"
                                 "#endif\n";
    EXPECT_EQ(text, expected);
}

TEST(GLSLText, FogPatchFollowsTheVersionAndTheOutput)
{
    std::string text = "#ifdef VERTEX\n#version 150\nvoid main() { gl_Position = vec4(0.0);\n}\n#endif\n"
                       "#ifdef FRAGMENT\n#version 150\nvoid main() { gl_FragData[0] = vec4(1.0);\n gl_FragColor = vec4(0.0);\n}\n#endif\n";
    ASSERT_TRUE(PatchShaderFogGLSL(text, 3));
    EXPECT_NE(text.find("#version 150\nuniform vec4 _nerin_FogColor; uniform vec4 _nerin_FogParams;\nout float _nerin_FogVar;\n"), std::string::npos);
    EXPECT_NE(text.find("#version 150\nuniform vec4 _nerin_FogColor; uniform vec4 _nerin_FogParams;\nin float _nerin_FogVar;\n"), std::string::npos);
    EXPECT_NE(text.find("gl_FragData[0] = vec4(1.0);\n  float _patchFog = _nerin_FogParams.x * _nerin_FogVar;\n"
                        "  _patchFog = _patchFog * _patchFog;\n  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n"
                        "  gl_FragData[0].rgb = mix (_nerin_FogColor.rgb, gl_FragData[0].rgb, _patchFog);\n gl_FragColor"),
              std::string::npos)
        << text;
}

TEST(GLSLText, FogPatchFailsOnTextsOfAnotherShape)
{
    const char* const cases[] = {
        "void main() { gl_Position = vec4(0.0); }",                                     // no stage markers
        "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0);",                        // gl_Position ends the text
        "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n",            // no fragment stage
        "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n#ifdef FRAGMENT\nvoid main() { discard; }\n#endif\n",
    };
    for (const char* c : cases)
    {
        std::string text = c;
        EXPECT_FALSE(PatchShaderFogGLSL(text, 1)) << c;
    }
    std::string unknownMode = kCombined;
    EXPECT_TRUE(PatchShaderFogGLSL(unknownMode, 7));
    EXPECT_EQ(unknownMode.find("_patchFog"), std::string::npos);
}

TEST(GLSLText, DriverLogLineNumbers)
{
    const struct { const char* log; int type; int line; const char* message; } cases[] = {
        {"0(17) : error C0000: syntax error", 1, 17, "GLSL Error in Fragment Shader: 0(17) : error C0000: syntax error"},
        {"no parentheses here", 0, 0, "GLSL Error in Vertex Shader: no parentheses here"},
        {"closing) before (opening", 0, 0, "GLSL Error in Vertex Shader: closing) before (opening"},
        {"error (3) while linking", 2, 0, "GLSL Error while linking: error (3) while linking"},
    };
    for (const auto& c : cases)
    {
        ShaderErrors errors;
        OutputGLSLShaderError(c.log, c.type, errors);
        ASSERT_EQ(errors.GetCount(), 1u);
        const ShaderErrors::ShaderError& e = *errors.GetErrors().begin();
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.line, c.line) << c.log;
        EXPECT_FALSE(e.warning);
        EXPECT_FALSE(e.programError);
    }
}

TEST(ArbText, FragmentFogOptionGoesBeforeTheFirstInstructionLine)
{
    std::string text = "!!ARBfp1.0\r\n\r\nMOV result.color, fragment.color;\nEND\n";
    ASSERT_TRUE(PatchPixelShaderFogARB(text, kFogLinear));
    EXPECT_EQ(text, "!!ARBfp1.0\r\n\r\nOPTION ARB_fog_linear;\nMOV result.color, fragment.color;\nEND\n");

    std::string fogged = "!!ARBfp1.0\nOPTION ARB_fog_exp;\nEND\n";
    EXPECT_FALSE(PatchPixelShaderFogARB(fogged, kFogExp2));
    std::string vertex = "!!ARBvp1.0\nEND\n";
    EXPECT_FALSE(PatchPixelShaderFogARB(vertex, kFogLinear));
    std::string headerOnly = "!!ARBfp1.0\n";
    EXPECT_FALSE(PatchPixelShaderFogARB(headerOnly, kFogLinear));
}

TEST(ArbText, VertexFogCoordinateCopiesTheClipDepth)
{
    const struct { const char* text; const char* expected; } cases[] = {
        {"!!ARBvp1.0\nDP4 result.position.z, m[2], v;\nEND\n",
         "!!ARBvp1.0\nDP4 result.position.z, m[2], v;\nDP4 result.fogcoord, m[2], v;\nEND\n"},
        {"!!ARBvp1.0\nMOV result.position, r0;\nEND\n", "!!ARBvp1.0\nMOV result.position, r0;\nMOV result.fogcoord, r0.z;\nEND\n"},
    };
    for (const auto& c : cases)
    {
        std::string text = c.text;
        ASSERT_TRUE(PatchVertexShaderFogARB(text)) << c.text;
        EXPECT_EQ(text, c.expected);
    }
    std::string hasFog = "!!ARBvp1.0\nMOV result.position, r0;\nMOV result.fogcoord, r0.z;\nEND\n";
    EXPECT_FALSE(PatchVertexShaderFogARB(hasFog));
    std::string noPosition = "!!ARBvp1.0\nMOV result.color, r0;\nEND\n";
    EXPECT_FALSE(PatchVertexShaderFogARB(noPosition));
}

TEST(ArbText, ReplaceStringGoesOnAfterEachReplacement)
{
    std::string text = "program.local[0] program.local[1]";
    replace_string(text, "program.local", "program.env");
    EXPECT_EQ(text, "program.env[0] program.env[1]");
    std::string growing = "aa";
    replace_string(growing, "a", "aa");
    EXPECT_EQ(growing, "aaaa");
    std::string unchanged = "abc";
    replace_string(unchanged, "", "x");
    EXPECT_EQ(unchanged, "abc");
    std::string fromStart = "a-a-a";
    replace_string(fromStart, "a", "b", 1);
    EXPECT_EQ(fromStart, "a-b-b");
}
