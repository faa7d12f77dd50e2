// Per-renderer property blocks on llvmpipe in the passes besides the forward loop's own: a fixed-function
// final pass of the deferred-lighting path and a fixed-function shadow-collector pass of the forward path,
// each colouring from a material property, draw the renderer's block value, read back from the camera's
// image.

#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Camera/Deferred/DeferredTestSupport.h"
#include "Tools/SerializedFileWriter/Shaders/DeferredShaders.h"

namespace
{
// Both deferred passes in fixed function; the final one shows the material's _Color as it is.
const char kFixedColorDeferredShader[] = R"(Shader "Test/DeferredFixedColor" {
  Properties { _Color ("Color", Color) = (1,1,1,1) }
  SubShader {
    Pass { Tags { "LIGHTMODE" = "PrePassBase" } Cull Off Color (0.5,0.5,0,0) }
    Pass { Tags { "LIGHTMODE" = "PrePassFinal" } Cull Off ZWrite Off Lighting Off Color [_Color] }
  }
}
)";

// The forward pass shows the screen-space shadow texture at the pixel; the collector pass writes _Color
// into it.
const char kCollectedColorShader[] = R"(Shader "Test/CollectedColor" {
  Properties { _Color ("Color", Color) = (1,1,1,1) }
  SubShader {
    Pass {
      Tags { "LIGHTMODE" = "ForwardBase" }
      Cull Off
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowMapTexture;
uniform vec4 _ScreenParams;
void main() { gl_FragColor = texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy); }
#endif
" } }
    }
    Pass { Tags { "LIGHTMODE" = "ShadowCaster" } Cull Off }
    Pass { Tags { "LIGHTMODE" = "ShadowCollector" } Cull Off Lighting Off Color [_Color] }
  }
}
)";

const int kSize = 32;

class DeferredPropertyBlockTest : public EffectsGLTest
{
protected:
    void SetUp() override
    {
        EffectsGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gGraphicsCaps.SharedCapsPostInitialize();
        if (!gGraphicsCaps.hasPrePassLighting)
            GTEST_SKIP() << "the device offers no deferred lighting";
        builtintex::GenerateBuiltinTextures();
        RegisterBlitCopy();
        RegisterBuiltinShader(GetPrePassLightingShaderText());
        RegisterBuiltinShader(GetPrePassCollectShadowsShaderText());
        RegisterBuiltinShader(GetCombineDepthNormalsShaderText());
    }
};
} // namespace

// The left quad's renderer has a block with _Color; the right quad, with a material of its own and no
// block, shows its material's colour.
TEST_F(DeferredPropertyBlockTest, AFixedFunctionFinalPassDrawsTheRenderersBlockColour)
{
    Camera& camera = MakeCamera(Vector3f(0, 0, -5), Quaternionf::identity, ColorRGBAf(0, 0, 0, 1), kSize);
    camera.SetRenderingPath(2);
    Shader& shader = MakeShader(kFixedColorDeferredShader);
    static const Tintcraft::FastPropertyName s_Color("_Color");
    Nerin::Material& blocked = MakeMaterial(shader);
    blocked.SetColor(s_Color, ColorRGBAf(1, 1, 1, 1));
    Nerin::Material& plain = MakeMaterial(shader);
    plain.SetColor(s_Color, ColorRGBAf(1, 1, 0, 1));
    Nerin::GameObject& left = MakeQuad(blocked, Vector3f(-1.5F, 0, 0), Quaternionf::identity, 2.0F);
    MakeQuad(plain, Vector3f(1.5F, 0, 0), Quaternionf::identity, 2.0F);
    MaterialPropertyBlock block;
    block.AddPropertyVector(s_Color.index, Vector4f(0.2F, 0.4F, 0.6F, 1.0F));
    static_cast<Renderer*>(left.QueryComponentImplementation(ClassID(MeshRenderer)))->SetPropertyBlock(block);

    SceneRenderer::UpdateAllRenderersInternal();
    camera.Cull();
    camera.Render(kCameraRenderBindTarget);
    const std::vector<uint8_t> pixels = ReadRenderTexture(*static_cast<RenderTexture*>(camera.GetTargetTexture()));

    const ColorRGBA32 fromBlock = PixelAt(pixels, kSize, 6, 16);
    EXPECT_NEAR(51, fromBlock.r, 1);
    EXPECT_NEAR(102, fromBlock.g, 1);
    EXPECT_NEAR(153, fromBlock.b, 1);
    const ColorRGBA32 fromMaterial = PixelAt(pixels, kSize, 25, 16);
    EXPECT_EQ(255, fromMaterial.r);
    EXPECT_EQ(255, fromMaterial.g);
    EXPECT_EQ(0, fromMaterial.b);
    const ColorRGBA32 background = PixelAt(pixels, kSize, 16, 28);
    EXPECT_EQ(0, background.r + background.g + background.b) << "nothing drawn there";
}

// A directional light with hard shadows over a forward camera: the collector pass of the quad whose renderer
// has a block writes the block's colour into the screen-space shadow texture, the other quad's its
// material's.
TEST_F(DeferredPropertyBlockTest, AFixedFunctionShadowCollectorPassDrawsTheRenderersBlockColour)
{
    if (!gGraphicsCaps.hasScreenSpaceShadows)
        GTEST_SKIP() << "the device collects no shadows in screen space";
    Quality().shadows = 1;
    Quality().shadowDistance = 50.0F;
    Camera& camera = MakeCamera(Vector3f(0, 0, -5), Quaternionf::identity, ColorRGBAf(0, 0, 0, 1), kSize);
    camera.SetRenderingPath(1);
    Shader& shader = MakeShader(kCollectedColorShader);
    static const Tintcraft::FastPropertyName s_Color("_Color");
    Nerin::Material& blocked = MakeMaterial(shader);
    blocked.SetColor(s_Color, ColorRGBAf(1, 1, 1, 1));
    Nerin::Material& plain = MakeMaterial(shader);
    plain.SetColor(s_Color, ColorRGBAf(1, 1, 0, 1));
    Nerin::GameObject& left = MakeQuad(blocked, Vector3f(-1.5F, 0, 0), Quaternionf::identity, 2.0F);
    MakeQuad(plain, Vector3f(1.5F, 0, 0), Quaternionf::identity, 2.0F);
    MaterialPropertyBlock block;
    block.AddPropertyVector(s_Color.index, Vector4f(0.2F, 0.4F, 0.6F, 1.0F));
    static_cast<Renderer*>(left.QueryComponentImplementation(ClassID(MeshRenderer)))->SetPropertyBlock(block);
    Light& light = MakeLight(kLightDirectional, Vector3f(0, 0, -5), Quaternionf::identity, ColorRGBAf(1, 1, 1, 1), 1.0F);
    light.SetShadows(1);

    SceneRenderer::UpdateAllRenderersInternal();
    camera.Cull();
    camera.Render(kCameraRenderBindTarget);
    const std::vector<uint8_t> pixels = ReadRenderTexture(*static_cast<RenderTexture*>(camera.GetTargetTexture()));

    const ColorRGBA32 fromBlock = PixelAt(pixels, kSize, 6, 16);
    EXPECT_NEAR(51, fromBlock.r, 1);
    EXPECT_NEAR(102, fromBlock.g, 1);
    EXPECT_NEAR(153, fromBlock.b, 1);
    const ColorRGBA32 fromMaterial = PixelAt(pixels, kSize, 25, 16);
    EXPECT_EQ(255, fromMaterial.r);
    EXPECT_EQ(255, fromMaterial.g);
    EXPECT_EQ(0, fromMaterial.b);
}
