#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Mesh/MeshTestSupport.h"

namespace
{
std::vector<Vector3f> Positions(int count)
{
    std::vector<Vector3f> p;
    for (int i = 0; i < count; ++i)
        p.push_back(Vector3f(float(i), float(i % 7) - 3.0F, 0.5F * float(i % 3)));
    return p;
}

// A mesh of four vertices with normals and colours and one triangle (0, 1, 3).
Mesh* MakeQuadMesh(MeshScope& scope)
{
    Mesh* mesh = scope.Make();
    const std::vector<Vector3f> p = Positions(4);
    mesh->SetVertices(p.data(), 4);
    const Vector3f n[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->SetNormals(n, 4);
    const ColorRGBA32 c[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    mesh->SetColors(c, 4);
    const uint16_t tri[3] = {0, 1, 3};
    mesh->SetIndices(tri, 3, 0, kPrimitiveTriangles);
    return mesh;
}
} // namespace

TEST(MeshEditing, SetterLimitsAndMessages)
{
    MeshScope scope;
    const std::vector<Vector3f> big = Positions(65536);
    const std::vector<Vector2f> uv(3);
    const std::vector<Vector4f> tangents(3);
    const std::vector<ColorRGBA32> colors(3);
    const std::vector<ColorRGBAf> floatColors(3);
    const std::vector<Vector3f> three = Positions(3);
    const struct
    {
        const char* what;
        std::function<void(Mesh&)> call;
        const char* message;  // null: accepted
        int vertexCount;      // afterwards
    } cases[] = {
        {"65535 vertices", [&](Mesh& m) { m.SetVertices(big.data(), 65535); }, nullptr, 65535},
        {"65536 vertices", [&](Mesh& m) { m.SetVertices(big.data(), 65536); },
         "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", 4},
        {"fewer vertices than an index needs", [&](Mesh& m) { m.SetVertices(big.data(), 3); },
         "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.", 4},
        {"normals", [&](Mesh& m) { m.SetNormals(three.data(), 3); },
         "Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.", 4},
        {"tangents", [&](Mesh& m) { m.SetTangents(tangents.data(), 3); }, "Mesh.tangents is out of bounds.", 4},
        {"uv", [&](Mesh& m) { m.SetUv(0, uv.data(), 3); }, "Mesh.uv is out of bounds.", 4},
        {"uv2", [&](Mesh& m) { m.SetUv(1, uv.data(), 3); }, "Mesh.uv2 is out of bounds.", 4},
        {"colors", [&](Mesh& m) { m.SetColors(colors.data(), 3); }, "Mesh.colors is out of bounds.", 4},
        {"float colors", [&](Mesh& m) { m.SetColorsConverting(floatColors.data(), 3); }, "Mesh.colors is out of bounds.", 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Mesh* mesh = MakeQuadMesh(scope);
        const std::vector<uint8_t> before(mesh->GetVertexData().GetDataPtr(), mesh->GetVertexData().GetDataPtr() + mesh->GetVertexData().GetDataSize());
        LogCapture log;
        c.call(*mesh);
        EXPECT_EQ(c.vertexCount, mesh->GetVertexCount());
        if (c.message == nullptr)
        {
            EXPECT_TRUE(log.Messages().empty());
            continue;
        }
        ASSERT_EQ(1u, log.Messages().size());
        EXPECT_EQ(0u, log.Messages()[0].find(c.message)) << log.Messages()[0];
        ASSERT_EQ(before.size(), mesh->GetVertexData().GetDataSize());
        EXPECT_EQ(0, std::memcmp(before.data(), mesh->GetVertexData().GetDataPtr(), before.size()));
    }
}

TEST(MeshEditing, StreamCompressedMeshIgnoresTheVertexSettersSilently)
{
    MeshScope scope;
    Mesh* mesh = MakeQuadMesh(scope);
    mesh->SetStreamCompression(1);
    RecordingMeshUser user(*mesh);
    LogCapture log;
    const std::vector<Vector3f> p = Positions(6);
    const std::vector<Vector2f> uv(6);
    EXPECT_FALSE(mesh->SetVertices(p.data(), 6));
    mesh->SetNormals(nullptr, 0);
    mesh->SetUv(0, uv.data(), 4);
    mesh->RecalculateNormals();
    EXPECT_EQ(4, mesh->GetVertexCount());
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor), mesh->GetAvailableChannels());
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_TRUE(user.Take().empty());
}

TEST(MeshEditing, GrowingGivesNewVerticesDefaultsAndRemovingDropsTheChannel)
{
    MeshScope scope;
    Mesh* mesh = MakeQuadMesh(scope);
    const std::vector<Vector3f> p = Positions(6);
    ASSERT_TRUE(mesh->SetVertices(p.data(), 6));
    std::vector<Vector3f> normals(6);
    std::vector<ColorRGBA32> colors(6);
    mesh->ExtractNormalArray(normals.data());
    mesh->ExtractColorArray(colors.data());
    EXPECT_EQ(Vector3f(0, 0, 1), normals[3]);
    EXPECT_EQ(ColorRGBA32(13, 14, 15, 16), colors[3]);
    for (int v = 4; v < 6; ++v)
    {
        EXPECT_EQ(Vector3f(0, 0, 0), normals[size_t(v)]);
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), colors[size_t(v)]);
    }
    mesh->SetNormals(nullptr, 0);
    EXPECT_EQ(0u, mesh->GetAvailableChannels() & kShaderChannelMaskNormal);

    const ColorRGBAf converting[6] = {{-0.5F, 0.5F, 2.0F, 1.0F}};
    mesh->SetColorsConverting(converting, 6);
    mesh->ExtractColorArray(colors.data());
    EXPECT_EQ(ColorRGBA32(0, 128, 255, 255), colors[0]);
}

TEST(MeshEditing, MessagesEachOperationSendsInOrder)
{
    const std::vector<Vector3f> p = Positions(4);
    const std::vector<Vector3f> more = Positions(5);
    const Vector3f n[4] = {};
    const BoneInfluence weights[4] = {};
    const Matrix4x4f pose;
    const struct
    {
        const char* what;
        std::function<void(Mesh&)> call;
        std::vector<std::string> messages;
    } cases[] = {
        {"vertices, same count", [&](Mesh& m) { m.SetVertices(p.data(), 4); }, {"OnDidModifyMesh"}},
        {"vertices, new count", [&](Mesh& m) { m.SetVertices(more.data(), 5); }, {"OnDidModifyMesh", "OnDidModifyMeshBounds"}},
        {"normals", [&](Mesh& m) { m.SetNormals(n, 4); }, {"OnDidModifyMesh"}},
        {"normals removed", [&](Mesh& m) { m.SetNormals(nullptr, 0); }, {"OnDidModifyMesh"}},
        {"recalculated normals", [&](Mesh& m) { m.RecalculateNormals(); }, {"OnDidModifyMesh"}},
        {"bone weights", [&](Mesh& m) { m.SetBoneWeights(weights, 4); }, {"OnDidModifyMesh"}},
        {"no bone weights", [&](Mesh& m) { m.SetBoneWeights(nullptr, 0); }, {}},
        {"bind poses", [&](Mesh& m) { m.SetBindposes(&pose, 1); }, {}},
        {"bounds", [&](Mesh& m) { m.RecalculateBounds(); }, {"OnDidModifyMeshBounds"}},
        {"submesh bounds", [&](Mesh& m) { m.SetBounds(0, AABB()); }, {"OnDidModifyMeshBounds"}},
        {"clear", [&](Mesh& m) { m.Clear(true); }, {"OnDidModifyMesh"}},
        {"indices", [&](Mesh& m) { const uint16_t t[3] = {0, 1, 2}; m.SetIndices(t, 3, 0, kPrimitiveTriangles); },
         {"OnDidModifyMeshBounds", "OnDidModifyMesh"}},
        {"shape count", [&](Mesh& m) { std::vector<MeshBlendShape> shapes(2); m.SwapShapesVector(shapes); }, {"OnDidModifyMeshBlendShapeCount"}},
        {"more submeshes", [&](Mesh& m) { m.SetSubMeshCount(3); }, {"OnDidModifyMeshBounds"}},
        {"fewer submeshes", [&](Mesh& m) { m.SetSubMeshCount(1); }, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshScope scope;
        Mesh* mesh = MakeQuadMesh(scope);
        RecordingMeshUser user(*mesh);
        RecordingMeshUser second(*mesh);
        c.call(*mesh);
        EXPECT_EQ(c.messages, user.Take());
        EXPECT_EQ(c.messages, second.Take()) << "every user in list order";
    }
    // Destruction tells the users last.
    MeshScope scope;
    Mesh* mesh = scope.Make();
    RecordingMeshUser user(*mesh);
    DestroySingleObject(mesh);
    EXPECT_EQ(std::vector<std::string>{"OnDidModifyMeshDelete"}, user.Take());
}

TEST(MeshEditing, BoneWeightsSplitStreamsAndSkinFormsAreCached)
{
    MeshScope scope;
    Mesh* mesh = scope.Make();
    const std::vector<Vector3f> p = Positions(3);
    mesh->SetVertices(p.data(), 3);
    const Vector2f uv[3] = {{0, 1}, {2, 3}, {4, 5}};
    mesh->SetUv(0, uv, 3);
    const ColorRGBA32 c[3] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}};
    mesh->SetColors(c, 3);
    EXPECT_EQ(1, mesh->GetVertexData().GetActiveStreamCount());

    BoneInfluence w[3];
    w[0].weight[0] = 0.5F; w[0].weight[1] = 0.25F; w[0].weight[2] = 0.25F; w[0].boneIndex[0] = 2; w[0].boneIndex[1] = 1;
    w[1].weight[0] = 1.0F; w[1].boneIndex[0] = 3;
    // w[2]: all zero, as growing a skinned mesh leaves new entries.
    ASSERT_TRUE(mesh->SetBoneWeights(w, 3));
    EXPECT_EQ(uint32_t(kShaderChannelMaskColor | kShaderChannelMaskTexCoord0), mesh->GetVertexData().GetStream(1).channelMask);
    std::vector<Vector2f> uvBack(3);
    mesh->ExtractUvArray(0, uvBack.data());
    EXPECT_EQ(Vector2f(4, 5), uvBack[2]);

    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetSkinInfluence(2));
    ASSERT_NE(nullptr, two);
    EXPECT_FLOAT_EQ(2.0F / 3.0F, two[0].weight[0]);
    EXPECT_FLOAT_EQ(1.0F / 3.0F, two[0].weight[1]);
    EXPECT_EQ(2, two[0].boneIndex[0]);
    EXPECT_EQ(1, two[0].boneIndex[1]);
    // A vertex without weight follows its first bone instead of becoming not a number.
    EXPECT_EQ(1.0F, two[2].weight[0]);
    EXPECT_EQ(0.0F, two[2].weight[1]);
    const int32_t* one = static_cast<const int32_t*>(mesh->GetSkinInfluence(1));
    EXPECT_EQ(3, one[1]);
    EXPECT_EQ(two, mesh->GetSkinInfluence(2)) << "cached until the skin changes";
    EXPECT_EQ(3, mesh->GetMaxBoneIndex());

    ASSERT_TRUE(mesh->SetBoneWeights(nullptr, 0));
    EXPECT_EQ(1, mesh->GetVertexData().GetActiveStreamCount());
    EXPECT_EQ(nullptr, mesh->GetSkinInfluence(4));
    EXPECT_EQ(0, mesh->GetMaxBoneIndex());

    LogCapture log;
    EXPECT_FALSE(mesh->SetBoneWeights(w, 2));
    EXPECT_EQ(1, log.Count("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."));
}

TEST(MeshEditing, BoneBoundsSkipInfluencesWithoutABindPose)
{
    MeshScope scope;
    Mesh* mesh = scope.Make();
    const Vector3f p[3] = {{1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    mesh->SetVertices(p, 3);
    Matrix4x4f poses[2];
    poses[1].SetTranslate(Vector3f(10, 0, 0));
    mesh->SetBindposes(poses, 2);
    BoneInfluence w[3];
    w[0].weight[0] = 1.0F; w[0].boneIndex[0] = 1;
    w[1].weight[0] = 0.5F; w[1].boneIndex[0] = 7; w[1].weight[1] = 0.5F; w[1].boneIndex[1] = 0;
    w[2].weight[0] = 1.0F; w[2].boneIndex[0] = -1;
    ASSERT_TRUE(mesh->SetBoneWeights(w, 3));
    EXPECT_TRUE(mesh->HasNegativeBoneIndex());
    const dynamic_array<MinMaxAABB>& bounds = mesh->GetCachedBonesBounds();
    ASSERT_EQ(2u, bounds.size());
    EXPECT_EQ(Vector3f(11, 0, 0), bounds[1].m_Min);
    EXPECT_EQ(Vector3f(11, 0, 0), bounds[1].m_Max);
    EXPECT_EQ(Vector3f(0, 2, 0), bounds[0].m_Min);
    w[2].boneIndex[0] = 0;
    mesh->SetBoneWeights(w, 3);
    EXPECT_FALSE(mesh->HasNegativeBoneIndex());
}

TEST(MeshEditing, BoundsAndClear)
{
    MeshScope scope;
    Mesh* empty = scope.Make();
    empty->RecalculateBounds();
    EXPECT_EQ(Vector3f(0, 0, 0), empty->GetBounds().GetExtent());

    Mesh* mesh = MakeQuadMesh(scope);
    mesh->SetSubMeshCount(2);
    mesh->RecalculateBounds();
    // Positions (0,-3,0), (1,-2,.5), (2,-1,1), (3,0,0); the triangle uses 0, 1 and 3.
    EXPECT_EQ(Vector3f(1.5F, -1.5F, 0.5F), mesh->GetBounds().GetCenter());
    EXPECT_EQ(Vector3f(1.5F, -1.5F, 0.25F), mesh->GetSubMeshFast(0).localAABB.GetCenter());
    EXPECT_EQ(Vector3f(0, 0, 0), mesh->GetSubMeshFast(1).localAABB.GetExtent());

    const AABB kept = mesh->GetBounds();
    const Matrix4x4f pose;
    mesh->SetBindposes(&pose, 1);
    for (bool keepLayout : {true, false})
    {
        SCOPED_TRACE(keepLayout);
        Mesh* m = MakeQuadMesh(scope);
        m->SetBindposes(&pose, 1);
        m->RecalculateBounds();
        const uint32_t mask = m->GetAvailableChannels();
        m->Clear(keepLayout);
        EXPECT_EQ(0, m->GetVertexCount());
        EXPECT_EQ(keepLayout ? mask : 0u, m->GetAvailableChannels());
        EXPECT_EQ(1, m->GetSubMeshCount());
        EXPECT_EQ(0u, m->GetSubMeshFast(0).indexCount);
        EXPECT_EQ(0, m->GetTotalndexCount());
        EXPECT_EQ(kept.GetCenter(), m->GetBounds().GetCenter());
        EXPECT_EQ(1u, m->GetBindposes().size());
    }
}

// A damaged triangle list whose index equals the vertex count (here left by shrinking the vertices under
// it) neither stops the sub-mesh's bounds at that index nor takes in the vertex that was there.
TEST(MeshEditing, SubMeshBoundsSkipAnIndexEqualToTheVertexCount)
{
    MeshScope scope;
    Mesh* mesh = scope.Make();
    const Vector3f p[5] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {-1, -1, 3}, {100, 100, 100}};
    mesh->SetVertices(p, 5);
    const uint16_t triangles[6] = {0, 4, 1, 2, 3, 4};
    ASSERT_TRUE(mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles));
    mesh->ResizeVertices(4, mesh->GetAvailableChannels());
    ASSERT_EQ(4, mesh->GetVertexCount());
    mesh->RecalculateSubmeshBounds(0);
    // Vertices 0 to 3 only: x from -1 to 1, y from -1 to 2, z from 0 to 3.
    const AABB& bounds = mesh->GetSubMeshFast(0).localAABB;
    EXPECT_EQ(Vector3f(0, 0.5F, 1.5F), bounds.GetCenter());
    EXPECT_EQ(Vector3f(1, 1.5F, 1.5F), bounds.GetExtent());
}

TEST(MeshEditing, CopyTransformedMatchesNumpy)
{
    MeshScope scope;
    Mesh* source = scope.Make();
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> r(-2.0F, 2.0F);
    const int n = 40;
    std::vector<Vector3f> p(n), normals(n);
    std::vector<Vector4f> tangents(n);
    for (int i = 0; i < n; ++i)
    {
        p[size_t(i)] = Vector3f(r(engine), r(engine), r(engine));
        normals[size_t(i)] = Vector3f(r(engine), r(engine), r(engine));
        tangents[size_t(i)] = Vector4f(r(engine), r(engine), r(engine), i % 2 ? 1.0F : -1.0F);
    }
    normals[3] = Vector3f(0, 0, 0);
    source->SetVertices(p.data(), n);
    source->SetNormals(normals.data(), n);
    source->SetTangents(tangents.data(), n);
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, -2, 3), NormalizeSafe(Quaternionf(0.3F, -0.2F, 0.5F, 0.8F)), Vector3f(2, 1, 0.5F));

    Mesh* copy = scope.Make();
    RecordingMeshUser user(*copy);
    copy->CopyTransformed(*source, m);
    EXPECT_EQ(std::vector<std::string>{"OnDidModifyMesh"}, user.Take());

    Bytes input;
    for (float e : m.m_Data)
        input.F32(e);
    input.U32(n);
    input.Raw(ToBytes(p.data(), n)).Raw(ToBytes(normals.data(), n)).Raw(ToBytes(tangents.data(), n));
    const std::vector<float> expected = FromBytes<float>(RunReferenceScript("mesh_reference.py", "copytransformed", input.data()));
    ASSERT_EQ(size_t(n) * 10, expected.size());
    std::vector<Vector3f> gotP(n), gotN(n);
    std::vector<Vector4f> gotT(n);
    copy->ExtractVertexArray(gotP.data());
    copy->ExtractNormalArray(gotN.data());
    copy->ExtractTangentArray(gotT.data());
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(expected[size_t(i) * 3 + k], (&gotP[size_t(i)].x)[k], 1e-5F) << i;
            EXPECT_NEAR(expected[size_t(n) * 3 + size_t(i) * 3 + k], (&gotN[size_t(i)].x)[k], 1e-5F) << i;
            EXPECT_NEAR(expected[size_t(n) * 6 + size_t(i) * 4 + k], (&gotT[size_t(i)].x)[k], 1e-5F) << i;
        }
    EXPECT_EQ(Vector3f(0, 0, 0), gotN[3]);
    EXPECT_EQ(tangents[5].w, gotT[5].w);
}

TEST(MeshEditing, InstantiatedMeshIsTheOwnersCopy)
{
    MeshScope scope;
    Mesh* shared = MakeQuadMesh(scope);
    shared->SetName("Rock");
    Mesh* owner = scope.Make();
    SetIsWorldPlaying(true);
    Mesh* copy = Mesh::GetInstantiatedMesh(shared, *owner);
    scope.Track(copy);
    SetIsWorldPlaying(false);
    ASSERT_NE(shared, copy);
    EXPECT_STREQ("Rock Instance", copy->GetName());
    EXPECT_EQ(shared->GetVertexCount(), copy->GetVertexCount());
    EXPECT_EQ(0, std::memcmp(shared->GetVertexData().GetDataPtr(), copy->GetVertexData().GetDataPtr(), shared->GetVertexData().GetDataSize()));
    EXPECT_EQ(copy, Mesh::GetInstantiatedMesh(copy, *owner));

    LogCapture log;
    Mesh* made = Mesh::GetInstantiatedMesh(nullptr, *owner);
    scope.Track(made);
    EXPECT_EQ(1, log.Count("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please use MeshFilter.sharedMesh instead."));
    EXPECT_EQ(owner->GetInstanceID(), made->GetOwnerInstanceID());
    EXPECT_EQ(0, made->GetVertexCount());
}

namespace
{
// An intermediate user that writes what it heard, and may unlink itself when told of a bounds change.
class HeardIntermediateUser : public MeshIntermediateUser
{
public:
    HeardIntermediateUser(std::string name, std::vector<std::string>& heard, bool unlinkOnBounds)
        : node(this), m_Name(std::move(name)), m_Heard(heard), m_UnlinkOnBounds(unlinkOnBounds)
    {
    }
    void OnMeshDeleted() override { m_Heard.push_back(m_Name + " deleted"); }
    void OnMeshBoundsChanged() override
    {
        m_Heard.push_back(m_Name + " bounds");
        if (m_UnlinkOnBounds)
            node.RemoveFromList();
    }
    MeshIntermediateUserNode node;

private:
    std::string m_Name;
    std::vector<std::string>& m_Heard;
    bool m_UnlinkOnBounds;
};
} // namespace

TEST(MeshEditing, IntermediateUsersHearBoundsAndDeletionInListOrder)
{
    std::vector<std::string> heard;
    HeardIntermediateUser first("first", heard, true), second("second", heard, false);
    {
        MeshScope scope;
        Mesh* mesh = MakeQuadMesh(scope);
        mesh->AddIntermediateUser(first.node);
        mesh->AddIntermediateUser(second.node);
        // The first unlinks itself while being told; the second still hears it, and only it hears the rest.
        mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
        mesh->RecalculateBounds();
    }
    EXPECT_EQ((std::vector<std::string>{"first bounds", "second bounds", "second bounds", "second deleted"}), heard);
    EXPECT_FALSE(second.node.IsInList());
}
