// The capsule character controller on the real kit, against hand-computed geometry: landing a skin width
// above the ground, walls that keep the tangential motion, steps below and above the step offset, ramps
// below and above the slope limit, ceilings, the minimum distance, the hit report, the capsule's actor
// in queries, and refused descriptions.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/PhysicsKit/CharacterControllerKit.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"

using namespace physkit;

namespace
{
constexpr float kRadius = 0.5F;
constexpr float kHeight = 1.0F; // of the cylinder
constexpr float kSkin = 0.08F;
constexpr float kStep = 0.3F;
// The centre of a capsule resting on a floor whose top is at y.
float RestY(float floorTop) { return floorTop + kSkin + kRadius + kHeight * 0.5F; }

struct RecordedHits : ControllerHitReport
{
    std::vector<ControllerShapeHit> hits;
    int OnShapeHit(const ControllerShapeHit& hit) override
    {
        hits.push_back(hit);
        return 0;
    }
    int OnControllerHit(ControllerHandle, ControllerHandle) override { return 0; }
};

class ControllerKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit = CreatePhysicsKit();
        ASSERT_NE(kit, nullptr);
        SceneDesc desc;
        desc.gravity = Vector3f(0.0F, -9.81F, 0.0F);
        scene = kit->CreateScene(desc);
        manager = new ControllerManager(*kit);
        ground = Box(Vector3f(0.0F, -0.5F, 0.0F), Vector3f(50.0F, 0.5F, 50.0F));
    }
    void TearDown() override
    {
        delete manager;
        ReleasePhysicsKit(kit);
    }
    ShapeHandle Box(const Vector3f& center, const Vector3f& half, const Quaternionf& rotation = Quaternionf::identity, uint16_t group = 0)
    {
        ActorDesc desc;
        desc.position = center;
        desc.rotation = rotation;
        const ActorHandle actor = kit->CreateActor(scene, desc);
        ShapeDesc shape;
        shape.halfExtents = half;
        shape.group = group;
        return kit->CreateShape(actor, shape);
    }
    // A ramp of `degrees` rising towards +x from the ground at x = 1.
    void Ramp(float degrees)
    {
        const float a = degrees * 3.1415927F / 180.0F;
        const float c = std::cos(a), s = std::sin(a);
        Box(Vector3f(1.0F + 4.0F * c + 0.5F * s, 4.0F * s - 0.5F * c, 0.0F), Vector3f(4.0F, 0.5F, 5.0F),
            AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), a));
    }
    ControllerHandle Make(const Vector3f& center, float slopeLimitDegrees = 45.0F)
    {
        CapsuleControllerDesc desc;
        desc.position = ExtendedVec3{center.x, center.y, center.z};
        desc.radius = kRadius;
        desc.height = kHeight;
        desc.skinWidth = kSkin;
        desc.stepOffset = kStep;
        desc.slopeLimit = std::max(0.0F, std::cos(slopeLimitDegrees * 3.1415927F / 180.0F));
        desc.callback = &report;
        return manager->CreateController(scene, desc);
    }
    Vector3f Position(ControllerHandle c) const
    {
        const ExtendedVec3 p = manager->GetFilteredPosition(c);
        return Vector3f(float(p.x), float(p.y), float(p.z));
    }
    // `count` equal moves; the flags of the last.
    uint32_t Walk(ControllerHandle c, const Vector3f& each, int count)
    {
        uint32_t flags = 0;
        for (int i = 0; i < count; ++i)
            flags = manager->Move(c, each, 0xFFFFFFFF, 0.0F);
        return flags;
    }

    PhysicsKit* kit = nullptr;
    SceneHandle scene;
    ControllerManager* manager = nullptr;
    ShapeHandle ground;
    RecordedHits report;
};

constexpr float kTolerance = 2e-3F;

TEST_F(ControllerKitTest, FallingLandsASkinWidthAboveTheGround)
{
    const ControllerHandle c = Make(Vector3f(0.0F, 3.0F, 0.0F));
    ASSERT_TRUE(c);
    EXPECT_EQ(manager->Move(c, Vector3f(0.0F, -5.0F, 0.0F), 0xFFFFFFFF, 0.0F), uint32_t(kControllerCollisionDown));
    EXPECT_NEAR(Position(c).y, RestY(0.0F), kTolerance);
    // Nothing in the groups: the fall goes through.
    EXPECT_EQ(manager->Move(c, Vector3f(0.0F, -1.0F, 0.0F), 0xFFFFFFFE, 0.0F), 0u);
    EXPECT_NEAR(Position(c).y, RestY(0.0F) - 1.0F, kTolerance);
}

TEST_F(ControllerKitTest, AWallStopsTheNormalPartAndKeepsTheTangentialPart)
{
    // The wall's face at x = 2.
    Box(Vector3f(2.5F, 1.0F, 0.0F), Vector3f(0.5F, 2.0F, 20.0F));
    const ControllerHandle c = Make(Vector3f(0.0F, RestY(0.0F), 0.0F));
    const uint32_t flags = manager->Move(c, Vector3f(3.0F, -0.01F, 1.5F), 0xFFFFFFFF, 0.0F);
    EXPECT_EQ(flags, uint32_t(kControllerCollisionSides | kControllerCollisionDown));
    const Vector3f p = Position(c);
    EXPECT_NEAR(p.x, 2.0F - kRadius - kSkin, kTolerance);
    EXPECT_NEAR(p.z, 1.5F, kTolerance);
    EXPECT_NEAR(p.y, RestY(0.0F), kTolerance);
}

TEST_F(ControllerKitTest, StepsUpToTheStepOffsetAreClimbed)
{
    struct Case
    {
        float stepHeight;
        bool climbed;
    };
    for (const Case& test : {Case{0.25F, true}, Case{0.35F, false}})
    {
        SCOPED_TRACE(test.stepHeight);
        TearDown();
        SetUp();
        // The step's face at x = 1.
        Box(Vector3f(3.0F, test.stepHeight * 0.5F, 0.0F), Vector3f(2.0F, test.stepHeight * 0.5F, 5.0F));
        const ControllerHandle c = Make(Vector3f(0.0F, RestY(0.0F), 0.0F));
        const uint32_t flags = Walk(c, Vector3f(0.05F, -0.02F, 0.0F), 40);
        const Vector3f p = Position(c);
        if (test.climbed)
        {
            EXPECT_EQ(flags, uint32_t(kControllerCollisionDown));
            EXPECT_NEAR(p.x, 2.0F, kTolerance);
            EXPECT_NEAR(p.y, RestY(test.stepHeight), kTolerance);
        }
        else
        {
            EXPECT_EQ(flags, uint32_t(kControllerCollisionSides | kControllerCollisionDown));
            // The grown lower cap (centre y0 above the ground) rests against the step's edge.
            const float y0 = RestY(0.0F) - kHeight * 0.5F, grown = kRadius + kSkin;
            EXPECT_NEAR(p.x, 1.0F - std::sqrt(grown * grown - (y0 - test.stepHeight) * (y0 - test.stepHeight)), 5e-3F);
            EXPECT_NEAR(p.y, RestY(0.0F), kTolerance);
        }
    }
}

TEST_F(ControllerKitTest, RampsSteeperThanTheSlopeLimitAreWalls)
{
    // 30 degrees under a 45 degree limit: the capsule stands on the plane y = (x - 1) tan 30, the lower
    // cap's centre a radius and a skin width from it.
    {
        Ramp(30.0F);
        const ControllerHandle c = Make(Vector3f(0.0F, RestY(0.0F), 0.0F));
        const uint32_t flags = Walk(c, Vector3f(0.05F, -0.02F, 0.0F), 60);
        const Vector3f p = Position(c);
        const float a = 30.0F * 3.1415927F / 180.0F;
        EXPECT_EQ(flags, uint32_t(kControllerCollisionDown));
        EXPECT_NEAR(p.x, 3.0F, kTolerance);
        EXPECT_NEAR(p.y, (p.x - 1.0F) * std::tan(a) + (kRadius + kSkin) / std::cos(a) + kHeight * 0.5F, kTolerance);
    }
    TearDown();
    SetUp();
    // 60 degrees: the lower cap (centre at height y0 = skin + radius) stops a radius and a skin width
    // from the plane x = 1 + y / tan 60.
    {
        Ramp(60.0F);
        const ControllerHandle c = Make(Vector3f(0.0F, RestY(0.0F), 0.0F));
        const uint32_t flags = Walk(c, Vector3f(0.05F, -0.02F, 0.0F), 60);
        const Vector3f p = Position(c);
        const float a = 60.0F * 3.1415927F / 180.0F;
        const float y0 = kSkin + kRadius;
        EXPECT_EQ(flags & kControllerCollisionSides, uint32_t(kControllerCollisionSides));
        EXPECT_NEAR(p.x, 1.0F + y0 / std::tan(a) - (kRadius + kSkin) / std::sin(a), kTolerance);
        EXPECT_NEAR(p.y, RestY(0.0F), kTolerance);
    }
    TearDown();
    SetUp();
    // No slope limit (0 reaches the kit for 90 degrees): the same 60 degree ramp is walked up.
    {
        Ramp(60.0F);
        const ControllerHandle c = Make(Vector3f(0.0F, RestY(0.0F), 0.0F), 90.0F);
        Walk(c, Vector3f(0.05F, -0.02F, 0.0F), 60);
        EXPECT_GT(Position(c).y, RestY(0.0F) + 1.0F);
    }
}

TEST_F(ControllerKitTest, ACeilingGivesTheTopFlag)
{
    // The ceiling's underside at y = 2.5.
    Box(Vector3f(0.0F, 3.0F, 0.0F), Vector3f(5.0F, 0.5F, 5.0F));
    const ControllerHandle c = Make(Vector3f(0.0F, RestY(0.0F), 0.0F));
    EXPECT_EQ(manager->Move(c, Vector3f(0.0F, 2.0F, 0.0F), 0xFFFFFFFF, 0.0F), uint32_t(kControllerCollisionUp));
    EXPECT_NEAR(Position(c).y, 2.5F - kSkin - kRadius - kHeight * 0.5F, kTolerance);
    // Walking below it touches nothing above: the lift is only shortened.
    EXPECT_EQ(manager->Move(c, Vector3f(0.5F, -2.0F, 0.0F), 0xFFFFFFFF, 0.0F), uint32_t(kControllerCollisionDown));
    EXPECT_NEAR(Position(c).x, 0.5F, kTolerance);
}

TEST_F(ControllerKitTest, MovesShorterThanTheMinimumDistanceDoNothing)
{
    const ControllerHandle c = Make(Vector3f(0.0F, RestY(0.0F), 0.0F));
    EXPECT_EQ(manager->Move(c, Vector3f(0.05F, -0.01F, 0.0F), 0xFFFFFFFF, 0.1F), 0u);
    EXPECT_FLOAT_EQ(Position(c).x, 0.0F);
    EXPECT_EQ(manager->Move(c, Vector3f(0.2F, -0.01F, 0.0F), 0xFFFFFFFF, 0.1F), uint32_t(kControllerCollisionDown));
    EXPECT_NEAR(Position(c).x, 0.2F, kTolerance);
}

TEST_F(ControllerKitTest, TheHitReportHearsEachTouchedShapeOnceInOrder)
{
    const ShapeHandle wall = Box(Vector3f(2.5F, 1.0F, 0.0F), Vector3f(0.5F, 2.0F, 20.0F));
    const ControllerHandle c = Make(Vector3f(0.0F, RestY(0.0F), 0.0F));
    manager->Move(c, Vector3f(3.0F, -0.01F, 0.0F), 0xFFFFFFFF, 0.0F);
    ASSERT_EQ(report.hits.size(), 2u);
    const ControllerShapeHit& side = report.hits[0];
    EXPECT_EQ(side.controller, c);
    EXPECT_EQ(side.shape, wall);
    EXPECT_NEAR(side.worldPosition.x, 2.0, 1e-3);
    EXPECT_NEAR(side.worldNormal.x, -1.0F, 1e-3F);
    EXPECT_NEAR(side.direction.x, 1.0F, 1e-6F);
    EXPECT_NEAR(side.length, 3.0F, 1e-5F);
    const ControllerShapeHit& down = report.hits[1];
    EXPECT_EQ(down.shape, ground);
    EXPECT_NEAR(down.worldPosition.y, 0.0, 1e-3);
    EXPECT_NEAR(down.worldNormal.y, 1.0F, 1e-3F);
    EXPECT_NEAR(down.direction.y, -1.0F, 1e-6F);
    EXPECT_NEAR(down.length, kStep + 0.01F, 1e-5F);
    // Its own capsule is never reported.
    for (const ControllerShapeHit& hit : report.hits)
        EXPECT_NE(hit.shape, kit->GetShapes(manager->GetActor(c))[0]);
}

TEST_F(ControllerKitTest, TheCapsuleMeetsQueriesUnlessCollisionIsOff)
{
    const ControllerHandle c = Make(Vector3f(3.0F, RestY(0.0F), 0.0F));
    const ShapeHandle capsule = kit->GetShapes(manager->GetActor(c))[0];
    auto hitsCapsule = [&] {
        const std::vector<RayHit> hits = kit->Raycast(scene, Vector3f(3.0F, 10.0F, 0.0F), Vector3f(0.0F, -1.0F, 0.0F), 20.0F, 0xFFFFFFFF, true, false);
        return !hits.empty() && hits[0].shape == capsule;
    };
    EXPECT_TRUE(hitsCapsule());
    manager->Move(c, Vector3f(2.0F, -0.01F, 0.0F), 0xFFFFFFFF, 0.0F);
    EXPECT_NEAR(kit->GetGlobalPosition(manager->GetActor(c)).x, 5.0F, kTolerance);
    manager->SetPosition(c, ExtendedVec3{3.0, RestY(0.0F), 0.0});
    EXPECT_TRUE(hitsCapsule());
    manager->SetCollision(c, false);
    EXPECT_FALSE(hitsCapsule());
    manager->SetCollision(c, true);
    EXPECT_TRUE(hitsCapsule());
}

TEST_F(ControllerKitTest, RefusedDescriptionsMakeNothing)
{
    CapsuleControllerDesc desc;
    desc.skinWidth = -0.01F;
    EXPECT_FALSE(manager->CreateController(scene, desc));
    desc.skinWidth = 0.08F;
    desc.stepOffset = -0.3F;
    EXPECT_FALSE(manager->CreateController(scene, desc));
    desc.stepOffset = 0.3F;
    desc.radius = 0.0F;
    EXPECT_FALSE(manager->CreateController(scene, desc));
    EXPECT_EQ(manager->GetControllerCount(), 0);
    EXPECT_EQ(kit->GetActorCount(scene), 1); // the ground
    const ControllerHandle c = Make(Vector3f(0.0F, 2.0F, 0.0F));
    EXPECT_EQ(manager->GetControllerCount(), 1);
    manager->ReleaseController(c);
    EXPECT_EQ(manager->GetControllerCount(), 0);
    EXPECT_EQ(manager->Move(c, Vector3f(1.0F, 0.0F, 0.0F), 0xFFFFFFFF, 0.0F), 0u);
    EXPECT_EQ(kit->GetActorCount(scene), 1);
}
} // namespace
