// One camera frame of 1,000 and 10,000 small mesh renderers with four unlit materials, culled and drawn
// through the forward render loop on the OpenGL device, against the same cubes issued straight to
// OpenGL (one matrix load, colour and indexed draw each). The ratio of the two is the cost of culling,
// sorting, state caching and batching per draw. And 2,000 of the renderers drawn through the batch
// renderer alone (one pass set, then each renderer added), with dynamic batching (one flush at the end)
// and one by one (a flush after each): CPU time per renderer and the draw calls the device counts.

#include <benchmark/benchmark.h>

#include <vector>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tools/SerializedFileWriter/Meshes/PrimitiveMeshes.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kRenderLoopBenchSize = 256;

struct RenderLoopBenchWorld
{
    Camera* camera = nullptr;
    std::vector<Nerin::GameObject*> objects;
    std::vector<Matrix4x4f> placements;
    GLuint buffers[2] = {0, 0};
};

RenderLoopBenchWorld* GetRenderLoopBenchWorld()
{
    static RenderLoopBenchWorld* s_World = nullptr;
    static bool s_Tried = false;
    if (s_Tried)
        return s_World;
    s_Tried = true;
    static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule, &kMeshModule,    &kCameraModule,
                                                   &kLightsModule,   &kRenderLoopsModule, &kRenderersModule};
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelWithMessageHandlers);

    SetGLContextBackend(kGLContextBackendEGL);
    GfxDeviceGL* device = CreateGLGfxDevice();
    if (device == nullptr)
        return nullptr;
    SetGfxDevice(device);
    int antiAlias = 0;
    GraphicsContextHandle target = MakeNewContext(kRenderLoopBenchSize, kRenderLoopBenchSize, 0, false, true, kDepthFormat24, &antiAlias, false);
    if (!target.IsValid())
        return nullptr;
    SetMainGraphicsContext(target);
    ActivateGraphicsContext(target, false, 0);
    Tintcraft::InitTintcraft();
    InitializeCameraGraphics();
    GetRenderManager().SetWindowRect(Rectf(0, 0, float(kRenderLoopBenchSize), float(kRenderLoopBenchSize)));

    s_World = new RenderLoopBenchWorld();
    Nerin::GameObject* eye = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    eye->QueryTransform()->SetPosition(Vector3f(0, 0, -120));
    s_World->camera = eye->QueryComponent<Camera>();
    s_World->camera->SetClearFlags(Camera::kSolidColor);

    Mesh* cube = MakePrimitiveMesh(PrimitiveShape::Cube);
    Nerin::Material* materials[4];
    for (int m = 0; m < 4; ++m)
    {
        const std::string text = "Shader \"Bench/Unlit" + std::to_string(m) + "\" { SubShader { Pass { Lighting Off Color (" +
                                 std::to_string(0.25 * (m + 1)) + ",0.5,0.5,1) } } }";
        materials[m] = Nerin::Material::CreateMaterial(text.c_str(), 0);
    }
    for (int i = 0; i < 10000; ++i)
    {
        Nerin::GameObject* go = CreateGameObject("Box", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        const Vector3f position(float(i % 100) - 50.0F, float((i / 100) % 100) - 50.0F, float(i / 10000));
        go->QueryTransform()->SetPosition(position);
        go->QueryTransform()->SetLocalScale(Vector3f(0.5F, 0.5F, 0.5F));
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(cube));
        MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(PPtr<Nerin::Material>(materials[i % 4]), 0);
        go->Deactivate(kNormalDeactivate);
        s_World->objects.push_back(go);
        Matrix4x4f placement;
        placement.SetTranslate(position);
        placement.Scale(Vector3f(0.5F, 0.5F, 0.5F));
        s_World->placements.push_back(placement);
    }
    return s_World;
}

void ShowRenderLoopBenchObjects(RenderLoopBenchWorld& world, int count)
{
    for (int i = 0; i < int(world.objects.size()); ++i)
        if (world.objects[size_t(i)]->IsActive() != (i < count))
        {
            if (i < count)
                world.objects[size_t(i)]->Activate();
            else
                world.objects[size_t(i)]->Deactivate(kNormalDeactivate);
        }
    RenderManager::UpdateAllRenderers();
}

void BM_RenderLoopFrame(benchmark::State& state)
{
    RenderLoopBenchWorld* world = GetRenderLoopBenchWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int count = int(state.range(0));
    ShowRenderLoopBenchObjects(*world, count);
    // A steady frame allocates nothing: the memory the allocators hold after the third frame stays.
    size_t afterThird = 0;
    int64_t frame = 0;
    for (auto _ : state)
    {
        world->camera->Cull();
        world->camera->Render(kCameraRenderBindTarget);
        glFinish();
        if (++frame == 3)
            afterThird = GetMemoryManager().GetTotalAllocatedMemory();
    }
    if (frame >= 3)
        state.counters["bytes grown after frame 3"] = double(int64_t(GetMemoryManager().GetTotalAllocatedMemory()) - int64_t(afterThird));
    state.counters["visible"] = double(world->camera->GetCulledNodes().size());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RenderLoopFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DirectGLFrame(benchmark::State& state)
{
    RenderLoopBenchWorld* world = GetRenderLoopBenchWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int count = int(state.range(0));
    // A cube of 24 vertices and 36 indices, as the primitive mesh has.
    static const float kCorners[8][3] = {{-0.5F, -0.5F, -0.5F}, {0.5F, -0.5F, -0.5F}, {0.5F, 0.5F, -0.5F}, {-0.5F, 0.5F, -0.5F},
                                         {-0.5F, -0.5F, 0.5F},  {0.5F, -0.5F, 0.5F},  {0.5F, 0.5F, 0.5F},  {-0.5F, 0.5F, 0.5F}};
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int f = 0; f < 6; ++f)
    {
        for (int c = 0; c < 4; ++c)
            vertices.insert(vertices.end(), kCorners[kFaces[f][c]], kCorners[kFaces[f][c]] + 3);
        const uint16_t base = uint16_t(f * 4);
        for (uint16_t k : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + k));
    }
    GetGfxDevice().InvalidateState();
    if (world->buffers[0] == 0)
        NERINGL_glGenBuffersARB(2, world->buffers);
    NERINGL_glBindBufferARB(GL_ARRAY_BUFFER_ARB, world->buffers[0]);
    NERINGL_glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW_ARB);
    NERINGL_glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, world->buffers[1]);
    NERINGL_glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW_ARB);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glEnableClientState(GL_VERTEX_ARRAY);
    glViewport(0, 0, kRenderLoopBenchSize, kRenderLoopBenchSize);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(world->camera->GetProjectionMatrix().GetPtr());
    glMatrixMode(GL_MODELVIEW);
    const Matrix4x4f& view = world->camera->GetWorldToCameraMatrix();
    for (auto _ : state)
    {
        glClearColor(0.2F, 0.3F, 0.4F, 1.0F);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int i = 0; i < count; ++i)
        {
            const Matrix4x4f modelView = view * world->placements[size_t(i)];
            glLoadMatrixf(modelView.GetPtr());
            glColor4f(0.25F * float(i % 4 + 1), 0.5F, 0.5F, 1.0F);
            glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * count);
    glDisableClientState(GL_VERTEX_ARRAY);
    NERINGL_glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    NERINGL_glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    GetGfxDevice().InvalidateState();
}
BENCHMARK(BM_DirectGLFrame)->Arg(1000)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BatchRenderer2000(benchmark::State& state)
{
    RenderLoopBenchWorld* world = GetRenderLoopBenchWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int count = 2000;
    const bool batched = state.range(0) != 0;
    ShowRenderLoopBenchObjects(*world, count);
    GfxDevice& device = GetGfxDevice();
    device.InvalidateState();
    device.SetProjectionMatrix(world->camera->GetProjectionMatrix());
    device.SetViewMatrix(world->camera->GetWorldToCameraMatrix().GetPtr());
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < count; ++i)
        renderers.push_back(world->objects[size_t(i)]->QueryComponent<MeshRenderer>());
    Nerin::Material* material = renderers[0]->GetMaterial(0);
    BatchRenderer batcher;
    int64_t calls = 0;
    for (auto _ : state)
    {
        const ChannelAssigns* channels = material->SetPass(0);
        device.ResetFrameStats();
        device.BeginFrameStats();
        for (MeshRenderer* renderer : renderers)
        {
            renderer->RefreshTransformInfoIfDirty();
            batcher.Add(renderer, 0, channels, renderer->m_TransformInfo.worldMatrix, renderer->m_TransformInfo.transformType);
            if (!batched)
                batcher.Flush();
        }
        batcher.Flush();
        device.EndFrameStats();
        calls += device.GetFrameStats().GetDrawStats().calls;
        glFinish();
    }
    state.counters["draw calls"] = double(calls) / double(state.iterations());
    state.counters["us/renderer"] = benchmark::Counter(double(state.iterations()) * count / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * count);
    device.InvalidateState();
}
BENCHMARK(BM_BatchRenderer2000)->ArgName("batched")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
}  // namespace
NERIN_BENCHMARK_MAIN()
