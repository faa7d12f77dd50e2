// The immediate-mode GUI on llvmpipe: one repaint (its layout event included) of an OnGUI that declares
// 200 buttons with a nine-sliced background, against drawing the same 200 quads with DrawGUITexture
// alone. Items are frames; the counters give the draw calls of one frame.

#include <benchmark/benchmark.h>

#include <cstring>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Camera/RenderLayers/RenderLayersModule.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tools/SerializedFileWriter/Shaders/GUIStyleShaders.h"
#include "Tools/SerializedFileWriter/Shaders/GUITextureShader.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kButtons = 200;

class BenchScreen : public IScreenManager
{
public:
    bool GetShowCursor() const override { return true; }
    int GetWidth() const override { return 256; }
    int GetHeight() const override { return 256; }
};

struct IMGUIBenchWorld
{
    GfxDeviceGL* device = nullptr;
    Texture2D* texture = nullptr;
    GUIStyle style;
    ObjectGUIState ids;
    ListNode<RiduRerereviz> node;
};
IMGUIBenchWorld* s_BenchWorld = nullptr;

Rectf ButtonRect(int i)
{
    return Rectf(float(i % 20) * 12.0F, float(i / 20) * 24.0F, 10.0F, 20.0F);
}

bool BenchUseLayout(ListNode<RiduRerereviz>&) { return true; }

bool BenchDoGUI(ListNode<RiduRerereviz>&, int, int)
{
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetCurrentEvent();
    state.m_ClipState.BeginOnGUI(event);
    state.BeginOnGUI(s_BenchWorld->ids);
    const GUIContent content;
    for (int i = 0; i < kButtons; ++i)
        IMGUI::GUIButton(state, ButtonRect(i), content, s_BenchWorld->style);
    state.EndOnGUI();
    state.m_ClipState.EndOnGUI(event);
    return event.type == InputEvent::kUsed;
}

ObjectGUIState& BenchIDs(ListNode<RiduRerereviz>&) { return s_BenchWorld->ids; }
const GUIScriptAdapter kBenchAdapter = {&BenchUseLayout, &BenchDoGUI, &BenchIDs};
BenchScreen s_BenchScreen;

Shader* BenchShader(const char* text)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(text);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    return shader->IsSupported() ? shader : nullptr;
}

IMGUIBenchWorld* GetIMGUIBenchWorld()
{
    static bool s_Tried = false;
    if (s_Tried)
        return s_BenchWorld;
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
    GraphicsContextHandle target = MakeNewContext(256, 256, 0, false, true, kDepthFormat24, &antiAlias, false);
    if (!target.IsValid())
        return nullptr;
    SetMainGraphicsContext(target);
    ActivateGraphicsContext(target, false, 0);
    device->SetViewport(0, 0, 256, 256);
    Tintcraft::InitTintcraft();
    Shader* guiTexture = BenchShader(kGUITextureShaderSource);
    Shader* clip = BenchShader(kGUITextureClipShaderSource);
    if (guiTexture == nullptr || clip == nullptr)
        return nullptr;
    InitializeGUIShadersWithShader(guiTexture);
    InitializeGUIStyleMaterialsWithShaders(clip, nullptr, nullptr);
    SetIScreenManager(&s_BenchScreen);

    IMGUIBenchWorld* world = new IMGUIBenchWorld();
    world->device = device;
    world->texture = CreateObjectFromCode<Texture2D>();
    world->texture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1);
    std::memset(world->texture->GetRawImageData(), 200, 8 * 8 * 4);
    world->texture->Apply(false, false);
    world->style.m_Normal.m_Background = world->texture->GetInstanceID();
    world->style.m_Border = RectOffset(2, 2, 2, 2);
    s_BenchWorld = world;
    InitGUIManager();
    GUIManager::SetScriptAdapter(&kBenchAdapter);
    GetGUIManager().AddGUIScript(world->node);
    return world;
}

int CountDrawCalls(void (*frame)())
{
    GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    stats.ResetFrame();
    stats.BeginFrameStats();
    frame();
    glFinish();
    const int calls = stats.GetDrawStats().calls;
    stats.EndClientFrameStats();
    return calls;
}

void RepaintFrame()
{
    GetGUIManager().Repaint();
}

void DrawQuadsFrame()
{
    LoadPixelMatrix(Rectf(0, 0, 256, 256), GetGfxDevice(), true, false);
    for (int i = 0; i < kButtons; ++i)
        DrawGUITexture(ButtonRect(i), s_BenchWorld->texture, 2, 2, 2, 2, ColorRGBA32(255, 255, 255, 255), nullptr);
}

void BM_RepaintOf200Buttons(benchmark::State& state)
{
    if (GetIMGUIBenchWorld() == nullptr)
    {
        state.SkipWithError("no OpenGL context or GUI shader");
        return;
    }
    const int calls = CountDrawCalls(&RepaintFrame);
    for (auto _ : state)
        RepaintFrame();
    glFinish();
    state.counters["draw_calls_per_frame"] = calls;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RepaintOf200Buttons)->Unit(benchmark::kMicrosecond);

void BM_DrawGUITextureOf200Quads(benchmark::State& state)
{
    if (GetIMGUIBenchWorld() == nullptr)
    {
        state.SkipWithError("no OpenGL context or GUI shader");
        return;
    }
    const int calls = CountDrawCalls(&DrawQuadsFrame);
    for (auto _ : state)
        DrawQuadsFrame();
    glFinish();
    state.counters["draw_calls_per_frame"] = calls;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawGUITextureOf200Quads)->Unit(benchmark::kMicrosecond);
}  // namespace

NERIN_BENCHMARK_MAIN()
