// Pass set-up of an unchanged material on the OpenGL device, against the runtime shader's own
// application of the same pass with the material's sheet: the difference is the material layer's
// overhead (keyword scope, shader resolution, cache checks). The pass is a GLSL program reading a
// colour and a texture, as lit and unlit materials of the sample game do.

#include <benchmark/benchmark.h>

#include <cstring>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const char* const kShader = "Shader \"Bench/Textured\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                            "SubShader { Pass { Cull Off\n"
                            "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
                            "#ifdef VERTEX\n"
                            "varying vec2 uv;\n"
                            "void main() { gl_Position = gl_Vertex; uv = gl_MultiTexCoord0.xy; }\n"
                            "#endif\n"
                            "#ifdef FRAGMENT\n"
                            "uniform vec4 _Color;\n"
                            "uniform sampler2D _MainTex;\n"
                            "varying vec2 uv;\n"
                            "void main() { gl_FragColor = _Color * texture2D(_MainTex, uv); }\n"
                            "#endif\n"
                            "\" } } } } }";

struct World
{
    Nerin::Material* material = nullptr;
    Shader* shader = nullptr;
};

World* GetWorld()
{
    static World* s_World = nullptr;
    static bool s_Tried = false;
    if (s_Tried)
        return s_World;
    s_Tried = true;
    static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule};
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

    World* world = new World();
    world->shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    world->shader->Reset();
    world->shader->SetScriptDontDirty(kShader);
    world->shader->AwakeFromLoad(kDidLoadFromDisk);
    if (!world->shader->IsSupported())
        return nullptr;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    std::memset(texture->GetRawImageData(), 200, 64);
    texture->Apply(false, false);
    world->material = Nerin::Material::CreateMaterial(world->shader, 0);
    world->material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), texture);
    world->material->SetColor(Tintcraft::FastPropertyName("_Color"), ColorRGBAf(1, 0.5f, 0.25f, 1));
    s_World = world;
    return world;
}

void BM_MaterialSetPass(benchmark::State& state)
{
    World* world = GetWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context or shader");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(world->material->SetPass(0));
    glFinish();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaterialSetPass);

void BM_ShaderPassApplication(benchmark::State& state)
{
    World* world = GetWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context or shader");
        return;
    }
    Tintcraft::Pass* pass = world->shader->GetParsedShader()->GetSubShader(0).GetPass(0);
    const Tintcraft::PropertySheet* sheet = world->material->GetProperties();
    for (auto _ : state)
        benchmark::DoNotOptimize(pass->ApplyPass(sheet));
    glFinish();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShaderPassApplication);
}  // namespace

NERIN_BENCHMARK_MAIN()
