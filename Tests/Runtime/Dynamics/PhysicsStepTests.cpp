// The physics manager's frame hooks on the real kit: trigger and collision messages reach the right game
// objects in order (every Transform here records what its object receives), poses are written back parent
// first, interpolated and extrapolated poses match numpy and scipy's Slerp, and the zero step of a paused
// game still reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Player/TimeManager.h"
#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/TestGameObject.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace physkit;

namespace
{
class PhysicsStepTest : public PhysicsTest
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

    Nerin::GameObject& Node(const char* name, Nerin::GameObject* parent = nullptr, const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F))
    {
        Nerin::GameObject& go = MakeGameObject(
            {.name = name, .position = position, .parent = parent != nullptr ? &parent->GetComponent<Transform>() : nullptr, .worldPoseStays = true});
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
    BoxCollider& Box(Nerin::GameObject& go, const Vector3f& size)
    {
        BoxCollider& box = Add<BoxCollider>(go);
        box.SetSize(size);
        return box;
    }
    static Transform& TransformOf(Nerin::GameObject& go) { return go.GetComponent<Transform>(); }

    // Receivers and messages of the recorded list as "receiver message other" lines.
    static std::vector<std::string> Lines(const std::string& prefix = "")
    {
        std::vector<std::string> lines;
        for (const ReceivedMessage& m : ReceivedMessages())
            if (m.message.rfind(prefix, 0) == 0)
                lines.push_back(m.receiver + " " + m.message + " " + m.other);
        return lines;
    }

    std::vector<int> m_GameObjects;
};

std::string Words(const Vector3f& v)
{
    char text[128];
    std::snprintf(text, sizeof(text), "%.9g %.9g %.9g", double(v.x), double(v.y), double(v.z));
    return text;
}
std::string Words(const Quaternionf& q)
{
    char text[160];
    std::snprintf(text, sizeof(text), "%.9g %.9g %.9g %.9g", double(q.x), double(q.y), double(q.z), double(q.w));
    return text;
}

// q and -q are one rotation.
void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected, float tolerance)
{
    const float dot = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    const float sign = dot < 0.0F ? -1.0F : 1.0F;
    EXPECT_NEAR(actual.x, sign * expected.x, tolerance) << Words(actual) << " vs " << Words(expected);
    EXPECT_NEAR(actual.y, sign * expected.y, tolerance) << Words(actual) << " vs " << Words(expected);
    EXPECT_NEAR(actual.z, sign * expected.z, tolerance) << Words(actual) << " vs " << Words(expected);
    EXPECT_NEAR(actual.w, sign * expected.w, tolerance) << Words(actual) << " vs " << Words(expected);
}

const char* const kPoseOracle = R"PY(
import sys
import numpy as np
from scipy.spatial.transform import Rotation, Slerp
for line in sys.stdin:
    w = line.split()
    if not w:
        continue
    kind, v = w[0], [float(x) for x in w[1:]]
    if kind == "interpolate":
        p0, q0, p1, q1, t = np.array(v[0:3]), v[3:7], np.array(v[7:10]), v[10:14], v[14]
        p = p1 * t + p0 * (1 - t)
        q = Slerp([0, 1], Rotation.from_quat([q0, q1]))([t]).as_quat()[0]
    else:
        p1, q1, vel, omega, e = np.array(v[0:3]), v[3:7], np.array(v[7:10]), np.array(v[10:13]), v[13]
        p = p1 + vel * e
        q = (Rotation.from_rotvec(omega * e) * Rotation.from_quat(q1)).as_quat()
    print(" ".join("%.9g" % x for x in list(p) + list(q)))
)PY";
} // namespace

// ---------------------------------------------------------------------------------------------------
// Messages.

TEST_F(PhysicsStepTest, TriggerMessagesReachTheTriggerTheOtherAndTheirBodies)
{
    struct Case
    {
        const char* name;
        // Builds the scene out of reach; the object moved into the zone is returned.
        Nerin::GameObject& (*build)(PhysicsStepTest&);
        std::vector<std::string> entered;
    };
    const Case cases[] = {
        {"a collider whose body is on its parent: the parent hears it, the collider's object does not",
         [](PhysicsStepTest& self) -> Nerin::GameObject& {
             self.Box(self.Node("Zone"), Vector3f(2.0F, 2.0F, 2.0F)).SetIsTrigger(true);
             Nerin::GameObject& cart = self.Node("Cart", nullptr, Vector3f(0.0F, 10.0F, 0.0F));
             self.Add<Rigidbody>(cart).SetUseGravity(false);
             self.Box(self.Node("Wheel", &cart, Vector3f(0.5F, 10.0F, 0.0F)), Vector3f(0.5F, 0.5F, 0.5F));
             return cart;
         },
         {"Zone OnTriggerEnter Wheel", "Cart OnTriggerEnter Zone"}},
        {"a trigger below its body: the trigger, the other and the trigger's body hear it",
         [](PhysicsStepTest& self) -> Nerin::GameObject& {
             self.Box(self.Node("Ground"), Vector3f(4.0F, 1.0F, 4.0F));
             Nerin::GameObject& car = self.Node("Car", nullptr, Vector3f(0.0F, 10.0F, 0.0F));
             self.Add<Rigidbody>(car).SetUseGravity(false);
             SphereCollider& sensor = self.Add<SphereCollider>(self.Node("Sensor", &car, Vector3f(0.0F, 9.5F, 0.0F)));
             sensor.SetRadius(0.5F);
             sensor.SetIsTrigger(true);
             return car;
         },
         {"Sensor OnTriggerEnter Ground", "Ground OnTriggerEnter Sensor", "Car OnTriggerEnter Ground"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Nerin::GameObject& mover = c.build(*this);
        manager->PhysicsFixedUpdate();
        ReceivedMessages().clear();
        TransformOf(mover).SetPosition(Vector3f(0.0F, 0.5F, 0.0F));
        manager->PhysicsFixedUpdate();
        EXPECT_EQ(Lines("OnTrigger"), c.entered);
        for (const ReceivedMessage& m : ReceivedMessages())
            EXPECT_TRUE(m.immediateDestructionRefused) << m.receiver << " " << m.message;
        EXPECT_FALSE(GetDisableImmediateDestruction());

        // The same receivers hear the stay, then the exit.
        for (const char* phase : {"Stay", "Exit"})
        {
            if (std::string(phase) == "Exit")
                TransformOf(mover).SetPosition(Vector3f(0.0F, 20.0F, 0.0F));
            ReceivedMessages().clear();
            manager->PhysicsFixedUpdate();
            std::vector<std::string> expected;
            for (std::string line : c.entered)
                expected.push_back(line.replace(line.find("Enter"), 5, phase));
            EXPECT_EQ(Lines("OnTrigger"), expected) << phase;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsStepTest, BodyOnStaticFloorSendsCollisionMessagesToBothSidesActorZeroFirst)
{
    struct Case
    {
        const char* name;
        bool floorFirst;
        // The body's supported messages: 1 a handler of continued touch, 2 only of start and end.
        int supported;
        bool stays;
    };
    const Case cases[] = {
        {"floor made first, enter and exit handlers only", true, 2, false},
        {"body made first, a stay handler", false, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto floor = [&]() -> BoxCollider& { return Box(Node("Floor", nullptr, Vector3f(0.0F, -0.5F, 0.0F)), Vector3f(10.0F, 1.0F, 10.0F)); };
        BoxCollider* floorBox = c.floorFirst ? &floor() : nullptr;
        Nerin::GameObject& crate = Node("Crate", nullptr, Vector3f(0.0F, 1.0F, 0.0F));
        Rigidbody& body = Add<Rigidbody>(crate);
        Box(crate, Vector3f(1.0F, 1.0F, 1.0F));
        if (floorBox == nullptr)
            floorBox = &floor();
        // As a script with those handlers would make it.
        body.SupportedMessagesDidChange(c.supported);

        const bool bodyIsActorZero = body.GetActor().value < Kit().GetShapeActor(floorBox->GetShape()).value;
        const std::string first = bodyIsActorZero ? "Crate" : "Floor";
        const std::string second = bodyIsActorZero ? "Floor" : "Crate";
        int steps = 0;
        // The crate's velocity as the landing step began.
        Vector3f approach;
        while (Lines("OnCollisionEnter").empty() && ++steps < 100)
        {
            approach = body.GetVelocity();
            manager->PhysicsFixedUpdate();
        }
        ASSERT_EQ(Lines("OnCollisionEnter"), (std::vector<std::string>{first + " OnCollisionEnter " + second,
                                                                        second + " OnCollisionEnter " + first}));
        const std::vector<ReceivedMessage> enter = ReceivedMessages();
        EXPECT_FALSE(enter[0].flipped);
        EXPECT_TRUE(enter[1].flipped);
        // Side 0's velocity minus side 1's: the falling body's own velocity as it came down (after a
        // 0.5 m fall), not what the contact left of it, negated when it is side 1.
        EXPECT_LT(approach.y, -2.5F);
        EXPECT_LT(std::fabs(body.GetVelocity().y), 0.5F * std::fabs(approach.y));
        const Vector3f expected = bodyIsActorZero ? approach : -approach;
        EXPECT_NEAR(enter[0].relativeVelocity.y, expected.y, 1e-5F);
        EXPECT_NEAR(enter[1].relativeVelocity.y, expected.y, 1e-5F);
        for (const ReceivedMessage& m : enter)
            EXPECT_TRUE(m.immediateDestructionRefused);

        ReceivedMessages().clear();
        for (int i = 0; i < 10; ++i)
            manager->PhysicsFixedUpdate();
        EXPECT_EQ(!Lines("OnCollisionStay").empty(), c.stays);
        EXPECT_TRUE(Lines("OnCollisionExit").empty());
        // Without a navigation obstacle no body hears of its velocity.
        EXPECT_TRUE(Lines("OnDidVelocityChange").empty());

        // Lifted off: the end of touch, to both sides again.
        ReceivedMessages().clear();
        TransformOf(crate).SetPosition(Vector3f(0.0F, 5.0F, 0.0F));
        manager->PhysicsFixedUpdate();
        EXPECT_EQ(Lines("OnCollisionExit"), (std::vector<std::string>{first + " OnCollisionExit " + second,
                                                                       second + " OnCollisionExit " + first}));
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsStepTest, ReportWithStartAndEndDeliversEnterBeforeExit)
{
    Nerin::GameObject& a = Node("A");
    Rigidbody& body = Add<Rigidbody>(a);
    BoxCollider& boxA = Box(a, Vector3f(1.0F, 1.0F, 1.0F));
    BoxCollider& boxB = Box(Node("B", nullptr, Vector3f(0.0F, -5.0F, 0.0F)), Vector3f(1.0F, 1.0F, 1.0F));
    Collision record;
    record.events = kContactStartTouch | kContactEndTouch;
    record.rigidbodies[0] = &body;
    record.colliders[0] = &boxA;
    record.colliders[1] = &boxB;
    manager->GetRecordedCollisions().push_back(record);
    manager->ProcessRecordedReports();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"A OnCollisionEnter B", "B OnCollisionEnter A", "A OnCollisionExit B", "B OnCollisionExit A"}));
    EXPECT_TRUE(manager->GetRecordedCollisions().empty());
}

TEST_F(PhysicsStepTest, PausedGameStepsByZeroAndStillReports)
{
    Box(Node("Zone"), Vector3f(2.0F, 2.0F, 2.0F)).SetIsTrigger(true);
    Nerin::GameObject& ball = Node("Ball", nullptr, Vector3f(0.0F, 10.0F, 0.0F));
    Add<Rigidbody>(ball);
    Add<SphereCollider>(ball).SetRadius(0.25F);
    manager->PhysicsRefreshWhenPaused();
    EXPECT_TRUE(Lines().empty());
    TransformOf(ball).SetPosition(Vector3f(0.0F, 0.5F, 0.0F));
    manager->PhysicsRefreshWhenPaused();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Zone OnTriggerEnter Ball", "Ball OnTriggerEnter Zone"}));
    // Nothing moved: gravity had no time to act.
    EXPECT_EQ(TransformOf(ball).GetPosition().y, 0.5F);
    EXPECT_EQ(ball.GetComponent<Rigidbody>().GetVelocity().y, 0.0F);
}

// ---------------------------------------------------------------------------------------------------
// Poses.

TEST_F(PhysicsStepTest, ChildBodyIsWrittenAfterItsParent)
{
    // Made child first, so that list order alone would write it first.
    Nerin::GameObject& parent = Node("Parent", nullptr, Vector3f(0.0F, 10.0F, 0.0F));
    Nerin::GameObject& child = Node("Child", &parent, Vector3f(2.0F, 10.0F, 0.0F));
    Rigidbody& childBody = Add<Rigidbody>(child);
    Rigidbody& parentBody = Add<Rigidbody>(parent);
    childBody.SetUseGravity(false);
    childBody.SetVelocity(Vector3f(1.0F, 0.0F, 0.0F));
    parentBody.SetVelocity(Vector3f(0.0F, 0.0F, -3.0F));
    for (int i = 0; i < 5; ++i)
        manager->PhysicsFixedUpdate();
    const Vector3f childPosition = TransformOf(child).GetPosition();
    const Vector3f simulated = childBody.GetPosition();
    EXPECT_NEAR(childPosition.x, simulated.x, 1e-4F);
    EXPECT_NEAR(childPosition.y, simulated.y, 1e-4F);
    EXPECT_NEAR(childPosition.z, simulated.z, 1e-4F);
    EXPECT_NEAR(simulated.z, 0.0F, 1e-4F);
    EXPECT_NEAR(TransformOf(parent).GetPosition().z, parentBody.GetPosition().z, 1e-4F);
    EXPECT_LT(parentBody.GetPosition().z, -0.2F);
}

// While the step writes a falling parent's pose, a child body the step did not move (asleep, or kinematic)
// hears its Transform move and follows it in the kit; the falling child is placed where it simulated.
TEST_F(PhysicsStepTest, ChildBodiesTheStepDidNotMoveFollowTheirWrittenParent)
{
    Nerin::GameObject& parent = Node("Parent", nullptr, Vector3f(0.0F, 10.0F, 0.0F));
    Rigidbody& parentBody = Add<Rigidbody>(parent);
    Nerin::GameObject& asleep = Node("Asleep", &parent, Vector3f(2.0F, 10.0F, 0.0F));
    Rigidbody& asleepBody = Add<Rigidbody>(asleep);
    asleepBody.SetUseGravity(false);
    Nerin::GameObject& kinematic = Node("Kinematic", &parent, Vector3f(-2.0F, 10.0F, 0.0F));
    Rigidbody& kinematicBody = Add<Rigidbody>(kinematic);
    kinematicBody.SetIsKinematic(true);
    Nerin::GameObject& falling = Node("Falling", &parent, Vector3f(0.0F, 10.0F, 2.0F));
    Rigidbody& fallingBody = Add<Rigidbody>(falling);
    fallingBody.SetVelocity(Vector3f(0.0F, 0.0F, 1.0F));
    for (int i = 0; i < 10; ++i)
    {
        asleepBody.Sleep();
        manager->PhysicsFixedUpdate();
    }
    EXPECT_LT(parentBody.GetPosition().y, 9.9F);
    const struct
    {
        const char* name;
        Nerin::GameObject& go;
        Rigidbody& body;
    } children[] = {{"asleep", asleep, asleepBody}, {"kinematic", kinematic, kinematicBody}, {"falling", falling, fallingBody}};
    for (const auto& child : children)
    {
        const Vector3f placed = TransformOf(child.go).GetPosition();
        const Vector3f simulated = child.body.GetPosition();
        EXPECT_NEAR(placed.x, simulated.x, 1e-4F) << child.name;
        EXPECT_NEAR(placed.y, simulated.y, 1e-4F) << child.name;
        EXPECT_NEAR(placed.z, simulated.z, 1e-4F) << child.name;
        EXPECT_LT(placed.y, 9.9F) << child.name;
    }
    EXPECT_GT(TransformOf(falling).GetPosition().z, 2.1F);
}

// A kinematic body is not simulated: the pose the step writes to its Transform comes back to the kit as
// its target, and it is not written again.
TEST_F(PhysicsStepTest, AKinematicBodyWrittenBackTakesItsPoseAsItsTarget)
{
    Nerin::GameObject& go = Node("Kinematic", nullptr, Vector3f(1.0F, 2.0F, 3.0F));
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetIsKinematic(true);
    ASSERT_FALSE(body.GetKinematicTargetFlag());
    manager->PhysicsFixedUpdate();
    EXPECT_TRUE(body.GetKinematicTargetFlag());
    const Vector3f position = body.GetPosition();
    EXPECT_NEAR(position.x, 1.0F, 1e-5F);
    EXPECT_NEAR(position.y, 2.0F, 1e-5F);
    EXPECT_NEAR(position.z, 3.0F, 1e-5F);
}

TEST_F(PhysicsStepTest, HierarchySeventyDeepLogsTheErrorAndSortsAtSixtyThree)
{
    Nerin::GameObject* parent = nullptr;
    for (int i = 0; i < 70; ++i)
        parent = &Node("Link", parent);
    LogCapture log;
    Rigidbody& body = Add<Rigidbody>(*parent);
    EXPECT_TRUE(log.Contains("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"));
    bool found = false;
    for (ListNode<Rigidbody>* node = manager->GetDepthList(63).begin(); node != manager->GetDepthList(63).end(); node = node->GetNext())
        found = found || node->GetData() == &body;
    EXPECT_TRUE(found);
    // Written with the deepest bodies.
    manager->PhysicsFixedUpdate();
    EXPECT_LT(TransformOf(*parent).GetPosition().y, 0.0F);
}

TEST_F(PhysicsStepTest, InterpolatedAndExtrapolatedPosesMatchNumpyAndScipy)
{
    TimeManager& time = GetTimeManager();
    Nerin::GameObject& smooth = Node("Smooth", nullptr, Vector3f(0.0F, 5.0F, 0.0F));
    Nerin::GameObject& ahead = Node("Ahead", nullptr, Vector3f(5.0F, 5.0F, 0.0F));
    Rigidbody& smoothBody = Add<Rigidbody>(smooth);
    Rigidbody& aheadBody = Add<Rigidbody>(ahead);
    Box(smooth, Vector3f(1.0F, 1.0F, 1.0F));
    Box(ahead, Vector3f(1.0F, 1.0F, 1.0F));
    smoothBody.SetInterpolation(1);
    aheadBody.SetInterpolation(2);
    for (Rigidbody* body : {&smoothBody, &aheadBody})
    {
        body->SetAngularDrag(0.0F);
        body->SetVelocity(Vector3f(1.0F, 2.0F, -0.5F));
        // A large turn per step, so that the slerp is far from a straight blend.
        body->SetMaxAngularVelocity(100.0F);
        body->SetAngularVelocity(Vector3f(8.0F, -14.0F, 4.0F));
    }
    time.SetFixedDeltaTime(0.05F);
    time.SetTime(0.0);
    while (time.StepFixedTime())
        manager->PhysicsFixedUpdate();

    struct Frame
    {
        double time;
        Vector3f before[2];
        Quaternionf beforeRotation[2];
        Vector3f after[2], velocity[2], omega[2];
        Quaternionf afterRotation[2];
        float t, elapsed;
        Vector3f written[2];
        Quaternionf writtenRotation[2];
    };
    std::vector<Frame> frames;
    Rigidbody* bodies[2] = {&smoothBody, &aheadBody};
    Nerin::GameObject* objects[2] = {&smooth, &ahead};
    // Frame times: exactly on a step (t = 0), within the same step, then within later steps. The poses
    // before the last step taken are the interpolation's starting poses.
    Vector3f before[2];
    Quaternionf beforeRotation[2];
    for (double at : {double(0.05F), 0.0625, 0.14, 0.199})
    {
        Frame frame;
        frame.time = at;
        time.SetTime(at);
        manager->PhysicsResetInterpolatedTransformPosition();
        while (time.StepFixedTime())
        {
            for (int b = 0; b < 2; ++b)
            {
                before[b] = bodies[b]->GetPosition();
                beforeRotation[b] = bodies[b]->GetRotation();
            }
            manager->PhysicsFixedUpdate();
        }
        for (int b = 0; b < 2; ++b)
        {
            frame.before[b] = before[b];
            frame.beforeRotation[b] = beforeRotation[b];
        }
        for (int b = 0; b < 2; ++b)
        {
            frame.after[b] = bodies[b]->GetPosition();
            frame.afterRotation[b] = bodies[b]->GetRotation();
            frame.velocity[b] = bodies[b]->GetVelocity();
            frame.omega[b] = bodies[b]->GetAngularVelocity();
        }
        frame.elapsed = float(time.GetCurTime()) - float(time.GetFixedTime());
        frame.t = std::clamp(frame.elapsed / time.GetFixedDeltaTime(), 0.0F, 1.0F);
        manager->PhysicsDynamicUpdate();
        for (int b = 0; b < 2; ++b)
            TransformOf(*objects[b]).GetPositionAndRotation(frame.written[b], frame.writtenRotation[b]);
        frames.push_back(frame);
    }
    EXPECT_EQ(frames[0].t, 0.0F);

    std::ostringstream input;
    for (const Frame& f : frames)
    {
        input << "interpolate " << Words(f.before[0]) << " " << Words(f.beforeRotation[0]) << " " << Words(f.after[0]) << " "
              << Words(f.afterRotation[0]) << " " << f.t << "\n";
        input << "extrapolate " << Words(f.after[1]) << " " << Words(f.afterRotation[1]) << " " << Words(f.velocity[1]) << " "
              << Words(f.omega[1]) << " " << f.elapsed << "\n";
    }
    PythonScriptRun run;
    run.Write("oracle.py", kPoseOracle);
    const std::string text = input.str();
    ASSERT_TRUE(run.Run(run.Path("oracle.py"), "", std::vector<uint8_t>(text.begin(), text.end())));
    std::istringstream output(run.OutputText());
    for (const Frame& f : frames)
        for (int b = 0; b < 2; ++b)
        {
            SCOPED_TRACE(std::string(b == 0 ? "interpolated" : "extrapolated") + " at " + std::to_string(f.time));
            Vector3f p;
            Quaternionf q;
            output >> p.x >> p.y >> p.z >> q.x >> q.y >> q.z >> q.w;
            ASSERT_TRUE(output);
            EXPECT_NEAR(f.written[b].x, p.x, 1e-4F);
            EXPECT_NEAR(f.written[b].y, p.y, 1e-4F);
            EXPECT_NEAR(f.written[b].z, p.z, 1e-4F);
            ExpectSameRotation(f.writtenRotation[b], q, 2e-5F);
        }
    // t = 0 just after a step: the pose before that step.
    EXPECT_NEAR(frames[0].written[0].y, frames[0].before[0].y, 1e-5F);
}

TEST_F(PhysicsStepTest, TeleportedBodyIsNotInterpolatedUntilTheNextStep)
{
    TimeManager& time = GetTimeManager();
    Nerin::GameObject& go = Node("Mover", nullptr, Vector3f(0.0F, 5.0F, 0.0F));
    Rigidbody& body = Add<Rigidbody>(go);
    body.SetInterpolation(1);
    time.SetTime(0.0);
    while (time.StepFixedTime())
        manager->PhysicsFixedUpdate();
    time.SetTime(0.03);
    while (time.StepFixedTime())
        manager->PhysicsFixedUpdate();
    const Vector3f stepped = TransformOf(go).GetPosition();
    body.SetPosition(Vector3f(7.0F, 1.0F, 0.0F));
    manager->PhysicsDynamicUpdate();
    EXPECT_EQ(TransformOf(go).GetPosition().x, stepped.x);
    EXPECT_EQ(TransformOf(go).GetPosition().y, stepped.y);
    // The next step takes it up again.
    time.SetTime(0.05);
    while (time.StepFixedTime())
        manager->PhysicsFixedUpdate();
    time.SetTime(0.055);
    manager->PhysicsDynamicUpdate();
    EXPECT_NEAR(TransformOf(go).GetPosition().x, 7.0F, 1e-4F);
}

TEST_F(PhysicsStepTest, ColliderHandlersAreMutedOnlyWhilePosesAreWritten)
{
    MessageHandler& handler = Nerin::GetMessageHandler();
    const int message = kTransformChanged.messageID;
    for (int classID : {ClassID(BoxCollider), ClassID(SphereCollider)})
        EXPECT_TRUE(handler.HasMessageCallback(message, classID));
    manager->SetTransformMessageEnabled(false);
    EXPECT_FALSE(manager->GetTransformMessageEnabled());
    for (int classID : {ClassID(BoxCollider), ClassID(SphereCollider)})
        EXPECT_FALSE(handler.HasMessageCallback(message, classID));
    EXPECT_TRUE(handler.HasMessageCallback(message, ClassID(Rigidbody)));
    manager->SetTransformMessageEnabled(true);
    for (int classID : {ClassID(BoxCollider), ClassID(SphereCollider)})
        EXPECT_TRUE(handler.HasMessageCallback(message, classID));

    // A step leaves them on, and a moved body's collider follows its Transform again.
    Nerin::GameObject& go = Node("Body", nullptr, Vector3f(0.0F, 5.0F, 0.0F));
    Add<Rigidbody>(go);
    Box(go, Vector3f(1.0F, 1.0F, 1.0F));
    manager->PhysicsFixedUpdate();
    manager->PhysicsDynamicUpdate();
    EXPECT_TRUE(handler.HasMessageCallback(message, ClassID(BoxCollider)));
    EXPECT_TRUE(handler.HasMessageCallback(message, ClassID(Rigidbody)));
    EXPECT_TRUE(manager->GetTransformMessageEnabled());
}
