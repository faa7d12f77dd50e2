// A directional light's shadow map with four cascades over 2,000 small mesh casters on llvmpipe: the
// whole RenderShadowMaps call (caster cull, fitting, sorting, pass set-up, batched draws), against the
// same cube drawn 2,000 times into each of four 128 × 128 tiles of a depth map straight through OpenGL
// (one matrix load and one indexed draw each). Both report casters of one map per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Camera/Shadows/ShadowsModule.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Interfaces/IShadowMaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tools/SerializedFileWriter/Shaders/ShadowShaders.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kCasterCount = 2000;

// A unit cube: 8 corners, 12 triangles.
const Vector3f kCubeCorners[8] = {Vector3f(-0.5F, -0.5F, -0.5F), Vector3f(0.5F, -0.5F, -0.5F), Vector3f(0.5F, 0.5F, -0.5F),
                                  Vector3f(-0.5F, 0.5F, -0.5F),  Vector3f(-0.5F, -0.5F, 0.5F), Vector3f(0.5F, -0.5F, 0.5F),
                                  Vector3f(0.5F, 0.5F, 0.5F),    Vector3f(-0.5F, 0.5F, 0.5F)};
const uint16_t kCubeTriangles[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};

Vector3f CasterPosition(int i)
{
    // A 50 × 40 field in front of the camera.
    return Vector3f(float(i % 50) * 1.5F - 37.0F, 0.5F, float(i / 50) * 1.5F + 2.0F);
}

struct ShadowWorld
{
    Camera* camera = nullptr;
    Light* light = nullptr;
    ShadowCullData cull;
};

ShadowWorld* GetShadowWorld()
{
    static ShadowWorld* s_World = nullptr;
    static bool s_Tried = false;
    if (s_Tried)
        return s_World;
    s_Tried = true;
    static const EngineModule* const kModules[] = {&kPlayerModule, &kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule,
                                                   &kLightsModule, &kRenderersModule, &kShadowsModule};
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
    device->SetViewport(0, 0, 64, 64);
    Tintcraft::InitTintcraft();
    RenderBufferManager::InitRenderBufferManager();
    LightManager::InitializeClass();
    InitializeCameraGraphics();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 64, 64));

    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings), 0, kMemBaseObject, kObjectCreateDefault));
    quality->Reset();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    QualitySettings::QualitySetting& level = quality->m_QualitySettings[size_t(quality->GetCurrentIndex())];
    level.shadows = 1;
    level.shadowDistance = 100.0F;
    level.shadowProjection = 1;
    level.shadowCascades = 4;
    level.shadowResolution = 3;

    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    const std::string text = "Shader \"Bench/Caster\" {\n  SubShader {\n    Pass { Lighting Off }\n" + GetShadowPassesText() + "  }\n}\n";
    shader->SetScriptDontDirty(text.c_str());
    shader->AwakeFromLoad(kDidLoadFromDisk);
    if (!shader->IsSupported())
        return nullptr;
    Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 0);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(kCubeCorners, 8);
    mesh->SetIndices(kCubeTriangles, 36, 0, kPrimitiveTriangles);
    for (int i = 0; i < kCasterCount; ++i)
    {
        Nerin::GameObject* go = CreateGameObject("Caster", "MeshFilter", "MeshRenderer", nullptr);
        go->QueryTransform()->SetPosition(CasterPosition(i));
        static_cast<MeshFilter*>(go->QueryComponentImplementation(ClassID(MeshFilter)))->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer& renderer = *static_cast<MeshRenderer*>(go->QueryComponentImplementation(ClassID(MeshRenderer)));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Nerin::Material>(material), 0);
    }
    SceneRenderer::UpdateAllRenderersInternal();

    ShadowWorld* world = new ShadowWorld();
    Nerin::GameObject* cameraObject = CreateGameObject("Camera", "Camera", nullptr);
    cameraObject->QueryTransform()->SetPosition(Vector3f(0, 12, -20));
    cameraObject->QueryTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.45F));
    world->camera = static_cast<Camera*>(cameraObject->QueryComponentImplementation(ClassID(Camera)));
    world->camera->SetFar(120.0F);
    Nerin::GameObject* lightObject = CreateGameObject("Light", "Light", nullptr);
    lightObject->QueryTransform()->SetRotation(AxisAngleToQuaternion(Normalize(Vector3f(1, 0.3F, 0)), 0.9F));
    world->light = static_cast<Light*>(lightObject->QueryComponentImplementation(ClassID(Light)));
    world->light->SetType(kLightDirectional);
    world->light->SetShadows(1);
    world->light->GetWritableShadowSettings().m_Resolution = 3;
    SetupShadowCullData(*world->camera, world->camera->GetPosition(), world->cull);
    s_World = world;
    return world;
}

void BM_ShadowMapFourCascades(benchmark::State& state)
{
    ShadowWorld* world = GetShadowWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context or caster shader");
        return;
    }
    IShadowMaps& shadows = *GetIShadowMaps();
    const MinMaxAABB receivers(Vector3f(-40, -1, 0), Vector3f(40, 1, 65));
    for (auto _ : state)
    {
        ShadowCameraData data;
        data.cullData = &world->cull;
        Matrix4x4f matrices[4];
        shadows.SetShadowsKeywords(kLightDirectional, 1, false, false);
        RenderTexture* map = shadows.RenderShadowMaps(data, receivers, true, *world->light, matrices);
        if (map == nullptr)
        {
            state.SkipWithError("no shadow map");
            return;
        }
        glFinish();
        GetRenderBufferManager().ReleaseTempBuffer(map);
    }
    state.counters["casters"] = benchmark::Counter(double(kCasterCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShadowMapFourCascades)->Unit(benchmark::kMillisecond);

void BM_StraightGLFourTiles(benchmark::State& state)
{
    if (GetShadowWorld() == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GetGfxDevice().InvalidateState();
    GLuint depth = 0, framebuffer = 0;
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 256, 256, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    NERINGL_glGenFramebuffersEXT(1, &framebuffer);
    NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depth, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vector3f), kCubeCorners);
    Matrix4x4f projection, view;
    projection.SetOrtho(-20, 20, -20, 20, 0.1F, 100.0F);
    view.SetTRInverse(Vector3f(0, 40, -20), AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.2F));
    for (auto _ : state)
    {
        glClear(GL_DEPTH_BUFFER_BIT);
        for (int tile = 0; tile < 4; ++tile)
        {
            glViewport((tile % 2) * 128, (tile / 2) * 128, 128, 128);
            glMatrixMode(GL_PROJECTION);
            glLoadMatrixf(projection.GetPtr());
            glMatrixMode(GL_MODELVIEW);
            for (int i = 0; i < kCasterCount; ++i)
            {
                Matrix4x4f world;
                world.SetTranslate(CasterPosition(i));
                const Matrix4x4f modelView = view * world;
                glLoadMatrixf(modelView.GetPtr());
                glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, kCubeTriangles);
            }
        }
        glFinish();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    NERINGL_glDeleteFramebuffersEXT(1, &framebuffer);
    glDeleteTextures(1, &depth);
    GetGfxDevice().InvalidateState();
    state.counters["casters"] = benchmark::Counter(double(kCasterCount) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StraightGLFourTiles)->Unit(benchmark::kMillisecond);
} // namespace

NERIN_BENCHMARK_MAIN()
