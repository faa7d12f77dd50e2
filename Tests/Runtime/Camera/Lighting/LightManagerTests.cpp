// The light manager: the active lights of a fixed camera (with and without the job), forward light
// selection with its fades, render modes and lightmapped objects, vertex-lit lists, SH lighting against
// a scipy integration, the fixed-function light slots, and the lights touching an object against a numpy
// brute force.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "External/tintcraft/Library/ShaderKeywords.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/Camera/Lighting/LightTestSupport.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
class LightManagerTest : public LightTest
{
protected:
    void SetUp() override
    {
        LightTest::SetUp();
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
        InitializeCameraGraphics();
        GetRenderManagerPtr()->SetWindowRect(Rectf(0, 0, 640, 480));
        // At (0, 0, -10) looking down +z; the shadow distance is the quality default, 15.
        m_Camera = &MakeCamera(Vector3f(0, 0, -10));
        m_Camera->SetFov(60.0F);
        m_Camera->SetNear(0.5F);
        m_Camera->SetFar(100.0F);
    }
    void TearDown() override
    {
        if (GetLightManager().IsRendering())
            GetLightManager().EndRendering();
        LightTest::TearDown();
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
    }
    void Begin(bool useJob = false)
    {
        SetupShadowCullData(*m_Camera, m_Camera->QueryTransform()->GetPosition(), m_CullData);
        GetLightManager().BeginRendering(m_CullData, useJob);
    }
    Light& PointLight(const Vector3f& position, float intensity, float range = 20.0F)
    {
        Light& light = MakeLight(kLightPoint, position);
        light.SetRange(range);
        light.SetIntensity(intensity);
        return light;
    }
    // A unit box on layer 0, at the origin unless said otherwise.
    static VisibleNode Object(const Vector3f& centre = Vector3f(0, 0, 0))
    {
        VisibleNode node;
        node.worldMatrix.SetTranslate(centre);
        node.worldAABB = AABB(centre, Vector3f(0.5F, 0.5F, 0.5F));
        node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5F, 0.5F, 0.5F));
        return node;
    }
    // Importance of a white point light for the object: intensity × 1 / (1 + 25 d²/r²).
    static float Importance(const Light& light)
    {
        const float d2 = SqrMagnitude(light.GetWorldPosition());
        return light.GetIntensity() / (1.0F + 25.0F * d2 / (light.GetRange() * light.GetRange()));
    }
    const ForwardLightsBlock& Select(int pixelLimit, bool lightmapped = false, bool noAddPasses = false)
    {
        m_Out.SetUsedSize(0);
        GetLightManager().FindForwardLightsForObject(Object(), lightmapped, false, false, pixelLimit, noAddPasses,
            ColorRGBAf(0, 0, 0, 0), m_Out, m_Scratch);
        EXPECT_EQ(0u, m_Scratch.GetUsedSize());
        return *m_Out.At<ForwardLightsBlock>(0);
    }
    static std::vector<Light*> AddLights(const ForwardLightsBlock& b)
    {
        return std::vector<Light*>(b.GetLights(), b.GetLights() + b.addLightCount);
    }
    static std::vector<Light*> VertexLights(const ForwardLightsBlock& b)
    {
        return std::vector<Light*>(b.GetLights() + b.addLightCount, b.GetLights() + b.addLightCount + b.vertexLightCount);
    }

    Camera* m_Camera = nullptr;
    ShadowCullData m_CullData;
    DumbMemoryBlock m_Out;
    DumbMemoryBlock m_Scratch;
};

const LightManager::ActiveLight* FindActive(const Light& light)
{
    for (const LightManager::ActiveLight& a : GetLightManager().GetActiveLights())
        if (a.light == &light)
            return &a;
    return nullptr;
}
}

TEST_F(LightManagerTest, ActiveLightsOfAFixedCamera)
{
    Light& sun = MakeLight(kLightDirectional);
    Light& ahead = PointLight(Vector3f(0, 0, 0), 1.0F, 2.0F);
    Light& behind = PointLight(Vector3f(0, 0, -30), 1.0F, 2.0F);
    Light& far = PointLight(Vector3f(0, 0, 200), 1.0F, 2.0F);
    Light& dim = PointLight(Vector3f(0, 0, 0), 0.005F, 2.0F);
    Light& masked = PointLight(Vector3f(0, 0, 0), 1.0F, 2.0F);
    masked.SetCullingMask(0);
    MakeLight(kLightArea);
    // Auto lights that are baked are real-time lights only within the shadow distance (15).
    Light& bakedNear = PointLight(Vector3f(0, 0, 0), 1.0F, 2.0F);
    bakedNear.SetActuallyLightmapped(true);
    Light& bakedFar = PointLight(Vector3f(0, 0, 40), 1.0F, 2.0F);
    bakedFar.SetActuallyLightmapped(true);
    Light& bakedOnly = PointLight(Vector3f(0, 0, 0), 1.0F, 2.0F);
    bakedOnly.SetLightmappingMode(kLightmappingBakedOnly);
    bakedOnly.SetActuallyLightmapped(true);
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 5, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964F));
    spot.SetRange(8.0F);

    for (bool useJob : {false, true})
    {
        SCOPED_TRACE(useJob ? "job" : "at once");
        if (useJob)
            CreateJobScheduler(2);
        Begin(useJob);
        GetLightManager().WaitForActiveLights();
        const LightManager::ActiveLights& active = GetLightManager().GetActiveLights();
        ASSERT_EQ(7u, active.size());
        // Registration order.
        EXPECT_EQ(&sun, active[0].light);
        EXPECT_EQ(&spot, active[6].light);
        EXPECT_EQ(nullptr, FindActive(dim));
        EXPECT_EQ(nullptr, FindActive(masked));
        EXPECT_EQ(nullptr, FindActive(bakedOnly));

        const LightManager::ActiveLight& s = *FindActive(sun);
        EXPECT_TRUE(s.visible && s.shadowsInRange);
        EXPECT_EQ(-std::numeric_limits<float>::infinity(), s.viewDepth);
        EXPECT_EQ(Rectf(0, 0, 1, 1), sun.GetScreenRect());

        const LightManager::ActiveLight& a = *FindActive(ahead);
        EXPECT_TRUE(a.visible);
        EXPECT_TRUE(a.shadowsInRange);
        EXPECT_FLOAT_EQ(10.0F, a.viewDepth);
        EXPECT_EQ(AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)), a.bounds);
        // The cube of half size 2 at depth 8 to 12, centred: a centred rectangle.
        const Rectf rect = ahead.GetScreenRect();
        EXPECT_NEAR(0.5F, rect.x + rect.width * 0.5F, 1e-5F);
        EXPECT_NEAR(0.5F, rect.y + rect.height * 0.5F, 1e-5F);
        const float halfHeight = 2.0F / 8.0F / std::tan(30.0F * 3.14159265F / 180.0F);
        EXPECT_NEAR(halfHeight, rect.height, 1e-4F);

        EXPECT_FALSE(FindActive(behind)->visible);
        EXPECT_EQ(Rectf(0, 0, 0, 0), behind.GetScreenRect());
        EXPECT_FALSE(FindActive(far)->visible);
        EXPECT_FALSE(FindActive(far)->shadowsInRange);
        EXPECT_TRUE(FindActive(bakedNear)->visible);
        EXPECT_FALSE(FindActive(bakedFar)->visible);

        const LightManager::ActiveLight& sp = *FindActive(spot);
        EXPECT_TRUE(sp.visible);
        // Apex at y 5, the cone's end square 8 below it.
        EXPECT_NEAR(5.0F - 4.0F, sp.bounds.GetCenter().y, 1e-4F);
        EXPECT_NEAR(4.0F, sp.bounds.GetExtent().y, 1e-4F);

        GetLightManager().EndRendering();
        EXPECT_TRUE(GetLightManager().GetActiveLights().empty());
        if (useJob)
        {
            // Ending without waiting joins the job first.
            Begin(true);
            GetLightManager().EndRendering();
            EXPECT_TRUE(GetLightManager().GetActiveLights().empty());
            DestroyJobScheduler();
        }
    }
}

// A point or spot light counts as within the shadow distance (15 from the camera) by the nearest point of
// its volume, not by its centre; an auto light that is baked is a real-time light exactly then.
TEST_F(LightManagerTest, LightsReachingIntoTheShadowDistanceHaveShadowsInRange)
{
    const Quaternionf towardsCamera = AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265F);
    const struct
    {
        const char* what;
        LightType type;
        float depth;  // of the light's centre, from the camera
        float range;
        bool towardsTheCamera;
        bool inRange;
    } cases[] = {
        {"a point light at 12 reaching 8", kLightPoint, 12.0F, 8.0F, false, true},
        {"a point light at 20 reaching 8, to 12", kLightPoint, 20.0F, 8.0F, false, true},
        {"a point light at 20 reaching 4, to 16", kLightPoint, 20.0F, 4.0F, false, false},
        {"a spot light at 20 shining back 8, to 12", kLightSpot, 20.0F, 8.0F, true, true},
        {"a spot light at 20 shining away", kLightSpot, 20.0F, 8.0F, false, false},
    };
    for (bool baked : {false, true})
    {
        std::vector<Light*> lights;
        for (const auto& c : cases)
        {
            Light& light = MakeLight(c.type, Vector3f(0, 0, c.depth - 10.0F), c.towardsTheCamera ? towardsCamera : Quaternionf::identity);
            light.SetRange(c.range);
            if (baked)
            {
                light.SetLightmappingMode(kLightmappingAuto);
                light.SetActuallyLightmapped(true);
            }
            lights.push_back(&light);
        }
        Begin();
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            SCOPED_TRACE(std::string(cases[i].what) + (baked ? ", auto and baked" : ""));
            const LightManager::ActiveLight* active = FindActive(*lights[i]);
            ASSERT_NE(nullptr, active);
            EXPECT_FLOAT_EQ(cases[i].depth, active->viewDepth);
            EXPECT_EQ(cases[i].inRange, active->shadowsInRange);
            EXPECT_EQ(!baked || cases[i].inRange, active->visible);
        }
        GetLightManager().EndRendering();
        for (Light* light : lights)
            light->SetEnabled(false);
    }
}

TEST_F(LightManagerTest, FiveAndSixLightFades)
{
    std::vector<Light*> lights;
    for (int i = 0; i < 6; ++i)
        lights.push_back(&PointLight(Vector3f(0, 0, 0.5F * float(i + 1)), 2.0F - 0.25F * float(i)));
    float I[6];
    for (int i = 0; i < 6; ++i)
        I[i] = Importance(*lights[size_t(i)]);

    lights[5]->SetEnabled(false);
    Begin();
    const ForwardLightsBlock& five = Select(2);
    EXPECT_EQ(nullptr, five.mainLight);
    EXPECT_EQ((std::vector<Light*>{lights[0], lights[1]}), AddLights(five));
    EXPECT_EQ((std::vector<Light*>{lights[1], lights[2], lights[3], lights[4]}), VertexLights(five));
    EXPECT_NEAR((I[1] - I[2]) / (I[0] - I[2] + 0.001F), five.lastAddLightFade, 1e-5F);
    EXPECT_EQ(1.0F, five.lastVertexLightFade);
    GetLightManager().EndRendering();

    lights[5]->SetEnabled(true);
    Begin();
    const ForwardLightsBlock& six = Select(2);
    EXPECT_EQ((std::vector<Light*>{lights[0], lights[1]}), AddLights(six));
    EXPECT_EQ((std::vector<Light*>{lights[1], lights[2], lights[3], lights[4]}), VertexLights(six));
    EXPECT_NEAR((I[1] - I[2]) / (I[0] - I[2] + 0.001F), six.lastAddLightFade, 1e-5F);
    EXPECT_NEAR((I[4] - I[5]) / (I[3] - I[5] + 0.001F), six.lastVertexLightFade, 1e-5F);
}

TEST_F(LightManagerTest, RenderModesAndLightmappedObjects)
{
    Light& sun = MakeLight(kLightDirectional);
    Light& second = MakeLight(kLightDirectional);
    second.SetIntensity(0.5F);
    Light& a = PointLight(Vector3f(0, 0, 0.5F), 2.0F);
    Light& b = PointLight(Vector3f(0, 0, 1.0F), 1.5F);
    Light& important = PointLight(Vector3f(0, 0, 3.0F), 0.1F);
    important.SetRenderMode(kLightRenderModeImportant);
    Light& unimportant = PointLight(Vector3f(0, 0, 0.2F), 3.0F);
    unimportant.SetRenderMode(kLightRenderModeNotImportant);
    Begin();

    const ForwardLightsBlock& block = Select(1);
    EXPECT_EQ(&sun, block.mainLight);
    // The important light ranks first and takes the add pass.
    EXPECT_EQ((std::vector<Light*>{&important}), AddLights(block));
    // The not important light, the brightest at the object, is never an add light; the other directional
    // light goes to the SH.
    EXPECT_EQ((std::vector<Light*>{&a, &b, &unimportant}), VertexLights(block));
    EXPECT_NE(0.0F, block.sh[0][0]);

    // A lightmapped object keeps only its add lights and main light: no vertex or SH lighting.
    const ForwardLightsBlock& lightmapped = Select(1, true);
    EXPECT_EQ(0, lightmapped.vertexLightCount);
    for (int j = 0; j < 9; ++j)
        EXPECT_EQ(0.0F, lightmapped.sh[j][0]);
    EXPECT_EQ((std::vector<Light*>{&important}), AddLights(lightmapped));
    EXPECT_EQ(&sun, lightmapped.mainLight);

    // An important light beyond the pixel light limit still takes an add pass.
    const ForwardLightsBlock& limited = Select(0);
    EXPECT_EQ((std::vector<Light*>{&important}), AddLights(limited));

    // Without add passes every would-be add light is lit per vertex.
    const ForwardLightsBlock& noAdd = Select(1, false, true);
    EXPECT_EQ(0, noAdd.addLightCount);
    EXPECT_EQ(4, noAdd.vertexLightCount);

    // Vertex-lit lists are capped by the device's light limit.
    const int savedLimit = gGraphicsCaps.maxLights;
    gGraphicsCaps.maxLights = 4;
    m_Out.SetUsedSize(0);
    GetLightManager().FindVertexLightsForObject(Object(), false, m_Out, m_Scratch, false);
    EXPECT_EQ(4, *m_Out.At<int32_t>(0));
    gGraphicsCaps.maxLights = savedLimit;
}

TEST_F(LightManagerTest, AnImportantLightTheCameraCannotSeeIsDropped)
{
    // Behind the camera, with an object beside it.
    Light& hidden = PointLight(Vector3f(0, 0, -41), 2.0F, 5.0F);
    hidden.SetRenderMode(kLightRenderModeImportant);
    Begin();
    ASSERT_FALSE(FindActive(hidden)->visible);
    m_Out.SetUsedSize(0);
    GetLightManager().FindForwardLightsForObject(Object(Vector3f(0, 0, -40)), false, false, false, 4, false, ColorRGBAf(0, 0, 0, 0),
        m_Out, m_Scratch);
    const ForwardLightsBlock& block = *m_Out.At<ForwardLightsBlock>(0);
    EXPECT_EQ(0, block.addLightCount);
    EXPECT_EQ(0, block.vertexLightCount);
    EXPECT_EQ(0.0F, block.sh[0][0]);
}

TEST_F(LightManagerTest, FifthVertexCandidateGoesToTheSH)
{
    std::vector<Light*> lights;
    for (int i = 0; i < 5; ++i)
        lights.push_back(&PointLight(Vector3f(0.0F, 0.5F * float(i + 1), 0.0F), 2.0F - 0.25F * float(i)));
    Begin();
    const ForwardLightsBlock& block = Select(0);
    EXPECT_EQ(0, block.addLightCount);
    EXPECT_EQ((std::vector<Light*>{lights[0], lights[1], lights[2], lights[3]}), VertexLights(block));
    // The fifth light, straight above the object, lights the SH's y band.
    EXPECT_LT(block.sh[1][0], 0.0F);
    EXPECT_EQ(0.0F, block.sh[3][0]);
}

TEST_F(LightManagerTest, ShConstantsEvaluateToTheIrradianceOfTheRadiance)
{
    const std::vector<std::string> lines = RunLightReference("sh 1");
    ASSERT_GE(lines.size(), size_t(2));
    float sh[9][3];
    std::istringstream coefficients(lines[0]);
    std::string word;
    coefficients >> word;
    for (auto& c : sh)
        coefficients >> c[0] >> c[1] >> c[2];
    BuiltinShaderParamValues params;
    SetSHConstants(sh, params);
    const int base = FindBuiltinVectorParamIndex("nerin_SHAr");
    ASSERT_GE(base, 0);
    for (size_t i = 1; i < lines.size(); ++i)
    {
        std::istringstream in(lines[i]);
        Vector3f n;
        float expected[3];
        in >> word >> n.x >> n.y >> n.z >> expected[0] >> expected[1] >> expected[2];
        for (int ch = 0; ch < 3; ++ch)
        {
            // As the shaders evaluate them.
            const Vector4f& a = params.GetVectorParam(base + ch);
            const Vector4f& b = params.GetVectorParam(base + 3 + ch);
            const Vector4f& c = params.GetVectorParam(base + 6);
            const float value = a.x * n.x + a.y * n.y + a.z * n.z + a.w +
                                b.x * n.x * n.y + b.y * n.y * n.z + b.z * n.z * n.z + b.w * n.z * n.x +
                                (&c.x)[ch] * (n.x * n.x - n.y * n.y);
            EXPECT_NEAR(expected[ch], value, 1e-5F) << "normal " << i << " channel " << ch;
        }
    }
}

TEST_F(LightManagerTest, AmbientHalfGreyGivesHalfInTheConstantTerm)
{
    Begin();
    m_Out.SetUsedSize(0);
    GetLightManager().FindForwardLightsForObject(Object(), false, false, false, 4, false, ColorRGBAf(0.5F, 0.5F, 0.5F, 1), m_Out, m_Scratch);
    const ForwardLightsBlock& block = *m_Out.At<ForwardLightsBlock>(0);
    EXPECT_FLOAT_EQ(1.7724539F, block.sh[0][0]);
    BuiltinShaderParamValues params;
    SetSHConstants(block.sh, params);
    EXPECT_FLOAT_EQ(0.5F, params.GetVectorParam(FindBuiltinVectorParamIndex("nerin_SHAr")).w);
}

TEST_F(LightManagerTest, ForwardSetUpWritesTheVertexLightsAndTheMainLight)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Light& sun = MakeLight(kLightDirectional);
    Light& lamp = PointLight(Vector3f(1, 2, 3), 1.5F, 5.0F);
    Begin();
    const ForwardLightsBlock& block = Select(0);
    ASSERT_EQ(&sun, block.mainLight);
    ASSERT_EQ(1, block.vertexLightCount);
    LightManager::SetupForwardBaseLights(block);
    const BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    EXPECT_EQ(1.0F, params.GetVectorParam(FindBuiltinVectorParamIndex("nerin_4LightPosX0")).x);
    EXPECT_EQ(3.0F, params.GetVectorParam(FindBuiltinVectorParamIndex("nerin_4LightPosZ0")).x);
    EXPECT_EQ(1.0F, params.GetVectorParam(FindBuiltinVectorParamIndex("nerin_4LightAtten0")).x);
    EXPECT_EQ(1.0F, params.GetVectorParam(FindBuiltinVectorParamIndex("nerin_4LightAtten0")).y);
    EXPECT_EQ(Vector4f(3, 3, 3, 3), params.GetVectorParam(FindBuiltinVectorParamIndex("nerin_LightColor0")));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), params.GetVectorParam(FindBuiltinVectorParamIndex("nerin_LightColor1")));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(keywords::Create("VERTEXLIGHT_ON")));
    EXPECT_EQ(Vector4f(0, 0, -1, 0), params.GetVectorParam(FindBuiltinVectorParamIndex("_WorldSpaceLightPos0")));
    EXPECT_EQ(Vector4f(1, 1, 1, 1), params.GetVectorParam(FindBuiltinVectorParamIndex("_LightColor0")));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(1));

    LightManager::SetupForwardAddLight(&lamp, 0.5F);
    EXPECT_EQ(Vector4f(1, 2, 3, 1), params.GetVectorParam(FindBuiltinVectorParamIndex("_WorldSpaceLightPos0")));
    EXPECT_EQ(Vector4f(0.75F, 0.75F, 0.75F, 0.75F), params.GetVectorParam(FindBuiltinVectorParamIndex("_LightColor0")));
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(3));
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(1));

    // Fixed-function slots skip null lights without gaps.
    device.ClearCalls();
    Light* list[] = {&lamp, nullptr, &sun};
    SetupVertexLights(list, 3, ColorRGBAf(0.2F, 0.2F, 0.2F, 1));
    EXPECT_EQ((std::vector<std::string>{"SetAmbient", "SetLight 0", "SetLight 1", "DisableLights 2"}), device.Calls());
    SetGfxDevice(nullptr);
    g_ShaderKeywords.Reset();
}

TEST_F(LightManagerTest, CullLightsMatchesABruteForceIntersection)
{
    std::mt19937 random(21);
    std::uniform_real_distribution<float> coordinate(-6.0F, 6.0F), unit(-1.0F, 1.0F), angle(0.0F, 6.2831853F);
    auto randomRotation = [&]() { return AxisAngleToQuaternion(Normalize(Vector3f(unit(random), unit(random), unit(random) + 2.0F)), angle(random)); };
    std::vector<Light*> lights;
    for (int i = 0; i < 10; ++i)
    {
        const bool spot = i >= 6;
        Light& light = MakeLight(spot ? kLightSpot : kLightPoint, Vector3f(coordinate(random), coordinate(random), coordinate(random)),
            randomRotation());
        light.SetRange(2.0F + 2.0F * (unit(random) + 1.0F));
        light.SetSpotAngle(30.0F + 40.0F * (unit(random) + 1.0F));
        lights.push_back(&light);
    }
    Begin();
    ASSERT_EQ(lights.size(), GetLightManager().GetActiveLights().size());

    struct Box
    {
        Matrix4x4f objectToWorld;
        float scale;
        Vector3f extent;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < 60; ++i)
    {
        Box box;
        box.scale = 0.5F + (unit(random) + 1.0F);
        box.extent = Vector3f(0.2F + unit(random) * 0.1F + 0.5F, 0.6F + 0.4F * unit(random), 0.3F + 0.2F * (unit(random) + 1.0F));
        box.objectToWorld.SetTRS(Vector3f(coordinate(random), coordinate(random), coordinate(random)), randomRotation(),
            Vector3f(box.scale, box.scale, box.scale));
        boxes.push_back(box);
    }
    std::ostringstream out;
    out.precision(9);
    for (Light* light : lights)
    {
        if (light->GetType() == kLightPoint)
        {
            const Vector3f& p = light->GetWorldPosition();
            out << "point " << p.x << " " << p.y << " " << p.z << " " << light->GetRange() << "\n";
            continue;
        }
        out << "spot";
        for (int k = 0; k < 16; ++k)
            out << " " << light->GetWorldToLightMatrix().GetPtr()[k];
        out << " " << light->GetRange() << " " << light->GetSpotCotangent() << "\n";
    }
    for (const Box& box : boxes)
    {
        out << "object";
        for (int k = 0; k < 16; ++k)
            out << " " << box.objectToWorld.GetPtr()[k];
        out << " " << box.extent.x << " " << box.extent.y << " " << box.extent.z << "\n";
    }
    const std::vector<std::string> lines = RunLightReference("cull", out.str());
    ASSERT_EQ(boxes.size() * 2, lines.size());
    int touched = 0, missed = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "box " << i);
        const AABB local(Vector3f(0, 0, 0), boxes[i].extent);
        AABB world;
        TransformAABB(local, boxes[i].objectToWorld, world);
        m_Scratch.SetUsedSize(0);
        const int count = GetLightManager().CullLights(world, local, boxes[i].objectToWorld, 1.0F / boxes[i].scale, 1u, m_Scratch,
            false, false);
        std::set<int> culled;
        for (int k = 0; k < count; ++k)
            culled.insert(int(std::find(lights.begin(), lights.end(), m_Scratch.At<CulledLight>(0)[k].light) - lights.begin()));
        std::istringstream touch(lines[2 * i]), miss(lines[2 * i + 1]);
        std::string word;
        touch >> word;
        miss >> word;
        for (int index; touch >> index; ++touched)
            EXPECT_TRUE(culled.count(index)) << "light " << index << " touches the box";
        for (int index; miss >> index; ++missed)
            EXPECT_FALSE(culled.count(index)) << "light " << index << " misses the box";
    }
    // The scene should exercise both answers.
    EXPECT_GT(touched, 20);
    EXPECT_GT(missed, 100);
}
