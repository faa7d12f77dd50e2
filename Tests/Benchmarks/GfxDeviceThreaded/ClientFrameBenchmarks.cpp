// A frame's cost on the main thread with and without the render thread: 2,000 draws of a small vertex
// buffer with a world matrix and a blend change each, then present, through the client device in front
// of the OpenGL device (llvmpipe). The time counted is the main thread's own CPU time, so the threaded
// figure is what game code loses to rendering when the worker takes the driver's work.

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kFrameDraws = 2000;

struct FrameVertex
{
    float x, y, z;
    uint8_t rgba[4];
};

struct ClientScene
{
    bool threaded = false;
    GfxDevice* device = nullptr;
    VBO* vbo = nullptr;
    ChannelAssigns channels;
    const DeviceBlendState* blend[2] = {nullptr, nullptr};
};

ClientScene* s_Scene = nullptr;
GraphicsContextHandle s_Target;

void DestroyClientScene()
{
    if (s_Scene == nullptr)
        return;
    s_Scene->device->DeleteVBO(s_Scene->vbo);
    s_Scene->device->FinishRendering();
    DestroyGfxDevice();
    SetGfxDevice(nullptr);
    ActivateGraphicsContext(s_Target, true, 0);
    delete s_Scene;
    s_Scene = nullptr;
}

ClientScene* GetClientScene(bool threaded)
{
    if (s_Scene != nullptr && s_Scene->threaded == threaded)
        return s_Scene;
    DestroyClientScene();
    SetGLContextBackend(kGLContextBackendEGL);
    RegisterGfxDeviceGL();
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, threaded ? kGfxCreateFlagThreaded : 0);
    if (device == nullptr)
        return nullptr;
    SetGfxDevice(device);
    if (!s_Target.IsValid())
    {
        int antiAlias = 0;
        s_Target = MakeNewContext(64, 64, 0, false, true, kDepthFormat24, &antiAlias, false);
    }
    SetMainGraphicsContext(s_Target);
    ActivateGraphicsContext(s_Target, false, 0);
    device->SetViewport(0, 0, 64, 64);

    s_Scene = new ClientScene();
    s_Scene->threaded = threaded;
    s_Scene->device = device;
    static FrameVertex vertices[4] = {{-0.1f, -0.1f, 0, {255, 0, 0, 255}}, {0.1f, -0.1f, 0, {255, 0, 0, 255}},
                                      {0.1f, 0.1f, 0, {255, 0, 0, 255}}, {-0.1f, 0.1f, 0, {255, 0, 0, 255}}};
    static const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    data.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    data.streams[0].stride = sizeof(FrameVertex);
    data.buffer = reinterpret_cast<uint8_t*>(vertices);
    data.bufferSize = sizeof(vertices);
    data.vertexCount = 4;
    s_Scene->vbo = device->CreateVBO();
    s_Scene->vbo->UpdateVertexData(data);
    IndexBufferData indexData;
    indexData.indices = indices;
    indexData.count = 6;
    s_Scene->vbo->UpdateIndexData(indexData);
    s_Scene->channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    s_Scene->channels.Bind(kShaderChannelColor, kVertexCompColor);
    GfxBlendState additive;
    additive.srcBlend = additive.srcBlendAlpha = kBlendOne;
    additive.dstBlend = additive.dstBlendAlpha = kBlendOne;
    s_Scene->blend[0] = device->CreateBlendState(GfxBlendState());
    s_Scene->blend[1] = device->CreateBlendState(additive);
    return s_Scene;
}

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_ClientFrameMainThread(benchmark::State& state)
{
    ClientScene* scene = GetClientScene(state.range(0) != 0);
    if (scene == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GfxDevice& device = *scene->device;
    Matrix4x4f world;
    for (auto _ : state)
    {
        const double start = ThreadSeconds();
        device.BeginFrame();
        for (int i = 0; i < kFrameDraws; ++i)
        {
            world.Get(0, 3) = float(i % 10) * 0.1f - 0.5f;
            device.SetWorldMatrix(world.GetPtr());
            device.SetBlendState(scene->blend[i & 1], 0.0f);
            scene->vbo->DrawVBO(scene->channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        device.EndFrame();
        device.PresentFrame();
        state.SetIterationTime(ThreadSeconds() - start);
    }
    device.FinishRendering();
    state.SetItemsProcessed(state.iterations() * kFrameDraws);
}
BENCHMARK(BM_ClientFrameMainThread)->ArgName("threaded")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

NERIN_BENCHMARK_MAIN()
