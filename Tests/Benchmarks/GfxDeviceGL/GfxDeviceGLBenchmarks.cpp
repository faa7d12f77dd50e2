// 10,000 small draws with a state change between each two, through the OpenGL device and, as the
// floor this machine allows, the same calls issued straight to OpenGL. The ratio of the two times is
// the device's overhead.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kDraws = 10000;

struct Vertex
{
    float x, y, z;
    uint8_t rgba[4];
};

struct Scene
{
    GfxDeviceGL* device = nullptr;
    VBO* vbo = nullptr;
    ChannelAssigns channels;
    const DeviceBlendState* blend[2] = {nullptr, nullptr};
    std::vector<Vertex> vertices;
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
};

Scene* GetScene()
{
    static Scene* scene = nullptr;
    if (scene != nullptr)
        return scene;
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
    device->SetViewport(0, 0, 64, 64);

    scene = new Scene();
    scene->device = device;
    scene->vertices = {{-0.1f, -0.1f, 0, {255, 0, 0, 255}}, {0.1f, -0.1f, 0, {255, 0, 0, 255}}, {0.1f, 0.1f, 0, {255, 0, 0, 255}}, {-0.1f, 0.1f, 0, {255, 0, 0, 255}}};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    data.streams[0].channelMask = kShaderChannelMaskVertex | kShaderChannelMaskColor;
    data.streams[0].stride = sizeof(Vertex);
    data.buffer = reinterpret_cast<uint8_t*>(scene->vertices.data());
    data.bufferSize = uint32_t(scene->vertices.size() * sizeof(Vertex));
    data.vertexCount = 4;
    scene->vbo = device->CreateVBO();
    scene->vbo->UpdateVertexData(data);
    IndexBufferData indexData;
    indexData.indices = scene->indices;
    indexData.count = 6;
    scene->vbo->UpdateIndexData(indexData);
    scene->channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    scene->channels.Bind(kShaderChannelColor, kVertexCompColor);
    GfxBlendState opaque;
    GfxBlendState additive;
    additive.srcBlend = additive.srcBlendAlpha = kBlendOne;
    additive.dstBlend = additive.dstBlendAlpha = kBlendOne;
    scene->blend[0] = device->CreateBlendState(opaque);
    scene->blend[1] = device->CreateBlendState(additive);
    return scene;
}

void BM_DeviceDrawsWithStateChanges(benchmark::State& state)
{
    Scene* scene = GetScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            scene->device->SetBlendState(scene->blend[i & 1], 0.0f);
            scene->vbo->DrawVBO(scene->channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_DeviceDrawsWithStateChanges)->Unit(benchmark::kMillisecond);

void BM_DirectGLDrawsWithStateChanges(benchmark::State& state)
{
    Scene* scene = GetScene();
    if (scene == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    ARBVBO* vbo = static_cast<ARBVBO*>(scene->vbo);
    // The minimum a renderer must send: buffers bound and arrays enabled once, then per draw the
    // blend toggle and the draw itself.
    scene->device->InvalidateState();
    NERINGL_glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo->GetVertexBufferID());
    NERINGL_glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, vbo->GetIndexBufferID());
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), nullptr);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), reinterpret_cast<const void*>(12));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glBlendFunc(GL_ONE, GL_ONE);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            if (i & 1)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
    scene->device->InvalidateState();
}
BENCHMARK(BM_DirectGLDrawsWithStateChanges)->Unit(benchmark::kMillisecond);
}

NERIN_BENCHMARK_MAIN()
