// Textured screen quads on llvmpipe: DrawGUITexture (4 vertices and 6 indices through the device's
// dynamic buffer, the GUI material's pass set up each time) against the same quads drawn straight to
// GL from a client array with the pass set up once. Items are quads; quads per millisecond is the items
// per second over 1000.

#include <benchmark/benchmark.h>

#include <cstring>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Camera/RenderLayers/RenderLayersModule.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tools/SerializedFileWriter/Shaders/GUITextureShader.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
struct GUIBenchWorld
{
    GfxDeviceGL* device = nullptr;
    Texture2D* texture = nullptr;
};

GUIBenchWorld* GetGUIBenchWorld()
{
    static GUIBenchWorld* s_World = nullptr;
    static bool s_Tried = false;
    if (s_Tried)
        return s_World;
    s_Tried = true;
    static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule, &kRenderLayersModule};
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelClassesOnly);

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
    Tintcraft::InitTintcraft();

    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(kGUITextureShaderSource);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    if (!shader->IsSupported())
        return nullptr;
    InitializeGUIShadersWithShader(shader);
    GUIBenchWorld* world = new GUIBenchWorld();
    world->device = device;
    world->texture = CreateObjectFromCode<Texture2D>();
    world->texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    std::memset(world->texture->GetRawImageData(), 200, 64);
    world->texture->Apply(false, false);
    LoadPixelMatrix(Rectf(0, 0, 64, 64), *device, true, false);
    s_World = world;
    return world;
}

void BM_DrawGUITexture(benchmark::State& state)
{
    GUIBenchWorld* world = GetGUIBenchWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context or GUI shader");
        return;
    }
    const ColorRGBA32 color(128, 128, 128, 128);
    // The first draw compiles the GUI shader's program.
    DrawGUITexture(Rectf(0, 8, 16, 16), world->texture, color, nullptr);
    glFinish();
    int i = 0;
    for (auto _ : state)
    {
        const float x = float(i++ & 31);
        DrawGUITexture(Rectf(x, 8, 16, 16), world->texture, color, nullptr);
    }
    glFinish();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawGUITexture);

void BM_DrawQuadStraightToGL(benchmark::State& state)
{
    GUIBenchWorld* world = GetGUIBenchWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context or GUI shader");
        return;
    }
    Nerin::Material* material = GetGUI2DMaterial();
    HandleGUITextureProps(*material->GetProperties(), world->texture);
    material->SetPass(0, 0, false);
    GUIQuadVertex vertices[4];
    const unsigned short indices[6] = {0, 2, 1, 1, 2, 3};
    const ColorRGBA32 color(128, 128, 128, 128);
    int i = 0;
    NERINGL_glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    NERINGL_glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (auto _ : state)
    {
        const float x0 = float(i++ & 31), x1 = x0 + 16;
        vertices[0] = {x0, 24, 0, color, 0, 0};
        vertices[1] = {x1, 24, 0, color, 1, 0};
        vertices[2] = {x0, 8, 0, color, 0, 1};
        vertices[3] = {x1, 8, 0, color, 1, 1};
        glVertexPointer(3, GL_FLOAT, sizeof(GUIQuadVertex), &vertices[0].x);
        glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(GUIQuadVertex), &vertices[0].color);
        glTexCoordPointer(2, GL_FLOAT, sizeof(GUIQuadVertex), &vertices[0].u);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
    }
    glFinish();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    world->device->InvalidateState();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawQuadStraightToGL);
}  // namespace

NERIN_BENCHMARK_MAIN()
