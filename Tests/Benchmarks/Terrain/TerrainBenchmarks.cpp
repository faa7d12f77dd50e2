// Terrain patches per frame: 16 neighbouring 513 x 513 terrains (4 x 4, 512 units each, four splat
// layers) drawn for a camera flying a fixed path low over the block, steps 1 to 3 of every terrain per
// frame; the same block for a camera that stands still (after the first frame no mesh is rebuilt); and
// the rebuild of one patch mesh (vertices with neighbour-aware normals, then the strip of a new mask).
// Counters: patches drawn per frame, and mesh rebuilds per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kBlock = 4;
const int kResolution = 513;
const float kTerrainSize = 512.0F;
const int kPathFrames = 720;

const char kSplatShaders[][700] = {
    R"(Shader "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass" {
  Properties { _Control ("Control", 2D) = "red" {} _Splat0 ("L0", 2D) = "white" {} _Splat1 ("L1", 2D) = "white" {}
               _Splat2 ("L2", 2D) = "white" {} _Splat3 ("L3", 2D) = "white" {} }
  SubShader { Tags { "SplatCount" = "4" } Pass { Lighting Off SetTexture [_Control] { combine texture } } }
})",
    R"(Shader "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass" {
  Properties { _Control ("Control", 2D) = "black" {} }
  SubShader { Tags { "SplatCount" = "4" } Pass { Lighting Off Blend One One SetTexture [_Control] { combine texture } } }
})",
    R"(Shader "Diffuse" { Properties { _MainTex ("Base", 2D) = "white" {} } SubShader { Pass { SetTexture [_MainTex] { combine texture } } } })",
};

float Ground(int x, int z)
{
    const float fx = float(x), fz = float(z);
    return 0.45F + 0.25F * std::sin(fx * 0.013F) * std::cos(fz * 0.011F) + 0.08F * std::sin(fx * 0.07F + fz * 0.05F) +
           0.02F * std::sin(fx * 0.31F) * std::sin(fz * 0.27F);
}

struct World
{
    std::vector<TerrainData*> terrains;
    std::vector<std::unique_ptr<TerrainRenderer>> renderers;
    Camera* camera = nullptr;
    std::vector<Vector3f> path;
};

World* GetWorld()
{
    static World* s_World = nullptr;
    static bool s_Tried = false;
    if (s_Tried)
        return s_World;
    s_Tried = true;
    static const EngineModule* const kModules[] = {&kPlayerModule, &kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule,
                                                   &kRenderersModule, &kTerrainModule};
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
    for (const char* text : kSplatShaders)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
        shader->Reset();
        shader->SetScriptDontDirty(text);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        mapper->AddShader(*shader);
    }

    World* world = new World();
    Texture2D* layerTexture = CreateObjectFromCode<Texture2D>();
    layerTexture->InitTexture(64, 64, kTexFormatRGBA32, Texture2D::kInitMipMaps, 1);
    layerTexture->Apply(true, false);
    std::vector<SplatPrototype> layers(4);
    for (SplatPrototype& layer : layers)
        layer.texture = PPtr<Texture2D>(layerTexture);
    std::vector<float> values(size_t(kResolution) * size_t(kResolution));
    for (int bz = 0; bz < kBlock; ++bz)
        for (int bx = 0; bx < kBlock; ++bx)
        {
            TerrainData* data = CreateObjectFromCode<TerrainData>();
            Heightmap& heightmap = data->GetHeightmap();
            heightmap.SetResolution(kResolution);
            heightmap.SetSize(Vector3f(kTerrainSize, 120.0F, kTerrainSize));
            for (int z = 0; z < kResolution; ++z)
                for (int x = 0; x < kResolution; ++x)
                    values[size_t(z) * kResolution + size_t(x)] = Ground(x + 512 * bx, z + 512 * bz);
            heightmap.SetHeights(0, 0, kResolution, kResolution, values.data(), false);
            data->GetSplatDatabase().SetSplatPrototypes(layers);
            world->terrains.push_back(data);
            world->renderers.push_back(std::make_unique<TerrainRenderer>(0, PPtr<TerrainData>(data),
                                                                         Vector3f(kTerrainSize * float(bx), 0, kTerrainSize * float(bz)), -1));
        }
    auto at = [world](int bx, int bz) -> TerrainRenderer* {
        return bx < 0 || bz < 0 || bx >= kBlock || bz >= kBlock ? nullptr : world->renderers[size_t(bz * kBlock + bx)].get();
    };
    for (int bz = 0; bz < kBlock; ++bz)
        for (int bx = 0; bx < kBlock; ++bx)
            at(bx, bz)->SetNeighbors(at(bx - 1, bz), at(bx, bz + 1), at(bx + 1, bz), at(bx, bz - 1));

    Nerin::GameObject* eye = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    world->camera = eye->QueryComponent<Camera>();
    world->camera->SetFov(60.0F);
    world->camera->SetNear(0.3F);
    // The recorded flight: a slow figure of eight over the block, 40 to 90 units above the base.
    const float centre = kTerrainSize * kBlock * 0.5F;
    for (int f = 0; f < kPathFrames; ++f)
    {
        const float t = float(f) / float(kPathFrames) * 2.0F * float(M_PI);
        world->path.push_back(Vector3f(centre + 700.0F * std::sin(t), 65.0F + 25.0F * std::sin(3.0F * t), centre + 500.0F * std::sin(2.0F * t)));
    }
    s_World = world;
    return world;
}

// One frame: steps 1, 2 and 3 of every terrain; the patches queued, at one splat pass each.
size_t RenderFrame(World& world)
{
    for (auto& r : world.renderers)
        r->RenderStep1(world.camera, 0, 5.0F, 1000.0F);
    for (auto& r : world.renderers)
        r->RenderStep2();
    for (auto& r : world.renderers)
        r->RenderStep3(world.camera, 0, false, nullptr);
    const size_t patches = world.camera->GetFrameIntermediateRenderers().size();
    ClearFrameIntermediateRenderers();
    return patches;
}

void BM_TerrainFlightFrame(benchmark::State& state)
{
    World* world = GetWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    size_t frame = 0, patches = 0;
    for (auto _ : state)
    {
        world->camera->QueryComponent<Transform>()->SetPosition(world->path[frame % world->path.size()]);
        patches += RenderFrame(*world);
        ++frame;
    }
    state.counters["patches/frame"] = benchmark::Counter(double(patches) / double(frame));
    state.SetItemsProcessed(int64_t(frame));
}
BENCHMARK(BM_TerrainFlightFrame)->Unit(benchmark::kMicrosecond);

void BM_TerrainSteadyFrame(benchmark::State& state)
{
    World* world = GetWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    world->camera->QueryComponent<Transform>()->SetPosition(world->path[0]);
    RenderFrame(*world);
    size_t frame = 0, patches = 0;
    for (auto _ : state)
    {
        patches += RenderFrame(*world);
        ++frame;
    }
    state.counters["patches/frame"] = benchmark::Counter(double(patches) / double(frame));
    state.SetItemsProcessed(int64_t(frame));
}
BENCHMARK(BM_TerrainSteadyFrame)->Unit(benchmark::kMicrosecond);

void BM_PatchMeshRebuild(benchmark::State& state)
{
    World* world = GetWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const Heightmap& heightmap = world->terrains[5]->GetHeightmap();
    TerrainRenderer* renderer = world->renderers[5].get();
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    int patch = 0;
    for (auto _ : state)
    {
        // Border patches too, whose normals read the neighbouring terrains.
        const int i = patch % 32, j = (patch / 32) % 32;
        heightmap.UpdatePatchMesh(*mesh, i, j, 0, 15, renderer);
        Heightmap::UpdatePatchIndices(*mesh, i, j, 0, patch & 15);
        ++patch;
    }
    state.counters["rebuilds/s"] = benchmark::Counter(double(patch), benchmark::Counter::kIsRate);
    DestroySingleObject(mesh);
}
BENCHMARK(BM_PatchMeshRebuild);
} // namespace

NERIN_BENCHMARK_MAIN()
