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

    // Two breaks in one step, in the joints' order; released by their reader after the step.
    const ActorHandle b = Box(scene, Vector3f(5.0F, 0.0F, 0.0F));
    const ActorHandle c = Box(scene, Vector3f(9.0F, 0.0F, 0.0F));
    desc = Fixed(b, ActorHandle{});
    desc.maxTorque = 0.5F;
    desc.userData = nullptr;
    const JointHandle second = kit->CreateJoint(scene, desc);
    desc.actor[0] = c;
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
