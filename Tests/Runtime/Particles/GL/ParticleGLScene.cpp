#include "Tests/Runtime/Particles/GL/ParticleGLScene.h"

#include <cstring>
#include <sstream>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Wind/WindModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/Engine/TestGameObject.h"

namespace
{
// The particle systems' module needs the terrain's (wind zones) beside the drawing ones.
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kRenderersModule, &kParticleSystemsModule, &kTerrainModule, &kWindModule},
    EngineTestEnvironment::kWithMessageHandlers));
} // namespace

void ParticleGLScene::SetUp()
{
    GLDeviceTest::SetUp();
    if (HasFatalFailure())
        return;
    Tintcraft::InitTintcraft();
    if (GetRenderManagerPtr() == nullptr)
        InitializeCameraGraphics();
    Nerin::GameObject& eye = MakeGameObject("Eye", "Camera");
    camera = static_cast<Camera*>(eye.QueryComponentImplementation(ClassID(Camera)));
    const Quaternionf turn = EulerToQuaternion(Vector3f(0.15F, 0.0F, 0.0F));
    eye.QueryComponent<Transform>()->SetPosition(Vector3f(0, 1, -6));
    eye.QueryComponent<Transform>()->SetRotation(turn);
    Matrix4x4f placement, flip;
    placement.SetTRInverse(Vector3f(0, 1, -6), turn);
    flip.SetScale(Vector3f(1, 1, -1));
    view = flip * placement;
    camera->SetWorldToCameraMatrix(view);
    GetRenderManager().SetCurrentCamera(camera);
    projection.SetPerspective(60.0F, 1.0F, 0.5F, 20.0F);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view.GetPtr());
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearAll, black, 1.0F, 0);
}

void ParticleGLScene::TearDown()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(nullptr);
    for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
        DestroyObjectHighLevel(*it, true);
    for (auto it = m_Assets.rbegin(); it != m_Assets.rend(); ++it)
        DestroySingleObject(*it);
    RenderManager::UpdateAllRenderers();
    GLDeviceTest::TearDown();
}

Nerin::GameObject& ParticleGLScene::MakeGameObject(const char* name, const char* component)
{
    Nerin::GameObject& go = ::MakeGameObject({ .name = name, .components = { component } });
    m_GameObjects.push_back(&go);
    return go;
}

Nerin::Material& ParticleGLScene::MakeMaterial(const char* shaderText)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(shaderText);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    m_Assets.push_back(shader);
    EXPECT_TRUE(shader->IsSupported()) << shaderText;
    Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 0);
    m_Assets.push_back(material);
    return *material;
}

Texture2D& ParticleGLScene::MakeTexture(int width, int height, const std::vector<uint8_t>& texels)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Assets.push_back(texture);
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
    std::memcpy(texture->GetRawImageData(), texels.data(), texels.size());
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->Apply(false, false);
    return *texture;
}

void ParticleGLScene::DrawAlone(BaseRenderer& renderer, Nerin::Material& material)
{
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearAll, black, 1.0F, 0);
    const ChannelAssigns* channels = material.SetPass(0);
    ASSERT_NE(channels, nullptr);
    renderer.Render(0, *channels);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

std::vector<uint8_t> ParticleGLScene::ReadTarget() const
{
    std::vector<uint8_t> pixels(size_t(gltest::kSize) * gltest::kSize * 4);
    glReadPixels(0, 0, gltest::kSize, gltest::kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::string ParticleGLScene::RunScript(const std::string& script, const std::string& arguments, const std::string& input) const
{
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(script, arguments, std::vector<uint8_t>(input.begin(), input.end())));
    return run.OutputText();
}

std::string ParticleGLScene::ProjectionLine() const
{
    std::ostringstream out;
    out.precision(9);
    out << "projection";
    for (int i = 0; i < 16; ++i)
        out << ' ' << projection.GetPtr()[i];
    out << '\n';
    return out.str();
}

std::string ParticleGLScene::RasterScript()
{
    return std::string(NERIN_PARTICLE_GL_TEST_SCRIPTS) + "/particle_raster.py";
}

void ParticleGLScene::ExpectTargetAsRasterised(const std::string& expectedText, int minCovered) const
{
    const std::vector<uint8_t> pixels = ReadTarget();
    std::istringstream expected(expectedText);
    int compared = 0, covered = 0, wrong = 0;
    for (int p = 0; p < gltest::kSize * gltest::kSize; ++p)
    {
        std::string first;
        ASSERT_TRUE(bool(expected >> first)) << "the rasteriser stopped at pixel " << p;
        if (first == "-")
            continue;
        int e[4] = {std::stoi(first), 0, 0, 0};
        expected >> e[1] >> e[2] >> e[3];
        ++compared;
        covered += (e[0] | e[1] | e[2] | e[3]) != 0 ? 1 : 0;
        for (int c = 0; c < 4; ++c)
            if (int(pixels[4 * size_t(p) + size_t(c)]) != e[c] && wrong++ < 5)
                ADD_FAILURE() << "pixel " << p % gltest::kSize << "," << p / gltest::kSize << " channel " << c << " drawn "
                              << int(pixels[4 * size_t(p) + size_t(c)]) << " expected " << e[c];
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(covered, minCovered) << "the quads cover pixels well inside them";
    EXPECT_GT(compared, 3000);
}
