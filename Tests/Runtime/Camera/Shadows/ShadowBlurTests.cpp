// The screen-space blur of soft shadows: the radius scale, which blur a fill rate chooses and its
// softness, the blur parameters, the input given back to the pool, a hard edge blurred on llvmpipe
// against numpy's eight-tap average, and the input handed back unblurred when no blur material exists.

#include <sstream>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Shadows/ScreenShadowBlur.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Tools/SerializedFileWriter/Shaders/ShadowShaders.h"

TEST(ShadowBlurRadius, ScaleFollowsTheViewportUpToTwice)
{
    struct Case
    {
        int width, height;
        float scale;
    } cases[] = {{320, 240, 1.0F}, {640, 480, 1.0F}, {1280, 480, 2.0F}, {960, 480, 1.5F}, {1920, 1080, 2.0F}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.scale, CalculateShadowBlurRadiusScale(c.width, c.height)) << c.width << " x " << c.height;
}

TEST(ShadowBlurRadius, UnknownAndFastProcessorsUseTheRotatedBlur)
{
    struct Case
    {
        int fillRate;
        bool rotated;
    } cases[] = {{-1, true}, {4000, true}, {12000, true}, {3999, false}, {0, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.rotated, ShouldUseRotatedShadowBlur(c.fillRate)) << c.fillRate;
}

namespace
{
class ShadowBlurTest : public ShadowGLTest
{
protected:
    void SetUp() override
    {
        ShadowGLTest::SetUp();
        if (HasFatalFailure())
            return;
        ResetShadowBlurMaterials();
        Viewport viewport;
        viewport.width = gltest::kSize;
        viewport.height = gltest::kSize;
        GetRenderManager().SetCurrentViewport(viewport);
        // Temporary textures of the camera's size need a camera being rendered.
        GetRenderManager().SetCurrentCamera(&MakeCamera(Vector3f(0, 0, 0)));
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        ResetShadowBlurMaterials();
        ShadowGLTest::TearDown();
    }
    void MakeBlurShaders()
    {
        MakeShader(GetShadowScreenBlurShaderText(false));
        MakeShader(GetShadowScreenBlurShaderText(true));
    }
    // A screen-space shadow texture: shadowed (r 0) left of column `edge`, lit (r 255) from it on, at
    // one depth (g, b 0).
    RenderTexture* HardEdge(int edge)
    {
        RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(gltest::kSize, gltest::kSize, kDepthFormatNone, kRTFormatARGB32, 0,
                                                                        kRTReadWriteLinear, 1);
        EXPECT_NE(nullptr, texture);
        texture->SetWrapMode(1);
        // The blur marks its input for point sampling without applying it; a pool texture that was
        // sampled with point filtering before reads the same.
        texture->SetFilterMode(0);
        texture->ApplySettings();
        RenderTexture::SetActive(texture);
        GfxDevice& device = GetGfxDevice();
        device.SetViewport(0, 0, gltest::kSize, gltest::kSize);
        const float lit[4] = {1, 0, 0, 1}, shadowed[4] = {0, 0, 0, 1};
        device.Clear(kGfxClearColor, lit, 1.0F, 0);
        device.SetScissorRect(0, 0, edge, gltest::kSize);
        device.Clear(kGfxClearColor, shadowed, 1.0F, 0);
        device.DisableScissor();
        return texture;
    }
    // The blurred red channel numpy expects for the hard edge.
    std::vector<std::string> Reference(int edge, float softness, bool rotated, const RenderTexture& input)
    {
        std::ostringstream in;
        in.precision(9);
        in << gltest::kSize << " " << edge << " " << (rotated ? 1 : 0) << "\n" << input.GetTexelSizeX() * softness << " "
           << input.GetTexelSizeY() * softness << "\n";
        return RunShadowReference("blur", in.str());
    }
    void ExpectBlurred(RenderTexture& output, const std::vector<std::string>& rows)
    {
        RenderTexture::SetActive(&output);
        const std::vector<uint8_t> pixels = ReadTarget(gltest::kSize, gltest::kSize);
        ASSERT_EQ(size_t(gltest::kSize), rows.size());
        int wrong = 0, blurred = 0;
        for (int y = 0; y < gltest::kSize; ++y)
        {
            std::istringstream line(rows[size_t(y)]);
            for (int x = 0; x < gltest::kSize; ++x)
            {
                int expected = 0;
                line >> expected;
                const int seen = pixels[(size_t(y) * gltest::kSize + size_t(x)) * 4];
                blurred += (expected != 0 && expected != 255) ? 1 : 0;
                if (std::abs(expected - seen) > 1 && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " expects " << expected << ", blurred " << seen;
            }
        }
        EXPECT_EQ(0, wrong);
        EXPECT_GT(blurred, gltest::kSize) << "the edge is softened over more than one column";
    }
};
} // namespace

TEST_F(ShadowBlurTest, PlainBlurOfAHardEdgeMatchesTheEightTapAverage)
{
    MakeBlurShaders();
    const int edge = 29;
    RenderTexture* input = HardEdge(edge);
    ASSERT_NE(nullptr, input);
    const float softness = 2.0F;
    RenderTexture* output = BlurScreenShadowMapWithFillrate(input, 100.0F, softness, 0.0F, 3999);
    ASSERT_NE(nullptr, output);
    EXPECT_NE(input, output);
    EXPECT_EQ(1, GetRenderBufferManager().GetTakenCount()) << "the input is back in the pool, the result taken";
    EXPECT_EQ(0, input->GetFilterMode()) << "the input is read with point sampling";
    const Vector4f params = Tintcraft::g_GlobalProperties->GetVector(Tintcraft::FastPropertyName("nerin_ShadowBlurParams"));
    EXPECT_FLOAT_EQ(0.2F / 100.0F, params.x);
    EXPECT_EQ(0.0F, params.y) << "no softness fade";
    ExpectBlurred(*output, Reference(edge, softness, false, *input));
    GetRenderBufferManager().ReleaseTempBuffer(output);
}

TEST_F(ShadowBlurTest, RotatedBlurSoftensByFourFifthsAndTurnsItsTaps)
{
    MakeBlurShaders();
    for (int fillRate : {-1, 4000})
    {
        SCOPED_TRACE("fill rate " + std::to_string(fillRate));
        const int edge = 33;
        RenderTexture* input = HardEdge(edge);
        ASSERT_NE(nullptr, input);
        const float softness = 2.5F;
        RenderTexture* output = BlurScreenShadowMapWithFillrate(input, 50.0F, softness, 1.0F, fillRate);
        ASSERT_NE(nullptr, output);
        const Vector4f params = Tintcraft::g_GlobalProperties->GetVector(Tintcraft::FastPropertyName("nerin_ShadowBlurParams"));
        EXPECT_FLOAT_EQ(0.2F / 50.0F, params.x);
        EXPECT_FLOAT_EQ(4.0F / 50.0F, params.y);
        // The depth is 0 everywhere, so the fade does not shrink the taps.
        ExpectBlurred(*output, Reference(edge, softness * 0.8F, true, *input));
        GetRenderBufferManager().ReleaseTempBuffer(output);
    }
}

// The light's blur asks the card table for the device's fill rate: a slow card known to the table gets the
// plain blur, a card the table does not know the rotated one.
TEST_F(ShadowBlurTest, TheCardTablesFillRateChoosesTheBlur)
{
    MakeBlurShaders();
    const int savedVendor = gGraphicsCaps.vendorID, savedDevice = gGraphicsCaps.rendererID;
    const struct
    {
        int vendorID, deviceID;
        bool rotated;
    } cases[] = {
        {0x8086, 0x1132, false},  // fill rate 150
        {0x8086, 0x7777, true},   // not in the table
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("device " + std::to_string(c.deviceID));
        gGraphicsCaps.vendorID = c.vendorID;
        gGraphicsCaps.rendererID = c.deviceID;
        const int edge = 31;
        RenderTexture* input = HardEdge(edge);
        ASSERT_NE(nullptr, input);
        const float softness = 2.0F;
        RenderTexture* output = BlurScreenShadowMap(input, 2, 100.0F, softness, 0.0F);
        ASSERT_NE(nullptr, output);
        ExpectBlurred(*output, Reference(edge, c.rotated ? softness * 0.8F : softness, c.rotated, *input));
        GetRenderBufferManager().ReleaseTempBuffer(output);
    }
    gGraphicsCaps.vendorID = savedVendor;
    gGraphicsCaps.rendererID = savedDevice;
}

TEST_F(ShadowBlurTest, WithoutBlurShadersTheInputComesBackHard)
{
    RenderTexture* input = HardEdge(20);
    ASSERT_NE(nullptr, input);
    EXPECT_EQ(input, BlurScreenShadowMapWithFillrate(input, 100.0F, 2.0F, 0.0F, -1));
    EXPECT_EQ(1, GetRenderBufferManager().GetTakenCount()) << "the input stays the caller's";
    EXPECT_EQ(0, GetRenderBufferManager().GetFreeCount()) << "no target was taken";
    GetRenderBufferManager().ReleaseTempBuffer(input);
}
