// Shapes of one geometry share the library's shape: what one of them is changed to leaves the others'
// rays, overlaps, contacts and filters as they were.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Tests/Runtime/PhysicsKit/KitBoxScene.h"

using namespace physkit;

namespace
{
using KitSharedShapeTest = kittest::KitBoxSceneTest;
} // namespace

// Boxes of one size share their library shape; resizing one gives it a shape of its own, and the others
// keep their size in rays, overlaps and the step. A body over its compound still filters against the shared
// shape of the body it meets by the shape that body stands for.
TEST_F(KitSharedShapeTest, ShapesOfOneGeometryShareAndAResizedOneLeavesTheOthersAsTheyWere)
{
    Box(Vector3f(5.0F, -0.5F, 0.0F), Vector3f(10.0F, 0.5F, 5.0F), false);
    const ActorHandle a = Box(Vector3f(0.0F, 0.5F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    const ActorHandle b = Box(Vector3f(3.0F, 0.5F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    const ActorHandle wall = Box(Vector3f(0.0F, 0.0F, 10.0F), Vector3f(0.5F, 0.5F, 0.5F), false);
    EXPECT_EQ(kit->GetSharedShapeCount(), 2);
    const ShapeHandle shapeA = kit->GetShapes(a)[0];
    const ShapeHandle shapeB = kit->GetShapes(b)[0];
    ShapeDesc desc;
    ASSERT_TRUE(kit->GetShapeDesc(shapeA, desc));
    desc.halfExtents = Vector3f(1.0F, 1.0F, 1.0F);
    kit->SetShapeDesc(shapeA, desc);
    EXPECT_EQ(kit->GetSharedShapeCount(), 3);
    for (int step = 0; step < 100; ++step)
        kit->Simulate(scene, 0.02F);
    EXPECT_NEAR(kit->GetGlobalPosition(a).y, 1.0F, 0.02F);
    EXPECT_NEAR(kit->GetGlobalPosition(b).y, 0.5F, 0.02F);

    auto topHit = [&](float x) {
        const std::vector<RayHit> hits = kit->Raycast(scene, Vector3f(x, 10.0F, 0.0F), Vector3f(0.0F, -1.0F, 0.0F), 20.0F, 0xFFFFFFFFU, true, false);
        return hits.empty() ? RayHit() : hits[0];
    };
    EXPECT_EQ(topHit(0.0F).shape, shapeA);
    EXPECT_NEAR(topHit(0.0F).distance, 8.0F, 0.03F);
    EXPECT_EQ(topHit(3.0F).shape, shapeB);
    EXPECT_NEAR(topHit(3.0F).distance, 9.0F, 0.03F);
    const Vector3f atB = kit->GetGlobalPosition(b);
    EXPECT_EQ(kit->OverlapSphere(scene, atB + Vector3f(0.0F, 0.0F, 0.7F), 0.35F, 0xFFFFFFFFU, false),
              std::vector<ShapeHandle>{shapeB});
    EXPECT_TRUE(kit->OverlapSphere(scene, atB + Vector3f(0.0F, 0.0F, 1.2F), 0.35F, 0xFFFFFFFFU, false).empty());
    const std::vector<RayHit> side = kit->Raycast(scene, Vector3f(-5.0F, 0.0F, 10.0F), Vector3f(1.0F, 0.0F, 0.0F), 20.0F, 0xFFFFFFFFU, true, false);
    ASSERT_EQ(side.size(), 1U);
    EXPECT_EQ(side[0].shape, kit->GetShapes(wall)[0]);
    EXPECT_NEAR(side[0].distance, 4.5F, 1e-3);

    // Groups 8 and 9 pass through each other: a body over its compound (its box off its centre) falls
    // through a box of the shared size in group 9 and lands on the ground.
    kit->SetGroupCollisionFlag(scene, 8, 9, false);
    Box(Vector3f(6.0F, 0.5F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), false, 0, Quaternionf::identity, 0, 9);
    BodyDesc body;
    body.mass = 1.0F;
    body.massSpaceInertia = Vector3f(1.0F, 1.0F, 1.0F);
    ActorDesc dropped;
    dropped.body = &body;
    dropped.position = Vector3f(6.0F, 2.5F, 0.0F);
    const ActorHandle compound = kit->CreateActor(scene, dropped);
    ShapeDesc offset;
    offset.localPosition = Vector3f(0.0F, 0.1F, 0.0F);
    offset.group = 8;
    kit->CreateShape(compound, offset);
    for (int step = 0; step < 100; ++step)
        kit->Simulate(scene, 0.02F);
    EXPECT_NEAR(kit->GetGlobalPosition(compound).y, 0.4F, 0.03F);

    kit->ReleaseActor(b);
    kit->ReleaseActor(wall);
    EXPECT_EQ(kit->GetSharedShapeCount(), 3);
    kit->ReleaseScene(scene);
    scene = SceneHandle{};
    EXPECT_EQ(kit->GetSharedShapeCount(), 0);
}
