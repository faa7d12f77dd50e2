// The lit standard shaders beside Diffuse on llvmpipe: every program of every one compiles, and a
// Specular wall under the sun shows Blinn-Phong's highlight on the forward path and on the deferred path
// with an HDR and an 8-bit light buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Camera/Deferred/DeferredTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tools/SerializedFileWriter/Shaders/DeferredShaders.h"

namespace
{
std::string ReadStandardShader(const std::string& file)
{
    std::ifstream in(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const int kFamilyImageSize = 32;
const float kFamilyPi = 3.14159265F;

class StandardShaderFamilyTest : public EffectsGLTest
{
protected:
    void SetUp() override
    {
        EffectsGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gGraphicsCaps.SharedCapsPostInitialize();
        builtintex::GenerateBuiltinTextures();
        RegisterBlitCopy();
        RegisterBuiltinShader(GetPrePassLightingShaderText());
        RegisterBuiltinShader(GetPrePassCollectShadowsShaderText());
        RegisterBuiltinShader(GetCombineDepthNormalsShaderText());
        m_RenderSettings->SetAmbientLight(ColorRGBAf(0.1F, 0.1F, 0.1F, 1.0F));
        MakeShader(ReadStandardShader("VertexLit.shader"));
    }

    std::vector<uint8_t> Render(Camera& camera)
    {
        SceneRenderer::UpdateAllRenderersInternal();
        camera.Cull();
        camera.Render(kCameraRenderBindTarget);
        return ReadRenderTexture(*static_cast<RenderTexture*>(camera.GetTargetTexture()));
    }
};
} // namespace

TEST_F(StandardShaderFamilyTest, EveryProgramOfEveryStandardShaderCompiles)
{
    const char* const files[] = {"Diffuse.shader",
                                 "Specular.shader",
                                 "Bumped-Diffuse.shader",
                                 "Bumped-Specular.shader",
                                 "Transparent-Specular.shader",
                                 "Transparent-Bumped-Diffuse.shader",
                                 "Transparent-Bumped-Specular.shader",
                                 "Transparent-Cutout-Diffuse.shader",
                                 "Transparent-Cutout-Specular.shader",
                                 "Transparent-Cutout-Bumped-Diffuse.shader",
                                 "Transparent-Cutout-Bumped-Specular.shader"};
    for (const char* file : files)
    {
        SCOPED_TRACE(file);
        const std::string text = ReadStandardShader(file);
        ASSERT_FALSE(text.empty());
        LogCapture log(LogCapture::kConsoleLines);
        Shader& shader = MakeShader(text);
        EXPECT_TRUE(shader.IsSupported());
        EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    }
}

// The wall at z = 0 faces the camera at z = -5 (normal -z), the sun pitched 20 degrees down; on each
// pixel the expected colour is albedo x (ambient + 2 x light x n.l) + 2 x light x _SpecColor x (n.h)^(128 x
// _Shininess), h halfway between the sun and the camera as seen from the wall's point.
TEST_F(StandardShaderFamilyTest, ASpecularWallShowsBlinnPhongsHighlightOnBothPaths)
{
    Shader& specular = MakeShader(ReadStandardShader("Specular.shader"));
    ASSERT_TRUE(specular.IsSupported());
    const ColorRGBAf albedo(0.5F, 0.4F, 0.3F, 1.0F);
    const ColorRGBAf specColor(0.8F, 0.6F, 0.7F, 1.0F);
    const float shininess = 0.1F, intensity = 0.3F, pitch = 20.0F, ambient = 0.1F;
    struct Case
    {
        const char* what;
        int path;
        bool hdr;
        // Levels of 255 the 8-bit light buffer may add at most.
        float encoding;
    };
    const Case cases[] = {{"forward", 1, false, 0.0F}, {"deferred, HDR", 2, true, 0.0F}, {"deferred, 8-bit light buffer", 2, false, 3.0F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera& camera = MakeCamera(Vector3f(0, 0, -5), Quaternionf::identity, ColorRGBAf(0, 0, 0, 1), kFamilyImageSize);
        camera.SetRenderingPath(c.path);
        camera.SetHDR(c.hdr);
        Nerin::Material& material = MakeMaterial(specular);
        material.SetColor(Tintcraft::FastPropertyName("_Color"), albedo);
        material.SetColor(Tintcraft::FastPropertyName("_SpecColor"), specColor);
        material.SetFloat(Tintcraft::FastPropertyName("_Shininess"), shininess);
        material.SetTexture(Tintcraft::FastPropertyName("_MainTex"), builtintex::GetWhiteTexture());
        Nerin::GameObject& wall = MakeQuad(material, Vector3f(0, 0, 0), Quaternionf::identity, 20.0F);
        Light& sun = MakeLight(kLightDirectional, Vector3f(0, 5, 0), EffectsAxisDegrees(Vector3f(1, 0, 0), pitch), ColorRGBAf(1, 1, 1, 1), intensity);
        const std::vector<uint8_t> pixels = Render(camera);

        const Vector3f toSun(0.0F, std::sin(pitch * kFamilyPi / 180.0F), -std::cos(pitch * kFamilyPi / 180.0F));
        const float lambert = -toSun.z;
        const float tanHalf = std::tan(30.0F * kFamilyPi / 180.0F);
        float brightest = 0.0F;
        int brightestRow = -1;
        for (int y = 1; y < kFamilyImageSize; y += 3)
            for (int x : {5, 16, 26})
            {
                const float ndcX = (float(x) + 0.5F) / (kFamilyImageSize * 0.5F) - 1.0F, ndcY = (float(y) + 0.5F) / (kFamilyImageSize * 0.5F) - 1.0F;
                const Vector3f point(5.0F * ndcX * tanHalf, 5.0F * ndcY * tanHalf, 0.0F);
                const Vector3f h = Normalize(toSun + Normalize(Vector3f(0, 0, -5) - point));
                const float highlight = std::pow(std::max(0.0F, -h.z), 128.0F * shininess);
                const float expected[3] = {albedo.r * (ambient + 2.0F * intensity * lambert) + 2.0F * intensity * specColor.r * highlight,
                                           albedo.g * (ambient + 2.0F * intensity * lambert) + 2.0F * intensity * specColor.g * highlight,
                                           albedo.b * (ambient + 2.0F * intensity * lambert) + 2.0F * intensity * specColor.b * highlight};
                const ColorRGBA32 seen = PixelAt(pixels, kFamilyImageSize, x, y);
                const uint8_t got[3] = {seen.r, seen.g, seen.b};
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(std::min(1.0F, expected[k]) * 255.0F, float(got[k]), 2.5F + c.encoding) << "channel " << k << " at " << x << "," << y;
                if (x == 16 && highlight > brightest)
                {
                    brightest = highlight;
                    brightestRow = y;
                }
            }
        // The highlight sits where the half vector meets the normal: above the centre, the sun being above.
        EXPECT_GT(brightestRow, kFamilyImageSize / 2);
        EXPECT_GT(brightest, 0.9F);
        DestroyObjectHighLevel(sun.GetGameObjectPtr(), true);
        DestroyObjectHighLevel(&wall, true);
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
    }
}
