// Tree drawing: the render records made from prefabs, the renderer's distances, fade and squash, the
// mesh-tree limit and order, lights, the wind bend against scipy, the imposter texture layout and redraw
// rule, billboard vertices against bytes packed by python's struct, quad order against numpy's sort,
// shadow casters outside the view against a numpy test of the caster planes, and the Tree component.
// Oracle: tree_reference.py. Frames are queued on llvmpipe through the headless GL device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Runtime/Terrain/TerrainSceneTest.h"
#include "Tests/Support/GLDevice/GLTestDevice.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kPlayerModule, &kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kLightsModule, &kRenderersModule,
     &kRenderLoopsModule, &kTerrainModule},
    EngineTestEnvironment::kWithMessageHandlers));

const float kDeg = 3.14159265F / 180.0F;

std::string Reference(const std::string& mode, const std::string& input)
{
    const std::vector<uint8_t> out = RunPythonScript(NERIN_TREE_REFERENCE, mode, std::vector<uint8_t>(input.begin(), input.end()));
    return std::string(out.begin(), out.end());
}

std::string Reference(const std::string& mode, const std::vector<uint8_t>& input)
{
    const std::vector<uint8_t> out = RunPythonScript(NERIN_TREE_REFERENCE, mode, input);
    return std::string(out.begin(), out.end());
}

std::vector<float> Floats(const std::string& text)
{
    std::istringstream in(text);
    std::vector<float> values;
    float v;
    while (in >> v)
        values.push_back(v);
    return values;
}

const char kDiffuseShader[] = R"(Shader "Diffuse" {
  Properties { _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass { Lighting Off SetTexture [_MainTex] { combine texture } } }
}
)";

const char kBillboardShader[] = R"(Shader "Hidden/TerrainEngine/BillboardTree" {
  Properties { _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass { Lighting Off Cull Off SetTexture [_MainTex] { combine texture } } }
}
)";

const char kTreeImposterShader[] = R"(Shader "Test/TreeImposter" {
  Properties { _Color ("Color", Color) = (1,1,1,1) }
  SubShader { Pass { Lighting Off Color [_Color] } }
}
)";

const char kTreeShader[] = R"(Shader "Test/Tree" {
  Properties { _Color ("Color", Color) = (1,1,1,1) _Cutoff ("Cutoff", Float) = 0.25 }
  SubShader { Pass { Lighting Off Color [_Color] } }
  Dependency "BillboardShader" = "Test/TreeImposter"
}
)";

const char kPlainShader[] = R"(Shader "Test/Plain" {
  SubShader { Pass { Lighting Off Color (1,1,1,1) } }
}
)";

const float* FindProperty(const MaterialPropertyBlock* block, const char* name)
{
    if (block == nullptr)
        return nullptr;
    const int index = Tintcraft::FastPropertyName(name).index;
    for (const MaterialPropertyBlock::Property& p : block->GetProperties())
        if (p.nameIndex == index)
            return block->GetValues(p);
    return nullptr;
}

TreeInstance MakeInstance(float x, float z, int index = 0, float ws = 1.0F, float hs = 1.0F)
{
    TreeInstance tree{};
    tree.position = Vector3f(x, 0.0F, z);
    tree.widthScale = ws;
    tree.heightScale = hs;
    tree.color = ColorRGBA32(255, 255, 255, 255);
    tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
    tree.index = index;
    tree.temporaryDistance = 0.0F;
    return tree;
}

class TreeDrawingTest : public TerrainSceneTest
{
protected:
    void SetUp() override
    {
        TerrainSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        MakeShader(kDiffuseShader);
    }

    void TearDown() override
    {
        ClearFrameIntermediateRenderers();
        m_Renderers.clear();
        TerrainSceneTest::TearDown();
    }

    void MakeTreeShaders()
    {
        MakeShader(kBillboardShader);
        MakeShader(kTreeImposterShader);
        m_TreeShader = &MakeShader(kTreeShader);
    }

    // A box mesh from (-1, 0, -1) to (1, 4, 1): bounds centre (0, 2, 0), extent (1, 2, 1); one submesh.
    Mesh& MakeTreeMesh()
    {
        Mesh& mesh = Keep(*CreateObjectFromCode<Mesh>());
        std::vector<Vector3f> corners;
        for (int i = 0; i < 8; ++i)
            corners.emplace_back((i & 1) ? 1.0F : -1.0F, (i & 2) ? 4.0F : 0.0F, (i & 4) ? 1.0F : -1.0F);
        mesh.ResizeVertices(8, 1U << kShaderChannelVertex);
        mesh.SetVertices(corners.data(), 8);
        const uint16_t indices[] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
        mesh.SetIndices(indices, 36, 0, kPrimitiveTriangles);
        mesh.RecalculateBounds();
        return mesh;
    }

    Nerin::GameObject& MakePrefab(Mesh* mesh, const std::vector<Nerin::Material*>& materials, const char* name = "Pine")
    {
        Nerin::GameObject* go = CreateGameObjectWithHideFlags(name, true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        Keep(*go);
        if (mesh != nullptr)
            go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(int(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer->SetMaterial(PPtr<Nerin::Material>(materials[i]), int(i));
        return *go;
    }

    Nerin::Material& MakeMaterial(Shader* shader)
    {
        return Keep(*Nerin::Material::CreateMaterial(shader, 0));
    }

    // A flat terrain of 1000 x 100 x 1000 at the origin with the prototypes' prefabs and the trees.
    TerrainData& MakeTerrain(const std::vector<Nerin::GameObject*>& prefabs, const std::vector<TreeInstance>& trees)
    {
        TerrainData& data = Keep(*CreateObjectFromCode<TerrainData>());
        data.GetHeightmap().SetResolution(33);
        data.GetHeightmap().SetSize(Vector3f(1000.0F, 100.0F, 1000.0F));
        TreeDatabase& database = data.GetTreeDatabase();
        database.GetInstances() = trees;
        std::vector<TreePrototype> prototypes;
        for (Nerin::GameObject* prefab : prefabs)
        {
            TreePrototype p;
            p.prefab = PPtr<Nerin::GameObject>(prefab);
            p.bendFactor = 1.0F;
            prototypes.push_back(p);
        }
        database.SetTreePrototypes(prototypes);
        return data;
    }

    TerrainData& MakeForest(const std::vector<TreeInstance>& trees)
    {
        MakeTreeShaders();
        Nerin::Material& material = MakeMaterial(m_TreeShader);
        return MakeTerrain({&MakePrefab(&MakeTreeMesh(), {&material})}, trees);
    }

    TreeRenderer& MakeRenderer(TerrainData& data)
    {
        m_Renderers.push_back(std::make_unique<TreeRenderer>(&data.GetTreeDatabase(), Vector3f(0.0F, 0.0F, 0.0F), -1));
        return *m_Renderers.back();
    }

    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation)
    {
        Nerin::GameObject* go = CreateGameObjectWithHideFlags("Camera", true, 0, "Transform", nullptr);
        Keep(*go);
        go->QueryTransform()->SetPosition(position);
        go->QueryTransform()->SetRotation(rotation);
        Camera& camera = *static_cast<Camera*>(AddComponent(*go, ClassID(Camera), nullptr, nullptr));
        camera.SetNear(0.5F);
        camera.SetFar(1000.0F);
        camera.SetFov(60.0F);
        return camera;
    }

    Light& MakeLight(const ColorRGBAf& color, float intensity, const Quaternionf& rotation)
    {
        Nerin::GameObject* go = CreateGameObjectWithHideFlags("Sun", true, 0, "Transform", nullptr);
        Keep(*go);
        go->QueryTransform()->SetRotation(rotation);
        Light& light = *static_cast<Light*>(AddComponent(*go, ClassID(Light), nullptr, nullptr));
        light.SetType(kLightDirectional);
        light.SetColor(color);
        light.SetIntensity(intensity);
        return light;
    }

    static std::vector<IntermediateRenderer*> Queued(Camera& camera)
    {
        IntermediateRendererList& list = camera.GetFrameIntermediateRenderers();
        return std::vector<IntermediateRenderer*>(list.begin(), list.end());
    }

    Shader* m_TreeShader = nullptr;
    std::vector<std::unique_ptr<TreeRenderer>> m_Renderers;
};

// Trees on the line x = 500 at the given distances in front of a camera at (500, 10, 0) looking along +z.
std::vector<TreeInstance> TreesAhead(const std::vector<float>& distances)
{
    std::vector<TreeInstance> trees;
    for (float d : distances)
        trees.push_back(MakeInstance(0.5F, d / 1000.0F));
    return trees;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Pure figures.

TEST(TreeRendererFigures, DistancesAndFade)
{
    struct Case
    {
        bool imposters;
        float meshDistance, drawDistance, fadeLength;
        float m, d, f;
    } cases[] = {
        {true, 50, 200, 20, 50, 200, 20},  {true, 50, 200, -1, 50, 200, 0},   {true, 300, 200, 20, 200, 200, 0},
        {true, 50, 80, 100, 50, 80, 30},   {false, 50, 200, 20, 50, 50, 0},
    };
    for (const Case& c : cases)
    {
        float m, d, f;
        TreeRenderer::CalculateDistances(c.imposters, c.meshDistance, c.drawDistance, c.fadeLength, m, d, f);
        EXPECT_FLOAT_EQ(m, c.m);
        EXPECT_FLOAT_EQ(d, c.d);
        EXPECT_FLOAT_EQ(f, c.f);
    }
    EXPECT_FLOAT_EQ(TreeRenderer::CalculateFade(50, 0, 60 * 60), 1.0F);
    EXPECT_FLOAT_EQ(TreeRenderer::CalculateFade(50, 20, 40 * 40), 1.0F);
    EXPECT_FLOAT_EQ(TreeRenderer::CalculateFade(50, 20, 60 * 60), 0.5F);
    EXPECT_FLOAT_EQ(TreeRenderer::CalculateFade(50, 20, 70 * 70), 0.0F);
    EXPECT_NEAR(TreeRenderer::CalculateFade(50, 20, 65 * 65), 3 * 0.0625 - 2 * 0.015625, 1e-6);
}

TEST(TreeRendererFigures, BendMatrixMatchesScipysAxisAngleRotation)
{
    const float cases[][9] = {
        {0, 0, 0, 0, 3, 0, 4, 1, 2},          {1.5F, 0, 0, 0, 10, 2, 20, 1, 0},   {0.3F, 0, -2, 0.8F, 123.5F, 4, -7.25F, 0.6F, 3.5F},
        {-1, 0.5F, 1, 2, -40, 0, 300, 2, 11}, {0, 0, 0, 1.7F, 512, 1, 612, 1.3F, 0.25F},
    };
    std::ostringstream input;
    for (const auto& c : cases)
    {
        for (float v : c)
            input << v << ' ';
        input << '\n';
    }
    const std::vector<float> expected = Floats(Reference("bend", input.str()));
    ASSERT_EQ(expected.size(), 9U * 5U);
    for (size_t k = 0; k < 5; ++k)
    {
        const float* c = cases[k];
        const Matrix4x4f m = TreeRenderer::CalculateTreeBend(Vector4f(c[0], c[1], c[2], c[3]), Vector3f(c[4], c[5], c[6]), c[7], c[8]);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_NEAR(m.Get(r, col), expected[k * 9 + size_t(r) * 3 + size_t(col)], 2e-5) << "case " << k << " " << r << col;
        EXPECT_FLOAT_EQ(m.Get(0, 3), 0.0F);
    }
    // No wind and no turbulence: the identity.
    const Matrix4x4f calm = TreeRenderer::CalculateTreeBend(Vector4f(0, 0, 0, 0), Vector3f(7, 0, 9), 1.0F, 5.0F);
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_FLOAT_EQ(calm.Get(r, col), r == col ? 1.0F : 0.0F);
}

TEST(TreeImposterFigures, TextureWidthsAreasAndBillboardParameters)
{
    auto records = [](std::vector<float> aspects) {
        std::vector<TreeDatabase::Prototype> out(aspects.size());
        for (size_t i = 0; i < aspects.size(); ++i)
            out[i].billboardAspect = aspects[i];
        return out;
    };
    EXPECT_EQ(ImposterRenderTexture::CalculateTextureWidth(records({1})), 256);
    EXPECT_EQ(ImposterRenderTexture::CalculateTextureWidth(records({1, 0.5F, 2})), 512);
    EXPECT_EQ(ImposterRenderTexture::CalculateTextureWidth(records(std::vector<float>(10, 1.0F))), 2048);
    const std::vector<Rectf> one = ImposterRenderTexture::CalculateAreas(records({1}), 256);
    ASSERT_EQ(one.size(), 1U);
    EXPECT_FLOAT_EQ(one[0].x, 1.0F / 256.0F);
    EXPECT_FLOAT_EQ(one[0].width, 256.0F / 257.0F - 2.0F / 256.0F);
    EXPECT_FLOAT_EQ(one[0].height, 1.0F);
    const std::vector<Rectf> three = ImposterRenderTexture::CalculateAreas(records({1, 0.5F, 2}), 512);
    EXPECT_NEAR(three[1].x, 256.0F / 643.0F + 1.0F / 512.0F, 1e-6);
    EXPECT_NEAR(three[1].width, 128.0F / 643.0F - 2.0F / 512.0F, 1e-6);

    float p1, p2;
    ImposterRenderTexture::CalculateBillboardParams(300.0F * kDeg, p1, p2);
    EXPECT_NEAR(p1, 0.5F, 1e-5);
    EXPECT_NEAR(p2, 0.352F, 1e-5);
    ImposterRenderTexture::CalculateBillboardParams(20.0F * kDeg, p1, p2);
    EXPECT_NEAR(p1, 0.0603F, 1e-4);
    EXPECT_FLOAT_EQ(p2, 0.1F);
    ImposterRenderTexture::CalculateBillboardParams(90.0F * kDeg, p1, p2);
    EXPECT_NEAR(p2, 1.0F, 1e-5);
}

TEST(TreeImposterFigures, OnlyATurnOfATenthOfADegreeRedraws)
{
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(ImposterRenderTexture::AngleChanged(0.3F, 0.2F, inf, inf));
    EXPECT_TRUE(ImposterRenderTexture::AngleChanged(0.3F, 0.2F, 0.3F, inf));
    EXPECT_TRUE(ImposterRenderTexture::AngleChanged(0.3F, 0.2F + 0.1001F * kDeg, 0.3F, 0.2F));
    EXPECT_TRUE(ImposterRenderTexture::AngleChanged(0.3F - 0.11F * kDeg, 0.2F, 0.3F, 0.2F));
    EXPECT_FALSE(ImposterRenderTexture::AngleChanged(0.3F, 0.2F + 0.05F * kDeg, 0.3F, 0.2F));
    // Turning 0.05 degree a frame redraws once the turn since the last redraw reaches 0.1 degree.
    float last = 1.0F;
    int redraws = 0;
    for (int frame = 1; frame <= 6; ++frame)
    {
        const float yaw = 1.0F + float(frame) * 0.0501F * kDeg;
        if (ImposterRenderTexture::AngleChanged(0.0F, yaw, 0.0F, last))
        {
            ++redraws;
            last = yaw;
        }
    }
    EXPECT_EQ(redraws, 3);
    // Across the wrap: 359.99 to 0.02 degrees is a turn of 0.03 degree.
    EXPECT_FALSE(ImposterRenderTexture::AngleChanged(0.0F, 0.02F * kDeg, 0.0F, 359.99F * kDeg));
}

TEST(TreeBillboardFigures, ZonesAndTint)
{
    const AABB box(Vector3f(0, 0, 0), Vector3f(10, 5, 10));
    const struct
    {
        Vector3f camera;
        int zone;
    } cases[] = {{{-20, 0, 20}, 0}, {{0, 0, 20}, 1}, {{20, 0, 20}, 2}, {{-20, 0, 0}, 3}, {{0, 99, 0}, 4},
                 {{20, 0, 0}, 5},   {{-20, 0, -20}, 6}, {{0, 0, -20}, 7}, {{20, 0, -20}, 8}, {{10, 0, 10}, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(TreeRenderer::CalculateZone(c.camera, box), c.zone) << c.camera.x << " " << c.camera.z;
    const ColorRGBA32 tint = TreeRenderer::BillboardTint(ColorRGBA32(255, 128, 0, 255), ColorRGBA32(255, 255, 255, 128));
    EXPECT_EQ(tint.r, 255);
    EXPECT_EQ(tint.g, 128);
    EXPECT_EQ(tint.b, 0);
    EXPECT_EQ(tint.a, 128);
}

// ------------------------------------------------------------------------------------------------
// Render records.

TEST_F(TreeDrawingTest, RenderRecordsCopyTheMaterialsAndReportWhatIsMissing)
{
    MakeTreeShaders();
    Shader& plain = MakeShader(kPlainShader);
    Mesh& mesh = MakeTreeMesh();
    Nerin::Material& leaves = MakeMaterial(m_TreeShader);
    leaves.SetFloat(Tintcraft::FastPropertyName("_Cutoff"), 0.25F);
    leaves.SetColor(Tintcraft::FastPropertyName("_Color"), ColorRGBAf(0.5F, 0.25F, 1.0F, 1.0F));
    Nerin::Material& bark = MakeMaterial(&plain);
    Nerin::GameObject& good = MakePrefab(&mesh, {&leaves, &bark}, "Oak");
    Nerin::GameObject& noMesh = MakePrefab(nullptr, {&leaves}, "Bare");
    Nerin::GameObject& holes = MakePrefab(&mesh, {&leaves, nullptr}, "Holey");

    LogCapture log;
    TerrainData& data = MakeTerrain({&good, &noMesh, &holes, nullptr}, {});
    data.SetName("Island");
    data.GetTreeDatabase().RefreshPrototypes();
    const std::vector<TreeDatabase::Prototype>& records = data.GetTreeDatabase().GetPrototypes();
    ASSERT_EQ(records.size(), 4U);

    const TreeDatabase::Prototype& oak = records[0];
    EXPECT_EQ(oak.mesh, mesh.GetInstanceID());
    ASSERT_EQ(oak.meshMaterials.size(), 2U);
    EXPECT_FLOAT_EQ(oak.halfOverCutoff[0], 2.0F);
    EXPECT_FLOAT_EQ(oak.halfOverCutoff[1], 1.0F);
    EXPECT_FLOAT_EQ(oak.materialColors[0].g, 0.25F);
    EXPECT_FLOAT_EQ(oak.materialColors[1].r, 1.0F);
    EXPECT_NE(oak.meshMaterials[0], &leaves);
    EXPECT_EQ(oak.meshMaterials[0]->GetHideFlags(), 13);
    EXPECT_EQ(oak.imposterMaterials[0]->GetShader()->GetName(), std::string("Test/TreeImposter"));
    EXPECT_EQ(oak.imposterMaterials[1]->GetShader(), &plain);
    EXPECT_FLOAT_EQ(oak.meshHeight, 4.0F);
    EXPECT_FLOAT_EQ(oak.billboardWidth, 1.9F);
    EXPECT_EQ(log.Count("The tree Oak must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly."), 2);

    EXPECT_EQ(records[1].mesh, 0);
    EXPECT_EQ(log.Count("The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer"), 2);
    EXPECT_EQ(records[2].mesh, mesh.GetInstanceID());
    EXPECT_TRUE(records[2].meshMaterials.empty());
    EXPECT_EQ(log.Count("The tree Holey couldn't be instanced because one of the materials is missing"), 2);
    EXPECT_EQ(log.Count("A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the Island asset"), 1);
}

TEST_F(TreeDrawingTest, ARendererWithoutMaterialsIsInertAndTheMissingShaderFallsBack)
{
    Mesh& mesh = MakeTreeMesh();
    TerrainData& bare = MakeTerrain({&MakePrefab(&mesh, {})}, TreesAhead({10}));
    TreeRenderer& inert = MakeRenderer(bare);
    EXPECT_TRUE(inert.IsInert());
    EXPECT_EQ(inert.GetImposters(), nullptr);
    Camera& camera = MakeCamera(Vector3f(500, 10, 0), Quaternionf::identity);
    inert.Render(camera, {}, 50, 200, 10, -1, 0);
    inert.InvalidateImposters();
    EXPECT_TRUE(Queued(camera).empty());

    Shader& plain = MakeShader(kPlainShader);
    TerrainData& data = MakeTerrain({&MakePrefab(&mesh, {&MakeMaterial(&plain)})}, TreesAhead({10}));
    LogCapture log;
    TreeRenderer& renderer = MakeRenderer(data);
    EXPECT_EQ(log.Count("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings."), 1);
    ASSERT_NE(renderer.GetBillboardMaterial(), nullptr);
    EXPECT_EQ(renderer.GetBillboardMaterial()->GetShader()->GetName(), std::string("Diffuse"));
    EXPECT_NE(renderer.GetRoot(), nullptr);
}

// ------------------------------------------------------------------------------------------------
// Render.

TEST_F(TreeDrawingTest, FadeBandSquashesAndSwitchesOffShadows)
{
    TerrainData& data = MakeForest(TreesAhead({40, 60, 70, 150, 250}));
    TreeRenderer& renderer = MakeRenderer(data);
    ASSERT_TRUE(ImposterRenderTexture::IsSupportedByDevice());
    Camera& camera = MakeCamera(Vector3f(500, 10, 0), Quaternionf::identity);
    renderer.Render(camera, {}, 50, 200, 20, -1, 3);

    // 40 and 60 are meshes (farthest first); 70 is exactly at the fade end and 150 is a billboard; 250 is beyond.
    ASSERT_EQ(renderer.GetMeshTrees().size(), 2U);
    EXPECT_NEAR(renderer.GetMeshTrees()[0].temporaryDistance, 60.0F * 60.0F, 0.01F);
    EXPECT_NEAR(renderer.GetMeshTrees()[1].temporaryDistance, 40.0F * 40.0F, 0.01F);
    ASSERT_EQ(renderer.GetBillboardTrees().size(), 2U);
    EXPECT_NEAR(renderer.GetBillboardTrees()[0].temporaryDistance, 150.0F * 150.0F, 0.05F);

    const std::vector<IntermediateRenderer*> queued = Queued(camera);
    // The single billboards, then one draw per mesh tree.
    ASSERT_EQ(queued.size(), 3U);
    ASSERT_NE(renderer.GetFadeBillboardMesh(), nullptr);
    EXPECT_EQ(renderer.GetFadeBillboardMesh()->GetVertexData().GetVertexCount(), 8U);
    EXPECT_EQ(renderer.GetFadeBillboardMesh()->GetHideFlags(), 4);
    EXPECT_NE(FindProperty(queued[0]->m_CustomProperties, "_TreeBillboardCameraPos"), nullptr);
    const IntermediateRenderer& faded = *queued[1];
    const IntermediateRenderer& near = *queued[2];
    EXPECT_FALSE(faded.m_CastShadows);
    EXPECT_FALSE(faded.m_ReceiveShadows);
    EXPECT_TRUE(near.m_CastShadows);
    EXPECT_EQ(faded.GetLayer(), 3);
    ASSERT_NE(FindProperty(faded.m_CustomProperties, "_SquashAmount"), nullptr);
    EXPECT_NEAR(*FindProperty(faded.m_CustomProperties, "_SquashAmount"), 0.52F, 1e-4);
    EXPECT_FLOAT_EQ(*FindProperty(near.m_CustomProperties, "_SquashAmount"), 1.0F);
    EXPECT_FLOAT_EQ(*FindProperty(near.m_CustomProperties, "_Cutoff"), 0.25F);
    const float* squashPlane = FindProperty(near.m_CustomProperties, "_SquashPlaneNormal");
    ASSERT_NE(squashPlane, nullptr);
    EXPECT_FLOAT_EQ(squashPlane[2], 1.0F);
    // The mesh tree's bounds keep their bottom at the tree's base.
    AABB bounds;
    const_cast<IntermediateRenderer&>(near).GetWorldAABB(bounds);
    EXPECT_NEAR(bounds.GetCenter().z, 40.0F, 1e-4);
    EXPECT_NEAR(bounds.GetCenter().y - bounds.GetExtent().y, 0.0F, 1e-4);

    // fadeLength -1: no band, every mesh tree fully faded in.
    ClearFrameIntermediateRenderers();
    renderer.Render(camera, {}, 50, 200, -1, -1, 0);
    ASSERT_EQ(renderer.GetMeshTrees().size(), 1U);
    EXPECT_FLOAT_EQ(renderer.GetFadeLength(), 0.0F);
    const std::vector<IntermediateRenderer*> again = Queued(camera);
    EXPECT_TRUE(again.back()->m_CastShadows);
}

TEST_F(TreeDrawingTest, MaxMeshTreesDemotesTheFarthestToBillboards)
{
    std::vector<float> distances;
    for (int i = 0; i < 15; ++i)
        distances.push_back(10.0F + 2.0F * float(i));
    TerrainData& data = MakeForest(TreesAhead(distances));
    TreeRenderer& renderer = MakeRenderer(data);
    Camera& camera = MakeCamera(Vector3f(500, 10, 0), Quaternionf::identity);
    const struct
    {
        int limit;
        size_t meshes;
    } cases[] = {{10, 10}, {-1, 15}, {0, 0}, {15, 15}};
    for (const auto& c : cases)
    {
        renderer.Render(camera, {}, 50, 200, -1, c.limit, 0);
        const std::vector<TreeInstance>& meshes = renderer.GetMeshTrees();
        ASSERT_EQ(meshes.size(), c.meshes) << c.limit;
        EXPECT_EQ(renderer.GetBillboardTrees().size(), 15U - c.meshes);
        for (size_t i = 1; i < meshes.size(); ++i)
            EXPECT_GT(meshes[i - 1].temporaryDistance, meshes[i].temporaryDistance);
        if (!meshes.empty())
        {
            EXPECT_NEAR(meshes.back().temporaryDistance, 100.0F, 1e-3);
        }
        for (const TreeInstance& b : renderer.GetBillboardTrees())
            if (!meshes.empty())
            {
                EXPECT_GT(b.temporaryDistance, meshes.front().temporaryDistance);
            }
        ClearFrameIntermediateRenderers();
    }
}

TEST_F(TreeDrawingTest, LightsFillFourSlotsSkippingNullEntries)
{
    TerrainData& data = MakeForest(TreesAhead({20}));
    TreeRenderer& renderer = MakeRenderer(data);
    Camera& camera = MakeCamera(Vector3f(500, 10, 0), Quaternionf::identity);
    std::vector<Light*> lights;
    for (int i = 0; i < 6; ++i)
        lights.push_back(&MakeLight(ColorRGBAf(0.1F * float(i + 1), 0.2F, 0.3F, 1.0F), 2.0F,
                                    AxisAngleToQuaternion(Vector3f(1, 0, 0), float(i + 1) * 10.0F * kDeg)));
    auto colour = [](int slot) {
        return Tintcraft::g_GlobalProperties->GetVector(Tintcraft::FastPropertyName(("_TerrainTreeLightColors" + std::to_string(slot)).c_str()));
    };
    auto direction = [](int slot) {
        return Tintcraft::g_GlobalProperties->GetVector(
            Tintcraft::FastPropertyName(("_TerrainTreeLightDirections" + std::to_string(slot)).c_str()));
    };
    renderer.Render(camera, lights, 50, 200, 10, -1, 0);
    for (int slot = 0; slot < 4; ++slot)
    {
        EXPECT_NEAR(colour(slot).x, 0.2F * float(slot + 1), 1e-6);
        EXPECT_NEAR(colour(slot).w, 2.0F, 1e-6);
        // The light's forward axis negated: +z turned about x by a is (0, -sin a, cos a).
        const float a = float(slot + 1) * 10.0F * kDeg;
        EXPECT_NEAR(direction(slot).y, std::sin(a), 1e-5);
        EXPECT_NEAR(direction(slot).z, -std::cos(a), 1e-5);
        EXPECT_FLOAT_EQ(direction(slot).w, 0.0F);
    }
    renderer.Render(camera, {nullptr, lights[4], nullptr, lights[5]}, 50, 200, 10, -1, 0);
    EXPECT_NEAR(colour(0).x, 1.0F, 1e-6);
    EXPECT_NEAR(colour(1).x, 1.2F, 1e-6);
    EXPECT_FLOAT_EQ(colour(2).x, 0.0F);
    EXPECT_FLOAT_EQ(colour(3).w, 0.0F);
    // Slot 2's direction keeps the first frame's value.
    EXPECT_NEAR(direction(2).y, std::sin(30.0F * kDeg), 1e-5);
}

TEST_F(TreeDrawingTest, TreesWithoutARenderRecordAreNotDrawn)
{
    MakeTreeShaders();
    Mesh& mesh = MakeTreeMesh();
    Nerin::Material& material = MakeMaterial(m_TreeShader);
    Nerin::GameObject& a = MakePrefab(&mesh, {&material});
    Nerin::GameObject& b = MakePrefab(&mesh, {&material});
    std::vector<TreeInstance> trees = TreesAhead({20, 30, 300});
    trees[1].index = 1;
    trees[2].index = 1;
    TerrainData& data = MakeTerrain({&a, &b}, trees);
    TreeRenderer& renderer = MakeRenderer(data);
    // The prototype list shrinks after the renderer was made: its partition still names prototype 1.
    TreePrototype only;
    only.prefab = PPtr<Nerin::GameObject>(&a);
    data.GetTreeDatabase().SetTreePrototypes({only});
    Camera& camera = MakeCamera(Vector3f(500, 10, 0), Quaternionf::identity);
    renderer.Render(camera, {}, 100, 500, 10, -1, 0);
    ASSERT_EQ(renderer.GetMeshTrees().size(), 1U);
    EXPECT_EQ(renderer.GetMeshTrees()[0].index, 0);
    EXPECT_TRUE(renderer.GetBillboardTrees().empty());
    renderer.RenderShadowCasters(MakeLight(ColorRGBAf(1, 1, 1, 1), 1, Quaternionf::identity), camera, 500, -1, 0);
    EXPECT_TRUE(std::all_of(renderer.GetMeshTrees().begin(), renderer.GetMeshTrees().end(), [](const TreeInstance& t) { return t.index == 0; }));
}

// ------------------------------------------------------------------------------------------------
// Billboard batches.

TEST_F(TreeDrawingTest, AFarLeafBecomesOneBatchWithThePackedVertices)
{
    std::vector<TreeInstance> trees = TreesAhead({300, 320});
    trees[0].widthScale = 1.5F;
    trees[0].heightScale = 0.5F;
    trees[0].color = ColorRGBA32(255, 128, 0, 255);
    trees[0].lightmapColor = ColorRGBA32(255, 255, 255, 128);
    TerrainData& data = MakeForest(trees);
    TreeRenderer& renderer = MakeRenderer(data);
    Camera& camera = MakeCamera(Vector3f(500, 10, 0), Quaternionf::identity);
    renderer.Render(camera, {}, 50, 500, 10, -1, 0);
    ASSERT_EQ(renderer.GetVisibleLeaves().size(), 1U);
    TreeBinaryTree& leaf = *renderer.GetVisibleLeaves()[0];
    ASSERT_NE(leaf.billboardMesh, nullptr);
    EXPECT_EQ(leaf.meshState, 1);
    EXPECT_EQ(leaf.zone, 7);
    EXPECT_EQ(std::string(leaf.billboardMesh->GetName()), "tree billboard");
    EXPECT_EQ(leaf.billboardMesh->GetHideFlags(), 4);
    const VertexData& vertices = leaf.billboardMesh->GetVertexData();
    EXPECT_EQ(vertices.GetChannelMask(), 29U);
    EXPECT_EQ(vertices.GetVertexSize(), 32U);
    ASSERT_EQ(vertices.GetVertexCount(), 8U);

    const Rectf area = renderer.GetImposters()->GetAreas()[0];
    const TreeDatabase::Prototype& record = data.GetTreeDatabase().GetPrototypes()[0];
    std::ostringstream input;
    input.precision(9);
    for (const TreeInstance& t : leaf.instances)
        input << t.position.x * 1000 << ' ' << t.position.y * 100 << ' ' << t.position.z * 1000 << ' ' << t.widthScale << ' ' << t.heightScale
              << ' ' << record.meshHeight << ' ' << record.meshTop << ' ' << record.billboardWidth << ' ' << area.x << ' ' << area.width << ' '
              << int(t.color.r) << ' ' << int(t.color.g) << ' ' << int(t.color.b) << ' ' << int(t.color.a) << ' ' << int(t.lightmapColor.r)
              << ' ' << int(t.lightmapColor.g) << ' ' << int(t.lightmapColor.b) << ' ' << int(t.lightmapColor.a) << '\n';
    const std::string expected = Reference("billboard", input.str());
    ASSERT_EQ(expected.size(), 256U);
    const uint8_t* data0 = vertices.GetDataPtr();
    for (size_t i = 0; i < 256; i += 4)
    {
        float got, want;
        std::memcpy(&got, data0 + i, 4);
        std::memcpy(&want, expected.data() + i, 4);
        if ((i % 32) == 12)
            EXPECT_EQ(std::memcmp(data0 + i, expected.data() + i, 4), 0) << "colour at " << i;
        else
            EXPECT_NEAR(got, want, 1e-4) << "byte " << i;
    }

    // Kept while drawn; dropped the first frame it is not; rebuilt on return.
    Mesh* kept = leaf.billboardMesh;
    renderer.Render(camera, {}, 50, 500, 10, -1, 0);
    EXPECT_EQ(leaf.billboardMesh, kept);
    camera.QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265F));
    renderer.Render(camera, {}, 50, 500, 10, -1, 0);
    EXPECT_EQ(leaf.billboardMesh, nullptr);
    EXPECT_EQ(leaf.meshState, 0);
    EXPECT_TRUE(renderer.GetVisibleLeaves().empty());
    camera.QueryComponent<Transform>()->SetRotation(Quaternionf::identity);
    renderer.Render(camera, {}, 50, 500, 10, -1, 0);
    EXPECT_NE(leaf.billboardMesh, nullptr);
}

TEST_F(TreeDrawingTest, BatchQuadsRunBackToFrontPerZone)
{
    std::vector<TreeInstance> trees;
    for (int i = 0; i < 40; ++i)
        trees.push_back(MakeInstance(0.4F + 0.2F * float((i * 37) % 40) / 40.0F, 0.4F + 0.2F * float((i * 13 + 7) % 41) / 41.0F));
    TerrainData& data = MakeForest(trees);
    TreeRenderer& renderer = MakeRenderer(data);
    const struct
    {
        Vector3f position;
        float yaw;
        int zone;
    } views[] = {{{100, 10, 100}, 45, 6}, {{500, 10, 100}, 0, 7}, {{900, 10, 100}, -45, 8}, {{100, 10, 500}, 90, 3},
                 {{900, 10, 500}, -90, 5}, {{100, 10, 900}, 135, 0}, {{500, 10, 900}, 180, 1}, {{900, 10, 900}, -135, 2}};
    for (const auto& view : views)
    {
        Camera& camera = MakeCamera(view.position, AxisAngleToQuaternion(Vector3f(0, 1, 0), view.yaw * kDeg));
        renderer.Render(camera, {}, 50, 1000, 10, -1, 0);
        ASSERT_EQ(renderer.GetVisibleLeaves().size(), 1U) << view.zone;
        TreeBinaryTree& leaf = *renderer.GetVisibleLeaves()[0];
        ASSERT_EQ(leaf.zone, view.zone);
        EXPECT_EQ(leaf.sortedZone, view.zone);
        std::ostringstream input;
        input.precision(9);
        input << view.zone << '\n';
        for (const TreeInstance& t : leaf.instances)
            input << t.position.x << ' ' << t.position.y << ' ' << t.position.z << '\n';
        const std::vector<float> order = Floats(Reference("order", input.str()));
        MeshIndexList indices;
        leaf.billboardMesh->GetIndices(indices, 0);
        ASSERT_EQ(indices.size(), 6U * leaf.instances.size());
        std::vector<float> keys;
        const Vector3f direction = Vector3f(view.zone % 3 - 1.0F, 0.0F, 1.0F - float(view.zone / 3));
        for (size_t q = 0; q < leaf.instances.size(); ++q)
        {
            const uint32_t base = indices[6 * q];
            EXPECT_EQ(base % 4, 0U);
            const uint32_t expectQuad[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(indices[6 * q + size_t(k)], expectQuad[k]);
            // Equal keys may come in any order: compare keys, not tree numbers.
            keys.push_back(Dot(leaf.instances[base / 4].position, direction));
            EXPECT_FLOAT_EQ(keys.back(), Dot(leaf.instances[size_t(order[q])].position, direction));
        }
        ClearFrameIntermediateRenderers();
    }
}

// ------------------------------------------------------------------------------------------------
// Shadow casters.

TEST_F(TreeDrawingTest, ShadowCastersLieOutsideTheViewInsideTheCasterPlanes)
{
    std::vector<TreeInstance> trees;
    for (int i = 0; i < 60; ++i)
        trees.push_back(MakeInstance(0.35F + 0.3F * float((i * 17) % 60) / 60.0F, 0.35F + 0.3F * float((i * 23 + 5) % 61) / 61.0F));
    TerrainData& data = MakeForest(trees);
    TreeRenderer& renderer = MakeRenderer(data);
    Camera& camera = MakeCamera(Vector3f(500, 10, 500), Quaternionf::identity);
    Light& sun = MakeLight(ColorRGBAf(1, 1, 1, 1), 1, AxisAngleToQuaternion(Vector3f(1, 0, 0), 30.0F * kDeg));

    // Before any Render the draw distance is 0: no casters.
    renderer.RenderShadowCasters(sun, camera, 500, -1, 0);
    EXPECT_TRUE(renderer.GetMeshTrees().empty());

    m_Quality->m_QualitySettings[size_t(m_Quality->GetCurrentIndex())].shadowDistance = 150.0F;
    renderer.Render(camera, {}, 50, 400, 10, -1, 0);
    ClearFrameIntermediateRenderers();
    renderer.RenderShadowCasters(sun, camera, 500, -1, 2);
    const std::vector<TreeInstance> casters = renderer.GetMeshTrees();

    ShadowCullData cull;
    SetupShadowCullData(camera, Vector3f(500, 10, 500), cull);
    Plane view[6];
    float baseFar = 0;
    camera.CalculateFrustumPlanes(view, cull.cameraWorldToClip, cull.shadowDistance, baseFar, true);
    ShadowCasterCull casterCull;
    CalculateShadowCasterCull(view, cull.cameraClipToWorld, Vector3f(500, 10, 500), 1.0F, cull.farPlaneScale, kLightDirectional,
                              *sun.QueryComponent<Transform>(), casterCull);
    std::ostringstream input;
    input.precision(9);
    input << casterCull.planeCount << '\n';
    for (int i = 0; i < casterCull.planeCount; ++i)
        input << casterCull.planes[i].normal.x << ' ' << casterCull.planes[i].normal.y << ' ' << casterCull.planes[i].normal.z << ' '
              << casterCull.planes[i].distance << '\n';
    for (const Plane& p : view)
        input << p.normal.x << ' ' << p.normal.y << ' ' << p.normal.z << ' ' << p.distance << '\n';
    for (const TreeInstance& t : trees)
        input << t.position.x * 1000 << ' ' << 2.0F << ' ' << t.position.z * 1000 << " 1 2 1\n";
    const std::vector<float> flags = Floats(Reference("casters", input.str()));
    ASSERT_EQ(flags.size(), trees.size());
    size_t expected = 0;
    for (size_t i = 0; i < trees.size(); ++i)
    {
        const bool found = std::any_of(casters.begin(), casters.end(), [&](const TreeInstance& c) {
            return c.position.x == trees[i].position.x && c.position.z == trees[i].position.z;
        });
        EXPECT_EQ(found, flags[i] == 1.0F) << "tree " << i << " at " << trees[i].position.x * 1000 << ", " << trees[i].position.z * 1000;
        expected += flags[i] == 1.0F ? 1 : 0;
    }
    ASSERT_GT(expected, 0U);
    ASSERT_LT(expected, trees.size());

    // Every caster queued with the caster properties, shadows on.
    const std::vector<IntermediateRenderer*> queued = Queued(camera);
    ASSERT_EQ(queued.size(), casters.size());
    EXPECT_TRUE(queued[0]->m_CastShadows);
    EXPECT_EQ(queued[0]->GetLayer(), 2);
    EXPECT_FLOAT_EQ(*FindProperty(queued[0]->m_CustomProperties, "_Cutoff"), 0.525F);
    EXPECT_FLOAT_EQ(*FindProperty(queued[0]->m_CustomProperties, "_SquashAmount"), 1.0F);

    // A limit keeps the nearest; 0 keeps none.
    ClearFrameIntermediateRenderers();
    renderer.RenderShadowCasters(sun, camera, 500, 2, 0);
    ASSERT_EQ(renderer.GetMeshTrees().size(), 2U);
    std::vector<float> all;
    for (const TreeInstance& c : casters)
        all.push_back(c.temporaryDistance);
    std::sort(all.begin(), all.end());
    EXPECT_FLOAT_EQ(renderer.GetMeshTrees()[0].temporaryDistance, all[1]);
    EXPECT_FLOAT_EQ(renderer.GetMeshTrees()[1].temporaryDistance, all[0]);
    renderer.RenderShadowCasters(sun, camera, 500, 0, 0);
    EXPECT_TRUE(renderer.GetMeshTrees().empty());
}

// ------------------------------------------------------------------------------------------------
// Partition operations and the imposter texture.

TEST_F(TreeDrawingTest, ReloadInjectAndImposterInvalidation)
{
    TerrainData& data = MakeForest(TreesAhead({20, 40}));
    TreeRenderer& renderer = MakeRenderer(data);
    ImposterRenderTexture& imposters = *renderer.GetImposters();
    ASSERT_NE(imposters.GetTexture(), nullptr);
    // One prototype of aspect 1.9 / 4: a strip of 121.6 + 1 texels, the nearer power of two 128.
    EXPECT_EQ(imposters.GetTexture()->GetWidth(), 128);
    EXPECT_EQ(imposters.GetTexture()->GetHeight(), 256);
    EXPECT_EQ(std::string(imposters.GetTexture()->GetName()), "Tree Imposter Texture");
    Camera& camera = MakeCamera(Vector3f(500, 10, 0), AxisAngleToQuaternion(Vector3f(1, 0, 0), 20.0F * kDeg));
    renderer.Render(camera, {}, 50, 200, 10, -1, 0);
    EXPECT_NEAR(imposters.GetLastAngleX(), 20.0F * kDeg, 1e-4);
    renderer.InvalidateImposters();
    EXPECT_TRUE(std::isinf(imposters.GetLastAngleX()));
    EXPECT_TRUE(std::isinf(imposters.GetLastAngleY()));

    renderer.InjectTree(MakeInstance(0.5F, 0.03F));
    EXPECT_EQ(renderer.GetRoot()->instances.size(), 3U);
    data.GetTreeDatabase().GetInstances().clear();
    renderer.RemoveTrees(Vector3f(0, 0, 0), 1, -1);
    EXPECT_EQ(renderer.GetRoot(), nullptr);
    ClearFrameIntermediateRenderers();
    renderer.Render(camera, {}, 50, 200, 10, -1, 0);
    EXPECT_TRUE(Queued(camera).empty());
}

TEST_F(TreeDrawingTest, EachPrototypesImageLiesInItsArea)
{
    MakeTreeShaders();
    // A slim box (aspect 1.9 / 4) in red and a wide one (aspect 5.7 / 2) in green: strips of 121.6 and 256.
    Mesh& slim = MakeTreeMesh();
    Mesh& wide = Keep(*CreateObjectFromCode<Mesh>());
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back((i & 1) ? 3.0F : -3.0F, (i & 2) ? 2.0F : 0.0F, (i & 4) ? 3.0F : -3.0F);
    wide.ResizeVertices(8, 1U << kShaderChannelVertex);
    wide.SetVertices(corners.data(), 8);
    MeshIndexList box;
    slim.GetIndices(box, 0);
    std::vector<uint16_t> indices(box.begin(), box.end());
    wide.SetIndices(indices.data(), int(indices.size()), 0, kPrimitiveTriangles);
    wide.RecalculateBounds();
    Nerin::Material& red = MakeMaterial(m_TreeShader);
    red.SetColor(Tintcraft::FastPropertyName("_Color"), ColorRGBAf(1, 0, 0, 1));
    Nerin::Material& green = MakeMaterial(m_TreeShader);
    green.SetColor(Tintcraft::FastPropertyName("_Color"), ColorRGBAf(0, 1, 0, 1));
    TerrainData& data = MakeTerrain({&MakePrefab(&slim, {&red}), &MakePrefab(&wide, {&green})}, TreesAhead({20}));
    TreeRenderer& renderer = MakeRenderer(data);
    Camera& camera = MakeCamera(Vector3f(500, 10, 0), Quaternionf::identity);
    renderer.Render(camera, {}, 50, 200, 10, -1, 0);

    RenderTexture* texture = renderer.GetImposters()->GetTexture();
    ASSERT_NE(texture, nullptr);
    const int width = texture->GetWidth();
    const int height = texture->GetHeight();
    // 380 texels of strips: 256 is nearer than 512.
    ASSERT_EQ(width, 256);
    RenderTexture::SetActive(texture);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    RenderTexture::SetActive(nullptr);
    const std::vector<Rectf>& areas = renderer.GetImposters()->GetAreas();
    ASSERT_EQ(areas.size(), 2U);
    std::ostringstream arguments;
    arguments.precision(9);
    arguments << "imposters " << width << ' ' << height << ' ' << areas[0].x << ' ' << areas[0].width << " 255 0 0 " << areas[1].x << ' '
              << areas[1].width << " 0 255 0";
    EXPECT_EQ(Reference(arguments.str(), pixels), "1 1\n");
}

// ------------------------------------------------------------------------------------------------
// The Tree component.

TEST_F(TreeDrawingTest, TheTreeComponentLeavesOnlyTheWindOnItsMeshRenderer)
{
    Nerin::GameObject* go = CreateGameObjectWithHideFlags("Birch", true, 0, "Transform", "MeshFilter", "MeshRenderer", "Tree", nullptr);
    Keep(*go);
    Tree* tree = go->QueryComponent<Tree>();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->CalculateSupportedMessages(), 16);
    MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
    renderer->GetPropertyBlock().AddPropertyFloat(Tintcraft::FastPropertyName("_Other").index, 3.0F);
    MessageData message;
    go->SendMessageAny(kOnWillRenderObject, message);
    const MaterialPropertyBlock* block = renderer->GetPropertyBlockIfSet();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->GetProperties().size(), 1U);
    const float* wind = FindProperty(block, "_Wind");
    ASSERT_NE(wind, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(wind[i], 0.0F);

    // Another renderer class gets no wind.
    Nerin::GameObject* other = CreateGameObjectWithHideFlags("Shrub", true, 0, "Transform", "Tree", nullptr);
    Keep(*other);
    other->SendMessageAny(kOnWillRenderObject, message);
}
