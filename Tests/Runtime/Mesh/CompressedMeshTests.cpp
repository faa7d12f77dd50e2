#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Mesh/MeshTestSupport.h"

TEST(PackedVectors, FloatPackingExamples)
{
    PackedFloatVector v;
    const float zeroOne[3] = {0.0F, 1.0F, 0.5F};
    v.PackFloats(zeroOne, 1, 4, 3, 8, false);
    EXPECT_EQ(1.0F, v.m_Range);
    EXPECT_EQ(0.0F, v.m_Start);
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 127}), v.m_Data);
    float back[3];
    v.UnpackFloats(back, 1, 4);
    EXPECT_EQ(0.0F, back[0]);
    EXPECT_EQ(1.0F, back[1]);
    EXPECT_FLOAT_EQ(127.0F / 255.0F, back[2]);

    const float threes[4] = {3, 3, 3, 3};
    for (bool adjust : {false, true})
    {
        v.PackFloats(threes, 2, 8, 2, 10, adjust);
        EXPECT_EQ(10, v.m_BitSize);
        EXPECT_EQ(0.0F, v.m_Range);
        EXPECT_EQ(std::vector<uint8_t>(5, 0), v.m_Data);
        float out[4];
        v.UnpackFloats(out, 2, 8);
        for (float f : out)
            EXPECT_EQ(3.0F, f);
    }

    // Adjusted bit counts follow the range: 0.25 at 8 bits gives 6, 4 at 16 bits gives 18.
    const float quarter[2] = {0.5F, 0.75F}, four[2] = {-2.0F, 2.0F};
    v.PackFloats(quarter, 1, 4, 2, 8, true);
    EXPECT_EQ(6, v.m_BitSize);
    v.PackFloats(four, 1, 4, 2, 16, true);
    EXPECT_EQ(18, v.m_BitSize);

    v.PackFloats(nullptr, 3, 12, 0, 16, false);
    EXPECT_EQ(0u, v.m_NumItems);
    EXPECT_TRUE(v.m_Data.empty());
    EXPECT_EQ(INFINITY, v.m_Start);
    EXPECT_EQ(-INFINITY, v.m_Range);
}

TEST(PackedVectors, IntPackingExamples)
{
    PackedIntVector v;
    const uint32_t small[3] = {1, 2, 3};
    v.PackInts(small, 3);
    EXPECT_EQ(2, v.m_BitSize);
    EXPECT_EQ(std::vector<uint8_t>{0x39}, v.m_Data);
    const uint32_t zeros[4] = {0, 0, 0, 0};
    v.PackInts(zeros, 4);
    EXPECT_EQ(0, v.m_BitSize);
    EXPECT_TRUE(v.m_Data.empty());
    uint32_t out[4] = {9, 9, 9, 9};
    v.UnpackInts(out);
    EXPECT_EQ(0u, out[3]);
    const uint32_t large[2] = {0xFFFFFFFFu, 12345};
    v.PackInts(large, 2);
    EXPECT_EQ(32, v.m_BitSize);
    v.UnpackInts(out);
    EXPECT_EQ(0xFFFFFFFFu, out[0]);
    EXPECT_EQ(12345u, out[1]);
}

TEST(PackedVectors, QuaternionPackingExamples)
{
    PackedQuatVector v;
    const Quaternionf q[3] = {Quaternionf(0, 0, 0, 1), Quaternionf(0.5F, -0.5F, 0.5F, 0.5F), Quaternionf(0, 0, 0, -1)};
    v.PackQuats(q, 3);
    ASSERT_EQ(12u, v.m_Data.size());
    EXPECT_EQ((std::vector<uint8_t>{0xFB, 0xF7, 0xDF, 0x7F}), std::vector<uint8_t>(v.m_Data.begin(), v.m_Data.begin() + 4));
    EXPECT_EQ(0u, v.m_Data[4] & 7u) << "equal magnitudes drop x";
    EXPECT_EQ(7u, v.m_Data[8] & 7u) << "a negative dropped w";
    Quaternionf out[3];
    v.UnpackQuats(out);
    EXPECT_NEAR(-0.001957F, out[0].x, 1e-6F);
    EXPECT_NEAR(-0.000977F, out[0].y, 1e-6F);
    EXPECT_NEAR(0.999997F, out[0].w, 1e-6F);
    EXPECT_LT(out[2].w, -0.99999F);
}

// Stored components whose squares sum above 1 leave nothing for the dropped one: it unpacks as 0 (or -0
// with its sign bit), never as not a number. The bits are written by hand, lowest bit first: three header
// bits (the dropped component, 4 for its sign), then 9 bits for the component after it and 10 for the others.
TEST(PackedVectors, ComponentsSummingAboveOneUnpackAFiniteDroppedComponent)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> bits;
        int dropped;
        Quaternionf expected;
    } cases[] = {
        // x, y, z all at their largest code, 1 each: the squares sum to 3.
        {"w dropped, x y z all 1", {0xFB, 0xFF, 0xFF, 0xFF}, 3, Quaternionf(1, 1, 1, 0)},
        {"w dropped with its sign bit", {0xFF, 0xFF, 0xFF, 0xFF}, 3, Quaternionf(1, 1, 1, 0)},
        // y dropped: x 10 bits at 0 (-1), z 9 bits at 511 (1), w 10 bits at 1023 (1); the squares sum to 3.
        {"y dropped, the others plus or minus 1", {0x01, 0xE0, 0xFF, 0xFF}, 1, Quaternionf(-1, 0, 1, 1)},
        // w dropped, x 9 bits at 460, y and z 10 bits at 860: 0.640 + 0.464 + 0.464, about 1.57.
        {"w dropped, a sum of about 1.57", {0x63, 0xCE, 0x35, 0xD7}, 3, Quaternionf(0.800391F, 0.681329F, 0.681329F, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PackedQuatVector v;
        v.m_NumItems = 1;
        v.m_Data = c.bits;
        ASSERT_TRUE(v.IsConsistent());
        Quaternionf out(7, 7, 7, 7);
        v.UnpackQuats(&out);
        const float got[4] = {out.x, out.y, out.z, out.w};
        const float expected[4] = {c.expected.x, c.expected.y, c.expected.z, c.expected.w};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_TRUE(std::isfinite(got[k])) << "component " << k;
            EXPECT_NEAR(expected[k], got[k], 1e-5F) << "component " << k;
        }
        EXPECT_EQ(0.0F, got[c.dropped]);
    }
}

TEST(PackedVectors, BoneWeightsInThePackedMesh)
{
    const struct
    {
        float weights[4];
        std::vector<uint32_t> stored;
        std::vector<uint32_t> bones;
        float decoded[4];
    } cases[] = {
        {{0.5F, 0.5F, 0, 0}, {15, 16}, {1, 2}, {15 / 31.0F, 16 / 31.0F, 0, 0}},
        {{0.4F, 0.3F, 0.2F, 0.1F}, {12, 9, 6}, {1, 2, 3, 4}, {12 / 31.0F, 9 / 31.0F, 6 / 31.0F, 4 / 31.0F}},
        {{0.99F, 0.01F, 0, 0}, {30, 1}, {1, 2}, {30 / 31.0F, 1 / 31.0F, 0, 0}},
        {{0, 0, 0, 0}, {31}, {1}, {1, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        MeshScope scope;
        Mesh* mesh = scope.Make();
        const Vector3f p(1, 2, 3);
        mesh->SetVertices(&p, 1);
        BoneInfluence influence;
        for (int k = 0; k < 4; ++k)
        {
            influence.weight[k] = c.weights[k];
            influence.boneIndex[k] = k + 1;
        }
        mesh->SetBoneWeights(&influence, 1);
        CompressedMesh packed;
        packed.Compress(*mesh, 2);
        std::vector<uint32_t> stored(packed.m_Weights.m_NumItems), bones(packed.m_BoneIndices.m_NumItems);
        packed.m_Weights.UnpackInts(stored.data());
        packed.m_BoneIndices.UnpackInts(bones.data());
        EXPECT_EQ(c.stored, stored);
        EXPECT_EQ(c.bones, bones);
        Mesh* back = scope.Make();
        ASSERT_TRUE(packed.Decompress(*back));
        ASSERT_EQ(1u, back->GetBoneWeights().size());
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(c.decoded[k], back->GetBoneWeights()[0].weight[k]) << k;
    }
}

TEST(PackedVectors, MeshRoundTripKeepsWithinTheQuantisation)
{
    MeshScope scope;
    Mesh* mesh = scope.Make();
    std::mt19937 engine(21);
    std::uniform_real_distribution<float> r(-1.0F, 1.0F);
    const int n = 30;
    std::vector<Vector3f> p(n), normals(n);
    std::vector<Vector2f> uv0(n), uv1(n);
    std::vector<ColorRGBA32> colors(n);
    std::vector<Vector4f> tangents(n);
    for (int i = 0; i < n; ++i)
    {
        p[size_t(i)] = Vector3f(r(engine), r(engine), r(engine)) * 5.0F;
        normals[size_t(i)] = Normalize(Vector3f(r(engine), r(engine), r(engine)));
        const Vector3f t = Normalize(Vector3f(r(engine), r(engine), r(engine)));
        tangents[size_t(i)] = Vector4f(t.x, t.y, t.z, i % 2 ? 1.0F : -1.0F);
        uv0[size_t(i)] = Vector2f(r(engine) * 0.5F + 0.5F, r(engine) * 0.5F + 0.5F);
        uv1[size_t(i)] = Vector2f(r(engine) * 0.5F + 0.5F, r(engine) * 0.5F + 0.5F);
        colors[size_t(i)] = ColorRGBA32(uint8_t(i), uint8_t(2 * i), 7, 255);
    }
    mesh->SetVertices(p.data(), n);
    mesh->SetNormals(normals.data(), n);
    mesh->SetTangents(tangents.data(), n);
    mesh->SetUv(0, uv0.data(), n);
    mesh->SetUv(1, uv1.data(), n);
    mesh->SetColors(colors.data(), n);
    std::vector<uint16_t> idx(90);
    for (uint16_t& i : idx)
        i = uint16_t(engine() % n);
    mesh->SetIndices(idx.data(), 90, 0, kPrimitiveTriangles);

    for (int level = 1; level <= 3; ++level)
    {
        SCOPED_TRACE(level);
        CompressedMesh packed;
        packed.Compress(*mesh, level);
        EXPECT_EQ(uint32_t(4 * n), packed.m_UV.m_NumItems) << "both UV sets share one vector";
        Mesh* back = scope.Make();
        ASSERT_TRUE(packed.Decompress(*back));
        ASSERT_EQ(n, back->GetVertexCount());
        EXPECT_EQ(mesh->GetIndexBuffer(), back->GetIndexBuffer());
        const float positionStep = 10.0F / float((1 << GetMeshCompressionBits(level).vertices) - 1);
        std::vector<Vector3f> gotP(n), gotN(n);
        std::vector<Vector2f> gotUV1(n);
        std::vector<ColorRGBA32> gotC(n);
        std::vector<Vector4f> gotT(n);
        back->ExtractVertexArray(gotP.data());
        back->ExtractNormalArray(gotN.data());
        back->ExtractUvArray(1, gotUV1.data());
        back->ExtractColorArray(gotC.data());
        back->ExtractTangentArray(gotT.data());
        for (int i = 0; i < n; ++i)
        {
            EXPECT_LE(Magnitude(gotP[size_t(i)] - p[size_t(i)]), positionStep * 2.0F) << i;
            EXPECT_NEAR(1.0F, Magnitude(gotN[size_t(i)]), 1e-4F) << i;
            if (std::fabs(normals[size_t(i)].z) > 0.3F)
            {
                EXPECT_EQ(normals[size_t(i)].z > 0, gotN[size_t(i)].z > 0) << i;
            }
            EXPECT_NEAR(uv1[size_t(i)].x, gotUV1[size_t(i)].x, 0.02F) << i;
            EXPECT_EQ(colors[size_t(i)], gotC[size_t(i)]);
            EXPECT_EQ(tangents[size_t(i)].w, gotT[size_t(i)].w);
        }
    }

    // Only the second UV set: it is dropped with an error.
    Mesh* onlyUV1 = scope.Make();
    onlyUV1->SetVertices(p.data(), n);
    onlyUV1->SetUv(1, uv1.data(), n);
    LogCapture log;
    CompressedMesh packed;
    packed.Compress(*onlyUV1, 1);
    EXPECT_EQ(1, log.Count("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped."));
    EXPECT_TRUE(packed.m_UV.IsEmpty());
}

TEST(PackedVectors, DamagedRecordsAreRefused)
{
    MeshScope scope;
    Mesh* mesh = scope.Make();
    const Vector3f p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector3f n[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->SetVertices(p, 3);
    mesh->SetNormals(n, 3);
    BoneInfluence w[3];
    mesh->SetBoneWeights(w, 3);
    CompressedMesh good;
    good.Compress(*mesh, 2);
    const struct
    {
        const char* what;
        std::function<void(CompressedMesh&)> damage;
    } cases[] = {
        {"bit size above 32", [](CompressedMesh& c) { c.m_Vertices.m_BitSize = 33; }},
        {"data shorter than the items", [](CompressedMesh& c) { c.m_Vertices.m_Data.pop_back(); }},
        {"more normals than vertices", [](CompressedMesh& c) {
             c.m_Normals.m_NumItems = 8;
             c.m_Normals.m_Data.resize((8 * c.m_Normals.m_BitSize + 7) / 8);
         }},
        {"sign vector too short", [](CompressedMesh& c) {
             c.m_NormalSigns.m_NumItems = 1;
             c.m_NormalSigns.m_Data.resize((c.m_NormalSigns.m_BitSize + 7) / 8);
         }},
        {"more colours than vertices", [](CompressedMesh& c) { c.m_Colors.PackInts(std::vector<uint32_t>(5, 1).data(), 5); }},
        {"weights for more vertices", [](CompressedMesh& c) { c.m_Weights.PackInts(std::vector<uint32_t>(9, 31).data(), 9); }},
        {"too few bone indices", [](CompressedMesh& c) { c.m_BoneIndices.PackInts(std::vector<uint32_t>(1, 0).data(), 1); }},
        {"index bit size above 32", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 200; }},
        // A vector of 0 bits needs no data for its items: without a bound it asks for gigabytes.
        {"zero-bit indices claiming billions", [](CompressedMesh& c) {
             c.m_Triangles.m_BitSize = 0;
             c.m_Triangles.m_Data.clear();
             c.m_Triangles.m_NumItems = 0xF0000000u;
         }},
        {"zero-bit bind poses claiming billions", [](CompressedMesh& c) {
             c.m_BindPoses.m_BitSize = 0;
             c.m_BindPoses.m_NumItems = 0xF0000000u;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CompressedMesh damaged = good;
        c.damage(damaged);
        Mesh* target = scope.Make();
        std::string reason;
        EXPECT_FALSE(damaged.Decompress(*target, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(0, target->GetVertexCount());
    }
    Mesh* target = scope.Make();
    EXPECT_TRUE(good.Decompress(*target));
    EXPECT_EQ(3, target->GetVertexCount());
}
