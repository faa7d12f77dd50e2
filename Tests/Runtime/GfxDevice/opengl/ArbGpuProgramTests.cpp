// Assembly programs on llvmpipe: creation through the device's program factory, upload of prepared
// values, fog variants, the level-3.0 prefix and the shared fragment environment registers.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <cstring>

#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderProgram.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Tests/Support/Engine/LogCapture.h"

using gltest::ExpectPixel;

namespace
{
const char* const kColorFragment = "!!ARBfp1.0\nPARAM c = program.local[0];\nMOV result.color, c;\nEND\n";
const float kRed[4] = {1, 0, 0, 1};

class ArbProgramTest : public GLDeviceTest
{
protected:
    void Bind(Tintcraft::SubProgram* vertex, Tintcraft::SubProgram* fragment, const uint8_t* vertexValues, const uint8_t* fragmentValues)
    {
        Tintcraft::SubProgram* programs[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        programs[kShaderVertex] = vertex;
        programs[kShaderFragment] = fragment;
        buffers[kShaderVertex] = vertexValues;
        buffers[kShaderFragment] = fragmentValues;
        device->SetShadersThreadable(programs, buffers);
    }
    ShaderErrors errors;
};

ArbGpuProgram* Arb(Tintcraft::SubProgram& sub)
{
    return static_cast<ArbGpuProgram*>(sub.GetGpuProgram());
}
}

TEST_F(ArbProgramTest, FragmentProgramDrawsTheUploadedLocalParameter)
{
    Tintcraft::SubProgram sub(kColorFragment, errors, nullptr);
    ASSERT_NE(sub.GetGpuProgram(), nullptr);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported());
    EXPECT_EQ(Arb(sub)->GetImplType(), kShaderImplFragment);
    EXPECT_EQ(Arb(sub)->GetProgramLevel(), 2);
    sub.GetParams(0).AddVectorParam(0, 4, "_ArbTestColor", -1, nullptr);

    const float green[4] = {0, 1, 0, 1};
    Bind(nullptr, &sub, nullptr, reinterpret_cast<const uint8_t*>(green));
    EXPECT_TRUE(device->IsShaderActive(kShaderFragment));
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kRed);
    ExpectPixel(32, 32, {0, 255, 0, 255}, 0);
    Bind(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ArbProgramTest, VertexProgramTakesMatrixRowsFromColumnMajorValues)
{
    const char* text = "!!ARBvp1.0\nPARAM m[4] = { program.local[0..3] };\nDP4 result.position.x, m[0], vertex.position;\n"
                       "DP4 result.position.y, m[1], vertex.position;\nDP4 result.position.z, m[2], vertex.position;\n"
                       "DP4 result.position.w, m[3], vertex.position;\nMOV result.color, vertex.color;\nEND\n";
    Tintcraft::SubProgram sub(text, errors, nullptr);
    ASSERT_TRUE(sub.GetGpuProgram() != nullptr && sub.GetGpuProgram()->IsSupported());
    sub.GetParams(0).AddMatrixParam(0, "_ArbTestMatrix", 4, 4, -1, nullptr);
    // A count word, then the column-major matrix: translate x by +1, so a quad over the left half moves
    // to the right half.
    struct { int32_t count; float m[16]; } values = {16, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1}};
    Bind(&sub, nullptr, reinterpret_cast<const uint8_t*>(&values), nullptr);
    gltest::DrawQuad(*device, -1, -1, 0, 1, 0, kRed);
    ExpectPixel(48, 32, {255, 0, 0, 255}, 0);
    ExpectPixel(16, 32, {0, 0, 0, 0}, 0);
    Bind(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ArbProgramTest, LinearFogVariantIsPatchedInAndBuiltOnce)
{
    Tintcraft::SubProgram sub(kColorFragment, errors, nullptr);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported());
    sub.GetParams(0).AddVectorParam(0, 4, "_ArbTestColor", -1, nullptr);
    GfxFogParams fog = {kFogLinear, {0, 0, 1, 1}, 0.0f, 2.0f, 1.0f};
    device->EnableFog(fog);
    const float green[4] = {0, 1, 0, 1};
    Bind(nullptr, &sub, nullptr, reinterpret_cast<const uint8_t*>(green));
    const unsigned int variant = Arb(sub)->GetBuiltGLProgram(kFogLinear);
    ASSERT_NE(variant, 0u);
    EXPECT_NE(variant, Arb(sub)->GetBuiltGLProgram(kFogDisabled));
    EXPECT_EQ(Arb(sub)->GetGLProgram(kFogLinear), variant);
    gltest::DrawQuad(*device, -1, -1, 1, 1, -1.0f + 1e-3f, kRed);
    ExpectPixel(32, 32, {0, 128, 127, 255}, 2);
    device->DisableFog();
    Bind(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ArbProgramTest, ProgramWithItsOwnFogOptionFallsBackForEveryMode)
{
    Tintcraft::SubProgram sub("!!ARBfp1.0\nOPTION ARB_fog_exp;\nMOV result.color, fragment.color;\nEND\n", errors, nullptr);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported());
    ArbGpuProgram* program = Arb(sub);
    const unsigned int plain = program->GetGLProgram(kFogDisabled);
    for (FogMode fog : {kFogLinear, kFogExp, kFogExp2})
    {
        EXPECT_EQ(program->GetGLProgram(fog), plain);
        EXPECT_TRUE(program->HasFogFailed(fog));
        EXPECT_EQ(program->GetBuiltGLProgram(fog), 0u);
    }
}

TEST_F(ArbProgramTest, LevelThreePrefixNeedsShaderLevel30AndIsNotKept)
{
    const std::string text = std::string("3.0-") + kColorFragment;
    gGraphicsCaps.shaderLevel = 20;
    Tintcraft::SubProgram low(text, errors, nullptr);
    ASSERT_NE(low.GetGpuProgram(), nullptr);
    EXPECT_FALSE(low.GetGpuProgram()->IsSupported());

    gGraphicsCaps.shaderLevel = 30;
    Tintcraft::SubProgram high(text, errors, nullptr);
    ASSERT_TRUE(high.GetGpuProgram()->IsSupported());
    EXPECT_EQ(Arb(high)->GetProgramLevel(), 3);
    EXPECT_EQ(Arb(high)->GetSourceText(), kColorFragment);
}

TEST_F(ArbProgramTest, RejectedTextIsReportedAndUnsupported)
{
    LogCapture log(LogCapture::kConsoleLines);
    Tintcraft::SubProgram sub("!!ARBfp1.0\nMOV result.color, nonsense;\nEND\n", errors, nullptr);
    ASSERT_NE(sub.GetGpuProgram(), nullptr);
    EXPECT_FALSE(sub.GetGpuProgram()->IsSupported());
    EXPECT_TRUE(log.Contains("ARB shader compile error: ")) << (log.Messages().empty() ? "" : log.Messages()[0]);
    EXPECT_EQ(Arb(sub)->GetBuiltGLProgram(kFogDisabled), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ArbProgramTest, PrecisionHintOnTheLastLineIsRemovedWhenBuggy)
{
    gGraphicsCaps.gl.buggyPrecisionHint = true;
    Tintcraft::SubProgram sub("!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\nOPTION ARB_precision_hint_fastest", errors, nullptr);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported());
    EXPECT_EQ(Arb(sub)->GetSourceText(), "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n");
}

TEST_F(ArbProgramTest, EnvironmentRegistersSkipRepeatedValuesUntilInvalidated)
{
    const float a[4] = {1, 2, 3, 4};
    const float b[4] = {5, 6, 7, 8};
    float read[4] = {0, 0, 0, 0};
    InvalidateFPParamCacheGL();
    SetFragmentEnvParamCachedGL(5, a);
    // Changed behind the cache's back: an equal cached value is not sent again.
    NERINGL_glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 5, b);
    SetFragmentEnvParamCachedGL(5, a);
    NERINGL_glGetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 5, read);
    EXPECT_EQ(read[0], 5.0f);
    InvalidateFPParamCacheGL();
    SetFragmentEnvParamCachedGL(5, a);
    NERINGL_glGetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 5, read);
    EXPECT_EQ(read[0], 1.0f);
}

TEST_F(ArbProgramTest, EnvironmentMatrixUploadsOnlyItsRowsAndForgetsThem)
{
    gGraphicsCaps.gl.useProgramEnvParams = true;
    Tintcraft::SubProgram sub("!!ARBfp1.0\nPARAM c = program.local[7];\nMOV result.color, c;\nEND\n", errors, nullptr);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported());
    EXPECT_NE(Arb(sub)->GetSourceText().find("program.env[7]"), std::string::npos);
    GpuProgramParameters& params = sub.GetParams(0);
    params.AddVectorParam(7, 4, "_ArbTestVector", -1, nullptr);
    params.AddMatrixParam(4, "_ArbTestRows", 3, 4, -1, nullptr);
    // Sorted by name: the vector's name was interned first.
    ASSERT_LT(Tintcraft::FastPropertyName("_ArbTestVector").index, Tintcraft::FastPropertyName("_ArbTestRows").index);
    struct { float vector[4]; int32_t count; float matrix[16]; } values = {{0.25f, 0.5f, 0.75f, 1.0f}, 16, {}};
    for (int i = 0; i < 16; ++i)
        values.matrix[i] = float(i);
    InvalidateFPParamCacheGL();
    Bind(nullptr, &sub, nullptr, reinterpret_cast<const uint8_t*>(&values));
    float read[4];
    NERINGL_glGetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 5, read);
    EXPECT_EQ(read[0], 1.0f);  // row 1: elements 1, 5, 9, 13
    EXPECT_EQ(read[3], 13.0f);
    NERINGL_glGetProgramEnvParameterfvARB(GL_FRAGMENT_PROGRAM_ARB, 7, read);
    EXPECT_EQ(read[0], 0.25f);  // the vector after the three rows is left alone
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kRed);
    ExpectPixel(32, 32, {64, 128, 191, 255}, 1);
    Bind(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ArbProgramTest, PerDrawWorldMatrixIsFoundAmongTheParameters)
{
    const char* text = "!!ARBvp1.0\nPARAM m[4] = { program.local[0..3] };\nDP4 result.position.x, m[0], vertex.position;\n"
                       "DP4 result.position.y, m[1], vertex.position;\nDP4 result.position.z, m[2], vertex.position;\n"
                       "DP4 result.position.w, m[3], vertex.position;\nMOV result.color, vertex.color;\nEND\n";
    Tintcraft::SubProgram sub(text, errors, nullptr);
    ASSERT_TRUE(sub.GetGpuProgram()->IsSupported());
    sub.GetParams(0).AddMatrixParam(0, "_Object2World", 4, 4, -1, nullptr);
    sub.GetParams(0).MakeReady();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Bind(&sub, nullptr, reinterpret_cast<const uint8_t*>(identity), nullptr);
    EXPECT_EQ(device->GetBuiltinParamIndices(kShaderVertex).mat[kShaderInstanceMatM].gpuIndex, 0);
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = 1.0f;
    device->SetWorldMatrix(world.GetPtr());
    gltest::DrawQuad(*device, -1, -1, 0, 1, 0, kRed);
    ExpectPixel(48, 32, {255, 0, 0, 255}, 0);
    ExpectPixel(16, 32, {0, 0, 0, 0}, 0);
    Bind(nullptr, nullptr, nullptr, nullptr);
}
