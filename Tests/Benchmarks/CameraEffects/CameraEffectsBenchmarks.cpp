// Three full-screen image filters on a 1280 × 720 camera on the OpenGL device (llvmpipe), each a blit
// through a GLSL material that inverts the colour, against the same pass drawn as one full-screen quad
// straight to OpenGL three times. The filter time includes the camera's temporaries, the ping-pong
// targets and the final copy's absence (the last filter writes the camera's target).

#include <benchmark/benchmark.h>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kEffectsBenchWidth = 1280;
const int kEffectsBenchHeight = 720;

const char kEffectsBenchInvert[] = R"(Shader "Bench/Invert" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLSL
varying vec2 xlv_UV;
#ifdef VERTEX
void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_UV = gl_MultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
void main() { gl_FragColor = vec4(1.0) - texture2D(_MainTex, xlv_UV); }
#endif
" } }
    }
  }
}
)";

struct EffectsBenchWorld
{
    Camera* camera = nullptr;
    Nerin::Material* invert = nullptr;
    RenderTexture* target = nullptr;
};

Nerin::Material* s_EffectsBenchMaterial = nullptr;

void EffectsBenchInvertFilter(Object*, RenderTexture* source, RenderTexture* destination)
{
    ImageFilters::Blit(source, destination, s_EffectsBenchMaterial, 0, true);
}

EffectsBenchWorld* GetEffectsBenchWorld()
{
    static EffectsBenchWorld* s_World = nullptr;
    static bool s_Tried = false;
    if (s_Tried)
        return s_World;
    s_Tried = true;
    static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule,     &kMeshModule,     &kCameraModule,
                                                   &kLightsModule,   &kRenderLoopsModule, &kRenderersModule};
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelWithMessageHandlers);
    SetGLContextBackend(kGLContextBackendEGL);
    GfxDeviceGL* device = CreateGLGfxDevice();
    if (device == nullptr)
        return nullptr;
    SetGfxDevice(device);
    int antiAlias = 0;
    GraphicsContextHandle context = MakeNewContext(kEffectsBenchWidth, kEffectsBenchHeight, 0, false, true, kDepthFormat24, &antiAlias, false);
    if (!context.IsValid())
        return nullptr;
    SetMainGraphicsContext(context);
    ActivateGraphicsContext(context, false, 0);
    Tintcraft::InitTintcraft();
    InitializeCameraGraphics();
    if (GetRenderBufferManagerPtr() == nullptr)
        RenderBufferManager::InitRenderBufferManager();
    GetRenderManager().SetWindowRect(Rectf(0, 0, float(kEffectsBenchWidth), float(kEffectsBenchHeight)));

    s_World = new EffectsBenchWorld();
    s_World->invert = Nerin::Material::CreateMaterial(kEffectsBenchInvert, 0);
    s_EffectsBenchMaterial = s_World->invert;
    RenderTexture* target = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kObjectCreateDefault));
    target->Reset();
    target->SetWidth(kEffectsBenchWidth);
    target->SetHeight(kEffectsBenchHeight);
    target->SetColorFormat(kRTFormatARGB32);
    target->SetDepthFormat(kDepthFormat24);
    target->AwakeFromLoad(kDefaultAwakeFromLoad);
    s_World->target = target;

    Nerin::GameObject* eye = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    s_World->camera = eye->QueryComponent<Camera>();
    s_World->camera->SetClearFlags(Camera::kSolidColor);
    s_World->camera->SetTargetTexture(target);
    for (int i = 0; i < 3; ++i)
    {
        ImageFilter filter;
        filter.component = AddComponentUnchecked(*eye, ClassID(Light), nullptr, nullptr);
        static_cast<Behaviour*>(filter.component)->SetEnabled(false);
        filter.callback = &EffectsBenchInvertFilter;
        s_World->camera->AddImageFilter(filter);
    }
    return s_World;
}

void BM_ThreeFullScreenFilters(benchmark::State& state)
{
    EffectsBenchWorld* world = GetEffectsBenchWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state)
    {
        world->camera->Cull();
        world->camera->Render(kCameraRenderBindTarget);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_ThreeFullScreenFilters)->Unit(benchmark::kMillisecond);

// The camera's frame without filters: the part of the filtered frame that is not the filters.
void BM_CameraFrameWithoutFilters(benchmark::State& state)
{
    EffectsBenchWorld* world = GetEffectsBenchWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Nerin::GameObject* go = CreateGameObject("Plain", "Transform", "Camera", nullptr);
    Camera* plain = go->QueryComponent<Camera>();
    plain->SetClearFlags(Camera::kSolidColor);
    plain->SetTargetTexture(world->target);
    for (auto _ : state)
    {
        plain->Cull();
        plain->Render(kCameraRenderBindTarget);
        glFinish();
    }
    DestroyObjectHighLevel(go, true);
}
BENCHMARK(BM_CameraFrameWithoutFilters)->Unit(benchmark::kMillisecond);

void BM_ThreeBareQuadsStraightToGL(benchmark::State& state)
{
    EffectsBenchWorld* world = GetEffectsBenchWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTexture* a = pool.GetTempBuffer(kEffectsBenchWidth, kEffectsBenchHeight, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    RenderTexture* b = pool.GetTempBuffer(kEffectsBenchWidth, kEffectsBenchHeight, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    RenderTexture::SetActive(a);
    RenderTexture::SetActive(b);
    static const Tintcraft::FastPropertyName s_MainTex("_MainTex");
    world->invert->SetTexture(s_MainTex, a);
    world->invert->SetPass(0, 0, false);
    LoadFullScreenOrthoMatrix(-1.0F, 100.0F, false);
    for (auto _ : state)
    {
        for (int i = 0; i < 3; ++i)
        {
            glBegin(GL_QUADS);
            glTexCoord2f(0, 0);
            glVertex3f(0, 0, 0.1F);
            glTexCoord2f(0, 1);
            glVertex3f(0, 1, 0.1F);
            glTexCoord2f(1, 1);
            glVertex3f(1, 1, 0.1F);
            glTexCoord2f(1, 0);
            glVertex3f(1, 0, 0.1F);
            glEnd();
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * 3);
    RenderTexture::SetActive(nullptr);
    pool.ReleaseTempBuffer(a);
    pool.ReleaseTempBuffer(b);
    GetGfxDevice().InvalidateState();
}
BENCHMARK(BM_ThreeBareQuadsStraightToGL)->Unit(benchmark::kMillisecond);
} // namespace

NERIN_BENCHMARK_MAIN()
