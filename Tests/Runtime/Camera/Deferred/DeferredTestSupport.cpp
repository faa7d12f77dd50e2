#include "Tests/Runtime/Camera/Deferred/DeferredTestSupport.h"

#include <map>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Effects/CameraEffectsModule.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Shadows/ShadowsModule.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const ::testing::Environment* const s_EffectsEnvironment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kPlayerModule, &kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kLightsModule, &kRenderersModule, &kShadowsModule,
     &kRenderLoopsModule, &kCameraEffectsModule},
    EngineTestEnvironment::kWithMessageHandlers));

const char kEffectsUnlitShader[] = R"(Shader "Test/EffectsUnlit" {
  Properties { _Color ("Color", Color) = (1,1,1,1) }
  SubShader { Pass { Lighting Off Cull Off Color [_Color] } }
}
)";
} // namespace

const char kEffectsBlitCopyShader[] = R"(Shader "Hidden/BlitCopy" {
  Properties { _MainTex ("Texture", 2D) = "white" {} }
  SubShader {
    Pass {
      ZTest Always Cull Off ZWrite Off
      Fog { Mode Off }
      SetTexture [_MainTex] { combine texture }
    }
  }
}
)";

Quaternionf EffectsAxisDegrees(const Vector3f& axis, float degrees)
{
    return AxisAngleToQuaternion(axis, degrees * 3.14159265358979F / 180.0F);
}

void EffectsGLTest::SetUp()
{
    GLDeviceTest::SetUp();
    if (HasFatalFailure())
        return;
    Tintcraft::InitTintcraft();
    if (GetRenderBufferManagerPtr() == nullptr)
        RenderBufferManager::InitRenderBufferManager();
    LightManager::CleanupClass();
    LightManager::InitializeClass();
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    InitializeCameraGraphics();
    GetRenderManagerPtr()->SetWindowRect(Rectf(0, 0, float(gltest::kSize), float(gltest::kSize)));
    m_Quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings), 0, kMemBaseObject, kObjectCreateDefault));
    m_Quality->Reset();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
    Quality().shadows = 0;
    Quality().antiAliasing = 0;
    Quality().pixelLightCount = 8;
    m_RenderSettings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings), 0, kMemBaseObject, kObjectCreateDefault));
    m_RenderSettings->Reset();
    SetManagerPtrInContext(ManagerContext::kRenderSettings, m_RenderSettings);
    m_ScriptMapper = Object::Produce(ClassID(ScriptMapper), 0, kMemBaseObject, kObjectCreateDefault);
    SetManagerPtrInContext(ManagerContext::kScriptMapper, m_ScriptMapper);
}

void EffectsGLTest::TearDown()
{
    RenderTexture::SetActive(nullptr);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(nullptr);
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::IDToPointerNoThreadCheck(*it))
        {
            if (dynamic_cast<Nerin::GameObject*>(object) != nullptr)
                DestroyObjectHighLevel(object, true);
            else
                DestroySingleObject(object);
        }
    m_Objects.clear();
    m_UnlitShader = nullptr;
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    DestroySingleObject(m_ScriptMapper);
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    DestroySingleObject(m_RenderSettings);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(m_Quality);
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->Cleanup();
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    LightManager::CleanupClass();
    GLDeviceTest::TearDown();
}

void EffectsGLTest::Keep(Object& object)
{
    m_Objects.push_back(object.GetInstanceID());
}

QualitySettings::QualitySetting& EffectsGLTest::Quality()
{
    return m_Quality->m_QualitySettings[size_t(m_Quality->GetCurrentIndex())];
}

Nerin::GameObject& EffectsGLTest::MakeGameObject(const char* name, const Vector3f& position, const Quaternionf& rotation)
{
    Nerin::GameObject* go = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
    go->QueryTransform()->SetPosition(position);
    go->QueryTransform()->SetRotation(rotation);
    Keep(*go);
    return *go;
}

Light& EffectsGLTest::MakeLight(LightType type, const Vector3f& position, const Quaternionf& rotation, const ColorRGBAf& color, float intensity)
{
    Nerin::GameObject& go = MakeGameObject("Light", position, rotation);
    Light& light = *static_cast<Light*>(AddComponent(go, ClassID(Light), nullptr, nullptr));
    light.SetType(type);
    light.SetColor(color);
    light.SetIntensity(intensity);
    light.SetShadows(0);
    return light;
}

RenderTexture& EffectsGLTest::MakeRenderTexture(int width, int height, RenderTextureFormat format, DepthBufferFormat depth, TextureDimension dimension)
{
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture), 0, kMemBaseObject, kObjectCreateDefault));
    texture->Reset();
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(depth);
    texture->SetDimension(dimension);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    Keep(*texture);
    return *texture;
}

Camera& EffectsGLTest::MakeCamera(const Vector3f& position, const Quaternionf& rotation, const ColorRGBAf& background, int size)
{
    Nerin::GameObject& go = MakeGameObject("Camera", position, rotation);
    Camera& camera = *static_cast<Camera*>(AddComponent(go, ClassID(Camera), nullptr, nullptr));
    camera.SetNear(0.5F);
    camera.SetFar(60.0F);
    camera.SetFov(60.0F);
    camera.SetClearFlags(Camera::kSolidColor);
    camera.SetBackgroundColor(background);
    camera.SetTargetTexture(&MakeRenderTexture(size, size, kRTFormatARGB32, kDepthFormat24));
    return camera;
}

Shader& EffectsGLTest::MakeShader(const std::string& text)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(text.c_str());
    shader->AwakeFromLoad(kDidLoadFromDisk);
    Keep(*shader);
    static_cast<ScriptMapper*>(m_ScriptMapper)->AddShader(*shader);
    return *shader;
}

Nerin::Material& EffectsGLTest::MakeMaterial(Shader& shader)
{
    Nerin::Material* material = Nerin::Material::CreateMaterial(&shader, 0);
    Keep(*material);
    return *material;
}

Nerin::Material& EffectsGLTest::MakeUnlitMaterial(const ColorRGBAf& color)
{
    if (m_UnlitShader == nullptr)
        m_UnlitShader = &MakeShader(kEffectsUnlitShader);
    Nerin::Material& material = MakeMaterial(*m_UnlitShader);
    static const Tintcraft::FastPropertyName s_Color("_Color");
    material.SetColor(s_Color, color);
    return material;
}

Shader& EffectsGLTest::RegisterBuiltinShader(const std::string& text)
{
    static std::map<std::string, int> s_Builtins;
    Shader* shader = dynamic_cast<Shader*>(Object::IDToPointerNoThreadCheck(s_Builtins[text]));
    if (shader == nullptr)
    {
        shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
        shader->Reset();
        shader->SetScriptDontDirty(text.c_str());
        shader->AwakeFromLoad(kDidLoadFromDisk);
        shader->SetHideFlags(13);
        s_Builtins[text] = shader->GetInstanceID();
    }
    static_cast<ScriptMapper*>(m_ScriptMapper)->AddShader(*shader);
    return *shader;
}

void EffectsGLTest::RegisterBlitCopy()
{
    RegisterBuiltinShader(kEffectsBlitCopyShader);
}

Nerin::GameObject& EffectsGLTest::MakeQuad(Nerin::Material& material, const Vector3f& position, const Quaternionf& rotation, float size)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    Keep(*mesh);
    const float h = size * 0.5F;
    const Vector3f positions[4] = {Vector3f(-h, -h, 0), Vector3f(h, -h, 0), Vector3f(h, h, 0), Vector3f(-h, h, 0)};
    const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    const uint16_t triangles[6] = {0, 2, 1, 0, 3, 2};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    Nerin::GameObject* go = CreateGameObject("Quad", "MeshFilter", "MeshRenderer", nullptr);
    Keep(*go);
    go->QueryTransform()->SetPosition(position);
    go->QueryTransform()->SetRotation(rotation);
    static_cast<MeshFilter*>(go->QueryComponentImplementation(ClassID(MeshFilter)))->SetSharedMesh(PPtr<Mesh>(mesh));
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(go->QueryComponentImplementation(ClassID(MeshRenderer)));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Nerin::Material>(&material), 0);
    return *go;
}

std::vector<uint8_t> ReadPixels(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<uint8_t> ReadRenderTexture(RenderTexture& texture)
{
    RenderTexture::SetActive(&texture);
    return ReadPixels(texture.GetWidth(), texture.GetHeight());
}

ColorRGBA32 PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
{
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return ColorRGBA32(p[0], p[1], p[2], p[3]);
}
