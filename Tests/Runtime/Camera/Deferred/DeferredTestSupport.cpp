#include "Tests/Runtime/Camera/Deferred/DeferredTestSupport.h"

#include <map>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Effects/CameraEffectsModule.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Shadows/ShadowsModule.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/TestGameObject.h"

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
    GLSceneTest::SetUp();
    if (HasFatalFailure())
        return;
    Quality().shadows = 0;
    Quality().antiAliasing = 0;
    Quality().pixelLightCount = 8;
}

void EffectsGLTest::TearDown()
{
    m_UnlitShader = nullptr;
    GLSceneTest::TearDown();
}

Nerin::GameObject& EffectsGLTest::MakeGameObject(const char* name, const Vector3f& position, const Quaternionf& rotation)
{
    Nerin::GameObject& go = ::MakeGameObject({ .name = name, .position = position, .rotation = rotation });
    Keep(go);
    return go;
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
    m_ScriptMapper->AddShader(*shader);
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
