// Trees per frame: a terrain of 10,000 trees drawn by the tree renderer along a recorded camera path at a
// fixed view angle (the imposters are drawn once and then stay), beside the bare walk over the same
// partition's leaf bounds with the renderer's distance and frustum tests (the limit).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kTrees = 10000;
const int kPathFrames = 600;

const char* const kShaders[] = {
    R"(Shader "Hidden/TerrainEngine/BillboardTree" { Properties { _MainTex ("Base", 2D) = "white" {} } SubShader { Pass { Lighting Off SetTexture [_MainTex] { combine texture } } } })",
    R"(Shader "Bench/TreeImposter" { Properties { _Color ("Color", Color) = (1,1,1,1) } SubShader { Pass { Lighting Off Color [_Color] } } })",
    R"(Shader "Bench/Tree" { Properties { _Color ("Color", Color) = (1,1,1,1) _Cutoff ("Cutoff", Float) = 0.3 } SubShader { Pass { Lighting Off Color [_Color] } } Dependency "BillboardShader" = "Bench/TreeImposter" })",
    R"(Shader "Diffuse" { Properties { _MainTex ("Base", 2D) = "white" {} } SubShader { Pass { SetTexture [_MainTex] { combine texture } } } })",
};

struct Forest
{
    TerrainData* data = nullptr;
    std::unique_ptr<TreeRenderer> renderer;
    Camera* camera = nullptr;
    std::vector<Vector3f> path;
};

Forest* GetForest()
{
    static Forest* s_Forest = nullptr;
    static bool s_Tried = false;
    if (s_Tried)
        return s_Forest;
    s_Tried = true;
    static const EngineModule* const kModules[] = {&kPlayerModule, &kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule,
                                                   &kLightsModule, &kRenderersModule, &kRenderLoopsModule, &kTerrainModule};
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelWithMessageHandlers);
    SetGLContextBackend(kGLContextBackendEGL);
    GfxDeviceGL* device = CreateGLGfxDevice();
    if (device == nullptr)
        return nullptr;
    SetGfxDevice(device);
    int antiAlias = 0;
    GraphicsContextHandle target = MakeNewContext(64, 64, 0, false, true, kDepthFormat24, &antiAlias, false);
    if (!target.IsValid())
        return nullptr;
    SetMainGraphicsContext(target);
    ActivateGraphicsContext(target, false, 0);
    Tintcraft::InitTintcraft();
    InitializeCameraGraphics();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 1280, 720));
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper), 0, kMemBaseObject, kObjectCreateDefault));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    Shader* treeShader = nullptr;
    for (const char* text : kShaders)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
        shader->Reset();
        shader->SetScriptDontDirty(text);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        mapper->AddShader(*shader);
        if (std::string(shader->GetName()) == "Bench/Tree")
            treeShader = shader;
    }

    // A box tree 2 wide and 6 tall.
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back((i & 1) ? 1.0F : -1.0F, (i & 2) ? 6.0F : 0.0F, (i & 4) ? 1.0F : -1.0F);
    mesh->ResizeVertices(8, 1U << kShaderChannelVertex);
    mesh->SetVertices(corners.data(), 8);
    const uint16_t indices[] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    mesh->SetIndices(indices, 36, 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    Nerin::GameObject* prefab = CreateGameObject("Tree", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    prefab->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    prefab->QueryComponent<MeshRenderer>()->SetMaterialCount(1);
    prefab->QueryComponent<MeshRenderer>()->SetMaterial(PPtr<Nerin::Material>(Nerin::Material::CreateMaterial(treeShader, 0)), 0);

    Forest* forest = new Forest();
    forest->data = CreateObjectFromCode<TerrainData>();
    Heightmap& heightmap = forest->data->GetHeightmap();
    heightmap.SetResolution(129);
    heightmap.SetSize(Vector3f(1000.0F, 50.0F, 1000.0F));
    TreeDatabase& database = forest->data->GetTreeDatabase();
    std::mt19937 random(10000);
    std::uniform_real_distribution<float> where(0.0F, 1.0F);
    std::uniform_real_distribution<float> scale(0.8F, 1.3F);
    for (int i = 0; i < kTrees; ++i)
    {
        TreeInstance tree{};
        tree.position = Vector3f(where(random), 0.0F, where(random));
        tree.widthScale = tree.heightScale = scale(random);
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        database.GetInstances().push_back(tree);
    }
    TreePrototype prototype;
    prototype.prefab = PPtr<Nerin::GameObject>(prefab);
    database.SetTreePrototypes({prototype});
    forest->renderer = std::make_unique<TreeRenderer>(&database, Vector3f(0.0F, 0.0F, 0.0F), -1);

    Nerin::GameObject* eye = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    forest->camera = eye->QueryComponent<Camera>();
    forest->camera->SetFov(60.0F);
    forest->camera->SetNear(0.3F);
    forest->camera->SetFar(1000.0F);
    eye->QueryComponent<Transform>()->SetRotation(AxisAngleToQuaternion(Vector3f(1.0F, 0.0F, 0.0F), 0.2F));
    // The recorded walk: a slow loop through the forest at head height, looking ahead along +z.
    for (int f = 0; f < kPathFrames; ++f)
    {
        const float t = float(f) / float(kPathFrames) * 2.0F * float(M_PI);
        forest->path.push_back(Vector3f(500.0F + 300.0F * std::sin(t), 12.0F, 200.0F + 250.0F * std::sin(2.0F * t)));
    }
    s_Forest = forest;
    return forest;
}

void Place(Forest& forest, size_t frame)
{
    forest.camera->QueryComponent<Transform>()->SetPosition(forest.path[frame % forest.path.size()]);
}

void BM_TreeRenderFrame(benchmark::State& state)
{
    Forest* forest = GetForest();
    if (forest == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    size_t frame = 0, drawn = 0, meshes = 0;
    for (auto _ : state)
    {
        Place(*forest, frame);
        forest->renderer->Render(*forest->camera, {}, 60.0F, 500.0F, 10.0F, 50, 0);
        state.PauseTiming();
        drawn += forest->camera->GetFrameIntermediateRenderers().size();
        meshes += forest->renderer->GetMeshTrees().size();
        ClearFrameIntermediateRenderers();
        state.ResumeTiming();
        ++frame;
    }
    state.counters["renderers/frame"] = benchmark::Counter(double(drawn) / double(frame));
    state.counters["mesh trees/frame"] = benchmark::Counter(double(meshes) / double(frame));
    state.SetItemsProcessed(int64_t(frame));
}
BENCHMARK(BM_TreeRenderFrame)->Unit(benchmark::kMicrosecond);

// The limit: the same walk over the partition, testing each node's horizontal distance and frustum only.
size_t VisitLeaves(const TreeBinaryTree* node, const Plane* planes, const Vector3f& c, float sqrDraw)
{
    if (node == nullptr)
        return 0;
    const Vector3f& centre = node->bounds.GetCenter();
    const Vector3f& extent = node->bounds.GetExtent();
    const float dx = std::max(std::fabs(c.x - centre.x) - extent.x, 0.0F);
    const float dz = std::max(std::fabs(c.z - centre.z) - extent.z, 0.0F);
    if (dx * dx + dz * dz > sqrDraw || !IntersectAABBFrustumFull(node->bounds, planes))
        return 0;
    if (node->IsLeaf())
        return 1;
    return VisitLeaves(node->children[0].get(), planes, c, sqrDraw) + VisitLeaves(node->children[1].get(), planes, c, sqrDraw);
}

void BM_TreeLeafBoundsLoop(benchmark::State& state)
{
    Forest* forest = GetForest();
    if (forest == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    size_t frame = 0, leaves = 0;
    for (auto _ : state)
    {
        Place(*forest, frame);
        Plane planes[6];
        ExtractProjectionPlanes(forest->camera->GetWorldToClipMatrix(), planes);
        leaves += VisitLeaves(forest->renderer->GetRoot(), planes, forest->camera->QueryComponent<Transform>()->GetPosition(), 500.0F * 500.0F);
        ++frame;
    }
    benchmark::DoNotOptimize(leaves);
    state.counters["leaves/frame"] = benchmark::Counter(double(leaves) / double(frame));
}
BENCHMARK(BM_TreeLeafBoundsLoop)->Unit(benchmark::kMicrosecond);
} // namespace

NERIN_BENCHMARK_MAIN()
