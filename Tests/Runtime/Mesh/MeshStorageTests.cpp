#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Mesh/MeshTestSupport.h"

namespace
{
// The mesh that mesh_layout_bytes.py writes.
Mesh* MakeFixedMesh(MeshScope& scope, int level)
{
    Mesh* mesh = scope.Make();
    mesh->SetName("Tri");
    const Vector3f p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5F}};
    const Vector3f n[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0.6F, 0.8F}, {0, -0.6F, 0.8F}};
    const ColorRGBA32 c[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {10, 20, 30, 40}};
    const Vector2f uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetVertices(p, 4);
    mesh->SetNormals(n, 4);
    mesh->SetColors(c, 4);
    mesh->SetUv(0, uv, 4);
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    const float weights[4][4] = {{1, 0, 0, 0}, {0.5F, 0.5F, 0, 0}, {0.4F, 0.3F, 0.2F, 0.1F}, {0.75F, 0.25F, 0, 0}};
    const int bones[4][4] = {{0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 0}};
    BoneInfluence skin[4];
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 4; ++k)
        {
            skin[v].weight[k] = weights[v][k];
            skin[v].boneIndex[k] = bones[v][k];
        }
    mesh->SetBoneWeights(skin, 4);
    Matrix4x4f poses[2];
    poses[1].SetTranslate(Vector3f(1, 2, 3));
    mesh->SetBindposes(poses, 2);
    std::vector<MeshBlendShape> shapes(2);
    shapes[0].name = "a";
    shapes[0].vertexCount = 1;
    shapes[0].aabbMaxDelta = Vector3f(0.5F, 0, 0);
    shapes[0].hasNormals = true;
    shapes[1].name = "bb";
    shapes[1].firstVertex = 1;
    shapes[1].vertexCount = 1;
    shapes[1].aabbMinDelta = Vector3f(-1, 0, 0);
    mesh->SwapShapesVector(shapes);
    mesh->GetShapeVertices().resize(2);
    mesh->GetShapeVertices()[0].vertex = Vector3f(0.5F, 0, 0);
    mesh->GetShapeVertices()[0].index = 1;
    mesh->GetShapeVertices()[1].vertex = Vector3f(-1, 0, 0);
    mesh->GetShapeVertices()[1].index = 3;
    mesh->SetBounds(AABB(Vector3f(0.5F, 0.5F, 0.25F), Vector3f(0.5F, 0.5F, 0.25F)));
    mesh->SetMeshUsageFlags(6);
    mesh->SetMeshCompression(uint8_t(level));
    return mesh;
}

std::vector<uint8_t> StoredBytes(const std::string& arguments)
{
    return RunReferenceScript("mesh_layout_bytes.py", arguments);
}

void ExpectFixedMeshFields(Mesh& mesh, bool exactVertices)
{
    EXPECT_STREQ("Tri", mesh.GetName());
    ASSERT_EQ(4, mesh.GetVertexCount());
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), FromBytes<uint16_t>(mesh.GetIndexBuffer()));
    ASSERT_EQ(2u, mesh.GetBindposes().size());
    EXPECT_EQ(3.0F, mesh.GetBindposes()[1].Get(2, 3));
    EXPECT_EQ(6, mesh.GetMeshUsageFlags());
    EXPECT_EQ(Vector3f(0.5F, 0.5F, 0.25F), mesh.GetBounds().GetCenter());
    ASSERT_EQ(4u, mesh.GetBoneWeights().size());
    EXPECT_EQ(1, mesh.GetBoneWeights()[2].boneIndex[0]);
    std::vector<Vector3f> p(4);
    std::vector<ColorRGBA32> c(4);
    mesh.ExtractVertexArray(p.data());
    mesh.ExtractColorArray(c.data());
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), c[3]);
    EXPECT_LT(Magnitude(p[3] - Vector3f(1, 1, 0.5F)), exactVertices ? 0.0F + 1e-30F : 1e-3F);
}

TypeTree* FindNode(TypeTree& node, const char* name)
{
    if (node.m_Name == name)
        return &node;
    for (TypeTree& child : node.m_Children)
        if (TypeTree* found = FindNode(child, name))
            return found;
    return nullptr;
}

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}
} // namespace

TEST(MeshStorage, CurrentLayoutIsTheIndependentlyWrittenBytes)
{
    for (int level = 0; level <= 3; ++level)
    {
        SCOPED_TRACE(level);
        MeshScope scope;
        Mesh* mesh = MakeFixedMesh(scope, level);
        const std::vector<uint8_t> expected = StoredBytes("current " + std::to_string(level) + " le");
        EXPECT_EQ(expected, WriteObjectBytes(*mesh));
    }
}

TEST(MeshStorage, ReadsBothByteOrdersWholeAndPacked)
{
    for (int level : {0, 2})
        for (const char* order : {"le", "be"})
        {
            SCOPED_TRACE(std::to_string(level) + order);
            MeshScope scope;
            Mesh* mesh = scope.Make();
            ASSERT_TRUE(ReadAllObjectBytes(*mesh, StoredBytes("current " + std::to_string(level) + " " + order), std::string(order) == "be"));
            ExpectFixedMeshFields(*mesh, level == 0);
            ASSERT_EQ(2u, mesh->GetShapes().size());
            EXPECT_EQ("bb", mesh->GetShapes()[1].name);
            EXPECT_EQ(3, mesh->GetShapeVertices()[1].index);
        }
}

TEST(MeshStorage, CloningKeepsTheFullDataOfAPackedMesh)
{
    MeshScope scope;
    Mesh* packed = MakeFixedMesh(scope, 2);
    Mesh* copy = scope.Make();
    CopySerialized(*packed, *copy);
    ASSERT_EQ(packed->GetVertexData().GetDataSize(), copy->GetVertexData().GetDataSize());
    EXPECT_EQ(0, std::memcmp(packed->GetVertexData().GetDataPtr(), copy->GetVertexData().GetDataPtr(), packed->GetVertexData().GetDataSize()));
    EXPECT_EQ(packed->GetIndexBuffer(), copy->GetIndexBuffer());
    EXPECT_EQ(2, copy->GetMeshCompression());
}

TEST(MeshStorage, OlderLayoutReadsAndConvertsItsStrips)
{
    for (const char* order : {"le", "be"})
    {
        SCOPED_TRACE(order);
        MeshScope scope;
        Mesh* mesh = scope.Make();
        ASSERT_TRUE(ReadAllObjectBytes(*mesh, StoredBytes(std::string("older ") + order), std::string(order) == "be", kFlagFromOldMeshFormat));
        ExpectFixedMeshFields(*mesh, true);
        EXPECT_EQ(kPrimitiveTriangles, mesh->GetSubMeshFast(0).topology);
        EXPECT_EQ(36, mesh->GetVertexData().GetStream(0).stride);
    }
}

TEST(MeshStorage, OlderClassVersionsThroughTypeTrees)
{
    MeshScope scope;
    Mesh* source = MakeFixedMesh(scope, 0);
    const uint16_t strip[4] = {0, 1, 2, 3};
    source->SetIndices(strip, 4, 0, kPrimitiveTriangleStripDeprecated);
    std::vector<uint8_t> bytes = WriteObjectBytes(*source);
    // The stored vertex range is cleared: versions from 5 on keep it as stored.
    ASSERT_EQ(4u, GetU32(bytes, 28));
    PutU32(bytes, 28, 0);

    const struct
    {
        int version;
        int topology;
        uint32_t vertexCount;
    } cases[] = {
        {8, kPrimitiveTriangleStripDeprecated, 0},
        {7, kPrimitiveTriangles, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        TypeTree stored;
        GenerateTypeTree(*source, stored, kNoTransferInstructionFlags);
        stored.m_Version = c.version;
        Mesh* mesh = scope.Make();
        ASSERT_TRUE(SafeReadObjectBytes(*mesh, stored, bytes, false));
        EXPECT_EQ(c.topology, mesh->GetSubMeshFast(0).topology);
        EXPECT_EQ(c.vertexCount, mesh->GetSubMeshFast(0).vertexCount);
        if (c.topology == kPrimitiveTriangles)
        {
            EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), FromBytes<uint16_t>(mesh->GetIndexBuffer()));
        }
    }

    // SubMesh version 1 stored "isTriStrip" after its bounds.
    TypeTree stored;
    GenerateTypeTree(*source, stored, kNoTransferInstructionFlags);
    TypeTree* subMesh = FindNode(*FindNode(stored, "m_SubMeshes"), "data");
    ASSERT_NE(nullptr, subMesh);
    subMesh->m_Version = 1;
    TypeTree isTriStrip = subMesh->m_Children.back().m_Children.back().m_Children.back();
    isTriStrip.m_Name = "isTriStrip";
    isTriStrip.m_Type = "UInt32";
    isTriStrip.m_Children.clear();
    subMesh->m_Children.push_back(isTriStrip);
    subMesh->m_ByteSize += 4;
    std::vector<uint8_t> withFlag = bytes;
    PutU32(withFlag, 20, 0);  // topology
    const uint8_t five[4] = {5, 0, 0, 0};
    withFlag.insert(withFlag.begin() + 56, five, five + 4);
    Mesh* mesh = scope.Make();
    ASSERT_TRUE(SafeReadObjectBytes(*mesh, stored, withFlag, false));
    EXPECT_EQ(kPrimitiveTriangleStripDeprecated, mesh->GetSubMeshFast(0).topology);
}

TEST(MeshStorage, DamagedMeshesFailWithAnErrorNamingTheMesh)
{
    const std::vector<uint8_t> good = StoredBytes("current 0 le");
    // Offsets in the stored form of the fixed mesh (mesh_layout_bytes.py).
    const struct
    {
        const char* what;
        size_t offset;
        uint32_t original;
        uint32_t damaged;
        const char* reason;
    } cases[] = {
        {"submesh past the index buffer", 16, 6, 1000, "does not lie inside the index buffer"},
        {"odd first byte", 12, 0, 1, "does not lie inside the index buffer"},
        {"index not below the vertex count", 248, 0x00030001, 0x00090001, "is not below the vertex count"},
        {"blend shape past its vertices", 68, 0, 50, "blend shape 0 does not lie inside"},
        {"blend-shape vertex index", 184, 1, 9, "blend-shape vertex 0 names vertex 9"},
        {"channel dimension wrapping the stride", 532, 0x03000C00, 0x40000C00, "vertex data is refused"},
        {"channel format above 3", 532, 0x03000C00, 0x03040C00, "vertex data is refused"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        ASSERT_EQ(c.original, GetU32(bytes, c.offset));
        PutU32(bytes, c.offset, c.damaged);
        MeshScope scope;
        Mesh* mesh = scope.Make();
        mesh->SetName("Tri");
        LogCapture log;
        ReadAllObjectBytes(*mesh, bytes, false);
        EXPECT_EQ(1, log.Count("Mesh 'Tri' has damaged data: ")) << (log.Messages().empty() ? "" : log.Messages()[0]);
        EXPECT_EQ(1, log.Count(c.reason)) << (log.Messages().empty() ? "" : log.Messages()[0]);
        EXPECT_EQ(0, mesh->GetVertexCount());
        EXPECT_TRUE(mesh->GetIndexBuffer().empty());
        EXPECT_EQ(1, mesh->GetSubMeshCount());
        // What is left is a consistent empty mesh.
        mesh->RecalculateBounds();
        MeshIndexList triangles;
        mesh->GetTriangles(triangles);
        EXPECT_TRUE(triangles.empty());
    }

    // A packed record whose vertex bits exceed 32.
    MeshScope scope;
    Mesh* packed = MakeFixedMesh(scope, 2);
    std::vector<uint8_t> bytes = WriteObjectBytes(*packed);
    // m_Vertices: its bit size follows its 12 items' 24 data bytes; find it after the empty vertex data.
    const size_t vertices = 236 + 4 + 4 + 4 + 128 + 8 + 4 + 24 + 4 + 48 + 4;
    ASSERT_EQ(12u, GetU32(bytes, vertices));
    ASSERT_EQ(16u, bytes[vertices + 12 + 4 + 24]);
    bytes[vertices + 12 + 4 + 24] = 40;
    Mesh* mesh = scope.Make();
    mesh->SetName("Tri");
    LogCapture log;
    ReadAllObjectBytes(*mesh, bytes, false);
    EXPECT_EQ(1, log.Count("Mesh 'Tri' has damaged data: its compressed data is damaged"));
    EXPECT_EQ(0, mesh->GetVertexCount());
}
