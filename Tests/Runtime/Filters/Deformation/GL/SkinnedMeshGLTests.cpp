// A skinned bar on llvmpipe: two bones, the second turned by 90 degrees, skinned when first drawn and
// drawn flat white through the OpenGL device; the pixels read back cover what a numpy skinning and
// projection of the same bar predicts.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <cstdio>
#include <cstring>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Filters/Deformation/DeformationModule.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/RenderersModule.h"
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
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kRenderersModule, &kDeformationModule},
    EngineTestEnvironment::kWithMessageHandlers));

const char* const kFlatShader = "Shader \"FlatWhite\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off Lighting Off\n"
                                "Color (1,1,1,1) } } }";

template<class T>
void Append(std::vector<uint8_t>& out, const T* values, size_t count)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
    out.insert(out.end(), bytes, bytes + sizeof(T) * count);
}

std::vector<uint8_t> Predict(const std::vector<uint8_t>& input)
{
    return RunPythonScript(std::string(NERIN_SKINNING_GL_TEST_SCRIPTS) + "/bent_bar_projection.py", "", input);
}

class SkinnedMeshGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        Tintcraft::InitTintcraft();
    }
    void TearDown() override
    {
        for (Nerin::GameObject* go : m_GameObjects)
            DestroyObjectHighLevel(go, true);
        for (Object* object : m_Assets)
            DestroySingleObject(object);
        GLDeviceTest::TearDown();
    }
    Nerin::GameObject& Make(const char* name, const char* component, const Vector3f& position, Transform* parent)
    {
        Nerin::GameObject& go = MakeGameObject({ .name = name, .position = position, .parent = parent, .components = { component } });
        if (parent == nullptr)
            m_GameObjects.push_back(&go);
        return go;
    }

    std::vector<Nerin::GameObject*> m_GameObjects;
    std::vector<Object*> m_Assets;
};
} // namespace

TEST_F(SkinnedMeshGLTest, ABarBentByItsBonesIsDrawnAsNumpyPredicts)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(kFlatShader);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    m_Assets.push_back(shader);
    ASSERT_TRUE(shader->IsSupported());
    Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 0);
    m_Assets.push_back(material);

    const Vector3f origin(0.4F, -0.6F, 0.0F);
    Nerin::GameObject& owner = Make("Bar", "SkinnedMeshRenderer", origin, nullptr);
    Transform* bone0 = Make("Bone0", "Transform", origin, nullptr).QueryTransform();
    Transform* bone1 = Make("Bone1", "Transform", origin + Vector3f(0, 1, 0), bone0).QueryTransform();

    // A bar 0.5 across from 0 to 2 along y, rings every quarter unit, weights blending around y = 1.
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    m_Assets.push_back(mesh);
    std::vector<Vector3f> positions, normals;
    std::vector<BoneInfluence> skin;
    const float corners[4][2] = {{-0.25F, -0.25F}, {0.25F, -0.25F}, {0.25F, 0.25F}, {-0.25F, 0.25F}};
    const int rings = 9;
    for (int r = 0; r < rings; ++r)
    {
        const float y = 0.25F * float(r);
        for (const auto& c : corners)
        {
            positions.push_back(Vector3f(c[0], y, c[1]));
            normals.push_back(Normalize(Vector3f(c[0], 0, c[1])));
            BoneInfluence influence;
            const float t = std::clamp((y - 0.75F) / 0.5F, 0.0F, 1.0F);
            influence.boneIndex[0] = 0;
            influence.boneIndex[1] = 1;
            influence.weight[0] = 1.0F - t;
            influence.weight[1] = t;
            skin.push_back(influence);
        }
    }
    std::vector<uint16_t> triangles;
    for (int r = 0; r + 1 < rings; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const uint16_t a = uint16_t(4 * r + c), b = uint16_t(4 * r + (c + 1) % 4);
            const uint16_t quad[6] = {a, uint16_t(a + 4), uint16_t(b + 4), a, uint16_t(b + 4), b};
            triangles.insert(triangles.end(), quad, quad + 6);
        }
    mesh->SetVertices(positions.data(), int(positions.size()));
    mesh->SetNormals(normals.data(), int(normals.size()));
    mesh->SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
    mesh->SetBoneWeights(skin.data(), int(skin.size()));
    const Matrix4x4f ownerToWorld = owner.QueryTransform()->GetLocalToWorldMatrix();
    const Matrix4x4f bindPoses[2] = {bone0->GetWorldToLocalMatrix() * ownerToWorld, bone1->GetWorldToLocalMatrix() * ownerToWorld};
    mesh->SetBindposes(bindPoses, 2);

    SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(owner.QueryComponentImplementation(ClassID(SkinnedMeshRenderer)));
    SkinnedMeshRenderer::BoneArray bones;
    bones.push_back(PPtr<Transform>(bone0));
    bones.push_back(PPtr<Transform>(bone1));
    renderer.SetQuality(4);
    renderer.Setup(mesh, bones);
    bone1->SetLocalEulerAngles(Vector3f(0, 0, 90));

    Matrix4x4f view, projection;
    view.SetScale(Vector3f(1, 1, -1));
    projection.SetOrtho(-1.5F, 1.5F, -1.5F, 1.5F, -10.0F, 10.0F);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view.GetPtr());
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearAll, black, 1.0F, 0);
    const ChannelAssigns* channels = material->SetPass(0);
    ASSERT_NE(nullptr, channels);
    const TransformInfo& info = renderer.GetTransformInfo();
    SetupObjectMatrix(info.worldMatrix, info.transformType);
    renderer.Render(0, *channels);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    ASSERT_NE(nullptr, renderer.GetVBO()) << "skinned at its first draw";

    std::vector<uint8_t> input;
    const Matrix4x4f toClip = projection * view;
    const Matrix4x4f rootInverse = owner.QueryTransform()->GetWorldToLocalMatrixNoScale();
    Append(input, &toClip, 1);
    Append(input, &info.worldMatrix, 1);
    Append(input, &rootInverse, 1);
    const int32_t n = int32_t(positions.size());
    Append(input, &n, 1);
    Append(input, positions.data(), positions.size());
    Append(input, skin.data(), skin.size());
    const int32_t boneCount = 2;
    Append(input, &boneCount, 1);
    Append(input, bindPoses, 2);
    const Matrix4x4f boneWorld[2] = {bone0->GetLocalToWorldMatrix(), bone1->GetLocalToWorldMatrix()};
    Append(input, boneWorld, 2);
    const int32_t indexCount = int32_t(triangles.size());
    Append(input, &indexCount, 1);
    Append(input, triangles.data(), triangles.size());
    const std::vector<uint8_t> expected = Predict(input);
    const size_t count = size_t(gltest::kSize) * gltest::kSize;
    ASSERT_EQ(count, expected.size());

    std::vector<uint8_t> pixels(count * 4);
    glReadPixels(0, 0, gltest::kSize, gltest::kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int inside = 0, wrongInside = 0, wrongOutside = 0;
    for (size_t p = 0; p < count; ++p)
    {
        const bool white = pixels[4 * p] > 200 && pixels[4 * p + 1] > 200 && pixels[4 * p + 2] > 200;
        const bool black = pixels[4 * p] == 0 && pixels[4 * p + 1] == 0 && pixels[4 * p + 2] == 0;
        if (expected[p] == 1)
        {
            ++inside;
            wrongInside += white ? 0 : 1;
        }
        else if (expected[p] == 0)
            wrongOutside += black ? 0 : 1;
    }
    EXPECT_GT(inside, 150) << "the bent bar covers a good part of the target";
    EXPECT_EQ(0, wrongInside);
    EXPECT_EQ(0, wrongOutside);
    // The bend shows: an unbent bar covers only x from 0.15 to 0.65 (pixels 35 to 46); the bent half
    // reaches left of pixel 30, and is drawn there.
    int leftOfTheStraightBar = 0;
    for (size_t p = 0; p < count; ++p)
        if (expected[p] == 1 && int(p % size_t(gltest::kSize)) < 30)
        {
            ++leftOfTheStraightBar;
            EXPECT_GT(pixels[4 * p], 200) << "pixel " << p;
        }
    EXPECT_GT(leftOfTheStraightBar, 40);
}
