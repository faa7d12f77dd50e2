// The joint and wheel bindings called from C# against a real physics scene: every member of each class,
// the records' layouts on both sides, the hinge motor's 16-bit free-spin word, a motor and a wheel driven
// by the simulation, and the wheel's ground contact copied into the script's record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Runtime/ExportGenerated/PhysicsBindingsFixture.h"

namespace
{
class JointBindings : public PhysicsBindingsFixture
{
protected:
    template<class T> T& Add(Nerin::GameObject& go)
    {
        std::string error;
        Object* component = AddComponent(go, T::GetClassIDStatic(), nullptr, &error);
        EXPECT_NE(component, nullptr) << error;
        return *static_cast<T*>(component);
    }
    // A unit box body without gravity, and its joint of kind T.
    template<class T> T& Jointed(const char* name, const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F))
    {
        Nerin::GameObject& go = Node(name, position);
        Add<BoxCollider>(go);
        Add<Rigidbody>(go).SetUseGravity(false);
        return Add<T>(go);
    }
    void Step(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Manager->PhysicsFixedUpdate();
    }
};

void* Wrap(Object& object) { return ObjectToScriptingObjectImpl(&object); }
} // namespace

// Offsets as the record tables give them, independent of both sides' declarations.
TEST_F(JointBindings, RecordsHaveTheirTableLayouts)
{
    ExpectChecks(CallScriptString("JointScripts", "Layouts"),
                 {{"JointMotor", "12 m_TargetVelocity@0 m_Force@4 m_FreeSpin@8"},
                  {"JointSpring", "12 spring@0 damper@4 targetPosition@8"},
                  {"JointLimits", "24 min@0 minBounce@4 minHardness@8 max@12 maxBounce@16 maxHardness@20"},
                  {"SoftJointLimit", "16 limit@0 bounciness@4 spring@8 damper@12"},
                  {"JointDrive", "16 mode@0 positionSpring@4 positionDamper@8 maximumForce@12"},
                  {"WheelFrictionCurve", "20 extremumSlip@0 extremumValue@4 asymptoteSlip@8 asymptoteValue@12 stiffness@16"},
                  {"Bounds", "24 m_Center@0 m_Extents@12"}});
    // The records holding an object reference, as the runtime lays them out for internal calls.
    const struct
    {
        const char* type;
        int size;
        std::vector<std::pair<const char*, int>> fields;
    } kManaged[] = {
        {"WheelHit", 72, {{"m_Point", 0}, {"m_Normal", 12}, {"m_ForwardDir", 24}, {"m_SidewaysDir", 36}, {"m_Force", 48},
                          {"m_ForwardSlip", 52}, {"m_SidewaysSlip", 56}, {"m_Collider", 64}}},
        {"RaycastHit", 48, {{"m_Point", 0}, {"m_Normal", 12}, {"m_FaceID", 24}, {"m_Distance", 28}, {"m_UV", 32}, {"m_Collider", 40}}},
        {"JointMotor", 12, {{"m_TargetVelocity", 0}, {"m_Force", 4}, {"m_FreeSpin", 8}}},
    };
    for (const auto& record : kManaged)
    {
        MonoClass* klass = mono_class_from_name(EngineImage(), "NerinEngine", record.type);
        ASSERT_NE(klass, nullptr) << record.type;
        EXPECT_EQ(int(mono_class_value_size(klass, nullptr)), record.size) << record.type;
        for (const auto& field : record.fields)
        {
            MonoClassField* found = mono_class_get_field_from_name(klass, field.first);
            ASSERT_NE(found, nullptr) << record.type << "." << field.first;
            EXPECT_EQ(int(mono_field_get_offset(found) - sizeof(MonoObject)), field.second) << record.type << "." << field.first;
        }
    }
}

TEST_F(JointBindings, HingeMembersRoundTripAndTheConnectionClears)
{
    Nerin::HingeJoint& hinge = Jointed<Nerin::HingeJoint>("Door");
    Rigidbody& other = Add<Rigidbody>(Node("Frame", Vector3f(0.0F, 2.0F, 0.0F)));
    ExpectChecks(CallScriptString("JointScripts", "Hinge", {Wrap(hinge), Wrap(other)}),
                 {{"connectedBefore", "0"}, {"connected", "True"}, {"connectedCleared", "0"}, {"axis", "0.000 0.000 1.000"},
                  {"anchor", "0.000 0.500 0.000"}, {"breakForce", "Infinity"}, {"breakTorque", "250"},
                  {"motor", "45 12.5 True"},
                  // The hardness words are kept although the scene never saves them.
                  {"limits", "-40 0.25 0.5 60 0.125 0.75"},
                  {"spring", "30 2.5 15"},
                  {"uses", "True True True"},
                  {"usesCleared", "True False False"}});
    EXPECT_EQ(hinge.GetConnectedBodyPPtr().GetInstanceID(), 0);
    EXPECT_EQ(hinge.GetMotor().freeSpin, 1);
    EXPECT_EQ(hinge.GetLimits().maxHardness, 0.75F);
    EXPECT_EQ(hinge.GetBreakTorque(), 250.0F);
}

// In: the script's 16-bit word widened with its sign. Out: the engine word's low 16 bits.
TEST_F(JointBindings, MotorFreeSpinCrossesAs16Bits)
{
    Nerin::HingeJoint& hinge = Jointed<Nerin::HingeJoint>("Wheel");
    const struct
    {
        int16_t written;
        int32_t stored;
    } kIn[] = {{0, 0}, {1, 1}, {-1, -1}, {0x100, 0x100}, {-32768, -32768}};
    for (const auto& c : kIn)
    {
        int16_t word = c.written;
        CallScript("JointScripts", "SetRawFreeSpin", {Wrap(hinge), &word});
        EXPECT_EQ(hinge.GetMotor().freeSpin, c.stored) << c.written;
    }
    const struct
    {
        int32_t stored;
        const char* read;
    } kOut[] = {{0, "0 False"}, {7, "7 True"}, {-1, "-1 True"}, {0x10000, "0 False"}, {0x18001, "-32767 True"}};
    for (const auto& c : kOut)
    {
        JointMotor motor = hinge.GetMotor();
        motor.freeSpin = c.stored;
        hinge.SetMotor(motor);
        EXPECT_EQ(CallScriptString("JointScripts", "RawFreeSpin", {Wrap(hinge)}), c.read) << c.stored;
    }
}

TEST_F(JointBindings, HingeAngleAndVelocityAreZeroBeforeCreationAndFollowTheMotor)
{
    Nerin::HingeJoint& hinge = Jointed<Nerin::HingeJoint>("Spinner");
    Nerin::GameObject& go = hinge.GetGameObject();
    go.Deactivate();
    ASSERT_FALSE(hinge.GetKitJoint());
    CallScript("JointScripts", "DriveMotor", {Wrap(hinge)});
    EXPECT_EQ(CallScriptString("JointScripts", "HingeLive", {Wrap(hinge)}), "0.0 0.0");
    go.Activate();
    ASSERT_TRUE(hinge.GetKitJoint());
    Step(50);
    const std::string live = CallScriptString("JointScripts", "HingeLive", {Wrap(hinge)});
    EXPECT_NEAR(std::stof(live.substr(live.find(' ') + 1)), 90.0F, 1.0F) << live;
    EXPECT_NE(std::stof(live.substr(0, live.find(' '))), 0.0F) << live;
}

TEST_F(JointBindings, SpringCharacterAndConfigurableMembersRoundTrip)
{
    Nerin::SpringJoint& spring = Jointed<Nerin::SpringJoint>("Spring");
    ExpectChecks(CallScriptString("JointScripts", "Spring", {Wrap(spring)}), {{"spring", "8 0.5 0.25 1.5"}});
    EXPECT_EQ(spring.GetMaxDistance(), 1.5F);

    Nerin::CharacterJoint& character = Jointed<Nerin::CharacterJoint>("Shoulder");
    ExpectChecks(CallScriptString("JointScripts", "Character", {Wrap(character)}),
                 {{"swingAxis", "0.000 0.000 1.000"}, {"lowTwist", "-30 0.5 1 2"}, {"highTwist", "45 0.25 3 4"}, {"swing1", "20 0 5 6"},
                  {"swing2", "10 0.125 7 8"}, {"targetRotation", "0.000 0.600 0.000 0.800"}, {"targetAngularVelocity", "1.000 2.000 3.000"},
                  {"rotationDrive", "1 40 4 100"}});
    EXPECT_EQ(character.GetSwing2Limit().damper, 8.0F);

    Nerin::ConfigurableJoint& configurable = Jointed<Nerin::ConfigurableJoint>("Slider");
    ExpectChecks(CallScriptString("JointScripts", "Configurable", {Wrap(configurable)}),
                 {{"secondaryAxis", "0.000 0.000 1.000"}, {"motions", "0 1 2 1 0 1"}, {"linearLimit", "0.5 0.25 1 2"},
                  {"lowAngularXLimit", "-15 0 3 4"}, {"highAngularXLimit", "25 0.5 5 6"}, {"angularYLimit", "35 0 7 8"},
                  {"angularZLimit", "45 0.125 9 10"}, {"targetPosition", "1.000 0.000 0.000"}, {"targetVelocity", "0.000 2.000 0.000"},
                  {"xDrive", "1 1 2 3"}, {"yDrive", "2 4 5 6"}, {"zDrive", "3 7 8 9"}, {"targetRotation", "0.600 0.000 0.000 0.800"},
                  {"targetAngularVelocity", "0.000 0.000 3.000"}, {"rotationDriveMode", "1"}, {"angularXDrive", "1 10 11 12"},
                  {"angularYZDrive", "2 13 14 15"}, {"slerpDrive", "1 16 17 18"}, {"projectionMode", "2"}, {"projectionDistance", "0.25"},
                  {"projectionAngle", "12.5"}, {"configuredInWorldSpace", "True"}, {"swapBodies", "True"}});
    EXPECT_EQ(configurable.GetAngularZMotion(), 1);
    EXPECT_EQ(configurable.GetSlerpDrive().maximumForce, 18.0F);
}

// The shared axis setter reaches each kind's own: the live kit joint of a configurable joint (and of a
// fixed joint) takes the new frame.
TEST_F(JointBindings, AxisSetThroughTheBaseReachesTheKindsOwnSetter)
{
    Nerin::ConfigurableJoint& configurable = Jointed<Nerin::ConfigurableJoint>("Configurable");
    Nerin::FixedJoint& fixed = Jointed<Nerin::FixedJoint>("Fixed", Vector3f(5.0F, 0.0F, 0.0F));
    for (Nerin::Joint* joint : {static_cast<Nerin::Joint*>(&configurable), static_cast<Nerin::Joint*>(&fixed)})
    {
        ASSERT_TRUE(joint->GetKitJoint());
        Vector3f axis(0.0F, 1.0F, 0.0F);
        CallScript("JointScripts", "SetAxis", {Wrap(*joint), &axis});
        EXPECT_EQ(joint->GetAxis(), axis);
        physkit::D6JointDesc desc;
        ASSERT_TRUE(GetDynamicsSDK()->SaveJointToDesc(joint->GetKitJoint(), desc));
        EXPECT_NEAR(desc.localAxis[0].y, 1.0F, 1e-5F);
        EXPECT_NEAR(desc.localAxis[0].x, 0.0F, 1e-5F);
    }
}

TEST_F(JointBindings, MissingReceiversRaise)
{
    ExpectChecks(CallScriptString("JointScripts", "MissingReceivers"),
                 {{"joint", "NullReferenceException"}, {"jointAxis", "NullReferenceException"}, {"hinge", "NullReferenceException"},
                  {"spring", "NullReferenceException"}, {"character", "NullReferenceException"},
                  {"configurable", "NullReferenceException"}, {"wheel", "NullReferenceException"}, {"wheelHit", "NullReferenceException"}});
}

// Without a body the wheel has no kit shape: settings are stored, the kit's inputs read 0, and there is
// no contact, the script's record left as it was.
TEST_F(JointBindings, WheelWithoutAShapeStoresItsSettingsAndReadsZeroInputs)
{
    Nerin::GameObject& go = Node("Loose", Vector3f(0.0F, 0.0F, 0.0F));
    WheelCollider& wheel = Add<WheelCollider>(go);
    ASSERT_FALSE(wheel.GetShape());
    ExpectChecks(CallScriptString("JointScripts", "Wheel", {Wrap(wheel)}),
                 {{"center", "0.000 -0.250 0.000"}, {"radius", "0.4"}, {"suspensionDistance", "0.3"}, {"suspensionSpring", "35000 4500 0.5"},
                  {"mass", "20"}, {"forwardFriction", "1.5 20000 2.5 10000 0.75"}, {"sidewaysFriction", "1.5 20000 2.5 10000 0.5"},
                  {"inputs", "0 0 0.000"}});
    EXPECT_EQ(wheel.GetSidewaysFriction().stiffnessFactor, 0.5F);
    EXPECT_EQ(CallScriptString("JointScripts", "GroundHit", {Wrap(wheel)}), "False False 0 123.0 7.000 8.000 9.000 0.0");
}

// A wheel on a body: its inputs live in the kit shape; in the air it has no contact; on the ground the
// contact arrives as the engine's record with the ground's wrapper.
TEST_F(JointBindings, WheelOnABodyReadsItsInputsAndItsGroundContact)
{
    Nerin::GameObject& floorObject = Node("Floor", Vector3f(0.0F, -0.5F, 0.0F));
    BoxCollider& floor = Add<BoxCollider>(floorObject);
    floor.SetSize(Vector3f(50.0F, 1.0F, 50.0F));
    Nerin::GameObject& go = Node("Cart", Vector3f(0.0F, 20.0F, 0.0F));
    Add<BoxCollider>(go).SetSize(Vector3f(1.0F, 0.2F, 1.0F));
    Rigidbody& body = Add<Rigidbody>(go);
    // Heavy enough for the script's stiff spring to carry it within its travel, and kept upright.
    body.SetMass(1000.0F);
    body.SetFreezeRotation(true);
    WheelCollider& wheel = Add<WheelCollider>(go);
    ASSERT_TRUE(wheel.GetShape());
    ExpectChecks(CallScriptString("JointScripts", "Wheel", {Wrap(wheel)}),
                 {{"center", "0.000 -0.250 0.000"}, {"radius", "0.4"}, {"suspensionDistance", "0.3"}, {"suspensionSpring", "35000 4500 0.5"},
                  {"mass", "20"}, {"forwardFriction", "1.5 20000 2.5 10000 0.75"}, {"sidewaysFriction", "1.5 20000 2.5 10000 0.5"},
                  {"inputs", "150 75 30.000"}});
    EXPECT_EQ(CallScriptString("JointScripts", "GroundHit", {Wrap(wheel)}), "False False 0 123.0 7.000 8.000 9.000 0.0");

    body.SetPosition(Vector3f(0.0F, 0.6F, 0.0F));
    Step(50);
    std::istringstream grounded(CallScriptString("JointScripts", "GroundHit", {Wrap(wheel)}));
    std::string found, isGrounded, ground;
    grounded >> found >> isGrounded >> ground;
    EXPECT_EQ(found + " " + isGrounded + " " + ground, "True True " + IntToString(floor.GetInstanceID()));

    MonoObject* boxed = CallScript("JointScripts", "GroundHitRecord", {Wrap(wheel)});
    ASSERT_NE(boxed, nullptr);
    WheelHit native;
    ASSERT_TRUE(wheel.GetGroundHit(native));
    const unsigned char* bytes = static_cast<const unsigned char*>(mono_object_unbox(boxed));
    EXPECT_EQ(std::memcmp(bytes, &native, 60), 0);
    void* collider = nullptr;
    std::memcpy(&collider, bytes + 64, sizeof(collider));
    EXPECT_EQ(collider, static_cast<void*>(ObjectToScriptingObjectImpl(&floor)));
    EXPECT_GT(native.force, 0.0F);

    // A motor torque turns the wheel.
    float torque = 200.0F;
    CallScript("JointScripts", "Drive", {Wrap(wheel), &torque});
    Step(25);
    EXPECT_GT(std::fabs(wheel.GetRpm()), 1.0F);
}
