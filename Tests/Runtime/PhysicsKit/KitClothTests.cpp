// The kit's cloth: the cloth mesh record refused when damaged, cloths refused without a soft-body scene,
// a live mesh or room in their receive buffers, the receive buffers filled at creation, a released mesh
// living on in its cloth, and a released shape dropping the cloth's attachments with it.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/PhysicsKit/MemoryStream.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"

using namespace physkit;

namespace
{
class KitClothTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit = CreatePhysicsKit();
        ASSERT_NE(kit, nullptr);
        SceneDesc desc;
        desc.softBodies = true;
        desc.gravity = Vector3f(0.0F, -9.81F, 0.0F);
        scene = kit->CreateScene(desc);
    }
    void TearDown() override { ReleasePhysicsKit(kit); }

    // The cooked record of a unit square of two triangles.
    std::vector<uint8_t> SquareRecord()
    {
        ClothMeshDesc desc;
        desc.numVertices = 4;
        desc.numTriangles = 2;
        desc.points = points;
        desc.triangles = triangles;
        desc.triangleStrideBytes = 6;
        desc.flags = kClothMesh16BitIndices;
        MemoryStream stream(nullptr, 0);
        EXPECT_TRUE(CookClothMesh(desc, stream));
        return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetWrittenSize());
    }
    ClothMeshHandle MeshFrom(std::vector<uint8_t> bytes)
    {
        MemoryStream stream(bytes.data(), uint32_t(bytes.size()));
        return kit->CreateClothMesh(stream);
    }
    ClothDesc Desc(ClothMeshHandle mesh)
    {
        ClothDesc desc;
        desc.mesh = mesh;
        desc.meshData.positions = positions;
        desc.meshData.normals = normals;
        desc.meshData.maxVertices = 4;
        desc.meshData.numVerticesWritten = &written;
        desc.meshData.indices = indices;
        desc.meshData.maxIndices = 6;
        desc.meshData.numIndicesWritten = &writtenIndices;
        return desc;
    }

    PhysicsKit* kit = nullptr;
    SceneHandle scene;
    const Vector3f points[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const uint16_t triangles[6] = {0, 2, 1, 1, 2, 3};
    Vector3f positions[4];
    Vector3f normals[4];
    uint16_t indices[6] = {};
    uint32_t written = 0, writtenIndices = 0;
};
} // namespace

TEST_F(KitClothTest, DamagedRecordsAreRefused)
{
    const std::vector<uint8_t> good = SquareRecord();
    EXPECT_TRUE(MeshFrom(good));
    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t value;
    };
    // Tag, version, vertex count, triangle count, an index past the vertices, the end tag.
    const Case cases[] = {{"tag", 0, 0x4D52544E}, {"version", 4, 2}, {"vertices", 8, 0}, {"triangles", 12, 0x7FFFFFFF},
                          {"index", 16 + 48, 9}, {"end", good.size() - 4, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        if (std::string(c.name) == "index")
            std::memcpy(&bad[c.offset], &c.value, 2);
        else
            std::memcpy(&bad[c.offset], &c.value, 4);
        EXPECT_FALSE(MeshFrom(bad));
    }
    EXPECT_FALSE(MeshFrom(std::vector<uint8_t>(good.begin(), good.begin() + 20))) << "cut short";
    EXPECT_EQ(kit->GetClothMeshCount(), 1);
}

TEST_F(KitClothTest, CreationNeedsASoftBodySceneALiveMeshAndRoom)
{
    const ClothMeshHandle mesh = MeshFrom(SquareRecord());
    const SceneHandle rigidOnly = kit->CreateScene(SceneDesc());
    EXPECT_FALSE(kit->CreateCloth(rigidOnly, Desc(mesh)));
    EXPECT_FALSE(kit->CreateCloth(scene, Desc(ClothMeshHandle{})));
    ClothDesc small = Desc(mesh);
    small.meshData.maxIndices = 3;
    EXPECT_FALSE(kit->CreateCloth(scene, small));
    EXPECT_EQ(kit->GetClothCount(scene), 0);

    const ClothHandle cloth = kit->CreateCloth(scene, Desc(mesh));
    ASSERT_TRUE(cloth);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(writtenIndices, 6u);
    EXPECT_EQ(positions[3], Vector3f(1.0F, 0.0F, 1.0F));
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), std::vector<uint16_t>(triangles, triangles + 6));
    EXPECT_EQ(kit->GetClothParticleCount(scene), 4);

    // The mesh lives on in its cloth.
    kit->ReleaseClothMesh(mesh);
    kit->Simulate(scene, 0.02F);
    EXPECT_LT(positions[0].y, 0.0F);
    kit->ReleaseCloth(cloth);
    EXPECT_FALSE(kit->GetClothFlags(cloth)) << "a released cloth's handle is stale";
}

TEST_F(KitClothTest, AReleasedShapeTakesItsAttachmentsAlong)
{
    const ClothHandle cloth = kit->CreateCloth(scene, Desc(MeshFrom(SquareRecord())));
    ActorDesc actorDesc;
    const ActorHandle bar = kit->CreateActor(scene, actorDesc);
    ShapeDesc shapeDesc;
    shapeDesc.halfExtents = Vector3f(2.0F, 0.05F, 0.05F);
    const ShapeHandle shape = kit->CreateShape(bar, shapeDesc);
    kit->AttachClothToShape(cloth, shape, kClothAttachmentTwoWay);
    EXPECT_EQ(kit->GetClothAttachmentCount(cloth), 2);
    kit->ReleaseActor(bar);
    EXPECT_EQ(kit->GetClothAttachmentCount(cloth), 0);
    kit->Simulate(scene, 0.02F);
    EXPECT_LT(positions[0].y, 0.0F) << "nothing holds it any more";
}
