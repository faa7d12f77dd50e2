// The skinned renderer as a component: its stored layout against a python script (both byte orders and
// the old "m_LodMesh" name), the active-list rules, the mesh messages, the weight accessors, and its
// bounds against numpy.

#include <cmath>
#include <cstring>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Filters/Deformation/SkinningTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
std::string Ids(const std::vector<int>& ids)
{
    if (ids.empty())
        return "-";
    std::string out;
    for (int id : ids)
        out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

// World and local bounds of the renderer against bounds_reference.py for its mesh, bones and root.
void ExpectBoundsMatchNumpy(SkinnedMeshRenderer& renderer, int mode, const std::vector<Transform*>& bones)
{
    Transform& root = *renderer.GetActualRootBone();
    std::vector<uint8_t> input;
    Vector3f position;
    Quaternionf rotation;
    const int32_t header[2] = {mode, int32_t(root.GetPositionAndRotationWithTransformType(position, rotation))};
    AppendBytes(input, header, 2);
    const Matrix4x4f rootMatrix = root.GetLocalToWorldMatrix();
    AppendBytes(input, &rootMatrix, 1);
    AppendBytes(input, &position, 1);
    AppendBytes(input, &rotation, 1);
    Mesh& mesh = *renderer.GetCachedMesh();
    const int32_t n = mesh.GetVertexCount();
    std::vector<Vector3f> positions(static_cast<size_t>(n));
    mesh.ExtractVertexArray(positions.data());
    AppendBytes(input, &n, 1);
    AppendBytes(input, positions.data(), positions.size());
    AppendBytes(input, mesh.GetBoneWeights().data(), mesh.GetBoneWeights().size());
    const int32_t boneCount = int32_t(bones.size());
    AppendBytes(input, &boneCount, 1);
    AppendBytes(input, mesh.GetBindposes().data(), mesh.GetBindposes().size());
    for (Transform* bone : bones)
    {
        const Matrix4x4f world = bone->GetLocalToWorldMatrix();
        AppendBytes(input, &world, 1);
    }
    const std::vector<uint8_t> output = RunSkinningScript("bounds_reference.py", "", input);
    ASSERT_EQ(12 * sizeof(float), output.size());
    const float* expected = reinterpret_cast<const float*>(output.data());
    AABB world, local;
    renderer.GetWorldAABB(world);
    renderer.GetLocalAABB(local);
    const Vector3f got[4] = {world.GetMin(), world.GetMax(), local.GetMin(), local.GetMax()};
    const char* names[4] = {"world minimum", "world maximum", "local minimum", "local maximum"};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(expected[3 * c + k], got[c][k], 2e-4F) << names[c] << " " << k;
}
} // namespace

TEST_F(SkinningTest, TheStoredLayoutMatchesTheScriptInBothByteOrders)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(2, bones);
    SkinnedMeshRenderer& renderer = MakeSkinnedRenderer("Stored", &mesh, bones, 2);
    renderer.SetUpdateWhenOffscreen(true);
    renderer.SetRootBone(PPtr<Transform>(bones[1]));
    renderer.SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    const std::vector<int> boneIDs = {bones[0]->GetInstanceID(), bones[1]->GetInstanceID()};
    // The game object slot names the reading renderer's own, so that each stays on its game object.
    auto script = [&](const char* order, const SkinnedMeshRenderer& owner) {
        const std::string arguments = std::string(order) + " " + std::to_string(owner.GetGameObjectInstanceID()) + " 0 2 1 " +
                                      std::to_string(mesh.GetInstanceID()) + " " + Ids(boneIDs) + " " + std::to_string(bones[1]->GetInstanceID()) +
                                      " 1 2 3 4 5 6 0";
        return RunSkinningScript("skinned_renderer_layout.py", arguments);
    };
    EXPECT_EQ(script("le", renderer), WriteObjectBytes(renderer));

    // Read back from the other byte order into a renderer holding nothing.
    SkinnedMeshRenderer& copy = MakeSkinnedRenderer("Copy", nullptr, {}, 0);
    ASSERT_TRUE(ReadObjectBytes(copy, script("be", copy), true));
    EXPECT_EQ(2, copy.GetQuality());
    EXPECT_TRUE(copy.GetUpdateWhenOffscreen());
    EXPECT_EQ(mesh.GetInstanceID(), copy.GetMeshReference().GetInstanceID());
    ASSERT_EQ(2u, copy.GetBones().size());
    EXPECT_EQ(boneIDs[1], copy.GetBones()[1].GetInstanceID());
    EXPECT_EQ(boneIDs[1], copy.GetRootBone().GetInstanceID());
    EXPECT_EQ(Vector3f(4, 5, 6), copy.GetStoredAABB().GetExtent());
    EXPECT_FALSE(copy.IsStoredAABBDirty());

    // A layout that names the mesh "m_LodMesh" reads it as "m_Mesh".
    TypeTree stored;
    GenerateTypeTree(renderer, stored, kNoTransferInstructionFlags);
    bool renamed = false;
    for (TypeTree& child : stored.m_Children)
        if (child.m_Name == "m_Mesh")
        {
            child.m_Name = "m_LodMesh";
            renamed = true;
        }
    ASSERT_TRUE(renamed);
    SkinnedMeshRenderer& old = MakeSkinnedRenderer("Old", nullptr, {}, 0);
    ASSERT_TRUE(SafeReadObjectBytes(old, stored, script("le", old)));
    EXPECT_EQ(mesh.GetInstanceID(), old.GetMeshReference().GetInstanceID());
    EXPECT_EQ(2u, old.GetBones().size());
}

TEST_F(SkinningTest, TheActiveListHoldsRenderersSeenEnabledAndActive)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(2, bones);
    SkinnedMeshRenderer& first = MakeSkinnedRenderer("First", &mesh, bones);
    SkinnedMeshRenderer& second = MakeSkinnedRenderer("Second", &mesh, bones);
    EXPECT_EQ(0u, SkinnedMeshRenderer::GetActiveSkinnedMeshCount()) << "not seen yet";

    second.RendererBecameVisible();
    first.RendererBecameVisible();
    ASSERT_EQ(2u, SkinnedMeshRenderer::GetActiveSkinnedMeshCount());
    EXPECT_EQ(&second, SkinnedMeshRenderer::GetActiveSkinnedMesh(0)) << "appended in the order they were seen";
    EXPECT_EQ(&first, SkinnedMeshRenderer::GetActiveSkinnedMesh(1));
    EXPECT_TRUE(first.GetUpdateBeforeRendering());

    first.RendererBecameInvisible();
    EXPECT_FALSE(first.IsInActiveList());
    EXPECT_TRUE(second.IsInActiveList());

    second.GetGameObject().Deactivate();
    EXPECT_FALSE(second.IsInActiveList()) << "deactivation leaves the list";

    first.SetEnabled(false);
    first.BecameVisible();
    EXPECT_FALSE(first.IsInActiveList()) << "a disabled renderer stays out";
    first.SetEnabled(true);
    first.UpdateRenderer();
    EXPECT_TRUE(first.IsInActiveList()) << "the renderer update applies the rule again";
}

TEST_F(SkinningTest, MeshMessagesReachTheRenderer)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(2, bones);
    auto setShapes = [&](int count) {
        std::vector<MeshBlendShape> shapes(static_cast<size_t>(count));
        mesh.SwapShapesVector(shapes);
    };
    setShapes(3);
    SkinnedMeshRenderer& renderer = MakeSkinnedRenderer("Messages", &mesh, bones);
    ASSERT_EQ(3u, renderer.GetBlendShapeWeightCount());
    renderer.SetBlendShapeWeight(1, 0.75F);
    {
        LogCapture log;
        renderer.SetBlendShapeWeight(3, 1.0F);
        EXPECT_EQ(0.0F, renderer.GetBlendShapeWeight(3));
        EXPECT_EQ(2, log.Count("Array index (3) is out of bounds (size=3)"));
    }
    setShapes(5);
    ASSERT_EQ(5u, renderer.GetBlendShapeWeightCount()) << "OnDidModifyMeshBlendShapeCount";
    EXPECT_EQ(0.75F, renderer.GetBlendShapeWeight(1));
    EXPECT_EQ(0.0F, renderer.GetBlendShapeWeight(4));

    ASSERT_TRUE(renderer.SkinMeshImmediate(kShaderChannelMaskVertex));
    EXPECT_FALSE(renderer.IsSourceMeshDirty());
    std::vector<Vector3f> positions(static_cast<size_t>(mesh.GetVertexCount()));
    mesh.ExtractVertexArray(positions.data());
    mesh.SetVertices(positions.data(), int(positions.size()));
    EXPECT_TRUE(renderer.IsSourceMeshDirty()) << "OnDidModifyMesh";

    DestroySingleObject(&mesh);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh()) << "OnDidModifyMeshDelete";
    EXPECT_EQ(0u, renderer.GetBlendShapeWeightCount());
}

TEST_F(SkinningTest, BoundsFollowTheBonesOffScreenAndTheRootOtherwise)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(3, bones, Vector3f(1, 0, 0));
    SkinnedMeshRenderer& renderer = MakeSkinnedRenderer("Bounds", &mesh, bones);
    renderer.GetGameObject().QueryTransform()->SetPosition(Vector3f(5, 5, 5));
    bones[1]->SetLocalEulerAngles(Vector3f(0, 0, 45));
    bones[2]->SetLocalEulerAngles(Vector3f(30, 0, 20));

    // Exact world bounds of every bone's box; the renderer's own placement does not matter.
    renderer.SetUpdateWhenOffscreen(true);
    ExpectBoundsMatchNumpy(renderer, 0, bones);
    AABB local;
    renderer.GetSkinnedMeshLocalAABB(local);
    AABB placed;
    renderer.GetLocalAABB(placed);
    EXPECT_EQ(placed.GetCenter(), local.GetCenter()) << "the off-screen bounds are the renderer's local bounds";

    // Stored root-local bounds placed by a rotated, moved root bone.
    SkinnedMeshRenderer& rooted = MakeSkinnedRenderer("Rooted", &mesh, bones);
    rooted.SetRootBone(PPtr<Transform>(bones[0]));
    bones[0]->SetPosition(Vector3f(-2, 1, 3));
    bones[0]->SetLocalEulerAngles(Vector3f(10, 70, 0));
    rooted.TransformChanged();
    ExpectBoundsMatchNumpy(rooted, 1, bones);
    EXPECT_FALSE(rooted.IsStoredAABBDirty());

    // The root moves, the renderer does not: the per-frame update re-places the bounds.
    RenderManager::UpdateAllRenderers();
    EXPECT_TRUE(rooted.IsInUpdateList()) << "a renderer with a root bone is updated every frame";
    bones[0]->SetPosition(Vector3f(4, -1, 0));
    RenderManager::UpdateAllRenderers();
    ExpectBoundsMatchNumpy(rooted, 1, bones);

    // A mirrored, scaled root: only the mirroring bit is kept, the box goes through the full matrix.
    bones[0]->SetLocalScale(Vector3f(-2, 2, 2));
    RenderManager::UpdateAllRenderers();
    EXPECT_EQ(kOddNegativeScaleTransform, rooted.GetTransformInfo().transformType);
    EXPECT_EQ(1.0F, rooted.GetTransformInfo().invScale);
}

TEST_F(SkinningTest, BoundsWithoutBonesOrWeights)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(2, bones);
    // No bone resolves: the stored bounds become the zero box and stay dirty, to be tried again.
    SkinnedMeshRenderer& missing = MakeSkinnedRenderer("Missing", &mesh, {nullptr, nullptr});
    AABB local;
    missing.GetLocalAABB(local);
    EXPECT_EQ(Vector3f(0, 0, 0), missing.GetStoredAABB().GetExtent());
    EXPECT_TRUE(missing.IsStoredAABBDirty());
    MinMaxAABB box;
    EXPECT_FALSE(missing.CalculateRootLocalSpaceBounds(box));

    // A renderer without root bone, off-screen updates or shapes is not updated every frame.
    SkinnedMeshRenderer& plain = MakeSkinnedRenderer("Plain", &mesh, bones);
    RenderManager::UpdateAllRenderers();
    RenderManager::UpdateAllRenderers();
    EXPECT_FALSE(plain.IsInUpdateList());

    // A mesh without bone weights under a root scaled by 2: the world matrix carries the scale.
    Mesh& rigid = MakeBar(1, bones);
    rigid.SetBoneWeights(nullptr, 0);
    SkinnedMeshRenderer& scaled = MakeSkinnedRenderer("Scaled", &rigid, {});
    scaled.GetGameObject().QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    scaled.TransformChanged();
    const TransformInfo& info = scaled.GetTransformInfo();
    EXPECT_EQ(kUniformScaleTransform, info.transformType);
    EXPECT_FLOAT_EQ(0.5F, info.invScale);
    EXPECT_FLOAT_EQ(2.0F, info.worldMatrix.Get(1, 1));
    EXPECT_EQ(rigid.GetBounds().GetExtent(), scaled.GetStoredAABB().GetExtent()) << "the mesh's own bounds";

    // Negative bone indices make the bone-based bounds fail instead of reading before the boxes.
    std::vector<BoneInfluence> skin = mesh.GetBoneWeights();
    skin[3].boneIndex[1] = -1;
    skin[3].weight[1] = 0.5F;
    mesh.SetBoneWeights(skin.data(), int(skin.size()));
    Matrix4x4f poses[2];
    EXPECT_FALSE(plain.CalculateBoneBasedBounds(poses, box));
}
