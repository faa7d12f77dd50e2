#include "Tests/Runtime/Camera/Shadows/ShadowTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneRenderer.h"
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
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/Engine/TestGameObject.h"
#include "Tools/SerializedFileWriter/Shaders/ShadowShaders.h"

namespace
{
const ::testing::Environment* const s_ShadowEnvironment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kPlayerModule, &kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kLightsModule, &kRenderersModule, &kShadowsModule},
                              EngineTestEnvironment::kWithMessageHandlers));
}

TestShadowCaster::TestShadowCaster(const AABB& bounds, int layer) : BaseRenderer(RendererType::Intermediate), m_Bounds(bounds), m_Layer(layer)
{
    m_CastShadows = true;
    m_TransformDirty = true;
    m_BoundsDirty = true;
    node.renderer = this;
    node.layer = uint32_t(layer);
}

void TestShadowCaster::UpdateTransformInfo()
{
    m_TransformInfo.worldMatrix.SetTranslate(m_Bounds.m_Center);
    m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), m_Bounds.m_Extent);
    m_TransformInfo.worldAABB = m_Bounds;
}

ShadowGLTest::ShadowGLTest() : GLSceneTest({ .renderSettings = false })
{
}

void ShadowGLTest::SetUp()
{
    GLSceneTest::SetUp();
    if (HasFatalFailure())
        return;
    QualitySettings::QualitySetting& level = Quality();
    level.shadows = 2;
    level.shadowDistance = 40.0F;
    level.shadowProjection = 0;
    level.shadowCascades = 1;
    level.shadowResolution = 3;
    m_Data = ShadowCameraData();
}

Nerin::GameObject& ShadowGLTest::MakeGameObject(const char* name, const Vector3f& position, const Quaternionf& rotation)
{
    return Keep(::MakeGameObject({ .name = name, .position = position, .rotation = rotation }));
}

Light& ShadowGLTest::MakeLight(LightType type, const Vector3f& position, const Quaternionf& rotation)
{
    Nerin::GameObject& go = MakeGameObject("Light", position, rotation);
    Light& light = *static_cast<Light*>(AddComponent(go, ClassID(Light), nullptr, nullptr));
    light.SetType(type);
    light.SetShadows(1);
    light.GetWritableShadowSettings().m_Bias = 0.0F;
    light.GetWritableShadowSettings().m_Resolution = 3;
    light.SetScreenRect(Rectf(0, 0, 1, 1));
    return light;
}

Camera& ShadowGLTest::MakeCamera(const Vector3f& position, const Quaternionf& rotation)
{
    Nerin::GameObject& go = MakeGameObject("Camera", position, rotation);
    Camera& camera = *static_cast<Camera*>(AddComponent(go, ClassID(Camera), nullptr, nullptr));
    camera.SetNear(0.5F);
    camera.SetFar(60.0F);
    camera.SetFov(60.0F);
    return camera;
}

Shader& ShadowGLTest::CasterShader()
{
    if (m_CasterShader == nullptr || Object::IDToPointerNoThreadCheck(m_CasterShader->GetInstanceID()) == nullptr)
        m_CasterShader = &MakeShader("Shader \"Test/Caster\" {\n  SubShader {\n    Pass { Lighting Off Color (1,1,1,1) }\n" +
                                     GetShadowPassesText() + "  }\n}\n");
    return *m_CasterShader;
}

Nerin::GameObject& ShadowGLTest::MakeQuadCaster(Nerin::Material& material, const Vector3f& position, const Quaternionf& rotation, float size)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    Keep(*mesh);
    const float h = size * 0.5F;
    const Vector3f positions[4] = {Vector3f(-h, -h, 0), Vector3f(h, -h, 0), Vector3f(h, h, 0), Vector3f(-h, h, 0)};
    const Vector3f normals[4] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(positions, 4);
    mesh->SetNormals(normals, 4);
    mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    Nerin::GameObject* go = CreateGameObject("Caster", "MeshFilter", "MeshRenderer", nullptr);
    Keep(*go);
    go->QueryTransform()->SetPosition(position);
    go->QueryTransform()->SetRotation(rotation);
    static_cast<MeshFilter*>(go->QueryComponentImplementation(ClassID(MeshFilter)))->SetSharedMesh(PPtr<Mesh>(mesh));
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(go->QueryComponentImplementation(ClassID(MeshRenderer)));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Nerin::Material>(&material), 0);
    return *go;
}

void ShadowGLTest::SetupCull(Camera& camera)
{
    // Renderers made since the last call join the scene, as before a frame is drawn.
    SceneRenderer::UpdateAllRenderersInternal();
    SetupShadowCullData(camera, camera.GetPosition(), m_Cull);
    m_Data = ShadowCameraData();
    m_Data.cullData = &m_Cull;
}

RenderTexture* ShadowGLTest::RenderMap(Light& light, const MinMaxAABB& receivers, Matrix4x4f matrices[4])
{
    IShadowMaps* shadows = GetIShadowMaps();
    EXPECT_NE(nullptr, shadows);
    if (shadows == nullptr)
        return nullptr;
    shadows->SetShadowsKeywords(light.GetType(), light.GetShadows(), false, false);
    return shadows->RenderShadowMaps(m_Data, receivers, true, light, matrices);
}

std::vector<float> ReadDepthTexture(RenderTexture& texture)
{
    RenderTexture::SetActive(&texture);
    std::vector<float> depths(size_t(texture.GetWidth()) * size_t(texture.GetHeight()));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, texture.GetWidth(), texture.GetHeight(), GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    return depths;
}

std::vector<uint8_t> ReadTarget(int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<std::string> RunShadowReference(const std::string& command, const std::string& input)
{
    PythonScriptRun run;
    run.Write("input.txt", input);
    EXPECT_TRUE(run.Run(NERIN_SHADOW_REFERENCE, command + " " + run.Argument("input.txt") + " " + run.Argument("output.txt")));
    return run.ReadLines("output.txt");
}

std::string MatrixText(const Matrix4x4f& m)
{
    std::ostringstream out;
    out.precision(9);
    for (int i = 0; i < 16; ++i)
        out << m.GetPtr()[i] << (i == 15 ? "" : " ");
    return out.str();
}
