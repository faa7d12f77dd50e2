#include <gtest/gtest.h>

#include <random>

#include "Runtime/Mesh/MeshUtility.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Runtime/Mesh/MeshTestSupport.h"

namespace
{
StrideIterator<Vector3f> Packed(std::vector<Vector3f>& v) { return StrideIterator<Vector3f>(v.data(), sizeof(Vector3f)); }
}

TEST(MeshUtility, NormalsOfSmallCases)
{
    const struct
    {
        const char* what;
        std::vector<uint32_t> triangles;
        Vector3f expected0, expected3;
    } cases[] = {
        {"counter-clockwise", {0, 1, 2}, {0, 0, 1}, {0, 0, 0}},
        {"clockwise", {0, 2, 1}, {0, 0, -1}, {0, 0, 0}},
    };
    std::vector<Vector3f> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Vector3f> n(4, Vector3f(9, 9, 9));
        CalculateNormals(Packed(p), c.triangles.data(), 4, 1, Packed(n));
        EXPECT_EQ(c.expected0, n[0]);
        EXPECT_EQ(c.expected0, n[2]);
        EXPECT_EQ(c.expected3, n[3]) << "a vertex no triangle uses";
    }
}

TEST(MeshUtility, NormalsMatchNumpyOnARandomMesh)
{
    std::mt19937 engine(3);
    std::uniform_real_distribution<float> r(-1.0F, 1.0F);
    const int n = 60, t = 90;
    std::vector<Vector3f> p(n), normals(n);
    for (Vector3f& v : p)
        v = Vector3f(r(engine), r(engine), r(engine));
    std::vector<uint32_t> idx(size_t(t) * 3);
    for (uint32_t& i : idx)
        i = engine() % (n - 5);  // the last five vertices stay unused
    CalculateNormals(Packed(p), idx.data(), n, t, Packed(normals));
    Bytes input;
    input.U32(n).Raw(ToBytes(p.data(), n)).U32(t).Raw(ToBytes(idx.data(), idx.size()));
    const std::vector<float> expected = FromBytes<float>(RunReferenceScript("mesh_reference.py", "normals", input.data()));
    ASSERT_EQ(size_t(n) * 3, expected.size());
    for (int v = 0; v < n; ++v)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(expected[size_t(v) * 3 + k], (&normals[size_t(v)].x)[k], 2e-5F) << v;
}

TEST(MeshUtility, SurfaceAreaMatchesNumpy)
{
    std::vector<Vector3f> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const uint32_t two[6] = {0, 1, 2, 0, 2, 3};
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    EXPECT_FLOAT_EQ(4.0F, CalculateSurfaceArea(scale, two, 6, square.data(), square.size()));
    EXPECT_EQ(Vector3f(2, 2, 0), square[2]) << "the vertices are transformed in place";
    EXPECT_EQ(0.0F, CalculateSurfaceArea(scale, two, 2, square.data(), square.size()));

    std::mt19937 engine(5);
    std::uniform_real_distribution<float> r(-3.0F, 3.0F);
    std::vector<Vector3f> p(30);
    for (Vector3f& v : p)
        v = Vector3f(r(engine), r(engine), r(engine));
    std::vector<uint32_t> idx(61);
    for (uint32_t& i : idx)
        i = engine() % 30;
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), NormalizeSafe(Quaternionf(0.1F, 0.7F, -0.2F, 0.6F)), Vector3f(1.5F, 0.5F, 2.0F));
    Bytes input;
    for (float e : m.m_Data)
        input.F32(e);
    input.U32(30).Raw(ToBytes(p.data(), p.size())).U32(61).Raw(ToBytes(idx.data(), idx.size()));
    const std::vector<float> expected = FromBytes<float>(RunReferenceScript("mesh_reference.py", "area", input.data()));
    ASSERT_EQ(1u, expected.size());
    EXPECT_NEAR(expected[0], CalculateSurfaceArea(m, idx.data(), idx.size(), p.data(), p.size()), expected[0] * 1e-5F);
}

TEST(MeshUtility, BatchingTransformMatchesNumpyAndPacksOnlyPresentChannels)
{
    // Interleaved source vertices of the default layout (60 bytes each).
    struct Vertex
    {
        Vector3f p, n;
        ColorRGBA32 c;
        Vector2f uv0, uv1;
        Vector4f t;
    };
    static_assert(sizeof(Vertex) == 60, "default layout");
    std::mt19937 engine(11);
    std::uniform_real_distribution<float> r(-1.0F, 1.0F);
    const int n = 25;
    std::vector<Vertex> vertices(n);
    std::vector<Vector3f> p(n), normals(n);
    std::vector<Vector4f> tangents(n);
    for (int i = 0; i < n; ++i)
    {
        Vertex& v = vertices[size_t(i)];
        v.p = p[size_t(i)] = Vector3f(r(engine), r(engine), r(engine));
        v.n = normals[size_t(i)] = Vector3f(r(engine), r(engine), r(engine));
        v.c = ColorRGBA32(uint8_t(i), 2, 3, 4);
        v.uv0 = Vector2f(r(engine), r(engine));
        v.uv1 = Vector2f(r(engine), r(engine));
        v.t = tangents[size_t(i)] = Vector4f(r(engine), r(engine), r(engine), -1.0F);
    }
    Matrix4x4f m;
    m.SetTRS(Vector3f(4, 5, 6), NormalizeSafe(Quaternionf(-0.3F, 0.1F, 0.4F, 0.8F)), Vector3f(2, 1, 1));
    std::vector<uint8_t> out(size_t(n) * 60);
    uint8_t* base = reinterpret_cast<uint8_t*>(vertices.data());
    TransformVerticesStridedREF(StrideIterator<Vector3f>(base, 60), StrideIterator<Vector3f>(base + 12, 60), StrideIterator<ColorRGBA32>(base + 24, 60),
                                StrideIterator<Vector2f>(base + 28, 60), StrideIterator<Vector2f>(base + 36, 60),
                                StrideIterator<Vector4f>(base + 44, 60), out.data(), m, size_t(n));
    Bytes input;
    for (float e : m.m_Data)
        input.F32(e);
    input.U32(n).Raw(ToBytes(p.data(), n)).Raw(ToBytes(normals.data(), n)).Raw(ToBytes(tangents.data(), n));
    const std::vector<float> expected = FromBytes<float>(RunReferenceScript("mesh_reference.py", "batch", input.data()));
    ASSERT_EQ(size_t(n) * 10, expected.size());
    for (int i = 0; i < n; ++i)
    {
        float got[15];
        std::memcpy(got, out.data() + size_t(i) * 60, 60);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(expected[size_t(i) * 3 + k], got[k], 1e-5F);
            EXPECT_NEAR(expected[size_t(n) * 3 + size_t(i) * 3 + k], got[3 + k], 1e-5F);
            EXPECT_NEAR(expected[size_t(n) * 6 + size_t(i) * 4 + k], got[11 + k], 1e-5F);
        }
        EXPECT_EQ(0, std::memcmp(out.data() + size_t(i) * 60 + 24, base + size_t(i) * 60 + 24, 20)) << "colour and UVs pass unchanged";
        EXPECT_EQ(-1.0F, got[14]);
    }

    // Positions and normals only: 24 bytes per vertex; scale (2, 1, 1) halves y and z of directions.
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 1, 1));
    std::vector<Vector3f> pn = {{1, 1, 1}, {0, 1, 0}};
    float packed[6];
    TransformVerticesStridedREF(StrideIterator<Vector3f>(&pn[0], 24), StrideIterator<Vector3f>(&pn[1], 24), StrideIterator<ColorRGBA32>(),
                                StrideIterator<Vector2f>(), StrideIterator<Vector2f>(), StrideIterator<Vector4f>(), reinterpret_cast<uint8_t*>(packed),
                                scale, 1);
    EXPECT_EQ(Vector3f(2, 1, 1), Vector3f(packed[0], packed[1], packed[2]));
    EXPECT_EQ(Vector3f(0, 0.5F, 0), Vector3f(packed[3], packed[4], packed[5]));
}
