// Terrain drawing: the 16 patch strips against shapely (cover, no overlap, winding, no odd border vertex
// on stitched sides), patch vertices against numpy, normals across terrain borders, the level-of-detail
// factor and the node decision, level transitions walked by numpy inside one terrain and across a 2 x 2
// block, mesh keeping and release, the base map against a numpy fixed-point model, the alphamaps, the
// splat materials, and frames rendered on llvmpipe and read back: a height field drawn in grey against
// numpy's two triangles per cell, and no background inside the footprint at coarse levels. Then the
// writer's terrain shaders, the detail atlas against shapely, the detail renderer's queue against a numpy
// brute force of distance and frustum, its cache, and grass quads drawn from the side against numpy's
// footprint; and a 513 x 513 terrain of four layers drawn into a window under Xvfb, grabbed from the screen.
//
// Sections:
//   Strips
//   Patch meshes
//   Level of detail
//   Meshes
//   Splat materials
//   Splat maps and base map
//   Frames
//   The terrain shaders of the data-folder writer, and the grass
//   What a user sees

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Mesh/TriStripper.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include <SDL.h>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Tests/Support/Display/XvfbServer.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Runtime/Terrain/TerrainSceneTest.h"
#include "Tests/Support/GLDevice/GLTestDevice.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tools/SerializedFileWriter/Shaders/TerrainShaders.h"

namespace
{
// The detail renderer that drops its dirty patches while a terrain data tells its users of new details,
// as the terrain component does.
DetailRenderer* s_ReloadingRenderer = nullptr;

void ReloadDirtyDetailsOnChange(void*, int, MessageData& data)
{
    if (s_ReloadingRenderer != nullptr && (data.data.intValue & TerrainData::kChangedDetails) != 0)
        s_ReloadingRenderer->ReloadDirtyDetails();
}

void RegisterTerrainChangeReceiver()
{
    Nerin::RegisterMessageHandler(ClassID(Transform), kTerrainChanged, &ReloadDirtyDetailsOnChange, kTerrainChanged.parameterClassId);
}

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kPlayerModule, &kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kLightsModule, &kRenderersModule,
     &kRenderLoopsModule, &kTerrainModule},
    EngineTestEnvironment::kWithMessageHandlers, &RegisterTerrainChangeReceiver));

const float kInfinity = std::numeric_limits<float>::infinity();

std::vector<uint8_t> Reference(const std::string& arguments, const std::vector<uint8_t>& input = {})
{
    return RunPythonScript(NERIN_TERRAIN_DRAWING_REFERENCE, arguments, input);
}

std::vector<std::vector<std::string>> Lines(const std::vector<uint8_t>& output)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(std::string(output.begin(), output.end()));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::vector<std::string> row;
        std::string word;
        while (words >> word)
            row.push_back(word);
        rows.push_back(row);
    }
    return rows;
}

template<class T>
void Append(std::vector<uint8_t>& out, const T& value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

std::vector<uint8_t> SampleInput(const Heightmap& heightmap)
{
    std::vector<uint8_t> out;
    for (int16_t s : heightmap.GetRawHeights())
        Append(out, s);
    return out;
}

// A grey shader: the fragment is the vertex height over _Height; no culling, depth test on.
const char kGreyShader[] = R"(Shader "Test/TerrainGrey" {
  Properties { _Height ("Height", Float) = 1 }
  SubShader {
    Pass {
      Cull Off ZTest LEqual ZWrite On Lighting Off
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex "!!GLSL
varying float xlv_H;
#ifdef VERTEX
uniform float _Height;
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_H = gl_Vertex.y / _Height; }
#endif
#ifdef FRAGMENT
void main() { gl_FragColor = vec4(xlv_H, xlv_H, xlv_H, 1.0); }
#endif
" } }
    }
  }
}
)";

const char kFirstPassShader[] = R"(Shader "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass" {
  Properties { _Control ("Control", 2D) = "red" {} _Splat0 ("L0", 2D) = "white" {} _Splat1 ("L1", 2D) = "white" {}
               _Splat2 ("L2", 2D) = "white" {} _Splat3 ("L3", 2D) = "white" {} _MainTex ("Base", 2D) = "white" {} }
  SubShader { Tags { "SplatCount" = "4" "Queue" = "Geometry-100" } Pass { Lighting Off SetTexture [_Control] { combine texture } } }
  Dependency "AddPassShader" = "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"
}
)";

const char kAddPassShader[] = R"(Shader "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass" {
  Properties { _Control ("Control", 2D) = "black" {} _Splat0 ("L0", 2D) = "white" {} _Splat1 ("L1", 2D) = "white" {}
               _Splat2 ("L2", 2D) = "white" {} _Splat3 ("L3", 2D) = "white" {} }
  SubShader { Tags { "SplatCount" = "4" "Queue" = "Geometry-99" } Pass { Lighting Off Blend One One SetTexture [_Control] { combine texture } } }
}
)";

const char kDiffuseShader[] = R"(Shader "Diffuse" {
  Properties { _MainTex ("Base", 2D) = "white" {} }
  SubShader { Pass { Lighting Off SetTexture [_MainTex] { combine texture } } }
}
)";

class TerrainDrawingTest : public TerrainSceneTest
{
protected:
    void SetUp() override
    {
        TerrainSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        QualitySettings::QualitySetting& quality = m_Quality->m_QualitySettings[size_t(m_Quality->GetCurrentIndex())];
        quality.shadows = 0;
        quality.antiAliasing = 0;
    }

    void TearDown() override
    {
        ClearFrameIntermediateRenderers();
        m_Renderers.clear();
        TerrainSceneTest::TearDown();
    }

    void MakeSplatShaders()
    {
        MakeShader(kDiffuseShader);
        MakeShader(kAddPassShader);
        MakeShader(kFirstPassShader);
    }

    // A terrain data of the resolution and size; heights from the function of (x, z) giving 0..1.
    template<class F>
    TerrainData& MakeTerrain(int resolution, const Vector3f& size, F height)
    {
        TerrainData& data = Keep(*CreateObjectFromCode<TerrainData>());
        Heightmap& heightmap = data.GetHeightmap();
        heightmap.SetResolution(resolution);
        heightmap.SetSize(size);
        const int side = heightmap.GetWidth();
        std::vector<float> values(size_t(side) * size_t(side));
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
                values[size_t(z) * size_t(side) + size_t(x)] = height(x, z);
        heightmap.SetHeights(0, 0, side, side, values.data(), false);
        return data;
    }

    TerrainRenderer& MakeRenderer(TerrainData& data, const Vector3f& position)
    {
        m_Renderers.push_back(std::make_unique<TerrainRenderer>(0, PPtr<TerrainData>(&data), position, -1));
        return *m_Renderers.back();
    }

    RenderTexture& MakeTarget(int size)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kObjectCreateDefault));
        texture->Reset();
        texture->SetWidth(size);
        texture->SetHeight(size);
        texture->SetColorFormat(kRTFormatARGB32);
        texture->SetDepthFormat(kDepthFormat24);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        return Keep(*texture);
    }

    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation, int targetSize)
    {
        Nerin::GameObject* go = CreateGameObjectWithHideFlags("Camera", true, 0, "Transform", nullptr);
        Keep(*go);
        go->QueryTransform()->SetPosition(position);
        go->QueryTransform()->SetRotation(rotation);
        Camera& camera = *static_cast<Camera*>(AddComponent(*go, ClassID(Camera), nullptr, nullptr));
        camera.SetNear(0.5F);
        camera.SetFar(1000.0F);
        camera.SetFov(60.0F);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        if (targetSize > 0)
            camera.SetTargetTexture(&MakeTarget(targetSize));
        return camera;
    }

    // Steps 1 to 3 over every renderer, in the required order.
    void RenderTerrains(Camera& camera, int maxLod, float pixelError, float basemapDistance, Nerin::Material* templateMaterial)
    {
        for (auto& r : m_Renderers)
            r->RenderStep1(&camera, maxLod, pixelError, basemapDistance);
        for (auto& r : m_Renderers)
            r->RenderStep2();
        for (auto& r : m_Renderers)
            r->RenderStep3(&camera, 0, false, templateMaterial);
    }

    static std::vector<uint8_t> ReadTarget(Camera& camera, int size)
    {
        RenderTexture::SetActive(static_cast<RenderTexture*>(camera.GetTargetTexture()));
        std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static void Draw(Camera& camera)
    {
        SceneRenderer::UpdateAllRenderersInternal();
        camera.Cull();
        camera.Render(kCameraRenderBindTarget);
    }

    std::vector<std::unique_ptr<TerrainRenderer>> m_Renderers;
};

float Bumps(int x, int z)
{
    return 0.5F + 0.3F * std::sin(float(x) * 0.21F) * std::cos(float(z) * 0.17F) + 0.1F * std::sin(float(x + 2 * z) * 0.9F);
}

std::vector<const QuadTreeNode*> DrawnNodes(const TerrainRenderer& renderer)
{
    std::vector<const QuadTreeNode*> drawn;
    for (const QuadTreeNode& node : renderer.GetQuadtree())
        if (node.visibility == QuadTreeNode::kDrawn)
            drawn.push_back(&node);
    return drawn;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Strips.

TEST(TerrainIndexStrips, EveryMaskCoversThePatchOnceFacingUpWithoutOddBorderVertices)
{
    std::vector<uint8_t> input;
    for (int mask = 0; mask < 16; ++mask)
    {
        unsigned count = 0;
        const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(mask, count);
        ASSERT_GT(count, 0u) << mask;
        Append(input, uint32_t(count));
        for (unsigned i = 0; i < count; ++i)
            Append(input, strip[i]);
    }
    const auto rows = Lines(Reference("strips", input));
    ASSERT_EQ(16u, rows.size());
    for (int mask = 0; mask < 16; ++mask)
    {
        SCOPED_TRACE(mask);
        int stitched = 0;
        for (int side = 0; side < 4; ++side)
            stitched += (mask & (1 << side)) == 0 ? 1 : 0;
        ASSERT_EQ(5u, rows[size_t(mask)].size());
        EXPECT_EQ(512 - 8 * stitched, std::stoi(rows[size_t(mask)][0]));
        EXPECT_NEAR(256.0, std::stod(rows[size_t(mask)][1]), 1e-6);  // the union: the whole square
        EXPECT_NEAR(256.0, std::stod(rows[size_t(mask)][2]), 1e-6);  // the sum: no overlap
        EXPECT_EQ("0", rows[size_t(mask)][3]);                         // none facing down
        EXPECT_EQ("0", rows[size_t(mask)][4]);                         // no odd vertex on a stitched side
    }
}

TEST(TerrainIndexStrips, TheFullMaskIsTheGridSplitAlongItsDiagonalAndHighBitsAreIgnored)
{
    unsigned count = 0;
    std::unique_ptr<uint32_t[]> list(TerrainIndexGenerator::GetIndexBuffer(15, count, 0));
    ASSERT_EQ(512u * 3u, count);
    std::set<std::vector<uint32_t>> triangles;
    auto key = [](uint32_t a, uint32_t b, uint32_t c) {
        std::vector<uint32_t> t = {a, b, c};
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        return t;
    };
    for (unsigned i = 0; i < count; i += 3)
        triangles.insert(key(list[i], list[i + 1], list[i + 2]));
    for (uint32_t a = 0; a < 16; ++a)
        for (uint32_t b = 0; b < 16; ++b)
        {
            const uint32_t v = 17 * a + b;
            EXPECT_EQ(1u, triangles.count(key(v, v + 1, v + 18))) << a << " " << b;
            EXPECT_EQ(1u, triangles.count(key(v, v + 18, v + 17))) << a << " " << b;
        }

    unsigned low = 0, high = 0;
    EXPECT_EQ(TerrainIndexGenerator::GetOptimizedIndexStrip(5, low), TerrainIndexGenerator::GetOptimizedIndexStrip(5 + 16 * 3, high));
    EXPECT_EQ(low, high);
}

TEST(TerrainIndexStrips, AStitchedMinusXSideUsesTheThreeCornerTriangles)
{
    unsigned count = 0;
    std::unique_ptr<uint32_t[]> list(TerrainIndexGenerator::GetIndexBuffer(14, count, 0));
    ASSERT_EQ(504u * 3u, count);
    auto at = [](int a, int b) { return uint32_t(17 * a + b); };
    std::set<std::set<uint32_t>> triangles;
    std::set<uint32_t> used;
    for (unsigned i = 0; i < count; i += 3)
    {
        triangles.insert({list[i], list[i + 1], list[i + 2]});
        used.insert({list[i], list[i + 1], list[i + 2]});
    }
    for (int k = 1; k < 16; k += 2)
        EXPECT_EQ(0u, used.count(at(0, k))) << k;
    EXPECT_EQ(1u, triangles.count({at(1, 2), at(1, 1), at(0, 2)}));
    EXPECT_EQ(1u, triangles.count({at(1, 1), at(0, 0), at(0, 2)}));
    EXPECT_EQ(1u, triangles.count({at(0, 0), at(1, 1), at(1, 0)}));
}

// ------------------------------------------------------------------------------------------------
// Patch meshes.

TEST_F(TerrainDrawingTest, PatchVerticesMatchNumpyOnEveryLevel)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0F, 1.0F);
    TerrainData& data = MakeTerrain(65, Vector3f(96.0F, 40.0F, 80.0F), [&](int, int) { return value(random); });
    const Heightmap& heightmap = data.GetHeightmap();
    const struct
    {
        int i, j, level;
    } patches[] = {{0, 0, 0}, {3, 1, 0}, {1, 0, 1}, {0, 0, 2}};
    for (const auto& p : patches)
    {
        SCOPED_TRACE(std::to_string(p.i) + " " + std::to_string(p.j) + " " + std::to_string(p.level));
        Mesh& mesh = Keep(*CreateObjectFromCode<Mesh>());
        heightmap.UpdatePatchMesh(mesh, p.i, p.j, p.level, 15, nullptr);
        Heightmap::UpdatePatchIndices(mesh, p.i, p.j, p.level, 15);
        ASSERT_EQ(289, mesh.GetVertexCount());
        std::vector<Vector3f> positions(289), normals(289);
        std::vector<Vector2f> uvs(289);
        mesh.ExtractVertexArray(positions.data());
        mesh.ExtractNormalArray(normals.data());
        mesh.ExtractUvArray(0, uvs.data());
        std::ostringstream arguments;
        arguments << "patch 65 " << heightmap.GetScale().x << " " << heightmap.GetScale().y << " " << heightmap.GetScale().z << " " << p.i
                  << " " << p.j << " " << p.level;
        const auto rows = Lines(Reference(arguments.str(), SampleInput(heightmap)));
        ASSERT_EQ(289u, rows.size());
        for (size_t v = 0; v < 289; ++v)
        {
            const float expected[8] = {std::stof(rows[v][0]), std::stof(rows[v][1]), std::stof(rows[v][2]), std::stof(rows[v][3]),
                                       std::stof(rows[v][4]), std::stof(rows[v][5]), std::stof(rows[v][6]), std::stof(rows[v][7])};
            const float actual[8] = {positions[v].x, positions[v].y, positions[v].z, normals[v].x, normals[v].y, normals[v].z, uvs[v].x, uvs[v].y};
            for (int c = 0; c < 8; ++c)
                ASSERT_NEAR(expected[c], actual[c], 1e-5F * std::max(1.0F, std::fabs(expected[c]))) << "vertex " << v << " component " << c;
        }
        const AABB bounds = heightmap.GetBounds(p.i, p.j, p.level);
        EXPECT_EQ(bounds.m_Center, mesh.GetBounds().m_Center);
        EXPECT_EQ(bounds.m_Extent, mesh.GetBounds().m_Extent);
        ASSERT_EQ(1, mesh.GetSubMeshCount());
        unsigned count = 0;
        TerrainIndexGenerator::GetOptimizedIndexStrip(15, count);
        EXPECT_EQ(1, mesh.GetSubMeshFast(0).topology);
        EXPECT_EQ(count, mesh.GetSubMeshFast(0).indexCount);
    }
}

TEST_F(TerrainDrawingTest, TerrainsSideBySideShareTheirBorderNormals)
{
    // One continuous surface cut in two: the right terrain starts where the left one ends.
    auto surface = [](int x, int z) { return 0.5F + 0.4F * std::sin(float(x) * 0.3F + float(z) * 0.2F); };
    TerrainData& left = MakeTerrain(33, Vector3f(32, 20, 32), surface);
    TerrainData& right = MakeTerrain(33, Vector3f(32, 20, 32), [&](int x, int z) { return surface(x + 32, z); });
    TerrainRenderer& l = MakeRenderer(left, Vector3f(0, 0, 0));
    TerrainRenderer& r = MakeRenderer(right, Vector3f(32, 0, 0));
    l.SetNeighbors(nullptr, nullptr, &r, nullptr);
    r.SetNeighbors(&l, nullptr, nullptr, nullptr);
    Mesh& a = Keep(*CreateObjectFromCode<Mesh>());
    Mesh& b = Keep(*CreateObjectFromCode<Mesh>());
    left.GetHeightmap().UpdatePatchMesh(a, 1, 0, 0, 15, &l);
    right.GetHeightmap().UpdatePatchMesh(b, 0, 0, 0, 15, &r);
    std::vector<Vector3f> na(289), nb(289);
    a.ExtractNormalArray(na.data());
    b.ExtractNormalArray(nb.data());
    for (int k = 0; k < 17; ++k)
    {
        EXPECT_EQ(na[size_t(16 * 17 + k)], nb[size_t(k)]) << k;
        EXPECT_GT(std::fabs(na[size_t(16 * 17 + k)].x), 0.01F) << k;  // a slope, not a clamped flat border
    }
}

// ------------------------------------------------------------------------------------------------
// Level of detail.

TEST_F(TerrainDrawingTest, TheDistanceFactorFollowsTheCameraAndThePixelError)
{
    TerrainData& data = MakeTerrain(33, Vector3f(32, 10, 32), [](int, int) { return 0.0F; });
    TerrainRenderer& renderer = MakeRenderer(data, Vector3f(0, 0, 0));
    Camera& camera = MakeCamera(Vector3f(0, 50, 0), Quaternionf::identity, 48);
    const float fovs[] = {60.0F, 30.0F, 90.0F};
    const float errors[] = {1.0F, 5.0F, 0.25F};
    for (float fov : fovs)
        for (float error : errors)
        {
            camera.SetFov(fov);
            renderer.RenderStep1(&camera, 0, error, 100.0F);
            const double expected = 48.0 / (2.0 * error * std::tan(double(fov) * 0.5 * M_PI / 180.0));
            EXPECT_NEAR(expected, renderer.GetDistanceFactor(), expected * 1e-5) << fov << " " << error;
        }
}

TEST_F(TerrainDrawingTest, TheNodeDecisionSplitsByTheProjectedErrorAndClampsTheLevel)
{
    // 65 x 65: levels 0..2. Odd samples are raised, so that every coarse patch has an error of 2 and a
    // flat box at the height of the even samples.
    TerrainData& data = MakeTerrain(65, Vector3f(64, 10, 64), [](int x, int z) { return (x + z) % 2 ? 0.6F : 0.4F; });
    TerrainRenderer& renderer = MakeRenderer(data, Vector3f(0, 0, 0));
    const QuadTreeNode& root = renderer.GetQuadtree().back();
    const float ground = root.bounds.m_Center.y;
    Camera& camera = MakeCamera(Vector3f(10, ground, 10), Quaternionf::identity, 64);
    ASSERT_EQ(0.0F, CalculateSqrDistance(camera.GetPosition(), root.bounds));

    // Inside the boxes: split whatever the error, down to the level allowed.
    for (int maxLod : {-3, 0, 1, 2, 7})
    {
        renderer.RenderStep1(&camera, maxLod, 1e9F, 0.0F);
        const int clamped = std::clamp(maxLod, 0, 2);
        EXPECT_EQ(clamped, renderer.GetMaxLodLevel());
        EXPECT_EQ(clamped == 2 ? QuadTreeNode::kDrawn : QuadTreeNode::kSplit, root.visibility) << maxLod;
        const QuadTreeNode& under = renderer.GetQuadtree()[size_t(data.GetHeightmap().GetPatchIndex(0, 0, clamped))];
        EXPECT_EQ(QuadTreeNode::kDrawn, under.visibility) << maxLod;
    }

    // Equality splits. From (20, ground + 5, 48) the root and patch (0, 1) of level 1 are 5 away, patch
    // (1, 1) of level 1 is 13 away; choose the pixel error that makes C x error 13.
    const Vector3f eye(20.0F, ground + 5.0F, 48.0F);
    Camera& far = MakeCamera(eye, Quaternionf::identity, 64);
    const Heightmap& heightmap = data.GetHeightmap();
    const QuadTreeNode& node = renderer.GetQuadtree()[size_t(heightmap.GetPatchIndex(1, 1, 1))];
    ASSERT_GT(node.maxHeightError, 0.0F);
    const float d2 = CalculateSqrDistance(eye, node.bounds);
    ASSERT_NEAR(169.0F, d2, 0.01F);
    renderer.RenderStep1(&far, 0, 1.0F, 0.0F);
    const float k = renderer.GetDistanceFactor() * node.maxHeightError / std::sqrt(d2);
    // Search the pixel error near k for which (C x error)^2 equals d^2 exactly in float.
    float pixelError = k;
    bool exact = false;
    for (int step = 0; step < 2000 && !exact; ++step)
    {
        renderer.RenderStep1(&far, 0, pixelError, 0.0F);
        const float projected = renderer.GetDistanceFactor() * node.maxHeightError;
        if (projected * projected == d2)
            exact = true;
        else
            pixelError = std::nextafter(pixelError, projected * projected > d2 ? kInfinity : 0.0F);
    }
    if (exact)
    {
        EXPECT_EQ(QuadTreeNode::kSplit, node.visibility);
    }
    renderer.RenderStep1(&far, 0, k * 1.01F, 0.0F);
    EXPECT_EQ(QuadTreeNode::kDrawn, node.visibility);
    renderer.RenderStep1(&far, 0, k * 0.99F, 0.0F);
    EXPECT_EQ(QuadTreeNode::kSplit, node.visibility);

    // A flat terrain has no error: only the root is drawn, except where it contains the camera.
    TerrainData& flat = MakeTerrain(65, Vector3f(64, 10, 64), [](int, int) { return 0.0F; });
    TerrainRenderer& flatRenderer = MakeRenderer(flat, Vector3f(0, 0, 0));
    flatRenderer.RenderStep1(&far, 0, 5.0F, 0.0F);
    EXPECT_EQ(QuadTreeNode::kDrawn, flatRenderer.GetQuadtree().back().visibility);

    // +infinity splits to the finest level allowed.
    std::vector<float> one = {0.5F};
    flat.GetHeightmap().SetHeights(40, 40, 1, 1, one.data(), true);
    flatRenderer.ReloadPrecomputedError();
    flatRenderer.ReloadBounds();
    flatRenderer.RenderStep1(&far, 0, 5.0F, 0.0F);
    EXPECT_EQ(QuadTreeNode::kDrawn, flatRenderer.GetQuadtree()[size_t(flat.GetHeightmap().GetPatchIndex(2, 2, 0))].visibility);
}

namespace
{
// The drawn nodes of each renderer as the numpy walk reads them: "t x0 z0 levels x,y,l ...".
std::string NodeStates(const std::vector<std::unique_ptr<TerrainRenderer>>& renderers, const std::vector<std::pair<int, int>>& origins)
{
    std::ostringstream out;
    for (size_t t = 0; t < renderers.size(); ++t)
    {
        out << t << " " << origins[t].first << " " << origins[t].second << " " << renderers[t]->GetLevels();
        for (const QuadTreeNode* node : DrawnNodes(*renderers[t]))
            out << " " << node->x << "," << node->y << "," << node->level;
        out << "\n";
    }
    return out.str();
}
}

TEST_F(TerrainDrawingTest, AfterStepTwoDrawnNeighboursDifferByOneLevelAtMost)
{
    // A sharp ridge drawn finely next to flat ground drawn coarsely.
    auto ridge = [](int x, int z) { return x > 100 && x < 104 && z > 20 ? 1.0F : 0.1F * float(z % 3); };
    const struct
    {
        const char* what;
        int blocks;
        Vector3f camera;
        float pixelError;
    } cases[] = {
        {"one terrain", 1, Vector3f(102, 30, 60), 40.0F},
        {"a 2 x 2 block", 2, Vector3f(102, 6, 252), 40.0F},
        {"a 2 x 2 block, camera at a corner", 2, Vector3f(2, 8, 2), 20.0F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClearFrameIntermediateRenderers();
        m_Renderers.clear();
        std::vector<std::pair<int, int>> origins;
        for (int bz = 0; bz < c.blocks; ++bz)
            for (int bx = 0; bx < c.blocks; ++bx)
            {
                TerrainData& data = MakeTerrain(257, Vector3f(256, 60, 256), [&](int x, int z) { return ridge(x + 256 * bx, z + 256 * bz); });
                MakeRenderer(data, Vector3f(256.0F * float(bx), 0, 256.0F * float(bz)));
                origins.push_back({bx, bz});
            }
        auto at = [&](int bx, int bz) -> TerrainRenderer* {
            return bx < 0 || bz < 0 || bx >= c.blocks || bz >= c.blocks ? nullptr : m_Renderers[size_t(bz * c.blocks + bx)].get();
        };
        for (int bz = 0; bz < c.blocks; ++bz)
            for (int bx = 0; bx < c.blocks; ++bx)
                at(bx, bz)->SetNeighbors(at(bx - 1, bz), at(bx, bz + 1), at(bx + 1, bz), at(bx, bz - 1));
        Camera& camera = MakeCamera(c.camera, Quaternionf::identity, 64);

        for (auto& r : m_Renderers)
            r->RenderStep1(&camera, 0, c.pixelError, 100.0F);
        const auto before = Lines(Reference("lod", [&] {
            const std::string s = NodeStates(m_Renderers, origins);
            return std::vector<uint8_t>(s.begin(), s.end());
        }()));
        ASSERT_EQ(2u, before.size());
        EXPECT_EQ("1", before[0][1]);
        EXPECT_GT(std::stoi(before[1][1]), 1) << "the case needs a jump for step 2 to mend";

        for (auto& r : m_Renderers)
            r->RenderStep2();
        const std::string states = NodeStates(m_Renderers, origins);
        const auto after = Lines(Reference("lod", std::vector<uint8_t>(states.begin(), states.end())));
        ASSERT_EQ(2u, after.size());
        EXPECT_EQ("1", after[0][1]) << states;
        EXPECT_EQ("1", after[1][1]) << states;
    }
}

// ------------------------------------------------------------------------------------------------
// Meshes.

TEST_F(TerrainDrawingTest, MeshesStayWhileDrawnAndGoWhenSplitOrHidden)
{
    MakeSplatShaders();
    TerrainData& data = MakeTerrain(129, Vector3f(128, 30, 128), Bumps);
    TerrainRenderer& renderer = MakeRenderer(data, Vector3f(0, 0, 0));
    Camera& camera = MakeCamera(Vector3f(10, 10, 10), Quaternionf::identity, 64);

    auto meshes = [&] {
        std::vector<std::pair<const QuadTreeNode*, Mesh*>> out;
        int owners = 0;
        for (const QuadTreeNode& node : renderer.GetQuadtree())
            if (node.mesh != nullptr)
            {
                out.push_back({&node, node.mesh});
                ++owners;
                EXPECT_EQ(QuadTreeNode::kDrawn, node.visibility);
                EXPECT_EQ(4, node.mesh->GetHideFlags());
            }
        EXPECT_EQ(DrawnNodes(renderer).size(), size_t(owners));
        return out;
    };
    RenderTerrains(camera, 0, 3.0F, 1000.0F, nullptr);
    const auto first = meshes();
    ASSERT_GT(first.size(), 4u);
    ClearFrameIntermediateRenderers();
    RenderTerrains(camera, 0, 3.0F, 1000.0F, nullptr);
    EXPECT_EQ(first, meshes());  // the same nodes keep the same meshes

    // Coarser: everything merges into the root, which gets a new mesh; the old ones are gone.
    std::vector<int> oldIDs;
    for (const auto& entry : first)
        oldIDs.push_back(entry.second->GetInstanceID());
    ClearFrameIntermediateRenderers();
    RenderTerrains(camera, 2, 3.0F, 1000.0F, nullptr);
    RenderTerrains(camera, data.GetHeightmap().GetMipLevels(), 3.0F, 1000.0F, nullptr);
    const auto root = meshes();
    ASSERT_EQ(1u, root.size());
    EXPECT_EQ(&renderer.GetQuadtree().back(), root[0].first);
    for (int id : oldIDs)
        EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));

    // A postponed error refills the drawn node's vertices every frame; a finite one leaves them alone.
    ClearFrameIntermediateRenderers();
    std::vector<float> top(129 * 129, 1.0F);
    data.GetHeightmap().SetHeights(0, 0, 129, 129, top.data(), true);
    RenderTerrains(camera, data.GetHeightmap().GetMipLevels(), 3.0F, 1000.0F, nullptr);
    Vector3f position[289];
    root[0].second->ExtractVertexArray(position);
    EXPECT_NEAR(Bumps(0, 0) * 30.0F, position[0].y, 0.01F);  // not refilled: the error is not reloaded yet
    renderer.ReloadPrecomputedError();
    RenderTerrains(camera, data.GetHeightmap().GetMipLevels(), 3.0F, 1000.0F, nullptr);
    ASSERT_EQ(root[0].second, renderer.GetQuadtree().back().mesh);
    root[0].second->ExtractVertexArray(position);
    EXPECT_FLOAT_EQ(30.0F, position[0].y);

    renderer.Cleanup();
    for (const QuadTreeNode& node : renderer.GetQuadtree())
        EXPECT_EQ(nullptr, node.mesh);
}

TEST_F(TerrainDrawingTest, TheBaseMapDistanceChoosesBetweenSplatPassesAndTheBaseMap)
{
    MakeSplatShaders();
    TerrainData& data = MakeTerrain(65, Vector3f(64, 20, 64), Bumps);
    std::vector<SplatPrototype> layers(5);
    data.GetSplatDatabase().SetSplatPrototypes(layers);
    TerrainRenderer& renderer = MakeRenderer(data, Vector3f(0, 0, 0));
    Camera& camera = MakeCamera(Vector3f(32, 40, 32), Quaternionf::identity, 64);
    for (float distance : {0.0F, 1e6F})
    {
        SCOPED_TRACE(distance);
        ClearFrameIntermediateRenderers();
        RenderTerrains(camera, 0, 4.0F, distance, nullptr);
        const size_t drawn = DrawnNodes(renderer).size();
        const auto& queued = camera.GetFrameIntermediateRenderers();
        EXPECT_EQ(distance == 0.0F ? drawn : 2 * drawn, queued.size());
        SplatMaterials& materials = renderer.GetSplatMaterials();
        int count = 0;
        Nerin::Material** passes = materials.GetMaterials(nullptr, count);
        const int base = materials.GetSplatBaseMaterial(nullptr)->GetInstanceID();
        for (size_t i = 0; i < queued.size(); ++i)
        {
            const int material = queued[i]->GetMaterial(0).GetInstanceID();
            if (distance == 0.0F)
                EXPECT_EQ(base, material);
            else
                EXPECT_EQ(passes[i % 2]->GetInstanceID(), material);
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Splat materials.

TEST_F(TerrainDrawingTest, FiveLayersGiveTwoPassesWithTheirTexturesTilingAndQueues)
{
    MakeSplatShaders();
    TerrainData& data = MakeTerrain(33, Vector3f(1000, 600, 1000), [](int, int) { return 0.0F; });
    std::vector<Texture2D*> textures;
    std::vector<SplatPrototype> layers(5);
    for (int i = 0; i < 5; ++i)
    {
        Texture2D& texture = Keep(*CreateObjectFromCode<Texture2D>());
        texture.InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
        textures.push_back(&texture);
        layers[size_t(i)].texture = PPtr<Texture2D>(&texture);
        layers[size_t(i)].tileSize = Vector2f(15.0F + float(i), 15.0F);
        layers[size_t(i)].tileOffset = Vector2f(float(i), 2.0F);
    }
    data.GetSplatDatabase().SetSplatPrototypes(layers);
    SplatMaterials materials{PPtr<TerrainData>(&data)};
    int count = 0;
    Nerin::Material** passes = materials.GetMaterials(nullptr, count);
    ASSERT_EQ(2, count);
    const Shader* first = m_ScriptMapper->FindShader(NerinStr("Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass"));
    const Shader* add = m_ScriptMapper->FindShader(NerinStr("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"));
    EXPECT_EQ(first, passes[0]->GetShader());
    EXPECT_EQ(add, passes[1]->GetShader());
    EXPECT_EQ(13, passes[0]->GetHideFlags());
    // Each pass material's queue is set explicitly: its shader's queue plus the pass number.
    Nerin::Material& firstPlain = Keep(*Nerin::Material::CreateMaterial(const_cast<Shader*>(first), 0));
    Nerin::Material& addPlain = Keep(*Nerin::Material::CreateMaterial(const_cast<Shader*>(add), 0));
    EXPECT_EQ(firstPlain.GetRenderQueue(), passes[0]->GetRenderQueue());
    EXPECT_EQ(addPlain.GetRenderQueue() + 1, passes[1]->GetRenderQueue());
    EXPECT_NE(0u, passes[1]->GetRawRenderQueue() & Nerin::Material::kCustomRenderQueueBit);
    const Tintcraft::FastPropertyName control("_Control");
    EXPECT_EQ(data.GetSplatDatabase().GetAlphaTexture(0), passes[0]->GetTexture(control));
    EXPECT_EQ(data.GetSplatDatabase().GetAlphaTexture(1), passes[1]->GetTexture(control));
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        Nerin::Material& material = *passes[i / 4];
        const Tintcraft::FastPropertyName slot(("_Splat" + std::to_string(i % 4)).c_str());
        if (i >= 5)
        {
            EXPECT_EQ(nullptr, material.GetTexture(slot));
            continue;
        }
        EXPECT_EQ(textures[size_t(i)], material.GetTexture(slot));
        const Vector2f scale(1000.0F / (15.0F + float(i)), 1000.0F / 15.0F);
        EXPECT_FLOAT_EQ(scale.x, material.GetTextureScale(slot).x);
        EXPECT_FLOAT_EQ(scale.y, material.GetTextureScale(slot).y);
        EXPECT_FLOAT_EQ(float(i) / 1000.0F * scale.x, material.GetTextureOffset(slot).x);
        EXPECT_FLOAT_EQ(2.0F / 1000.0F * scale.y, material.GetTextureOffset(slot).y);
    }

    // The same template keeps the materials; another one makes new ones.
    const int before = passes[0]->GetInstanceID();
    materials.GetMaterials(nullptr, count);
    EXPECT_EQ(before, passes[0]->GetInstanceID());
    Nerin::Material& other = Keep(*Nerin::Material::CreateMaterial(m_ScriptMapper->FindShader(NerinStr("Diffuse")), 0));
    materials.GetMaterials(&other, count);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(before));
}

TEST_F(TerrainDrawingTest, APassShaderWithoutTheSplatCountTagEndsThePasses)
{
    MakeSplatShaders();
    TerrainData& data = MakeTerrain(33, Vector3f(32, 10, 32), [](int, int) { return 0.0F; });
    data.GetSplatDatabase().SetSplatPrototypes(std::vector<SplatPrototype>(9));
    Nerin::Material& grey = Keep(*Nerin::Material::CreateMaterial(&MakeShader(kGreyShader), 0));
    grey.SetFloat(Tintcraft::FastPropertyName("_Height"), 7.0F);
    SplatMaterials materials{PPtr<TerrainData>(&data)};
    int count = 0;
    Nerin::Material** passes = materials.GetMaterials(&grey, count);
    EXPECT_EQ(1, count);
    EXPECT_FLOAT_EQ(7.0F, passes[0]->GetFloat(Tintcraft::FastPropertyName("_Height")));
}

TEST_F(TerrainDrawingTest, MissingPassShadersFallBackToDiffuseWithOneMessage)
{
    MakeShader(kDiffuseShader);
    TerrainData& data = MakeTerrain(33, Vector3f(32, 10, 32), [](int, int) { return 0.0F; });
    SplatMaterials materials{PPtr<TerrainData>(&data)};
    LogCapture log;
    int count = 0;
    Nerin::Material** passes = materials.GetMaterials(nullptr, count);
    materials.GetMaterials(nullptr, count);
    materials.GetSplatBaseMaterial(nullptr);
    EXPECT_EQ(1, log.Count("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings."));
    EXPECT_EQ(1, count);  // no layers still draw one pass
    EXPECT_EQ(m_ScriptMapper->FindShader(NerinStr("Diffuse")), passes[0]->GetShader());
}

// ------------------------------------------------------------------------------------------------
// Splat maps and base map.

namespace
{
Texture2D& UniformTexture(int size, ColorRGBA32 color)
{
    Texture2D& texture = *CreateObjectFromCode<Texture2D>();
    texture.InitTexture(size, size, kTexFormatRGBA32, Texture2D::kInitMipMaps, 1);
    std::vector<ColorRGBA32> pixels(size_t(size) * size_t(size), color);
    texture.SetPixels32(0, pixels.data(), int(pixels.size()));
    texture.Apply(true, false);
    return texture;
}
}

TEST_F(TerrainDrawingTest, TheBaseMapMatchesTheFixedPointModelAndSaturates)
{
    TerrainData& data = MakeTerrain(33, Vector3f(64, 10, 64), [](int, int) { return 0.0F; });
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.SetStoredAlphamapResolution(16);
    splats.SetStoredBaseMapResolution(16);

    // A checker texture so that tiling and offsets show; two bright uniform layers that overflow.
    Texture2D& checker = Keep(*CreateObjectFromCode<Texture2D>());
    checker.InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kInitMipMaps, 1);
    std::vector<ColorRGBA32> pixels(64);
    for (int i = 0; i < 64; ++i)
        pixels[size_t(i)] = ColorRGBA32(uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t((i % 8) * 30), 255);
    checker.SetPixels32(0, pixels.data(), 64);
    checker.Apply(true, false);
    Texture2D& red = Keep(UniformTexture(4, ColorRGBA32(250, 200, 10, 255)));
    Texture2D& white = Keep(UniformTexture(4, ColorRGBA32(240, 250, 255, 255)));
    // Layer 0 tiles twice along X and four times along Z (mip 0); layer 3 eight times both ways with
    // offsets, which makes its 8 x 8 texels per 2 x 2 pixels read mip 2.
    std::vector<SplatPrototype> layers(4);
    layers[0].texture = PPtr<Texture2D>(&checker);
    layers[0].tileSize = Vector2f(32, 16);
    layers[0].tileOffset = Vector2f(0, 0);
    layers[1].texture = PPtr<Texture2D>(&red);
    layers[2].texture = PPtr<Texture2D>(&white);
    layers[3].texture = PPtr<Texture2D>(&checker);
    layers[3].tileSize = Vector2f(8, 8);
    layers[3].tileOffset = Vector2f(11, -5);
    splats.SetSplatPrototypes(layers);
    EXPECT_EQ(std::string("SplatAlpha 0"), splats.GetAlphaTexture(0)->GetName());

    std::vector<float> weights(16 * 16 * 4);
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
        {
            float* w = &weights[size_t(row * 16 + column) * 4];
            w[0] = float(column) / 15.0F;
            w[1] = row > 8 ? 1.0F : 0.2F;  // with layer 2 the sums pass 255
            w[2] = 0.9F;
            w[3] = float(row) / 30.0F;
        }
    splats.SetAlphamaps(0, 0, 16, 16, weights.data());
    EXPECT_TRUE(splats.IsBasemapDirty());
    ASSERT_TRUE(splats.RecalculateBasemapIfDirty());
    EXPECT_FALSE(splats.RecalculateBasemapIfDirty());

    std::vector<uint8_t> input;
    auto addLayer = [&](Texture2D& texture, const SplatPrototype& layer) {
        // Every mip level: the model picks the one it reads.
        std::ostringstream header;
        header << texture.GetDataWidth() << " " << texture.GetDataHeight() << " " << layer.tileSize.x << " " << layer.tileSize.y << " "
               << layer.tileOffset.x << " " << layer.tileOffset.y << " " << texture.CountMipmaps() << "\n";
        const std::string h = header.str();
        input.insert(input.end(), h.begin(), h.end());
        for (int mip = 0; mip < texture.CountMipmaps(); ++mip)
        {
            std::vector<ColorRGBA32> texels(size_t(std::max(texture.GetDataWidth() >> mip, 1)) * size_t(std::max(texture.GetDataHeight() >> mip, 1)));
            texture.GetPixels32(mip, texels.data());
            for (const ColorRGBA32& t : texels)
                input.insert(input.end(), {t.r, t.g, t.b, t.a});
        }
    };
    for (int i = 0; i < 4; ++i)
        addLayer(*static_cast<Texture2D*>(layers[size_t(i)].texture), layers[size_t(i)]);
    dynamic_array<uint8_t> bytes(kMemTerrainTemp);
    splats.GetAlphamaps(bytes);
    input.insert(input.end(), bytes.begin(), bytes.end());
    const auto rows = Lines(Reference("basemap 16 16 4 64 64", input));
    ASSERT_EQ(16u, rows.size());
    const uint8_t* basemap = splats.GetBasemap()->GetRawImageData();
    for (int y = 0; y < 16; ++y)
    {
        std::string actual;
        char hex[3];
        for (int i = 0; i < 16 * 4; ++i)
        {
            std::snprintf(hex, sizeof(hex), "%02x", basemap[y * 64 + i]);
            actual += hex;
        }
        EXPECT_EQ(rows[size_t(y)][0], actual) << "row " << y;
    }
    EXPECT_EQ(255, basemap[15 * 64 + 15 * 4]);  // saturated, not carried into green
    EXPECT_EQ(13, splats.GetBasemap()->GetHideFlags());
}

TEST_F(TerrainDrawingTest, WithoutLayersTheBaseMapIsWhiteAndResolutionsClamp)
{
    TerrainData& data = MakeTerrain(33, Vector3f(64, 10, 64), [](int, int) { return 0.0F; });
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.SetBaseMapResolution(10);
    EXPECT_EQ(16, splats.GetBaseMapResolution());
    const uint8_t* basemap = splats.GetBasemap()->GetRawImageData();
    for (int i = 0; i < 16 * 16 * 4; ++i)
        ASSERT_EQ(255, basemap[i]) << i;
    splats.SetBaseMapResolution(5000);
    EXPECT_EQ(2048, splats.GetBaseMapResolution());
    splats.SetBaseMapResolution(32);

    splats.SetSplatPrototypes(std::vector<SplatPrototype>(5));
    ASSERT_EQ(2u, splats.GetAlphaTextures().size());
    EXPECT_EQ(std::string("SplatAlpha 1"), splats.GetAlphaTexture(1)->GetName());
    splats.SetAlphamapResolution(5000);
    EXPECT_EQ(2048, splats.GetAlphamapResolution());
    splats.SetAlphamapResolution(10);
    EXPECT_EQ(16, splats.GetAlphamapResolution());
    EXPECT_EQ(16, splats.GetAlphaTexture(1)->GetDataWidth());
    std::vector<float> all(16 * 16 * 5);
    splats.GetAlphamaps(0, 0, 16, 16, all.data());
    for (size_t t = 0; t < 16 * 16; ++t)
        ASSERT_EQ((std::vector<float>{1, 0, 0, 0, 0}), std::vector<float>(all.begin() + long(t * 5), all.begin() + long(t * 5 + 5))) << t;
    const int second = splats.GetAlphaTexture(1)->GetInstanceID();
    splats.SetSplatPrototypes(std::vector<SplatPrototype>(4));
    EXPECT_EQ(1u, splats.GetAlphaTextures().size());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(second));
}

TEST_F(TerrainDrawingTest, AlphamapRectanglesAreClippedToTheMaps)
{
    TerrainData& data = MakeTerrain(33, Vector3f(64, 10, 64), [](int, int) { return 0.0F; });
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.SetAlphamapResolution(16);
    splats.SetSplatPrototypes(std::vector<SplatPrototype>(2));
    // A 4 x 4 block hanging over the top-right corner: only its lower-left 2 x 2 lands.
    std::vector<float> block(4 * 4 * 2);
    for (size_t i = 0; i < block.size(); i += 2)
    {
        block[i] = 0.0F;
        block[i + 1] = 1.0F;
    }
    splats.SetAlphamaps(14, 14, 4, 4, block.data());
    std::vector<float> back(4 * 4 * 2, -1.0F);
    splats.GetAlphamaps(14, 14, 4, 4, back.data());
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const float* w = &back[size_t(row * 4 + column) * 2];
            if (row < 2 && column < 2)
                EXPECT_EQ((std::vector<float>{0, 1}), std::vector<float>(w, w + 2)) << row << " " << column;
            else
                EXPECT_EQ((std::vector<float>{-1, -1}), std::vector<float>(w, w + 2)) << row << " " << column;  // untouched
        }
    splats.SetAlphamaps(-100, 3, 5, 5, block.data());  // entirely outside: nothing
    std::vector<float> corner(2);
    splats.GetAlphamaps(0, 3, 1, 1, corner.data());
    EXPECT_EQ((std::vector<float>{1, 0}), corner);
}

TEST_F(TerrainDrawingTest, BaseMapMessages)
{
    TerrainData& data = MakeTerrain(33, Vector3f(64, 10, 64), [](int, int) { return 0.0F; });
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.SetStoredBaseMapResolution(16);
    splats.SetStoredAlphamapResolution(16);
    {
        // A layer without texture paints white where its weight is.
        LogCapture log;
        splats.SetSplatPrototypes(std::vector<SplatPrototype>(1));
        EXPECT_EQ(1, log.Count("Terrain splat 0 is null."));
        const uint8_t* basemap = splats.GetBasemap()->GetRawImageData();
        EXPECT_EQ((std::vector<uint8_t>{254, 254, 254, 0}), std::vector<uint8_t>(basemap, basemap + 4));
    }
    {
        // A texture whose pixels are gone paints black.
        Texture2D& gone = Keep(UniformTexture(4, ColorRGBA32(200, 200, 200, 255)));
        gone.Apply(false, true);
        std::vector<SplatPrototype> layers(1);
        layers[0].texture = PPtr<Texture2D>(&gone);
        LogCapture log;
        splats.SetSplatPrototypes(layers);
        EXPECT_EQ(1, log.Count("Failed to get pixels of splat texture"));
        const uint8_t* basemap = splats.GetBasemap()->GetRawImageData();
        EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), std::vector<uint8_t>(basemap, basemap + 4));
    }
    {
        // Alphamap 0 of another width: a warning, and the resolution follows it.
        splats.GetAlphaTexture(0)->ResizeWithFormat(32, 32, kTexFormatARGB32, true);
        LogCapture log;
        splats.RecalculateBasemap(true);
        EXPECT_EQ(1, log.Count("splatdatabase alphamap 0 texture size doesn't match alphamap resolution setting: please resave the terrain asset."));
        EXPECT_EQ(32, splats.GetAlphamapResolution());
    }
    {
        // A second alphamap of another width reads as zeros; a missing one too.
        splats.SetSplatPrototypes(std::vector<SplatPrototype>(6));
        splats.GetAlphaTexture(1)->ResizeWithFormat(8, 8, kTexFormatARGB32, true);
        LogCapture log;
        splats.RecalculateBasemap(true);
        EXPECT_EQ(1, log.Count("splatdatabase alphamap 1 texture size doesn't match to other alphamap textures."));
        EXPECT_EQ(1, log.Count("splatdatabase alphamap 1 is invalid"));
        DestroySingleObject(splats.GetAlphaTexture(1));
        log.Clear();
        std::vector<float> values(6, 0.5F);
        splats.SetAlphamaps(0, 0, 1, 1, values.data());
        EXPECT_EQ(1, log.Count("splatdatabase alphamap 1 is null"));
    }
}

// Layers read without the alphamaps they need, on the loading thread as a level loads: the awakening on
// the main thread makes them (layer 0 everywhere), computes the base map again from them, and scripts
// can paint them; an alphamap that was read is kept.
TEST_F(TerrainDrawingTest, LayersReadWithoutAlphamapsOnTheLoadingThreadGetThemAndCanBePainted)
{
    const AwakeFromLoadMode kReadOnTheLoadingThread = AwakeFromLoadMode(kDidLoadFromDisk | 2);
    Texture2D& red = Keep(UniformTexture(4, ColorRGBA32(200, 0, 0, 255)));
    Texture2D& blue = Keep(UniformTexture(4, ColorRGBA32(0, 0, 200, 255)));
    TerrainData& data = MakeTerrain(33, Vector3f(64, 10, 64), [](int, int) { return 0.0F; });
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.SetStoredAlphamapResolution(16);
    splats.SetStoredBaseMapResolution(16);
    splats.GetSplatPrototypes().resize(2);
    splats.GetSplatPrototypes()[0].texture = PPtr<Texture2D>(&red);
    splats.GetSplatPrototypes()[1].texture = PPtr<Texture2D>(&blue);
    ASSERT_TRUE(splats.GetAlphaTextures().empty());
    {
        LogCapture log;
        data.AwakeFromLoadThreaded();
        data.AwakeFromLoad(kReadOnTheLoadingThread);
        EXPECT_EQ(0, log.Count("splatdatabase alphamap"));
    }
    ASSERT_EQ(1u, splats.GetAlphaTextures().size());
    Texture2D* alphamap = splats.GetAlphaTexture(0);
    ASSERT_NE(nullptr, alphamap);
    Keep(*alphamap);
    EXPECT_STREQ("SplatAlpha 0", alphamap->GetName());
    EXPECT_EQ(16, alphamap->GetDataWidth());
    std::vector<float> weights(16 * 16 * 2, -1.0F);
    splats.GetAlphamaps(0, 0, 16, 16, weights.data());
    for (size_t t = 0; t < 16 * 16; ++t)
        ASSERT_EQ((std::vector<float>{1, 0}), std::vector<float>(weights.begin() + long(2 * t), weights.begin() + long(2 * t + 2))) << t;
    EXPECT_FALSE(splats.IsBasemapDirty());
    const uint8_t* basemap = splats.GetBasemap()->GetRawImageData();
    EXPECT_EQ((std::vector<uint8_t>{199, 0, 0, 0}), std::vector<uint8_t>(basemap, basemap + 4));  // (200 x 255) >> 8

    // The right half painted with layer 1: the weights read back and the base map follows once asked.
    std::vector<float> right(8 * 16 * 2);
    for (size_t i = 0; i < right.size(); i += 2)
        right[i + 1] = 1.0F;
    splats.SetAlphamaps(8, 0, 8, 16, right.data());
    float texel[2] = {-1.0F, -1.0F};
    splats.GetAlphamaps(12, 5, 1, 1, texel);
    EXPECT_EQ(0.0F, texel[0]);
    EXPECT_EQ(1.0F, texel[1]);
    EXPECT_TRUE(splats.RecalculateBasemapIfDirty());
    basemap = splats.GetBasemap()->GetRawImageData();
    EXPECT_EQ((std::vector<uint8_t>{199, 0, 0, 0}), std::vector<uint8_t>(basemap, basemap + 4));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 199, 0}), std::vector<uint8_t>(basemap + 15 * 4, basemap + 16 * 4));

    // Read again with its alphamap: the painting stays and the loading thread's base map is kept.
    data.AwakeFromLoadThreaded();
    data.AwakeFromLoad(kReadOnTheLoadingThread);
    EXPECT_EQ(alphamap, splats.GetAlphaTexture(0));
    EXPECT_FALSE(splats.IsBasemapDirty());
    basemap = splats.GetBasemap()->GetRawImageData();
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 199, 0}), std::vector<uint8_t>(basemap + 15 * 4, basemap + 16 * 4));
}

// ------------------------------------------------------------------------------------------------
// Frames.

TEST_F(TerrainDrawingTest, ATerrainDrawnFromAboveMatchesNumpysHeightField)
{
    const int kPixels = 64;
    TerrainData& data = MakeTerrain(33, Vector3f(32, 16, 32), [](int x, int z) { return 0.1F + 0.8F * Bumps(x * 3, z * 2) * 0.9F; });
    MakeRenderer(data, Vector3f(0, 0, 0));
    Nerin::Material& grey = Keep(*Nerin::Material::CreateMaterial(&MakeShader(kGreyShader), 0));
    grey.SetFloat(Tintcraft::FastPropertyName("_Height"), 16.0F);
    // Straight down over the centre: screen right is +X, screen up is +Z.
    Camera& camera = MakeCamera(Vector3f(16, 100, 16), AxisAngleToQuaternion(Vector3f(1, 0, 0), float(M_PI) / 2.0F), kPixels);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(16.0F);
    RenderTerrains(camera, 0, 1.0F, 1e6F, &grey);
    for (const QuadTreeNode* node : DrawnNodes(*m_Renderers[0]))
        ASSERT_EQ(0, node->level);
    Draw(camera);
    const std::vector<uint8_t> frame = ReadTarget(camera, kPixels);
    const std::vector<uint8_t> expected = Reference("grey 33 64", SampleInput(data.GetHeightmap()));
    ASSERT_EQ(size_t(kPixels * kPixels), expected.size());
    int worst = 0;
    for (int i = 0; i < kPixels * kPixels; ++i)
        worst = std::max(worst, std::abs(int(frame[size_t(i) * 4]) - int(expected[size_t(i)])));
    EXPECT_LE(worst, 1);
}

TEST_F(TerrainDrawingTest, APerspectiveViewMatchesARayCastOfTheTriangles)
{
    const int kPixels = 64;
    TerrainData& data = MakeTerrain(33, Vector3f(32, 12, 32), [](int x, int z) { return 0.15F + 0.7F * Bumps(x * 2, z * 3) * 0.9F; });
    MakeRenderer(data, Vector3f(0, 0, 0));
    Nerin::Material& grey = Keep(*Nerin::Material::CreateMaterial(&MakeShader(kGreyShader), 0));
    grey.SetFloat(Tintcraft::FastPropertyName("_Height"), 12.0F);
    // From in front of the -Z edge, above it, looking down into the terrain at 35 degrees.
    Camera& camera = MakeCamera(Vector3f(16, 22, -14), AxisAngleToQuaternion(Vector3f(1, 0, 0), 35.0F * float(M_PI) / 180.0F), kPixels);
    camera.SetFov(60.0F);
    RenderTerrains(camera, 0, 1.0F, 1e6F, &grey);
    for (const QuadTreeNode* node : DrawnNodes(*m_Renderers[0]))
        ASSERT_EQ(0, node->level);
    Draw(camera);
    const std::vector<uint8_t> frame = ReadTarget(camera, kPixels);
    const Matrix4x4f& clip = camera.GetWorldToClipMatrix();
    std::ostringstream arguments;
    arguments << "raycast 33 1 12 1 " << kPixels;
    arguments.precision(9);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            arguments << " " << clip.Get(r, c);
    const auto rows = Lines(Reference(arguments.str(), SampleInput(data.GetHeightmap())));
    ASSERT_EQ(size_t(kPixels * kPixels), rows.size());
    int compared = 0, background = 0, worst = 0;
    for (int i = 0; i < kPixels * kPixels; ++i)
    {
        const uint8_t* p = &frame[size_t(i) * 4];
        const bool isBackground = p[0] == 0 && p[1] == 0 && p[2] == 255;
        if (rows[size_t(i)][0] == "-")
        {
            EXPECT_TRUE(isBackground) << "pixel " << i % kPixels << " " << i / kPixels;
            ++background;
            continue;
        }
        if (rows[size_t(i)][1] == "1")
            continue;  // a silhouette pixel
        ASSERT_FALSE(isBackground) << "pixel " << i % kPixels << " " << i / kPixels;
        worst = std::max(worst, std::abs(int(p[0]) - int(std::lround(std::stod(rows[size_t(i)][0]) * 255.0))));
        ++compared;
    }
    EXPECT_GT(compared, kPixels * kPixels / 5);
    EXPECT_GT(background, 0);
    EXPECT_LE(worst, 2);
}

TEST_F(TerrainDrawingTest, CoarseLevelsAndNeighbouringTerrainsLeaveNoCracks)
{
    const int kPixels = 128;
    MakeSplatShaders();
    // Four terrains of one continuous surface, each 64 units wide.
    auto surface = [](int x, int z) { return 0.5F + 0.45F * std::sin(float(x) * 0.05F) * std::sin(float(z) * 0.07F) + 0.04F * float((x * 7 + z * 3) % 5) / 5.0F; };
    for (int bz = 0; bz < 2; ++bz)
        for (int bx = 0; bx < 2; ++bx)
        {
            TerrainData& data = MakeTerrain(65, Vector3f(64, 40, 64), [&](int x, int z) { return surface(x + 64 * bx, z + 64 * bz); });
            MakeRenderer(data, Vector3f(64.0F * float(bx), 0, 64.0F * float(bz)));
        }
    auto at = [&](int bx, int bz) -> TerrainRenderer* { return bx < 0 || bz < 0 || bx > 1 || bz > 1 ? nullptr : m_Renderers[size_t(bz * 2 + bx)].get(); };
    for (int bz = 0; bz < 2; ++bz)
        for (int bx = 0; bx < 2; ++bx)
            at(bx, bz)->SetNeighbors(at(bx - 1, bz), at(bx, bz + 1), at(bx + 1, bz), at(bx, bz - 1));
    Nerin::Material& grey = Keep(*Nerin::Material::CreateMaterial(&MakeShader(kGreyShader), 0));
    grey.SetFloat(Tintcraft::FastPropertyName("_Height"), 40.0F);
    // A perspective view from low over one corner, so that levels mix; and the same from straight above.
    const struct
    {
        const char* what;
        Vector3f position;
        Quaternionf rotation;
        bool ortho;
        float pixelError;
    } cases[] = {
        {"from above, coarse", Vector3f(64, 200, 64), AxisAngleToQuaternion(Vector3f(1, 0, 0), float(M_PI) / 2.0F), true, 8.0F},
        {"from above, mixed", Vector3f(64, 200, 64), AxisAngleToQuaternion(Vector3f(1, 0, 0), float(M_PI) / 2.0F), true, 4.0F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ClearFrameIntermediateRenderers();
        Camera& camera = MakeCamera(c.position, c.rotation, kPixels);
        camera.SetOrthographic(c.ortho);
        camera.SetOrthographicSize(64.0F);
        // The first case from high up; the mixed one from a camera near the corner for the choice, then
        // drawn from above.
        Camera& chooser = c.pixelError < 5.0F ? MakeCamera(Vector3f(5, 45, 5), Quaternionf::identity, 128) : camera;
        for (auto& r : m_Renderers)
            r->RenderStep1(&chooser, 0, c.pixelError, 1e6F);
        for (auto& r : m_Renderers)
            r->RenderStep2();
        for (auto& r : m_Renderers)
            r->RenderStep3(&camera, 0, false, &grey);
        std::set<int> levels;
        for (auto& r : m_Renderers)
            for (const QuadTreeNode* node : DrawnNodes(*r))
                levels.insert(node->level);
        if (c.pixelError < 5.0F)
            EXPECT_GE(levels.size(), 2u);
        else
            EXPECT_GE(*levels.begin(), 1);
        Draw(camera);
        const std::vector<uint8_t> frame = ReadTarget(camera, kPixels);
        int background = 0;
        for (int i = 0; i < kPixels * kPixels; ++i)
            if (frame[size_t(i) * 4] == 0 && frame[size_t(i) * 4 + 1] == 0 && frame[size_t(i) * 4 + 2] == 255)
                ++background;
        EXPECT_EQ(0, background);
    }
}

// Stored resolutions are not checked when read; a damaged one is clamped, with an error, before it
// sizes a texture or divides a step.
TEST_F(TerrainDrawingTest, DamagedStoredResolutionsAreClampedBeforeUse)
{
    TerrainData& data = MakeTerrain(33, Vector3f(64, 10, 64), [](int, int) { return 0.0F; });
    SplatDatabase& splats = data.GetSplatDatabase();
    splats.SetStoredBaseMapResolution(0);
    splats.SetStoredAlphamapResolution(-7);
    LogCapture log;
    splats.RecalculateBasemap(true);
    EXPECT_EQ(1, log.Count("the stored base map resolution 0 is outside 16 to 2048; 16 is used"));
    EXPECT_EQ(1, log.Count("the stored alphamap resolution -7 is outside 16 to 2048; 16 is used"));
    EXPECT_EQ(16, splats.GetBaseMapResolution());
    EXPECT_EQ(16, splats.GetBasemap()->GetDataWidth());
    EXPECT_EQ(16, splats.GetAlphamapResolution());
}

// ------------------------------------------------------------------------------------------------
// The terrain shaders of the data-folder writer, and the grass: prototypes and atlas, the detail
// renderer's queue against a numpy brute force, its cache, and grass quads drawn on llvmpipe.

namespace
{
std::vector<uint8_t> DetailReference(const std::string& arguments, const std::vector<uint8_t>& input = {})
{
    return RunPythonScript(NERIN_DETAIL_REFERENCE, arguments, input);
}

Texture2D& SolidTexture(int width, int height, ColorRGBA32 color)
{
    Texture2D& texture = *CreateObjectFromCode<Texture2D>();
    texture.InitTexture(width, height, kTexFormatRGBA32, Texture2D::kInitMipMaps, 1);
    std::vector<ColorRGBA32> pixels(size_t(width) * size_t(height), color);
    texture.SetPixels32(0, pixels.data(), int(pixels.size()));
    texture.Apply(true, false);
    return texture;
}

DetailPrototype GrassPrototype(Texture2D& texture, int renderMode)
{
    DetailPrototype p;
    p.prototypeTexture = PPtr<Texture2D>(&texture);
    p.renderMode = renderMode;
    return p;
}

std::string Words(std::initializer_list<double> values)
{
    std::ostringstream out;
    out.precision(9);
    for (double v : values)
        out << v << ' ';
    return out.str();
}
}

class DetailDrawingTest : public TerrainDrawingTest
{
protected:
    void MakeWriterShaders()
    {
        MakeShader(kDiffuseShader);
        for (const TerrainShaderText& entry : kTerrainShaders)
            MakeShader(entry.text().c_str());
    }

    // 16 x 16 patches of 8 x 8 samples over 256 x 256 units; a billboard layer and a waving-mesh layer,
    // each in about half of the patches, and a quarter of the patches empty.
    TerrainData& MakeGrassTerrain()
    {
        TerrainData& data = MakeTerrain(129, Vector3f(256, 20, 256), Bumps);
        DetailDatabase& details = data.GetDetailDatabase();
        details.SetDetailResolution(128, 8);
        Texture2D& texture = Keep(SolidTexture(8, 8, ColorRGBA32(255, 255, 255, 255)));
        details.SetDetailPrototypes({GrassPrototype(texture, kDetailGrassBillboard), GrassPrototype(texture, kDetailGrassMesh)});
        const std::vector<int> counts(64, 2);
        for (int py = 0; py < 16; ++py)
            for (int px = 0; px < 16; ++px)
                if ((px * 7 + py * 3) % 4 != 0)
                    details.SetLayer(px * 8, py * 8, 8, 8, (px + py) % 2, counts.data());
        return data;
    }

    std::unique_ptr<DetailRenderer> MakeDetailRenderer(TerrainData& data)
    {
        return std::make_unique<DetailRenderer>(PPtr<TerrainData>(&data), Vector3f(0, 0, 0), -1);
    }

    struct GrassScene
    {
        TerrainData* data;
        Camera* camera;
        std::unique_ptr<DetailRenderer> renderer;
    };

    // The writer's shaders, the grass terrain and its renderer, rendered once for a camera at (40, 10,
    // 40) looking along +z with a view distance of 30.
    GrassScene RenderGrassOnce()
    {
        MakeWriterShaders();
        TerrainData& data = MakeGrassTerrain();
        GrassScene scene{&data, &MakeCamera(Vector3f(40, 10, 40), Quaternionf::identity, 64), MakeDetailRenderer(data)};
        ClearFrameIntermediateRenderers();
        scene.renderer->Render(scene.camera, 30.0F, 0, 1.0F);
        return scene;
    }
};

TEST_F(DetailDrawingTest, TheWritersTerrainShadersParseAndCarryTheirTagsAndQueues)
{
    MakeWriterShaders();
    for (const TerrainShaderText& entry : kTerrainShaders)
    {
        SCOPED_TRACE(entry.name);
        const Shader* shader = m_ScriptMapper->FindShader(NerinStr(entry.name));
        ASSERT_NE(nullptr, shader);
        EXPECT_TRUE(shader->IsSupported());
    }
    TerrainData& data = MakeTerrain(33, Vector3f(32, 10, 32), [](int, int) { return 0.0F; });
    data.GetSplatDatabase().SetSplatPrototypes(std::vector<SplatPrototype>(5));
    SplatMaterials materials{PPtr<TerrainData>(&data)};
    LogCapture log;
    int count = 0;
    Nerin::Material** passes = materials.GetMaterials(nullptr, count);
    ASSERT_EQ(2, count);
    EXPECT_EQ(0, log.Count("Unable to find shaders"));
    EXPECT_EQ(m_ScriptMapper->FindShader(NerinStr("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass")), passes[1]->GetShader());
    EXPECT_EQ("4", passes[0]->GetTag("SplatCount", false, ""));
    EXPECT_EQ("4", passes[1]->GetTag("SplatCount", false, ""));
    EXPECT_EQ(passes[0]->GetRenderQueue() + 1, passes[1]->GetRenderQueue());
    EXPECT_EQ(m_ScriptMapper->FindShader(NerinStr("Diffuse")), materials.GetSplatBaseMaterial(nullptr)->GetShader());
}

TEST_F(DetailDrawingTest, AtlasRectanglesDoNotOverlapAndEachPrototypeSamplesItsOwnTexture)
{
    TerrainData& data = MakeTerrain(33, Vector3f(32, 10, 32), [](int, int) { return 0.0F; });
    const ColorRGBA32 colours[3] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255)};
    Texture2D& wide = Keep(SolidTexture(64, 32, colours[0]));
    Texture2D& small = Keep(SolidTexture(16, 16, colours[1]));
    Texture2D& tall = Keep(SolidTexture(32, 64, colours[2]));

    // A mesh prototype: one triangle with coordinates, one material drawing the tall texture.
    Mesh& triangle = Keep(*CreateObjectFromCode<Mesh>());
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
    const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(0.5F, 1), Vector2f(1, 0.25F)};
    const uint16_t indices[3] = {0, 1, 2};
    triangle.ResizeVertices(3, (1U << kShaderChannelVertex) | (1U << kShaderChannelTexCoord0));
    triangle.SetVertices(positions, 3);
    triangle.SetUv(0, uvs, 3);
    triangle.SetIndicesComplex(indices, 3, 0, kPrimitiveTriangles, Mesh::k16BitIndices);
    Nerin::Material& drawTall = Keep(*Nerin::Material::CreateMaterial(&MakeShader(kDiffuseShader), 0));
    drawTall.SetTexture(Tintcraft::FastPropertyName("_MainTex"), &tall);
    auto meshObject = [&](int materials) {
        Nerin::GameObject& go = Keep(*CreateGameObjectWithHideFlags("Detail", true, 0, "Transform", "MeshFilter", "MeshRenderer", nullptr));
        go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(&triangle));
        Renderer& renderer = *go.QueryComponent<Renderer>();
        renderer.SetMaterialCount(materials);
        for (int i = 0; i < materials; ++i)
            renderer.SetMaterial(PPtr<Nerin::Material>(&drawTall), i);
        DetailPrototype p;
        p.prototype = PPtr<Nerin::GameObject>(&go);
        p.usePrototypeMesh = 1;
        p.renderMode = kDetailVertexLitMesh;
        return p;
    };
    DetailPrototype noTexture;
    DetailDatabase& details = data.GetDetailDatabase();
    LogCapture log;
    details.SetDetailPrototypes({GrassPrototype(wide, 0), GrassPrototype(small, 0), meshObject(1), noTexture, meshObject(2)});
    EXPECT_EQ(0, log.Count(""));
    EXPECT_FALSE(details.AreDetailPrototypesDirty());
    const std::vector<DetailPrototype>& prototypes = details.GetDetailPrototypes();
    EXPECT_TRUE(prototypes[3].vertices.empty());
    EXPECT_TRUE(prototypes[4].vertices.empty());  // two materials: nothing drawn, nothing said
    ASSERT_EQ(3U, prototypes[2].vertices.size());
    EXPECT_EQ(3U, prototypes[2].triangles.size());
    EXPECT_EQ(Vector3f(0, 1, 0), prototypes[2].normals[0]);

    Texture2D* atlas = details.GetDetailTextureAtlas();
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(13, atlas->GetHideFlags());
    // The quads' coordinates span their whole rectangle; the triangle's fall inside the tall one's.
    std::string rects;
    Rectf bounds[3];
    for (int i = 0; i < 2; ++i)
    {
        float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
        for (const Vector2f& uv : prototypes[size_t(i)].uvs)
        {
            x0 = std::min(x0, uv.x), y0 = std::min(y0, uv.y), x1 = std::max(x1, uv.x), y1 = std::max(y1, uv.y);
        }
        bounds[i] = Rectf(x0, y0, x1 - x0, y1 - y0);
        rects += Words({x0, y0, x1 - x0, y1 - y0}) + "\n";
    }
    for (const Vector2f& uv : prototypes[2].uvs)
        rects += Words({uv.x, uv.y, 0, 0}) + "\n";
    const std::vector<uint8_t> reply = DetailReference("atlas", std::vector<uint8_t>(rects.begin(), rects.end()));
    const std::string verdict(reply.begin(), reply.end());
    EXPECT_EQ(0U, verdict.find("ok")) << verdict;
    for (int i = 0; i < 2; ++i)
    {
        const ColorRGBAf c = atlas->GetPixelBilinear(0, bounds[i].x + bounds[i].width * 0.5F, bounds[i].y + bounds[i].height * 0.5F);
        EXPECT_EQ(colours[i], ColorRGBA32(c)) << i;
    }
    // Each corner moved a fifth of the way to the centroid, read at its texel.
    const std::vector<Vector2f>& corners = prototypes[2].uvs;
    const Vector2f centroid = (corners[0] + corners[1] + corners[2]) / 3.0F;
    for (const Vector2f& uv : corners)
    {
        const Vector2f inside = uv * 0.8F + centroid * 0.2F;
        const int x = int(inside.x * float(atlas->GetDataWidth())), y = int(inside.y * float(atlas->GetDataHeight()));
        EXPECT_EQ(colours[2], ColorRGBA32(atlas->GetPixel(0, x, y))) << x << " " << y;
    }
}

TEST_F(DetailDrawingTest, QueuedPatchesEqualABruteForceOfDistanceAndFrustum)
{
    MakeWriterShaders();
    TerrainData& data = MakeGrassTerrain();
    DetailDatabase& details = data.GetDetailDatabase();
    std::unique_ptr<DetailRenderer> renderer = MakeDetailRenderer(data);
    const Quaternionf look = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.6F) * AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.2F);
    Camera& camera = MakeCamera(Vector3f(100, 15, 60), look, 64);
    camera.SetFar(200.0F);
    const float distance = 50.0F;
    ClearFrameIntermediateRenderers();
    renderer->Render(&camera, distance, 3, 1.0F);

    // Every non-empty patch and mode of the whole map, with the bounds its mesh gets.
    std::string patches;
    for (int py = 0; py < 16; ++py)
        for (int px = 0; px < 16; ++px)
            for (int mode = 0; mode < 3; ++mode)
                if (Mesh* mesh = details.BuildMesh(px, py, data.GetHeightmap().GetSize(), DetailRenderMode(mode), 1.0F))
                {
                    const AABB b = mesh->GetBounds();
                    patches += std::to_string(mode * 1000 + py * 16 + px) + " " +
                               Words({b.GetCenter().x, b.GetCenter().y, b.GetCenter().z, b.GetExtent().x, b.GetExtent().y, b.GetExtent().z}) + "\n";
                    DestroySingleObject(mesh);
                }
    std::string arguments = "visible " + Words({100, 15, 60, distance, 0, 0, 0});
    const Matrix4x4f& clip = camera.GetWorldToClipMatrix();
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            arguments += Words({clip.Get(row, column)});
    const std::vector<uint8_t> out = DetailReference(arguments, std::vector<uint8_t>(patches.begin(), patches.end()));
    std::istringstream words(std::string(out.begin(), out.end()));
    std::set<int> expected;
    for (int key; words >> key;)
        expected.insert(key);
    ASSERT_GT(expected.size(), 4U);

    std::set<int> queued;
    for (int mode = 0; mode < 3; ++mode)
        for (const auto& item : renderer->GetPatchCache(mode))
            if (item.second.isVisible && item.second.lastUsed == renderer->GetRenderCount())
                queued.insert(mode * 1000 + int(item.first));
    EXPECT_EQ(expected, queued);
    // In mode order, each with its mode's material, the layer and the lightmap index.
    const auto& renderers = camera.GetFrameIntermediateRenderers();
    ASSERT_EQ(expected.size(), renderers.size());
    size_t i = 0;
    for (int key : expected)
    {
        EXPECT_EQ(renderer->GetMaterial(key / 1000)->GetInstanceID(), renderers[i]->GetMaterial(0).GetInstanceID());
        EXPECT_EQ(3, renderers[i]->GetLayer());
        ++i;
    }
}

TEST_F(DetailDrawingTest, TheCacheFollowsTheCameraAndKeepsMeshesWhileItStays)
{
    GrassScene scene = RenderGrassOnce();
    Camera& camera = *scene.camera;
    std::unique_ptr<DetailRenderer>& renderer = scene.renderer;
    std::map<int, int> first;  // mode * 1000 + key -> mesh instance ID
    for (int mode = 0; mode < 3; ++mode)
        for (const auto& item : renderer->GetPatchCache(mode))
            first[mode * 1000 + int(item.first)] = item.second.mesh != nullptr ? item.second.mesh->GetInstanceID() : 0;
    ASSERT_FALSE(first.empty());

    // Staying put, even with another density, keeps every mesh.
    ClearFrameIntermediateRenderers();
    renderer->Render(&camera, 30.0F, 0, 0.2F);
    for (int mode = 0; mode < 3; ++mode)
        for (const auto& item : renderer->GetPatchCache(mode))
            EXPECT_EQ(first[mode * 1000 + int(item.first)], item.second.mesh != nullptr ? item.second.mesh->GetInstanceID() : 0);

    // Far across the map: the old window's entries go with their meshes, the new window's come.
    camera.GetGameObject().QueryTransform()->SetPosition(Vector3f(220, 10, 220));
    ClearFrameIntermediateRenderers();
    renderer->Render(&camera, 30.0F, 0, 1.0F);
    for (const auto& entry : first)
        EXPECT_TRUE(entry.second == 0 || Object::IDToPointerNoThreadCheck(entry.second) == nullptr);
    size_t entries = 0;
    for (int mode = 0; mode < 3; ++mode)
        for (const auto& item : renderer->GetPatchCache(mode))
        {
            ++entries;
            EXPECT_EQ(renderer->GetRenderCount(), item.second.lastUsed);
            // Patch 16 units, centre patch floor(220 / 16 + 0.5) = 14, half width ceil(30 / 16) + 1 = 3.
            EXPECT_GE(item.second.x, 11);
            EXPECT_GE(item.second.y, 11);
        }
    EXPECT_GT(entries, 0U);

    // Far outside the map the window still holds the nearest column, whose patches are built and then
    // culled by distance.
    for (float x : {-300.0F, -1e30F})
    {
        SCOPED_TRACE(x);
        camera.GetGameObject().QueryTransform()->SetPosition(Vector3f(x, 10, 40));
        ClearFrameIntermediateRenderers();
        renderer->Render(&camera, 30.0F, 0, 1.0F);
        EXPECT_TRUE(camera.GetFrameIntermediateRenderers().empty());
        size_t column = 0;
        for (int mode = 0; mode < 3; ++mode)
            for (const auto& item : renderer->GetPatchCache(mode))
            {
                EXPECT_EQ(0, item.second.x);
                ++column;
            }
        EXPECT_GT(column, 0U);
    }
    renderer->ReloadAllDetails();
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_TRUE(renderer->GetPatchCache(mode).empty());
}

TEST_F(DetailDrawingTest, ANewLayerDropsOnlyTheChangedPatchesWhileTheUsersAreTold)
{
    GrassScene scene = RenderGrassOnce();
    TerrainData& data = *scene.data;
    std::unique_ptr<DetailRenderer>& renderer = scene.renderer;
    // Every visited patch has an entry in each mode's cache (empty ones too).
    auto entries = [&](uint32_t key) {
        size_t n = 0;
        for (int mode = 0; mode < 3; ++mode)
            n += renderer->GetPatchCache(mode).count(key);
        return n;
    };
    auto total = [&] {
        size_t n = 0;
        for (int mode = 0; mode < 3; ++mode)
            n += renderer->GetPatchCache(mode).size();
        return n;
    };
    const uint32_t changed = 2 * 16 + 3, kept = 2 * 16 + 4;  // patch (3, 2) gets new counts
    ASSERT_EQ(3U, entries(changed));
    ASSERT_EQ(3U, entries(kept));
    const size_t before = total();

    Nerin::GameObject& user = Keep(*CreateGameObjectWithHideFlags("Terrain", true, 0, "Transform", nullptr));
    data.AddUser(&user);
    s_ReloadingRenderer = renderer.get();
    const std::vector<int> counts(64, 5);
    data.GetDetailDatabase().SetLayer(3 * 8, 2 * 8, 8, 8, 0, counts.data());
    s_ReloadingRenderer = nullptr;
    EXPECT_EQ(0U, entries(changed));
    EXPECT_EQ(3U, entries(kept));
    EXPECT_EQ(before - 3, total());
    // The flags were cleared after the notification: nothing more is dirty.
    renderer->ReloadDirtyDetails();
    EXPECT_EQ(before - 3, total());
}

TEST_F(DetailDrawingTest, GrassQuadsDrawnFromTheSideCoverNumpysFootprint)
{
    const int kPixels = 64;
    MakeWriterShaders();
    TerrainData& data = MakeTerrain(33, Vector3f(32, 10, 32), [](int, int) { return 0.0F; });
    DetailDatabase& details = data.GetDetailDatabase();
    details.SetDetailResolution(32, 8);  // 4 x 4 patches of 8 units
    details.SetWavingGrassAmount(0.0F);
    Texture2D& white = Keep(SolidTexture(8, 8, ColorRGBA32(255, 255, 255, 255)));
    DetailPrototype grass = GrassPrototype(white, kDetailGrassBillboard);
    grass.minWidth = 0.3F, grass.maxWidth = 0.9F, grass.minHeight = 0.5F, grass.maxHeight = 2.0F, grass.noiseSpread = 0.3F;
    details.SetDetailPrototypes({grass});
    std::vector<int> counts(64, 0);
    for (int i = 0; i < 64; i += 7)
        counts[size_t(i)] = 1 + i % 3;
    details.SetLayer(8, 8, 8, 8, 0, counts.data());

    std::unique_ptr<DetailRenderer> renderer = MakeDetailRenderer(data);
    // From the side along +z: screen right is +x, screen up is +y; 10 x 10 units around (12, 4.5).
    Camera& camera = MakeCamera(Vector3f(12, 4.5F, -20), Quaternionf::identity, kPixels);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5.0F);
    ClearFrameIntermediateRenderers();
    renderer->Render(&camera, 1000.0F, 0, 1.0F);
    ASSERT_EQ(1U, camera.GetFrameIntermediateRenderers().size());
    Draw(camera);
    const std::vector<uint8_t> frame = ReadTarget(camera, kPixels);

    std::vector<uint8_t> countBytes(counts.begin(), counts.end());
    const DetailPrototype& p = details.GetDetailPrototypes()[0];
    const std::string arguments = "footprint 64 64 7 -0.5 " + Words({10.0 / kPixels}) + "4 8 1 1 1 32 32 " +
                                  Words({p.noiseSpread, p.minWidth, p.maxWidth, p.minHeight, p.maxHeight, p.dryColor.r, p.dryColor.g, p.dryColor.b,
                                         p.dryColor.a, p.healthyColor.r, p.healthyColor.g, p.healthyColor.b, p.healthyColor.a});
    const std::vector<uint8_t> mask = DetailReference(arguments, countBytes);
    ASSERT_EQ(size_t(kPixels * kPixels), mask.size());
    int covered = 0, missed = 0, stray = 0;
    for (int i = 0; i < kPixels * kPixels; ++i)
    {
        const uint8_t* px = &frame[size_t(i) * 4];
        const bool background = px[0] == 0 && px[1] == 0 && px[2] == 255;
        covered += mask[size_t(i)] == 1;
        missed += mask[size_t(i)] == 1 && background;
        stray += mask[size_t(i)] == 0 && !background;
    }
    EXPECT_GT(covered, 50);
    EXPECT_EQ(0, missed);
    EXPECT_EQ(0, stray);
}

TEST_F(DetailDrawingTest, MissingDetailShadersFallBackToDiffuseWithOneMessagePerRenderer)
{
    MakeShader(kDiffuseShader);
    TerrainData& data = MakeTerrain(33, Vector3f(32, 10, 32), [](int, int) { return 0.0F; });
    LogCapture log;
    std::unique_ptr<DetailRenderer> first = MakeDetailRenderer(data);
    EXPECT_EQ(1, log.Count("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings."));
    std::unique_ptr<DetailRenderer> second = MakeDetailRenderer(data);
    EXPECT_EQ(2, log.Count("Unable to find shaders used for the terrain engine."));
    for (int mode = 0; mode < 3; ++mode)
    {
        ASSERT_NE(nullptr, first->GetMaterial(mode));
        EXPECT_EQ(m_ScriptMapper->FindShader(NerinStr("Diffuse")), first->GetMaterial(mode)->GetShader());
        EXPECT_EQ(13, first->GetMaterial(mode)->GetHideFlags());
    }
}

// ------------------------------------------------------------------------------------------------
// What a user sees: a 513 x 513 terrain with four splat layers drawn into a window on a virtual X
// server, steps 1 to 3 driven as the terrain component will, and the screen grabbed from the server.
// The window device is the process's device, so this suite needs a process of its own (as ctest runs
// each suite); it skips when another suite made the headless device first or no server comes up.

class TerrainWindowTest : public TerrainDrawingTest
{
protected:
    static const int kWidth = 640;
    static const int kHeight = 400;

    void SetUp() override
    {
        if (gltest::Device() != nullptr)
            GTEST_SKIP() << "the headless device of another suite holds this process";
        std::string error;
        if (!Server().Start(kWidth, kHeight, error))
            GTEST_SKIP() << error;
        SetGraphicsBatchMode(false);
        GfxDeviceGL* made = CreateGLGfxDevice();
        ASSERT_NE(nullptr, made) << GetPlatformContextError();
        SetGfxDevice(made);
        gltest::Device() = made;
        int antiAlias = 0;
        gltest::TargetContext() = MakeNewContext(kWidth, kHeight, 0, true, false, kDepthFormat24, &antiAlias, false);
        ASSERT_TRUE(gltest::TargetContext().IsValid()) << GetPlatformContextError();
        SetSyncToVBL(gltest::TargetContext(), 0);
        // Windows start hidden until the player's screen manager shows them.
        SDL_Window* window = GetPlatformContextWindow(GraphicsContextFromHandle(gltest::TargetContext())->context);
        ASSERT_NE(nullptr, window);
        SDL_SetWindowPosition(window, 0, 0);
        SDL_ShowWindow(window);
        SDL_PumpEvents();
        SetMainGraphicsContext(gltest::TargetContext());
        ActivateGraphicsContext(gltest::TargetContext(), false, 0);
        made->SetViewport(0, 0, kWidth, kHeight);
        TerrainDrawingTest::SetUp();
        GetRenderManagerPtr()->SetWindowRect(Rectf(0, 0, float(kWidth), float(kHeight)));
    }

    // Kept to the end of the process with the device that draws into its window.
    static XvfbServer& Server()
    {
        static XvfbServer s_Server;
        return s_Server;
    }
};

TEST_F(TerrainWindowTest, A513TerrainWithFourSplatLayersIsSeenOnTheScreen)
{
    MakeShader(kDiffuseShader);
    for (const TerrainShaderText& entry : kTerrainShaders)
        MakeShader(entry.text().c_str());
    // Rolling hills with one high ridge; the layers follow height and slope.
    auto hills = [](int x, int z) {
        const float u = float(x) / 512.0F, v = float(z) / 512.0F;
        const float ridge = std::exp(-std::pow((u - 0.7F) * 5.0F, 2.0F)) * 0.55F;
        return 0.12F + 0.08F * std::sin(u * 17.0F) * std::cos(v * 13.0F) + ridge * (0.6F + 0.4F * std::sin(v * 7.0F));
    };
    TerrainData& data = MakeTerrain(513, Vector3f(1000, 200, 1000), hills);
    SplatDatabase& splats = data.GetSplatDatabase();
    const ColorRGBA32 colours[4] = {ColorRGBA32(205, 185, 120, 255), ColorRGBA32(70, 150, 45, 255), ColorRGBA32(125, 120, 115, 255),
                                    ColorRGBA32(245, 245, 250, 255)};
    std::vector<SplatPrototype> layers(4);
    for (int i = 0; i < 4; ++i)
    {
        layers[size_t(i)].texture = PPtr<Texture2D>(&Keep(UniformTexture(16, colours[i])));
        layers[size_t(i)].tileSize = Vector2f(20.0F, 20.0F);
    }
    splats.SetSplatPrototypes(layers);
    splats.SetAlphamapResolution(256);
    const int r = splats.GetAlphamapResolution();
    std::vector<float> weights(size_t(r) * size_t(r) * 4, 0.0F);
    const Heightmap& heightmap = data.GetHeightmap();
    for (int y = 0; y < r; ++y)
        for (int x = 0; x < r; ++x)
        {
            const float u = (float(x) + 0.5F) / float(r), v = (float(y) + 0.5F) / float(r);
            const float h = heightmap.GetInterpolatedHeight(u, v) / 200.0F;
            const int layer = h > 0.5F ? 3 : heightmap.GetSteepness(u, v) > 25.0F ? 2 : h < 0.1F ? 0 : 1;
            weights[(size_t(y) * size_t(r) + size_t(x)) * 4 + size_t(layer)] = 1.0F;
        }
    splats.SetAlphamaps(0, 0, r, r, weights.data());
    splats.RecalculateBasemapIfDirty();

    MakeRenderer(data, Vector3f(0, 0, 0));
    const Quaternionf look = AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI) / 4.0F) * AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.35F);
    Camera& camera = MakeCamera(Vector3f(80, 260, 80), look, 0);
    camera.SetFar(3000.0F);
    camera.SetBackgroundColor(ColorRGBAf(0.45F, 0.65F, 0.95F, 1.0F));
    RenderTerrains(camera, 0, 4.0F, 2000.0F, nullptr);
    ASSERT_FALSE(camera.GetFrameIntermediateRenderers().empty());
    Draw(camera);
    gltest::Device()->PresentFrame();
    ClearFrameIntermediateRenderers();

    const char* keep = std::getenv("NERIN_TERRAIN_SCREENSHOT");
    const std::string shot = keep != nullptr ? std::string(keep) : std::string(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "/tmp") + "/terrain.png";
    int status = -1;
    RunProgramOutput({"import", "-window", "root", "-display", Server().GetDisplay(), shot}, &status);
    ASSERT_EQ(0, status) << "the screen could not be grabbed";
    const std::string rgb = RunProgramOutput({"convert", shot, "-depth", "8", "rgb:-"}, &status);
    ASSERT_EQ(0, status);
    ASSERT_EQ(size_t(kWidth * kHeight * 3), rgb.size());
    // Sky above, and every layer's colour somewhere on the ground (shaded by the sun).
    int sky = 0, counts[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < rgb.size(); i += 3)
    {
        const int R = uint8_t(rgb[i]), G = uint8_t(rgb[i + 1]), B = uint8_t(rgb[i + 2]);
        if (B > R + 60 && B > G + 20)
            ++sky;
        else if (G > R + 25 && G > B + 40)
            ++counts[1];
        else if (R > B + 35 && G > B + 25)
            ++counts[0];
        else if (R > 200 && G > 200 && B > 200)
            ++counts[3];
        else if (std::abs(R - G) < 15 && std::abs(G - B) < 15)
            ++counts[2];
    }
    const int all = kWidth * kHeight;
    EXPECT_GT(sky, all / 50);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(counts[i], all / 200) << "layer " << i;
}
