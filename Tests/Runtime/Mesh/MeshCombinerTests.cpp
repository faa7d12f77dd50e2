// Mesh combining against a numpy reference (combine_reference.py), and the checks, the unusable
// instances and the 16-bit limit of the combiner.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshCombiner.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Mesh/MeshTestSupport.h"

namespace
{
struct MeshArrays
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv0, uv1;
    std::vector<ColorRGBA32> colors;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> bindposes;
    std::vector<uint32_t> triangles;
};

void Fill(Mesh& mesh, const MeshArrays& a)
{
    mesh.SetVertices(a.positions.data(), int(a.positions.size()));
    const int n = int(a.positions.size());
    if (!a.normals.empty())
        mesh.SetNormals(a.normals.data(), n);
    if (!a.tangents.empty())
        mesh.SetTangents(a.tangents.data(), n);
    if (!a.uv0.empty())
        mesh.SetUv(0, a.uv0.data(), n);
    if (!a.uv1.empty())
        mesh.SetUv(1, a.uv1.data(), n);
    if (!a.colors.empty())
        mesh.SetColors(a.colors.data(), n);
    if (!a.skin.empty())
        mesh.SetBoneWeights(a.skin.data(), n);
    if (!a.bindposes.empty())
        mesh.SetBindposes(a.bindposes.data(), int(a.bindposes.size()));
    mesh.SetIndices(a.triangles.data(), int(a.triangles.size()), 0, kPrimitiveTriangles);
}

// A quad with normals, tangents (w = -1) and UV0, and a second submesh of one triangle.
MeshArrays Quad()
{
    MeshArrays a;
    a.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    a.normals = {{0, 0, -1}, {0, 0.6F, -0.8F}, {0, 0, -1}, {0.6F, 0, -0.8F}};
    a.tangents = {{1, 0, 0, -1}, {1, 0, 0, -1}, {0.8F, 0.6F, 0, 1}, {1, 0, 0, -1}};
    a.uv0 = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    a.triangles = {0, 2, 1, 0, 3, 2};
    return a;
}

// A triangle with colours and both UV sets, no normals or tangents.
MeshArrays Colored()
{
    MeshArrays a;
    a.positions = {{0, 0, 1}, {2, 0, 1}, {0, 3, 1}};
    a.uv0 = {{0.1F, 0.2F}, {0.3F, 0.4F}, {0.5F, 0.6F}};
    a.uv1 = {{0.7F, 0.8F}, {0.9F, 0.1F}, {0.2F, 0.3F}};
    a.colors = {{255, 0, 0, 255}, {0, 255, 0, 128}, {10, 20, 30, 40}};
    a.triangles = {0, 1, 2};
    return a;
}

// A skinned triangle with `poses` bind poses.
MeshArrays Skinned(int poses)
{
    MeshArrays a;
    a.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    a.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    for (int v = 0; v < 3; ++v)
    {
        BoneInfluence influence;
        influence.weight[0] = 0.75F;
        influence.weight[1] = 0.25F;
        influence.boneIndex[0] = v % poses;
        influence.boneIndex[1] = (v + 1) % poses;
        a.skin.push_back(influence);
    }
    for (int i = 0; i < poses; ++i)
    {
        Matrix4x4f pose;
        pose.SetTranslate(Vector3f(float(i), 0, 0));
        a.bindposes.push_back(pose);
    }
    a.triangles = {0, 1, 2};
    return a;
}

Matrix4x4f TRS(const Vector3f& t, const Vector3f& eulerDegrees, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(t, EulerToQuaternion(eulerDegrees * (3.14159265F / 180.0F)), s);
    return m;
}

template<class T>
void Put(std::vector<uint8_t>& out, const T& value)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

template<class T>
void PutArray(std::vector<uint8_t>& out, const std::vector<T>& values)
{
    for (const T& v : values)
        Put(out, v);
}

void Describe(std::vector<uint8_t>& out, const CombineInstance& instance, const MeshArrays& a)
{
    for (int i = 0; i < 16; ++i)
        Put(out, instance.matrix[i]);
    Put(out, instance.lightmapScaleOffset);
    uint32_t mask = (a.normals.empty() ? 0 : 1) | (a.tangents.empty() ? 0 : 2) | (a.uv0.empty() ? 0 : 4) | (a.uv1.empty() ? 0 : 8) |
                    (a.colors.empty() ? 0 : 16) | (a.skin.empty() ? 0 : 32);
    Put(out, mask);
    Put(out, uint32_t(a.positions.size()));
    PutArray(out, a.positions);
    PutArray(out, a.normals);
    PutArray(out, a.tangents);
    PutArray(out, a.uv0);
    PutArray(out, a.uv1);
    PutArray(out, a.colors);
    if (!a.skin.empty())
    {
        for (const BoneInfluence& b : a.skin)
            for (float w : b.weight)
                Put(out, w);
        for (const BoneInfluence& b : a.skin)
            for (int32_t i : b.boneIndex)
                Put(out, i);
        Put(out, uint32_t(a.bindposes.size()));
    }
    Put(out, uint32_t(a.triangles.size()));
    PutArray(out, a.triangles);
}

template<class T>
std::vector<T> Take(const std::vector<uint8_t>& bytes, size_t& pos, size_t count)
{
    std::vector<T> values(count);
    if (count != 0 && pos + count * sizeof(T) <= bytes.size())
        std::memcpy(values.data(), bytes.data() + pos, count * sizeof(T));
    pos += count * sizeof(T);
    return values;
}

void ExpectNear(const float* a, const float* b, int n, float tolerance, const char* what, size_t v)
{
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << what << " of vertex " << v << ", component " << i;
}
} // namespace

TEST(MeshCombiner, MatchesTheNumpyReference)
{
    MeshScope scope;
    Mesh& quad = *scope.Make();
    Mesh& colored = *scope.Make();
    Mesh& skinnedA = *scope.Make();
    Mesh& skinnedB = *scope.Make();
    const MeshArrays quadArrays = Quad(), coloredArrays = Colored(), skinA = Skinned(2), skinB = Skinned(3);
    Fill(quad, quadArrays);
    Fill(colored, coloredArrays);
    Fill(skinnedA, skinA);
    Fill(skinnedB, skinB);

    struct Case
    {
        Mesh* mesh;
        const MeshArrays* arrays;
        Matrix4x4f matrix;
        Vector4f lightmap;
    };
    const Case cases[] = {
        // Non-uniform scale: inverse transpose, renormalised; UV1 from UV0 through the lightmap placement.
        {&quad, &quadArrays, TRS({1, 2, 3}, {10, 20, 30}, {2, 1, 0.5F}), {2, 2, 0.5F, 0.5F}},
        // Mirrored: the triangle list is reversed; tangent w passes through.
        {&quad, &quadArrays, TRS({0, 0, 0}, {0, 45, 0}, {-1, 1, 1}), {1, 1, 0, 0}},
        // Uniform scale: rotation only, lengths kept; the mesh's own UV1 through the lightmap placement.
        {&colored, &coloredArrays, TRS({5, 0, 0}, {0, 0, 90}, {2, 2, 2}), {0.5F, 0.25F, 0.1F, 0.2F}},
        // Skinned: the second's bone indices follow the first's two bind poses.
        {&skinnedA, &skinA, TRS({0, 1, 0}, {0, 0, 0}, {1, 1, 1}), {1, 1, 0, 0}},
        {&skinnedB, &skinB, TRS({0, 0, 1}, {30, 0, 0}, {1, 1, 1}), {1, 1, 0, 0}},
    };
    CombineInstances instances;
    std::vector<uint8_t> input;
    Put(input, uint32_t(1));
    Put(input, uint32_t(sizeof(cases) / sizeof(cases[0])));
    for (const Case& c : cases)
    {
        CombineInstance instance;
        instance.mesh = c.mesh;
        instance.matrix = c.matrix;
        instance.lightmapScaleOffset = c.lightmap;
        instances.push_back(instance);
        Describe(input, instance, *c.arrays);
    }

    Mesh& target = *scope.Make();
    target.SetName("Combined");
    CombineMeshes(instances, target, true, true);

    const std::vector<uint8_t> reference = RunReferenceScript("combine_reference.py", "", input);
    size_t pos = 0;
    const uint32_t vertexCount = Take<uint32_t>(reference, pos, 1)[0];
    ASSERT_EQ(uint32_t(target.GetVertexCount()), vertexCount);
    const std::vector<Vector3f> positions = Take<Vector3f>(reference, pos, vertexCount);
    const std::vector<Vector3f> normals = Take<Vector3f>(reference, pos, vertexCount);
    const std::vector<Vector4f> tangents = Take<Vector4f>(reference, pos, vertexCount);
    const std::vector<Vector2f> uv0 = Take<Vector2f>(reference, pos, vertexCount);
    const std::vector<Vector2f> uv1 = Take<Vector2f>(reference, pos, vertexCount);
    const std::vector<ColorRGBA32> colors = Take<ColorRGBA32>(reference, pos, vertexCount);
    const std::vector<Vector4f> weights = Take<Vector4f>(reference, pos, vertexCount);
    const std::vector<int32_t> bones = Take<int32_t>(reference, pos, 4 * size_t(vertexCount));
    const uint32_t indexCount = Take<uint32_t>(reference, pos, 1)[0];
    const std::vector<uint32_t> indices = Take<uint32_t>(reference, pos, indexCount);
    ASSERT_EQ(reference.size(), pos);

    EXPECT_STREQ("Combined", target.GetName());
    EXPECT_EQ(uint32_t(kShaderChannelMaskAll), target.GetAvailableChannels());
    std::vector<Vector3f> gotPositions(vertexCount), gotNormals(vertexCount);
    std::vector<Vector4f> gotTangents(vertexCount);
    std::vector<Vector2f> gotUv0(vertexCount), gotUv1(vertexCount);
    std::vector<ColorRGBA32> gotColors(vertexCount);
    target.ExtractVertexArray(gotPositions.data());
    target.ExtractNormalArray(gotNormals.data());
    target.ExtractTangentArray(gotTangents.data());
    target.ExtractUvArray(0, gotUv0.data());
    target.ExtractUvArray(1, gotUv1.data());
    target.ExtractColorArray(gotColors.data());
    for (size_t v = 0; v < vertexCount; ++v)
    {
        ExpectNear(&gotPositions[v].x, &positions[v].x, 3, 1e-5F, "position", v);
        ExpectNear(&gotNormals[v].x, &normals[v].x, 3, 1e-5F, "normal", v);
        ExpectNear(&gotTangents[v].x, &tangents[v].x, 4, 1e-5F, "tangent", v);
        ExpectNear(&gotUv0[v].x, &uv0[v].x, 2, 1e-6F, "uv0", v);
        ExpectNear(&gotUv1[v].x, &uv1[v].x, 2, 1e-6F, "uv1", v);
        EXPECT_EQ(colors[v].GetPacked(), gotColors[v].GetPacked()) << "colour of vertex " << v;
        const BoneInfluence& influence = target.GetBoneWeights()[v];
        ExpectNear(influence.weight, &weights[v].x, 4, 0.0F, "weights", v);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(bones[4 * v + k], influence.boneIndex[k]) << "bone " << k << " of vertex " << v;
    }
    EXPECT_EQ(5u, target.GetBindposes().size());
    ASSERT_EQ(1, target.GetSubMeshCount());
    MeshIndexList got;
    target.GetTriangles(got, 0);
    ASSERT_EQ(indices.size(), got.size());
    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(indices[i], got[i]) << "index " << i;
    // The bounds follow the combined positions.
    MinMaxAABB box;
    for (const Vector3f& p : positions)
        box.Encapsulate(p);
    EXPECT_NEAR(box.m_Max.x, target.GetBounds().GetCenter().x + target.GetBounds().GetExtent().x, 1e-5F);
}

TEST(MeshCombiner, UnusableInstancesAreSkippedAndUnmergedOnesKeepTheirPlace)
{
    MeshScope scope;
    Mesh& quad = *scope.Make();
    Fill(quad, Quad());
    quad.SetSubMeshCount(2);
    const uint32_t one[3] = {0, 1, 3};
    quad.SetIndicesComplex(one, 3, 1, kPrimitiveTriangles, 0);

    CombineInstances instances(4);
    instances[0].mesh = &quad;
    instances[0].subMesh = 1;
    instances[1].mesh = nullptr;
    instances[2].mesh = &quad;
    instances[2].subMesh = 7;
    instances[3].mesh = &quad;
    instances[3].subMesh = 0;

    LogCapture log;
    Mesh& target = *scope.Make();
    CombineMeshes(instances, target, false, false);
    EXPECT_EQ(1, log.Count("Combine mesh instance 1 is null."));
    EXPECT_EQ(1, log.Count("Submesh index 7 is invalid for mesh"));
    // Two usable instances of the same mesh: its vertices twice, each instance's triangles on its copy.
    EXPECT_EQ(8, target.GetVertexCount());
    ASSERT_EQ(4, target.GetSubMeshCount());
    MeshIndexList indices;
    target.GetTriangles(indices, 0);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 3}), std::vector<uint32_t>(indices.begin(), indices.end()));
    target.GetTriangles(indices, 1);
    EXPECT_TRUE(indices.empty());
    target.GetTriangles(indices, 2);
    EXPECT_TRUE(indices.empty());
    target.GetTriangles(indices, 3);
    EXPECT_EQ((std::vector<uint32_t>{4, 6, 5, 4, 7, 6}), std::vector<uint32_t>(indices.begin(), indices.end()));
}

TEST(MeshCombiner, RefusalsLeaveTheTargetUnchanged)
{
    MeshScope scope;
    Mesh& quad = *scope.Make();
    Fill(quad, Quad());
    Mesh& target = *scope.Make();
    Fill(target, Colored());

    struct Case
    {
        const char* message;
        std::function<void(CombineInstances&, Mesh&)> prepare;
    };
    const Case cases[] = {
        {"Cannot combine into mesh that does not allow access: ", [](CombineInstances&, Mesh& t) { t.SetIsReadable(false); }},
        {"Cannot combine mesh that does not allow access: ", [&](CombineInstances&, Mesh&) { quad.SetIsReadable(false); }},
        {"Cannot combine into a mesh that is also in the CombineInstances input: ",
         [](CombineInstances& list, Mesh& t) { list.back().mesh = &t; }},
        // More vertices than 16-bit indices can reach.
        {"the result would have 65536 vertices",
         [&](CombineInstances& list, Mesh&) { list.assign(16384, list.front()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        quad.SetIsReadable(true);
        target.SetIsReadable(true);
        CombineInstances instances(2);
        instances[0].mesh = &quad;
        instances[1].mesh = &quad;
        c.prepare(instances, target);
        LogCapture log;
        CombineMeshes(instances, target, true, true);
        EXPECT_EQ(1, log.Count(c.message));
        EXPECT_EQ(3, target.GetVertexCount());
        EXPECT_EQ(3, target.GetTotalndexCount());
    }
    // The static batching steps refuse the size too.
    CombineInstances many(16384);
    for (CombineInstance& instance : many)
        instance.mesh = &quad;
    LogCapture log;
    EXPECT_FALSE(CombineMeshVerticesForStaticBatching(many, "Batch", target, true));
    EXPECT_EQ(3, target.GetVertexCount());
}

TEST(MeshCombiner, NoInstancesLeaveAnEmptyTarget)
{
    MeshScope scope;
    Mesh& merged = *scope.Make();
    Fill(merged, Colored());
    CombineMeshes(CombineInstances(), merged, true, true);
    EXPECT_EQ(0, merged.GetVertexCount());
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex), merged.GetAvailableChannels());
    EXPECT_EQ(1, merged.GetSubMeshCount());

    Mesh& split = *scope.Make();
    Fill(split, Colored());
    CombineMeshes(CombineInstances(), split, false, true);
    EXPECT_EQ(0, split.GetSubMeshCount());
}

TEST(MeshCombiner, StaticBatchingIndicesUseTheGivenBaseVertices)
{
    MeshScope scope;
    Mesh& quad = *scope.Make();
    Fill(quad, Quad());
    CombineInstances instances(2);
    instances[0].mesh = &quad;
    instances[0].baseVertex = 4;
    instances[1].mesh = &quad;
    instances[1].baseVertex = 0;
    Mesh& batch = *scope.Make();
    ASSERT_TRUE(CombineMeshVerticesForStaticBatching(instances, "Batch", batch, true));
    CombineMeshIndicesForStaticBatching(instances, batch, false, true);
    EXPECT_STREQ("Batch", batch.GetName());
    MeshIndexList indices;
    batch.GetTriangles(indices, 0);
    EXPECT_EQ((std::vector<uint32_t>{4, 6, 5, 4, 7, 6}), std::vector<uint32_t>(indices.begin(), indices.end()));
    batch.GetTriangles(indices, 1);
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 1, 0, 3, 2}), std::vector<uint32_t>(indices.begin(), indices.end()));
}
