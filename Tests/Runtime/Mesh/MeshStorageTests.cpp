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

// The layouts of class versions 1, 2, 4 and 5 that mesh_old_versions.py writes, as stored type trees:
// the vertex channels were arrays of their own, normals and tangents before version 4 a tangent-space
// record per vertex, and version 1 kept its triangles as a level of detail of parts.
struct OldTangent
{
    Vector3f normal;
    Vector3f tangent;
    float handedness = 0;
    static const char* GetTypeString() { return "Tangent"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(handedness, "handedness");
    }
};
struct OldFace
{
    uint16_t v1 = 0, v2 = 0, v3 = 0;
    static const char* GetTypeString() { return "Face"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(v1, "v1");
        transfer.Transfer(v2, "v2");
        transfer.Transfer(v3, "v3");
    }
};
struct OldMeshPart
{
    std::vector<OldFace> faces;
    std::vector<uint16_t> strips;
    int32_t triangleCount = 0;
    static const char* GetTypeString() { return "MeshData"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(faces, "faces");
        transfer.Transfer(strips, "strips");
        transfer.Transfer(triangleCount, "triangleCount");
    }
};
struct OldLOD
{
    std::vector<OldMeshPart> parts;
    static const char* GetTypeString() { return "LOD"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class T> void Transfer(T& transfer) { transfer.Transfer(parts, "m_MeshData"); }
};
struct OldStoredMesh
{
    int version = 5;
    std::string name;
    std::vector<OldLOD> lods;
    std::vector<SubMesh> subMeshes;
    std::vector<uint8_t> indexBuffer;
    std::vector<BoneInfluence> skin;
    std::vector<Matrix4x4f> bindPose;
    std::vector<Vector3f> vertices, normals;
    std::vector<Vector2f> uv, uv1;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    std::vector<OldTangent> tangentSpace;
    AABB localAABB;
    int32_t usageFlags = 0;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        if (version == 1)
            transfer.Transfer(lods, "m_LODData");
        else
        {
            transfer.Transfer(subMeshes, "m_SubMeshes");
            transfer.Transfer(indexBuffer, "m_IndexBuffer");
            transfer.Align();
        }
        transfer.Transfer(skin, "m_Skin");
        transfer.Transfer(bindPose, "m_BindPose");
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(uv1, "m_UV1");
        if (version >= 4)
        {
            transfer.Transfer(tangents, "m_Tangents");
            transfer.Transfer(normals, "m_Normals");
        }
        transfer.Transfer(colors, "m_Colors");
        if (version <= 2)
            transfer.Transfer(tangentSpace, "m_TangentSpace");
        transfer.Transfer(localAABB, "m_LocalAABB");
        transfer.Transfer(usageFlags, "m_MeshUsageFlags");
    }
};

TypeTree OldMeshTree(int version)
{
    OldStoredMesh layout;
    layout.version = version;
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, &layout, int(sizeof(layout)));
    SerializeDetail::TransferRootProxy(layout, proxy, "Mesh");
    tree.m_Version = version;
    return tree;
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
    // The stored vertex range is cleared: versions from 5 on do not recompute it, and the empty range is
    // then filled from the indices as any range left unset.
    ASSERT_EQ(4u, GetU32(bytes, 28));
    PutU32(bytes, 28, 0);

    const struct
    {
        int version;
        int topology;
        uint32_t vertexCount;
    } cases[] = {
        {8, kPrimitiveTriangleStripDeprecated, 4},
        {7, kPrimitiveTriangles, 4},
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
        {"unknown topology", 20, 0, 0x7F, "submesh 0 has the unknown topology 127"},
        {"negative topology", 20, 0, 0xFFFFFFFF, "submesh 0 has the unknown topology -1"},
        {"odd first byte", 12, 0, 1, "does not lie inside the index buffer"},
        {"index not below the vertex count", 248, 0x00030001, 0x00090001, "is not below the vertex count"},
        {"blend shape past its vertices", 68, 0, 50, "blend shape 0 does not lie inside"},
        {"blend-shape vertex index", 184, 1, 9, "blend-shape vertex 0 names vertex 9"},
        {"channel dimension wrapping the stride", 532, 0x03000C00, 0x40000C00, "vertex data is refused"},
        {"channel format above 3", 532, 0x03000C00, 0x03040C00, "vertex data is refused"},
        {"channel of no size in a stream", 532, 0x03000C00, 0x00000C00, "it names a vertex channel of no size"},
        // Vertex count 2^28 with no channel in any stream nor in the channel mask (the next two patches).
        {"vertices without channels", 520, 4, 0x10000000, "it has vertices but no vertex channels"},
    };
    // Patches that go with a case beyond its own field.
    const struct
    {
        const char* what;
        size_t offset;
        uint32_t original;
        uint32_t damaged;
    } alsoPatched[] = {
        {"vertices without channels", 516, 0x0F, 0},
        {"vertices without channels", 556, 0x03, 0},
        {"vertices without channels", 568, 0x0C, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        ASSERT_EQ(c.original, GetU32(bytes, c.offset));
        PutU32(bytes, c.offset, c.damaged);
        for (const auto& patch : alsoPatched)
            if (std::string(patch.what) == c.what)
            {
                ASSERT_EQ(patch.original, GetU32(bytes, patch.offset));
                PutU32(bytes, patch.offset, patch.damaged);
            }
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
        // What is left is a consistent empty mesh, also for what drawing does with it: recalculation and
        // the copy a non-uniform scale draws.
        mesh->RecalculateBounds();
        mesh->RecalculateNormals();
        MeshIndexList triangles;
        mesh->GetTriangles(triangles);
        EXPECT_TRUE(triangles.empty());
        Mesh* scaled = scope.Make();
        Matrix4x4f stretch;
        stretch.SetScale(Vector3f(1, 2, 3));
        scaled->CopyTransformed(*mesh, stretch);
        EXPECT_EQ(0, scaled->GetVertexCount());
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

TEST(MeshStorage, SubmeshVertexRangesThatMissTheirIndicesAreRepairedWithAnErrorNamingTheMesh)
{
    const std::vector<uint8_t> good = StoredBytes("current 0 le");
    // The fixed mesh's submesh: six indices over vertices 0 to 3 (first vertex at 24, count at 28).
    ASSERT_EQ(0u, GetU32(good, 24));
    ASSERT_EQ(4u, GetU32(good, 28));
    const struct
    {
        uint32_t firstVertex, vertexCount;
        const char* named;
    } cases[] = {
        {0x7FFFFFFF, 4, "submesh 0 names 4 vertices from vertex 2147483647 of 4"},
        {0, 0x7FFFFFFF, "submesh 0 names 2147483647 vertices from vertex 0 of 4"},
        {0xFFFFFFFF, 2, "submesh 0 names 2 vertices from vertex 4294967295 of 4"},
        {1, 3, "submesh 0 names 3 vertices from vertex 1 of 4"},
        // An empty range (older files leave it so) is filled quietly; one that holds the indices stays.
        {0, 0, nullptr},
        {0, 4, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.firstVertex) + " + " + std::to_string(c.vertexCount));
        std::vector<uint8_t> bytes = good;
        PutU32(bytes, 24, c.firstVertex);
        PutU32(bytes, 28, c.vertexCount);
        MeshScope scope;
        Mesh* mesh = scope.Make();
        mesh->SetName("Tri");
        LogCapture log;
        ReadAllObjectBytes(*mesh, bytes, false);
        if (c.named)
        {
            EXPECT_EQ(1, log.Count(std::string("Mesh 'Tri' has damaged submesh ranges: ") + c.named +
                                   "; the ranges of their indices are used"))
                << (log.Messages().empty() ? "" : log.Messages()[0]);
        }
        else
        {
            EXPECT_TRUE(log.Messages().empty());
        }
        // The mesh keeps its data and draws its indices.
        EXPECT_EQ(4, mesh->GetVertexCount());
        EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 2, 1, 3}), FromBytes<uint16_t>(mesh->GetIndexBuffer()));
        EXPECT_EQ(0u, mesh->GetSubMeshFast(0).firstVertex);
        EXPECT_EQ(4u, mesh->GetSubMeshFast(0).vertexCount);
    }
}

TEST(MeshStorage, ClassVersionsOneToFiveReadFromIndependentlyWrittenBytes)
{
    for (int version : {1, 2, 4, 5})
        for (const char* order : {"le", "be"})
        {
            SCOPED_TRACE(std::to_string(version) + order);
            MeshScope scope;
            Mesh* mesh = scope.Make();
            LogCapture log;
            ASSERT_TRUE(SafeReadObjectBytes(*mesh, OldMeshTree(version), RunReferenceScript("mesh_old_versions.py", std::to_string(version) + " " + order),
                                            std::string(order) == "be"));
            EXPECT_TRUE(log.Messages().empty()) << log.Messages()[0];
            EXPECT_STREQ("Old", mesh->GetName());
            ASSERT_EQ(4, mesh->GetVertexCount());
            std::vector<Vector3f> p(4), n(4);
            std::vector<Vector2f> uv(4);
            std::vector<Vector4f> t(4);
            std::vector<ColorRGBA32> c(4);
            mesh->ExtractVertexArray(p.data());
            mesh->ExtractNormalArray(n.data());
            mesh->ExtractUvArray(0, uv.data());
            mesh->ExtractTangentArray(t.data());
            mesh->ExtractColorArray(c.data());
            EXPECT_EQ(Vector3f(1, 1, 0.5F), p[3]);
            EXPECT_EQ(Vector3f(0, -0.6F, 0.8F), n[3]) << "the normals, from the tangent space before version 4";
            EXPECT_EQ(Vector2f(1, 0), uv[1]);
            EXPECT_EQ(Vector4f(1, 0, 0, -1), t[1]) << "the handedness in w";
            EXPECT_EQ(Vector4f(0, 0, 1, -1), t[3]);
            EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), c[3]);

            // The strip became triangles; version 1's parts are two submeshes.
            ASSERT_EQ(version == 1 ? 2 : 1, mesh->GetSubMeshCount());
            MeshIndexList triangles;
            mesh->GetIndices(triangles, version == 1 ? 1 : 0);
            EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), std::vector<uint32_t>(triangles.begin(), triangles.end()));
            EXPECT_EQ(kPrimitiveTriangles, mesh->GetSubMeshFast(0).topology);
            if (version == 1)
            {
                mesh->GetIndices(triangles, 0);
                EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), std::vector<uint32_t>(triangles.begin(), triangles.end()));
            }
            // Up to version 4 the vertex range and bounds of a submesh are worked out, from 5 on kept as stored
            // (an empty vertex range, as here, is filled from the indices all the same).
            const SubMesh& first = mesh->GetSubMeshFast(version == 1 ? 1 : 0);
            EXPECT_EQ(4u, first.vertexCount);
            EXPECT_EQ(version <= 4 ? Vector3f(0.5F, 0.5F, 0.25F) : Vector3f(0, 0, 0), first.localAABB.GetCenter());
            EXPECT_EQ(Vector3f(0.5F, 0.5F, 0.25F), mesh->GetBounds().GetCenter());
        }
}
