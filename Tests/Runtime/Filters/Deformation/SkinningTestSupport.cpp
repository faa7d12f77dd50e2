#include "Tests/Runtime/Filters/Deformation/SkinningTestSupport.h"

#include <cstdio>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Deformation/DeformationModule.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/Engine/TestGameObject.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kRenderersModule, &kDeformationModule},
    EngineTestEnvironment::kWithMessageHandlers));
}

void SkinningRecordingDevice::BeginSkinning(int count)
{
    Record("BeginSkinning " + std::to_string(count));
    RecordingGfxDevice::BeginSkinning(count);
}

bool SkinningRecordingDevice::SkinMesh(const SkinMeshInfo& skin, VBO* vbo)
{
    Record("SkinMesh " + std::to_string(skin.vertexCount) + (vbo != nullptr ? " vbo" : " cpu"));
    return RecordingGfxDevice::SkinMesh(skin, vbo);
}

void SkinningRecordingDevice::EndSkinning()
{
    Record("EndSkinning");
    RecordingGfxDevice::EndSkinning();
}

uint32_t SkinningRecordingDevice::InsertCPUFence()
{
    ++m_Fence;
    Record("InsertCPUFence " + std::to_string(m_Fence));
    return m_Fence;
}

void SkinningTest::SetUp()
{
    SetGfxDevice(&device);
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    InitializeCameraGraphics();
}

void SkinningTest::TearDown()
{
    for (int id : m_Objects)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
        {
            if (object->IsDerivedFrom(ClassID(GameObject)))
                DestroyObjectHighLevel(object, true);
            else
                DestroySingleObject(object);
        }
    m_Objects.clear();
    RenderManager::UpdateAllRenderers();
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    SetGfxDevice(nullptr);
}

Nerin::GameObject& SkinningTest::MakeGameObject(const char* name, const Vector3f& position, Transform* parent, bool active)
{
    Nerin::GameObject& go = ::MakeGameObject({ .name = name, .position = position, .parent = parent, .active = active });
    Track(go);
    return go;
}

SkinnedMeshRenderer& SkinningTest::MakeSkinnedRenderer(const char* name, Mesh* mesh, const std::vector<Transform*>& bones, int quality)
{
    Nerin::GameObject& go = MakeGameObject(name);
    std::string error;
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(go, ClassID(SkinnedMeshRenderer), nullptr, &error));
    EXPECT_NE(nullptr, renderer) << error;
    SkinnedMeshRenderer::BoneArray list;
    for (Transform* bone : bones)
        list.push_back(PPtr<Transform>(bone));
    renderer->SetQuality(quality);
    renderer->Setup(mesh, list);
    return *renderer;
}

Mesh& SkinningTest::MakeBar(int boneCount, std::vector<Transform*>& bones, const Vector3f& base)
{
    bones.clear();
    Transform* parent = nullptr;
    for (int b = 0; b < boneCount; ++b)
    {
        const std::string name = "Bone" + std::to_string(b);
        Nerin::GameObject& go = MakeGameObject(name.c_str(), base + Vector3f(0, float(b), 0), parent);
        parent = go.QueryTransform();
        bones.push_back(parent);
    }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    Track(*mesh);
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs;
    std::vector<BoneInfluence> skin;
    const int rings = 2 * boneCount + 1;
    const float corners[4][2] = {{-0.25F, -0.25F}, {0.25F, -0.25F}, {0.25F, 0.25F}, {-0.25F, 0.25F}};
    for (int r = 0; r < rings; ++r)
    {
        const float y = 0.5F * float(r);
        for (int c = 0; c < 4; ++c)
        {
            positions.push_back(base + Vector3f(corners[c][0], y, corners[c][1]));
            normals.push_back(Normalize(Vector3f(corners[c][0], 0, corners[c][1])));
            tangents.push_back(Vector4f(0, 1, 0, c % 2 == 0 ? 1.0F : -1.0F));
            uvs.push_back(Vector2f(float(c) / 4.0F, y));
            BoneInfluence influence;
            const int below = std::min(int(y), boneCount - 1);
            const int above = std::min(below + 1, boneCount - 1);
            const float t = std::min(y - float(below), 1.0F);
            influence.boneIndex[0] = below;
            influence.boneIndex[1] = above;
            influence.weight[0] = above == below ? 1.0F : 1.0F - t;
            influence.weight[1] = above == below ? 0.0F : t;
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
    mesh->SetTangents(tangents.data(), int(tangents.size()));
    mesh->SetUv(0, uvs.data(), int(uvs.size()));
    mesh->SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
    mesh->SetBoneWeights(skin.data(), int(skin.size()));
    std::vector<Matrix4x4f> bindPoses;
    for (Transform* bone : bones)
        bindPoses.push_back(bone->GetWorldToLocalMatrix());
    mesh->SetBindposes(bindPoses.data(), int(bindPoses.size()));
    return *mesh;
}

std::vector<uint8_t> RunSkinningScript(const std::string& script, const std::string& arguments, const std::vector<uint8_t>& input)
{
    return RunPythonScript(std::string(NERIN_SKINNING_TEST_SCRIPTS) + "/" + script, arguments, input);
}

std::vector<uint8_t> SkinnedStream(SkinnedMeshRenderer& renderer)
{
    std::vector<uint8_t> out;
    VBO* vbo = renderer.GetVBO();
    if (vbo == nullptr)
        return out;
    VertexStreamData stream;
    if (!vbo->MapVertexStream(stream, 0))
        return out;
    out.assign(stream.buffer, stream.buffer + size_t(stream.stride) * stream.vertexCount);
    vbo->UnmapVertexStream(0);
    return out;
}
