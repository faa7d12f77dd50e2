// Wheel colliders on the real kit: the scaled radius and travel, the wheel mass and steer conversions,
// the inputs that live only in the kit shape, waking, the error without a body, the stored layout
// against bytes packed by Python's struct, the tire function against numpy, and a car on four wheels
// settling, driving and braking with the scene stepped by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Tests/Runtime/Dynamics/MeshWheelTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace physkit;

namespace
{
constexpr float kGravity = 9.81F;

class WheelColliderTest : public ColliderSceneTest
{
public:
    // A wheel on a body of its own.
    WheelCollider& Wheel(const char* name, const Vector3f& position = Vector3f(0, 5, 0))
    {
        Nerin::GameObject& go = Node(name, position);
        Add<Rigidbody>(go);
        return Add<WheelCollider>(go);
    }

    struct Car
    {
        Rigidbody* body = nullptr;
        std::vector<WheelCollider*> wheels;
        BoxCollider* ground = nullptr;
    };
    static constexpr float kMass = 1000.0F;
    static constexpr float kSpring = 35000.0F;
    static constexpr float kTravel = 0.3F;
    static constexpr float kRadius = 0.4F;
    // A box of `mass` (1000 kg) on four wheels above a static box floor `groundSize` wide (200 m) whose
    // top is at y = 0.
    Car MakeCar(float mass = kMass, float groundSize = 200.0F)
    {
        Car car;
        Nerin::GameObject& floor = Node("Floor", Vector3f(0, -0.5F, 0));
        car.ground = &Add<BoxCollider>(floor);
        car.ground->SetSize(Vector3f(groundSize, 1, groundSize));
        Nerin::GameObject& chassis = Node("Chassis", Vector3f(0, 0.95F, 0));
        BoxCollider& box = Add<BoxCollider>(chassis);
        box.SetSize(Vector3f(2, 0.5F, 4));
        car.body = &Add<Rigidbody>(chassis);
        car.body->SetMass(mass);
        const Vector3f corners[] = {{-0.8F, -0.3F, 1.4F}, {0.8F, -0.3F, 1.4F}, {-0.8F, -0.3F, -1.4F}, {0.8F, -0.3F, -1.4F}};
        for (const Vector3f& corner : corners)
        {
            Nerin::GameObject& go = Node("Wheel", Vector3f(0, 0.95F, 0) + corner, &chassis);
            WheelCollider& wheel = Add<WheelCollider>(go);
            wheel.SetRadius(kRadius);
            wheel.SetSuspensionDistance(kTravel);
            wheel.SetSuspensionSpring(JointSpring{kSpring, 4500.0F, 0.0F});
            car.wheels.push_back(&wheel);
        }
        return car;
    }
    float ForwardSpeed(const Car& car) { return Kit().GetLinearVelocity(car.body->GetActor()).z; }
};
} // namespace

TEST_F(WheelColliderTest, RadiusAndTravelScaleWithYAndTheMassAndSteerConvert)
{
    WheelCollider& wheel = Wheel("W");
    ASSERT_TRUE(wheel.GetShape());
    EXPECT_EQ(Desc(wheel).type, ShapeType::Wheel);
    EXPECT_EQ(Desc(wheel).materialIndex, 2);
    EXPECT_EQ(Desc(wheel).wheel.wheelFlags, 6u);
    TransformOf(wheel).SetLocalScale(Vector3f(2, 3, 4));
    wheel.SetRadius(0.5F);
    wheel.SetSuspensionDistance(0.2F);
    EXPECT_FLOAT_EQ(Desc(wheel).radius, 1.5F);
    EXPECT_FLOAT_EQ(Desc(wheel).wheel.suspensionTravel, 0.6F);
    EXPECT_FLOAT_EQ(wheel.GetGlobalRadius(), 1.5F);

    wheel.SetMass(0.0F);
    EXPECT_FLOAT_EQ(wheel.GetMass(), 0.00001F);
    EXPECT_NEAR(Desc(wheel).wheel.inverseWheelMass, 100000.0F, 1.0F);

    wheel.SetSteerAngle(30.0F);
    EXPECT_NEAR(wheel.GetSteerAngle(), 30.0F, 1e-4F);
    EXPECT_NEAR(Desc(wheel).wheel.steerAngle, 30.0F / 360.0F * 2.0F * 3.1415927F, 1e-7F);

    // Fields set before construction finished start at their reset values; the curves at the kit's.
    WheelCollider& made = Make<WheelCollider>();
    EXPECT_FLOAT_EQ(made.GetRadius(), 1.0F);
    EXPECT_FLOAT_EQ(made.GetSuspensionDistance(), 0.1F);
    EXPECT_FLOAT_EQ(made.GetMass(), 1.0F);
    EXPECT_FLOAT_EQ(made.GetSuspensionSpring().spring, 1.0F);
    EXPECT_FLOAT_EQ(made.GetForwardFriction().extremumValue, 0.02F);
    EXPECT_FLOAT_EQ(made.GetSidewaysFriction().stiffnessFactor, 1000000.0F);
}

TEST_F(WheelColliderTest, WithoutABodyItLogsAndAnswersZeros)
{
    LogCapture log;
    Nerin::GameObject& go = Node("Lonely");
    WheelCollider& wheel = Add<WheelCollider>(go);
    // Adding a component awakes it more than once: each creation attempt logs once.
    const int added = log.Count("WheelCollider requires an attached Rigidbody to function.");
    EXPECT_GE(added, 1);
    wheel.Create(nullptr);
    EXPECT_EQ(log.Count("WheelCollider requires an attached Rigidbody to function."), added + 1);
    EXPECT_FALSE(wheel.GetShape());
    wheel.SetMotorTorque(100.0F);
    wheel.SetSteerAngle(20.0F);
    EXPECT_FALSE(wheel.IsGrounded());
    EXPECT_EQ(wheel.GetRpm(), 0.0F);
    EXPECT_EQ(wheel.GetSteerAngle(), 0.0F);
    EXPECT_EQ(wheel.GetMotorTorque(), 0.0F);
    WheelHit hit;
    EXPECT_FALSE(wheel.GetGroundHit(hit));
    wheel.SetEnabled(false);
    wheel.SetEnabled(true);
    EXPECT_EQ(log.Count("WheelCollider requires an attached Rigidbody to function."), added + 2);
}

TEST_F(WheelColliderTest, EverySetterWakesASleepingBodyAndARebuildLosesTheInputs)
{
    WheelCollider& wheel = Wheel("S");
    const ActorHandle actor = Kit().GetShapeActor(wheel.GetShape());
    const struct
    {
        const char* what;
        std::function<void()> call;
    } setters[] = {
        {"center", [&] { wheel.SetCenter(Vector3f(0, 0.1F, 0)); }},
        {"radius", [&] { wheel.SetRadius(0.6F); }},
        {"suspension distance", [&] { wheel.SetSuspensionDistance(0.3F); }},
        {"suspension spring", [&] { wheel.SetSuspensionSpring(JointSpring{10, 1, 0}); }},
        {"forward friction", [&] { wheel.SetForwardFriction(WheelFrictionCurve{}); }},
        {"sideways friction", [&] { wheel.SetSidewaysFriction(WheelFrictionCurve{}); }},
        {"mass", [&] { wheel.SetMass(wheel.GetMass() + 1.0F); }},
        {"motor torque", [&] { wheel.SetMotorTorque(10.0F); }},
        {"brake torque", [&] { wheel.SetBrakeTorque(10.0F); }},
        {"steer angle", [&] { wheel.SetSteerAngle(5.0F); }},
    };
    for (const auto& setter : setters)
    {
        SCOPED_TRACE(setter.what);
        Kit().PutToSleep(actor);
        ASSERT_TRUE(Kit().IsSleeping(actor));
        setter.call();
        EXPECT_FALSE(Kit().IsSleeping(actor));
    }
    wheel.SetMotorTorque(100.0F);
    wheel.SetBrakeTorque(50.0F);
    wheel.SetSteerAngle(10.0F);
    EXPECT_FLOAT_EQ(wheel.GetMotorTorque(), 100.0F);
    EXPECT_FLOAT_EQ(wheel.GetBrakeTorque(), 50.0F);
    wheel.SetEnabled(false);
    wheel.SetEnabled(true);
    ASSERT_TRUE(wheel.GetShape());
    EXPECT_EQ(wheel.GetMotorTorque(), 0.0F);
    EXPECT_EQ(wheel.GetBrakeTorque(), 0.0F);
    EXPECT_EQ(wheel.GetSteerAngle(), 0.0F);
}

TEST_F(WheelColliderTest, ACarSettlesAtItsSpringsCompressionDrivesAndBrakes)
{
    Car car = MakeCar();
    for (WheelCollider* wheel : car.wheels)
        ASSERT_TRUE(wheel->GetShape());
    Step(3.0F);
    // Each wheel's compression and the sum of the loads, averaged over half a second of steps.
    const float expected = kMass * kGravity / (4.0F * kSpring);
    std::vector<float> compression(4, 0.0F);
    float load = 0.0F;
    const int samples = 25;
    for (int i = 0; i < samples; ++i)
    {
        Step(0.02F);
        for (size_t w = 0; w < 4; ++w)
        {
            WheelHit hit;
            ASSERT_TRUE(car.wheels[w]->IsGrounded());
            ASSERT_TRUE(car.wheels[w]->GetGroundHit(hit));
            EXPECT_EQ(hit.collider, car.ground);
            EXPECT_NEAR(hit.normal.y, 1.0F, 1e-4F);
            load += hit.force / float(samples);
            WheelContact contact;
            ASSERT_TRUE(Kit().GetWheelContact(car.wheels[w]->GetShape(), contact));
            compression[w] += (kTravel - contact.contactPosition) / float(samples);
        }
    }
    EXPECT_NEAR(load, kMass * kGravity, kMass * kGravity * 0.05F);
    // At rest, the body reads as resting.
    EXPECT_LT(Magnitude(Kit().GetLinearVelocity(car.body->GetActor())), 0.05F);
    for (float c : compression)
        EXPECT_NEAR(c, expected, expected * 0.05F);

    for (WheelCollider* wheel : car.wheels)
        wheel->SetMotorTorque(400.0F);
    Step(2.0F);
    const float driven = ForwardSpeed(car);
    EXPECT_GT(driven, 2.0F);
    WheelCollider& front = *car.wheels[0];
    const double axle = Kit().GetWheelAxleSpeed(front.GetShape());
    EXPECT_GT(axle, 0.0);
    EXPECT_FLOAT_EQ(front.GetRpm(), float(axle / 6.2831855 * 60.0));
    // Rolling: the rim moves with the ground.
    EXPECT_NEAR(axle * kRadius, driven, driven * 0.1);

    for (WheelCollider* wheel : car.wheels)
    {
        wheel->SetMotorTorque(0.0F);
        wheel->SetBrakeTorque(3000.0F);
    }
    Step(3.0F);
    EXPECT_LT(std::fabs(ForwardSpeed(car)), 0.05F);
    EXPECT_NEAR(front.GetRpm(), 0.0F, 1.0F);
}

TEST_F(WheelColliderTest, ALightCarRestsWithinThreeSecondsAtOneHeightOnGroundsOfAnySize)
{
    // The wheels' rays find the ground's top where a body's contacts do, however far its corners lie.
    float restHeight = 0.0F;
    for (float size : {20.0F, 400.0F, 5000.0F, 100000.0F})
    {
        SCOPED_TRACE("ground " + std::to_string(size) + " m");
        Car car = MakeCar(400.0F, size);
        Step(3.0F);
        float highest = -1e9F, lowest = 1e9F, fastest = 0.0F, offTop = 0.0F;
        for (int i = 0; i < 25; ++i)
        {
            Step(0.02F);
            const float y = Kit().GetGlobalPosition(car.body->GetActor()).y;
            highest = std::max(highest, y);
            lowest = std::min(lowest, y);
            fastest = std::max(fastest, std::fabs(Kit().GetLinearVelocity(car.body->GetActor()).y));
            for (WheelCollider* wheel : car.wheels)
            {
                WheelHit hit;
                ASSERT_TRUE(wheel->GetGroundHit(hit));
                ASSERT_EQ(hit.collider, car.ground);
                offTop = std::max(offTop, std::fabs(hit.point.y));
            }
        }
        EXPECT_LT(offTop, 1e-4F);
        EXPECT_LT(fastest, 0.01F);
        EXPECT_LT(highest - lowest, 1e-3F);
        if (restHeight == 0.0F)
            restHeight = highest;
        EXPECT_NEAR(highest, restHeight, 1e-3F);
        TearDown();
        SetUp();
    }
}

TEST_F(WheelColliderTest, TheTireFunctionIsNumpys)
{
    const WheelFrictionCurve curves[] = {{1.0F, 20000.0F, 2.0F, 10000.0F, 1.0F}, {0.4F, 1.0F, 0.8F, 0.5F, 2.0F}, {0.5F, 0.3F, 3.0F, 0.6F, 0.1F}};
    const float slips[] = {0.0F, 0.05F, -0.2F, 0.39F, 0.4F, 0.6F, -0.8F, 1.0F, 1.7F, 2.5F, -9.0F};
    std::ostringstream input;
    input.precision(9);
    for (const WheelFrictionCurve& c : curves)
    {
        input << c.extremumSlip << ' ' << c.extremumValue << ' ' << c.asymptoteSlip << ' ' << c.asymptoteValue << ' ' << c.stiffnessFactor;
        for (float s : slips)
            input << ' ' << s;
        input << '\n';
    }
    const std::string text = input.str();
    const std::vector<uint8_t> output = RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/mesh_wheel_reference.py", "tire",
                                                        std::vector<uint8_t>(text.begin(), text.end()));
    std::istringstream lines(std::string(output.begin(), output.end()));
    for (const WheelFrictionCurve& c : curves)
    {
        TireFunctionDesc function;
        function.extremumSlip = c.extremumSlip;
        function.extremumValue = c.extremumValue;
        function.asymptoteSlip = c.asymptoteSlip;
        function.asymptoteValue = c.asymptoteValue;
        function.stiffnessFactor = c.stiffnessFactor;
        for (float s : slips)
        {
            double expected = 0.0;
            ASSERT_TRUE(lines >> expected);
            EXPECT_NEAR(EvaluateTireFunction(function, s), expected, std::fabs(expected) * 1e-5 + 1e-6) << "slip " << s;
        }
    }
}

TEST_F(WheelColliderTest, StoredLayoutHasNoMaterialNorTriggerAndMatchesPython)
{
    const std::vector<uint8_t> output =
        RunPythonScript(std::string(NERIN_DYNAMICS_TEST_SCRIPTS) + "/mesh_wheel_reference.py", "layouts");
    std::istringstream lines(std::string(output.begin(), output.end()));
    std::string label, order, hex;
    int count = 0;
    while (lines >> label >> order >> hex)
    {
        if (label != "wheel")
            continue;
        SCOPED_TRACE(order);
        ++count;
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        WheelCollider& wheel = Make<WheelCollider>();
        ASSERT_TRUE(ReadAllObjectBytes(wheel, bytes, order == "big"));
        EXPECT_EQ(wheel.GetCenter(), Vector3f(0.5F, -0.25F, 1.0F));
        EXPECT_FLOAT_EQ(wheel.GetRadius(), 0.4F);
        EXPECT_FLOAT_EQ(wheel.GetSuspensionDistance(), 0.3F);
        EXPECT_FLOAT_EQ(wheel.GetSuspensionSpring().spring, 35000.0F);
        EXPECT_FLOAT_EQ(wheel.GetSuspensionSpring().damper, 4500.0F);
        EXPECT_FLOAT_EQ(wheel.GetSuspensionSpring().targetPosition, 0.5F);
        EXPECT_FLOAT_EQ(wheel.GetMass(), 20.0F);
        EXPECT_FLOAT_EQ(wheel.GetForwardFriction().extremumSlip, 0.4F);
        EXPECT_FLOAT_EQ(wheel.GetForwardFriction().stiffnessFactor, 2.0F);
        EXPECT_FLOAT_EQ(wheel.GetSidewaysFriction().extremumValue, 20000.0F);
        EXPECT_FLOAT_EQ(wheel.GetSidewaysFriction().stiffnessFactor, 0.5F);
        EXPECT_FALSE(wheel.GetEnabled());
        EXPECT_EQ(wheel.GetMaterial().GetInstanceID(), 0);
        EXPECT_FALSE(wheel.GetIsTrigger());
        if (order == "little")
        {
            EXPECT_EQ(WriteObjectBytes(wheel), bytes);
        }
    }
    EXPECT_EQ(count, 2);
}
