// Texture combiners on llvmpipe: combiner words drawn through a textured quad and compared with the
// expression they encode, the support rule by capability, and creation limits.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <cstring>

#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"

using gltest::ExpectPixel;

namespace
{
enum { kSrcPrevious = 0, kSrcTexture = 1, kSrcConstant = 2, kSrcPrimary = 3 };
enum { kOpColor = 0, kOpAlpha = 1, kOpOneMinusColor = 2, kOpOneMinusAlpha = 3 };

uint32_t TwoArgs(int func, int srcA, int opA, int srcB, int opB, int scale = 1)
{
    return uint32_t(srcA) | uint32_t(opA) << 2 | uint32_t(func) << 8 | uint32_t(srcB) << 16 | uint32_t(opB) << 18 | uint32_t(scale) << 24;
}

uint32_t ThreeArgs(int kind, int srcA, int srcB, int srcC, int opC)
{
    return uint32_t(srcA) | 0x8000u | uint32_t(srcC) << 8 | uint32_t(opC) << 11 | uint32_t(kind) << 13 | uint32_t(srcB) << 16 | 1u << 24;
}

class CombinerTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        // A 1x1 texture of (64, 128, 192, 255).
        m_Texture = device->CreateTextureID();
        const uint8_t texel[4] = {64, 128, 192, 255};
        UploadTexture2DGL(m_Texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
        device->SetTextureParams(m_Texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
    }
    void TearDown() override
    {
        device->SetTextureCombinersThreadable(TextureCombinersHandle(), nullptr, nullptr);
        device->DeleteTexture(m_Texture);
        GLDeviceTest::TearDown();
    }
    // Draws a quad of vertex colour (255, 0, 0, 128) through one stage with the given words.
    void DrawStage(uint32_t color, uint32_t alpha, const Vector4f& constant)
    {
        Tintcraft::TextureBinding binding;
        binding.colorCombiner = int(color);
        binding.alphaCombiner = int(alpha);
        TextureCombinersHandle handle = device->CreateTextureCombiners(1, &binding, nullptr, false, false);
        ASSERT_TRUE(handle.IsValid());
        Tintcraft::TexEnvData data;
        std::memset(&data, 0, sizeof(data));
        data.textureID = m_Texture;
        data.flags = uint16_t(int(kTexDim2D) | int(Tintcraft::kTexEnvFlagIdentity));
        Matrix4x4f identity;
        identity.SetIdentity();
        std::memcpy(data.matrix, identity.GetPtr(), sizeof(data.matrix));
        device->SetTextureCombinersThreadable(handle, &data, &constant);
        const float vertexColor[4] = {1, 0, 0, 128.0f / 255.0f};
        gltest::DrawQuad(*device, -1, -1, 1, 1, 0, vertexColor);
        device->DeleteTextureCombiners(handle);
        EXPECT_FALSE(handle.IsValid());
    }
    TextureID m_Texture = 0;
};
}

TEST_F(CombinerTest, WordsRenderTheirExpressions)
{
    const Vector4f constant(0.5f, 0.25f, 1.0f, 0.25f);
    const uint32_t alphaReplacePrimary = TwoArgs(0, 0, kOpAlpha, kSrcPrimary, kOpAlpha);
    const struct { const char* what; uint32_t color; gltest::Pixel expected; } cases[] = {
        {"replace by constant", TwoArgs(0, 0, 0, kSrcConstant, kOpColor), {128, 64, 255, 128}},
        {"texture times primary", TwoArgs(1, kSrcTexture, kOpColor, kSrcPrimary, kOpColor), {64, 0, 0, 128}},
        {"texture plus constant", TwoArgs(2, kSrcConstant, kOpColor, kSrcTexture, kOpColor), {191, 191, 255, 128}},
        {"one minus texture, scaled by 2", TwoArgs(0, 0, 0, kSrcTexture, kOpOneMinusColor, 2), {255, 254, 126, 128}},
        {"interpolate texture and primary by constant alpha", ThreeArgs(0, kSrcPrimary, kSrcTexture, kSrcConstant, 0), {207, 32, 48, 128}},
        {"texture times constant alpha plus primary", ThreeArgs(1, kSrcPrimary, kSrcTexture, kSrcConstant, 0), {255, 32, 48, 128}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DrawStage(c.color, alphaReplacePrimary, constant);
        ExpectPixel(32, 32, c.expected, 2);
    }
}

TEST_F(CombinerTest, FourArgumentPathGivesTheSameBlend)
{
    if (!gGraphicsCaps.gl.hasTexEnvCombine4)
        GTEST_SKIP() << "no four-argument combining";
    gGraphicsCaps.gl.hasTexEnvCombine3 = false;
    const Vector4f constant(0.5f, 0.25f, 1.0f, 0.25f);
    DrawStage(ThreeArgs(1, kSrcPrimary, kSrcTexture, kSrcConstant, 0), TwoArgs(0, 0, kOpAlpha, kSrcPrimary, kOpAlpha), constant);
    ExpectPixel(32, 32, {255, 32, 48, 128}, 2);
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GLint(GL_COMBINE4_NV));
}

TEST_F(CombinerTest, AlphaDotProductIsAppliedAsReplace)
{
    const Vector4f constant(0.5f, 0.25f, 1.0f, 0.25f);
    // Alpha: "dot3" of constant against texture, applied as replace by its first argument (B).
    DrawStage(TwoArgs(0, 0, 0, kSrcPrimary, kOpColor), TwoArgs(6, kSrcTexture, kOpAlpha, kSrcConstant, kOpAlpha), constant);
    ExpectPixel(32, 32, {255, 0, 0, 64}, 2);
}

TEST_F(CombinerTest, SupportFollowsTheCapabilities)
{
    const struct { uint32_t word; bool dot3, combine3, combine4, supported; } cases[] = {
        {TwoArgs(1, 1, 0, 3, 0), false, false, false, true},
        {TwoArgs(6, 1, 0, 3, 0), false, false, false, false},
        {TwoArgs(7, 1, 0, 3, 0), true, false, false, true},
        {TwoArgs(9, 1, 0, 3, 0), true, true, true, false},
        {ThreeArgs(0, 3, 1, 2, 0), false, false, false, true},
        {ThreeArgs(2, 3, 1, 2, 0), false, false, true, true},
        {ThreeArgs(3, 3, 1, 2, 0), false, false, true, false},
        {ThreeArgs(3, 3, 1, 2, 0), false, true, false, true},
    };
    for (const auto& c : cases)
    {
        gGraphicsCaps.gl.hasTexEnvDot3 = c.dot3;
        gGraphicsCaps.gl.hasTexEnvCombine3 = c.combine3;
        gGraphicsCaps.gl.hasTexEnvCombine4 = c.combine4;
        EXPECT_EQ(TextureCombinersGL::IsCombineModeSupported(c.word), c.supported) << std::hex << c.word;
        EXPECT_EQ(device->IsCombineModeSupported(c.word), c.supported) << std::hex << c.word;
    }
}

TEST_F(CombinerTest, CreationRefusesMoreStagesThanUnitsAndUnsupportedWords)
{
    Tintcraft::TextureBinding bindings[2];
    gGraphicsCaps.maxTexUnits = 1;
    EXPECT_FALSE(device->CreateTextureCombiners(2, bindings, nullptr, false, false).IsValid());
    gGraphicsCaps.maxTexUnits = 4;
    gGraphicsCaps.gl.hasTexEnvDot3 = false;
    bindings[1].colorCombiner = int(TwoArgs(6, 1, 0, 3, 0));
    EXPECT_FALSE(device->CreateTextureCombiners(2, bindings, nullptr, false, false).IsValid());
    bindings[1].colorCombiner = 0;
    TextureCombinersHandle handle = device->CreateTextureCombiners(2, bindings, nullptr, false, false);
    EXPECT_TRUE(handle.IsValid());
    device->DeleteTextureCombiners(handle);
}

TEST_F(CombinerTest, WordsAreSentOnlyWhenTheyChange)
{
    TextureUnitStateGL& unit = device->GetState().textures[0];
    const uint32_t word = TwoArgs(1, kSrcTexture, kOpColor, kSrcPrimary, kOpColor);
    DrawStage(word, word, Vector4f(0, 0, 0, 0));
    EXPECT_EQ(uint32_t(unit.combColor), word);
    // Changed behind the cache: an equal word is not applied again.
    NERINGL_glActiveTextureARB(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
    DrawStage(word, word, Vector4f(0, 0, 0, 0));
    GLint combine = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &combine);
    EXPECT_EQ(combine, GLint(GL_REPLACE));
}
