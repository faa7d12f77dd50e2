// Blend shapes: building a shape's run and flags, the weight threshold, the channels ApplyBlendShapes
// touches, and the renderer's bounds growth by weighted shapes.

#include <cstring>

#include "Runtime/Filters/Deformation/BlendShapes.h"
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Mesh/MeshBlendShape.h"
#include "Tests/Runtime/Filters/Deformation/SkinningTestSupport.h"

TEST(BlendShapes, BuildingAShapeKeepsSignificantOffsetsOnly)
{
    const Vector3f zero(0, 0, 0);
    std::vector<MeshBlendShapeVertex> shared;
    MeshBlendShape first;
    // Vertex 0: all offsets at 1e-5 (not above it); 1: normal only (0.001); 2: position; 3: tangent only.
    first.SetVertices({Vector3f(1e-5F, 0, 0), zero, Vector3f(0.5F, 2.0F, 0.25F), zero},
                      {Vector3f(0, 1e-5F, 0), Vector3f(0, 0, 0.001F), zero, zero},
                      {Vector3f(0, 0, 1e-5F), zero, zero, Vector3f(0.01F, 0, 0)}, shared);
    EXPECT_EQ(0u, first.firstVertex);
    ASSERT_EQ(3u, first.vertexCount);
    ASSERT_EQ(3u, shared.size());
    EXPECT_EQ(1, shared[0].index);
    EXPECT_EQ(0.001F, shared[0].normal.z);
    EXPECT_EQ(2, shared[1].index);
    EXPECT_EQ(3, shared[2].index);
    EXPECT_TRUE(first.hasNormals);
    EXPECT_TRUE(first.hasTangents);
    // All position offsets positive: the minimum keeps (0, 0, 0).
    EXPECT_EQ(Vector3f(0, 0, 0), first.aabbMinDelta);
    EXPECT_EQ(Vector3f(0.5F, 2.0F, 0.25F), first.aabbMaxDelta);

    // Empty normal and tangent lists: zero offsets, both flags clear; the run follows the first shape's.
    MeshBlendShape second;
    second.SetVertices({Vector3f(-1, 0, 0), zero, Vector3f(0, -3, 0)}, {}, {}, shared);
    EXPECT_EQ(first.vertexCount, second.firstVertex);
    EXPECT_EQ(2u, second.vertexCount);
    EXPECT_FALSE(second.hasNormals);
    EXPECT_FALSE(second.hasTangents);
    EXPECT_EQ(zero, shared[3].normal);
    EXPECT_EQ(zero, shared[4].tangent);
    EXPECT_EQ(Vector3f(-1, -3, 0), second.aabbMinDelta);
    EXPECT_EQ(zero, second.aabbMaxDelta);

    // Re-flagging after the shared normal offsets changed.
    shared[3].normal = Vector3f(0, 1, 0);
    second.UpdateFlags(shared);
    EXPECT_TRUE(second.hasNormals);
    EXPECT_FALSE(second.hasTangents);
    shared[0].normal = zero;
    first.UpdateFlags(shared);
    EXPECT_FALSE(first.hasNormals);
    EXPECT_TRUE(first.hasTangents);
}

TEST(BlendShapes, AWeightCountsAboveOneTenThousandth)
{
    const struct
    {
        float weight;
        bool counts;
    } cases[] = {{0.0F, false}, {0.0001F, false}, {-0.0001F, false}, {0.00011F, true}, {-0.00011F, true}, {1.0F, true}, {-2.0F, true}};
    for (const auto& c : cases)
        EXPECT_EQ(c.counts, HasWeight(c.weight)) << c.weight;
}

namespace
{
// Three vertices of position, normal, tangent (40 bytes each) and two shapes over them.
struct BlendFixture
{
    float source[30];
    std::vector<MeshBlendShapeVertex> shared;
    std::vector<MeshBlendShape> shapes;

    BlendFixture()
    {
        for (int i = 0; i < 30; ++i)
            source[i] = float(i);
        const Vector3f zero(0, 0, 0);
        shapes.resize(2);
        // Shape 0: positions and tangents; shape 1: positions and normals.
        shapes[0].SetVertices({Vector3f(1, 0, 0), zero, Vector3f(0, 2, 0)}, {}, {Vector3f(0, 0, 4), zero, zero}, shared);
        shapes[1].SetVertices({Vector3f(0, 0, 8), zero, Vector3f(0, 2, 0)}, {zero, Vector3f(16, 0, 0), zero}, {}, shared);
    }

    std::vector<float> Apply(const float weights[2], bool normals, bool tangents)
    {
        SkinMeshInfo info;
        info.srcVertices = source;
        info.srcStride = 40;
        info.vertexCount = 3;
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = normals;
        info.skinTangents = tangents;
        info.blendshapeCount = 2;
        info.blendshapeWeights = weights;
        info.blendshapes = shapes.data();
        info.blendshapeVertices = shared.data();
        std::vector<float> out(30, -1.0F);
        ApplyBlendShapes(info, reinterpret_cast<uint8_t*>(out.data()));
        return out;
    }
};
} // namespace

TEST(BlendShapes, ApplyTouchesTheChannelsTheRecordAndTheWeightedShapesShare)
{
    // Changes against the source, as (float index, added value).
    typedef std::vector<std::pair<int, float>> Changes;
    const struct
    {
        const char* what;
        float weights[2];
        bool normals, tangents;
        Changes changes;
    } cases[] = {
        {"a weight below the threshold leaves an exact copy", {0.00005F, 0.0F}, true, true, {}},
        {"weight 1 on one shape adds its offsets", {1.0F, 0.0F}, false, false, {{0, 1.0F}, {21, 2.0F}}},
        {"normals and tangents skinned, tangent offsets but no normal offsets: positions only", {1.0F, 0.0F}, true, true,
         {{0, 1.0F}, {21, 2.0F}}},
        {"normals skinned, not tangents: position and normal offsets", {0.5F, 0.5F}, true, false,
         {{0, 0.5F}, {2, 4.0F}, {13, 8.0F}, {21, 2.0F}}},
        {"both skinned and both kinds weighted: all three", {0.5F, 0.25F}, true, true,
         {{0, 0.5F}, {2, 2.0F}, {8, 2.0F}, {13, 4.0F}, {21, 1.5F}}},
    };
    BlendFixture fixture;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<float> out = fixture.Apply(c.weights, c.normals, c.tangents);
        std::vector<float> expected(fixture.source, fixture.source + 30);
        for (const auto& [index, added] : c.changes)
            expected[size_t(index)] += added;
        EXPECT_EQ(expected, out);
    }
}

// The weights grow the stored bounds by each shape's bound offsets times its weight, whatever its size.
TEST_F(SkinningTest, WeightedShapesGrowTheRenderersBounds)
{
    std::vector<Transform*> bones;
    Mesh& mesh = MakeBar(1, bones);
    std::vector<MeshBlendShape> shapes(2);
    const Vector3f zero(0, 0, 0);
    std::vector<Vector3f> up(size_t(mesh.GetVertexCount()), zero), out(up);
    up[0] = Vector3f(0, 3, 0);
    out[1] = Vector3f(-2, 0, 0);
    shapes[0].SetVertices(up, {}, {}, mesh.GetShapeVertices());
    shapes[1].SetVertices(out, {}, {}, mesh.GetShapeVertices());
    mesh.SwapShapesVector(shapes);

    SkinnedMeshRenderer& renderer = MakeSkinnedRenderer("Shaped", &mesh, bones);
    ASSERT_EQ(2u, renderer.GetBlendShapeWeightCount()) << "the weights follow the shape count";
    renderer.SetBlendShapeWeight(0, 0.5F);
    renderer.SetBlendShapeWeight(1, 0.00001F);
    renderer.TransformChanged();
    AABB local;
    renderer.GetLocalAABB(local);
    // The bar's bind-pose box, -0.25..0.25 on x and z and 0..1 on y, grown by 0.5 * 3 up and 0.00001 * 2 out.
    const MinMaxAABB box(local);
    EXPECT_NEAR(-0.25F - 0.00002F, box.m_Min.x, 1e-6F);
    EXPECT_NEAR(1.0F + 1.5F, box.m_Max.y, 1e-5F);
    EXPECT_NEAR(0.0F, box.m_Min.y, 1e-6F);
}
