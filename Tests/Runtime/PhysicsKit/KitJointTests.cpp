// The kit's joints against Bullet: refused descriptions, a joint whose actor goes (unbound until a
// description names live actors again), a break reported once with the joint's user data and kept broken
// when the report does not release it, jointed bodies that do not collide, a distance joint's bounds and
// a mass frame moved under a live joint.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/PhysicsKit/PhysicsKit.h"

using namespace physkit;

namespace
{
class KitJointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit = CreatePhysicsKit();
        ASSERT_NE(kit, nullptr);
        SceneDesc desc;
        desc.gravity = Vector3f(0.0F, -9.81F, 0.0F);
        desc.fixedTimestep = false;
        scene = kit->CreateScene(desc);
        other = kit->CreateScene(desc);
    }
    void TearDown() override { ReleasePhysicsKit(kit); }
    ActorHandle Box(SceneHandle in, const Vector3f& position, bool dynamic = true)
    {
        BodyDesc body;
        body.mass = 1.0F;
        body.sleepLinearVelocity = body.sleepAngularVelocity = 0.0F;
        ActorDesc desc;
        desc.body = dynamic ? &body : nullptr;
        desc.position = position;
        ActorHandle actor = kit->CreateActor(in, desc);
        ShapeDesc shape;
        shape.halfExtents = Vector3f(0.5F, 0.5F, 0.5F);
        kit->CreateShape(actor, shape);
        if (dynamic)
            kit->UpdateMassFromShapes(actor, 0.0F, 1.0F);
        return actor;
    }
    static D6JointDesc Fixed(ActorHandle a, ActorHandle b)
    {
        D6JointDesc desc;
        desc.actor[0] = a;
        desc.actor[1] = b;
        desc.xMotion = desc.yMotion = desc.zMotion = kD6Locked;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kD6Locked;
        return desc;
    }
    PhysicsKit* kit = nullptr;
    SceneHandle scene;
    SceneHandle other;
};

// The joint breaks of the scene's steps, read after each.
struct BreakRecorder
{
    std::vector<JointBreak> breaks;
    void Step(PhysicsKit& kit, SceneHandle scene)
    {
        kit.Simulate(scene, 0.02F);
        const SceneEvents events = kit.GetSceneEvents(scene);
        breaks.insert(breaks.end(), events.jointBreaks, events.jointBreaks + events.jointBreakCount);
    }
};
} // namespace

TEST_F(KitJointTest, RefusedDescriptionsMakeNoJoint)
{
    const ActorHandle a = Box(scene, Vector3f(0.0F, 0.0F, 0.0F));
    const ActorHandle elsewhere = Box(other, Vector3f(0.0F, 0.0F, 0.0F));
    const ActorHandle gone = Box(scene, Vector3f(3.0F, 0.0F, 0.0F));
    kit->ReleaseActor(gone);
    D6JointDesc desc = Fixed(a, a);
    EXPECT_FALSE(kit->CreateJoint(scene, desc));
    desc = Fixed(ActorHandle{}, ActorHandle{});
    EXPECT_FALSE(kit->CreateJoint(scene, desc));
    desc = Fixed(a, elsewhere);
    EXPECT_FALSE(kit->CreateJoint(scene, desc));
    desc = Fixed(a, gone);
    EXPECT_FALSE(kit->CreateJoint(scene, desc));
    desc = Fixed(a, ActorHandle{});
    desc.localAnchor[0] = Vector3f(NAN, 0.0F, 0.0F);
    EXPECT_FALSE(kit->CreateJoint(scene, desc));
    EXPECT_EQ(kit->GetJointCount(scene), 0);
    // A stale joint handle answers neutral values.
    desc = Fixed(a, ActorHandle{});
    const JointHandle joint = kit->CreateJoint(scene, desc);
    ASSERT_TRUE(joint);
    kit->ReleaseJoint(joint);
    EXPECT_EQ(kit->GetJointState(joint), kJointUnbound);
    EXPECT_FALSE(kit->SaveJointToDesc(joint, desc));
    EXPECT_EQ(kit->GetJointCount(scene), 0);
}

TEST_F(KitJointTest, AJointWhoseActorGoesIsUnboundUntilItHasLiveActorsAgain)
{
    const ActorHandle a = Box(scene, Vector3f(0.0F, 0.0F, 0.0F));
    ActorHandle b = Box(scene, Vector3f(2.0F, 0.0F, 0.0F));
    D6JointDesc desc = Fixed(a, b);
    desc.localAnchor[1] = Vector3f(-2.0F, 0.0F, 0.0F);
    const JointHandle joint = kit->CreateJoint(scene, desc);
    ASSERT_EQ(kit->GetJointState(joint), kJointSimulating);
    kit->ReleaseActor(b);
    EXPECT_EQ(kit->GetJointState(joint), kJointUnbound);
    kit->Simulate(scene, 0.02F);
    // A description of another kind changes nothing; one with a live actor binds it again.
    RevoluteJointDesc revolute;
    EXPECT_FALSE(kit->SaveJointToDesc(joint, revolute));
    ASSERT_TRUE(kit->SaveJointToDesc(joint, desc));
    b = Box(scene, Vector3f(2.0F, 0.0F, 0.0F), false);
    desc.actor[1] = b;
    kit->LoadJointFromDesc(joint, desc);
    EXPECT_EQ(kit->GetJointState(joint), kJointSimulating);
    for (int i = 0; i < 50; ++i)
        kit->Simulate(scene, 0.02F);
    // Held by the static box beside it.
    EXPECT_NEAR(kit->GetGlobalPosition(a).x, 0.0F, 0.01F);
    EXPECT_NEAR(kit->GetGlobalPosition(a).y, 0.0F, 0.01F);
}

TEST_F(KitJointTest, ABreakIsAmongOneStepsEventsAndTheJointStaysUntilReleased)
{
    BreakRecorder recorder;
    const ActorHandle a = Box(scene, Vector3f(0.0F, 0.0F, 0.0F));
    D6JointDesc desc = Fixed(a, ActorHandle{});
    int owner = 0;
    desc.userData = &owner;
    desc.maxForce = 5.0F;
    desc.maxTorque = 1000.0F;
    const JointHandle joint = kit->CreateJoint(scene, desc);
    for (int i = 0; i < 5; ++i)
        recorder.Step(*kit, scene);
    ASSERT_EQ(recorder.breaks.size(), 1u);
    EXPECT_EQ(recorder.breaks[0].joint, joint);
    EXPECT_EQ(recorder.breaks[0].userData, &owner);
    // The smaller limit, 5 N, broke under the box's weight.
    EXPECT_GE(recorder.breaks[0].breakForce, 5.0F);
    EXPECT_EQ(kit->GetJointState(joint), kJointBroken);
    // A broken joint stays broken through a new description, and the box falls.
    desc.maxForce = 1000.0F;
    kit->LoadJointFromDesc(joint, desc);
    EXPECT_EQ(kit->GetJointState(joint), kJointBroken);
    kit->Simulate(scene, 0.02F);
    EXPECT_LT(kit->GetGlobalPosition(a).y, -0.01F);
    EXPECT_EQ(kit->GetJointCount(scene), 1);

    // Two breaks in one step, in the joints' order; released by their reader after the step. Each box
    // hangs a metre beside its anchor: the torque breaks them.
    const ActorHandle b = Box(scene, Vector3f(5.0F, 0.0F, 0.0F));
    const ActorHandle c = Box(scene, Vector3f(9.0F, 0.0F, 0.0F));
    desc = Fixed(b, ActorHandle{});
    desc.localAnchor[0] = Vector3f(1.0F, 0.0F, 0.0F);
    desc.localAnchor[1] = Vector3f(6.0F, 0.0F, 0.0F);
    desc.maxTorque = 0.5F;
    desc.userData = nullptr;
    const JointHandle second = kit->CreateJoint(scene, desc);
    desc.actor[0] = c;
    desc.localAnchor[1] = Vector3f(10.0F, 0.0F, 0.0F);
    const JointHandle third = kit->CreateJoint(scene, desc);
    recorder.breaks.clear();
    recorder.Step(*kit, scene);
    ASSERT_EQ(recorder.breaks.size(), 2u);
    EXPECT_EQ(recorder.breaks[0].joint, second);
    EXPECT_EQ(recorder.breaks[1].joint, third);
    for (const JointBreak& broken : recorder.breaks)
        kit->ReleaseJoint(broken.joint);
    EXPECT_EQ(kit->GetJointState(second), kJointUnbound);
    EXPECT_EQ(kit->GetJointCount(scene), 1);
    // The next step has no breaks of its own.
    kit->Simulate(scene, 0.02F);
    EXPECT_EQ(kit->GetSceneEvents(scene).jointBreakCount, 0u);
}

TEST_F(KitJointTest, JointedBodiesDoNotCollideAndDistancesStayWithinTheBounds)
{
    // Two overlapping boxes held by a loose distance joint: no contact pushes them apart.
    const ActorHandle a = Box(scene, Vector3f(0.0F, 0.0F, 0.0F), false);
    const ActorHandle b = Box(scene, Vector3f(0.5F, 0.0F, 0.0F));
    DistanceJointDesc desc;
    desc.actor[0] = b;
    desc.actor[1] = a;
    desc.localAnchor[0] = Vector3f(0.0F, 0.0F, 0.0F);
    desc.localAnchor[1] = Vector3f(0.5F, 0.0F, 0.0F);
    desc.minDistance = 0.0F;
    desc.maxDistance = 1.5F;
    desc.flags = kDistanceMaxEnabled | kDistanceMinEnabled;
    ASSERT_TRUE(kit->CreateJoint(scene, desc));
    float lowest = 0.0F;
    for (int i = 0; i < 100; ++i)
    {
        kit->Simulate(scene, 0.02F);
        lowest = std::min(lowest, kit->GetGlobalPosition(b).y);
    }
    // It falls through the static box until the maximum distance holds it, 1.5 below the anchor.
    EXPECT_NEAR(kit->GetGlobalPosition(b).y, -1.5F, 0.02F);
    EXPECT_GT(lowest, -1.55F);
    EXPECT_NEAR(kit->GetGlobalPosition(b).x, 0.5F, 0.02F);
}

TEST_F(KitJointTest, AMovedMassFrameKeepsTheJointsAnchor)
{
    const ActorHandle a = Box(scene, Vector3f(0.0F, 0.0F, 0.0F));
    RevoluteJointDesc desc;
    desc.actor[0] = a;
    desc.localAnchor[0] = Vector3f(0.0F, 1.0F, 0.0F);
    desc.localAnchor[1] = Vector3f(0.0F, 1.0F, 0.0F);
    const JointHandle joint = kit->CreateJoint(scene, desc);
    ASSERT_TRUE(joint);
    kit->SetCenterOfMassLocal(a, Vector3f(0.0F, -0.5F, 0.0F));
    for (int i = 0; i < 100; ++i)
        kit->Simulate(scene, 0.02F);
    // The box hangs from the world point (0, 1, 0) by its local point (0, 1, 0), at rest.
    EXPECT_NEAR(kit->GetGlobalPosition(a).x, 0.0F, 0.01F);
    EXPECT_NEAR(kit->GetGlobalPosition(a).y, 0.0F, 0.01F);
}

namespace
{
constexpr float kDegree = 3.14159265F / 180.0F;

// A scene without gravity, for joints turned by torques alone.
SceneHandle Weightless(PhysicsKit& kit)
{
    SceneDesc desc;
    desc.gravity = Vector3f(0.0F, 0.0F, 0.0F);
    desc.fixedTimestep = false;
    return kit.CreateScene(desc);
}

// Both frames of the joint along the world's axes: twist about x, swing 1 about y, swing 2 about z.
template<class Desc>
void WorldAxes(Desc& desc)
{
    for (int i = 0; i < 2; ++i)
    {
        desc.localAxis[i] = Vector3f(1.0F, 0.0F, 0.0F);
        desc.localNormal[i] = Vector3f(0.0F, 1.0F, 0.0F);
    }
}

// The angle (radians) of a unit quaternion's turn.
float TurnAngle(const Quaternionf& q) { return 2.0F * std::acos(std::min(std::fabs(q.w), 1.0F)); }

// The largest swing about the unit axis (0, y, z) of an elliptical cone with spans s1 about y and s2 about z.
float ConeModel(float y, float z, float s1, float s2) { return 1.0F / std::sqrt((y / s1) * (y / s1) + (z / s2) * (z / s2)); }
} // namespace

// Linear motions locked and angular ones limited: the swings share one elliptical cone of the two limits
// and the twist keeps its uneven range. A box on the world, pushed about each direction, rests on the cone
// (of the box's axis in the world's frame) or at a twist limit (the box's twist relative to the world,
// as the kit's angles are actor 0's turn relative to actor 1).
TEST_F(KitJointTest, ALimitedBallJointHoldsAnEllipticalConeAndAnUnevenTwistRange)
{
    struct Case
    {
        Vector3f torque;
        bool onCone;          // else at the twist limit given
        float twistDegrees;
    } const cases[] = {
        {Vector3f(0.0F, 2.0F, 0.0F), true, 0.0F},   // swing 1 alone: 40 degrees
        {Vector3f(0.0F, 0.0F, -2.0F), true, 0.0F},  // swing 2 alone: 10 degrees
        {Vector3f(0.0F, 2.0F, 2.0F), true, 0.0F},   // between: on the ellipse
        {Vector3f(0.0F, -1.0F, 3.0F), true, 0.0F},
        {Vector3f(2.0F, 0.0F, 0.0F), false, 70.0F},
        {Vector3f(-2.0F, 0.0F, 0.0F), false, -20.0F},
    };
    for (const Case& c : cases)
    {
        const SceneHandle weightless = Weightless(*kit);
        const ActorHandle box = Box(weightless, Vector3f(0.0F, 0.0F, 0.0F));
        D6JointDesc desc;
        desc.actor[0] = box;
        WorldAxes(desc);
        desc.xMotion = desc.yMotion = desc.zMotion = kD6Locked;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kD6Limited;
        desc.swing1Limit.value = 40.0F * kDegree;
        desc.swing2Limit.value = 10.0F * kDegree;
        desc.twistLimit.low.value = -20.0F * kDegree;
        desc.twistLimit.high.value = 70.0F * kDegree;
        ASSERT_TRUE(kit->CreateJoint(weightless, desc));
        float widest = 0.0F;
        Quaternionf turn;
        for (int i = 0; i < 150; ++i)
        {
            kit->AddTorque(box, c.torque, kForce, true);
            kit->Simulate(weightless, 0.02F);
            turn = kit->GetGlobalRotation(box);
            const Vector3f x = turn * Vector3f(1.0F, 0.0F, 0.0F);
            const float swing = std::acos(std::clamp(x.x, -1.0F, 1.0F));
            const float across = std::sqrt(x.y * x.y + x.z * x.z);
            if (across > 1e-4F)
                widest = std::max(widest, swing - ConeModel(-x.z / across, x.y / across, 40.0F * kDegree, 10.0F * kDegree));
        }
        const Vector3f x = turn * Vector3f(1.0F, 0.0F, 0.0F);
        const float swing = std::acos(std::clamp(x.x, -1.0F, 1.0F));
        const float twist = 2.0F * std::atan2(turn.x, turn.w);
        EXPECT_NEAR(kit->GetGlobalPosition(box).x, 0.0F, 0.01F);
        if (c.onCone)
        {
            const float across = std::sqrt(x.y * x.y + x.z * x.z);
            ASSERT_GT(across, 1e-3F);
            EXPECT_NEAR(swing, ConeModel(-x.z / across, x.y / across, 40.0F * kDegree, 10.0F * kDegree), 1.0F * kDegree)
                << c.torque.y << " " << c.torque.z;
            EXPECT_LT(widest, 1.5F * kDegree) << c.torque.y << " " << c.torque.z;
            EXPECT_NEAR(twist, 0.0F, 2.0F * kDegree);
        }
        else
        {
            EXPECT_NEAR(twist, c.twistDegrees * kDegree, 1.0F * kDegree) << c.twistDegrees;
            EXPECT_LT(swing, 1.0F * kDegree);
        }
        kit->ReleaseScene(weightless);
    }
}

// A swing limit of 0 (a character joint's default second swing) holds that swing still while the other
// swings within its span: a box pushed about the held swing's axis stays within a degree of it, and pushed
// about the other one reaches that span.
TEST_F(KitJointTest, AZeroSwingSpanHoldsItsSwingStill)
{
    struct Case
    {
        Vector3f torque;
        float swing1Degrees;  // where the free swing comes to rest
    } const cases[] = {
        {Vector3f(0.0F, 0.0F, -2.0F), 0.0F},
        {Vector3f(0.0F, 2.0F, 0.0F), 40.0F},
    };
    for (const Case& c : cases)
    {
        const SceneHandle weightless = Weightless(*kit);
        const ActorHandle box = Box(weightless, Vector3f(0.0F, 0.0F, 0.0F));
        D6JointDesc desc;
        desc.actor[0] = box;
        WorldAxes(desc);
        desc.xMotion = desc.yMotion = desc.zMotion = kD6Locked;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kD6Limited;
        desc.swing1Limit.value = 40.0F * kDegree;
        desc.swing2Limit.value = 0.0F;
        desc.twistLimit.low.value = -20.0F * kDegree;
        desc.twistLimit.high.value = 70.0F * kDegree;
        ASSERT_TRUE(kit->CreateJoint(weightless, desc));
        float widestSwing2 = 0.0F;
        Vector3f x;
        for (int i = 0; i < 150; ++i)
        {
            kit->AddTorque(box, c.torque, kForce, true);
            kit->Simulate(weightless, 0.02F);
            x = kit->GetGlobalRotation(box) * Vector3f(1.0F, 0.0F, 0.0F);
            widestSwing2 = std::max(widestSwing2, std::fabs(std::asin(std::clamp(x.y, -1.0F, 1.0F))));
        }
        EXPECT_LT(widestSwing2, 1.0F * kDegree) << c.torque.y << " " << c.torque.z;
        EXPECT_NEAR(std::asin(std::clamp(-x.z, -1.0F, 1.0F)), c.swing1Degrees * kDegree, 1.0F * kDegree) << c.torque.y << " " << c.torque.z;
        kit->ReleaseScene(weightless);
    }
}

// A box put far from its joint's limits comes back at once with projection, position (mode 2) or position
// and turn (mode 1), and only beyond the projection distance and angle; without it the joint pulls it back
// over several steps.
TEST_F(KitJointTest, ProjectionPutsAStrayedJointBackWithinItsLimits)
{
    struct Case
    {
        int projectionMode;
        int angularMotion;  // locked (a six-axis joint) or limited to 10 degrees (a cone)
        float moved;        // metres along x
        bool positionBack;
        bool turnBack;
    } const cases[] = {
        {0, kD6Locked, 0.5F, false, false}, {2, kD6Locked, 0.5F, true, false},    {1, kD6Locked, 0.5F, true, true},
        {1, kD6Limited, 0.5F, true, true},  {1, kD6Locked, 0.05F, false, true}, {2, kD6Limited, 0.5F, true, false},
    };
    for (const Case& c : cases)
    {
        const SceneHandle weightless = Weightless(*kit);
        const ActorHandle box = Box(weightless, Vector3f(0.0F, 0.0F, 0.0F));
        D6JointDesc desc;
        desc.actor[0] = box;
        WorldAxes(desc);
        desc.xMotion = desc.yMotion = desc.zMotion = kD6Locked;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = c.angularMotion;
        desc.swing1Limit.value = desc.swing2Limit.value = 10.0F * kDegree;
        desc.twistLimit.low.value = -10.0F * kDegree;
        desc.twistLimit.high.value = 10.0F * kDegree;
        desc.projectionMode = c.projectionMode;
        desc.projectionDistance = 0.1F;
        desc.projectionAngle = 5.0F * kDegree;
        ASSERT_TRUE(kit->CreateJoint(weightless, desc));
        const float limit = c.angularMotion == kD6Locked ? 0.0F : 10.0F * kDegree;
        kit->SetGlobalPosition(box, Vector3f(c.moved, 0.0F, 0.0F));
        kit->SetGlobalRotation(box, AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 40.0F * kDegree));
        kit->Simulate(weightless, 0.02F);
        const float offset = Magnitude(kit->GetGlobalPosition(box));
        const float turn = TurnAngle(kit->GetGlobalRotation(box));
        if (c.positionBack)
            EXPECT_LT(offset, 0.005F) << c.projectionMode << " " << c.moved;
        else
            EXPECT_GT(offset, 0.5F * c.moved) << c.projectionMode << " " << c.moved;
        if (c.turnBack)
            EXPECT_LT(turn, limit + 0.5F * kDegree) << c.projectionMode;
        else
            EXPECT_GT(turn, limit + 10.0F * kDegree) << c.projectionMode;
        kit->ReleaseScene(weightless);
    }
}

// Limited linear motions keep the box's anchor within the limit of the world's: on a sphere for three, a
// disc for two and a segment for one, whichever way the box is pulled; a free motion takes no part.
TEST_F(KitJointTest, LimitedLinearMotionsHoldTheAnchorWithinARadius)
{
    struct Case
    {
        int motions[3];
        Vector3f pull; // besides the weight, newtons
    } const cases[] = {
        {{kD6Limited, kD6Limited, kD6Limited}, Vector3f(0.0F, 0.0F, 0.0F)},
        {{kD6Limited, kD6Limited, kD6Limited}, Vector3f(9.81F, 0.0F, 0.0F)},
        {{kD6Limited, kD6Limited, kD6Limited}, Vector3f(6.0F, 0.0F, -8.0F)},
        {{kD6Limited, kD6Limited, kD6Locked}, Vector3f(9.81F, 0.0F, 3.0F)},
        {{kD6Locked, kD6Limited, kD6Locked}, Vector3f(9.81F, 0.0F, 0.0F)},
        {{kD6Limited, kD6Limited, kD6Free}, Vector3f(9.81F, 0.0F, 2.0F)},
    };
    for (const Case& c : cases)
    {
        const ActorHandle box = Box(scene, Vector3f(0.0F, 0.0F, 0.0F));
        D6JointDesc desc;
        desc.actor[0] = box;
        WorldAxes(desc);
        desc.xMotion = c.motions[0];
        desc.yMotion = c.motions[1];
        desc.zMotion = c.motions[2];
        desc.linearLimit.value = 0.5F;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kD6Locked;
        const JointHandle joint = kit->CreateJoint(scene, desc);
        ASSERT_TRUE(joint);
        // The offset along the limited motions.
        auto limited = [&](Vector3f p) {
            for (int k = 0; k < 3; ++k)
                p[k] = c.motions[k] == kD6Free ? 0.0F : p[k];
            return Magnitude(p);
        };
        float farthest = 0.0F;
        for (int i = 0; i < 150; ++i)
        {
            kit->AddForce(box, c.pull, kForce, true);
            kit->Simulate(scene, 0.02F);
            farthest = std::max(farthest, limited(kit->GetGlobalPosition(box)));
        }
        const Vector3f p = kit->GetGlobalPosition(box);
        EXPECT_NEAR(limited(p), 0.5F, 0.01F) << c.pull.x << " " << c.pull.z;
        EXPECT_LT(farthest, 0.52F);
        for (int k = 0; k < 3; ++k)
            if (c.motions[k] == kD6Locked)
                EXPECT_NEAR(p[k], 0.0F, 0.01F);
            else if (c.motions[k] == kD6Free)
                EXPECT_GT(std::fabs(p[k]), 1.0F);
        kit->ReleaseJoint(joint);
        kit->ReleaseActor(box);
    }
}

// The slerp drive turns the box straight about the axis of the turn still to go, and a velocity drive
// spins it at the target angular velocity (the box's turn relative to the world).
TEST_F(KitJointTest, TheSlerpDriveTurnsAboutTheAxisOfTheTurnStillToGo)
{
    const SceneHandle weightless = Weightless(*kit);
    const ActorHandle box = Box(weightless, Vector3f(0.0F, 0.0F, 0.0F));
    D6JointDesc desc;
    desc.actor[0] = box;
    WorldAxes(desc);
    desc.xMotion = desc.yMotion = desc.zMotion = kD6Locked;
    desc.flags = kD6SlerpDrive;
    desc.slerpDrive.driveType = kD6DrivePosition;
    desc.slerpDrive.spring = 20.0F;
    desc.slerpDrive.damping = 2.0F;
    // Swing and twist drives do nothing while the slerp drive acts.
    desc.twistDrive = desc.swingDrive = desc.slerpDrive;
    const Vector3f axis = Normalize(Vector3f(1.0F, 1.0F, 0.0F));
    desc.driveOrientation = AxisAngleToQuaternion(axis, 90.0F * kDegree);
    const JointHandle joint = kit->CreateJoint(weightless, desc);
    ASSERT_TRUE(joint);
    float strayed = 0.0F;
    Quaternionf relative;
    for (int i = 0; i < 200; ++i)
    {
        kit->Simulate(weightless, 0.02F);
        relative = kit->GetGlobalRotation(box);
        if (TurnAngle(relative) > 2.0F * kDegree)
        {
            const Vector3f turnAxis = Normalize(Vector3f(relative.x, relative.y, relative.z)) * (relative.w < 0.0F ? -1.0F : 1.0F);
            strayed = std::max(strayed, std::acos(std::clamp(Dot(turnAxis, axis), -1.0F, 1.0F)));
        }
    }
    EXPECT_LT(strayed, 1.0F * kDegree);
    EXPECT_NEAR(TurnAngle(relative), 90.0F * kDegree, 1.0F * kDegree);

    desc.slerpDrive.driveType = kD6DriveVelocity;
    desc.slerpDrive.damping = 50.0F;
    desc.driveAngularVelocity = Vector3f(0.0F, 0.0F, 1.0F);
    kit->LoadJointFromDesc(joint, desc);
    for (int i = 0; i < 50; ++i)
        kit->Simulate(weightless, 0.02F);
    // The box's turn relative to the world, in the world's frame.
    const Vector3f spin = kit->GetAngularVelocity(box);
    EXPECT_NEAR(spin.z, 1.0F, 0.02F);
    EXPECT_NEAR(spin.x, 0.0F, 0.02F);
    EXPECT_NEAR(spin.y, 0.0F, 0.02F);
}

// A limited hinge follows its angle through whole turns: pushed either way it passes half a turn and
// stops at the limit, however far; a softer limit gives way further under the same push, each limit with
// its own hardness.
TEST_F(KitJointTest, AHingeStopsAtLimitsBeyondHalfATurnWithTheirHardness)
{
    struct Case
    {
        float lowDegrees, highDegrees;
        float torque;
        float hardness;
        float expectedDegrees;
        float toleranceDegrees;
    } const cases[] = {
        {-170.0F, 170.0F, -1.0F, 0.0F, -170.0F, 0.03F}, {-170.0F, 170.0F, 1.0F, 1.0F, 170.0F, 0.03F},
        {-270.0F, 300.0F, 1.0F, 0.0F, 300.0F, 0.5F},   {-270.0F, 300.0F, -1.0F, 0.0F, -270.0F, 0.5F},
        {-30.0F, 30.0F, -1.0F, 0.0F, -30.0F, 0.5F},
        // Softer: a little past the limit under the same push, also beyond half a turn.
        {-170.0F, 170.0F, 1.0F, 0.5F, 170.3F, 0.22F},  {-270.0F, 300.0F, 1.0F, 0.5F, 300.3F, 0.22F},
    };
    for (const Case& c : cases)
    {
        const SceneHandle weightless = Weightless(*kit);
        const ActorHandle box = Box(weightless, Vector3f(0.0F, 0.0F, 0.0F));
        RevoluteJointDesc desc;
        desc.actor[0] = box;
        WorldAxes(desc);
        desc.flags = kRevoluteLimitEnabled;
        desc.limit.low.value = c.lowDegrees * kDegree;
        desc.limit.high.value = c.highDegrees * kDegree;
        // The pushed limit's hardness; the other is hard.
        (c.torque > 0.0F ? desc.limit.high : desc.limit.low).hardness = c.hardness;
        const JointHandle joint = kit->CreateJoint(weightless, desc);
        ASSERT_TRUE(joint);
        float lowest = 0.0F, highest = 0.0F;
        for (int i = 0; i < 400; ++i)
        {
            kit->AddTorque(box, Vector3f(c.torque, 0.0F, 0.0F), kForce, true);
            kit->Simulate(weightless, 0.02F);
            const float angle = kit->GetRevoluteAngle(joint) / kDegree;
            lowest = std::min(lowest, angle);
            highest = std::max(highest, angle);
        }
        EXPECT_NEAR(kit->GetRevoluteAngle(joint) / kDegree, c.expectedDegrees, c.toleranceDegrees) << c.lowDegrees << " " << c.highDegrees << " " << c.torque;
        EXPECT_GT(lowest, c.lowDegrees - c.toleranceDegrees - 2.0F);
        EXPECT_LT(highest, c.highDegrees + c.toleranceDegrees + 2.0F);
        kit->ReleaseScene(weightless);
    }
}

// The break limits apart: a box hanging by its centre loads its joint with its weight and no torque; hung
// a metre beside its anchor it adds its weight's torque about the anchor.
TEST_F(KitJointTest, ForceAndTorqueBreakAJointApart)
{
    struct Case
    {
        float anchor; // metres beside the box's centre
        float maxForce, maxTorque;
        bool breaks;
        float passed;       // the limit the load passed
        bool onLinearLimit; // held by a linear limit instead of locked motions
    } const cases[] = {
        {0.0F, 1000.0F, 0.5F, false, 0.0F, false}, {0.0F, 5.0F, 1000.0F, true, 5.0F, false}, {1.0F, 1000.0F, 5.0F, true, 5.0F, false},
        {1.0F, 20.0F, 20.0F, false, 0.0F, false},  {0.0F, 5.0F, 1000.0F, true, 5.0F, true},
    };
    for (const Case& c : cases)
    {
        BreakRecorder recorder;
        const ActorHandle box = Box(scene, Vector3f(0.0F, 0.0F, 0.0F));
        D6JointDesc desc = Fixed(box, ActorHandle{});
        desc.localAnchor[0] = desc.localAnchor[1] = Vector3f(c.anchor, 0.0F, 0.0F);
        if (c.onLinearLimit)
        {
            // Hanging on the limit's sphere from the start.
            desc.xMotion = desc.yMotion = desc.zMotion = kD6Limited;
            desc.linearLimit.value = 0.5F;
            desc.localAnchor[1] = Vector3f(c.anchor, 0.5F, 0.0F);
        }
        desc.maxForce = c.maxForce;
        desc.maxTorque = c.maxTorque;
        const JointHandle joint = kit->CreateJoint(scene, desc);
        for (int i = 0; i < 5; ++i)
            recorder.Step(*kit, scene);
        EXPECT_EQ(recorder.breaks.size(), c.breaks ? 1u : 0u) << c.anchor << " " << c.maxForce << " " << c.maxTorque;
        // The load that broke it: above the limit, at most the weight (or its torque over a metre).
        if (c.breaks && !recorder.breaks.empty())
        {
            EXPECT_GT(recorder.breaks[0].breakForce, c.passed);
            EXPECT_LT(recorder.breaks[0].breakForce, 10.5F);
        }
        kit->ReleaseJoint(joint);
        kit->ReleaseActor(box);
    }
}
