// The character controller and constant force components on the real kit: the extents, slope limit and
// bounds the controller gets, moves written to the Transform with the achieved velocity, the fall speed
// of simple moves and root motion, teleports, the hit messages (who hears them, when, and a handler that
// disables the controller), a refused controller, the stored layout against bytes packed by Python
// (controller_reference.py), and constant forces against scipy's rotations.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/Engine/TestGameObject.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace physkit;

namespace
{
constexpr float kDt = 0.02F;
constexpr float kMoveTolerance = 2e-3F;
// A newly added controller (radius 0.5 and height 2 from its smart reset, skin 0.08) resting on the
// ground at y = 0.
constexpr float kRestY = 0.08F + 1.0F;

void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float tolerance = kMoveTolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class ControllerTest : public PhysicsTest
{
public:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        GetTimeManager().SetFixedDeltaTime(kDt);
        GetTimeManager().SetDeltaTimeHack(kDt);
    }
    void TearDown() override
    {
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
            if (Object* go = Object::IDToPointerNoThreadCheck(*it))
                DestroyObjectHighLevel(go);
        m_GameObjects.clear();
        PhysicsTest::TearDown();
    }
    Nerin::GameObject& Node(const std::string& name, const Vector3f& position)
    {
        Nerin::GameObject& go = MakeGameObject({.name = name.c_str(), .position = position});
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
    BoxCollider& Box(const std::string& name, const Vector3f& center, const Vector3f& size)
    {
        BoxCollider& box = Add<BoxCollider>(Node(name, center));
        box.SetSize(size);
        return box;
    }
    void Ground(float halfWidth = 50.0F) { Box("ground", Vector3f(0.0F, -0.5F, 0.0F), Vector3f(halfWidth * 2.0F, 1.0F, 100.0F)); }
    CharacterController& Controller(const std::string& name, const Vector3f& position)
    {
        return Add<CharacterController>(Node(name, position));
    }
    static CapsuleControllerDesc KitDesc(const CharacterController& controller)
    {
        CapsuleControllerDesc desc;
        EXPECT_TRUE(CharacterController::GetControllerManager()->GetDesc(controller.GetKitController(), desc));
        return desc;
    }
    static Vector3f KitPosition(const CharacterController& controller)
    {
        const ExtendedVec3 p = CharacterController::GetControllerManager()->GetFilteredPosition(controller.GetKitController());
        return Vector3f(float(p.x), float(p.y), float(p.z));
    }
    std::vector<ReceivedMessage> Hits() const
    {
        std::vector<ReceivedMessage> hits;
        for (const ReceivedMessage& message : ReceivedMessages())
            if (message.message == "OnControllerColliderHit")
                hits.push_back(message);
        return hits;
    }

private:
    std::vector<int> m_GameObjects;
};

TEST_F(ControllerTest, ExtentsReachTheKitScaled)
{
    struct Case
    {
        float radius, height;
        Vector3f scale;
        float kitRadius, kitHeight;
    };
    const Case cases[] = {
        {0.3F, 2.0F, Vector3f(1.0F, 1.0F, 1.0F), 0.3F, 1.4F},
        {0.5F, 0.6F, Vector3f(1.0F, 1.0F, 1.0F), 0.5F, 0.00001F},   // below two radii: a sphere
        {0.5F, 2.0F, Vector3f(0.0F, 1.0F, 0.0F), 0.00001F, 2.0F},   // zero scale across
        {0.3F, 2.0F, Vector3f(2.0F, 3.0F, -4.0F), 1.2F, 6.0F - 2.4F}, // max(|x|, |z|) and |y|
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.kitRadius);
        CharacterController& controller = Controller("c", Vector3f(0.0F, 5.0F, 0.0F));
        controller.GetTransform().SetLocalScale(test.scale);
        controller.SetRadius(test.radius);
        controller.SetHeight(test.height);
        const auto [radius, height] = controller.GetGlobalExtents();
        EXPECT_NEAR(radius, test.kitRadius, 1e-6F);
        EXPECT_NEAR(height, test.kitHeight, 1e-5F);
        const CapsuleControllerDesc desc = KitDesc(controller);
        EXPECT_NEAR(desc.radius, test.kitRadius, 1e-6F);
        EXPECT_NEAR(desc.height, test.kitHeight, 1e-5F);
    }
}

TEST_F(ControllerTest, SlopeLimitsReachTheKitAsCosines)
{
    struct Case
    {
        float degrees, kitValue;
    };
    for (const Case& test : {Case{45.0F, 0.70710677F}, Case{90.0F, 0.0F}, Case{120.0F, 0.0F}, Case{0.0F, 1.0F}, Case{30.0F, 0.8660254F}})
    {
        SCOPED_TRACE(test.degrees);
        CharacterController& controller = Controller("c", Vector3f(0.0F, 5.0F, 0.0F));
        controller.SetSlopeLimit(test.degrees);
        ASSERT_TRUE(controller.GetKitController());
        EXPECT_NEAR(KitDesc(controller).slopeLimit, test.kitValue, 1e-6F);
    }
}

TEST_F(ControllerTest, BoundsStayUprightWhateverTheRotation)
{
    CharacterController& controller = Controller("c", Vector3f(1.0F, 5.0F, 2.0F));
    controller.SetCenter(Vector3f(0.0F, 0.5F, 0.0F));
    controller.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1.0F, 0.0F, 0.0F), 3.1415927F * 0.5F));
    const AABB bounds = controller.GetBounds();
    // The centre turns with the Transform (0.5 up becomes 0.5 along +z); the box does not.
    ExpectVectorNear(bounds.GetCenter(), Vector3f(1.0F, 5.0F, 2.5F), 1e-5F);
    ExpectVectorNear(bounds.GetExtent(), Vector3f(0.5F, 0.5F + 0.5F, 0.5F), 1e-5F); // radius 0.5 after the smart reset
}

TEST_F(ControllerTest, AMoveWritesTheTransformAndTheVelocityItAchieved)
{
    Ground();
    CharacterController& controller = Controller("c", Vector3f(0.0F, 3.0F, 0.0F));
    const uint32_t flags = controller.Move(Vector3f(0.5F, -5.0F, 0.0F));
    EXPECT_EQ(flags, uint32_t(kControllerCollisionDown));
    EXPECT_EQ(controller.GetCollisionFlags(), flags);
    EXPECT_TRUE(controller.IsGrounded());
    const Vector3f p = controller.GetTransform().GetPosition();
    ExpectVectorNear(p, Vector3f(0.5F, kRestY, 0.0F));
    ExpectVectorNear(controller.GetVelocity(), (p - Vector3f(0.0F, 3.0F, 0.0F)) / kDt, 0.1F);
    ExpectVectorNear(KitPosition(controller), p, 1e-5F);
}

TEST_F(ControllerTest, SimpleMoveFallsLandsAndKeepsTheGroundSpeedInTheAir)
{
    Ground(2.0F); // the ground ends at x = +-2
    CharacterController& controller = Controller("c", Vector3f(1.0F, 1.5F, 0.0F));
    const float g = -9.81F;
    // Airborne from the start: the given speed is ignored, gravity accumulates over the moves (the
    // moves' own Transform writes never clear it).
    for (int i = 1; i <= 3; ++i)
    {
        EXPECT_FALSE(controller.SimpleMove(Vector3f(3.0F, 99.0F, 0.0F)));
        EXPECT_NEAR(controller.GetFallSpeed(), g * kDt * float(i), 1e-5F);
    }
    EXPECT_NEAR(controller.GetTransform().GetPosition().x, 1.0F, 1e-5F);
    // Landing clears the fall speed.
    int frames = 0;
    while (!controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F)) && ++frames < 100) {}
    EXPECT_EQ(controller.GetFallSpeed(), 0.0F);
    EXPECT_NEAR(controller.GetTransform().GetPosition().y, kRestY, kMoveTolerance);
    // Grounded: the given horizontal speed is taken; walk off the edge.
    float x = controller.GetTransform().GetPosition().x;
    for (int i = 0; i < 100 && controller.IsGrounded(); ++i)
    {
        controller.SimpleMove(Vector3f(3.0F, 99.0F, 0.0F));
        const float now = controller.GetTransform().GetPosition().x;
        if (controller.IsGrounded())
        {
            EXPECT_NEAR(now - x, 3.0F * kDt, 1e-4F);
        }
        x = now;
    }
    ASSERT_FALSE(controller.IsGrounded());
    // In the air a new speed changes nothing: the last grounded speed carries on.
    for (int i = 0; i < 3; ++i)
    {
        controller.SimpleMove(Vector3f(-5.0F, 0.0F, 4.0F));
        const Vector3f now = controller.GetTransform().GetPosition();
        EXPECT_NEAR(now.x - x, 3.0F * kDt, 1e-4F);
        EXPECT_NEAR(now.z, 0.0F, 1e-5F);
        x = now.x;
    }
}

TEST_F(ControllerTest, AScriptMovingTheTransformTeleportsTheController)
{
    CharacterController& controller = Controller("c", Vector3f(0.0F, 10.0F, 0.0F));
    controller.SetCenter(Vector3f(0.0F, 1.0F, 0.0F));
    controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F));
    controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F));
    ASSERT_LT(controller.GetFallSpeed(), 0.0F);
    controller.GetTransform().SetPosition(Vector3f(5.0F, 7.0F, -1.0F));
    ExpectVectorNear(KitPosition(controller), Vector3f(5.0F, 8.0F, -1.0F), 1e-5F);
    EXPECT_EQ(controller.GetFallSpeed(), 0.0F);
}

TEST_F(ControllerTest, HitMessagesReachTheControllersObjectBeforeItMoves)
{
    Ground();
    BoxCollider& wall = Box("wall", Vector3f(2.5F, 1.0F, 0.0F), Vector3f(1.0F, 4.0F, 40.0F));
    Add<MeshFilter>(wall.GetGameObject()); // the touched object handles the message too, and never gets it
    CharacterController& controller = Controller("walker", Vector3f(0.0F, kRestY, 0.0F));
    const Vector3f start = controller.GetTransform().GetPosition();
    // Without a handler on its object nothing is recorded.
    controller.Move(Vector3f(0.2F, -0.01F, 0.0F));
    EXPECT_TRUE(Hits().empty());
    Add<MeshFilter>(controller.GetGameObject());
    const Vector3f before = controller.GetTransform().GetPosition();
    ASSERT_NE(before.x, start.x);
    controller.Move(Vector3f(3.0F, -0.01F, 0.0F));
    const std::vector<ReceivedMessage> hits = Hits();
    ASSERT_EQ(hits.size(), 2u); // the wall, then the ground: each touched shape once
    for (const ReceivedMessage& hit : hits)
    {
        EXPECT_EQ(hit.receiver, "walker");
        EXPECT_TRUE(hit.immediateDestructionRefused);
        ExpectVectorNear(hit.position, before, 1e-6F);
    }
    EXPECT_FALSE(GetDisableImmediateDestruction());
    EXPECT_NEAR(controller.GetTransform().GetPosition().x, 2.0F - 0.5F - 0.08F, kMoveTolerance);
}

TEST_F(ControllerTest, AHandlerThatDisablesTheControllerEndsTheDelivery)
{
    Ground();
    Box("wall", Vector3f(2.5F, 1.0F, 0.0F), Vector3f(1.0F, 4.0F, 40.0F));
    CharacterController& controller = Controller("walker", Vector3f(0.0F, kRestY, 0.0F));
    Add<MeshFilter>(controller.GetGameObject());
    ControllerHitHook() = [](Nerin::Component& receiver) { receiver.GetGameObject().QueryComponent<CharacterController>()->SetEnabled(false); };
    EXPECT_EQ(controller.Move(Vector3f(3.0F, -0.01F, 0.0F)), uint32_t(kControllerCollisionSides | kControllerCollisionDown));
    EXPECT_EQ(Hits().size(), 1u);
    EXPECT_FALSE(controller.GetKitController());
    // Flags, velocity and Transform keep their earlier values.
    EXPECT_EQ(controller.GetCollisionFlags(), 0u);
    ExpectVectorNear(controller.GetVelocity(), Vector3f(0.0F, 0.0F, 0.0F), 0.0F);
    ExpectVectorNear(controller.GetTransform().GetPosition(), Vector3f(0.0F, kRestY, 0.0F), 0.0F);
    EXPECT_FALSE(GetDisableImmediateDestruction());
    // Without a controller a move answers 0.
    EXPECT_EQ(controller.Move(Vector3f(1.0F, 0.0F, 0.0F)), 0u);
}

TEST_F(ControllerTest, RootMotionMovesWithGravityWeightedAndTurns)
{
    CharacterController& controller = Controller("c", Vector3f(0.0F, 10.0F, 0.0F));
    const Quaternionf turn = AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 0.5F);
    struct Case
    {
        float weight;
        float expectedDy; // after one frame from rest
    };
    for (const Case& test : {Case{0.0F, 0.05F}, Case{1.0F, -9.81F * kDt * kDt}, Case{2.0F, -9.81F * kDt * kDt}})
    {
        SCOPED_TRACE(test.weight);
        controller.GetTransform().SetPosition(Vector3f(0.0F, 10.0F, 0.0F)); // also clears the fall speed
        RootMotionData motion;
        motion.deltaPosition = Vector3f(0.1F, 0.05F, 0.0F);
        motion.targetRotation = turn;
        motion.gravityWeight = test.weight;
        controller.ApplyRootMotionBuiltin(motion);
        EXPECT_TRUE(motion.didApply);
        const Vector3f p = controller.GetTransform().GetPosition();
        EXPECT_NEAR(p.x, 0.1F, 1e-5F);
        EXPECT_NEAR(p.y - 10.0F, test.expectedDy, 1e-5F);
        EXPECT_NEAR(std::fabs(Dot(controller.GetTransform().GetRotation(), turn)), 1.0F, 1e-5F);
    }
    // A disabled collider leaves the motion to the animator.
    controller.SetEnabled(false);
    RootMotionData motion;
    motion.deltaPosition = Vector3f(1.0F, 0.0F, 0.0F);
    controller.ApplyRootMotionBuiltin(motion);
    EXPECT_FALSE(motion.didApply);
}

TEST_F(ControllerTest, StoredLayoutMatchesBytesPackedByPython)
{
    CharacterController& controller = Controller("c", Vector3f(0.0F, 5.0F, 0.0F));
    const int goID = controller.GetGameObject().GetInstanceID();
    const std::vector<uint8_t> output =
        RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/controller_reference.py", "layouts " + std::to_string(goID));
    std::istringstream lines(std::string(output.begin(), output.end()));
    std::string label, order, hex;
    int count = 0;
    while (lines >> label >> order >> hex)
    {
        if (label != "v2")
            continue;
        SCOPED_TRACE(order);
        ++count;
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        ASSERT_TRUE(ReadAllObjectBytes(controller, bytes, order == "big"));
        EXPECT_FLOAT_EQ(controller.GetHeight(), 1.5F);
        EXPECT_FLOAT_EQ(controller.GetRadius(), 0.25F);
        EXPECT_FLOAT_EQ(controller.GetSlopeLimit(), 60.0F); // version 2 keeps it
        EXPECT_FLOAT_EQ(controller.GetStepOffset(), 0.4F);
        EXPECT_FLOAT_EQ(controller.GetSkinWidth(), 0.125F);
        EXPECT_FLOAT_EQ(controller.GetMinMoveDistance(), 0.01F);
        ExpectVectorNear(controller.GetCenter(), Vector3f(0.0F, 0.75F, -0.5F), 0.0F);
        if (order == "little")
        {
            EXPECT_EQ(WriteObjectBytes(controller), bytes);
            // Version 1 data with a slope above 45 loads as 45.
            TypeTree tree;
            GenerateTypeTree(controller, tree, kNoTransferInstructionFlags);
            EXPECT_EQ(tree.m_Version, 2);
            tree.m_Version = 1;
            ASSERT_TRUE(SafeReadObjectBytes(controller, tree, bytes));
            EXPECT_FLOAT_EQ(controller.GetSlopeLimit(), 45.0F);
            EXPECT_FLOAT_EQ(controller.GetHeight(), 1.5F);
        }
    }
    EXPECT_EQ(count, 2);
}

TEST_F(ControllerTest, ARefusedControllerLeavesTheComponentWithoutOne)
{
    CharacterController& controller = Controller("c", Vector3f(0.0F, 5.0F, 0.0F));
    const int goID = controller.GetGameObject().GetInstanceID();
    const std::vector<uint8_t> output =
        RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/controller_reference.py", "layouts " + std::to_string(goID));
    std::istringstream lines(std::string(output.begin(), output.end()));
    std::string label, order, hex;
    std::vector<uint8_t> bytes;
    while (lines >> label >> order >> hex)
        if (label == "refused" && order == "little")
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    ASSERT_TRUE(ReadAllObjectBytes(controller, bytes, false));
    ASSERT_LT(controller.GetSkinWidth(), 0.0F);
    LogCapture log(LogCapture::kConsoleEntries);
    controller.AwakeFromLoad(kDefaultAwakeFromLoad);
    const CapturedLogEntry entry = log.Find("character controller could not be created");
    EXPECT_NE(entry.line, -2);
    EXPECT_EQ(entry.instanceID, controller.GetInstanceID());
    EXPECT_FALSE(controller.GetKitController());
    EXPECT_FALSE(controller.GetShape());
    EXPECT_EQ(controller.Move(Vector3f(0.0F, -1.0F, 0.0F)), 0u);
    // Simple moves still accumulate the fall speed.
    EXPECT_FALSE(controller.SimpleMove(Vector3f(0.0F, 0.0F, 0.0F)));
    EXPECT_NEAR(controller.GetFallSpeed(), -9.81F * kDt, 1e-5F);
}

TEST_F(ControllerTest, SmartResetWithoutContentGivesTheDefaults)
{
    CharacterController& controller = Controller("c", Vector3f(0.0F, 5.0F, 0.0F));
    controller.SetCenter(Vector3f(0.0F, 1.0F, 0.0F));
    controller.SetRadius(2.0F);
    controller.SmartReset();
    EXPECT_FLOAT_EQ(controller.GetRadius(), 0.5F);
    EXPECT_FLOAT_EQ(controller.GetHeight(), 2.0F);
    ExpectVectorNear(controller.GetCenter(), Vector3f(0.0F, 1.0F, 0.0F), 0.0F);
    EXPECT_NEAR(KitDesc(controller).radius, 0.5F, 1e-6F);
}

// ---------------------------------------------------------------------------------------------------
// Constant force.

class ConstantForceTest : public ControllerTest
{
public:
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GetFixedBehaviourManager().Update();
            manager->PhysicsFixedUpdate();
        }
    }
};

TEST_F(ConstantForceTest, ForcesAndTorquesFollowTheWorldAndTheBodysAxes)
{
    const float rotvec[3] = {0.3F, -0.5F, 0.8F};
    const float angle = std::sqrt(rotvec[0] * rotvec[0] + rotvec[1] * rotvec[1] + rotvec[2] * rotvec[2]);
    Nerin::GameObject& go = Node("body", Vector3f(0.0F, 10.0F, 0.0F));
    go.GetComponent<Transform>().SetRotation(AxisAngleToQuaternion(Vector3f(rotvec[0], rotvec[1], rotvec[2]) / angle, angle));
    Add<BoxCollider>(go).SetSize(Vector3f(1.0F, 1.0F, 1.0F));
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetMass(2.0F);
    body.SetUseGravity(false);
    body.SetAngularDrag(0.0F);
    ConstantForce& force = Add<ConstantForce>(go);
    force.m_Force = Vector3f(4.0F, 0.0F, 0.0F);
    force.m_RelativeForce = Vector3f(0.0F, 0.0F, 6.0F);
    force.m_RelativeTorque = Vector3f(0.0F, 0.0F, 0.5F); // about an axis the spin keeps
    Steps(10);
    const std::vector<uint8_t> output = RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/controller_reference.py",
                                                        "force 0.3 -0.5 0.8 4 0 0 0 0 6 0 0 0.5 2 10 0.02");
    std::istringstream words(std::string(output.begin(), output.end()));
    Vector3f velocity, angular;
    words >> velocity.x >> velocity.y >> velocity.z >> angular.x >> angular.y >> angular.z;
    ASSERT_FALSE(words.fail());
    ExpectVectorNear(body.GetVelocity(), velocity, 1e-4F);
    ExpectVectorNear(body.GetAngularVelocity(), angular, 1e-4F);
}

TEST_F(ConstantForceTest, WithoutABodyEveryStepLogsTheError)
{
    // Adding the component brings a body along; loaded data may have none.
    Nerin::GameObject& go = Node("lonely", Vector3f(0.0F, 0.0F, 0.0F));
    ConstantForce& force = Make<ConstantForce>();
    force.Reset();
    Nerin::GameObject::AddComponentInternal(go, force);
    force.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(force.IsAddedToManager());
    force.m_Force = Vector3f(1.0F, 0.0F, 0.0F);
    LogCapture log(LogCapture::kConsoleEntries);
    Steps(3);
    EXPECT_EQ(log.Count("ConstantForce requires a Rigidbody component, but non is present."), 3);
    EXPECT_EQ(log.Find("ConstantForce requires").instanceID, force.GetInstanceID());
}

TEST_F(ConstantForceTest, ADisabledConstantForceDoesNothing)
{
    Nerin::GameObject& go = Node("body", Vector3f(0.0F, 10.0F, 0.0F));
    Add<BoxCollider>(go);
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetUseGravity(false);
    ConstantForce& force = Add<ConstantForce>(go);
    force.m_Force = Vector3f(10.0F, 0.0F, 0.0F);
    force.SetEnabled(false);
    Steps(5);
    ExpectVectorNear(body.GetVelocity(), Vector3f(0.0F, 0.0F, 0.0F), 0.0F);
    force.SetEnabled(true);
    Steps(1);
    EXPECT_GT(body.GetVelocity().x, 0.0F);
}
} // namespace
