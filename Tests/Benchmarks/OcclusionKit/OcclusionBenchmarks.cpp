// A level of 4 x 4 rooms (10 x 3 x 10 inside walls of cubes with a doorway in each inner wall) holding
// 25 crates each, its occlusion data baked by the occlusion kit and bound by the scene: one camera frame
// in a corner room looking across the level (cull, then the forward render loop on the OpenGL device),
// with the camera's occlusion culling off and on, with the renderers drawn and the draw calls (dynamic
// batching joins the cubes) and triangles the device counts; then the kit's camera query alone, and the bake of the level.
//   OcclusionBenchmarks --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/OcclusionKit/CellVisibilityBaker.h"
#include "Runtime/OcclusionKit/OcclusionKit.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"
#include "Tools/SerializedFileWriter/Meshes/PrimitiveMeshes.h"

namespace
{
const int kRooms = 4;
const int kImageSize = 256;

struct RoomsWorld
{
    Camera* camera = nullptr;
    CellVisibilityBakeInput input;
    std::vector<uint8_t> block;
};

CellVisibilityBox Box(const Vector3f& center, const Vector3f& size)
{
    return {center - size * 0.5F, center + size * 0.5F};
}

// The boxes of the level: floor, outer and inner walls around doorways, crates.
void RoomsBoxes(std::vector<CellVisibilityBox>& walls, std::vector<CellVisibilityBox>& crates, std::vector<CellVisibilityBox>& volumes)
{
    const float extent = 10.0F * kRooms;
    walls.push_back(Box(Vector3f(extent / 2, -0.1F, extent / 2), Vector3f(extent + 0.4F, 0.2F, extent + 0.4F)));
    for (int side = 0; side < 2; ++side)
    {
        const float at = side == 0 ? -0.1F : extent + 0.1F;
        walls.push_back(Box(Vector3f(at, 1.5F, extent / 2), Vector3f(0.2F, 3.0F, extent + 0.4F)));
        walls.push_back(Box(Vector3f(extent / 2, 1.5F, at), Vector3f(extent + 0.4F, 3.0F, 0.2F)));
    }
    // Inner walls along x (at x = 10 i) and along z, one segment per room with a doorway 2 wide, 2.2 high.
    for (int i = 1; i < kRooms; ++i)
        for (int j = 0; j < kRooms; ++j)
            for (int axis = 0; axis < 2; ++axis)
            {
                const float wallAt = 10.0F * i, from = 10.0F * j, to = from + 10.0F;
                const float door = from + 2.0F + float((i * 3 + j * 5) % 6);
                auto piece = [&](float a0, float a1, float y0, float y1) {
                    const Vector3f center = axis == 0 ? Vector3f(wallAt, (y0 + y1) / 2, (a0 + a1) / 2) : Vector3f((a0 + a1) / 2, (y0 + y1) / 2, wallAt);
                    const Vector3f size = axis == 0 ? Vector3f(0.2F, y1 - y0, a1 - a0) : Vector3f(a1 - a0, y1 - y0, 0.2F);
                    walls.push_back(Box(center, size));
                };
                piece(from, door, 0.0F, 3.0F);
                piece(door + 2.0F, to, 0.0F, 3.0F);
                piece(door, door + 2.0F, 2.2F, 3.0F);
            }
    for (int rx = 0; rx < kRooms; ++rx)
        for (int rz = 0; rz < kRooms; ++rz)
        {
            for (int k = 0; k < 25; ++k)
                crates.push_back(Box(Vector3f(10.0F * rx + 1.4F + 1.8F * (k % 5), 0.4F, 10.0F * rz + 1.4F + 1.8F * (k / 5)), Vector3f(0.8F, 0.8F, 0.8F)));
            const float x0 = 10.0F * rx + (rx == 0 ? 0.0F : 0.1F), x1 = 10.0F * (rx + 1) - (rx == kRooms - 1 ? 0.0F : 0.1F);
            const float z0 = 10.0F * rz + (rz == 0 ? 0.0F : 0.1F), z1 = 10.0F * (rz + 1) - (rz == kRooms - 1 ? 0.0F : 0.1F);
            volumes.push_back({Vector3f(x0, 0.1F, z0), Vector3f(x1, 2.9F, z1)});
        }
}

RoomsWorld* GetRoomsWorld()
{
    static RoomsWorld* s_World = nullptr;
    static bool s_Tried = false;
    if (s_Tried)
        return s_World;
    s_Tried = true;
    static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kLightsModule, &kRenderLoopsModule,
                                                   &kRenderersModule};
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelWithMessageHandlers);
    SetGLContextBackend(kGLContextBackendEGL);
    GfxDeviceGL* device = CreateGLGfxDevice();
    if (device == nullptr)
        return nullptr;
    SetGfxDevice(device);
    int antiAlias = 0;
    GraphicsContextHandle target = MakeNewContext(kImageSize, kImageSize, 0, false, true, kDepthFormat24, &antiAlias, false);
    if (!target.IsValid())
        return nullptr;
    SetMainGraphicsContext(target);
    ActivateGraphicsContext(target, false, 0);
    Tintcraft::InitTintcraft();
    InitializeCameraGraphics();
    GetRenderManager().SetWindowRect(Rectf(0, 0, float(kImageSize), float(kImageSize)));

    s_World = new RoomsWorld();
    Nerin::GameObject* eye = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    eye->QueryTransform()->SetPosition(Vector3f(2.0F, 1.6F, 2.0F));
    eye->QueryTransform()->SetRotation(EulerToQuaternion(Vector3f(0.05F, 0.785F, 0.0F)));
    s_World->camera = eye->QueryComponent<Camera>();
    s_World->camera->SetClearFlags(Camera::kSolidColor);
    s_World->camera->SetFar(100.0F);

    Mesh* cube = MakePrimitiveMesh(PrimitiveShape::Cube);
    Nerin::Material* materials[3];
    for (int m = 0; m < 3; ++m)
    {
        const std::string text = "Shader \"Bench/Room" + std::to_string(m) + "\" { SubShader { Pass { Lighting Off Color (" +
                                 std::to_string(0.3 * (m + 1)) + ",0.5,0.4,1) } } }";
        materials[m] = Nerin::Material::CreateMaterial(text.c_str(), 0);
    }
    std::vector<CellVisibilityBox> walls, crates;
    RoomsBoxes(walls, crates, s_World->input.viewVolumes);
    std::vector<int> rendererIDs;
    auto place = [&](const CellVisibilityBox& box, Nerin::Material* material) {
        Nerin::GameObject* go = CreateGameObject("Piece", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        go->QueryTransform()->SetPosition((box.minimum + box.maximum) * 0.5F);
        go->QueryTransform()->SetLocalScale(box.maximum - box.minimum);
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(cube));
        MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Nerin::Material>(material), 0);
        rendererIDs.push_back(renderer->GetInstanceID());
        s_World->input.objects.push_back(box);
    };
    for (const CellVisibilityBox& wall : walls)
    {
        place(wall, materials[0]);
        s_World->input.occluders.push_back(wall);
    }
    for (size_t i = 0; i < crates.size(); ++i)
        place(crates[i], materials[1 + i % 2]);
    s_World->input.cellSize = 2.5F;
    std::string error;
    if (!BakeCellVisibility(s_World->input, s_World->block, error))
        return nullptr;
    SceneSettings* settings = static_cast<SceneSettings*>(Object::Produce(ClassID(SceneSettings), 0, kMemBaseObject, kObjectCreateDefault));
    SetManagerPtrInContext(ManagerContext::kSceneSettings, settings);
    settings->SetPVSData(rendererIDs, {}, 1, s_World->block.data(), s_World->block.size());
    RenderManager::UpdateAllRenderers();
    Nerin::GetScene().BeginCameraRender();
    if (Nerin::GetScene().GetBakedObjectCount() != int(rendererIDs.size()))
        return nullptr;
    return s_World;
}

void BM_RoomsFrame(benchmark::State& state)
{
    RoomsWorld* world = GetRoomsWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context, or the level's occlusion data did not bind");
        return;
    }
    world->camera->SetUseOcclusionCulling(state.range(0) != 0);
    GfxDevice& device = GetGfxDevice();
    int64_t calls = 0, triangles = 0;
    for (auto _ : state)
    {
        device.ResetFrameStats();
        device.BeginFrameStats();
        world->camera->Cull();
        world->camera->Render(kCameraRenderBindTarget);
        glFinish();
        device.EndFrameStats();
        calls += device.GetFrameStats().GetDrawStats().calls;
        triangles += device.GetFrameStats().GetDrawStats().tris;
    }
    state.counters["renderers"] = double(world->input.objects.size());
    state.counters["drawn"] = double(world->camera->GetCulledNodes().size());
    state.counters["draw calls"] = double(calls) / double(state.iterations());
    state.counters["triangles"] = double(triangles) / double(state.iterations());
}
BENCHMARK(BM_RoomsFrame)->ArgName("occlusion")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RoomsCameraQuery(benchmark::State& state)
{
    RoomsWorld* world = GetRoomsWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context, or the level's occlusion data did not bind");
        return;
    }
    std::string why;
    OcclusionData* data = GetOcclusionKit().LoadFromBuffer(world->block.data(), world->block.size(), why);
    OcclusionQuery* query = GetOcclusionKit().CreateQuery(*data);
    std::vector<int> indices(size_t(data->GetObjectCount()));
    alignas(16) static unsigned char regionMemory[kOcclusionRegionBytes];
    OcclusionRegion* region = GetOcclusionKit().InitRegion(regionMemory, sizeof(regionMemory));
    OcclusionCamera camera;
    camera.Set(world->camera->GetWorldToClipMatrix(), Vector3f(2.0F, 1.6F, 2.0F));
    int seen = 0;
    for (auto _ : state)
    {
        OcclusionIndexList list(indices.data(), int(indices.size()));
        query->SetVisibilityRegionOutput(region);
        query->QueryCameraVisibility(1, list, camera);
        query->SetVisibilityRegionOutput(nullptr);
        seen = list.GetSize();
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["objects"] = double(data->GetObjectCount());
    state.counters["seen"] = double(seen);
    GetOcclusionKit().DestroyQuery(query);
    GetOcclusionKit().FreeData(data);
}
BENCHMARK(BM_RoomsCameraQuery)->Unit(benchmark::kMicrosecond);

void BM_RoomsBake(benchmark::State& state)
{
    RoomsWorld* world = GetRoomsWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context, or the level's occlusion data did not bind");
        return;
    }
    CellVisibilityBakeStats stats;
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        BakeCellVisibility(world->input, bytes, error, &stats);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["cells"] = double(stats.cells);
    state.counters["hidden pairs"] = double(stats.hiddenPairs);
}
BENCHMARK(BM_RoomsBake)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
NERIN_BENCHMARK_MAIN()
