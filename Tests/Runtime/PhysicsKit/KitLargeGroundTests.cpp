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

        // A 5 cm sphere from 1 m above stops with its centre 5 cm above the top.
        const std::vector<SweepHit> swept =
            kit->SweepSphere(scene, top + Vector3f(0.0F, 1.0F, 0.0F), 0.05F, Vector3f(0.0F, -2.0F, 0.0F), 0xFFFFFFFFU, true);
        ASSERT_EQ(swept.size(), 1U) << Where(top, 1.0F);
        EXPECT_EQ(swept[0].shape, ground);
        EXPECT_NEAR(swept[0].fraction * 2.0F, 0.95F, 2e-3F) << Where(top, 1.0F);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, KitLargeGroundTest,
                         ::testing::Values(Ground{1e3F, false}, Ground{1e4F, false}, Ground{1e5F, false}, Ground{1e3F, true},
                                           Ground{1e4F, true}, Ground{1e5F, true}),
                         [](const ::testing::TestParamInfo<Ground>& info) {
                             return std::to_string(int(info.param.size)) + (info.param.amongOthers ? "AmongOthers" : "Alone");
                         });
