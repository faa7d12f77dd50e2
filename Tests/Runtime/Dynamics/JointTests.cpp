// The joints on the real kit: the descriptions live kit joints read back after construction, Reset and
// the setters; the joint frames (hinge space, world-space configuration, swapped bodies, inactive
// connected bodies) and the character joint's drive orientation against scipy (joint_reference.py);
// behaviour in Bullet against analytic expectations (a pendulum's period, a motor's speed, limits, a
// spring's frequency and rest length, a fixed pose, a break under load); stored layouts against bytes
// packed by Python's struct.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/Engine/TestGameObject.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace physkit;
using Nerin::CharacterJoint;
using Nerin::ConfigurableJoint;
using Nerin::FixedJoint;
using Nerin::HingeJoint;
using Nerin::Joint;
using Nerin::SpringJoint;

namespace
{
constexpr float kLargest = 3.4028235e38F;
constexpr float kPi = 3.14159265358979F;

void ExpectJointVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5F)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class JointTest : public PhysicsTest
{
public:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        GetTimeManager().SetFixedDeltaTime(0.02F);
    }
    void TearDown() override
    {
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
            if (Object* go = Object::IDToPointerNoThreadCheck(*it))
                DestroyObjectHighLevel(go);
        m_GameObjects.clear();
        PhysicsTest::TearDown();
    }
    PhysicsKit& Kit() { return *GetDynamicsSDK(); }

    Nerin::GameObject& Node(const char* name, const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F))
    {
        Nerin::GameObject& go = MakeGameObject({.name = name, .position = position});
        m_GameObjects.push_back(go.GetInstanceID());
        return go;
    }
    template<class T> T& Add(Nerin::GameObject& go)
    {
        std::string error;
        T* component = static_cast<T*>(AddComponent(go, T::GetClassIDStatic(), nullptr, &error));
        EXPECT_NE(component, nullptr) << error;
        return *component;
    }
    // A box body of mass 1 without drag.
    Rigidbody& Body(const char* name, const Vector3f& position, float size = 0.1F)
    {
        Nerin::GameObject& go = Node(name, position);
        Rigidbody& body = Add<Rigidbody>(go);
        body.SetAngularDrag(0.0F);
        body.SetDrag(0.0F);
        Add<BoxCollider>(go).SetSize(Vector3f(size, size, size));
        return body;
    }
    template<class D> D Desc(const Joint& joint)
    {
        D desc;
        EXPECT_TRUE(Kit().SaveJointToDesc(joint.GetKitJoint(), desc));
        return desc;
    }
    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
            manager->PhysicsFixedUpdate();
    }

private:
    std::vector<int> m_GameObjects;
};

TEST_F(JointTest, HingeLimitsAreClampedOrderedAndCarryTheirBounces)
{
    HingeJoint& hinge = Add<HingeJoint>(Body("H", Vector3f(0.0F, 0.0F, 0.0F)).GetGameObject());
    ASSERT_TRUE(hinge.GetKitJoint());
    RevoluteJointDesc fresh = Desc<RevoluteJointDesc>(hinge);
    EXPECT_EQ(fresh.flags, 0u);
    EXPECT_EQ(fresh.motor.velTarget, 0.0F);
    EXPECT_EQ(fresh.motor.maxForce, 0.0F);
    EXPECT_EQ(fresh.jointFlags, 2u);
    EXPECT_FLOAT_EQ(fresh.projectionDistance, 1.0F);
    EXPECT_FLOAT_EQ(fresh.projectionAngle, 0.0872F);

    const struct
    {
        float min, max, minBounce, maxBounce;
        int messages;
        float low, lowBounce, high, highBounce;
    } kCases[] = {
        {400.0F, -400.0F, 0.1F, 0.2F, 2, -6.2831855F, 0.2F, 6.2831855F, 0.1F},
        {30.0F, -30.0F, 0.1F, 0.2F, 0, -0.52359879F, 0.2F, 0.52359879F, 0.1F},
        {-45.0F, 90.0F, 0.3F, 0.4F, 0, -0.78539819F, 0.3F, 1.5707964F, 0.4F},
        {-360.0F, 500.0F, 0.0F, 0.5F, 1, -6.2831855F, 0.0F, 6.2831855F, 0.5F},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.min);
        LogCapture log;
        JointLimits limits;
        limits.min = c.min;
        limits.max = c.max;
        limits.minBounce = c.minBounce;
        limits.maxBounce = c.maxBounce;
        hinge.SetLimits(limits);
        EXPECT_EQ(log.Count("Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees."), c.messages);
        const RevoluteJointDesc desc = Desc<RevoluteJointDesc>(hinge);
        EXPECT_FLOAT_EQ(desc.limit.low.value, c.low);
        EXPECT_FLOAT_EQ(desc.limit.low.restitution, c.lowBounce);
        EXPECT_FLOAT_EQ(desc.limit.high.value, c.high);
        EXPECT_FLOAT_EQ(desc.limit.high.restitution, c.highBounce);
        // The stored limits keep what was set.
        EXPECT_EQ(hinge.GetLimits().min, c.min);
        EXPECT_EQ(hinge.GetLimits().max, c.max);
    }
}

TEST_F(JointTest, HingeFlagsMotorAndSpringReachTheLiveJoint)
{
    HingeJoint& hinge = Add<HingeJoint>(Body("H", Vector3f(0.0F, 0.0F, 0.0F)).GetGameObject());
    hinge.SetUseMotor(true);
    EXPECT_EQ(Kit().GetJointFlags(hinge.GetKitJoint()), 2u);
    hinge.SetUseLimits(true);
    EXPECT_EQ(Kit().GetJointFlags(hinge.GetKitJoint()), 3u);
    hinge.SetUseSpring(true);
    hinge.SetUseMotor(false);
    EXPECT_EQ(Kit().GetJointFlags(hinge.GetKitJoint()), 5u);
    hinge.SetMotor(JointMotor{180.0F, 25.0F, 1});
    hinge.SetSpring(JointSpring{10.0F, 2.0F, 90.0F});
    const RevoluteJointDesc desc = Desc<RevoluteJointDesc>(hinge);
    EXPECT_FLOAT_EQ(desc.motor.velTarget, 3.1415927F);
    EXPECT_FLOAT_EQ(desc.motor.maxForce, 25.0F);
    EXPECT_EQ(desc.motor.freeSpin, 1);
    EXPECT_FLOAT_EQ(desc.spring.spring, 10.0F);
    EXPECT_FLOAT_EQ(desc.spring.damper, 2.0F);
    EXPECT_FLOAT_EQ(desc.spring.targetValue, 1.5707964F);
    // A new creation takes the stored flags.
    hinge.Create();
    EXPECT_EQ(Kit().GetJointFlags(hinge.GetKitJoint()), 5u);
}

TEST_F(JointTest, WithoutAKitJointTheSettersOnlyStoreAndTheAnglesAreZero)
{
    Nerin::GameObject& go = Body("H", Vector3f(0.0F, 0.0F, 0.0F)).GetGameObject();
    HingeJoint& hinge = Add<HingeJoint>(go);
    go.Deactivate();
    EXPECT_FALSE(hinge.GetKitJoint());
    EXPECT_EQ(hinge.GetAngle(), 0.0F);
    EXPECT_EQ(hinge.GetVelocity(), 0.0F);
    hinge.SetUseLimits(true);
    hinge.SetAnchor(Vector3f(0.0F, 2.0F, 0.0F));
    hinge.SetAxis(Vector3f(0.0F, 0.0F, 1.0F));
    EXPECT_FALSE(hinge.GetKitJoint());
    // The next activation creates the joint from the stored fields.
    go.Activate();
    ASSERT_TRUE(hinge.GetKitJoint());
    const RevoluteJointDesc desc = Desc<RevoluteJointDesc>(hinge);
    EXPECT_EQ(desc.flags, 1u);
    ExpectJointVectorNear(desc.localAnchor[0], Vector3f(0.0F, 2.0F, 0.0F));
    ExpectJointVectorNear(desc.localAxis[0], Vector3f(0.0F, 0.0F, 1.0F));
}

TEST_F(JointTest, SpringJointDistancesReachTheKitOrdered)
{
    SpringJoint& spring = Add<SpringJoint>(Body("S", Vector3f(0.0F, 0.0F, 0.0F)).GetGameObject());
    DistanceJointDesc desc = Desc<DistanceJointDesc>(spring);
    EXPECT_FLOAT_EQ(desc.minDistance, 0.0F);
    EXPECT_FLOAT_EQ(desc.maxDistance, 0.5F);
    EXPECT_FLOAT_EQ(desc.spring.spring, 2.0F);
    EXPECT_FLOAT_EQ(desc.spring.damper, 0.2F);
    EXPECT_EQ(desc.flags, 7u);
    const struct
    {
        float min, max, kitMin, kitMax;
    } kPairs[] = {{1.0F, 0.5F, 0.5F, 1.0F}, {0.5F, 0.5F, 0.5F, 0.5F}, {0.25F, 2.0F, 0.25F, 2.0F}};
    for (const auto& pair : kPairs)
    {
        spring.SetMinDistance(pair.min);
        spring.SetMaxDistance(pair.max);
        desc = Desc<DistanceJointDesc>(spring);
        EXPECT_FLOAT_EQ(desc.minDistance, pair.kitMin);
        EXPECT_FLOAT_EQ(desc.maxDistance, pair.kitMax);
        EXPECT_EQ(spring.GetMinDistance(), pair.min);
    }
    spring.SetSpring(7.0F);
    spring.SetDamper(0.5F);
    desc = Desc<DistanceJointDesc>(spring);
    EXPECT_FLOAT_EQ(desc.spring.spring, 7.0F);
    EXPECT_FLOAT_EQ(desc.spring.damper, 0.5F);
    // Made in code without Reset: the same values.
    SpringJoint& made = Make<SpringJoint>();
    EXPECT_FLOAT_EQ(made.GetMaxDistance(), 0.5F);
    EXPECT_FLOAT_EQ(made.GetSpring(), 2.0F);
    EXPECT_FLOAT_EQ(made.GetDamper(), 0.2F);
}

TEST_F(JointTest, CharacterJointAfterResetAndItsLimitSetters)
{
    CharacterJoint& joint = Add<CharacterJoint>(Body("C", Vector3f(0.0F, 0.0F, 0.0F)).GetGameObject());
    D6JointDesc desc = Desc<D6JointDesc>(joint);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.value, -0.34906587F);
    EXPECT_FLOAT_EQ(desc.twistLimit.high.value, 1.2217306F);
    EXPECT_FLOAT_EQ(desc.swing1Limit.value, 0.69813174F);
    EXPECT_FLOAT_EQ(desc.swing2Limit.value, 0.0F);
    EXPECT_EQ(desc.xMotion, kD6Locked);
    EXPECT_EQ(desc.yMotion, kD6Locked);
    EXPECT_EQ(desc.zMotion, kD6Locked);
    EXPECT_EQ(desc.swing1Motion, kD6Limited);
    EXPECT_EQ(desc.swing2Motion, kD6Limited);
    EXPECT_EQ(desc.twistMotion, kD6Limited);
    EXPECT_EQ(desc.flags, 1u);
    for (const JointDriveDesc* drive : {&desc.swingDrive, &desc.twistDrive, &desc.slerpDrive})
    {
        EXPECT_EQ(drive->driveType, 0);
        EXPECT_FLOAT_EQ(drive->spring, 50.0F);
        EXPECT_FLOAT_EQ(drive->damping, 5.0F);
        EXPECT_FLOAT_EQ(drive->forceLimit, 20.0F);
    }
    EXPECT_EQ(joint.GetRotationDrive().mode, 0);

    joint.SetLowTwistLimit(SoftJointLimit{30.0F, 0.1F, 1.0F, 2.0F});
    joint.SetHighTwistLimit(SoftJointLimit{-30.0F, 0.2F, 3.0F, 4.0F});
    desc = Desc<D6JointDesc>(joint);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.value, -0.52359879F);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.restitution, 0.2F);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.spring, 3.0F);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.damping, 4.0F);
    EXPECT_FLOAT_EQ(desc.twistLimit.high.value, 0.52359879F);
    EXPECT_FLOAT_EQ(desc.twistLimit.high.restitution, 0.1F);
    EXPECT_EQ(joint.GetLowTwistLimit().limit, 30.0F);

    joint.SetRotationDrive(JointDrive{1, 8.0F, 9.0F, 10.0F});
    desc = Desc<D6JointDesc>(joint);
    EXPECT_EQ(desc.slerpDrive.driveType, 0);
    EXPECT_FLOAT_EQ(desc.slerpDrive.spring, 8.0F);
    EXPECT_FLOAT_EQ(desc.swingDrive.forceLimit, 10.0F);
    EXPECT_EQ(joint.GetRotationDrive().mode, 1);
}

TEST_F(JointTest, CharacterJointConsistencyClampsLoadedLimits)
{
    CharacterJoint& joint = Make<CharacterJoint>();
    joint.SetLowTwistLimit(SoftJointLimit{-200.0F, 0.5F, 0.0F, 0.0F});
    joint.SetHighTwistLimit(SoftJointLimit{190.0F, 0.0F, 0.0F, 0.0F});
    joint.SetSwing1Limit(SoftJointLimit{-10.0F, 0.0F, 0.0F, 0.0F});
    joint.SetSwing2Limit(SoftJointLimit{200.0F, 0.0F, 0.0F, 0.0F});
    joint.CheckConsistency();
    EXPECT_EQ(joint.GetLowTwistLimit().limit, -180.0F);
    EXPECT_EQ(joint.GetLowTwistLimit().bounciness, 0.5F);
    EXPECT_EQ(joint.GetHighTwistLimit().limit, 180.0F);
    EXPECT_EQ(joint.GetSwing1Limit().limit, 0.0F);
    EXPECT_EQ(joint.GetSwing2Limit().limit, 180.0F);
}

TEST_F(JointTest, ConfigurableJointAfterResetAndKeptConfigurationSpace)
{
    Rigidbody& body = Body("D", Vector3f(0.0F, 0.0F, 0.0F));
    ConfigurableJoint& joint = Add<ConfigurableJoint>(body.GetGameObject());
    D6JointDesc desc = Desc<D6JointDesc>(joint);
    for (int motion : {desc.xMotion, desc.yMotion, desc.zMotion, desc.swing1Motion, desc.swing2Motion, desc.twistMotion})
        EXPECT_EQ(motion, kD6Free);
    for (const JointDriveDesc* drive : {&desc.xDrive, &desc.yDrive, &desc.zDrive, &desc.swingDrive, &desc.twistDrive, &desc.slerpDrive})
    {
        EXPECT_EQ(drive->driveType, 0);
        EXPECT_EQ(drive->forceLimit, kLargest);
    }
    EXPECT_EQ(desc.projectionMode, 0);
    EXPECT_FLOAT_EQ(desc.projectionDistance, 0.1F);
    EXPECT_FLOAT_EQ(desc.projectionAngle, 0.087266468F);
    EXPECT_EQ(desc.flags, 0u);
    EXPECT_EQ(desc.twistLimit.low.value, 0.0F);
    EXPECT_EQ(desc.driveOrientation, Quaternionf::identity);
    ExpectJointVectorNear(desc.drivePosition, Vector3f(0.0F, 0.0F, 0.0F));

    // A setting keeps the live joint's frames and bodies.
    const D6JointDesc before = desc;
    body.GetTransform().SetPosition(Vector3f(3.0F, 0.0F, 0.0F));
    joint.SetXMotion(0);
    joint.SetRotationDriveMode(2);
    joint.SetLowAngularXLimit(SoftJointLimit{30.0F, 0.1F, 1.0F, 2.0F});
    joint.SetHighAngularXLimit(SoftJointLimit{-30.0F, 0.2F, 3.0F, 4.0F});
    desc = Desc<D6JointDesc>(joint);
    EXPECT_EQ(desc.xMotion, kD6Locked);
    EXPECT_EQ(desc.flags, 1u);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.value, -0.52359879F);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.restitution, 0.2F);
    EXPECT_FLOAT_EQ(desc.twistLimit.high.value, 0.52359879F);
    EXPECT_FLOAT_EQ(desc.twistLimit.high.damping, 2.0F);
    ExpectJointVectorNear(desc.localAnchor[1], before.localAnchor[1]);
    EXPECT_EQ(desc.actor[0], before.actor[0]);
    // A target rotation of length 2 reaches the kit as it is.
    joint.SetTargetRotation(Quaternionf(0.0F, 0.0F, 0.0F, 2.0F));
    EXPECT_EQ(Desc<D6JointDesc>(joint).driveOrientation, Quaternionf(0.0F, 0.0F, 0.0F, 2.0F));
}

TEST_F(JointTest, JointsMadeInCodeStartFromTheirResetValues)
{
    CharacterJoint& character = Make<CharacterJoint>();
    EXPECT_EQ(character.GetLowTwistLimit().limit, -20.0F);
    EXPECT_EQ(character.GetHighTwistLimit().limit, 70.0F);
    EXPECT_EQ(character.GetSwing1Limit().limit, 40.0F);
    EXPECT_EQ(character.GetSwing2Limit().limit, 0.0F);
    EXPECT_EQ(character.GetRotationDrive().mode, 0);
    EXPECT_EQ(character.GetRotationDrive().positionSpring, 50.0F);
    EXPECT_EQ(character.GetRotationDrive().maximumForce, 20.0F);
    EXPECT_EQ(character.GetJointFrameRotation(), Quaternionf::identity);
    ConfigurableJoint& d6 = Make<ConfigurableJoint>();
    EXPECT_EQ(d6.GetXMotion(), 2);
    EXPECT_EQ(d6.GetAngularZMotion(), 2);
    EXPECT_EQ(d6.GetSlerpDrive().maximumForce, kLargest);
    EXPECT_EQ(d6.GetSlerpDrive().mode, 0);
    EXPECT_EQ(d6.GetProjectionDistance(), 0.1F);
    EXPECT_EQ(d6.GetProjectionAngle(), 5.0F);
    EXPECT_EQ(d6.GetTargetRotation(), Quaternionf::identity);
    // Construction leaves the secondary axis zero; Reset makes it y.
    ExpectJointVectorNear(d6.GetSecondaryAxis(), Vector3f(0.0F, 0.0F, 0.0F));
    d6.Reset();
    ExpectJointVectorNear(d6.GetSecondaryAxis(), Vector3f(0.0F, 1.0F, 0.0F));
    HingeJoint& hinge = Make<HingeJoint>();
    EXPECT_EQ(hinge.GetBreakForce(), std::numeric_limits<float>::infinity());
    EXPECT_FALSE(hinge.GetUseLimits());
    EXPECT_EQ(hinge.GetLimits().maxHardness, 0.0F);
}

TEST_F(JointTest, BreakLimitsOfInfinityReachTheKitAsTheLargestFloat)
{
    HingeJoint& hinge = Add<HingeJoint>(Body("H", Vector3f(0.0F, 0.0F, 0.0F)).GetGameObject());
    EXPECT_EQ(Nerin::ToNovodexInfinity(std::numeric_limits<float>::infinity()), kLargest);
    EXPECT_EQ(Nerin::ToNovodexInfinity(5.0F), 5.0F);
    RevoluteJointDesc desc = Desc<RevoluteJointDesc>(hinge);
    EXPECT_EQ(desc.maxForce, kLargest);
    EXPECT_EQ(desc.maxTorque, kLargest);
    hinge.SetBreakTorque(12.0F);
    hinge.SetBreakForce(std::numeric_limits<float>::infinity());
    desc = Desc<RevoluteJointDesc>(hinge);
    EXPECT_EQ(desc.maxForce, kLargest);
    EXPECT_EQ(desc.maxTorque, 12.0F);
    EXPECT_EQ(desc.userData, static_cast<void*>(&hinge));
}

TEST_F(JointTest, HingeSpaceNormalsAndTheirFallbacks)
{
    HingeJoint& hinge = Add<HingeJoint>(Node("G"));
    const float r = 1.0F / std::sqrt(2.0F);
    const struct
    {
        Vector3f axis, anchor, normal;
    } kCases[] = {
        // Default axis and anchor: the cross product is zero.
        {Vector3f(1.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 1.0F, 0.0F)},
        // A zero axis is x.
        {Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 1.0F, 0.0F)},
        // Anchors on the axis line: the fixed perpendicular.
        {Vector3f(0.0F, 0.0F, 2.0F), Vector3f(0.0F, 0.0F, 3.0F), Vector3f(0.0F, -1.0F, 0.0F)},
        {Vector3f(1.0F, 1.0F, 0.0F), Vector3f(2.0F, 2.0F, 0.0F), Vector3f(-r, r, 0.0F)},
        // Otherwise axis x anchor, normalized.
        {Vector3f(1.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 2.0F), Vector3f(0.0F, -1.0F, 0.0F)},
    };
    for (const auto& c : kCases)
    {
        hinge.SetAxis(c.axis);
        hinge.SetAnchor(c.anchor);
        Vector3f anchor, axis, normal;
        hinge.CalculateGlobalHingeSpace(anchor, axis, normal);
        ExpectJointVectorNear(normal, c.normal);
        ExpectJointVectorNear(anchor, c.anchor);
    }
}

TEST_F(JointTest, ResetPutsTheAnchorOnTopOfTheLocalBounds)
{
    // Bounds centred at (1, 2, 3) with extent (1, 1, 1).
    Mesh& mesh = Make<Mesh>();
    const Vector3f corners[] = {Vector3f(0.0F, 1.0F, 2.0F), Vector3f(2.0F, 3.0F, 4.0F), Vector3f(1.0F, 2.0F, 3.0F)};
    ASSERT_TRUE(mesh.SetVertices(corners, 3));
    mesh.RecalculateBounds();
    Nerin::GameObject& go = Node("G");
    Add<MeshFilter>(go).SetSharedMesh(PPtr<Mesh>(&mesh));
    HingeJoint& hinge = Add<HingeJoint>(go);
    ExpectJointVectorNear(hinge.GetAnchor(), Vector3f(0.0F, 3.0F, 0.0F));
    ExpectJointVectorNear(hinge.GetAxis(), Vector3f(1.0F, 0.0F, 0.0F));
    hinge.SetAxis(Vector3f(0.0F, 1.0F, 0.0F));
    hinge.Reset();
    ExpectJointVectorNear(hinge.GetAxis(), Vector3f(1.0F, 0.0F, 0.0F));
    // Without bounds the anchor is the origin.
    ExpectJointVectorNear(Add<FixedJoint>(Node("E")).GetAnchor(), Vector3f(0.0F, 0.0F, 0.0F));
}

TEST_F(JointTest, FramesOfTheOwnAndTheConnectedBody)
{
    Rigidbody& own = Body("A", Vector3f(1.0F, 2.0F, 3.0F));
    own.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), kPi / 2.0F));
    Rigidbody& other = Body("B", Vector3f(-1.0F, 0.0F, 0.0F));
    HingeJoint& hinge = Add<HingeJoint>(own.GetGameObject());
    hinge.SetAnchor(Vector3f(0.5F, 0.0F, 0.0F));
    hinge.SetAxis(Vector3f(0.0F, 0.0F, 1.0F));
    hinge.SetConnectedBody(&other);
    RevoluteJointDesc desc = Desc<RevoluteJointDesc>(hinge);
    EXPECT_EQ(desc.actor[0], own.GetActor());
    EXPECT_EQ(desc.actor[1], other.GetActor());
    // The world anchor (1, 2.5, 3) in each body's rotation-only space.
    ExpectJointVectorNear(desc.localAnchor[0], Vector3f(0.5F, 0.0F, 0.0F));
    ExpectJointVectorNear(desc.localAnchor[1], Vector3f(2.0F, 2.5F, 3.0F));
    ExpectJointVectorNear(desc.localAxis[0], Vector3f(0.0F, 0.0F, 1.0F));
    ExpectJointVectorNear(desc.localAxis[1], Vector3f(0.0F, 0.0F, 1.0F));

    // The same body again: the live joint keeps its frames although the body moved.
    other.GetTransform().SetPosition(Vector3f(-5.0F, 0.0F, 0.0F));
    hinge.SetConnectedBody(&other);
    ExpectJointVectorNear(Desc<RevoluteJointDesc>(hinge).localAnchor[1], Vector3f(2.0F, 2.5F, 3.0F));

    // A connected body on an inactive game object: the world, with the world frame.
    other.GetGameObject().Deactivate();
    hinge.SetConnectedBody(&other);
    desc = Desc<RevoluteJointDesc>(hinge);
    EXPECT_FALSE(desc.actor[1]);
    ExpectJointVectorNear(desc.localAnchor[1], Vector3f(1.0F, 2.5F, 3.0F));
}

TEST_F(JointTest, ConfigurableJointFramesInWorldSpaceAndWithSwappedBodies)
{
    Rigidbody& body = Body("D", Vector3f(0.0F, 1.0F, 0.0F));
    body.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), kPi / 2.0F));
    ConfigurableJoint& joint = Add<ConfigurableJoint>(body.GetGameObject());
    joint.SetAnchor(Vector3f(1.0F, 0.0F, 0.0F));
    joint.SetConfiguredInWorldSpace(true);
    D6JointDesc desc = Desc<D6JointDesc>(joint);
    // World x stays world x; the anchor follows the game object (local x is world -z).
    ExpectJointVectorNear(desc.localAxis[1], Vector3f(1.0F, 0.0F, 0.0F));
    ExpectJointVectorNear(desc.localAxis[0], Vector3f(0.0F, 0.0F, 1.0F));
    ExpectJointVectorNear(desc.localAnchor[1], Vector3f(0.0F, 1.0F, -1.0F));

    joint.SetConfiguredInWorldSpace(false);
    joint.SetSwapBodies(true);
    desc = Desc<D6JointDesc>(joint);
    EXPECT_FALSE(desc.actor[0]);
    EXPECT_EQ(desc.actor[1], body.GetActor());
    ExpectJointVectorNear(desc.localAnchor[0], Vector3f(0.0F, 1.0F, -1.0F));
    ExpectJointVectorNear(desc.localAnchor[1], Vector3f(1.0F, 0.0F, 0.0F));
    ExpectJointVectorNear(desc.localAxis[0], Vector3f(0.0F, 0.0F, -1.0F));
    ExpectJointVectorNear(desc.localAxis[1], Vector3f(1.0F, 0.0F, 0.0F));

    // A creation on the live joint and the anchor setter keep each frame with its body.
    joint.Create();
    D6JointDesc again = Desc<D6JointDesc>(joint);
    ExpectJointVectorNear(again.localAnchor[0], desc.localAnchor[0]);
    ExpectJointVectorNear(again.localAnchor[1], desc.localAnchor[1]);
    ExpectJointVectorNear(again.localAxis[0], desc.localAxis[0]);
    joint.SetAnchor(Vector3f(2.0F, 0.0F, 0.0F));
    again = Desc<D6JointDesc>(joint);
    ExpectJointVectorNear(again.localAnchor[0], Vector3f(0.0F, 1.0F, -2.0F));
    ExpectJointVectorNear(again.localAnchor[1], Vector3f(2.0F, 0.0F, 0.0F));
}

TEST_F(JointTest, CharacterDriveOrientationIsScipys)
{
    const struct
    {
        Quaternionf rotation;
        Vector3f axis, swing;
        Quaternionf target;
    } kCases[] = {
        {Quaternionf::identity, Vector3f(1.0F, 0.0F, 0.0F), Vector3f(0.0F, 1.0F, 0.0F), Quaternionf(0.1F, 0.2F, 0.3F, 0.9F)},
        {Quaternionf(0.0F, 0.0F, 0.38268343F, 0.92387953F), Vector3f(0.0F, 0.0F, 1.0F), Vector3f(0.0F, 1.0F, 0.0F),
         Quaternionf(0.5F, 0.0F, 0.0F, 0.8660254F)},
        {Quaternionf(0.18257419F, 0.36514837F, 0.54772256F, 0.73029674F), Vector3f(1.0F, 2.0F, 0.5F), Vector3f(0.0F, 1.0F, 1.0F),
         Quaternionf(-0.3F, 0.4F, 0.1F, 0.5F)},
    };
    std::ostringstream input;
    for (const auto& c : kCases)
        input << c.rotation.x << ' ' << c.rotation.y << ' ' << c.rotation.z << ' ' << c.rotation.w << ' ' << c.axis.x << ' ' << c.axis.y
              << ' ' << c.axis.z << ' ' << c.swing.x << ' ' << c.swing.y << ' ' << c.swing.z << ' ' << c.target.x << ' ' << c.target.y
              << ' ' << c.target.z << ' ' << c.target.w << '\n';
    const std::string text = input.str();
    const std::vector<uint8_t> output = RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/joint_reference.py", "drive",
                                                        std::vector<uint8_t>(text.begin(), text.end()));
    std::istringstream lines(std::string(output.begin(), output.end()));
    int index = 0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(index++);
        Rigidbody& body = Body("C", Vector3f(0.0F, 0.0F, 0.0F));
        body.GetTransform().SetRotation(c.rotation);
        CharacterJoint& joint = Add<CharacterJoint>(body.GetGameObject());
        joint.SetAxis(c.axis);
        joint.SetSwingAxis(c.swing);
        joint.Create();
        joint.SetTargetRotation(c.target);
        Quaternionf expected;
        ASSERT_TRUE(lines >> expected.x >> expected.y >> expected.z >> expected.w);
        const Quaternionf actual = Desc<D6JointDesc>(joint).driveOrientation;
        const float sign = Dot(actual, expected) < 0.0F ? -1.0F : 1.0F;
        EXPECT_NEAR(actual.x * sign, expected.x, 1e-5F);
        EXPECT_NEAR(actual.y * sign, expected.y, 1e-5F);
        EXPECT_NEAR(actual.z * sign, expected.z, 1e-5F);
        EXPECT_NEAR(actual.w * sign, expected.w, 1e-5F);
    }
}

TEST_F(JointTest, CharacterTargetRotationNeedsAKitJointAndZeroIsIdentity)
{
    Rigidbody& body = Body("C", Vector3f(0.0F, 0.0F, 0.0F));
    const Quaternionf rotation = AxisAngleToQuaternion(Normalize(Vector3f(1.0F, 1.0F, 0.0F)), 0.5F);
    body.GetTransform().SetRotation(rotation);
    CharacterJoint& joint = Add<CharacterJoint>(body.GetGameObject());
    // Right after creation the target is the Transform's rotation, which the kit receives in the joint
    // frame.
    EXPECT_NEAR(std::fabs(Dot(joint.GetTargetRotation(), rotation)), 1.0F, 1e-5F);
    const Quaternionf frame = joint.GetJointFrameRotation();
    const Quaternionf expected = frame * Conjugate(joint.GetTargetRotation()) * Conjugate(frame);
    EXPECT_NEAR(std::fabs(Dot(Desc<D6JointDesc>(joint).driveOrientation, expected)), 1.0F, 1e-5F);
    joint.SetTargetRotation(Quaternionf(0.0F, 0.0F, 0.0F, 0.0F));
    EXPECT_EQ(joint.GetTargetRotation(), Quaternionf::identity);
    joint.SetTargetRotation(Quaternionf(0.0F, 0.0F, 0.0F, 2.0F));
    EXPECT_EQ(joint.GetTargetRotation(), Quaternionf::identity);
    body.GetGameObject().Deactivate();
    joint.SetTargetRotation(Quaternionf(0.0F, 1.0F, 0.0F, 0.0F));
    EXPECT_EQ(joint.GetTargetRotation(), Quaternionf::identity);
}

TEST_F(JointTest, KitRefusesTwoEqualActorsAndTheJointStaysNull)
{
    Rigidbody& body = Body("H", Vector3f(0.0F, 0.0F, 0.0F));
    HingeJoint& hinge = Add<HingeJoint>(body.GetGameObject());
    LogCapture log;
    hinge.SetConnectedBody(&body);
    EXPECT_FALSE(hinge.GetKitJoint());
    EXPECT_TRUE(log.Messages().empty());
    hinge.SetUseMotor(true);
    EXPECT_TRUE(hinge.GetUseMotor());
    hinge.CheckConsistency();
    EXPECT_EQ(hinge.GetConnectedBodyPPtr().GetInstanceID(), 0);
    hinge.SetConnectedBody(PPtr<Rigidbody>());
    EXPECT_TRUE(hinge.GetKitJoint());
    RevoluteJointDesc twoWorlds;
    EXPECT_FALSE(Kit().CreateJoint(GetDynamicsScene(), twoWorlds));
}

// A small box on a massless hinge arm of length L swings with the period of a physical pendulum,
// 2 pi sqrt(I / (m g L)) with I = m (L^2 + s^2 / 6), close to 2 pi sqrt(L / g).
TEST_F(JointTest, AHingedBodySwingsWithThePendulumsPeriod)
{
    const float L = 2.0F, s = 0.1F, theta = 0.1F;
    Rigidbody& body = Body("P", Vector3f(L * std::sin(theta), -L * std::cos(theta), 0.0F), s);
    // Slow near its turning points for longer than a body may rest before it sleeps.
    body.SetSleepVelocity(0.0F);
    body.SetSleepAngularVelocity(0.0F);
    body.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), theta));
    HingeJoint& hinge = Add<HingeJoint>(body.GetGameObject());
    hinge.SetAnchor(Vector3f(0.0F, L, 0.0F));
    hinge.SetAxis(Vector3f(0.0F, 0.0F, 1.0F));
    hinge.Create();
    std::vector<float> crossings;
    EXPECT_NEAR(hinge.GetAngle(), 0.0F, 0.05F);
    float previous = theta;
    float maximum = 0.0F;
    for (int i = 1; i <= 400 && crossings.size() < 5; ++i)
    {
        Step(1);
        const Vector3f p = body.GetTransform().GetPosition();
        const float angle = std::atan2(p.x, -p.y);
        maximum = std::max(maximum, std::fabs(angle));
        if ((previous > 0.0F) != (angle > 0.0F))
            crossings.push_back(0.02F * (float(i - 1) + previous / (previous - angle)));
        previous = angle;
        // The arm keeps its length.
        ASSERT_NEAR(Magnitude(p), L, 2e-3F) << "step " << i;
    }
    ASSERT_EQ(crossings.size(), 5u);
    const double g = 9.81, period = 2.0 * M_PI * std::sqrt((L * L + s * s / 6.0) / (g * L));
    EXPECT_NEAR((crossings[4] - crossings[0]) / 2.0, period, period * 0.01);
    EXPECT_NEAR(maximum, theta, 0.01F);
    // The joint's angle is the body's turn since the joint was made, in degrees.
    EXPECT_NEAR(hinge.GetAngle(), (previous - theta) * 180.0F / kPi, 0.5F);
}

TEST_F(JointTest, AMotorReachesItsTargetVelocityAndLimitsStopTheAngle)
{
    Rigidbody& spinner = Body("M", Vector3f(0.0F, 0.0F, 0.0F), 1.0F);
    spinner.SetUseGravity(false);
    HingeJoint& motor = Add<HingeJoint>(spinner.GetGameObject());
    motor.SetAxis(Vector3f(0.0F, 1.0F, 0.0F));
    motor.SetMotor(JointMotor{90.0F, 50.0F, 0});
    motor.SetUseMotor(true);
    Step(50);
    EXPECT_NEAR(motor.GetVelocity(), 90.0F, 1.0F);
    EXPECT_NEAR(spinner.GetAngularVelocity().y, kPi / 2.0F, 0.02F);

    // A horizontal arm falls under gravity until its limit.
    Rigidbody& arm = Body("L", Vector3f(1.0F, 5.0F, 0.0F), 0.5F);
    HingeJoint& hinge = Add<HingeJoint>(arm.GetGameObject());
    hinge.SetAnchor(Vector3f(-1.0F, 0.0F, 0.0F));
    hinge.SetAxis(Vector3f(0.0F, 0.0F, 1.0F));
    hinge.SetLimits(JointLimits{-30.0F, 0.0F, 0.0F, 30.0F, 0.0F, 0.0F});
    hinge.SetUseLimits(true);
    float lowest = 0.0F;
    for (int i = 0; i < 100; ++i)
    {
        Step(1);
        const Vector3f p = arm.GetTransform().GetPosition();
        lowest = std::min(lowest, std::atan2(p.y - 5.0F, p.x));
    }
    EXPECT_NEAR(lowest, -kPi / 6.0F, 0.05F);
    EXPECT_NEAR(std::fabs(hinge.GetAngle()), 30.0F, 2.0F);
}

// The anchors start at one point. Without gravity a body on a spring with no slack, pushed, oscillates
// at sqrt(k / m); hanging under gravity with damping it comes to rest at the maximum distance plus
// m g / k below where it started.
TEST_F(JointTest, ASpringJointOscillatesAtItsFrequencyAndRestsAtItsLength)
{
    const float k = 20.0F;
    Rigidbody& free = Body("F", Vector3f(0.5F, 0.0F, 0.0F));
    free.SetUseGravity(false);
    SpringJoint& spring = Add<SpringJoint>(free.GetGameObject());
    spring.SetAnchor(Vector3f(-0.5F, 0.0F, 0.0F));
    spring.SetMaxDistance(0.0F);
    spring.SetSpring(k);
    spring.SetDamper(0.0F);
    spring.Create();
    free.SetVelocity(Vector3f(1.0F, 0.0F, 0.0F));
    std::vector<float> crossings;
    Step(1);
    float previous = free.GetTransform().GetPosition().x - 0.5F;
    EXPECT_GT(previous, 0.0F);
    for (int i = 2; i <= 300 && crossings.size() < 3; ++i)
    {
        Step(1);
        const float x = free.GetTransform().GetPosition().x - 0.5F;
        if ((previous > 0.0F) != (x > 0.0F))
            crossings.push_back(0.02F * (float(i - 1) + previous / (previous - x)));
        previous = x;
    }
    ASSERT_EQ(crossings.size(), 3u);
    const double period = 2.0 * M_PI / std::sqrt(k / 1.0);
    EXPECT_NEAR(crossings[2] - crossings[0], period, period * 0.02);

    Rigidbody& hanging = Body("H", Vector3f(0.0F, -1.0F, 5.0F));
    SpringJoint& rope = Add<SpringJoint>(hanging.GetGameObject());
    rope.SetAnchor(Vector3f(0.0F, 1.0F, 0.0F));
    rope.SetMinDistance(0.0F);
    rope.SetMaxDistance(1.0F);
    rope.SetSpring(k);
    rope.SetDamper(4.0F);
    rope.Create();
    Step(400);
    EXPECT_NEAR(hanging.GetTransform().GetPosition().y, -1.0F - 1.0F - 9.81F / k, 0.01F);
}

TEST_F(JointTest, AFixedJointHoldsThePose)
{
    Rigidbody& base = Body("A", Vector3f(0.0F, 0.0F, 0.0F));
    base.SetIsKinematic(true);
    Rigidbody& held = Body("B", Vector3f(1.0F, 0.5F, 0.0F));
    const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), 0.3F);
    held.GetTransform().SetRotation(rotation);
    FixedJoint& joint = Add<FixedJoint>(held.GetGameObject());
    joint.SetConnectedBody(&base);
    Step(100);
    ExpectJointVectorNear(held.GetTransform().GetPosition(), Vector3f(1.0F, 0.5F, 0.0F), 5e-3F);
    EXPECT_NEAR(std::fabs(Dot(held.GetTransform().GetRotation(), rotation)), 1.0F, 1e-4F);
}

TEST_F(JointTest, ALoadAboveTheBreakForceSendsTheBreakAndDestroysTheJoint)
{
    Rigidbody& body = Body("B", Vector3f(0.0F, 0.0F, 0.0F));
    HingeJoint& strong = Add<HingeJoint>(body.GetGameObject());
    strong.SetBreakForce(100.0F);
    Rigidbody& other = Body("W", Vector3f(5.0F, 0.0F, 0.0F));
    FixedJoint& weak = Add<FixedJoint>(other.GetGameObject());
    weak.SetBreakForce(5.0F);
    const int strongID = strong.GetInstanceID(), weakID = weak.GetInstanceID();
    Step(5);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(strongID), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(weakID), nullptr);
    EXPECT_EQ(Kit().GetJointCount(GetDynamicsScene()), 1);
    int breaks = 0;
    for (const ReceivedMessage& m : ReceivedMessages())
        if (m.message == "OnJointBreak")
        {
            ++breaks;
            EXPECT_EQ(m.receiver, "W");
            // The body's weight, 9.81 N, broke it.
            EXPECT_GE(m.force, 5.0F);
            EXPECT_LT(m.force, 50.0F);
        }
    EXPECT_EQ(breaks, 1);
    // The freed body falls; the held one does not.
    Step(10);
    EXPECT_LT(other.GetTransform().GetPosition().y, -0.1F);
    EXPECT_NEAR(body.GetTransform().GetPosition().y, 0.0F, 1e-2F);
}

TEST_F(JointTest, ABreakOnAnInactiveObjectDestroysTheJointWithoutTheMessage)
{
    Rigidbody& body = Body("B", Vector3f(0.0F, 0.0F, 0.0F));
    HingeJoint& hinge = Add<HingeJoint>(body.GetGameObject());
    const int id = hinge.GetInstanceID();
    body.GetGameObject().Deactivate();
    manager->GetRecordedJointBreaks().push_back(RecordedJointBreak{12.0F, id});
    manager->GetRecordedJointBreaks().push_back(RecordedJointBreak{3.0F, 0});
    manager->ProcessRecordedReports();
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
    EXPECT_TRUE(manager->GetRecordedJointBreaks().empty());
    for (const ReceivedMessage& m : ReceivedMessages())
        EXPECT_NE(m.message, "OnJointBreak");
}

TEST_F(JointTest, AChainOfHingedBoxesHangsFromAStaticAnchorAndSwings)
{
    Nerin::GameObject& anchor = Node("Anchor", Vector3f(0.0F, 10.0F, 0.0F));
    Add<BoxCollider>(anchor);
    std::vector<Rigidbody*> links;
    Rigidbody* previous = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        // Each link 1 long, hinged at its top to the one above, the chain pushed sideways.
        Rigidbody& link = Body("Link", Vector3f(0.0F, 9.0F - float(i), 0.0F), 0.5F);
        HingeJoint& hinge = Add<HingeJoint>(link.GetGameObject());
        hinge.SetAnchor(Vector3f(0.0F, 0.5F, 0.0F));
        hinge.SetAxis(Vector3f(0.0F, 0.0F, 1.0F));
        hinge.SetConnectedBody(previous);
        links.push_back(&link);
        previous = &link;
        // The top link hangs from the world at (0, 9.5, 0).
    }
    links.back()->SetVelocity(Vector3f(3.0F, 0.0F, 0.0F));
    float reach = 0.0F;
    for (int i = 0; i < 150; ++i)
    {
        Step(1);
        reach = std::max(reach, std::fabs(links.back()->GetTransform().GetPosition().x));
        for (size_t j = 1; j < links.size(); ++j)
            EXPECT_NEAR(Magnitude(links[j]->GetTransform().GetPosition() - links[j - 1]->GetTransform().GetPosition()), 1.0F, 0.02F);
    }
    EXPECT_GT(reach, 0.3F);
    EXPECT_LT(links.front()->GetTransform().GetPosition().y, 9.5F);
    EXPECT_NEAR(Magnitude(links.front()->GetTransform().GetPosition() - Vector3f(0.0F, 9.5F, 0.0F)), 0.5F, 0.02F);
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST_F(JointTest, StoredLayoutsMatchPython)
{
    const std::vector<uint8_t> output = RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/joint_reference.py", "layouts");
    std::istringstream lines(std::string(output.begin(), output.end()));
    std::string kind, order, hex;
    int count = 0;
    while (lines >> kind >> order >> hex)
    {
        SCOPED_TRACE(kind + " " + order);
        ++count;
        const std::vector<uint8_t> bytes = FromHex(hex);
        const bool swap = order == "big";
        Joint* joint = nullptr;
        if (kind == "hinge")
        {
            HingeJoint& hinge = Make<HingeJoint>();
            ASSERT_TRUE(ReadAllObjectBytes(hinge, bytes, swap));
            EXPECT_TRUE(hinge.GetUseSpring());
            EXPECT_EQ(hinge.GetSpring().spring, 10.0F);
            EXPECT_EQ(hinge.GetSpring().targetPosition, 45.0F);
            EXPECT_FALSE(hinge.GetUseMotor());
            EXPECT_EQ(hinge.GetMotor().targetVelocity, 90.0F);
            EXPECT_EQ(hinge.GetMotor().force, 20.0F);
            EXPECT_EQ(hinge.GetMotor().freeSpin, 1);
            EXPECT_TRUE(hinge.GetUseLimits());
            EXPECT_EQ(hinge.GetLimits().min, -30.0F);
            EXPECT_EQ(hinge.GetLimits().max, 60.0F);
            EXPECT_EQ(hinge.GetLimits().minBounce, 0.25F);
            EXPECT_EQ(hinge.GetLimits().maxBounce, 0.5F);
            EXPECT_EQ(hinge.GetLimits().minHardness, 0.0F);
            joint = &hinge;
        }
        else if (kind == "fixed")
        {
            FixedJoint& fixed = Make<FixedJoint>();
            ASSERT_TRUE(ReadAllObjectBytes(fixed, bytes, swap));
            ExpectJointVectorNear(fixed.GetAnchor(), Vector3f(0.0F, 0.0F, 0.0F));
            ExpectJointVectorNear(fixed.GetAxis(), Vector3f(1.0F, 0.0F, 0.0F));
            joint = &fixed;
        }
        else if (kind == "spring")
        {
            SpringJoint& spring = Make<SpringJoint>();
            ASSERT_TRUE(ReadAllObjectBytes(spring, bytes, swap));
            EXPECT_EQ(spring.GetSpring(), 8.0F);
            EXPECT_EQ(spring.GetDamper(), 0.75F);
            EXPECT_EQ(spring.GetMinDistance(), 0.25F);
            EXPECT_EQ(spring.GetMaxDistance(), 1.25F);
            ExpectJointVectorNear(spring.GetAxis(), Vector3f(1.0F, 0.0F, 0.0F));
            joint = &spring;
        }
        else if (kind == "character")
        {
            CharacterJoint& character = Make<CharacterJoint>();
            ASSERT_TRUE(ReadAllObjectBytes(character, bytes, swap));
            ExpectJointVectorNear(character.GetSwingAxis(), Vector3f(0.0F, 0.0F, 1.0F));
            EXPECT_EQ(character.GetLowTwistLimit().limit, -15.0F);
            EXPECT_EQ(character.GetLowTwistLimit().damper, 2.0F);
            EXPECT_EQ(character.GetHighTwistLimit().bounciness, 0.2F);
            EXPECT_EQ(character.GetSwing1Limit().spring, 5.0F);
            EXPECT_EQ(character.GetSwing2Limit().limit, 12.0F);
            EXPECT_EQ(character.GetSwing2Limit().damper, 8.0F);
            joint = &character;
        }
        else
        {
            ConfigurableJoint& d6 = Make<ConfigurableJoint>();
            ASSERT_TRUE(ReadAllObjectBytes(d6, bytes, swap));
            ExpectJointVectorNear(d6.GetSecondaryAxis(), Vector3f(0.0F, 1.0F, 0.0F));
            EXPECT_EQ(d6.GetXMotion(), 0);
            EXPECT_EQ(d6.GetYMotion(), 1);
            EXPECT_EQ(d6.GetZMotion(), 2);
            EXPECT_EQ(d6.GetAngularXMotion(), 1);
            EXPECT_EQ(d6.GetAngularYMotion(), 0);
            EXPECT_EQ(d6.GetAngularZMotion(), 2);
            EXPECT_EQ(d6.GetLinearLimit().limit, 0.5F);
            EXPECT_EQ(d6.GetLowAngularXLimit().limit, -10.0F);
            EXPECT_EQ(d6.GetHighAngularXLimit().damper, 6.0F);
            EXPECT_EQ(d6.GetAngularYLimit().spring, 7.0F);
            EXPECT_EQ(d6.GetAngularZLimit().bounciness, 0.5F);
            ExpectJointVectorNear(d6.GetTargetPosition(), Vector3f(1.0F, 2.0F, 3.0F));
            ExpectJointVectorNear(d6.GetTargetVelocity(), Vector3f(4.0F, 5.0F, 6.0F));
            EXPECT_EQ(d6.GetXDrive().mode, 1);
            EXPECT_EQ(d6.GetYDrive().positionDamper, 15.0F);
            EXPECT_EQ(d6.GetZDrive().maximumForce, 19.0F);
            EXPECT_EQ(d6.GetTargetRotation(), Quaternionf(0.0F, 0.0F, 0.6F, 0.8F));
            ExpectJointVectorNear(d6.GetTargetAngularVelocity(), Vector3f(7.0F, 8.0F, 9.0F));
            EXPECT_EQ(d6.GetRotationDriveMode(), 1);
            EXPECT_EQ(d6.GetAngularXDrive().mode, 2);
            EXPECT_EQ(d6.GetAngularYZDrive().positionSpring, 24.0F);
            EXPECT_EQ(d6.GetSlerpDrive().maximumForce, 29.0F);
            EXPECT_EQ(d6.GetProjectionMode(), 2);
            EXPECT_EQ(d6.GetProjectionDistance(), 0.5F);
            EXPECT_EQ(d6.GetProjectionAngle(), 10.0F);
            EXPECT_TRUE(d6.GetConfiguredInWorldSpace());
            EXPECT_TRUE(d6.GetSwapBodies());
            joint = &d6;
        }
        EXPECT_EQ(joint->GetConnectedBodyPPtr().GetInstanceID(), 0);
        if (kind != "fixed")
            ExpectJointVectorNear(joint->GetAnchor(), Vector3f(0.5F, 1.5F, -2.0F));
        if (kind != "fixed" && kind != "spring")
            ExpectJointVectorNear(joint->GetAxis(), Vector3f(0.0F, 0.0F, 1.0F));
        EXPECT_EQ(joint->GetBreakForce(), 250.0F);
        EXPECT_EQ(joint->GetBreakTorque(), 125.0F);
        if (!swap)
        {
            EXPECT_EQ(WriteObjectBytes(*joint), bytes);
        }
    }
    EXPECT_EQ(count, 10);
}

TEST_F(JointTest, AVersionOneDriveTowardsThePositionHasNoForceLimit)
{
    ConfigurableJoint& joint = Make<ConfigurableJoint>();
    joint.SetXDrive(JointDrive{1, 1.0F, 2.0F, 3.0F});
    joint.SetYDrive(JointDrive{2, 1.0F, 2.0F, 3.0F});
    const std::vector<uint8_t> bytes = WriteObjectBytes(joint);
    TypeTree tree;
    GenerateTypeTree(joint, tree, kNoTransferInstructionFlags);
    int drives = 0;
    for (TypeTree& child : tree.m_Children)
    {
        const std::string name = child.m_Name.c_str();
        if (name == "m_XDrive" || name == "m_YDrive")
        {
            EXPECT_EQ(child.m_Version, 2);
            child.m_Version = 1;
            ++drives;
        }
    }
    ASSERT_EQ(drives, 2);
    ConfigurableJoint& loaded = Make<ConfigurableJoint>();
    ASSERT_TRUE(SafeReadObjectBytes(loaded, tree, bytes));
    EXPECT_EQ(loaded.GetXDrive().maximumForce, kLargest);
    EXPECT_EQ(loaded.GetXDrive().positionSpring, 1.0F);
    EXPECT_EQ(loaded.GetYDrive().maximumForce, 3.0F);
}
} // namespace
