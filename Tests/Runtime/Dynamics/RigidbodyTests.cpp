// Rigid bodies on the real kit: the stored layout (and version 1's freeze flag), constraints, moves
// between the active and inactive scene, kinematic bodies, explosions, sweeps, root motion, mass from
// the shapes, and a body without an actor.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

using namespace physkit;

namespace
{
class RigidbodyTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        // Destroying a parent takes its children along: each game object is looked up again first.
        for (int id : m_GameObjects)
            if (Object* go = Object::IDToPointerNoThreadCheck(id))
                DestroyObjectHighLevel(go);
        m_GameObjects.clear();
        // The kit's scene outlives the test: what it made there goes with it.
        for (ActorHandle actor : m_StaticActors)
            GetDynamicsSDK()->ReleaseActor(actor);
        m_StaticActors.clear();
        PhysicsTest::TearDown();
    }
    Rigidbody& Body(const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F))
    {
        Nerin::GameObject* go = CreateGameObject("Body", "Transform", nullptr);
        m_GameObjects.push_back(go->GetInstanceID());
        go->GetComponent<Transform>().SetPosition(position);
        std::string error;
        Rigidbody* body = static_cast<Rigidbody*>(AddComponent(*go, ClassID(Rigidbody), nullptr, &error));
        EXPECT_NE(body, nullptr) << error;
        return *body;
    }
    void Step(int steps = 1)
    {
        for (int i = 0; i < steps; ++i)
            GetDynamicsSDK()->Simulate(GetDynamicsScene(), 0.02F);
    }
    ShapeHandle AddBox(Rigidbody& body, const Vector3f& halfExtents, uint32_t flags = 0)
    {
        ShapeDesc shape;
        shape.halfExtents = halfExtents;
        shape.flags = flags;
        ShapeHandle handle = GetDynamicsSDK()->CreateShape(body.GetActor(), shape);
        body.UpdateMassDistribution();
        return handle;
    }
    ActorHandle StaticBox(const Vector3f& position, const Vector3f& halfExtents)
    {
        ActorDesc desc;
        desc.position = position;
        ActorHandle actor = GetDynamicsSDK()->CreateActor(GetDynamicsScene(), desc);
        ShapeDesc shape;
        shape.halfExtents = halfExtents;
        GetDynamicsSDK()->CreateShape(actor, shape);
        m_StaticActors.push_back(actor);
        return actor;
    }

    std::vector<int> m_GameObjects;
    std::vector<ActorHandle> m_StaticActors;
};

// A body's bytes by hand: mass 2, drag 0.5, angular drag 0.25, gravity off, kinematic, interpolate 1,
// constraints 0x0C, continuous detection.
std::vector<uint8_t> BodyBytes()
{
    ByteTable t;
    t.At(0, 0, 4).At(4, 0, 4); // m_GameObject
    t.F32(8, 2.0F).F32(12, 0.5F).F32(16, 0.25F);
    t.At(20, 0, 1).At(21, 1, 1).At(22, 1, 1); // then one byte of alignment
    t.At(24, 0x0C, 4).At(28, 1, 4);
    return t.out;
}
} // namespace

TEST_F(RigidbodyTest, StoredLayoutReadsAndWritesAsLaidOut)
{
    Rigidbody& body = Make<Rigidbody>();
    ASSERT_TRUE(ReadAllObjectBytes(body, BodyBytes(), false));
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0F);
    EXPECT_FLOAT_EQ(body.GetDrag(), 0.5F);
    EXPECT_FALSE(body.GetUseGravity());
    EXPECT_TRUE(body.GetIsKinematic());
    EXPECT_EQ(body.GetInterpolation(), 1);
    EXPECT_EQ(body.GetConstraints(), 0x0C);
    EXPECT_EQ(body.GetCollisionDetectionMode(), 1);
    EXPECT_EQ(WriteObjectBytes(body), BodyBytes());
}

TEST_F(RigidbodyTest, VersionOneFreezeRotationBecomesRotationConstraints)
{
    Rigidbody& body = Make<Rigidbody>();
    TypeTree tree;
    GenerateTypeTree(body, tree, kNoTransferInstructionFlags);
    tree.m_Version = 1;
    for (TypeTree& child : tree.m_Children)
        if (std::string(child.m_Name.c_str()) == "m_Constraints")
        {
            child.m_Name = "m_FreezeRotation";
            child.m_Type = "bool";
            child.m_ByteSize = 1;
            child.m_MetaFlag |= 0x4000;
        }
    for (bool freeze : {true, false})
    {
        std::vector<uint8_t> bytes = BodyBytes();
        bytes[24] = freeze ? 1 : 0;
        bytes[25] = bytes[26] = bytes[27] = 0;
        ASSERT_TRUE(SafeReadObjectBytes(body, tree, bytes));
        EXPECT_EQ(body.GetConstraints(), freeze ? 0x70 : 0) << freeze;
        EXPECT_EQ(body.GetCollisionDetectionMode(), 1);
    }
}

TEST_F(RigidbodyTest, ConstraintsKeepOnlyTheFreezeBits)
{
    Rigidbody& body = Body();
    ASSERT_TRUE(body.GetActor());
    body.SetConstraints(0xFF);
    EXPECT_EQ(body.GetConstraints(), 0x7E);
    EXPECT_EQ(GetDynamicsSDK()->GetBodyFlags(body.GetActor()) & kBodyFrozen, uint32_t(0x7E));
    EXPECT_TRUE(body.GetFreezeRotation());
    body.SetFreezeRotation(false);
    EXPECT_EQ(body.GetConstraints(), 0x0E);
    body.SetConstraints(0);
    body.SetFreezeRotation(true);
    EXPECT_EQ(body.GetConstraints(), 0x70);
}

TEST_F(RigidbodyTest, TheVelocityServiceAnswersForTheBodysOwnGameObjectOnly)
{
    Rigidbody& body = Body();
    body.SetVelocity(Vector3f(1.0F, 2.0F, 3.0F));
    Nerin::GameObject* child = CreateGameObject("Child", "Transform", nullptr);
    m_GameObjects.push_back(child->GetInstanceID());
    child->GetComponent<Transform>().SetParent(&body.GetGameObject().GetComponent<Transform>());
    IPhysics* service = GetIPhysics();
    ASSERT_NE(service, nullptr) << "the dynamics module installs it";
    Vector3f velocity(9.0F, 9.0F, 9.0F);
    ASSERT_TRUE(service->GetRigidbodyVelocity(body.GetGameObject(), velocity));
    EXPECT_EQ(velocity, Vector3f(1.0F, 2.0F, 3.0F));
    EXPECT_FALSE(service->GetRigidbodyVelocity(*child, velocity));
}

// A sleeping body that a script gives a velocity or moves wakes, so that it jumps, turns or falls from
// where it was put; a zero velocity leaves it asleep.
TEST_F(RigidbodyTest, ASleepingBodyGivenAVelocityOrMovedByItsTransformWakes)
{
    struct Case
    {
        const char* name;
        void (*touch)(Rigidbody&);
        bool wakes;
    };
    const Case cases[] = {
        {"velocity", [](Rigidbody& b) { b.SetVelocity(Vector3f(0.0F, 5.0F, 0.0F)); }, true},
        {"angular velocity", [](Rigidbody& b) { b.SetAngularVelocity(Vector3f(0.0F, 3.0F, 0.0F)); }, true},
        {"transform position", [](Rigidbody& b) { b.GetGameObject().GetComponent<Transform>().SetPosition(Vector3f(0.0F, 2.0F, 0.0F)); }, true},
        {"zero velocity", [](Rigidbody& b) { b.SetVelocity(Vector3f(0.0F, 0.0F, 0.0F)); }, false},
    };
    for (const Case& c : cases)
    {
        Rigidbody& body = Body();
        body.Sleep();
        ASSERT_TRUE(body.IsSleeping()) << c.name;
        c.touch(body);
        EXPECT_EQ(c.wakes, !body.IsSleeping()) << c.name;
    }
}

TEST_F(RigidbodyTest, DeactivationKeepsVelocityAndSleep)
{
    manager->SetGravity(Vector3f(0.0F, 0.0F, 0.0F));
    Rigidbody& moving = Body();
    Rigidbody& sleeping = Body(Vector3f(10.0F, 0.0F, 0.0F));
    moving.SetVelocity(Vector3f(1.0F, 2.0F, 3.0F));
    moving.SetAngularVelocity(Vector3f(0.0F, 0.5F, 0.0F));
    sleeping.Sleep();
    for (Rigidbody* body : {&moving, &sleeping})
    {
        body->GetGameObject().Deactivate();
        EXPECT_FALSE(body->IsInActiveScene());
        EXPECT_EQ(GetDynamicsSDK()->GetActorScene(body->GetActor()), GetInactiveDynamicsScene());
    }
    Step(5); // the inactive scene is not simulated
    for (Rigidbody* body : {&moving, &sleeping})
    {
        body->GetGameObject().Activate();
        EXPECT_TRUE(body->IsInActiveScene());
        EXPECT_EQ(GetDynamicsSDK()->GetActorScene(body->GetActor()), GetDynamicsScene());
    }
    EXPECT_FLOAT_EQ(moving.GetVelocity().z, 3.0F);
    EXPECT_FLOAT_EQ(moving.GetAngularVelocity().y, 0.5F);
    EXPECT_FALSE(moving.IsSleeping());
    EXPECT_TRUE(sleeping.IsSleeping());
}

TEST_F(RigidbodyTest, KinematicBodiesIgnoreForcesAndStayAsleep)
{
    Rigidbody& body = Body();
    body.SetIsKinematic(true);
    body.Sleep();
    body.AddForce(Vector3f(0.0F, 100.0F, 0.0F), kImpulse);
    body.AddExplosionForce(100.0F, Vector3f(0.0F, -1.0F, 0.0F), 0.0F, 0.0F, kImpulse);
    EXPECT_TRUE(body.IsSleeping());
    Step(3);
    EXPECT_FLOAT_EQ(body.GetPosition().y, 0.0F);
    // The Transform moves it; the next step sweeps it there.
    body.GetTransform().SetPosition(Vector3f(0.0F, 2.0F, 0.0F));
    EXPECT_TRUE(body.GetKinematicTargetFlag());
    body.MovePosition(Vector3f(0.0F, 3.0F, 0.0F));
    EXPECT_FALSE(body.GetKinematicTargetFlag());
    Step();
    EXPECT_NEAR(body.GetPosition().y, 3.0F, 1e-5);
}

TEST_F(RigidbodyTest, ExplosionsPushByTheFalloff)
{
    manager->SetGravity(Vector3f(0.0F, 0.0F, 0.0F));
    struct Case
    {
        float distance; // from the explosion to the box's near face, along x
        float radius;
        Vector3f expected; // velocity change for a force of 10
    };
    const Case cases[] = {
        {2.0F, 8.0F, {10.0F * (1.0F - 2.0F / 8.0F), 0.0F, 0.0F}},
        {9.0F, 8.0F, {0.0F, 0.0F, 0.0F}},    // outside the radius
        {500.0F, 0.0F, {10.0F, 0.0F, 0.0F}}, // radius 0 pushes fully from any distance
        {0.0F, 8.0F, {0.0F, 10.0F, 0.0F}},   // on the surface there is no direction: up
    };
    for (const Case& c : cases)
    {
        Rigidbody& body = Body();
        AddBox(body, Vector3f(0.5F, 0.5F, 0.5F));
        const Vector3f explosion(-0.5F - c.distance, 0.0F, 0.0F);
        body.AddExplosionForce(10.0F, explosion, c.radius, 0.0F, kVelocityChange);
        EXPECT_NEAR(body.GetVelocity().x, c.expected.x, 1e-4) << c.distance << " " << c.radius;
        EXPECT_NEAR(body.GetVelocity().y, c.expected.y, 1e-4) << c.distance << " " << c.radius;
    }
    // The upwards modifier lowers the point the push comes from.
    Rigidbody& lifted = Body();
    AddBox(lifted, Vector3f(0.5F, 0.5F, 0.5F));
    lifted.AddExplosionForce(10.0F, Vector3f(-1.5F, 0.0F, 0.0F), 0.0F, 1.0F, kVelocityChange);
    EXPECT_GT(lifted.GetVelocity().y, 0.0F);
    EXPECT_NEAR(Magnitude(lifted.GetVelocity()), 10.0F, 1e-4);
}

TEST_F(RigidbodyTest, SweepsReachAMillionUnitsWhenUnbounded)
{
    Rigidbody& body = Body();
    AddBox(body, Vector3f(0.5F, 0.5F, 0.5F));
    StaticBox(Vector3f(900000.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F));
    StaticBox(Vector3f(10.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F));
    RaycastHit hit;
    ASSERT_TRUE(body.SweepTest(Vector3f(1.0F, 0.0F, 0.0F), std::numeric_limits<float>::infinity(), hit));
    EXPECT_NEAR(hit.distance, 8.5F, 0.02F);
    const std::vector<RaycastHit>& all = body.SweepTestAll(Vector3f(1.0F, 0.0F, 0.0F), std::numeric_limits<float>::infinity());
    ASSERT_EQ(all.size(), 2U);
    EXPECT_NEAR(all[1].distance, 900000.0F - 1.5F, 0.5F);
    EXPECT_TRUE(body.SweepTestAll(Vector3f(1.0F, 0.0F, 0.0F), 5.0F).empty());

    Rigidbody& loose = Make<Rigidbody>(); // never awoken: no actor
    EXPECT_TRUE(loose.SweepTestAll(Vector3f(1.0F, 0.0F, 0.0F), std::numeric_limits<float>::infinity()).empty());
    EXPECT_FALSE(loose.SweepTest(Vector3f(1.0F, 0.0F, 0.0F), 10.0F, hit));
}

TEST_F(RigidbodyTest, RootMotionMovesKinematicAndDynamicBodies)
{
    GetTimeManager().SetDeltaTimeHack(0.5F);
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 1.0F);
    Rigidbody& kinematic = Body(Vector3f(1.0F, 0.0F, 0.0F));
    kinematic.SetIsKinematic(true);
    RootMotionData motion;
    motion.deltaPosition = Vector3f(0.0F, 0.0F, 2.0F);
    motion.targetRotation = turn;
    kinematic.ApplyRootMotionBuiltin(motion);
    EXPECT_TRUE(motion.didApply);
    EXPECT_NEAR(kinematic.GetPosition().z, 2.0F, 1e-5);
    EXPECT_NEAR(std::fabs(Dot(kinematic.GetRotation(), turn)), 1.0F, 1e-5);
    // Applied once only.
    kinematic.ApplyRootMotionBuiltin(motion);
    EXPECT_NEAR(kinematic.GetPosition().z, 2.0F, 1e-5);

    Rigidbody& dynamic = Body();
    dynamic.SetVelocity(Vector3f(0.0F, -4.0F, 0.0F));
    RootMotionData walk;
    walk.deltaPosition = Vector3f(1.0F, 1.0F, 0.0F); // over half a second
    walk.targetRotation = turn;
    walk.gravityWeight = 0.25F;
    dynamic.ApplyRootMotionBuiltin(walk);
    EXPECT_TRUE(walk.didApply);
    // x and z follow the root; y blends the root's 2 with the body's -4 by the gravity weight.
    EXPECT_NEAR(dynamic.GetVelocity().x, 2.0F, 1e-4);
    EXPECT_NEAR(dynamic.GetVelocity().y, 0.75F * 2.0F + 0.25F * -4.0F, 1e-4);
    EXPECT_NEAR(std::fabs(Dot(dynamic.GetRotation(), turn)), 1.0F, 1e-5);
}

TEST_F(RigidbodyTest, MassComesFromSolidShapesOnly)
{
    Rigidbody& body = Body(Vector3f(0.0F, 5.0F, 0.0F));
    body.SetMass(3.0F);
    ShapeDesc trigger;
    trigger.flags = kShapeTrigger;
    trigger.localPosition = Vector3f(2.0F, 0.0F, 0.0F);
    GetDynamicsSDK()->CreateShape(body.GetActor(), trigger);
    body.UpdateMassDistribution();
    EXPECT_FLOAT_EQ(body.GetMass(), 3.0F);
    EXPECT_FLOAT_EQ(body.GetInertiaTensor().x, 1.0F);
    EXPECT_FLOAT_EQ(body.GetCenterOfMass().x, 0.0F);

    ShapeDesc solid;
    solid.localPosition = Vector3f(1.0F, 0.0F, 0.0F);
    GetDynamicsSDK()->CreateShape(body.GetActor(), solid);
    body.UpdateMassDistribution();
    EXPECT_FLOAT_EQ(body.GetMass(), 3.0F);
    EXPECT_NEAR(body.GetCenterOfMass().x, 1.0F, 1e-5);
    EXPECT_NEAR(body.GetInertiaTensor().x, 3.0F / 6.0F, 1e-5); // a unit cube: m/6

    LogCapture log;
    body.SetInertiaTensor(Vector3f(1.0F, 0.0F, 1.0F));
    EXPECT_TRUE(log.Contains("Inertia tensor must be larger then zero in all coordinates."));
    EXPECT_NEAR(body.GetInertiaTensor().x, 0.5F, 1e-5);
    // Set by hand, the mass no longer follows the shapes.
    body.SetMass(6.0F);
    EXPECT_FLOAT_EQ(body.GetMass(), 6.0F);
    EXPECT_NEAR(body.GetInertiaTensor().x, 0.5F, 1e-5);
}

TEST_F(RigidbodyTest, ConeFrictionAndDetectCollisionsMapToActorFlags)
{
    Rigidbody& body = Body();
    EXPECT_FALSE(body.GetUseConeFriction());
    body.SetUseConeFriction(true);
    EXPECT_NE(GetDynamicsSDK()->GetActorFlags(body.GetActor()) & kActorForceConeFriction, 0U);
    EXPECT_TRUE(body.GetUseConeFriction());
    body.SetDetectCollisions(false);
    EXPECT_NE(GetDynamicsSDK()->GetActorFlags(body.GetActor()) & kActorDisableCollision, 0U);
    EXPECT_FALSE(body.GetDetectCollisions());
    // Gravity off stops the fall; on again wakes the body.
    body.SetUseGravity(false);
    Step(5);
    EXPECT_FLOAT_EQ(body.GetPosition().y, 0.0F);
    body.Sleep();
    body.SetUseGravity(true);
    EXPECT_FALSE(body.IsSleeping());
    Step(5);
    EXPECT_LT(body.GetPosition().y, 0.0F);
}

TEST_F(RigidbodyTest, WithoutAnActorSettersStoreAndGettersAnswerTheStoredValue)
{
    Rigidbody& body = Make<Rigidbody>();
    body.Reset();
    ASSERT_FALSE(body.GetActor());
    body.SetMass(3.0F);
    body.SetDrag(0.5F);
    body.SetUseGravity(false);
    body.SetIsKinematic(true);
    body.SetConstraints(0xFF);
    body.SetVelocity(Vector3f(1.0F, 1.0F, 1.0F));
    body.AddForce(Vector3f(1.0F, 0.0F, 0.0F), kImpulse);
    body.WakeUp();
    EXPECT_FLOAT_EQ(body.GetMass(), 3.0F);
    EXPECT_FLOAT_EQ(body.GetDrag(), 0.5F);
    EXPECT_FALSE(body.GetUseGravity());
    EXPECT_TRUE(body.GetIsKinematic());
    EXPECT_EQ(body.GetConstraints(), 0x7E);
    EXPECT_FLOAT_EQ(body.GetVelocity().x, 0.0F);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_TRUE(body.GetDetectCollisions());
    Vector3f closest;
    float squared;
    body.ClosestPointOnBounds(Vector3f(1.0F, 2.0F, 3.0F), closest, squared);
    EXPECT_FLOAT_EQ(squared, 0.0F);
}

TEST_F(RigidbodyTest, InterpolatingBodiesAndDepthListsFollowTheActiveScene)
{
    Rigidbody& parentBody = Body();
    Rigidbody& child = Body();
    child.GetTransform().SetParent(&parentBody.GetTransform());
    child.UpdateSortedBody();
    EXPECT_EQ(manager->GetDepthList(0).begin()->GetData(), &parentBody);
    EXPECT_EQ(manager->GetDepthList(1).begin()->GetData(), &child);

    EXPECT_EQ(child.GetInterpolationInfo(), nullptr);
    child.SetInterpolation(1);
    ASSERT_NE(child.GetInterpolationInfo(), nullptr);
    EXPECT_EQ(manager->GetInterpolationList().begin()->GetData()->body, &child);
    child.GetInterpolationInfo()->disabled = 0;
    child.SetPosition(Vector3f(0.0F, 4.0F, 0.0F));
    EXPECT_EQ(child.GetInterpolationInfo()->disabled, 1);

    // Out of the active scene: no interpolation record, no depth list.
    child.GetGameObject().Deactivate();
    EXPECT_EQ(child.GetInterpolationInfo(), nullptr);
    EXPECT_TRUE(manager->GetInterpolationList().empty());
    EXPECT_FALSE(child.GetDepthNode().IsInList());
    child.GetGameObject().Activate();
    EXPECT_NE(child.GetInterpolationInfo(), nullptr);
    EXPECT_TRUE(child.GetDepthNode().IsInList());
    child.SetInterpolation(0);
    EXPECT_EQ(child.GetInterpolationInfo(), nullptr);
}

TEST_F(RigidbodyTest, PoseWritesOfTheStepAreNotHeardByAwakeBodies)
{
    manager->SetGravity(Vector3f(0.0F, 0.0F, 0.0F));
    Rigidbody& body = Body();
    manager->SetTransformMessageEnabled(false);
    body.GetTransform().SetPosition(Vector3f(0.0F, 1.0F, 0.0F));
    EXPECT_FLOAT_EQ(body.GetPosition().y, 0.0F);
    // A sleeping body follows its Transform even then.
    body.Sleep();
    body.GetTransform().SetPosition(Vector3f(0.0F, 2.0F, 0.0F));
    EXPECT_FLOAT_EQ(body.GetPosition().y, 2.0F);
    manager->SetTransformMessageEnabled(true);
    body.WakeUp();
    body.GetTransform().SetPosition(Vector3f(0.0F, 3.0F, 0.0F));
    EXPECT_FLOAT_EQ(body.GetPosition().y, 3.0F);
}
