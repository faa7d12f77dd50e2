#include <gtest/gtest.h>

#include "Runtime/Mesh/Mesh.h"
#include "Tests/Runtime/Mesh/MeshTestSupport.h"

namespace
{
Mesh* MakeMesh(MeshScope& scope, int vertices)
{
    Mesh* mesh = scope.Make();
    std::vector<Vector3f> p(static_cast<size_t>(vertices));
    for (int i = 0; i < vertices; ++i)
        p[size_t(i)] = Vector3f(float(i), 0, 0);
    mesh->SetVertices(p.data(), vertices);
    return mesh;
}

std::vector<uint16_t> Buffer(const Mesh& mesh)
{
    return FromBytes<uint16_t>(mesh.GetIndexBuffer());
}

std::vector<uint32_t> Values(const MeshIndexList& list)
{
    return std::vector<uint32_t>(list.begin(), list.end());
}
} // namespace

TEST(MeshIndexBuffer, StoringMovesTheFollowingSubmeshes)
{
    MeshScope scope;
    Mesh* mesh = MakeMesh(scope, 10);
    mesh->SetSubMeshCount(2);
    const uint16_t a[3] = {0, 1, 2}, b[3] = {3, 4, 5};
    ASSERT_TRUE(mesh->SetIndices(a, 3, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh->SetIndices(b, 3, 1, kPrimitiveTriangles));
    EXPECT_EQ(6u, mesh->GetSubMeshFast(1).firstByte);

    // Growing the last submesh: its start stays, the buffer grows to 18 bytes.
    const uint32_t six[6] = {6, 7, 8, 9, 6, 7};
    ASSERT_TRUE(mesh->SetIndices(six, 6, 1, kPrimitiveTriangles));
    EXPECT_EQ(6u, mesh->GetSubMeshFast(1).firstByte);
    EXPECT_EQ(18u, mesh->GetIndexBuffer().size());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 6, 7, 8, 9, 6, 7}), Buffer(*mesh));
    EXPECT_EQ(6u, mesh->GetSubMeshFast(1).firstVertex);
    EXPECT_EQ(4u, mesh->GetSubMeshFast(1).vertexCount);

    // Submesh 0 of 6 then 3 indices: the buffer shrinks to 12 bytes; submesh 1 moves to byte 6 intact.
    const uint16_t zeroSix[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_TRUE(mesh->SetIndices(zeroSix, 6, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh->SetIndices(a, 3, 1, kPrimitiveTriangles));
    ASSERT_TRUE(mesh->SetIndices(b, 3, 0, kPrimitiveTriangles));
    EXPECT_EQ(12u, mesh->GetIndexBuffer().size());
    EXPECT_EQ(6u, mesh->GetSubMeshFast(1).firstByte);
    EXPECT_EQ((std::vector<uint16_t>{3, 4, 5, 0, 1, 2}), Buffer(*mesh));
}

TEST(MeshIndexBuffer, RefusedIndicesChangeNothing)
{
    MeshScope scope;
    Mesh* mesh = MakeMesh(scope, 4);
    const uint16_t four[4] = {0, 1, 2, 3};
    const uint16_t outside[3] = {0, 1, 4};
    const struct
    {
        const char* what;
        const void* indices;
        int count, submesh, topology;
        const char* message;
    } cases[] = {
        {"null", nullptr, 3, 0, kPrimitiveTriangles, "failed setting triangles. triangles is NULL"},
        {"submesh", four, 3, 1, kPrimitiveTriangles, "Failed setting triangles. Submesh index is out of bounds."},
        {"four triangle indices", four, 4, 0, kPrimitiveTriangles,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"vertex out of range", outside, 3, 0, kPrimitiveTriangles, "Failed setting triangles. Some indices are referencing out of bounds vertices."},
        {"three line indices", four, 3, 0, kPrimitiveLines, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const bool ok = mesh->SetIndicesComplex(c.indices, c.count, c.submesh, c.topology, Mesh::k16BitIndices);
        EXPECT_EQ(c.message == nullptr, ok);
        if (c.message != nullptr)
        {
            EXPECT_EQ(1, log.Count(c.message));
            EXPECT_TRUE(mesh->GetIndexBuffer().empty());
        }
    }
}

TEST(MeshIndexBuffer, SubmeshCountChanges)
{
    MeshScope scope;
    Mesh* mesh = MakeMesh(scope, 6);
    const uint16_t six[6] = {0, 1, 2, 3, 4, 5};
    mesh->SetIndices(six, 6, 0, kPrimitiveTriangles);
    mesh->SetSubMeshCount(3);
    ASSERT_EQ(3, mesh->GetSubMeshCount());
    EXPECT_EQ(12u, mesh->GetSubMeshFast(1).firstByte);
    EXPECT_EQ(12u, mesh->GetSubMeshFast(2).firstByte);
    EXPECT_EQ(0u, mesh->GetSubMeshFast(2).indexCount);
    mesh->SetSubMeshCount(0);
    EXPECT_EQ(0, mesh->GetSubMeshCount());
    EXPECT_TRUE(mesh->GetIndexBuffer().empty());
}

TEST(MeshIndexBuffer, TrianglesFromStripsAndQuadsAndCounts)
{
    MeshScope scope;
    Mesh* mesh = MakeMesh(scope, 8);
    mesh->SetSubMeshCount(4);
    const uint16_t tri[3] = {0, 1, 2}, quad[6] = {3, 4, 5, 6, 7, 0}, strip[5] = {0, 1, 2, 3, 4}, lineStrip[4] = {1, 2, 3, 4};
    ASSERT_TRUE(mesh->SetIndices(tri, 3, 0, kPrimitiveTriangles));
    ASSERT_TRUE(mesh->SetIndices(quad, 6, 1, kPrimitiveQuads));
    ASSERT_TRUE(mesh->SetIndices(strip, 5, 2, kPrimitiveTriangleStripDeprecated));
    ASSERT_TRUE(mesh->SetIndices(lineStrip, 4, 3, kPrimitiveLineStrip));

    MeshIndexList list;
    mesh->GetTriangles(list, 1);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5, 3, 5, 6}), Values(list)) << "a quad submesh of 6 indices is one quad";
    mesh->GetTriangles(list, 2);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4}), Values(list));
    mesh->GetIndices(list, 1);
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 5, 6, 7, 0}), Values(list));
    mesh->GetStrips(list, 0);
    EXPECT_TRUE(list.empty());
    mesh->GetStrips(list, 2);
    EXPECT_EQ(5u, list.size());

    // 1 + 2 + 3 + 3 primitives; triangles 1 + 0 + 3 + 0.
    EXPECT_EQ(9, mesh->GetPrimitiveCount());
    EXPECT_EQ(4, mesh->CalculateTriangleCount());

    mesh->GetTriangles(list);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6, 0, 1, 2, 2, 1, 3, 2, 3, 4, 1, 2, 3, 4}), Values(list));
    uint32_t out[3] = {9, 9, 9};
    EXPECT_TRUE(mesh->ExtractTriangle(1, out));
    EXPECT_EQ(3u, out[0]);
    EXPECT_FALSE(mesh->ExtractTriangle(8, out));

    LogCapture log;
    mesh->GetTriangles(list, 4);
    EXPECT_EQ(1, log.Count("Failed getting triangles. Submesh index is out of bounds."));
    mesh->GetIndices(list, 4);
    EXPECT_EQ(1, log.Count("Failed getting indices. Submesh index is out of bounds."));

    mesh->DestripifyIndices();
    EXPECT_EQ(kPrimitiveTriangles, mesh->GetSubMeshFast(2).topology);
    mesh->GetIndices(list, 2);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4}), Values(list));
}

TEST(MeshIndexBuffer, OneTriangleMesh)
{
    MeshScope scope;
    Mesh* mesh = MakeMesh(scope, 3);
    const uint16_t tri[3] = {2, 1, 0};
    mesh->SetIndices(tri, 3, 0, kPrimitiveTriangles);
    uint32_t out[3];
    EXPECT_TRUE(mesh->ExtractTriangle(0, out));
    EXPECT_EQ(2u, out[0]);
    EXPECT_FALSE(mesh->ExtractTriangle(1, out));
    mesh->ByteSwapIndices();
    EXPECT_EQ((std::vector<uint8_t>{0, 2, 0, 1, 0, 0}), mesh->GetIndexBuffer());
}
