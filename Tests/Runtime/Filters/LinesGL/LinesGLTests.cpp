// A line and a trail on llvmpipe, before any render loop exists: a camera with a hand-set world-to-camera
// matrix made the current camera, a vertex-coloured material pass, then LineRenderer::Render and
// TrailRenderer::Render draw through the device's dynamic buffer; the pixels they cover and their
// colours match a numpy construction and projection of the two strips.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <cstdio>
#include <cstring>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/LineRenderersModule.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/Engine/TestGameObject.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kRenderersModule, &kLineRenderersModule},
                              EngineTestEnvironment::kWithMessageHandlers));

const char* const kVertexColorShader = "Shader \"VertexColored\" { SubShader { Pass { Cull Off ZWrite Off ZTest Always Lighting Off\n"
                                       "BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color } } } }";

template<class T>
void Append(std::vector<uint8_t>& out, const T* values, size_t count)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
    out.insert(out.end(), bytes, bytes + sizeof(T) * count);
}

std::vector<uint8_t> Project(const std::vector<uint8_t>& input)
{
    return RunPythonScript(std::string(NERIN_LINES_GL_TEST_SCRIPTS) + "/strips_projection.py", "", input);
}

void AppendStrip(std::vector<uint8_t>& input, float startWidth, float endWidth, const std::vector<ColorRGBA32>& colors,
                 const std::vector<Vector3f>& points)
{
    Append(input, &startWidth, 1);
    Append(input, &endWidth, 1);
    const int32_t colorCount = int32_t(colors.size());
    Append(input, &colorCount, 1);
    Append(input, colors.data(), colors.size());
    const int32_t count = int32_t(points.size());
    Append(input, &count, 1);
    Append(input, points.data(), points.size());
}

class LinesGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        Tintcraft::InitTintcraft();
        if (GetRenderManagerPtr() == nullptr)
            InitializeCameraGraphics();
    }
    void TearDown() override
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetCurrentCamera(nullptr);
        for (Nerin::GameObject* go : m_GameObjects)
            DestroyObjectHighLevel(go, true);
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        GLDeviceTest::TearDown();
    }
    Nerin::GameObject& Make(const char* name, const char* component)
    {
        Nerin::GameObject& go = MakeGameObject({ .name = name, .components = { component } });
        m_GameObjects.push_back(&go);
        return go;
    }

    std::vector<Nerin::GameObject*> m_GameObjects;
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(LinesGLTest, ALineAndATrailCoverWhatTheirProjectedStripsCover)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(kVertexColorShader);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    m_Assets.push_back(shader);
    ASSERT_TRUE(shader->IsSupported());
    Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 0);
    m_Assets.push_back(material);

    // An eye at (0, 1, -6) looking along +z, slightly down.
    Nerin::GameObject& eye = Make("Eye", "Camera");
    Camera& camera = *static_cast<Camera*>(eye.QueryComponentImplementation(ClassID(Camera)));
    Matrix4x4f placement, flip, view, projection;
    placement.SetTRInverse(Vector3f(0, 1, -6), EulerToQuaternion(Vector3f(0.15F, 0.0F, 0.0F)));
    flip.SetScale(Vector3f(1, 1, -1));
    view = flip * placement;
    camera.SetWorldToCameraMatrix(view);
    GetRenderManager().SetCurrentCamera(&camera);
    projection.SetPerspective(60.0F, 1.0F, 0.5F, 20.0F);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view.GetPtr());
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearAll, black, 1.0F, 0);

    // A bent red line in the local space of an object at (-1, 0, 0).
    Nerin::GameObject& lineObject = Make("Line", "LineRenderer");
    lineObject.QueryTransform()->SetPosition(Vector3f(-1, 0, 0));
    LineRenderer& line = *static_cast<LineRenderer*>(lineObject.QueryComponentImplementation(ClassID(LineRenderer)));
    const std::vector<Vector3f> linePoints = {{-1.5F, -1, 0}, {0, 1, 0.5F}, {1, -0.5F, 1}};
    line.SetUseWorldSpace(false);
    line.SetVertexCount(int(linePoints.size()));
    for (size_t i = 0; i < linePoints.size(); ++i)
        line.SetPosition(int(i), linePoints[i]);
    line.SetWidth(1.0F, 0.6F);
    line.SetColors(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(1, 0, 0, 1));

    // A green trail behind an object that moved along three points on the right.
    Nerin::GameObject& trailObject = Make("Trail", "TrailRenderer");
    TrailRenderer& trail = *static_cast<TrailRenderer*>(trailObject.QueryComponentImplementation(ClassID(TrailRenderer)));
    trail.SetStartWidth(1.2F);
    trail.SetEndWidth(0.8F);
    for (int s = 0; s < 5; ++s)
        trail.SetColor(s, ColorRGBA32(0, 255, 0, 255));
    const std::vector<Vector3f> path = {{1.5F, -1.5F, 0}, {2.0F, 0, 0.5F}, {1.5F, 1.5F, 0}};
    for (const Vector3f& p : path)
    {
        trailObject.QueryTransform()->SetPosition(p);
        RenderManager::UpdateAllRenderers();
    }
    ASSERT_EQ(3u, trail.GetTrailPositions().size());

    const ChannelAssigns* channels = material->SetPass(0);
    ASSERT_NE(nullptr, channels);
    line.Render(0, *channels);
    trail.Render(0, *channels);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    std::vector<uint8_t> input;
    Append(input, view.GetPtr(), 16);
    Append(input, projection.GetPtr(), 16);
    const int32_t strips = 2;
    Append(input, &strips, 1);
    std::vector<Vector3f> lineWorld;
    for (const Vector3f& p : linePoints)
        lineWorld.push_back(p + Vector3f(-1, 0, 0));
    AppendStrip(input, 1.0F, 0.6F, {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)}, lineWorld);
    AppendStrip(input, 1.2F, 0.8F, std::vector<ColorRGBA32>(5, ColorRGBA32(0, 255, 0, 255)), {path[2], path[1], path[0]});
    const std::vector<uint8_t> expected = Project(input);
    const size_t pixelCount = size_t(gltest::kSize) * gltest::kSize;
    ASSERT_EQ(pixelCount, expected.size());

    std::vector<uint8_t> pixels(pixelCount * 4);
    glReadPixels(0, 0, gltest::kSize, gltest::kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const uint8_t colors[3][4] = {{0, 0, 0, 0}, {255, 0, 0, 255}, {0, 255, 0, 255}};
    int checked[3] = {0, 0, 0}, wrong[3] = {0, 0, 0};
    for (size_t p = 0; p < pixelCount; ++p)
    {
        if (expected[p] > 2)
            continue;
        const int label = expected[p];
        ++checked[label];
        if (std::memcmp(&pixels[4 * p], colors[label], 4) != 0)
        {
            if (wrong[label]++ < 5)
                ADD_FAILURE() << "pixel " << p % gltest::kSize << "," << p / gltest::kSize << " expected label " << label << ", drawn "
                              << int(pixels[4 * p]) << " " << int(pixels[4 * p + 1]) << " " << int(pixels[4 * p + 2]) << " "
                              << int(pixels[4 * p + 3]);
        }
    }
    EXPECT_GT(checked[1], 20) << "the line covers pixels well inside its strip";
    EXPECT_GT(checked[2], 20) << "the trail covers pixels well inside its strip";
    EXPECT_GT(checked[0], 2000);
    EXPECT_EQ(0, wrong[0]);
    EXPECT_EQ(0, wrong[1]);
    EXPECT_EQ(0, wrong[2]);
}
