// The render loops on the OpenGL device (headless llvmpipe), where fixed-function passes draw: the base
// and add pass entries of the forward loop (bits 24 and 25), dynamic batching on and off counted in the
// device's draw statistics, the six faces of a six-pass skybox, the light manager's fixed-function
// lights lighting a quad as OpenGL's lighting formula says, the camera's depth and depth-normals
// textures drawn with the built-in replacement shaders by the "RenderType" tag, and steady frames of a
// small level leaving the allocators' counters where they were.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/GLDevice/GLTestDevice.h"
#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Tools/SerializedFileWriter/Meshes/PrimitiveMeshes.h"

namespace
{
// The program's environment (RenderLoopsTests.cpp) starts the modules, the mesh renderers' among them.
const char* const kUnlitShader = "Shader \"Test/GLUnlit\" { SubShader { Pass { Lighting Off Color (0.5,0.5,0.5,1) } } }";
// A base and an add pass in fixed function, so that no program is needed.
const char* const kForwardPairShader = "Shader \"Test/GLForwardPair\" { SubShader {"
                                       " Pass { Tags { \"LIGHTMODE\" = \"ForwardBase\" } Lighting Off Color (0.2,0.2,0.2,1) }"
                                       " Pass { Tags { \"LIGHTMODE\" = \"ForwardAdd\" } Blend One One Lighting Off Color (0.1,0.1,0.1,1) } } }";

class RenderLoopsGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        Tintcraft::InitTintcraft();
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
        LightManager::CleanupClass();
        LightManager::InitializeClass();
        InitializeCameraGraphics();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 64, 64));
        m_Cube = MakePrimitiveMesh(PrimitiveShape::Cube);
        m_Objects.push_back(m_Cube->GetInstanceID());
        Nerin::GameObject* eye = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(eye->GetInstanceID());
        eye->QueryTransform()->SetPosition(Vector3f(0, 0, -20));
        m_Camera = eye->QueryComponent<Camera>();
        m_Camera->SetClearFlags(Camera::kSolidColor);
        m_Camera->SetRenderingPath(1);
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointerNoThreadCheck(*it))
            {
                if (object->IsDerivedFrom(ClassID(GameObject)))
                    DestroyObjectHighLevel(object, true);
                else
                    DestroySingleObject(object);
            }
        m_Objects.clear();
        LightManager::CleanupClass();
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
        GLDeviceTest::TearDown();
    }

    Nerin::Material* MakeMaterial(const char* text)
    {
        Nerin::Material* material = Nerin::Material::CreateMaterial(text, 0);
        m_Objects.push_back(material->GetInstanceID());
        return material;
    }
    MeshRenderer& MakeBox(const Vector3f& position, Nerin::Material* material)
    {
        Nerin::GameObject* go = CreateGameObject("Box", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        go->QueryTransform()->SetPosition(position);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Cube));
        MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Nerin::Material>(material), 0);
        return *renderer;
    }
    Light& MakeLight(LightType type, const Vector3f& position)
    {
        Nerin::GameObject* go = CreateGameObject("Light", "Transform", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        go->QueryTransform()->SetPosition(position);
        Light* light = static_cast<Light*>(AddComponent(*go, ClassID(Light), nullptr, nullptr));
        light->SetType(type);
        return *light;
    }
    // The visible opaque objects of the camera, drawn by the forward loop alone; the loop keeps its entries.
    void DrawOpaqueForward(RenderLoop& loop, bool disableDynamicBatching)
    {
        RenderManager::UpdateAllRenderers();
        m_Camera->Cull();
        VisibleNodes nodes = m_Camera->GetCulledNodes();
        m_Camera->Setup(0);
        loop.PrepareFrame(false, false);
        GetLightManager().BeginRendering(*loop.m_ShadowCullData, false);
        BuildRenderObjectLists(loop, nodes, nullptr, std::string());
        loop.m_QueueRangeStart = 0;
        loop.m_QueueRangeEnd = 2501;
        DoForwardShaderRenderLoop(loop.m_ForwardLoop, loop, loop.m_OpaqueObjects, true, disableDynamicBatching, nullptr, false, true);
        GetLightManager().EndRendering();
    }

    Mesh* m_Cube = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<int> m_Objects;
};

}  // namespace

// One object outside the point light's range draws its base pass only (no bit 25); one inside it draws
// the base pass and the add pass, both with bit 25 and the base pass with bit 24.
TEST_F(RenderLoopsGLTest, BaseAndAddPassEntriesCarryTheirBits)
{
    Nerin::Material* material = MakeMaterial(kForwardPairShader);
    MeshRenderer& far = MakeBox(Vector3f(-6, 0, 0), material);
    MeshRenderer& near = MakeBox(Vector3f(6, 0, 0), material);
    MakeLight(kLightDirectional, Vector3f(0, 10, 0));
    Light& point = MakeLight(kLightPoint, Vector3f(6, 0, -1.5F));
    point.SetRange(3.0F);
    point.SetRenderMode(kLightRenderModeImportant);

    RenderLoop loop(*m_Camera);
    DrawOpaqueForward(loop, false);
    std::vector<uint32_t> farPasses, nearPasses;
    for (const RenderPassData& pass : loop.m_ForwardLoop->m_PassData)
    {
        const BaseRenderer* renderer = (*loop.m_ForwardLoop->m_Objects)[size_t(pass.objectIndex)].visibleNode->renderer;
        (renderer == &far ? farPasses : nearPasses).push_back(pass.passInfo);
        EXPECT_TRUE(renderer == &far || renderer == &near);
    }
    ASSERT_EQ(1u, farPasses.size());
    EXPECT_EQ(0u, farPasses[0] & kForwardPassMultipleBit);
    EXPECT_EQ(0u, farPasses[0] & 0xFFu) << "the base pass";
    ASSERT_EQ(2u, nearPasses.size());
    for (uint32_t info : nearPasses)
    {
        EXPECT_NE(0u, info & kForwardPassMultipleBit);
        EXPECT_EQ((info & 0xFFu) == 0, (info & kForwardPassFirstBit) != 0) << "bit 24 on the base pass only";
    }
}

// Twenty cubes of one material and the same lights: one dynamic batch of all twenty with dynamic batching
// on (each object's lights block is its own, but holds the same lights), one draw each with it off.
TEST_F(RenderLoopsGLTest, DynamicBatchingOnAndOffInDrawCalls)
{
    Nerin::Material* material = MakeMaterial(kUnlitShader);
    for (int i = 0; i < 20; ++i)
        MakeBox(Vector3f(float(i % 5) * 2.0F - 4.0F, float(i / 5) * 2.0F - 3.0F, 0.0F), material);
    RenderLoop loop(*m_Camera);
    const struct { bool off; int calls, batches, batchedCalls; } cases[] = {{false, 1, 1, 20}, {true, 20, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.off ? "dynamic batching off" : "dynamic batching on");
        GetGfxDevice().ResetFrameStats();
        GetGfxDevice().BeginFrameStats();
        DrawOpaqueForward(loop, c.off);
        GetGfxDevice().EndFrameStats();
        ASSERT_EQ(20u, loop.m_ForwardLoop->m_PassData.size());
        const GfxDeviceStats::DrawStats& stats = GetGfxDevice().GetFrameStats().GetDrawStats();
        EXPECT_EQ(c.calls, stats.calls);
        EXPECT_EQ(c.batches, stats.batches);
        EXPECT_EQ(c.batchedCalls, stats.batchedCalls);
    }
}

// A point and a directional light set up as the vertex-lit loop sets them (view matrix first, world matrix
// identity) light a lit fixed-function quad facing the camera. The point light sits on the quad's axis, so
// its four corners, and with them every pixel, get the same colour: OpenGL's formula for each light,
// max(0, n.l) x diffuse x 1 / (1 + q d^2) with q = 25 / range^2 (no attenuation for the directional
// light), summed, with no ambient.
TEST_F(RenderLoopsGLTest, VertexLightsLightAQuadAsTheFixedFunctionFormulaSays)
{
    Mesh* quad = MakePrimitiveMesh(PrimitiveShape::Quad);
    m_Objects.push_back(quad->GetInstanceID());
    Nerin::Material* material =
        MakeMaterial("Shader \"Test/GLVertexLit\" { SubShader { Pass { Material { Diffuse (1,1,1,1) Ambient (0,0,0,1) } Lighting On } } }");
    Light& point = MakeLight(kLightPoint, Vector3f(0, 0, -8));
    point.SetRange(60.0F);
    point.SetColor(ColorRGBAf(1.0F, 0.5F, 0.25F, 1.0F));
    point.SetIntensity(0.8F);
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 5, 0));  // shining along +z, onto the quad's face
    sun.SetColor(ColorRGBAf(0.2F, 0.3F, 0.1F, 1.0F));
    sun.SetIntensity(0.5F);

    GfxDevice& device = GetGfxDevice();
    const float black[4] = {0, 0, 0, 0};
    m_Camera->Setup(0);
    device.Clear(kGfxClearAll, black, 1.0F, 0);
    device.SetAmbient(black);
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    Light* lights[2] = {&point, &sun};
    GetLightManager().SetupVertexLights(2, lights);
    const ChannelAssigns* channels = material->SetPass(0);
    ASSERT_NE(nullptr, channels);
    Matrix4x4f world;
    world.SetScale(Vector3f(10, 10, 1));
    device.SetWorldMatrix(world.GetPtr());
    DrawUtil::DrawMeshRaw(*channels, *quad, 0);

    // A corner (5, 5, 0): distance squared 25 + 25 + 64 to the point light, n.l = 8 / distance.
    const double d2 = 25.0 + 25.0 + 64.0;
    const double pointTerm = (8.0 / std::sqrt(d2)) / (1.0 + 25.0 / (60.0 * 60.0) * d2) * 0.8;
    const double expected[3] = {1.0 * pointTerm + 0.2 * 0.5, 0.5 * pointTerm + 0.3 * 0.5, 0.25 * pointTerm + 0.1 * 0.5};
    const int samples[][2] = {{32, 32}, {24, 24}, {40, 40}, {24, 40}, {40, 24}};
    for (const auto& at : samples)
    {
        const gltest::Pixel p = gltest::ReadPixel(at[0], at[1]);
        EXPECT_NEAR(p.r, expected[0] * 255.0, 2.0) << at[0] << "," << at[1];
        EXPECT_NEAR(p.g, expected[1] * 255.0, 2.0) << at[0] << "," << at[1];
        EXPECT_NEAR(p.b, expected[2] * 255.0, 2.0) << at[0] << "," << at[1];
    }
    // Outside the quad nothing is drawn.
    EXPECT_EQ(0, gltest::ReadPixel(2, 2).r);
}

// A skybox shader of six passes, each its own colour: looking along each axis from the camera, the centre
// of the view shows the pass of that face, in the order +z, -z, +x, -x, +y, -y.
TEST_F(RenderLoopsGLTest, SixPassSkyboxDrawsOneFacePerPassInAxisOrder)
{
    const int colors[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    std::string text = "Shader \"Test/SixSided\" { SubShader {";
    for (const auto& c : colors)
        text += " Pass { ZWrite Off Cull Off Lighting Off Fog { Mode Off } Color (" + std::to_string(c[0] / 255) + "," + std::to_string(c[1] / 255) +
                "," + std::to_string(c[2] / 255) + ",1) }";
    text += " } }";
    Nerin::Material* material = MakeMaterial(text.c_str());
    // The camera's rotation that looks along each face's axis.
    const Vector3f looks[6] = {Vector3f(0, 0, 0), Vector3f(0, 180, 0), Vector3f(0, 90, 0), Vector3f(0, -90, 0), Vector3f(-90, 0, 0), Vector3f(90, 0, 0)};
    const char* const names[6] = {"+z", "-z", "+x", "-x", "+y", "-y"};
    GfxDevice& device = GetGfxDevice();
    const float black[4] = {0, 0, 0, 0};
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(names[face]);
        m_Camera->QueryTransform()->SetRotation(EulerToQuaternion(looks[face] * (3.14159265F / 180.0F)));
        m_Camera->Setup(0);
        device.Clear(kGfxClearAll, black, 1.0F, 0);
        Skybox::RenderSkybox(material, *m_Camera);
        const gltest::Pixel p = gltest::ReadPixel(32, 32);
        EXPECT_EQ(colors[face][0], int(p.r));
        EXPECT_EQ(colors[face][1], int(p.g));
        EXPECT_EQ(colors[face][2], int(p.b));
    }
}

TEST_F(RenderLoopsGLTest, DepthTexturesDrawOnlyObjectsWhoseRenderTypeTheShaderHas)
{
    if (GetRenderBufferManagerPtr() == nullptr)
        RenderBufferManager::InitRenderBufferManager();
    Object* mapper = Object::Produce(ClassID(ScriptMapper), 0, kMemBaseObject, kObjectCreateDefault);
    m_Objects.push_back(mapper->GetInstanceID());
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    // Replacement shaders under the names the camera looks for. The depth-normals one paints each
    // "RenderType" it has its own colour, so the read-back shows which sub-shader drew.
    const char* const replacements[] = {
        "Shader \"Hidden/Camera-DepthTexture\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Lighting Off } } }",
        "Shader \"Hidden/Camera-DepthNormalTexture\" {"
        " SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { Lighting Off Color (1,0,0,1) } }"
        " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Lighting Off Color (0.25,0.75,0,1) } } }",
    };
    for (const char* text : replacements)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
        m_Objects.push_back(shader->GetInstanceID());
        shader->Reset();
        shader->SetScriptDontDirty(text);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        static_cast<ScriptMapper*>(mapper)->AddShader(*shader);
    }
    ASSERT_NE(nullptr, Camera::GetCameraDepthTextureShader());
    ASSERT_NE(nullptr, Camera::GetCameraDepthNormalsTextureShader());

    // Untagged on the left, "Opaque" (a sub-shader of both replacement shaders has it) in the middle, a
    // value neither has on the right.
    MakeBox(Vector3f(-3, 0, 0), MakeMaterial(kUnlitShader));
    MakeBox(Vector3f(0, 0, 0), MakeMaterial("Shader \"Test/GLOpaqueType\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } "
                                            "Pass { Lighting Off Color (0.5,0.5,0.5,1) } } }"));
    MakeBox(Vector3f(3, 0, 0), MakeMaterial("Shader \"Test/GLOtherType\" { SubShader { Tags { \"RenderType\" = \"Unheard\" } "
                                           "Pass { Lighting Off Color (0.5,0.5,0.5,1) } } }"));
    m_Camera->QueryTransform()->SetPosition(Vector3f(0, 0, -8));
    m_Camera->SetClearFlags(Camera::kSolidColor);
    RenderManager::UpdateAllRenderers();
    m_Camera->Cull();
    ASSERT_EQ(3u, m_Camera->GetCulledNodes().size());

    // The boxes' centres on the 64 × 64 view (60 degrees, the front faces 7.5 away).
    const int columns[3] = {10, 32, 54};
    const int row = 32;
    const float n = m_Camera->GetNear(), f = m_Camera->GetFar(), distance = 7.5F;
    const float frontDepth = 0.5F * ((f + n) / (f - n) - 2.0F * f * n / ((f - n) * distance)) + 0.5F;

    // As a render does: the textures take the size of the camera being rendered.
    GetRenderManager().SetCurrentCamera(m_Camera);
    m_Camera->SetDepthTextureMode(1);
    m_Camera->UpdateDepthTextures();
    RenderTexture* depth = m_Camera->GetDepthTexture();
    ASSERT_NE(nullptr, depth);
    ASSERT_EQ(64, depth->GetWidth());
    RenderTexture::SetActive(depth);
    for (int i = 0; i < 3; ++i)
    {
        float value = -1.0F;
        glReadPixels(columns[i], row, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &value);
        EXPECT_NEAR(i == 1 ? frontDepth : 1.0F, value, 2e-3F) << "box " << i;
    }

    // The depth-normals texture, cleared to (0.5, 0.5, 1, 1): the middle box is painted by the
    // replacement's "Opaque" sub-shader, the others not at all.
    m_Camera->SetDepthTextureMode(2);
    m_Camera->UpdateDepthTextures();
    RenderTexture* normals = m_Camera->GetDepthNormalsTexture();
    ASSERT_NE(nullptr, normals);
    RenderTexture::SetActive(normals);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const int expected[3][4] = {{128, 128, 255, 255}, {64, 191, 0, 255}, {128, 128, 255, 255}};
    for (int i = 0; i < 3; ++i)
    {
        uint8_t rgba[4] = {};
        glReadPixels(columns[i], row, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected[i][c], rgba[c], 1) << "box " << i << " channel " << c;
    }

    m_Camera->SetDepthTextureMode(0);
    m_Camera->Render(kCameraRenderBindTarget);
    EXPECT_EQ(nullptr, m_Camera->GetDepthTexture());
    EXPECT_EQ(nullptr, m_Camera->GetDepthNormalsTexture());
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
}

TEST_F(RenderLoopsGLTest, SteadyFramesOfTheTestLevelAllocateNothing)
{
    // The test programs start without the memory manager's heaps; the player has them from its start.
    MemoryManager& memory = GetMemoryManager();
    if (!memory.IsInitialized())
        MemoryManager::StaticInitialize();
    {
        const size_t before = memory.GetTotalAllocatedMemory();
        std::vector<int> block(256);
        if (memory.GetTotalAllocatedMemory() == before)
            GTEST_SKIP() << "the allocators do not count in this build";
    }

    // A directional and a point light, a ground and boxes of an unlit, a forward-lit and a vertex-lit
    // material.
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 5, 0));
    sun.QueryTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.6F));
    Light& lamp = MakeLight(kLightPoint, Vector3f(1, 2, -3));
    lamp.SetRange(10.0F);
    Nerin::Material* vertexLit =
        MakeMaterial("Shader \"Test/GLSteadyVertexLit\" { SubShader { Pass { Material { Diffuse (1,1,1,1) } Lighting On } } }");
    MeshRenderer& ground = MakeBox(Vector3f(0, -2, 0), MakeMaterial(kUnlitShader));
    ground.GetGameObject().QueryTransform()->SetLocalScale(Vector3f(10, 0.1F, 10));
    const Vector3f places[] = {Vector3f(-2, 0, 0), Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 1), Vector3f(-2, 2, 1)};
    Nerin::Material* materials[] = {MakeMaterial(kForwardPairShader), vertexLit, MakeMaterial(kUnlitShader)};
    for (size_t i = 0; i < std::size(places); ++i)
        MakeBox(places[i], materials[i % 3]);

    // Read into fixed storage: the reading itself allocates nothing.
    struct Counters
    {
        size_t total = 0;
        std::array<size_t, MemoryManager::kMaxAllocators> perAllocator = {};
        bool operator==(const Counters&) const = default;
    };
    auto read = [&]() {
        Counters c;
        c.total = memory.GetTotalAllocatedMemory();
        for (int i = 0; i < memory.GetAllocatorCount() && i < MemoryManager::kMaxAllocators; ++i)
            c.perAllocator[size_t(i)] = memory.GetAllocatedMemory(i);
        return c;
    };
    Counters afterThird;
    for (int frame = 1; frame <= 10; ++frame)
    {
        RenderManager::UpdateAllRenderers();
        m_Camera->Cull();
        m_Camera->Render(kCameraRenderBindTarget);
        if (frame == 3)
            afterThird = read();
    }
    const Counters afterTenth = read();
    EXPECT_EQ(afterThird.total, afterTenth.total);
    EXPECT_TRUE(afterThird == afterTenth);
    EXPECT_GT(m_Camera->GetCulledNodes().size(), 0u);
}

// A renderer's property block reaches fixed-function passes through the material: the entries the
// sub-shader's fixed-function state refers to are set on it, the others are not; a renderer without a
// block leaves the material alone.
TEST_F(RenderLoopsGLTest, CustomPropertiesReachTheMaterialForFixedFunctionState)
{
    Nerin::Material* material = MakeMaterial("Shader \"Test/FixedColor\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) }\n"
                                             "SubShader { Pass { Color [_Color] } } }");
    MeshRenderer& renderer = MakeBox(Vector3f(0, 0, 0), material);
    const Tintcraft::FastPropertyName color("_Color"), other("_Other");
    EXPECT_FALSE(ApplyCustomProperties(renderer, material, material->GetShader(), 0)) << "without a block";
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), material->GetColor(color));

    MaterialPropertyBlock block;
    block.AddPropertyVector(color.index, Vector4f(0.25F, 0.5F, 0.75F, 1.0F));
    block.AddPropertyFloat(other.index, 7.0F);
    renderer.SetPropertyBlock(block);
    EXPECT_TRUE(ApplyCustomProperties(renderer, material, material->GetShader(), 0));
    EXPECT_EQ(ColorRGBAf(0.25F, 0.5F, 0.75F, 1.0F), material->GetColor(color));
    EXPECT_EQ(0.0F, material->GetFloat(other)) << "no fixed-function state refers to it";
}
