// One lens flare drawn on llvmpipe with the built-in flare shader: its element's quad lies where numpy
// (effects_reference.py) projects it, white inside and black outside.

#include <cmath>
#include <sstream>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Effects/Flare.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/Effects/EffectsTestSupport.h"
#include "Tests/Support/GLDevice/GLTestDevice.h"
#include "Tools/SerializedFileWriter/Shaders/EffectShaders.h"

namespace
{
class FlareGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        Tintcraft::InitTintcraft();
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
        InitializeCameraGraphics();
        GetRenderManagerPtr()->SetWindowRect(Rectf(0, 0, float(gltest::kSize), float(gltest::kSize)));
        FlareManager::Get().Clear();
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(false);
    }
    void TearDown() override
    {
        for (int id : m_Objects)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
            {
                if (dynamic_cast<Nerin::GameObject*>(object) != nullptr)
                    DestroyObjectHighLevel(object, true);
                else
                    DestroySingleObject(object);
            }
        FlareManager::Get().Clear();
        SetFlareMaterialShader(nullptr);
        SetIsWorldPlaying(m_WasPlaying);
        Nerin::Scene::CleanupClass();
        RenderManager::CleanupClass();
        GLDeviceTest::TearDown();
    }
    void Track(Object& object) { m_Objects.push_back(object.GetInstanceID()); }

    std::vector<int> m_Objects;
    bool m_WasPlaying = true;
};
}

TEST_F(FlareGLTest, OneElementLiesWhereNumpyProjectsIt)
{
    if (device == nullptr)
        GTEST_SKIP() << "no GL device";
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(kFlareShaderSource);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    Track(*shader);
    ASSERT_TRUE(shader->IsSupported());
    SetFlareMaterialShader(shader);

    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    Track(*texture);
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    std::memset(texture->GetRawImageData(), 255, 16);
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->Apply(false, false);

    Flare* flare = CreateObjectFromCode<Flare>();
    Track(*flare);
    flare->Reset();
    flare->SetTexture(texture);
    flare->SetTextureLayout(2);
    flare->SetUseFog(false);
    Flare::FlareElement& element = flare->GetElements()[0];
    element.m_Position = 0.5F;
    element.m_Size = 20.0F;
    element.m_Zoom = false;
    element.m_Rotate = false;
    element.m_UseLightColor = false;
    element.m_Color = ColorRGBAf(1, 1, 1, 1);

    Nerin::GameObject* go = CreateGameObjectWithHideFlags("Camera", true, 0, "Transform", nullptr);
    Track(*go);
    Camera& camera = *static_cast<Camera*>(AddComponent(*go, ClassID(Camera), nullptr, nullptr));
    camera.SetNear(0.5F);
    camera.SetFar(100.0F);
    camera.SetFov(60.0F);
    GetRenderManagerPtr()->SetCurrentCamera(&camera);
    FlareManager::Get().AddCamera(&camera);
    const int handle = FlareManager::Get().AddFlare();
    // World (2, 1, 10) is camera space (2, 1, -10); the element sits halfway to the view centre.
    FlareManager::Get().UpdateFlare(handle, flare, Vector3f(2, 1, 10), false, 1.0F, ColorRGBAf(1, 1, 1, 1), 1, 0);

    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    device->SetViewport(0, 0, gltest::kSize, gltest::kSize);
    device->SetProjectionMatrix(camera.GetProjectionMatrix());
    FlareManager::Get().RenderFlares();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    std::ostringstream first;
    first << gltest::kSize << " 60 0.5 100";
    const std::vector<std::string> corners = RunEffectsReference("flare", {first.str(), "2 1 -10", "0.5 20 1"});
    ASSERT_EQ(4u, corners.size());
    float minX = 1e9F, minY = 1e9F, maxX = -1e9F, maxY = -1e9F;
    for (const std::string& line : corners)
    {
        std::istringstream in(line);
        float x, y;
        in >> x >> y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    ASSERT_GT(maxX - minX, 4.0F);
    int checked = 0;
    for (int y = 0; y < gltest::kSize; ++y)
        for (int x = 0; x < gltest::kSize; ++x)
        {
            const float cx = float(x) + 0.5F, cy = float(y) + 0.5F;
            const bool inside = cx > minX + 0.75F && cx < maxX - 0.75F && cy > minY + 0.75F && cy < maxY - 0.75F;
            const bool outside = cx < minX - 0.75F || cx > maxX + 0.75F || cy < minY - 0.75F || cy > maxY + 0.75F;
            if (!inside && !outside)
                continue;
            const gltest::Pixel p = gltest::ReadPixel(x, y);
            ASSERT_EQ(inside ? 255 : 0, p.r) << "pixel " << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, 3000);
}
