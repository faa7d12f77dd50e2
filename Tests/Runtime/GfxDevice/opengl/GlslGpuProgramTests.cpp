// GLSL programs on llvmpipe: uniforms and attributes read into the sub-program's tables, value and
// texture uploads, fog variants and their fall-back, and error reporting.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <EGL/egl.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderProgram.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/GfxDevice/opengl/GlslGpuProgram.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"

using gltest::ExpectPixel;

namespace
{
const float kRed[4] = {1, 0, 0, 1};

const char* const kColorProgram = "#ifdef VERTEX\n"
                                  "void main() {\n"
                                  "  gl_Position = gl_Vertex;\n"
                                  "}\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "uniform vec4 _GlslTestColor;\n"
                                  "void main() {\n"
                                  "  gl_FragColor = _GlslTestColor;\n"
                                  "}\n"
                                  "#endif\n";

class GlslProgramTest : public GLDeviceTest
{
protected:
    void Bind(Tintcraft::SubProgram* program, const uint8_t* values)
    {
        Tintcraft::SubProgram* programs[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        programs[kShaderVertex] = program;
        buffers[kShaderVertex] = values;
        device->SetShadersThreadable(programs, buffers);
    }
    static GlslGpuProgram* Glsl(Tintcraft::SubProgram& sub) { return static_cast<GlslGpuProgram*>(sub.GetGpuProgram()); }
    ShaderErrors errors;
};
}

TEST_F(GlslProgramTest, UniformVectorDrawsTheUploadedValue)
{
    Tintcraft::SubProgram sub(std::string("!!GLSL") + kColorProgram, errors, nullptr);
    ASSERT_NE(sub.GetGpuProgram(), nullptr);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported()) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
    EXPECT_EQ(Glsl(sub)->GetImplType(), kShaderImplBoth);
    const GpuProgramParameters& params = sub.GetParams(0);
    ASSERT_EQ(params.GetValueParams().size(), 1u);
    EXPECT_STREQ(params.GetValueParams()[0].m_Name.GetName(), "_GlslTestColor");
    EXPECT_EQ(params.GetValueParams()[0].m_RowCount, 1);
    EXPECT_EQ(params.GetValueParams()[0].m_ColCount, 4);

    const float yellow[4] = {1, 1, 0, 1};
    Bind(&sub, reinterpret_cast<const uint8_t*>(yellow));
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kRed);
    ExpectPixel(32, 32, {255, 255, 0, 255}, 0);
    Bind(nullptr, nullptr);
}

TEST_F(GlslProgramTest, ArraysRegisterOneEntryPerElementAtConsecutiveLocations)
{
    const char* text = "#ifdef VERTEX\n"
                       "uniform vec4 w[12];\n"
                       "uniform float single[1];\n"
                       "uniform mat4 _Object2World;\n"
                       "uniform mat4 _GlslTestMatrix;\n"
                       "uniform sampler2D _GlslTestTex;\n"
                       "void main() {\n"
                       "  vec4 sum = vec4(0.0);\n"
                       "  for (int i = 0; i < 12; ++i) sum += w[i];\n"
                       "  gl_Position = _GlslTestMatrix * _Object2World * gl_Vertex + sum * single[0] + texture2DLod(_GlslTestTex, vec2(0.0), 0.0);\n"
                       "}\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "void main() { gl_FragColor = vec4(1.0); }\n"
                       "#endif\n";
    PropertyNamesSet names;
    Tintcraft::SubProgram sub(std::string("!!GLSL") + text, errors, &names);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported()) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
    const GpuProgramParameters& params = sub.GetParams(0);

    std::set<std::string> vectorNames;
    std::vector<const GpuProgramParameters::ValueParameter*> matrices;
    int w0 = -1;
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
    {
        if (p.m_RowCount != 1)
        {
            matrices.push_back(&p);
            continue;
        }
        vectorNames.insert(p.m_Name.GetName());
        if (std::string(p.m_Name.GetName()) == "w0")
            w0 = p.m_Index;
    }
    std::set<std::string> expected = {"single0"};
    for (int i = 0; i < 12; ++i)
        expected.insert("w" + std::to_string(i));
    EXPECT_EQ(vectorNames, expected);
    for (const GpuProgramParameters::ValueParameter& p : params.GetValueParams())
    {
        const std::string name = p.m_Name.GetName();
        if (name[0] == 'w')
        {
            EXPECT_EQ(p.m_Index, w0 + std::stoi(name.substr(1))) << name;
        }
    }
    // The per-draw matrix goes to the built-in indices, not to the value table.
    ASSERT_EQ(matrices.size(), 1u);
    EXPECT_STREQ(matrices[0]->m_Name.GetName(), "_GlslTestMatrix");
    EXPECT_GE(Glsl(sub)->GetBuiltinParamIndices(sub, kFogDisabled)->mat[kShaderInstanceMatM].gpuIndex, 0);
    ASSERT_EQ(params.GetTextureParams().size(), 1u);
    EXPECT_EQ(params.GetTextureParams()[0].m_Dim, kTexDim2D);
    EXPECT_EQ(params.GetTextureParams()[0].m_SamplerIndex, -1);
    EXPECT_TRUE(names.Contains(Tintcraft::FastPropertyName("w11")));
    EXPECT_TRUE(names.Contains(Tintcraft::FastPropertyName("_GlslTestTex")));
}

TEST_F(GlslProgramTest, AttributesBindChannelsToVertexComponents)
{
    const char* text = "#ifdef VERTEX\n"
                       "attribute vec4 TANGENT;\n"
                       "varying vec4 c;\n"
                       "void main() {\n"
                       "  gl_Position = gl_Vertex + TANGENT;\n"
                       "  c = gl_Color + vec4(gl_Normal, 0.0) + gl_MultiTexCoord0 + gl_MultiTexCoord1;\n"
                       "}\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "varying vec4 c;\n"
                       "void main() { gl_FragColor = c; }\n"
                       "#endif\n";
    Tintcraft::SubProgram sub(std::string("!!GLSL") + text, errors, nullptr);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported()) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
    const ChannelAssigns& channels = sub.GetChannels();
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompColor), kShaderChannelColor);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompNormal), kShaderChannelNormal);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord0);
    EXPECT_EQ(channels.GetSourceForTarget(VertexComponent(kVertexCompTexCoord0 + 1)), kShaderChannelTexCoord1);
    const GLint location = NERINGL_glGetAttribLocationARB(Glsl(sub)->GetBuiltGLProgram(0), "TANGENT");
    ASSERT_GE(location, 0);
    EXPECT_EQ(channels.GetSourceForTarget(VertexComponent(kVertexCompAttrib0 + location)), kShaderChannelTangent);
}

TEST_F(GlslProgramTest, LinearFogVariantBlendsTowardsTheFogColour)
{
    Tintcraft::SubProgram sub(std::string("!!GLSL") + kColorProgram, errors, nullptr);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported());
    GfxFogParams fog = {kFogLinear, {0, 0, 1, 1}, 0.0f, 2.0f, 1.0f};
    device->EnableFog(fog);
    // The variant's own table is filled when it is first built; values are prepared from it afterwards.
    EXPECT_NE(Glsl(sub)->GetGLProgram(kFogLinear), Glsl(sub)->GetGLProgram(kFogDisabled));
    ASSERT_EQ(sub.GetParams(kFogLinear).GetValueParams().size(), 1u);
    const float green[4] = {0, 1, 0, 1};
    Bind(&sub, reinterpret_cast<const uint8_t*>(green));
    // Clip-space depth 1 with start 0 and end 2: half-way into the fog.
    gltest::DrawQuad(*device, -1, -1, 1, 1, 1.0f - 1e-3f, kRed);
    ExpectPixel(32, 32, {0, 128, 127, 255}, 2);
    device->DisableFog();
    Bind(nullptr, nullptr);
}

TEST_F(GlslProgramTest, VersionedProgramsCompileAndGetTheirFogVariant)
{
    const std::string inBlock = "#ifdef VERTEX\n#version %\nvoid main() {\n  gl_Position = gl_Vertex;\n}\n#endif\n"
                                "#ifdef FRAGMENT\n#version %\nuniform vec4 _GlslTestColor;\nvoid main() {\n  gl_FragColor = _GlslTestColor;\n}\n#endif\n";
    auto withVersion = [&](const char* version) {
        std::string text = inBlock;
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%'))
            text.replace(at, 1, version);
        return text;
    };
    const std::string cases[] = {
        std::string("#version 120\n") + kColorProgram,
        std::string("// leading comment\n#version 130\n") + kColorProgram,
        withVersion("130"),
        withVersion("150 compatibility"),  // the fog patch declares the varying with out and in
    };
    const float green[4] = {0, 1, 0, 1};
    for (const std::string& text : cases)
    {
        SCOPED_TRACE(text);
        errors = ShaderErrors();
        Tintcraft::SubProgram sub("!!GLSL" + text, errors, nullptr);
        ASSERT_TRUE(sub.GetGpuProgram()->IsSupported()) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
        Bind(&sub, reinterpret_cast<const uint8_t*>(green));
        gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kRed);
        ExpectPixel(32, 32, {0, 255, 0, 255}, 0);

        GfxFogParams fog = {kFogLinear, {0, 0, 1, 1}, 0.0f, 2.0f, 1.0f};
        device->EnableFog(fog);
        EXPECT_NE(Glsl(sub)->GetGLProgram(kFogLinear), Glsl(sub)->GetGLProgram(kFogDisabled));
        EXPECT_FALSE(Glsl(sub)->HasFogFailed(kFogLinear));
        Bind(&sub, reinterpret_cast<const uint8_t*>(green));
        gltest::DrawQuad(*device, -1, -1, 1, 1, 1.0f - 1e-3f, kRed);
        ExpectPixel(32, 32, {0, 128, 127, 255}, 2);
        device->DisableFog();
        Bind(nullptr, nullptr);
    }
}

TEST_F(GlslProgramTest, UnpatchableTextFallsBackWithItsValues)
{
    // The fragment stage is selected by another directive than the patch looks for.
    const char* text = "#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n#if defined(FRAGMENT)\nuniform vec4 _GlslTestColor;\n"
                       "void main() { gl_FragColor = _GlslTestColor; }\n#endif\n";
    Tintcraft::SubProgram sub(std::string("!!GLSL") + text, errors, nullptr);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported()) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
    GfxFogParams fog = {kFogExp, {0, 0, 1, 1}, 0.0f, 2.0f, 1.0f};
    device->EnableFog(fog);
    EXPECT_EQ(Glsl(sub)->GetGLProgram(kFogExp), Glsl(sub)->GetGLProgram(kFogDisabled));
    EXPECT_TRUE(Glsl(sub)->HasFogFailed(kFogExp));
    ASSERT_EQ(sub.GetParams(kFogExp).GetValueParams().size(), 1u);
    const float white[4] = {1, 1, 1, 1};
    Bind(&sub, reinterpret_cast<const uint8_t*>(white));
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0.5f, kRed);
    ExpectPixel(32, 32, {255, 255, 255, 255}, 0);
    device->DisableFog();
    Bind(nullptr, nullptr);
}

TEST_F(GlslProgramTest, CompileErrorsGoToTheErrorSetAndMarkUnsupported)
{
    const char* text = "#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = oops; }\n#endif\n";
    Tintcraft::SubProgram sub(std::string("!!GLSL") + text, errors, nullptr);
    ASSERT_NE(sub.GetGpuProgram(), nullptr);
    EXPECT_FALSE(sub.GetGpuProgram()->IsSupported());
    ASSERT_EQ(errors.GetCount(), 1u);
    EXPECT_EQ(errors.GetErrors().begin()->message.rfind("GLSL Error in Fragment Shader: ", 0), 0u);
    EXPECT_TRUE(Glsl(sub)->GetSourceText().empty());
}

TEST_F(GlslProgramTest, EmptySourceBuildsNothingAndStaysSupported)
{
    Tintcraft::SubProgram sub("!!GLSL", errors, nullptr);
    ASSERT_NE(sub.GetGpuProgram(), nullptr);
    EXPECT_TRUE(sub.GetGpuProgram()->IsSupported());
    for (int fog = 0; fog < kFogModeCount; ++fog)
        EXPECT_EQ(Glsl(sub)->GetBuiltGLProgram(fog), 0u);
    EXPECT_TRUE(errors.IsEmpty());
}

TEST_F(GlslProgramTest, TooManySamplersMarkUnsupportedWithoutMessage)
{
    gGraphicsCaps.maxTexImageUnits = 1;
    const char* text = "#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n#ifdef FRAGMENT\nuniform sampler2D a;\nuniform sampler2D b;\n"
                       "void main() { gl_FragColor = texture2D(a, vec2(0.0)) + texture2D(b, vec2(0.0)); }\n#endif\n";
    Tintcraft::SubProgram sub(std::string("!!GLSL") + text, errors, nullptr);
    EXPECT_FALSE(sub.GetGpuProgram()->IsSupported());
    EXPECT_TRUE(errors.IsEmpty());
}

TEST_F(GlslProgramTest, SamplersAreNumberedInTableOrderAndBound)
{
    const char* text = "#ifdef VERTEX\nvoid main() { gl_Position = gl_Vertex; }\n#endif\n#ifdef FRAGMENT\n"
                       "uniform sampler2D _GlslTestA;\nuniform sampler2D _GlslTestB;\n"
                       "void main() { gl_FragColor = texture2D(_GlslTestA, vec2(0.5)) + texture2D(_GlslTestB, vec2(0.5)); }\n#endif\n";
    Tintcraft::SubProgram sub(std::string("!!GLSL") + text, errors, nullptr);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported()) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
    const GpuProgramParameters::TextureParameterArray& textures = sub.GetParams(0).GetTextureParams();
    ASSERT_EQ(textures.size(), 2u);

    // One red and one blue 1x1 texture, in the order of the table.
    const uint8_t texels[2][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    Tintcraft::TexEnvData data[2];
    TextureID ids[2];
    for (int i = 0; i < 2; ++i)
    {
        ids[i] = device->CreateTextureID();
        UploadTexture2DGL(ids[i], kTexDim2D, texels[i], 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
        device->SetTextureParams(ids[i], kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
        std::memset(&data[i], 0, sizeof(data[i]));
        data[i].textureID = ids[i];
        data[i].flags = uint16_t(int(kTexDim2D) | int(Tintcraft::kTexEnvFlagIdentity));
    }
    Bind(&sub, reinterpret_cast<const uint8_t*>(data));
    auto getUniform = reinterpret_cast<PFNGLGETUNIFORMIVARBPROC>(eglGetProcAddress("glGetUniformivARB"));
    ASSERT_NE(getUniform, nullptr);
    GLint unit = -1;
    getUniform(Glsl(sub)->GetBuiltGLProgram(0), textures[1].m_Index, &unit);
    EXPECT_EQ(unit, 1);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kRed);
    ExpectPixel(32, 32, {255, 0, 255, 255}, 0);
    Bind(nullptr, nullptr);
    for (TextureID id : ids)
        device->DeleteTexture(id);
}
