// The kit's mesh and wheel shapes: which shapes carry mass (a hull by its volume, triangle meshes and
// wheels none), a released mesh living on in the shapes that use it, sweeps of a body that holds a
// triangle mesh, a wheel that has no body to roll, and the triangle and (u, v) of a ray's hit on a
// triangle mesh.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/PhysicsKit/MemoryStream.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"

using namespace physkit;

namespace
{
class KitMeshShapeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit = CreatePhysicsKit();
        ASSERT_NE(kit, nullptr);
        scene = kit->CreateScene(SceneDesc());
    }
    void TearDown() override { ReleasePhysicsKit(kit); }

    // The cube of corners ±h, as a hull or as twelve triangles.
    std::vector<Vector3f> Cube(float h)
    {
        std::vector<Vector3f> points;
        for (int i = 0; i < 8; ++i)
            points.emplace_back((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h);
        return points;
    }
    ConvexMeshHandle Hull(float h)
    {
        const std::vector<Vector3f> points = Cube(h);
        ConvexMeshDesc desc;
        desc.numVertices = 8;
        desc.points = points.data();
        desc.flags = kMeshComputeConvex;
        MemoryStream stream(nullptr, 0);
        EXPECT_TRUE(CookConvexMesh(desc, stream));
        return kit->CreateConvexMesh(stream);
    }
    TriangleMeshHandle Triangles(float h, uint32_t flags = 0)
    {
        const std::vector<Vector3f> points = Cube(h);
        const uint16_t faces[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        TriangleMeshDesc desc;
        desc.numVertices = 8;
        desc.numTriangles = 12;
        desc.points = points.data();
        desc.triangles = faces;
        desc.triangleStrideBytes = 6;
        desc.flags = kMesh16BitIndices | flags;
        MemoryStream stream(nullptr, 0);
        EXPECT_TRUE(CookTriangleMesh(desc, stream));
        return kit->CreateTriangleMesh(stream);
    }
    ActorHandle Body()
    {
        BodyDesc body;
        body.mass = 1.0F;
        ActorDesc desc;
        desc.body = &body;
        return kit->CreateActor(scene, desc);
    }

    PhysicsKit* kit = nullptr;
    SceneHandle scene;
};
} // namespace

TEST_F(KitMeshShapeTest, AHullWeighsItsVolumeAndTriangleMeshesAndWheelsWeighNothing)
{
    const ActorHandle body = Body();
    ShapeDesc hull;
    hull.type = ShapeType::ConvexMesh;
    hull.convexMesh = Hull(1.0F);
    ASSERT_TRUE(kit->CreateShape(body, hull));
    EXPECT_NEAR(kit->GetConvexMeshVolume(hull.convexMesh), 8.0F, 1e-5F);
    kit->UpdateMassFromShapes(body, 2.0F, 0.0F);
    EXPECT_NEAR(kit->GetMass(body), 16.0F, 1e-4F);

    ShapeDesc triangles;
    triangles.type = ShapeType::TriangleMesh;
    triangles.triangleMesh = Triangles(3.0F);
    ASSERT_TRUE(kit->CreateShape(body, triangles));
    ShapeDesc wheel;
    wheel.type = ShapeType::Wheel;
    wheel.radius = 5.0F;
    ASSERT_TRUE(kit->CreateShape(body, wheel));
    kit->UpdateMassFromShapes(body, 2.0F, 0.0F);
    EXPECT_NEAR(kit->GetMass(body), 16.0F, 1e-4F);
}

TEST_F(KitMeshShapeTest, AReleasedMeshLivesOnInItsShapesButMakesNoNewOnes)
{
    const ActorHandle ground = kit->CreateActor(scene, ActorDesc());
    ShapeDesc desc;
    desc.type = ShapeType::TriangleMesh;
    desc.triangleMesh = Triangles(1.0F);
    const ShapeHandle shape = kit->CreateShape(ground, desc);
    ASSERT_TRUE(shape);
    kit->ReleaseTriangleMesh(desc.triangleMesh);
    EXPECT_EQ(kit->GetTriangleMeshCount(), 0);
    RayHit hit;
    ASSERT_TRUE(kit->RaycastShape(shape, Vector3f(0, 5, 0), Vector3f(0, -1, 0), 10.0F, hit));
    EXPECT_NEAR(hit.distance, 4.0F, 1e-4F);
    EXPECT_FALSE(kit->IsValidShapeDesc(desc));
    EXPECT_FALSE(kit->CreateShape(ground, desc));
}

TEST_F(KitMeshShapeTest, SweepsOfABodyPassOverItsTriangleMeshAndWheels)
{
    const ActorHandle wall = kit->CreateActor(scene, ActorDesc());
    ShapeDesc box;
    box.halfExtents = Vector3f(0.5F, 5.0F, 5.0F);
    box.localPosition = Vector3f(10.0F, 0.0F, 0.0F);
    ASSERT_TRUE(kit->CreateShape(wall, box));
    const ActorHandle body = Body();
    ShapeDesc triangles;
    triangles.type = ShapeType::TriangleMesh;
    triangles.triangleMesh = Triangles(1.0F);
    ASSERT_TRUE(kit->CreateShape(body, triangles));
    ShapeDesc wheel;
    wheel.type = ShapeType::Wheel;
    wheel.radius = 3.0F;
    ASSERT_TRUE(kit->CreateShape(body, wheel));
    EXPECT_TRUE(kit->LinearSweep(body, Vector3f(20, 0, 0), 4).empty());
    ShapeDesc sphere;
    sphere.type = ShapeType::Sphere;
    sphere.radius = 1.0F;
    const ShapeHandle solid = kit->CreateShape(body, sphere);
    const std::vector<SweepHit> hits = kit->LinearSweep(body, Vector3f(20, 0, 0), 4);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].fraction, 8.5F / 20.0F, 1e-3F);
    EXPECT_TRUE(solid);
    // The wheel is met by no query.
    EXPECT_TRUE(kit->OverlapBounds(scene, Bounds{Vector3f(-2, -2, -2), Vector3f(2, 2, 2)}, 0xFFFFFFFF, false).size() == 2);
}

TEST_F(KitMeshShapeTest, AWheelOnAStaticActorNeverTouches)
{
    const ActorHandle ground = kit->CreateActor(scene, ActorDesc());
    ShapeDesc floor;
    floor.halfExtents = Vector3f(10, 0.5F, 10);
    floor.localPosition = Vector3f(0, -0.5F, 0);
    ASSERT_TRUE(kit->CreateShape(ground, floor));
    const ActorHandle post = kit->CreateActor(scene, ActorDesc());
    kit->SetGlobalPosition(post, Vector3f(0, 0.5F, 0));
    ShapeDesc wheel;
    wheel.type = ShapeType::Wheel;
    wheel.radius = 0.4F;
    wheel.wheel.suspensionTravel = 0.5F;
    const ShapeHandle shape = kit->CreateShape(post, wheel);
    ASSERT_TRUE(shape);
    kit->Simulate(scene, 0.02F);
    WheelContact contact;
    EXPECT_FALSE(kit->GetWheelContact(shape, contact));
    EXPECT_EQ(kit->GetWheelAxleSpeed(shape), 0.0F);
    RayHit hit;
    EXPECT_FALSE(kit->RaycastShape(shape, Vector3f(0, 5, 0), Vector3f(0, -1, 0), 10.0F, hit));
}

// The cube's top face is triangles 6 (corners 2, 6, 3) and 7 (3, 6, 7); flipped normals cook them as
// (2, 3, 6) and (3, 7, 6). A ray down onto (x, z) of the face reports the triangle and the hit's (u, v)
// along the cooked corners, from the shape's own test and from the scene's, on a static actor and on a
// body away from the origin.
TEST_F(KitMeshShapeTest, ARayHitOnATriangleMeshNamesItsTriangleAndBarycentricCoordinates)
{
    struct Case
    {
        float x, z;
        bool flipped;
        uint32_t face;
        float u, v;
    };
    // h = 1: on triangle 6, u = (z + 1) / 2, v = (x + 1) / 2; on 7, u = (1 - x) / 2, v = (z + 1) / 2 - u.
    const Case cases[] = {
        {-0.5F, -0.2F, false, 6, 0.4F, 0.25F},
        {0.6F, 0.5F, false, 7, 0.2F, 0.55F},
        {-0.5F, -0.2F, true, 6, 0.25F, 0.4F},
        {0.6F, 0.5F, true, 7, 0.55F, 0.2F},
    };
    for (bool onBody : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.z << ") flipped " << c.flipped << " body " << onBody);
            const Vector3f offset = onBody ? Vector3f(3.0F, -1.0F, 2.0F) : Vector3f(0.0F, 0.0F, 0.0F);
            const ActorHandle actor = onBody ? Body() : kit->CreateActor(scene, ActorDesc());
            kit->SetGlobalPosition(actor, offset);
            ShapeDesc desc;
            desc.type = ShapeType::TriangleMesh;
            desc.triangleMesh = Triangles(1.0F, c.flipped ? uint32_t(kMeshFlipNormals) : 0u);
            const ShapeHandle shape = kit->CreateShape(actor, desc);
            ASSERT_TRUE(shape);
            const Vector3f origin = offset + Vector3f(c.x, 5.0F, c.z);
            RayHit own;
            ASSERT_TRUE(kit->RaycastShape(shape, origin, Vector3f(0, -1, 0), 10.0F, own));
            const std::vector<RayHit> hits = kit->Raycast(scene, origin, Vector3f(0, -1, 0), 10.0F, 0xFFFFFFFF, true, false);
            ASSERT_EQ(hits.size(), 1U);
            for (const RayHit& hit : {own, hits[0]})
            {
                EXPECT_EQ(hit.shape, shape);
                EXPECT_EQ(hit.faceIndex, c.face);
                EXPECT_NEAR(hit.u, c.u, 1e-4F);
                EXPECT_NEAR(hit.v, c.v, 1e-4F);
            }
            kit->ReleaseActor(actor);
            kit->ReleaseTriangleMesh(desc.triangleMesh);
        }
}

TEST_F(KitMeshShapeTest, ARayThroughAClosedTriangleMeshListsItOnceAtItsNearestHit)
{
    const ActorHandle actor = kit->CreateActor(scene, ActorDesc());
    ShapeDesc desc;
    desc.type = ShapeType::TriangleMesh;
    desc.triangleMesh = Triangles(1.0F);
    const ShapeHandle shape = kit->CreateShape(actor, desc);
    ASSERT_TRUE(shape);
    // Down through the top and out through the bottom face: two triangles crossed, one hit.
    const std::vector<RayHit> hits = kit->Raycast(scene, Vector3f(0.3F, 5.0F, -0.2F), Vector3f(0, -1, 0), 10.0F, 0xFFFFFFFF, false, false);
    ASSERT_EQ(hits.size(), 1U);
    EXPECT_EQ(hits[0].shape, shape);
    EXPECT_NEAR(hits[0].distance, 4.0F, 1e-3F);
    EXPECT_NEAR(hits[0].point.y, 1.0F, 1e-3F);
    kit->ReleaseActor(actor);
    kit->ReleaseTriangleMesh(desc.triangleMesh);
}
