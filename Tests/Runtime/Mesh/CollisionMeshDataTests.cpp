// Collision mesh data: welding against numpy's first occurrences and a python copy of the bucket hash,
// extraction of strip and list submeshes, the cooked records of the kit (read here from their raw bytes),
// hull volumes against qhull (scipy), rays against numpy's ray-triangle test, damaged cooked records, and
// the cache of shared cooked meshes with its threaded-loading path.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/CollisionMeshData.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/VertexWelding.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/PhysicsKit/MemoryStream.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Tests/Runtime/Mesh/MeshTestSupport.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

using namespace physkit;

namespace
{
// A kit for the test's lifetime, made before and released after the test's meshes.
class KitScope
{
public:
    KitScope() : kit(CreatePhysicsKit()) {}
    ~KitScope() { ReleasePhysicsKit(kit); }
    PhysicsKit* kit;
};

std::string Numbers(const std::vector<float>& values)
{
    std::ostringstream out;
    out.precision(9);
    for (float v : values)
        out << v << ' ';
    return out.str();
}

std::vector<double> ParseNumbers(const std::vector<uint8_t>& output)
{
    std::istringstream in(std::string(output.begin(), output.end()));
    std::vector<double> values;
    double v;
    while (in >> v)
        values.push_back(v);
    return values;
}

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

Mesh* MakeMesh(MeshScope& scope, const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices, int topology = kPrimitiveTriangles)
{
    Mesh* mesh = scope.Make();
    mesh->SetVertices(positions.data(), int(positions.size()));
    if (!indices.empty())
        mesh->SetIndices(indices.data(), int(indices.size()), 0, topology);
    return mesh;
}

// The dwords and the rest of a cooked record, read from its bytes.
struct RawRecord
{
    uint32_t tag = 0, version = 0, vertexCount = 0, triangleCount = 0;
    std::vector<float> vertices;
    std::vector<uint16_t> triangles;
};
RawRecord ReadRaw(const MemoryStream& stream)
{
    RawRecord record;
    const uint8_t* bytes = stream.GetBuffer();
    uint32_t header[4];
    if (stream.GetWrittenSize() < 16)
        return record;
    std::memcpy(header, bytes, 16);
    record.tag = header[0];
    record.version = header[1];
    record.vertexCount = header[2];
    record.triangleCount = header[3];
    record.vertices.resize(size_t(record.vertexCount) * 3);
    record.triangles.resize(size_t(record.triangleCount) * 3);
    std::memcpy(record.vertices.data(), bytes + 16, record.vertices.size() * 4);
    std::memcpy(record.triangles.data(), bytes + 16 + record.vertices.size() * 4, record.triangles.size() * 2);
    return record;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Welding.

TEST(VertexWelding, FourVerticesWeldToTwoAndAListWithoutDuplicatesIsLeftAlone)
{
    dynamic_array<Vector3f> vertices = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
    dynamic_array<uint16_t> indices = {0, 1, 2, 3, 2, 1};
    dynamic_array<uint16_t> remap;
    EXPECT_TRUE(WeldVertexArray(vertices, indices, remap));
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_EQ(vertices[0], Vector3f(0, 0, 0));
    EXPECT_EQ(vertices[1], Vector3f(1, 0, 0));
    EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 0, 1}));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 1, 0, 1, 0, 1}));

    dynamic_array<Vector3f> distinct = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    dynamic_array<uint16_t> triangle = {2, 1, 0};
    EXPECT_FALSE(WeldVertexArray(distinct, triangle, remap));
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(std::vector<uint16_t>(triangle.begin(), triangle.end()), (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 2}));
}

TEST(VertexWelding, RandomMeshesWeldToNumpysFirstOccurrences)
{
    std::mt19937 random(85);
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        // Positions drawn from a small set, so that many repeat; no zeros, so that ±0 plays no part.
        const float coordinates[] = {1.0F, -1.5F, 2.25F, 3.0F, -0.75F};
        const int n = 50 + round * 300;
        dynamic_array<Vector3f> vertices;
        std::vector<float> flat;
        for (int i = 0; i < n; ++i)
        {
            Vector3f p(coordinates[random() % 5], coordinates[random() % 5], coordinates[random() % (2 + round)]);
            vertices.push_back(p);
            flat.insert(flat.end(), {p.x, p.y, p.z});
        }
        dynamic_array<uint16_t> indices;
        std::string input = std::to_string(n) + " " + Numbers(flat);
        const int m = 3 * n;
        input += std::to_string(m);
        for (int i = 0; i < m; ++i)
        {
            indices.push_back(uint16_t(random() % uint32_t(n)));
            input += " " + std::to_string(indices.back());
        }
        const std::vector<double> expected = ParseNumbers(RunReferenceScript("collision_reference.py", "weld", Text(input)));
        ASSERT_FALSE(expected.empty());
        const size_t kept = size_t(expected[0]);
        ASSERT_EQ(expected.size(), 1 + kept * 3 + size_t(n) + size_t(m));
        dynamic_array<uint16_t> remap;
        EXPECT_EQ(WeldVertexArray(vertices, indices, remap), kept < size_t(n));
        ASSERT_EQ(vertices.size(), kept);
        for (size_t i = 0; i < kept; ++i)
            EXPECT_EQ(vertices[i], Vector3f(float(expected[1 + 3 * i]), float(expected[2 + 3 * i]), float(expected[3 + 3 * i]))) << i;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(remap[size_t(i)], expected[1 + 3 * kept + size_t(i)]) << i;
        for (int i = 0; i < m; ++i)
            EXPECT_EQ(indices[size_t(i)], expected[1 + 3 * kept + size_t(n) + size_t(i)]) << i;
    }
}

TEST(VertexWelding, SignedZerosMergeOnlyInOneBucketAndNaNsNever)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Pairs of positions that compare equal but differ in the bits of a zero, among fillers that set the
    // table size.
    const std::vector<std::pair<Vector3f, Vector3f>> pairs = {
        {Vector3f(0.0F, 1.0F, 2.0F), Vector3f(-0.0F, 1.0F, 2.0F)},
        {Vector3f(3.0F, 0.0F, 1.0F), Vector3f(3.0F, -0.0F, 1.0F)},
        {Vector3f(4.0F, 5.0F, 0.0F), Vector3f(4.0F, 5.0F, -0.0F)},
        {Vector3f(0.0F, 0.0F, 0.0F), Vector3f(-0.0F, -0.0F, -0.0F)},
    };
    struct Case
    {
        dynamic_array<Vector3f> vertices;
        uint32_t table = 1;
    };
    std::vector<Case> cases;
    std::string input;
    for (int fillers : {0, 2, 6, 13})
        for (const auto& [a, b] : pairs)
        {
            Case c;
            c.vertices.push_back(a);
            for (int i = 0; i < fillers; ++i)
                c.vertices.push_back(Vector3f(10.0F + float(i), 7.0F, 9.0F));
            c.vertices.push_back(b);
            while (c.table < c.vertices.size())
                c.table <<= 1;
            input += std::to_string(c.table) + " " + Numbers({a.x, a.y, a.z, b.x, b.y, b.z}) + "\n";
            cases.push_back(c);
        }
    const std::vector<double> buckets = ParseNumbers(RunReferenceScript("collision_reference.py", "buckets", Text(input)));
    ASSERT_EQ(buckets.size(), 2 * cases.size());
    // A zero's sign bit falls to the hash's mask (11 and 17 are odd), so every pair shares its bucket.
    for (size_t i = 0; i < cases.size(); ++i)
    {
        dynamic_array<uint16_t> indices, remap;
        WeldVertexArray(cases[i].vertices, indices, remap);
        SCOPED_TRACE(testing::Message() << "case " << i << " buckets " << buckets[2 * i] << " " << buckets[2 * i + 1]);
        EXPECT_EQ(remap[remap.size() - 1] == 0, buckets[2 * i] == buckets[2 * i + 1]);
    }

    dynamic_array<Vector3f> withNaN = {Vector3f(nan, 1.0F, 2.0F), Vector3f(nan, 1.0F, 2.0F), Vector3f(1.0F, 1.0F, 1.0F)};
    dynamic_array<uint16_t> indices = {0, 1, 2}, remap;
    EXPECT_FALSE(WeldVertexArray(withNaN, indices, remap));
    EXPECT_EQ(withNaN.size(), 3u);
}

TEST(VertexWelding, BoneInfluencesMustMatchForVerticesToMerge)
{
    BoneInfluence base;
    base.weight[0] = 0.5F;
    base.weight[1] = 0.5F;
    base.boneIndex[0] = 1;
    base.boneIndex[1] = 2;
    const struct
    {
        const char* what;
        int weight;     // which weight to nudge, -1 none
        float nudge;
        int bone;       // which bone index to change, -1 none
        bool merged;
    } cases[] = {
        {"identical", -1, 0.0F, -1, true},
        {"weight within 0.000001", 1, 0.0000004F, -1, true},
        {"weight 0.00001 apart", 2, 0.00001F, -1, false},
        {"other bone", -1, 0.0F, 3, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        BoneInfluence other = base;
        if (c.weight >= 0)
            other.weight[c.weight] += c.nudge;
        if (c.bone >= 0)
            other.boneIndex[c.bone] = 7;
        dynamic_array<Vector3f> vertices = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(1, 2, 3)};
        dynamic_array<BoneInfluence> influences = {base, base, other};
        dynamic_array<uint16_t> indices = {0, 1, 2}, remap;
        EXPECT_EQ(WeldVertexArray(vertices, influences, indices, remap), c.merged);
        EXPECT_EQ(remap[2], c.merged ? 0 : 2);
        EXPECT_EQ(vertices.size(), c.merged ? 2u : 3u);
        EXPECT_EQ(influences.size(), c.merged ? 2u : 3u);
    }
}

// ---------------------------------------------------------------------------------------------------
// Extraction.

TEST(CollisionMeshData, StripAndListSubmeshesExtractInOrderAndOtherTopologiesFail)
{
    MeshScope scope;
    const std::vector<Vector3f> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0, 0}};
    Mesh* mesh = MakeMesh(scope, p, {});
    mesh->SetSubMeshCount(2);
    const uint16_t strip[] = {0, 1, 2, 3, 3, 4};
    const uint16_t list[] = {4, 5, 6};
    ASSERT_TRUE(mesh->SetIndices(strip, 6, 0, kPrimitiveTriangleStripDeprecated));
    ASSERT_TRUE(mesh->SetIndices(list, 3, 1, kPrimitiveTriangles));
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles, remap;
    ASSERT_TRUE(CollisionMeshData::ExtractFromMesh(*mesh, vertices, triangles, remap));
    // The strip's triangles (0 1 2), (2 1 3), then the joint (3 3 4) dropped; vertex 6 welds into 1.
    EXPECT_EQ(std::vector<uint16_t>(triangles.begin(), triangles.end()), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 1}));
    EXPECT_EQ(vertices.size(), 6u);
    EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 1}));

    LogCapture log;
    Mesh* quads = MakeMesh(scope, p, {0, 1, 3, 2}, kPrimitiveQuads);
    EXPECT_FALSE(CollisionMeshData::ExtractFromMesh(*quads, vertices, triangles, remap));
    EXPECT_EQ(log.Count("Failed to extract collision data: non-triangle mesh."), 1);
    MemoryStream stream(nullptr, 0);
    EXPECT_FALSE(CreateTriangleMeshStream(*quads, false, Matrix4x4f(), 0, stream));
    EXPECT_EQ(stream.GetWrittenSize(), 0u);

    Mesh* empty = scope.Make();
    const size_t before = log.Messages().size();
    EXPECT_FALSE(CollisionMeshData::ExtractFromMesh(*empty, vertices, triangles, remap));
    EXPECT_EQ(log.Messages().size(), before);
}

TEST(CollisionMeshData, AMeshWhoseVerticesLeftMemoryLogsAndCooksNothing)
{
    KitScope kit;
    ASSERT_NE(kit.kit, nullptr);
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    {
        MeshScope scope;
        Mesh* mesh = MakeMesh(scope, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
        mesh->SetIsReadable(false);
        mesh->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_TRUE(mesh->HasReleasedVertexCopy());
        LogCapture log(LogCapture::kConsoleEntries);
        EXPECT_FALSE(mesh->GetSharedNxMesh());
        const CapturedLogEntry entry = log.Find("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible");
        EXPECT_NE(entry.line, -2);
        EXPECT_EQ(entry.instanceID, mesh->GetInstanceID());
        EXPECT_EQ(kit.kit->GetTriangleMeshCount(), 0);
    }
    SetGfxDevice(nullptr);
}

TEST(CollisionMeshData, PositionsThatAreNotFiniteAreRefusedBeforeWelding)
{
    KitScope kit;
    ASSERT_NE(kit.kit, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        std::vector<Vector3f> positions;
    } cases[] = {
        {"one NaN", {{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}}},
        {"infinite", {{0, 0, 0}, {1, inf, 0}, {0, 0, 1}}},
        {"minus infinite", {{0, 0, 0}, {1, 0, 0}, {0, 0, -inf}}},
        // What a damaged compressed mesh of 73 bytes decoded to: NaNs never weld, so every vertex went
        // into one chain of the welding table and each cook took quadratic time.
        {"43690 NaNs", std::vector<Vector3f>(43690, Vector3f(nan, nan, nan))},
    };
    const char* const error = "Failed to extract collision data: a vertex position is not a finite number.";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshScope scope;
        Mesh* mesh = MakeMesh(scope, c.positions, {0, 1, 2});
        LogCapture log;
        dynamic_array<Vector3f> vertices;
        dynamic_array<uint16_t> triangles, remap;
        EXPECT_FALSE(CollisionMeshData::ExtractFromMesh(*mesh, vertices, triangles, remap));
        EXPECT_FALSE(mesh->GetSharedNxMesh());
        EXPECT_FALSE(mesh->GetSharedNxConvexMesh());
        EXPECT_EQ(log.Count(error), 3);
        EXPECT_EQ(kit.kit->GetTriangleMeshCount(), 0);
        EXPECT_EQ(kit.kit->GetConvexMeshCount(), 0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Cooking.

TEST(CollisionMeshData, OneTriangleCooksAsTwoAndOddNegativeScaleReversesWindings)
{
    MeshScope scope;
    Mesh* mesh = MakeMesh(scope, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2});
    MemoryStream plain(nullptr, 0);
    ASSERT_TRUE(CreateTriangleMeshStream(*mesh, false, Matrix4x4f(), 0, plain));
    const RawRecord record = ReadRaw(plain);
    EXPECT_EQ(record.tag, 0x4D52544Eu);
    EXPECT_EQ(record.vertexCount, 3u);
    EXPECT_EQ(record.triangleCount, 2u);
    EXPECT_EQ(record.triangles, (std::vector<uint16_t>{0, 1, 2, 0, 1, 2}));

    // Mirror in x (the odd-negative bit alone still transforms), then doubled in z; no translation.
    const struct
    {
        int type;
        Vector3f scale;
        bool flipped;
    } cases[] = {{kOddNegativeScaleTransform, Vector3f(-1, 1, 1), true},
                 {kNonUniformScaleTransform, Vector3f(1, 1, 2), false},
                 {kNonUniformScaleTransform | kOddNegativeScaleTransform, Vector3f(1, -1, 2), true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        Matrix4x4f matrix;
        matrix.SetScale(c.scale);
        matrix.SetPosition(Vector3f(5, 6, 7));
        MemoryStream stream(nullptr, 0);
        ASSERT_TRUE(CreateTriangleMeshStream(*mesh, false, matrix, c.type, stream));
        const RawRecord placed = ReadRaw(stream);
        EXPECT_EQ(placed.vertices, (std::vector<float>{0, 0, 0, c.scale.x, 0, 0, 0, 0, c.scale.z}));
        EXPECT_EQ(placed.triangles, c.flipped ? (std::vector<uint16_t>{0, 2, 1, 0, 2, 1}) : (std::vector<uint16_t>{0, 1, 2, 0, 1, 2}));
    }
}

TEST(CollisionMeshData, HullVolumesAreQhulls)
{
    KitScope kit;
    ASSERT_NE(kit.kit, nullptr);
    MeshScope scope;
    std::mt19937 random(17);
    std::uniform_real_distribution<float> coordinate(-2.0F, 3.0F);
    for (int count : {8, 40, 300})
    {
        SCOPED_TRACE(count);
        std::vector<Vector3f> points;
        std::vector<float> flat;
        for (int i = 0; i < count; ++i)
        {
            points.emplace_back(coordinate(random), coordinate(random) * 0.5F, coordinate(random));
            flat.insert(flat.end(), {points.back().x, points.back().y, points.back().z});
        }
        std::vector<uint16_t> indices;
        for (int i = 0; i + 2 < count; i += 3)
            indices.insert(indices.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
        Mesh* mesh = MakeMesh(scope, points, indices);
        const ConvexMeshHandle hull = mesh->GetSharedNxConvexMesh();
        ASSERT_TRUE(hull);
        const std::vector<double> expected =
            ParseNumbers(RunReferenceScript("collision_reference.py", "hull", Text(std::to_string(count) + " " + Numbers(flat))));
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_NEAR(kit.kit->GetConvexMeshVolume(hull), expected[0], expected[0] * 1e-4);
    }
    // A flat mesh has no hull of volume: the request fails, and fails again.
    Mesh* flat = MakeMesh(scope, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}, {0, 1, 2, 2, 1, 3});
    EXPECT_FALSE(flat->GetSharedNxConvexMesh());
    EXPECT_FALSE(flat->GetSharedNxConvexMesh());
}

TEST(CollisionMeshData, RaysHitTheCookedTrianglesWhereNumpySays)
{
    KitScope kit;
    ASSERT_NE(kit.kit, nullptr);
    MeshScope scope;
    // A 6x6 grid of random heights.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> height(-0.5F, 0.5F);
    std::vector<Vector3f> points;
    std::vector<float> flat;
    for (int z = 0; z < 7; ++z)
        for (int x = 0; x < 7; ++x)
        {
            points.emplace_back(float(x), height(random), float(z));
            flat.insert(flat.end(), {points.back().x, points.back().y, points.back().z});
        }
    std::vector<uint16_t> indices;
    for (int z = 0; z < 6; ++z)
        for (int x = 0; x < 6; ++x)
        {
            const uint16_t a = uint16_t(z * 7 + x), b = uint16_t(a + 1), c = uint16_t(a + 7), d = uint16_t(a + 8);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    Mesh* mesh = MakeMesh(scope, points, indices);
    const TriangleMeshHandle cooked = mesh->GetSharedNxMesh();
    ASSERT_TRUE(cooked);
    SceneDesc sceneDesc;
    const SceneHandle scene = kit.kit->CreateScene(sceneDesc);
    const ActorHandle ground = kit.kit->CreateActor(scene, ActorDesc());
    ShapeDesc shapeDesc;
    shapeDesc.type = ShapeType::TriangleMesh;
    shapeDesc.triangleMesh = cooked;
    const ShapeHandle shape = kit.kit->CreateShape(ground, shapeDesc);
    ASSERT_TRUE(shape);

    std::uniform_real_distribution<float> across(-0.5F, 6.5F);
    std::uniform_real_distribution<float> tilt(-0.6F, 0.6F);
    std::vector<std::pair<Vector3f, Vector3f>> rays;
    std::string input = "49 " + Numbers(flat) + " 72";
    for (size_t i = 0; i < indices.size(); ++i)
        input += " " + std::to_string(indices[i]);
    input += " 60";
    for (int i = 0; i < 60; ++i)
    {
        const Vector3f origin(across(random), 2.0F + height(random), across(random));
        const Vector3f direction = Normalize(Vector3f(tilt(random), -1.0F, tilt(random)));
        rays.push_back({origin, direction});
        input += " " + Numbers({origin.x, origin.y, origin.z, direction.x, direction.y, direction.z});
    }
    const std::vector<double> expected = ParseNumbers(RunReferenceScript("collision_reference.py", "rays", Text(input)));
    ASSERT_EQ(expected.size(), rays.size());
    int hits = 0;
    for (size_t i = 0; i < rays.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<RayHit> found = kit.kit->Raycast(scene, rays[i].first, rays[i].second, 100.0F, 0xFFFFFFFF, true, false);
        ASSERT_EQ(found.empty(), expected[i] < 0.0);
        if (found.empty())
            continue;
        ++hits;
        EXPECT_EQ(found[0].shape, shape);
        EXPECT_NEAR(found[0].distance, expected[i], 1e-3);
        RayHit single;
        ASSERT_TRUE(kit.kit->RaycastShape(shape, rays[i].first, rays[i].second, 100.0F, single));
        EXPECT_NEAR(single.distance, expected[i], 1e-3);
    }
    EXPECT_GT(hits, 30);
}

TEST(CollisionMeshData, DamagedCookedRecordsMakeNoMesh)
{
    KitScope kit;
    ASSERT_NE(kit.kit, nullptr);
    // A good record of one triangle, by hand: tag, version, counts, three vertices, one triangle, end.
    auto record = [](uint32_t tag, uint32_t vertices, uint32_t triangles, uint16_t lastIndex, bool end, float x = 1.0F) {
        Bytes b;
        b.U32(tag).U32(1).U32(vertices).U32(triangles);
        const float v[] = {0, 0, 0, x, 0, 0, 0, 0, 1};
        for (float f : v)
            b.F32(f);
        b.U16(0).U16(1).U16(lastIndex);
        if (end)
            b.U32(0x21444E45);
        return b.data();
    };
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool made;
    } cases[] = {
        {"good", record(0x4D52544E, 3, 1, 2, true), true},
        {"empty", {}, false},
        {"convex tag", record(0x5856434E, 3, 1, 2, true), false},
        {"index past the vertices", record(0x4D52544E, 3, 1, 3, true), false},
        {"no end tag", record(0x4D52544E, 3, 1, 2, false), false},
        {"counts beyond the bytes", record(0x4D52544E, 3, 4000, 2, true), false},
        {"huge counts", record(0x4D52544E, 0xFFFFFFFF, 0xFFFFFFFF, 2, true), false},
        {"not finite", record(0x4D52544E, 3, 1, 2, true, std::numeric_limits<float>::infinity()), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> copy = c.bytes;
        MemoryStream stream(copy.empty() ? nullptr : copy.data(), uint32_t(copy.size()));
        EXPECT_EQ(bool(kit.kit->CreateTriangleMesh(stream)), c.made);
    }
    EXPECT_EQ(kit.kit->GetTriangleMeshCount(), 1);
}

// ---------------------------------------------------------------------------------------------------
// The cache.

TEST(CollisionMeshData, SharedMeshesAreCookedOnceAndKeptWhenTheMeshChanges)
{
    KitScope kit;
    ASSERT_NE(kit.kit, nullptr);
    MeshScope scope;
    const std::vector<Vector3f> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Mesh* mesh = MakeMesh(scope, p, {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2});
    const TriangleMeshHandle first = mesh->GetSharedNxMesh();
    ASSERT_TRUE(first);
    EXPECT_EQ(mesh->GetSharedNxMesh(), first);
    EXPECT_EQ(kit.kit->GetTriangleMeshCount(), 1);
    EXPECT_FALSE(mesh->GetCollisionMeshData().IsDirty());
    const std::vector<Vector3f> moved = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    mesh->SetVertices(moved.data(), 4);
    EXPECT_TRUE(mesh->GetCollisionMeshData().IsDirty());
    EXPECT_EQ(mesh->GetSharedNxMesh(), first);
    EXPECT_EQ(kit.kit->GetTriangleMeshCount(), 1);
    // Created from code (not from a file) while cooked: dirty as well.
    Mesh* other = MakeMesh(scope, p, {0, 1, 2});
    ASSERT_TRUE(other->GetSharedNxMesh());
    other->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_TRUE(other->GetCollisionMeshData().IsDirty());

    // A mesh without vertices gives nothing, every time; nothing without a kit either.
    Mesh* empty = scope.Make();
    EXPECT_FALSE(empty->GetSharedNxMesh());
    EXPECT_FALSE(empty->GetSharedNxMesh());
    EXPECT_FALSE(empty->GetSharedNxConvexMesh());
}

TEST(CollisionMeshData, UsageFlagsCookOnTheLoadingThreadAndTheAwakeMakesKitMeshes)
{
    KitScope kit;
    ASSERT_NE(kit.kit, nullptr);
    {
        MeshScope scope;
        const std::vector<Vector3f> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const std::vector<uint16_t> tetrahedron = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
        const struct
        {
            int flags;
            bool flat;
            bool triangles, convex;
        } cases[] = {{0, false, false, false}, {4, false, true, false}, {2, false, false, true}, {6, false, true, true},
                     // Cooking the hull of a flat mesh fails on the loading thread: that slot stays empty.
                     {6, true, true, false}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "flags " << c.flags << (c.flat ? " flat" : ""));
            const std::vector<Vector3f> flat = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
            Mesh* mesh = MakeMesh(scope, c.flat ? flat : p, tetrahedron);
            mesh->SetMeshUsageFlags(c.flags);
            const int trianglesBefore = kit.kit->GetTriangleMeshCount();
            const int convexBefore = kit.kit->GetConvexMeshCount();
            mesh->AwakeFromLoadThreaded();
            EXPECT_EQ(mesh->GetCollisionMeshData().HasPendingStreams(), c.flags != 0);
            EXPECT_EQ(kit.kit->GetTriangleMeshCount(), trianglesBefore);
            mesh->AwakeFromLoad(kDidLoadThreadedAwakeFromLoad);
            EXPECT_FALSE(mesh->GetCollisionMeshData().HasPendingStreams());
            EXPECT_EQ(mesh->GetCollisionMeshData().HasTriangleMesh(), c.triangles);
            EXPECT_EQ(mesh->GetCollisionMeshData().HasConvexMesh(), c.convex);
            EXPECT_EQ(kit.kit->GetTriangleMeshCount(), trianglesBefore + (c.triangles ? 1 : 0));
            EXPECT_EQ(kit.kit->GetConvexMeshCount(), convexBefore + (c.convex ? 1 : 0));
            EXPECT_FALSE(mesh->GetCollisionMeshData().IsDirty());
            if (c.triangles)
            {
                // The shared request hands out the mesh made at the awake.
                mesh->GetSharedNxMesh();
                EXPECT_EQ(kit.kit->GetTriangleMeshCount(), trianglesBefore + 1);
            }
        }
        // A synchronous load cooks nothing while loading.
        Mesh* synchronous = MakeMesh(scope, p, tetrahedron);
        synchronous->SetMeshUsageFlags(6);
        synchronous->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FALSE(synchronous->GetCollisionMeshData().HasTriangleMesh());
        EXPECT_GT(kit.kit->GetTriangleMeshCount(), 0);
    }
    // Destroying the meshes released their kit meshes.
    EXPECT_EQ(kit.kit->GetTriangleMeshCount(), 0);
    EXPECT_EQ(kit.kit->GetConvexMeshCount(), 0);
}
