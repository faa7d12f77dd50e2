// The forward loop on llvmpipe with the shadows library, quality settings and the temporary texture
// pool: the main light's shadow map the loop renders goes back to the pool at the end of the loop, one
// handed in by the caller stays the caller's; only renderers that receive shadows are drawn into the
// screen-space shadows, and the ground is shadowed in every cascade; a second directional light's
// shadows are collected on screen beside the main light's, hard or soft, and go back to the pool; of
// several add lights only the last gets the fade of the pixel-light cut-off; camera renderables keyed
// with an object's queue run before that object.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Runtime/Camera/Deferred/DeferredTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tools/SerializedFileWriter/Shaders/ShadowShaders.h"

namespace
{
// A base and an add pass in fixed function, so that no program is needed.
const char kForwardPairShader[] = "Shader \"Test/ForwardPair\" { SubShader {"
                                  " Pass { Tags { \"LIGHTMODE\" = \"ForwardBase\" } Lighting Off Color (0.2,0.2,0.2,1) }"
                                  " Pass { Tags { \"LIGHTMODE\" = \"ForwardAdd\" } Blend One One Lighting Off Color (0.1,0.1,0.1,1) } } }";

std::string ReadDefaultShaderText(const char* file)
{
    std::ifstream in(std::string(NERIN_DEFAULT_SHADERS_DIR) + "/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A renderer of the scene that draws nothing: each draw notes the light colour the device holds and puts
// its marker into a shared log.
class NotingRenderer : public SceneRenderer
{
public:
    NotingRenderer(Nerin::Material& material, const Vector3f& centre, std::vector<int>* log, int marker)
        : SceneRenderer(RendererType::Mesh), m_Material(&material), m_Centre(centre), m_Log(log), m_Marker(marker)
    {
        const Nerin::SceneHandle handle = Nerin::GetScene().AddRenderer(*this);
        NotifySceneHandleChange(handle);
    }
    ~NotingRenderer() override
    {
        if (GetSceneHandle() != -1)
            Nerin::GetScene().RemoveRenderer(GetSceneHandle());
        NotifySceneHandleChange(-1);
    }
    void Render(int, const ChannelAssigns&) override
    {
        int index = -1;
        IsVectorBuiltinParam("_LightColor0", &index);
        lightColors.push_back(index >= 0 ? GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index) : Vector4f(-1, -1, -1, -1));
        if (m_Log != nullptr)
            m_Log->push_back(m_Marker);
    }
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldMatrix.SetTranslate(m_Centre);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5F, 0.5F, 0.5F));
        m_TransformInfo.worldAABB = AABB(m_Centre, Vector3f(0.5F, 0.5F, 0.5F));
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Nerin::Material> GetMaterial(int) const override { return PPtr<Nerin::Material>(m_Material); }
    Nerin::Component* GetRendererComponent() override { return nullptr; }

    std::vector<Vector4f> lightColors;

private:
    Nerin::Material* m_Material;
    Vector3f m_Centre;
    std::vector<int>* m_Log;
    int m_Marker;
};

// A camera renderable that notes its key each time it is drawn.
class NotingRenderable : public Renderable
{
public:
    NotingRenderable(std::vector<int>& log, int key) : m_Log(log), m_Key(key) {}
    void RenderRenderable(bool) override { m_Log.push_back(m_Key); }
    std::vector<int>& m_Log;
    int m_Key;
};

class ForwardLoopGLTest : public EffectsGLTest
{
protected:
    void SetUp() override
    {
        EffectsGLTest::SetUp();
        if (HasFatalFailure())
            return;
        builtintex::GenerateBuiltinTextures();
    }

    Camera& MakeForwardCamera()
    {
        Camera& camera = MakeCamera(Vector3f(0, 0, -5), Quaternionf::identity, ColorRGBAf(0, 0, 0, 1), 32);
        camera.SetRenderingPath(1);
        return camera;
    }

    // The camera's visible opaque objects drawn by the forward loop alone, as the render loop driver
    // calls it, with `givenShadowMap` as the caller's main-light shadow map.
    void DrawOpaqueForward(Camera& camera, RenderLoop& loop, RenderTexture* givenShadowMap)
    {
        SceneRenderer::UpdateAllRenderersInternal();
        // As a render does: screen-sized temporaries take the size of the camera being rendered.
        GetRenderManager().SetCurrentCamera(&camera);
        camera.Cull();
        VisibleNodes nodes = camera.GetCulledNodes();
        camera.Setup(0);
        loop.PrepareFrame(false, false);
        GetLightManager().BeginRendering(*loop.m_ShadowCullData, false);
        BuildRenderObjectLists(loop, nodes, nullptr, std::string());
        loop.m_QueueRangeStart = 0;
        loop.m_QueueRangeEnd = 2501;
        DoForwardShaderRenderLoop(loop.m_ForwardLoop, loop, loop.m_OpaqueObjects, true, false, givenShadowMap, false, true);
        GetLightManager().EndRendering();
        GetRenderManager().SetCurrentCamera(nullptr);
    }

    // A ground and an occluder of the default Diffuse shader under a shadow-casting directional light.
    void MakeShadowedScene()
    {
        Quality().shadows = 1;
        Quality().shadowDistance = 50.0F;
        MakeShader(ReadDefaultShaderText("VertexLit.shader"));
        Shader& diffuse = MakeShader(ReadDefaultShaderText("Diffuse.shader"));
        Nerin::Material& material = MakeMaterial(diffuse);
        material.SetTexture(Tintcraft::FastPropertyName("_MainTex"), builtintex::GetWhiteTexture());
        const Quaternionf flat = EffectsAxisDegrees(Vector3f(1, 0, 0), 90.0F);
        MakeQuad(material, Vector3f(0, -1, 2), flat, 8.0F);
        MakeQuad(material, Vector3f(0, 0, 1), flat, 1.0F);
        Light& sun = MakeLight(kLightDirectional, Vector3f(0, 5, 0), EffectsAxisDegrees(Vector3f(1, 0, 0), 60.0F), ColorRGBAf(1, 1, 1, 1), 0.5F);
        sun.SetShadows(1);
    }
};
} // namespace

// A frame in which the loop rendered the main light's shadow map itself: the map is back in the pool,
// which holds no taken texture afterwards.
TEST_F(ForwardLoopGLTest, TheLoopsOwnMainShadowMapGoesBackToThePool)
{
    MakeShadowedScene();
    Camera& camera = MakeForwardCamera();
    RenderBufferManager& pool = GetRenderBufferManager();
    ASSERT_EQ(0, pool.GetTakenCount());
    NotingShadowMaps noting;
    {
        RenderLoop loop(camera);
        DrawOpaqueForward(camera, loop, nullptr);
    }
    ASSERT_EQ(1u, noting.maps.size());
    ASSERT_NE(nullptr, noting.maps[0]) << "the loop rendered the main light's shadow map";
    EXPECT_EQ(0, pool.GetTakenCount());
}

// A map handed in by the caller is the one the objects sample, and it is still the caller's when the
// loop is done: it gives it back once, without complaint.
TEST_F(ForwardLoopGLTest, AMainShadowMapHandedInIsNotReleasedByTheLoop)
{
    MakeShadowedScene();
    Camera& camera = MakeForwardCamera();
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* given = pool.GetTempBuffer(64, 64, kDepthFormat16, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    ASSERT_NE(nullptr, given);
    RenderTexture::EnsureRenderTextureIsCreated(given);
    {
        RenderLoop loop(camera);
        DrawOpaqueForward(camera, loop, given);
    }
    ASSERT_NE(nullptr, Tintcraft::g_GlobalProperties);
    const Tintcraft::TexEnv* bound = Tintcraft::g_GlobalProperties->GetTexEnv(Tintcraft::FastPropertyName("_ShadowMapTexture"));
    ASSERT_NE(nullptr, bound);
    EXPECT_EQ(given->GetTextureID(), bound->GetTextureID()) << "the objects sampled the map handed in";
    EXPECT_EQ(1, pool.GetTakenCount());
    LogCapture log;
    pool.ReleaseTempBuffer(given);
    EXPECT_EQ(0, log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    EXPECT_EQ(0, pool.GetTakenCount());
}

// Three auto point lights and two pixel lights: the object's two add lights are drawn with their own
// colours, the last of them faded by the cut-off's fade and the first at full strength.
TEST_F(ForwardLoopGLTest, OnlyTheLastAddLightIsFaded)
{
    Quality().pixelLightCount = 2;
    Nerin::Material& material = MakeMaterial(MakeShader(kForwardPairShader));
    Camera& camera = MakeForwardCamera();
    NotingRenderer renderer(material, Vector3f(0, 0, 0), nullptr, 0);
    const ColorRGBAf colors[3] = {ColorRGBAf(1, 0.5F, 0.25F, 1), ColorRGBAf(0.25F, 1, 0.5F, 1), ColorRGBAf(0.5F, 0.25F, 1, 1)};
    Light* lights[3];
    for (int i = 0; i < 3; ++i)
    {
        lights[i] = &MakeLight(kLightPoint, Vector3f(0, 0, -1.0F - 0.6F * float(i)), Quaternionf::identity, colors[i], 1.0F);
        lights[i]->SetRange(10.0F);
    }
    RenderLoop loop(camera);
    DrawOpaqueForward(camera, loop, nullptr);

    ForwardShaderRenderLoop& forward = *loop.m_ForwardLoop;
    ASSERT_EQ(1u, forward.m_ObjectsCold.size());
    const ForwardLightsBlock& block = *forward.m_LightsMemory.At<ForwardLightsBlock>(forward.m_ObjectsCold[0].lightsOffset);
    ASSERT_EQ(2, block.addLightCount);
    ASSERT_LT(block.lastAddLightFade, 0.99F) << "the cut-off fades the second pixel light";
    ASSERT_GT(block.lastAddLightFade, 0.01F);
    // The base pass's draw, then one per add light.
    ASSERT_EQ(size_t(1 + block.addLightCount), renderer.lightColors.size());
    for (int k = 0; k < block.addLightCount; ++k)
    {
        SCOPED_TRACE(testing::Message() << "add light " << k);
        const Light& light = *block.GetLights()[k];
        const float fade = k == block.addLightCount - 1 ? block.lastAddLightFade : 1.0F;
        const Vector4f& seen = renderer.lightColors[size_t(1 + k)];
        EXPECT_FLOAT_EQ(light.GetFinalColor().r * fade, seen.x);
        EXPECT_FLOAT_EQ(light.GetFinalColor().g * fade, seen.y);
        EXPECT_FLOAT_EQ(light.GetFinalColor().b * fade, seen.z);
    }
}

// Renderables run by queue: one keyed with the object's own queue (2000) before the object, the next
// key after it.
TEST_F(ForwardLoopGLTest, ARenderableKeyedWithAnObjectsQueueRunsBeforeIt)
{
    Nerin::Material& material = MakeUnlitMaterial(ColorRGBAf(1, 1, 1, 1));
    ASSERT_EQ(2000, material.GetRenderQueue());
    Camera& camera = MakeForwardCamera();
    std::vector<int> log;
    const int kObject = -1;
    NotingRenderer renderer(material, Vector3f(0, 0, 0), &log, kObject);
    NotingRenderable before(log, 1999), same(log, 2000), after(log, 2001);
    for (NotingRenderable* renderable : {&after, &same, &before})
        GetRenderManager().AddCameraRenderable(renderable, renderable->m_Key);
    {
        RenderLoop loop(camera);
        DrawOpaqueForward(camera, loop, nullptr);
    }
    for (NotingRenderable* renderable : {&after, &same, &before})
        GetRenderManager().RemoveCameraRenderable(renderable);
    EXPECT_EQ((std::vector<int>{1999, 2000, kObject, 2001}), log);
}

// Only what reads the screen-space shadows is drawn into them: of the ground and an occluder that
// receives no shadows, both within the shadow distance, the ground alone is a shadow receiver.
TEST_F(ForwardLoopGLTest, OnlyRenderersThatReceiveShadowsAreDrawnIntoTheScreenSpaceShadows)
{
    MakeShadowedScene();
    Camera& camera = MakeForwardCamera();
    const Quaternionf flat = EffectsAxisDegrees(Vector3f(1, 0, 0), 90.0F);
    Nerin::Material& material = MakeMaterial(MakeShader(ReadDefaultShaderText("Diffuse.shader")));
    Nerin::GameObject& occluder = MakeQuad(material, Vector3f(0, 0.5F, 2), flat, 1.0F);
    BaseRenderer* notReceiving = static_cast<MeshRenderer*>(occluder.QueryComponentImplementation(ClassID(MeshRenderer)));
    ASSERT_NE(nullptr, notReceiving);
    notReceiving->m_ReceiveShadows = false;
    RenderLoop loop(camera);
    DrawOpaqueForward(camera, loop, nullptr);

    const ForwardShaderRenderLoop& forward = *loop.m_ForwardLoop;
    ASSERT_EQ(3u, forward.m_Objects->size()) << "the scene's ground and occluder and this occluder";
    int receivers = 0;
    for (int32_t index : forward.m_ShadowReceivers)
    {
        const BaseRenderer* renderer = (*forward.m_Objects)[size_t(index)].visibleNode->renderer;
        EXPECT_NE(notReceiving, renderer);
        EXPECT_TRUE(renderer->m_ReceiveShadows);
        ++receivers;
    }
    EXPECT_EQ(2, receivers);
}

// An occluder floating over the ground in each cascade's slice of the view, the sun straight above:
// the ground under each one is darker than in the same frame without shadows, with two and four
// cascades, stable and close fit.
TEST_F(ForwardLoopGLTest, TheGroundIsShadowedUnderAnOccluderInEveryCascade)
{
    Quality().shadows = 1;
    Quality().shadowDistance = 50.0F;
    MakeShader(ReadDefaultShaderText("VertexLit.shader"));
    Nerin::Material& material = MakeMaterial(MakeShader(ReadDefaultShaderText("Diffuse.shader")));
    material.SetTexture(Tintcraft::FastPropertyName("_MainTex"), builtintex::GetWhiteTexture());
    const Quaternionf flat = EffectsAxisDegrees(Vector3f(1, 0, 0), 90.0F);
    MakeQuad(material, Vector3f(0, 0, 30), flat, 80.0F);
    // View depths from 4 to 44: the slices of two and of four cascades each hold one.
    const float depths[] = {4.0F, 8.0F, 16.0F, 30.0F, 44.0F};
    for (float z : depths)
        MakeQuad(material, Vector3f(0, 0.6F + 0.04F * z, z), flat, 0.8F + 0.08F * z);
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 10, 0), EffectsAxisDegrees(Vector3f(1, 0, 0), 90.0F), ColorRGBAf(1, 1, 1, 1), 0.5F);
    const int kSize = 256;
    Camera& camera = MakeCamera(Vector3f(0, 4, -2), EffectsAxisDegrees(Vector3f(1, 0, 0), 12.0F), ColorRGBAf(0, 0, 0, 1), kSize);
    camera.SetRenderingPath(1);
    auto render = [&]() {
        SceneRenderer::UpdateAllRenderersInternal();
        camera.Cull();
        camera.Render(kCameraRenderBindTarget);
        return ReadRenderTexture(*static_cast<RenderTexture*>(camera.GetTargetTexture()));
    };
    const struct
    {
        int cascades, projection;
    } cases[] = {{2, 1}, {4, 1}, {2, 0}, {4, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cascades << " cascades, projection " << c.projection);
        Quality().shadowCascades = c.cascades;
        Quality().shadowProjection = c.projection;
        sun.SetShadows(0);
        const std::vector<uint8_t> lit = render();
        sun.SetShadows(1);
        const std::vector<uint8_t> shadowed = render();
        for (float z : depths)
        {
            SCOPED_TRACE(testing::Message() << "the occluder at z " << z);
            bool inView = false;
            const Vector3f p = camera.WorldToScreenPoint(Vector3f(0, 0, z), &inView);
            ASSERT_TRUE(inView);
            const int x = int(p.x), y = int(p.y);
            ASSERT_TRUE(x > 0 && x < kSize && y > 0 && y < kSize) << x << ", " << y;
            const ColorRGBA32 open = PixelAt(lit, kSize, x, y), dark = PixelAt(shadowed, kSize, x, y);
            EXPECT_GT(int(open.r), 60) << "the ground is lit without shadows";
            EXPECT_LT(int(dark.r) + 30, int(open.r)) << "the ground under the occluder is in its shadow";
        }
    }
}

// The sun's shadows are collected in screen space and read at each pixel, so twenty shadow casters of
// one material are batched in the base pass.
TEST_F(ForwardLoopGLTest, ShadowCastersAreBatchedWhileTheSunsShadowsAreCollectedOnScreen)
{
    MakeShadowedScene();
    Nerin::Material& material = MakeMaterial(MakeShader(ReadDefaultShaderText("Diffuse.shader")));
    material.SetTexture(Tintcraft::FastPropertyName("_MainTex"), builtintex::GetWhiteTexture());
    const Quaternionf flat = EffectsAxisDegrees(Vector3f(1, 0, 0), 90.0F);
    const int kCasters = 20;
    for (int i = 0; i < kCasters; ++i)
        MakeQuad(material, Vector3f(float(i % 5) * 0.6F - 1.2F, -0.5F, 1.0F + float(i / 5) * 0.6F), flat, 0.3F);
    Camera& camera = MakeForwardCamera();
    RenderLoop loop(camera);
    GetGfxDevice().ResetFrameStats();
    GetGfxDevice().BeginFrameStats();
    DrawOpaqueForward(camera, loop, nullptr);
    GetGfxDevice().EndFrameStats();
    const GfxDeviceStats::DrawStats& stats = GetGfxDevice().GetFrameStats().GetDrawStats();
    // The collector draws each object alone into the camera's depth; the base pass batches them all.
    EXPECT_GE(stats.batchedCalls, kCasters);
}

// Two suns tilted to either side of an occluder floating over the ground: the brighter is the main light,
// the other an add light. Each light's shadow darkens the ground by that light's part only where it casts
// shadows, hard or soft, with a white cookie on the second light or none, and every shadow texture is back
// in the pool after the frame; the second light's shadow across its edge is the mirror of the main
// light's, both sharp, or both blurred on screen; with the hand-kept Diffuse and with a shader of the
// written family.
TEST_F(ForwardLoopGLTest, ASecondDirectionalLightCastsItsOwnShadowsBesideTheMainLights)
{
    // A short shadow distance, so that the shadow maps' texels are a few centimetres wide.
    Quality().shadowDistance = 10.0F;
    MakeShader(ReadDefaultShaderText("VertexLit.shader"));
    MakeShader(GetShadowScreenBlurShaderText(false));
    MakeShader(GetShadowScreenBlurShaderText(true));
    Nerin::Material* materials[2];
    const char* const files[2] = {"Diffuse.shader", "Transparent-Cutout-Diffuse.shader"};
    for (int m = 0; m < 2; ++m)
    {
        materials[m] = &MakeMaterial(MakeShader(ReadDefaultShaderText(files[m])));
        materials[m]->SetTexture(Tintcraft::FastPropertyName("_MainTex"), builtintex::GetWhiteTexture());
    }
    const Quaternionf flat = EffectsAxisDegrees(Vector3f(1, 0, 0), 90.0F);
    Nerin::GameObject* quads[2] = {&MakeQuad(*materials[0], Vector3f(0, 0, 0), flat, 8.0F), &MakeQuad(*materials[0], Vector3f(0, 1.5F, 0), flat, 0.6F)};
    // Tilted 30 degrees about z, a sun's light falls towards +x (main) or -x: the shadows lie 0.87 to
    // either side of the occluder, 0.6 wide (pushed a little further out by the casters' bias).
    const Quaternionf down = EffectsAxisDegrees(Vector3f(1, 0, 0), 90.0F);
    Light& main = MakeLight(kLightDirectional, Vector3f(0, 10, 0), EffectsAxisDegrees(Vector3f(0, 0, 1), 30.0F) * down, ColorRGBAf(1, 1, 1, 1), 0.2F);
    Light& second = MakeLight(kLightDirectional, Vector3f(0, 10, 0), EffectsAxisDegrees(Vector3f(0, 0, 1), -30.0F) * down, ColorRGBAf(1, 1, 1, 1), 0.15F);
    const int kSize = 128;
    Camera& camera = MakeCamera(Vector3f(0, 5, 0), down, ColorRGBAf(0, 0, 0, 1), kSize);
    camera.SetRenderingPath(1);
    RenderBufferManager& pool = GetRenderBufferManager();
    auto render = [&]() {
        SceneRenderer::UpdateAllRenderersInternal();
        camera.Cull();
        camera.Render(kCameraRenderBindTarget);
        EXPECT_EQ(0, pool.GetTakenCount()) << "every shadow texture of the frame went back to the pool";
        return ReadRenderTexture(*static_cast<RenderTexture*>(camera.GetTargetTexture()));
    };
    auto red = [&](const std::vector<uint8_t>& pixels, float x) {
        bool inView = false;
        const Vector3f p = camera.WorldToScreenPoint(Vector3f(x, 0, 0), &inView);
        EXPECT_TRUE(inView);
        return int(PixelAt(pixels, kSize, int(p.x), int(p.y)).r);
    };
    // Each sun's part of the ground's red: 255 x 2 x intensity x cos 30.
    const int mainPart = int(255.0F * 2.0F * 0.2F * 0.866F), secondPart = int(255.0F * 2.0F * 0.15F * 0.866F);
    const struct
    {
        int quality, mainShadows, secondShadows;
        bool cookie;
    } cases[] = {{1, 1, 1, false}, {1, 1, 0, false}, {1, 0, 1, false}, {2, 2, 2, false}, {1, 1, 1, true}, {1, 1, 0, true}};
    for (int m = 0; m < 2; ++m)
    {
        SCOPED_TRACE(files[m]);
        for (Nerin::GameObject* quad : quads)
            static_cast<MeshRenderer*>(quad->QueryComponentImplementation(ClassID(MeshRenderer)))->SetMaterial(PPtr<Nerin::Material>(materials[m]), 0);
        Quality().shadows = 1;
        main.SetShadows(0);
        second.SetShadows(0);
        second.SetCookie(nullptr);
        const std::vector<uint8_t> open = render();
        const int openMain = red(open, 0.87F), openSecond = red(open, -0.87F);
        ASSERT_GT(openMain, 120) << "both suns light the ground";
        ASSERT_LT(openMain, 250);
        ASSERT_EQ(openMain, openSecond);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "quality shadows " << c.quality << ", main " << c.mainShadows << ", second " << c.secondShadows
                                            << (c.cookie ? " with a cookie" : ""));
            Quality().shadows = c.quality;
            main.SetShadows(c.mainShadows);
            second.SetShadows(c.secondShadows);
            second.SetCookie(c.cookie ? builtintex::GetWhiteTexture() : nullptr);
            const std::vector<uint8_t> shadowed = render();
            EXPECT_NEAR(openMain - (c.mainShadows != 0 ? mainPart : 0), red(shadowed, 0.87F), 4) << "the main light's shadow";
            EXPECT_NEAR(openSecond - (c.secondShadows != 0 ? secondPart : 0), red(shadowed, -0.87F), 4) << "the second light's shadow";
            EXPECT_NEAR(openMain, red(shadowed, 2.0F), 2) << "the ground beyond both shadows";
            if (c.mainShadows == 0 || c.secondShadows == 0)
                continue;
            // How far each light is shadowed, a pixel apart from inside the occluder's view out past its
            // shadow, on the main light's side and mirrored on the second's.
            int partial = 0;
            for (float x = 0.4F; x < 1.4F; x += 0.045F)
            {
                const float mainShadowed = float(openMain - red(shadowed, x)) / float(mainPart);
                const float secondShadowed = float(openSecond - red(shadowed, -x)) / float(secondPart);
                EXPECT_NEAR(mainShadowed, secondShadowed, 0.15F) << "at " << x;
                if (mainShadowed > 0.1F && mainShadowed < 0.9F)
                    ++partial;
            }
            if (c.quality == 2)
                EXPECT_GE(partial, 4) << "the soft shadows' edges are blurred";
            else
                EXPECT_EQ(0, partial) << "the hard shadows' edges are sharp";
        }
    }
}
