// The deferred-lighting path on llvmpipe, with the built-in lighting shaders and a test shader of base
// and final deferred passes: a wall lit by a directional, a point and a spot light reads back as the
// lighting formula gives it (albedo × (colour × intensity × 2 × max(0, n·l) × attenuation + ambient),
// the attenuation 1 / (1 + 25 d²/r²) faded out over the last 36 % of the range), also with the camera
// inside a point light's range (the light drawn as a screen quad) and outside it (drawn as a shape);
// the stencil marks of the base pass; the 16 × 16 light buffer of a frame without lights (white in LDR,
// black in HDR); objects without deferred passes drawn forward; the depth-normals texture; the default
// Diffuse shader through the deferred passes; a projector and a halo over a deferred frame; the
// shadows of spot and point lights, hard and soft, and a soft-shadow light with soft shadows on and off;
// objects lit by light probes (their stencil mark and the probe lighting added to the ambient); an object
// reaching into the shadow distance from beyond it; and the final pass given no light buffer.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/Halo.h"
#include "Runtime/Camera/Effects/Projector.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/Deferred/DeferredTestSupport.h"
#include "Tools/SerializedFileWriter/Shaders/DeferredShaders.h"
#include "Tools/SerializedFileWriter/Shaders/EffectShaders.h"
#include "Tools/SerializedFileWriter/Shaders/ShadowShaders.h"

namespace
{
// Base pass: the world normal. Final pass: albedo × (light + ambient); the light buffer holds the light
// itself in HDR and exp2(-light) otherwise.
std::string DeferredFinalProgram(bool hdr)
{
    return std::string("#ifdef VERTEX\n"
                       "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "uniform vec4 _Color;\n"
                       "uniform sampler2D _LightBuffer;\n"
                       "uniform vec4 _ScreenParams;\n"
                       "uniform vec4 nerin_SHAr;\n"
                       "uniform vec4 nerin_SHAg;\n"
                       "uniform vec4 nerin_SHAb;\n"
                       "void main() {\n"
                       "  vec4 l = texture2D(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy);\n") +
           (hdr ? "  vec3 light = l.rgb;\n" : "  vec3 light = -log2(max(l.rgb, vec3(1.0 / 65536.0)));\n") +
           "  vec3 ambient = vec3(nerin_SHAr.w, nerin_SHAg.w, nerin_SHAb.w);\n"
           "  gl_FragColor = vec4(_Color.rgb * (light + ambient), 1.0);\n"
           "}\n"
           "#endif\n";
}

std::string DeferredLitShader()
{
    return std::string("Shader \"Test/DeferredLit\" {\n"
                       "  Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
                       "  SubShader {\n"
                       "    Pass {\n"
                       "      Tags { \"LIGHTMODE\" = \"PrePassBase\" }\n"
                       "      Cull Off\n"
                       "      Program \"vp\" { SubProgram \"opengl \" { Bind \"vertex\" Vertex Bind \"normal\" Normal \"!!GLSL\n"
                       "varying vec3 xlv_Normal;\n"
                       "#ifdef VERTEX\n"
                       "uniform mat4 _Object2World;\n"
                       "void main() {\n"
                       "  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                       "  xlv_Normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;\n"
                       "}\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "void main() { gl_FragColor = vec4(normalize(xlv_Normal) * 0.5 + 0.5, 0.0); }\n"
                       "#endif\n"
                       "\" } }\n"
                       "    }\n"
                       "    Pass {\n"
                       "      Tags { \"LIGHTMODE\" = \"PrePassFinal\" }\n"
                       "      Cull Off ZWrite Off\n"
                       "      Program \"vp\" {\n"
                       "        SubProgram \"opengl \" { Bind \"vertex\" Vertex \"!!GLSL\n") +
           DeferredFinalProgram(false) +
           "\" }\n"
           "        SubProgram \"opengl \" { Keywords { \"HDR_LIGHT_PREPASS_ON\" } Bind \"vertex\" Vertex \"!!GLSL\n" + DeferredFinalProgram(true) +
           "\" }\n"
           "      }\n"
           "    }\n"
           "  }\n"
           "}\n";
}

// A final pass that shows the light buffer's texel as it is.
const char kLightBufferShader[] = R"(Shader "Test/ShowLightBuffer" {
  SubShader {
    Pass { Tags { "LIGHTMODE" = "PrePassBase" } Cull Off Color (0.5,0.5,0,0) }
    Pass {
      Tags { "LIGHTMODE" = "PrePassFinal" }
      Cull Off ZWrite Off
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex "!!GLSL
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform sampler2D _LightBuffer;
void main() { gl_FragColor = texture2D(_LightBuffer, vec2(0.5, 0.5)); }
#endif
" } }
    }
  }
}
)";

// What a projector adds onto the objects it reaches.
const char kProjectedBlueShader[] = R"(Shader "Test/ProjectedBlue" {
  SubShader { Pass { ZWrite Off Blend One One Fog { Mode Off } Color (0,0,0.5,1) } }
}
)";

// Reads a global texture through a quad.
const char kShowDepthNormalsShader[] = R"(Shader "Test/ShowDepthNormals" {
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLSL
varying vec2 xlv_UV;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_UV = gl_MultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _CameraDepthNormalsTexture;
void main() { gl_FragColor = texture2D(_CameraDepthNormalsTexture, xlv_UV); }
#endif
" } }
    }
  }
}
)";

std::string ReadDefaultShader(const char* file)
{
    std::ifstream in(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

float Attenuate(float x)
{
    const float a = 1.0F / (1.0F + 25.0F * x);
    if (x < 0.64F)
        return a;
    if (x > 1.0F)
        return 0.0F;
    return a * (1.0F - (x - 0.64F) / 0.36F);
}

// What the filter callbacks of a test saw.
std::vector<uint8_t> s_StencilSeen;
std::vector<uint8_t> s_FilterPixels;
Nerin::Material* s_ShowMaterial = nullptr;
int s_Size = 32;

// Reads the stencil of the camera's image before it is copied out.
void ReadStencilFilter(Object*, RenderTexture* source, RenderTexture* destination)
{
    RenderTexture::SetActive(source);
    s_StencilSeen.assign(size_t(s_Size * s_Size), 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s_Size, s_Size, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, s_StencilSeen.data());
    ImageFilters::Blit(source, destination);
}

// Draws the depth-normals texture into the destination and reads it.
void ShowDepthNormalsFilter(Object*, RenderTexture*, RenderTexture* destination)
{
    ImageFilters::Blit(nullptr, destination, s_ShowMaterial, 0, true);
    s_FilterPixels = ReadPixels(s_Size, s_Size);
}

class DeferredLightingTest : public EffectsGLTest
{
protected:
    void SetUp() override
    {
        EffectsGLTest::SetUp();
        if (HasFatalFailure())
            return;
        // As the player's device set-up derives it (the test device leaves it out).
        gGraphicsCaps.SharedCapsPostInitialize();
        if (!gGraphicsCaps.hasPrePassLighting)
            GTEST_SKIP() << "the device offers no deferred lighting";
        builtintex::GenerateBuiltinTextures();
        RegisterBlitCopy();
        RegisterBuiltinShader(GetPrePassLightingShaderText());
        RegisterBuiltinShader(GetPrePassCollectShadowsShaderText());
        RegisterBuiltinShader(GetCombineDepthNormalsShaderText());
        m_RenderSettings->SetAmbientLight(ColorRGBAf(0.1F, 0.1F, 0.1F, 1.0F));
        s_StencilSeen.clear();
        s_FilterPixels.clear();
    }

    Camera& MakeDeferredCamera(bool hdr)
    {
        Camera& camera = MakeCamera(Vector3f(0, 0, -5), Quaternionf::identity, ColorRGBAf(0, 0, 0, 1), s_Size);
        camera.SetRenderingPath(2);
        camera.SetHDR(hdr);
        return camera;
    }

    Nerin::Material& MakeLitMaterial(const ColorRGBAf& albedo)
    {
        if (m_LitShader == nullptr)
            m_LitShader = &MakeShader(DeferredLitShader());
        Nerin::Material& material = MakeMaterial(*m_LitShader);
        static const Tintcraft::FastPropertyName s_Color("_Color");
        material.SetColor(s_Color, albedo);
        return material;
    }

    void AddFilter(Camera& camera, ImageFilterCallback callback)
    {
        ImageFilter filter;
        filter.component = &camera;
        filter.callback = callback;
        camera.AddImageFilter(filter);
    }

    std::vector<uint8_t> Render(Camera& camera)
    {
        SceneRenderer::UpdateAllRenderersInternal();
        camera.Cull();
        camera.Render(kCameraRenderBindTarget);
        return ReadRenderTexture(*static_cast<RenderTexture*>(camera.GetTargetTexture()));
    }

    Shader* m_LitShader = nullptr;
};

const ColorRGBAf kAlbedo(0.8F, 0.6F, 0.4F, 1.0F);
const float kAmbient = 0.1F;

// Within 2 / 255; an 8-bit light buffer adds its own rounding: one step of exp2(-light) (the texel and the
// multiplying blend each round), seen through -log2.
void ExpectLit(const std::vector<uint8_t>& pixels, int x, int y, const ColorRGBAf& lightColor, float intensity, float factor, const char* what,
               bool hdr = true)
{
    const ColorRGBA32 seen = PixelAt(pixels, s_Size, x, y);
    const float albedo[3] = {kAlbedo.r, kAlbedo.g, kAlbedo.b};
    const float color[3] = {lightColor.r, lightColor.g, lightColor.b};
    const uint8_t got[3] = {seen.r, seen.g, seen.b};
    for (int c = 0; c < 3; ++c)
    {
        const float light = color[c] * intensity * 2.0F * factor;
        const float expected = std::min(1.0F, albedo[c] * (light + kAmbient));
        const float encodingStep = hdr ? 0.0F : albedo[c] * (1.0F / 255.0F) / (std::exp2(-light) * 0.6931472F) * 255.0F;
        EXPECT_NEAR(expected * 255.0F, float(got[c]), 2.0F + encodingStep) << what << " channel " << c << " at " << x << "," << y;
    }
}
} // namespace

TEST_F(DeferredLightingTest, LightsMatchTheLightingFormula)
{
    // The wall at z = 0 faces the camera at z = -5: its normal is -z.
    const ColorRGBAf color(1.0F, 0.9F, 0.8F, 1.0F);
    const float intensity = 0.4F;
    struct Case
    {
        const char* what;
        LightType type;
        Vector3f position;
        Quaternionf rotation;
        float range;
        // n·l × attenuation at the centre pixel.
        float factor;
    };
    const float pitch = 40.0F;
    const Case cases[] = {
        {"directional", kLightDirectional, Vector3f(0, 5, 0), EffectsAxisDegrees(Vector3f(1, 0, 0), pitch), 10.0F,
         std::cos(pitch * 3.14159265F / 180.0F)},
        {"point, camera inside its range: a screen quad", kLightPoint, Vector3f(0, 0, -1), Quaternionf::identity, 4.0F, Attenuate(1.0F / 16.0F)},
        {"point, camera outside its range: a shape", kLightPoint, Vector3f(0, 0, -0.5F), Quaternionf::identity, 1.2F,
         Attenuate(0.25F / 1.44F)},
        {"spot", kLightSpot, Vector3f(0, 0, -2), Quaternionf::identity, 5.0F, Attenuate(4.0F / 25.0F)},
    };
    // The HDR light buffer holds the light as it is; the 8-bit one holds exp2(-light).
    for (bool hdr : {true, false})
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.what) + (hdr ? ", HDR" : ", LDR"));
        Camera& camera = MakeDeferredCamera(hdr);
        Nerin::GameObject& wall = MakeQuad(MakeLitMaterial(kAlbedo), Vector3f(0, 0, 0), Quaternionf::identity, 20.0F);
        Light& light = MakeLight(c.type, c.position, c.rotation, color, intensity);
        light.SetRange(c.range);
        light.SetSpotAngle(60.0F);
        if (c.type == kLightSpot)
            light.SetCookie(builtintex::GetWhiteTexture());  // the cone's centre reads 1 from its cookie
        const std::vector<uint8_t> pixels = Render(camera);
        ExpectLit(pixels, s_Size / 2, s_Size / 2, color, intensity, c.factor, c.what, hdr);
        if (c.type == kLightDirectional)
            ExpectLit(pixels, 3, 27, color, intensity, c.factor, "directional light everywhere", hdr);
        DestroyObjectHighLevel(light.GetGameObjectPtr(), true);
        DestroyObjectHighLevel(&wall, true);
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
    }
}

TEST_F(DeferredLightingTest, BasePassMarksTheStencilByLightingNeeds)
{
    Quality().shadowDistance = 8.0F;
    Camera& camera = MakeDeferredCamera(false);
    AddFilter(camera, &ReadStencilFilter);
    // Two lights exclude five layers between them: layers 8 to 11 get bits 4 to 1, layer 12 none.
    Light& first = MakeLight(kLightDirectional, Vector3f(0, 5, 0), Quaternionf::identity, ColorRGBAf(1, 1, 1, 1), 0.2F);
    first.SetCullingMask(~((1u << 8) | (1u << 9) | (1u << 10)));
    Light& second = MakeLight(kLightDirectional, Vector3f(0, 5, 0), Quaternionf::identity, ColorRGBAf(1, 1, 1, 1), 0.2F);
    second.SetCullingMask(~((1u << 11) | (1u << 12)));
    Light& ignored = MakeLight(kLightDirectional, Vector3f(0, 5, 0), Quaternionf::identity, ColorRGBAf(1, 1, 1, 1), 0.2F);
    ignored.SetCullingMask(0);

    LightingLayers layers;
    CalculateLightingLayers(layers);
    EXPECT_EQ(0x1F00u, layers.lightingLayerMask);
    EXPECT_EQ(5, layers.lightingLayerCount) << "the fifth layer is counted";
    const int bits[5] = {4, 3, 2, 1, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bits[i], layers.layerToStencil[8 + i]) << "layer " << 8 + i;
    EXPECT_EQ(-1, layers.layerToStencil[0]);

    // Quads across the view, left to right: layer 8, layer 12, layer 0; and a small one far away.
    Nerin::Material& material = MakeLitMaterial(kAlbedo);
    struct Placed
    {
        int layer;
        Vector3f position;
        float size;
        int x, y;
        int stencil;
    };
    const Placed placed[] = {
        {8, Vector3f(-1.9F, -1.0F, 0), 1.6F, 6, 10, 128 + 64 + 16},
        {12, Vector3f(0.0F, -1.0F, 0), 1.6F, 16, 10, 128 + 64},
        {0, Vector3f(1.9F, -1.0F, 0), 1.6F, 25, 10, 128 + 64},
        {0, Vector3f(0.0F, 12.0F, 30.0F), 6.0F, 16, 25, 128 + 64 + 32},
    };
    for (const Placed& p : placed)
        MakeQuad(material, p.position, Quaternionf::identity, p.size).SetLayer(p.layer);
    Render(camera);
    ASSERT_EQ(size_t(s_Size * s_Size), s_StencilSeen.size());
    for (const Placed& p : placed)
        EXPECT_EQ(p.stencil, s_StencilSeen[size_t(p.y * s_Size + p.x)]) << "layer " << p.layer << " at " << p.x << "," << p.y;
    EXPECT_EQ(0, s_StencilSeen[size_t(30 * s_Size + 1)]) << "nothing drawn: no mark";
}

// A floor below the camera from 5 to 17 ahead of it: its centre (11 ahead) is beyond the shadow distance
// of 8, its near end inside it. It counts as within the shadows: its stencil mark has no bit 5, and drawn
// forward (a material without deferred passes) it still joins the shadow receivers.
TEST_F(DeferredLightingTest, AnObjectReachingIntoTheShadowDistanceIsWithinShadows)
{
    Quality().shadows = 1;
    Quality().shadowDistance = 8.0F;
    const Quaternionf flat = EffectsAxisDegrees(Vector3f(1, 0, 0), 90.0F);
    const Vector3f floorCentre(0, -1, 6);
    const float floorSize = 12.0F;
    {
        SCOPED_TRACE("the stencil mark of the base pass");
        Camera& camera = MakeDeferredCamera(false);
        AddFilter(camera, &ReadStencilFilter);
        MakeQuad(MakeLitMaterial(kAlbedo), floorCentre, flat, floorSize);
        // Wholly beyond the shadow distance, for comparison.
        MakeQuad(MakeLitMaterial(kAlbedo), Vector3f(0, 12, 30), Quaternionf::identity, 6.0F);
        Render(camera);
        ASSERT_EQ(size_t(s_Size * s_Size), s_StencilSeen.size());
        // Pixel row 12 from the bottom shows the floor about 8 ahead of the camera.
        EXPECT_EQ(128 + 64, s_StencilSeen[size_t(12 * s_Size + 16)]) << "the floor";
        EXPECT_EQ(128 + 64 + 32, s_StencilSeen[size_t(25 * s_Size + 16)]) << "the far quad";
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
    }
    {
        SCOPED_TRACE("the receivers of a forward-drawn floor");
        // Both drawn forward: an unlit floor and an unlit occluder with the shadow passes, wholly beyond
        // the shadow distance.
        Shader& caster = MakeShader("Shader \"Test/UnlitCaster\" {\n  SubShader {\n    Pass { Lighting Off Color (1,1,1,1) }\n" +
                                    GetShadowPassesText() + "  }\n}\n");
        Camera& camera = MakeDeferredCamera(false);
        MakeQuad(MakeUnlitMaterial(ColorRGBAf(1, 1, 1, 1)), floorCentre, flat, floorSize);
        MakeQuad(MakeMaterial(caster), Vector3f(0, 1, 4), flat, 1.0F);
        Light& light = MakeLight(kLightSpot, Vector3f(0, 3, 4), EffectsAxisDegrees(Vector3f(1, 0, 0), 90.0F), ColorRGBAf(1, 1, 1, 1), 0.5F);
        light.SetRange(10.0F);
        light.SetSpotAngle(90.0F);
        light.SetShadows(1);
        NotingShadowMaps noting;
        Render(camera);
        ASSERT_FALSE(noting.receivers.empty()) << "the spot light's shadow map is asked for";
        const MinMaxAABB& receivers = noting.receivers.front();
        EXPECT_LE(receivers.GetMin().z, floorCentre.z - floorSize * 0.5F + 0.01F);
        EXPECT_GE(receivers.GetMax().z, floorCentre.z + floorSize * 0.5F - 0.01F);
    }
}

// A final pass given no light buffer (the pool had none to give) reads a built-in one: white, as an LDR
// buffer that was lit by nothing encodes it, and black in HDR.
TEST_F(DeferredLightingTest, FinalPassWithoutALightBufferReadsWhiteInLDRAndBlackInHDR)
{
    static const Tintcraft::FastPropertyName s_LightBuffer("_LightBuffer");
    ASSERT_NE(nullptr, Tintcraft::g_GlobalProperties);
    for (bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        Camera& camera = MakeDeferredCamera(hdr);
        camera.Setup(0);
        RenderLoop loop(camera);
        loop.PrepareFrame(false, false);
        PrePassRenderLoop& prePass = *loop.m_PrePassLoop;
        prePass.m_Context = &loop;
        prePass.m_Objects = &loop.m_OpaqueObjects;
        prePass.m_PlainRenderData.clear();
        // Something else bound before.
        Tintcraft::g_GlobalProperties->SetTexture(s_LightBuffer, hdr ? builtintex::GetWhiteTexture() : builtintex::GetBlackTexture());
        prePass.RenderFinalPass(static_cast<RenderTexture*>(camera.GetTargetTexture()), nullptr, hdr, false);
        const Tintcraft::TexEnv* env = Tintcraft::g_GlobalProperties->GetTexEnv(s_LightBuffer);
        ASSERT_NE(nullptr, env);
        const Texture* expected = hdr ? builtintex::GetBlackTexture() : builtintex::GetWhiteTexture();
        EXPECT_EQ(expected->GetTextureID(), env->GetTextureID());
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
    }
}

// A soft-shadow spot light: with soft shadows on, the edge of the occluder's shadow is soft (pixels
// there differ from a hard-shadow light's) and the light's keywords are set for soft shadows; with them
// off it is drawn exactly as a hard-shadow light, with the keywords of hard shadows.
TEST_F(DeferredLightingTest, ASoftShadowLightIsSoftOnlyWhileSoftShadowsAreOn)
{
    Quality().shadowDistance = 50.0F;
    MakeShader(ReadDefaultShader("VertexLit.shader"));
    Shader& diffuse = MakeShader(ReadDefaultShader("Diffuse.shader"));
    struct Frame
    {
        std::vector<uint8_t> pixels;
        std::vector<int> shadowTypes;
    };
    auto render = [&](int qualityShadows, int lightShadows) {
        Quality().shadows = qualityShadows;
        Camera& camera = MakeDeferredCamera(false);
        Nerin::GameObject& wall = MakeQuad(MakeLitMaterial(kAlbedo), Vector3f(0, 0, 0), Quaternionf::identity, 20.0F);
        Nerin::Material& occluderMaterial = MakeMaterial(diffuse);
        occluderMaterial.SetTexture(Tintcraft::FastPropertyName("_MainTex"), builtintex::GetWhiteTexture());
        Nerin::GameObject& occluder = MakeQuad(occluderMaterial, Vector3f(0.5F, 0, -1), Quaternionf::identity, 0.4F);
        Light& light = MakeLight(kLightSpot, Vector3f(0, 0, -2), Quaternionf::identity, ColorRGBAf(1, 1, 1, 1), 0.4F);
        light.SetRange(5.0F);
        light.SetSpotAngle(90.0F);
        light.SetCookie(builtintex::GetWhiteTexture());
        light.SetShadows(lightShadows);
        light.GetWritableShadowSettings().m_Strength = 1.0F;
        light.GetWritableShadowSettings().m_Softness = 4.0F;
        Frame frame;
        {
            NotingShadowMaps noting;
            frame.pixels = Render(camera);
            frame.shadowTypes = noting.shadowTypes;
        }
        DestroyObjectHighLevel(light.GetGameObjectPtr(), true);
        DestroyObjectHighLevel(&occluder, true);
        DestroyObjectHighLevel(&wall, true);
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
        return frame;
    };
    const Frame hardOn = render(2, 1), softOn = render(2, 2), hardOff = render(1, 1), softOff = render(1, 2);
    ASSERT_EQ(hardOn.pixels.size(), softOn.pixels.size());
    // The shadow's edge is soft: some pixels there are lit partly, where the hard shadow has none.
    int differing = 0;
    for (size_t i = 0; i < hardOn.pixels.size(); i += 4)
        differing += std::abs(int(hardOn.pixels[i]) - int(softOn.pixels[i])) > 3 ? 1 : 0;
    EXPECT_GT(differing, 0) << "soft shadows on";
    EXPECT_TRUE(softOff.pixels == hardOff.pixels) << "soft shadows off: drawn as hard shadows";
    auto has = [](const std::vector<int>& types, int type) { return std::find(types.begin(), types.end(), type) != types.end(); };
    EXPECT_TRUE(has(softOn.shadowTypes, 2));
    EXPECT_FALSE(has(softOff.shadowTypes, 2));
    EXPECT_TRUE(has(softOff.shadowTypes, 1));
}

TEST_F(DeferredLightingTest, WithoutLightsTheFinalPassReadsTheNeutralBuffer)
{
    Nerin::Material& material = MakeMaterial(MakeShader(kLightBufferShader));
    for (bool hdr : {false, true})
    {
        SCOPED_TRACE(hdr ? "HDR" : "LDR");
        Camera& camera = MakeDeferredCamera(hdr);
        Nerin::GameObject& wall = MakeQuad(material, Vector3f(0, 0, 0), Quaternionf::identity, 20.0F);
        const std::vector<uint8_t> pixels = Render(camera);
        const ColorRGBA32 seen = PixelAt(pixels, s_Size, 16, 16);
        const int expected = hdr ? 0 : 255;
        EXPECT_EQ(expected, seen.r);
        EXPECT_EQ(expected, seen.g);
        EXPECT_EQ(expected, seen.b);
        if (Tintcraft::g_GlobalProperties != nullptr)
        {
            static const Tintcraft::FastPropertyName s_LightBuffer("_LightBuffer");
            const Tintcraft::PropertySheet::TextureProperty* property = Tintcraft::g_GlobalProperties->GetTextureProperty(s_LightBuffer);
            ASSERT_NE(nullptr, property);
            ASSERT_NE(nullptr, property->texelSizeValue);
            EXPECT_FLOAT_EQ(1.0F / 16.0F, property->texelSizeValue->x) << "the 16 x 16 buffer";
        }
        DestroyObjectHighLevel(&wall, true);
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
    }
}

TEST_F(DeferredLightingTest, ObjectsWithoutDeferredPassesAreDrawnForward)
{
    Camera& camera = MakeDeferredCamera(false);
    MakeQuad(MakeLitMaterial(kAlbedo), Vector3f(-1.5F, 0, 0), Quaternionf::identity, 2.0F);
    MakeQuad(MakeUnlitMaterial(ColorRGBAf(0.2F, 0.4F, 1.0F, 1.0F)), Vector3f(1.5F, 0, 0), Quaternionf::identity, 2.0F);
    const std::vector<uint8_t> pixels = Render(camera);
    const ColorRGBA32 unlit = PixelAt(pixels, s_Size, 25, 16);
    EXPECT_NEAR(51, unlit.r, 1);
    EXPECT_NEAR(102, unlit.g, 1);
    EXPECT_NEAR(255, unlit.b, 1);
    // Without lights the deferred quad shows albedo × ambient.
    const ColorRGBA32 lit = PixelAt(pixels, s_Size, 6, 16);
    EXPECT_NEAR(kAlbedo.r * kAmbient * 255.0F, lit.r, 2.0F);
    EXPECT_NEAR(kAlbedo.g * kAmbient * 255.0F, lit.g, 2.0F);
}

TEST_F(DeferredLightingTest, DepthNormalsTextureHoldsViewNormalAndDepth)
{
    s_ShowMaterial = &MakeMaterial(MakeShader(kShowDepthNormalsShader));
    Camera& camera = MakeDeferredCamera(false);
    camera.SetDepthTextureMode(2);
    AddFilter(camera, &ShowDepthNormalsFilter);
    // A wall facing the camera 5 units away; the far plane is 60.
    MakeQuad(MakeLitMaterial(kAlbedo), Vector3f(0, 0, 0), Quaternionf::identity, 20.0F);
    Render(camera);
    ASSERT_EQ(size_t(s_Size * s_Size * 4), s_FilterPixels.size());
    const ColorRGBA32 seen = PixelAt(s_FilterPixels, s_Size, 16, 16);
    EXPECT_NEAR(128, seen.r, 1) << "view normal x 0";
    EXPECT_NEAR(128, seen.g, 1) << "view normal y 0";
    const double depth = 5.0 / 60.0;
    const double high = std::floor(depth * 255.0) / 255.0;
    EXPECT_NEAR(high * 255.0, seen.b, 1.0);
    EXPECT_NEAR((depth - high) * 255.0 * 255.0, seen.a, 3.0) << "the low part of the depth";
}

TEST_F(DeferredLightingTest, DefaultDiffuseGoesThroughTheDeferredPasses)
{
    // The default shaders as the player loads them: the fallback first.
    const std::string vertexLit = ReadDefaultShader("VertexLit.shader");
    const std::string diffuseText = ReadDefaultShader("Diffuse.shader");
    ASSERT_FALSE(vertexLit.empty());
    ASSERT_FALSE(diffuseText.empty());
    MakeShader(vertexLit);
    Shader& diffuse = MakeShader(diffuseText);
    ASSERT_TRUE(diffuse.IsSupported());

    const ColorRGBAf color(1.0F, 0.9F, 0.8F, 1.0F);
    const float intensity = 0.4F;
    const float pitch = 40.0F;
    struct Case
    {
        const char* what;
        bool hdr;
        LightType type;
        Vector3f position;
        Quaternionf rotation;
        float range;
        float factor;
    };
    const Case cases[] = {
        {"directional, LDR", false, kLightDirectional, Vector3f(0, 5, 0), EffectsAxisDegrees(Vector3f(1, 0, 0), pitch), 10.0F,
         std::cos(pitch * 3.14159265F / 180.0F)},
        {"directional, HDR", true, kLightDirectional, Vector3f(0, 5, 0), EffectsAxisDegrees(Vector3f(1, 0, 0), pitch), 10.0F,
         std::cos(pitch * 3.14159265F / 180.0F)},
        {"point, LDR", false, kLightPoint, Vector3f(0, 0, -1), Quaternionf::identity, 4.0F, Attenuate(1.0F / 16.0F)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera& camera = MakeDeferredCamera(c.hdr);
        AddFilter(camera, &ReadStencilFilter);
        Nerin::Material& material = MakeMaterial(diffuse);
        static const Tintcraft::FastPropertyName s_Color("_Color");
        material.SetColor(s_Color, kAlbedo);
        // Named explicitly: the fixture's "white" default reads as grey, in the forward path as well.
        static const Tintcraft::FastPropertyName s_MainTex("_MainTex");
        material.SetTexture(s_MainTex, builtintex::GetWhiteTexture());
        Nerin::GameObject& wall = MakeQuad(material, Vector3f(0, 0, 0), Quaternionf::identity, 20.0F);
        Light& light = MakeLight(c.type, c.position, c.rotation, color, intensity);
        light.SetRange(c.range);
        const std::vector<uint8_t> pixels = Render(camera);
        ASSERT_EQ(size_t(s_Size * s_Size), s_StencilSeen.size());
        EXPECT_EQ(128 + 64, s_StencilSeen[size_t(16 * s_Size + 16)]) << "marked by the deferred base pass";
        ExpectLit(pixels, s_Size / 2, s_Size / 2, color, intensity, c.factor, c.what, c.hdr);
        if (c.type == kLightDirectional)
            ExpectLit(pixels, 4, 24, color, intensity, c.factor, "directional light everywhere", c.hdr);
        DestroyObjectHighLevel(light.GetGameObjectPtr(), true);
        DestroyObjectHighLevel(&wall, true);
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
    }
}

TEST_F(DeferredLightingTest, ProjectorsAndHalosShowOnTheDeferredPath)
{
    // The halo manager of the level, drawing with the built-in halo shader and a falloff that keeps the
    // whole colour.
    HaloManager& halos = *static_cast<HaloManager*>(Object::Produce(ClassID(HaloManager), 0, kMemBaseObject, kObjectCreateDefault));
    Keep(halos);
    SetManagerPtrInContext(ManagerContext::kHaloManager, &halos);
    halos.AwakeFromLoad(kDefaultAwakeFromLoad);
    SetHaloMaterialShader(&MakeShader(kHaloShaderSource));
    struct Restore
    {
        ~Restore()
        {
            SetHaloMaterialShader(nullptr);
            SetManagerPtrInContext(ManagerContext::kHaloManager, nullptr);
        }
    } restore;
    Tintcraft::g_GlobalProperties->SetTexture(Tintcraft::FastPropertyName("_HaloFalloff"), builtintex::GetWhiteTexture());

    Camera& camera = MakeDeferredCamera(false);
    AddFilter(camera, &ReadStencilFilter);
    MakeQuad(MakeLitMaterial(kAlbedo), Vector3f(0, 0, 0), Quaternionf::identity, 20.0F);
    // A projector behind the camera throwing its blue over the wall.
    Nerin::GameObject& projectorObject = MakeGameObject("Projector", Vector3f(0, 0, -6));
    Projector& projector = *static_cast<Projector*>(AddComponent(projectorObject, ClassID(Projector), nullptr, nullptr));
    projector.m_Material = PPtr<Nerin::Material>(&MakeMaterial(MakeShader(kProjectedBlueShader)));
    // A green halo of size 0.5 three units in front of the camera.
    const int handle = halos.AddHalo();
    halos.UpdateHalo(handle, Vector3f(0, 0, -2), ColorRGBA32(0, 200, 0, 255), 0.5F, 1u);

    const std::vector<uint8_t> pixels = Render(camera);
    ASSERT_EQ(size_t(s_Size * s_Size), s_StencilSeen.size());
    EXPECT_EQ(128 + 64, s_StencilSeen[size_t(16 * s_Size + 16)]) << "the wall went through the deferred passes";
    // Without lights the wall shows albedo × ambient; the projector adds 0.5 blue everywhere on it, the
    // halo its green around the centre only.
    const ColorRGBA32 corner = PixelAt(pixels, s_Size, 3, 3);
    EXPECT_NEAR(kAlbedo.r * kAmbient * 255.0F, corner.r, 2.0F);
    EXPECT_NEAR(kAlbedo.g * kAmbient * 255.0F, corner.g, 2.0F) << "no halo here";
    EXPECT_NEAR(kAlbedo.b * kAmbient * 255.0F + 127.5F, corner.b, 2.0F) << "the projector's blue";
    const ColorRGBA32 centre = PixelAt(pixels, s_Size, 16, 16);
    EXPECT_NEAR(kAlbedo.r * kAmbient * 255.0F, centre.r, 2.0F);
    EXPECT_NEAR(kAlbedo.g * kAmbient * 255.0F + 200.0F, centre.g, 2.0F) << "the halo's green";
    EXPECT_NEAR(kAlbedo.b * kAmbient * 255.0F + 127.5F, centre.b, 2.0F);
}

TEST_F(DeferredLightingTest, SpotAndPointShadowsDarkenWhatAnOccluderHidesFromTheLight)
{
    Quality().shadows = 1;
    Quality().shadowDistance = 50.0F;
    MakeShader(ReadDefaultShader("VertexLit.shader"));
    Shader& diffuse = MakeShader(ReadDefaultShader("Diffuse.shader"));
    const ColorRGBAf color(1.0F, 0.9F, 0.8F, 1.0F);
    const float intensity = 0.4F;
    const float strength = 0.75F;
    // The light two units before the wall, the occluder (which casts, the wall does not) halfway and off
    // to the side: its shadow falls on the wall around x = 1, which the camera sees beside the occluder.
    const Vector3f lightPosition(0, 0, -2);
    const float range = 5.0F;
    // n·l × attenuation at the wall point a pixel centre shows.
    auto factorAt = [&](int px, int py) {
        const float t = std::tan(30.0F * 3.14159265F / 180.0F) * 5.0F;
        const Vector3f wall(((px + 0.5F) / 16.0F - 1.0F) * t, ((py + 0.5F) / 16.0F - 1.0F) * t, 0.0F);
        const Vector3f toLight = lightPosition - wall;
        const float d2 = SqrMagnitude(toLight);
        return 2.0F / std::sqrt(d2) * Attenuate(d2 / (range * range));
    };
    struct Case
    {
        const char* what;
        LightType type;
        bool hdr;
        // Soft shadows take four taps around the pixel's own; well inside and outside the shadow they
        // read as the single tap does.
        bool soft;
    };
    const Case cases[] = {{"spot, LDR", kLightSpot, false, false},
                          {"spot, HDR", kLightSpot, true, false},
                          {"point, LDR", kLightPoint, false, false},
                          {"soft spot, LDR", kLightSpot, false, true},
                          {"soft point, HDR", kLightPoint, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Quality().shadows = c.soft ? 2 : 1;
        Camera& camera = MakeDeferredCamera(c.hdr);
        Nerin::GameObject& wall = MakeQuad(MakeLitMaterial(kAlbedo), Vector3f(0, 0, 0), Quaternionf::identity, 20.0F);
        Nerin::Material& occluderMaterial = MakeMaterial(diffuse);
        occluderMaterial.SetTexture(Tintcraft::FastPropertyName("_MainTex"), builtintex::GetWhiteTexture());
        Nerin::GameObject& occluder = MakeQuad(occluderMaterial, Vector3f(0.5F, 0, -1), Quaternionf::identity, 0.4F);
        Light& light = MakeLight(c.type, lightPosition, Quaternionf::identity, color, intensity);
        light.SetRange(range);
        light.SetSpotAngle(90.0F);
        if (c.type == kLightSpot)
            light.SetCookie(builtintex::GetWhiteTexture());
        light.SetShadows(c.soft ? 2 : 1);
        light.GetWritableShadowSettings().m_Strength = strength;
        const std::vector<uint8_t> pixels = Render(camera);
        ExpectLit(pixels, 9, 16, color, intensity, factorAt(9, 16), "lit, across from the shadow", c.hdr);
        ExpectLit(pixels, 22, 16, color, intensity, factorAt(22, 16) * (1.0F - strength), "in the occluder's shadow", c.hdr);
        DestroyObjectHighLevel(light.GetGameObjectPtr(), true);
        DestroyObjectHighLevel(&occluder, true);
        DestroyObjectHighLevel(&wall, true);
        DestroyObjectHighLevel(camera.GetGameObjectPtr(), true);
    }
}

TEST_F(DeferredLightingTest, ObjectsLitByProbesSkipTheRealtimeMarkAndAddTheProbeLighting)
{
    // One cell around the view whose four probes hold the same light, 1 in the constant term.
    LightProbeData data;
    const Vector3f corner(-10, -10, -10);
    data.positions = {corner + Vector3f(40, 0, 0), corner + Vector3f(0, 40, 0), corner + Vector3f(0, 0, 40), corner};
    data.hullRays.assign(4, Vector3f(0, 0, 1));
    data.coefficients.resize(4);
    for (LightProbeCoefficients& c : data.coefficients)
        c.sh[0] = c.sh[1] = c.sh[2] = 1.0F;
    Tetrahedron cell;
    for (int i = 0; i < 4; ++i)
    {
        cell.indices[i] = i;
        cell.neighbors[i] = -1;
    }
    for (int k = 0; k < 3; ++k)
        cell.matrix.Get(k, k) = 1.0F / 40.0F;
    data.tetrahedra.push_back(cell);
    LightProbes& probes = *CreateObjectFromCode<LightProbes>();
    Keep(probes);
    probes.SetData(data);
    LightmapSettings& settings = *CreateObjectFromCode<LightmapSettings>();
    Keep(settings);
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, &settings);
    settings.SetLightProbes(&probes);

    Camera& camera = MakeDeferredCamera(false);
    AddFilter(camera, &ReadStencilFilter);
    Nerin::Material& material = MakeLitMaterial(kAlbedo);
    Nerin::GameObject& lit = MakeQuad(material, Vector3f(-1.2F, 0, 0), Quaternionf::identity, 1.6F);
    MakeQuad(material, Vector3f(1.2F, 0, 0), Quaternionf::identity, 1.6F);
    static_cast<Renderer*>(lit.QueryComponentImplementation(ClassID(Renderer)))->SetUseLightProbes(true);
    const float probeTerm = 0.28209478F;
    const float albedo[3] = {kAlbedo.r, kAlbedo.g, kAlbedo.b};
    // Single lightmaps (0): the probe-lit object needs no realtime mark. Dual lightmaps (1) light it in
    // real time near the camera, so it keeps the mark; its final pass takes the probes either way.
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "lightmaps mode " << mode);
        settings.SetLightmapsMode(mode);
        const std::vector<uint8_t> pixels = Render(camera);
        ASSERT_EQ(size_t(s_Size * s_Size), s_StencilSeen.size());
        EXPECT_EQ(mode == 0 ? 128 : 128 + 64, int(s_StencilSeen[size_t(16 * s_Size + 9)])) << "uses probes";
        EXPECT_EQ(128 + 64, int(s_StencilSeen[size_t(16 * s_Size + 22)])) << "uses none";
        // No lights: albedo × (ambient + the probes' constant term seen through nerin_SHA*.w).
        const ColorRGBA32 withProbes = PixelAt(pixels, s_Size, 9, 16), without = PixelAt(pixels, s_Size, 22, 16);
        const uint8_t seenWith[3] = {withProbes.r, withProbes.g, withProbes.b}, seenWithout[3] = {without.r, without.g, without.b};
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(albedo[c] * (kAmbient + probeTerm) * 255.0F, float(seenWith[c]), 2.0F) << "channel " << c;
            EXPECT_NEAR(albedo[c] * kAmbient * 255.0F, float(seenWithout[c]), 2.0F) << "channel " << c;
        }
    }
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
}
