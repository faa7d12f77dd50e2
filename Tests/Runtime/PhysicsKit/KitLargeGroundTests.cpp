// Queries against a ground box of 1 km, 10 km and 100 km, alone and among other shapes: rays down from
// just above and from far above, long and bounded (a line), slanted rays, all-hits rays, a sphere sweep and
// the ground shape's own ray test all find the ground's top where a resting body touches it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/PhysicsKit/PhysicsKit.h"

using namespace physkit;

namespace
{
struct Ground
{
    float size;         // the box's width and length; 1 m thick, its top at y = 0
    bool amongOthers;   // with boxes, spheres and capsules standing on it and a body resting on it
};

class KitLargeGroundTest : public ::testing::TestWithParam<Ground>
{
protected:
    void SetUp() override
    {
        kit = CreatePhysicsKit();
        ASSERT_NE(kit, nullptr);
        SceneDesc desc;
        desc.gravity = Vector3f(0.0F, -9.81F, 0.0F);
        desc.fixedTimestep = false;
        desc.softBodies = true; // as the physics manager makes its scene
        scene = kit->CreateScene(desc);
        const float half = 0.5F * GetParam().size;
        ActorDesc groundDesc;
        groundDesc.position = Vector3f(0.0F, -0.5F, 0.0F);
        ShapeDesc groundShape;
        groundShape.halfExtents = Vector3f(half, 0.5F, half);
        ground = kit->CreateShape(kit->CreateActor(scene, groundDesc), groundShape);
        if (GetParam().amongOthers)
        {
            Static(Vector3f(3.0F, 1.0F, 3.0F), ShapeType::Box);
            Static(Vector3f(-0.3F * half, 2.0F, 0.4F * half), ShapeType::Sphere);
            Static(Vector3f(0.45F * half, 1.5F, -0.45F * half), ShapeType::Capsule);
            BodyDesc body;
            body.mass = 1.0F;
            body.massSpaceInertia = Vector3f(0.2F, 0.2F, 0.2F);
            ActorDesc desc;
            desc.body = &body;
            desc.position = Vector3f(-2.0F, 0.5F, -2.0F);
            kit->CreateShape(kit->CreateActor(scene, desc), ShapeDesc());
            for (int step = 0; step < 20; ++step)
                kit->Simulate(scene, 0.02F);
        }
        else
            kit->Simulate(scene, 0.0F);
    }
    void TearDown() override { ReleasePhysicsKit(kit); }

    void Static(const Vector3f& position, ShapeType type)
    {
        ActorDesc desc;
        desc.position = position;
        ShapeDesc shape;
        shape.type = type;
        kit->CreateShape(kit->CreateActor(scene, desc), shape);
    }

    // Points on the ground's top, out to near its edges, clear of the shapes standing on it.
    std::vector<Vector3f> TopPoints() const
    {
        const float half = 0.5F * GetParam().size;
        return {Vector3f(0.25F, 0.0F, -0.75F), Vector3f(0.3F * half, 0.0F, 0.2F * half), Vector3f(-0.45F * half, 0.0F, 0.45F * half),
                Vector3f(0.1F * half, 0.0F, -0.3F * half), Vector3f(0.49F * half, 0.0F, 0.49F * half)};
    }

    PhysicsKit* kit = nullptr;
    SceneHandle scene;
    ShapeHandle ground;
};

std::string Where(const Vector3f& point, float height)
{
    return "at (" + std::to_string(point.x) + ", " + std::to_string(point.z) + ") from " + std::to_string(height) + " m above";
}
} // namespace

TEST_P(KitLargeGroundTest, RaysDownFindTheGroundsTopFromNearAndFar)
{
    const Vector3f down(0.0F, -1.0F, 0.0F);
    for (const Vector3f& top : TopPoints())
        for (float height : {0.1F, 1000.0F})
        {
            const Vector3f origin = top + Vector3f(0.0F, height, 0.0F);
            // Unbounded, bounded just past the top (a line to a point inside the ground) and all hits.
            for (float length : {3.4028235e38F, height + 0.25F})
            {
                const std::vector<RayHit> hits = kit->Raycast(scene, origin, down, length, 0xFFFFFFFFU, true, true);
                ASSERT_EQ(hits.size(), 1U) << Where(top, height) << ", length " << length;
                EXPECT_EQ(hits[0].shape, ground) << Where(top, height);
                EXPECT_NEAR(hits[0].distance, height, 1e-4F * std::max(1.0F, height)) << Where(top, height);
                EXPECT_NEAR(hits[0].point.y, 0.0F, 1e-4F * std::max(1.0F, height)) << Where(top, height);
                EXPECT_NEAR(hits[0].normal.y, 1.0F, 1e-5F) << Where(top, height);
            }
            const std::vector<RayHit> all = kit->Raycast(scene, origin, down, 2.0F * height, 0xFFFFFFFFU, false, true);
            ASSERT_EQ(all.size(), 1U) << Where(top, height);
            EXPECT_EQ(all[0].shape, ground) << Where(top, height);

            RayHit own;
            ASSERT_TRUE(kit->RaycastShape(ground, origin, down, 2.0F * height, own)) << Where(top, height);
            EXPECT_NEAR(own.distance, height, 1e-4F * std::max(1.0F, height)) << Where(top, height);
        }
}

TEST_P(KitLargeGroundTest, SlantedRaysAndSphereSweepsFindTheGroundsTop)
{
    for (const Vector3f& top : TopPoints())
    {
        // From 600 m away and 800 m up, straight at the point.
        const Vector3f origin = top + Vector3f(-600.0F, 800.0F, 0.0F);
        const std::vector<RayHit> hits = kit->Raycast(scene, origin, Vector3f(0.6F, -0.8F, 0.0F), 2000.0F, 0xFFFFFFFFU, true, true);
        ASSERT_EQ(hits.size(), 1U) << Where(top, 800.0F);
        EXPECT_EQ(hits[0].shape, ground);
        EXPECT_NEAR(hits[0].distance, 1000.0F, 0.05F) << Where(top, 800.0F);

        // A 5 cm sphere and a 25 cm one (as a point capsule) from 0.1, 1 and 100 m above stop with their
        // centres a radius above the top.
        for (float height : {0.1F, 1.0F, 100.0F})
            for (float radius : {0.05F, 0.25F})
            {
                const Vector3f center = top + Vector3f(0.0F, height + radius, 0.0F);
                const Vector3f motion(0.0F, -2.0F * height, 0.0F);
                const std::vector<SweepHit> swept = kit->SweepSphere(scene, center, radius, motion, 0xFFFFFFFFU, true);
                ASSERT_EQ(swept.size(), 1U) << Where(top, height) << ", radius " << radius;
                EXPECT_EQ(swept[0].shape, ground);
                EXPECT_NEAR(swept[0].fraction, 0.5F, 2e-3F / height) << Where(top, height) << ", radius " << radius;
                EXPECT_NEAR(swept[0].normal.y, 1.0F, 1e-3F) << Where(top, height) << ", radius " << radius;
                const std::vector<SweepHit> capsule = kit->SweepCapsule(scene, center, center, radius, motion, 0xFFFFFFFFU, 4);
                ASSERT_EQ(capsule.size(), 1U) << Where(top, height) << ", radius " << radius;
                EXPECT_EQ(capsule[0].shape, ground);
                EXPECT_NEAR(capsule[0].fraction, 0.5F, 2e-3F / height) << Where(top, height) << ", radius " << radius;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, KitLargeGroundTest,
                         ::testing::Values(Ground{1e3F, false}, Ground{1e4F, false}, Ground{1e5F, false}, Ground{1e3F, true},
                                           Ground{1e4F, true}, Ground{1e5F, true}),
                         [](const ::testing::TestParamInfo<Ground>& info) {
                             return std::to_string(int(info.param.size)) + (info.param.amongOthers ? "AmongOthers" : "Alone");
                         });

// A scene's ray finds the nearest of what each shape's own ray test finds, for a field of boxes, spheres and
// capsules at several heights and turns crossed by slanted rays from above.
TEST(KitSceneRayTest, TheNearestHitIsTheNearestOfEveryShapesOwnHit)
{
    PhysicsKit* kit = CreatePhysicsKit();
    ASSERT_NE(kit, nullptr);
    SceneDesc sceneDesc;
    sceneDesc.softBodies = true;
    const SceneHandle scene = kit->CreateScene(sceneDesc);
    std::vector<ShapeHandle> shapes;
    for (int i = 0; i < 300; ++i)
    {
        ActorDesc desc;
        desc.position = Vector3f(float(i % 20) * 2.5F, 0.5F + float(i * 7 % 5) * 0.5F, float(i / 20) * 2.5F);
        desc.rotation = Quaternionf(0.0F, std::sin(0.1F * float(i)), 0.0F, std::cos(0.1F * float(i)));
        ShapeDesc shape;
        shape.type = i % 3 == 0 ? ShapeType::Box : i % 3 == 1 ? ShapeType::Sphere : ShapeType::Capsule;
        shape.halfExtents = Vector3f(0.5F, 0.25F + 0.1F * float(i % 4), 0.75F);
        shape.radius = 0.4F;
        shape.height = 0.8F;
        shapes.push_back(kit->CreateShape(kit->CreateActor(scene, desc), shape));
    }
    kit->Simulate(scene, 0.0F);
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1664525U + 1013904223U;
        return float(state >> 8) / float(1U << 24);
    };
    int hits = 0;
    for (int r = 0; r < 3000; ++r)
    {
        const Vector3f origin(-5.0F + 60.0F * next(), 5.0F + 10.0F * next(), -5.0F + 45.0F * next());
        const Vector3f direction = Normalize(Vector3f(next() * 2.0F - 1.0F, -1.0F - next(), next() * 2.0F - 1.0F));
        RayHit nearest;
        nearest.distance = 1e30F;
        for (ShapeHandle shape : shapes)
        {
            RayHit own;
            if (kit->RaycastShape(shape, origin, direction, 40.0F, own) && own.distance < nearest.distance)
                nearest = own;
        }
        const std::vector<RayHit> found = kit->Raycast(scene, origin, direction, 40.0F, 0xFFFFFFFFU, true, false);
        const std::vector<RayHit> all = kit->Raycast(scene, origin, direction, 40.0F, 0xFFFFFFFFU, false, false);
        if (nearest.distance == 1e30F)
        {
            EXPECT_TRUE(found.empty()) << "ray " << r;
            EXPECT_TRUE(all.empty()) << "ray " << r;
            continue;
        }
        ++hits;
        ASSERT_EQ(found.size(), 1U) << "ray " << r;
        EXPECT_EQ(found[0].shape, nearest.shape) << "ray " << r;
        EXPECT_FLOAT_EQ(found[0].distance, nearest.distance) << "ray " << r;
        ASSERT_FALSE(all.empty()) << "ray " << r;
        EXPECT_EQ(all[0].shape, nearest.shape) << "ray " << r;
    }
    EXPECT_GT(hits, 300);
    ReleasePhysicsKit(kit);
}
