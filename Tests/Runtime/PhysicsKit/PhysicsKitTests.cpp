// The physics kit against Bullet itself and against plain geometry: free fall, a scene built with raw
// Bullet calls, friction on an incline, the force modes, rays, overlaps and sweeps (numpy's answers),
// contact and trigger reports, group filtering, sleep, and stale handles.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <btBulletDynamicsCommon.h>

#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Tests/Runtime/PhysicsKit/KitBoxScene.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace physkit;

namespace
{
using KitTest = kittest::KitBoxSceneTest;

// What the scene's steps' events said, read after each step.
struct RecordedEvents
{
    std::vector<uint32_t> contactEvents;
    std::vector<uint32_t> triggerEvents;
    std::set<std::pair<uint32_t, uint32_t>> pointShapes;
    Vector3f lastForce = Vector3f(0.0F, 0.0F, 0.0F);
    void Step(PhysicsKit& kit, SceneHandle scene, float seconds = 0.02F)
    {
        kit.Simulate(scene, seconds);
        const SceneEvents events = kit.GetSceneEvents(scene);
        for (size_t i = 0; i < events.pairCount; ++i)
        {
            const ContactPair& pair = events.pairs[i];
            contactEvents.push_back(pair.events);
            lastForce = pair.sumNormalForce;
            for (uint32_t p = pair.firstPoint; p < pair.firstPoint + pair.pointCount; ++p)
                pointShapes.insert({events.points[p].shapes[0].value, events.points[p].shapes[1].value});
        }
        for (size_t i = 0; i < events.triggerCount; ++i)
            triggerEvents.push_back(events.triggers[i].events);
    }
};
} // namespace

TEST_F(KitTest, FreeFallFollowsTheSemiImplicitStep)
{
    BodyDesc body;
    body.mass = 2.0F;
    body.massSpaceInertia = Vector3f(1.0F, 1.0F, 1.0F);
    body.angularDamping = 0.0F;
    ActorDesc desc;
    desc.body = &body;
    desc.position = Vector3f(0.0F, 100.0F, 0.0F);
    ActorHandle actor = kit->CreateActor(scene, desc);
    const float dt = 0.02F;
    for (int n = 1; n <= 50; ++n)
    {
        kit->Simulate(scene, dt);
        const double expected = 100.0 - 9.81 * dt * dt * n * (n + 1) / 2.0;
        ASSERT_NEAR(kit->GetGlobalPosition(actor).y, expected, 2e-4) << "step " << n;
    }
    EXPECT_NEAR(kit->GetLinearVelocity(actor).y, -9.81F * dt * 50, 1e-4);
}

TEST_F(KitTest, SceneMatchesTheSameSceneBuiltWithBullet)
{
    // The kit's scene: a tilted box dropped on a static slab, default material (friction 0.5, no bounce);
    // the box's count of 6 is Bullet's own default of 10 iterations.
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), 0.3F);
    Box(Vector3f(0.0F, -0.5F, 0.0F), Vector3f(5.0F, 0.5F, 5.0F), false);
    BodyDesc body;
    body.mass = 1.0F;
    body.solverIterationCount = 6;
    ActorDesc desc;
    desc.body = &body;
    desc.position = Vector3f(0.0F, 2.0F, 0.0F);
    desc.rotation = tilt;
    ActorHandle actor = kit->CreateActor(scene, desc);
    ShapeDesc shape;
    shape.halfExtents = Vector3f(0.5F, 0.5F, 0.5F);
    kit->CreateShape(actor, shape);
    kit->UpdateMassFromShapes(actor, 0.0F, 1.0F);

    // The same with raw Bullet calls: each body has one shape at its centre of mass, which the kit's
    // body collides through directly, as here.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81F, 0));
    world.getSolverInfo().m_restitutionVelocityThreshold = 2.0F;
    btBoxShape groundBox(btVector3(5, 0.5F, 5));
    groundBox.setMargin(0.01F);
    btRigidBody groundBody(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundBox));
    groundBody.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5F, 0)));
    btBoxShape box(btVector3(0.5F, 0.5F, 0.5F));
    box.setMargin(0.01F);
    btVector3 inertia;
    box.calculateLocalInertia(1.0F, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1.0F, nullptr, &box, inertia);
    info.m_linearDamping = 0.0F;
    info.m_angularDamping = 0.05F;
    btRigidBody raw(info);
    raw.setWorldTransform(btTransform(btQuaternion(tilt.x, tilt.y, tilt.z, tilt.w), btVector3(0, 2, 0)));
    raw.setSleepingThresholds(0.15F, 0.14F);
    // Bullet multiplies the two frictions; sqrt(0.5) each gives the kit's averaged 0.5.
    raw.setFriction(std::sqrt(0.5F));
    groundBody.setFriction(std::sqrt(0.5F));
    world.addRigidBody(&groundBody);
    world.addRigidBody(&raw);

    for (int step = 0; step < 120; ++step)
    {
        kit->Simulate(scene, 0.02F);
        world.stepSimulation(0.02F, 0);
        const btVector3 p = raw.getWorldTransform().getOrigin();
        const btQuaternion q = raw.getWorldTransform().getRotation();
        const Vector3f kp = kit->GetGlobalPosition(actor);
        const Quaternionf kq = kit->GetGlobalRotation(actor);
        ASSERT_NEAR(kp.x, p.x(), 1e-4) << "step " << step;
        ASSERT_NEAR(kp.y, p.y(), 1e-4) << "step " << step;
        ASSERT_NEAR(std::fabs(Dot(kq, Quaternionf(q.x(), q.y(), q.z(), q.w()))), 1.0F, 1e-5) << "step " << step;
    }
    EXPECT_NEAR(kit->GetGlobalPosition(actor).y, 0.5F, 0.02F);
    world.removeRigidBody(&raw);
    world.removeRigidBody(&groundBody);
}

TEST_F(KitTest, BoxHoldsOrSlidesOnAnInclineByItsFriction)
{
    struct Case
    {
        float friction;
        float degrees;
        bool slides;
    };
    const Case cases[] = {{0.5F, 15.0F, false}, {0.5F, 22.0F, false}, {0.5F, 35.0F, true}, {0.2F, 15.0F, true}, {0.8F, 35.0F, false}};
    for (const Case& c : cases)
    {
        SceneDesc desc;
        desc.gravity = Vector3f(0.0F, -9.81F, 0.0F);
        desc.fixedTimestep = false;
        SceneHandle incline = kit->CreateScene(desc);
        std::swap(scene, incline);
        MaterialDesc material;
        material.dynamicFriction = material.staticFriction = c.friction;
        const uint16_t index = kit->GetMaterialIndex(kit->CreateMaterial(scene, material));
        const float angle = c.degrees / 360.0F * 2.0F * 3.1415927F;
        const Quaternionf slope = AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), angle);
        Box(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(20.0F, 0.5F, 5.0F), false, index, slope);
        const Vector3f up = slope * Vector3f(0.0F, 1.0F, 0.0F);
        const Vector3f start = up * 1.0F;
        ActorHandle box = Box(start, Vector3f(0.5F, 0.5F, 0.5F), true, index, slope);
        for (int step = 0; step < 100; ++step)
            kit->Simulate(scene, 0.01F);
        const float moved = Magnitude(kit->GetGlobalPosition(box) - start);
        if (c.slides)
            EXPECT_GT(moved, 0.2F) << "friction " << c.friction << " at " << c.degrees << " degrees";
        else
            EXPECT_LT(moved, 0.05F) << "friction " << c.friction << " at " << c.degrees << " degrees";
        std::swap(scene, incline);
        kit->ReleaseScene(incline);
    }
}

TEST_F(KitTest, ForceModesChangeVelocityAsTheirMeaningSays)
{
    kit->SetGravity(scene, Vector3f(0.0F, 0.0F, 0.0F));
    const float dt = 0.02F;
    const float mass = 4.0F;
    struct Case
    {
        int mode;
        float expected; // velocity after one step from 10 along x
    };
    const Case cases[] = {{kForce, 10.0F * dt / mass}, {kImpulse, 10.0F / mass}, {kVelocityChange, 10.0F}, {kAcceleration, 10.0F * dt}};
    for (const Case& c : cases)
    {
        BodyDesc body;
        body.mass = mass;
        body.massSpaceInertia = Vector3f(1.0F, 1.0F, 1.0F);
        ActorDesc desc;
        desc.body = &body;
        ActorHandle actor = kit->CreateActor(scene, desc);
        kit->AddForce(actor, Vector3f(10.0F, 0.0F, 0.0F), c.mode, true);
        kit->AddTorque(actor, Vector3f(0.0F, 10.0F, 0.0F), c.mode, true);
        kit->Simulate(scene, dt);
        EXPECT_NEAR(kit->GetLinearVelocity(actor).x, c.expected, 1e-5) << "mode " << c.mode;
        // Unit inertia: the torque forms act on the angular velocity the same way, mass aside.
        const float angular = c.mode == kForce ? 10.0F * dt : c.mode == kImpulse ? 10.0F : c.mode == kVelocityChange ? 10.0F : 10.0F * dt;
        EXPECT_NEAR(kit->GetAngularVelocity(actor).y, std::min(angular, 7.0F), 1e-4) << "mode " << c.mode;
        kit->ReleaseActor(actor);
    }
}

TEST_F(KitTest, FrozenAxesAndKinematicBodiesIgnoreForces)
{
    kit->SetGravity(scene, Vector3f(0.0F, 0.0F, 0.0F));
    ActorHandle frozen = Box(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    kit->SetBodyFlags(frozen, kit->GetBodyFlags(frozen) | kBodyFrozenPosX);
    ActorHandle kinematic = Box(Vector3f(5.0F, 0.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    kit->SetBodyFlags(kinematic, kit->GetBodyFlags(kinematic) | kBodyKinematic);
    kit->AddForce(frozen, Vector3f(1.0F, 1.0F, 0.0F), kVelocityChange, true);
    kit->AddForce(kinematic, Vector3f(1.0F, 1.0F, 0.0F), kVelocityChange, true);
    kit->Simulate(scene, 0.1F);
    EXPECT_FLOAT_EQ(kit->GetLinearVelocity(frozen).x, 0.0F);
    EXPECT_FLOAT_EQ(kit->GetLinearVelocity(frozen).y, 1.0F);
    EXPECT_FLOAT_EQ(kit->GetGlobalPosition(kinematic).y, 0.0F);
    // A kinematic target is reached by the next step.
    kit->MoveGlobalPosition(kinematic, Vector3f(5.0F, 2.0F, 0.0F));
    EXPECT_FLOAT_EQ(kit->GetGlobalPosition(kinematic).y, 0.0F);
    kit->Simulate(scene, 0.1F);
    EXPECT_NEAR(kit->GetGlobalPosition(kinematic).y, 2.0F, 1e-5);
}

TEST_F(KitTest, QueriesHitWhereTheGeometrySays)
{
    const std::string sceneText = "box far 0 0 10 1 1 1\nbox slab 0 -5 0 2 0.5 2\nsphere ball 5 0 0 1\n";
    Box(Vector3f(0.0F, 0.0F, 10.0F), Vector3f(1.0F, 1.0F, 1.0F), false);
    Box(Vector3f(0.0F, -5.0F, 0.0F), Vector3f(2.0F, 0.5F, 2.0F), false);
    ActorDesc ballDesc;
    ballDesc.position = Vector3f(5.0F, 0.0F, 0.0F);
    ActorHandle ball = kit->CreateActor(scene, ballDesc);
    ShapeDesc sphere;
    sphere.type = ShapeType::Sphere;
    sphere.radius = 1.0F;
    kit->CreateShape(ball, sphere);
    std::map<uint32_t, std::string> names;
    for (ActorHandle actor : kit->GetActors(scene))
    {
        const Vector3f p = kit->GetGlobalPosition(actor);
        names[kit->GetShapes(actor)[0].value] = p.z > 5.0F ? "far" : p.x > 2.0F ? "ball" : "slab";
    }

    struct Ray
    {
        Vector3f origin, direction;
        float distance;
    };
    const Ray rays[] = {
        {{0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 1.0F}, 100.0F},
        {{0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 1.0F}, 1e20F}, // far beyond what Bullet resolves unclipped
        {{0.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 1.0F}, 8.0F},
        {{0.0F, 0.0F, 0.0F}, {1.0F, 0.1F, 0.0F}, INFINITY},
        {{0.3F, 0.0F, -0.2F}, {0.1F, -1.0F, 0.05F}, 50.0F},
        {{-20.0F, 0.3F, 0.0F}, {1.0F, 0.0F, 0.0F}, 100.0F},
        {{0.0F, 3.0F, 0.0F}, {0.0F, 1.0F, 0.0F}, 100.0F},
    };
    struct Probe
    {
        Vector3f center;
        float radius;
    };
    const Probe overlaps[] = {{{0.0F, 0.0F, 8.5F}, 0.6F}, {{0.0F, 0.0F, 8.5F}, 0.4F}, {{3.5F, -4.0F, 0.0F}, 1.0F}, {{3.2F, -3.0F, 0.0F}, 2.0F}};
    struct Sweep
    {
        Vector3f center;
        float radius;
        Vector3f direction;
        float distance;
    };
    const Sweep sweeps[] = {{{0.0F, 0.0F, 0.0F}, 0.5F, {0.0F, 0.0F, 1.0F}, 20.0F},
                            {{0.0F, 0.0F, 0.0F}, 0.5F, {1.0F, 0.0F, 0.0F}, 20.0F},
                            {{1.0F, 0.0F, 0.0F}, 0.25F, {0.0F, -1.0F, 0.0F}, 20.0F},
                            {{0.0F, 5.0F, 0.0F}, 0.5F, {0.0F, 1.0F, 0.0F}, 20.0F}};

    std::ostringstream input;
    input << sceneText;
    for (const Ray& r : rays)
        input << "ray " << r.origin.x << ' ' << r.origin.y << ' ' << r.origin.z << ' ' << r.direction.x << ' ' << r.direction.y << ' '
              << r.direction.z << ' ' << (std::isinf(r.distance) ? 1e30 : r.distance) << '\n';
    for (const Probe& o : overlaps)
        input << "overlap " << o.center.x << ' ' << o.center.y << ' ' << o.center.z << ' ' << o.radius << '\n';
    for (const Sweep& s : sweeps)
        input << "sweep " << s.center.x << ' ' << s.center.y << ' ' << s.center.z << ' ' << s.radius << ' ' << s.direction.x << ' '
              << s.direction.y << ' ' << s.direction.z << ' ' << s.distance << '\n';
    const std::string text = input.str();
    const std::vector<uint8_t> output = RunPythonScript(std::string(NERIN_KIT_TEST_SCRIPTS) + "/query_geometry.py", "",
                                                        std::vector<uint8_t>(text.begin(), text.end()));
    std::istringstream answers(std::string(output.begin(), output.end()));
    std::string line;

    for (const Ray& r : rays)
    {
        ASSERT_TRUE(std::getline(answers, line));
        std::vector<RayHit> hits = kit->Raycast(scene, r.origin, r.direction, r.distance, 0xFFFFFFFF, true, false);
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name == "miss")
        {
            EXPECT_TRUE(hits.empty()) << line;
            continue;
        }
        ASSERT_EQ(hits.size(), 1U) << line;
        float distance, x, y, z;
        words >> distance >> x >> y >> z;
        EXPECT_EQ(names[hits[0].shape.value], name) << line;
        // Bullet's ray against a sphere converges to a few millimetres.
        EXPECT_NEAR(hits[0].distance, distance, 5e-3) << line;
        EXPECT_NEAR(hits[0].point.x, x, 5e-3) << line;
        EXPECT_NEAR(hits[0].point.y, y, 5e-3) << line;
        EXPECT_NEAR(hits[0].point.z, z, 5e-3) << line;
    }
    for (const Probe& o : overlaps)
    {
        ASSERT_TRUE(std::getline(answers, line));
        std::vector<std::string> found;
        for (ShapeHandle shape : kit->OverlapSphere(scene, o.center, o.radius, 0xFFFFFFFF, false))
            found.push_back(names[shape.value]);
        std::sort(found.begin(), found.end());
        std::string joined;
        for (const std::string& n : found)
            joined += (joined.empty() ? "" : " ") + n;
        EXPECT_EQ(joined.empty() ? "none" : joined, line);
    }
    for (const Sweep& s : sweeps)
    {
        ASSERT_TRUE(std::getline(answers, line));
        std::vector<SweepHit> hits = kit->SweepSphere(scene, s.center, s.radius, s.direction * s.distance, 0xFFFFFFFF, true);
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name == "miss")
        {
            EXPECT_TRUE(hits.empty()) << line;
            continue;
        }
        ASSERT_EQ(hits.size(), 1U) << line;
        float distance;
        words >> distance;
        EXPECT_EQ(names[hits[0].shape.value], name) << line;
        EXPECT_NEAR(hits[0].fraction * s.distance, distance, 0.02F) << line;
    }
}

TEST_F(KitTest, RaysSkipGroupsOutsideTheMaskAndTriggersUnlessAsked)
{
    Box(Vector3f(0.0F, 0.0F, 5.0F), Vector3f(1.0F, 1.0F, 1.0F), false, 0, Quaternionf::identity, 0, 3);
    Box(Vector3f(0.0F, 0.0F, 10.0F), Vector3f(1.0F, 1.0F, 1.0F), false, 0, Quaternionf::identity, kShapeTrigger, 0);
    Box(Vector3f(0.0F, 0.0F, 15.0F), Vector3f(1.0F, 1.0F, 1.0F), false);
    const Vector3f forward(0.0F, 0.0F, 1.0F);
    std::vector<RayHit> all = kit->Raycast(scene, Vector3f(0.0F, 0.0F, 0.0F), forward, 100.0F, 0xFFFFFFFF, false, true);
    ASSERT_EQ(all.size(), 3U);
    EXPECT_NEAR(all[0].distance, 4.0F, 1e-3);
    EXPECT_NEAR(all[1].distance, 9.0F, 1e-3);
    EXPECT_NEAR(all[2].distance, 14.0F, 1e-3);
    std::vector<RayHit> masked = kit->Raycast(scene, Vector3f(0.0F, 0.0F, 0.0F), forward, 100.0F, ~(1U << 3), false, false);
    ASSERT_EQ(masked.size(), 1U);
    EXPECT_NEAR(masked[0].distance, 14.0F, 1e-3);
}

// The queries keep the scene's bounds and its triggers between calls: after each kind of change made
// behind an earlier query, what now lies far out is found by rays, sweeps and overlaps, and what left is not.
TEST_F(KitTest, QueriesFollowShapesMovedAddedChangedOrRemovedAfterAnEarlierQuery)
{
    enum Far { kNothing, kSolid, kTrigger };
    const Vector3f far(50.0F, 0.0F, 0.0F);
    const Vector3f one(1.0F, 1.0F, 1.0F);
    ActorHandle box, farBox;
    auto firstShape = [&](ActorHandle actor) { return kit->GetShapes(actor).at(0); };
    auto moveShape = [&](ActorHandle actor, uint32_t flags) {
        ShapeDesc desc;
        ASSERT_TRUE(kit->GetShapeDesc(firstShape(actor), desc));
        desc.localPosition = far;
        desc.flags = flags;
        kit->SetShapeDesc(firstShape(actor), desc);
    };
    struct Case
    {
        const char* name;
        bool dynamic;
        Far before; // what is at `far` before the first query
        std::function<void()> change;
        Far after;
    };
    const Case cases[] = {
        {"actor moved", false, kNothing, [&] { kit->SetGlobalPosition(box, far); }, kSolid},
        {"actor added", false, kNothing, [&] { Box(far, one, false); }, kSolid},
        {"shape added", false, kNothing, [&] {
             ShapeDesc desc;
             desc.halfExtents = one;
             desc.localPosition = far;
             kit->CreateShape(box, desc);
         }, kSolid},
        {"shape moved", false, kNothing, [&] { moveShape(box, 0); }, kSolid},
        {"body stepped", true, kNothing, [&] {
             kit->SetLinearVelocity(box, Vector3f(500.0F, 0.0F, 0.0F));
             kit->Simulate(scene, 0.1F);
         }, kSolid},
        {"kinematic body moved", true, kNothing, [&] {
             kit->SetBodyFlags(box, kBodyKinematic);
             kit->MoveGlobalPosition(box, far);
             kit->Simulate(scene, 0.02F);
         }, kSolid},
        {"trigger added", false, kNothing, [&] { Box(far, one, false, 0, Quaternionf::identity, kShapeTrigger); }, kTrigger},
        {"shape made a trigger", false, kNothing, [&] { moveShape(box, kShapeTrigger); }, kTrigger},
        {"actor released", false, kSolid, [&] { kit->ReleaseActor(farBox); }, kNothing},
        {"shape released", false, kSolid, [&] { kit->ReleaseShape(firstShape(farBox)); }, kNothing},
        {"trigger released", false, kTrigger, [&] { kit->ReleaseActor(farBox); }, kNothing},
    };
    const Vector3f down(0.0F, -1.0F, 0.0F);
    const Vector3f above(0.0F, 10.0F, 0.0F);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneDesc desc;
        desc.fixedTimestep = false;
        scene = kit->CreateScene(desc);
        box = Box(Vector3f(0.0F, 0.0F, 0.0F), one, c.dynamic);
        if (c.before != kNothing)
            farBox = Box(far, one, false, 0, Quaternionf::identity, c.before == kTrigger ? uint32_t(kShapeTrigger) : 0U);
        ASSERT_EQ(kit->Raycast(scene, above, down, 100.0F, 0xFFFFFFFF, true, true).size(), 1U);
        ASSERT_EQ(kit->OverlapSphere(scene, far, 0.5F, 0xFFFFFFFF, true).size(), c.before == kNothing ? 0U : 1U);
        c.change();
        // Straight down onto the top of what is at `far`, from outside the scene as it was.
        const Vector3f from = far + above;
        const std::vector<RayHit> solid = kit->Raycast(scene, from, down, 100.0F, 0xFFFFFFFF, true, false);
        const std::vector<RayHit> any = kit->Raycast(scene, from, down, 100.0F, 0xFFFFFFFF, true, true);
        const std::vector<SweepHit> swept = kit->SweepSphere(scene, from, 0.5F, Vector3f(0.0F, -20.0F, 0.0F), 0xFFFFFFFF, true);
        const std::vector<ShapeHandle> overlapped = kit->OverlapSphere(scene, far, 0.5F, 0xFFFFFFFF, true);
        EXPECT_EQ(solid.size(), c.after == kSolid ? 1U : 0U);
        EXPECT_EQ(swept.size(), c.after == kSolid ? 1U : 0U);
        EXPECT_EQ(any.size(), c.after == kNothing ? 0U : 1U);
        EXPECT_EQ(overlapped.size(), c.after == kNothing ? 0U : 1U);
        if (!any.empty())
        {
            EXPECT_NEAR(any[0].distance, 9.0F, 1e-3);
        }
        if (!swept.empty())
        {
            EXPECT_NEAR(swept[0].fraction, 8.5F / 20.0F, 1e-3);
        }
        kit->ReleaseScene(scene);
    }
}

TEST_F(KitTest, ContactsReportStartStayAndEndInOrder)
{
    RecordedEvents report;
    ActorHandle ground = Box(Vector3f(0.0F, -0.5F, 0.0F), Vector3f(5.0F, 0.5F, 5.0F), false);
    ActorHandle box = Box(Vector3f(0.0F, 0.6F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    kit->SetActorGroup(box, 2);
    kit->SetActorGroupPairFlags(scene, 0, 2, kContactStartTouch | kContactEndTouch | kContactTouch);
    for (int step = 0; step < 30; ++step)
        report.Step(*kit, scene);
    ASSERT_GE(report.contactEvents.size(), 2U);
    EXPECT_EQ(report.contactEvents.front(), uint32_t(kContactStartTouch));
    for (size_t i = 1; i < report.contactEvents.size(); ++i)
        EXPECT_EQ(report.contactEvents[i], uint32_t(kContactTouch));
    // Resting: the normal force carries the weight.
    EXPECT_NEAR(std::fabs(report.lastForce.y), 9.81F, 0.5F);
    report.contactEvents.clear();
    kit->SetGlobalPosition(box, Vector3f(0.0F, 5.0F, 0.0F));
    report.Step(*kit, scene);
    report.Step(*kit, scene);
    ASSERT_EQ(report.contactEvents.size(), 1U);
    EXPECT_EQ(report.contactEvents[0], uint32_t(kContactEndTouch));
    // Only the chosen events: start alone.
    kit->SetActorGroupPairFlags(scene, 0, 2, kContactStartTouch);
    kit->WakeUp(box, 0.39999998F);
    report.contactEvents.clear();
    for (int step = 0; step < 80; ++step)
        report.Step(*kit, scene);
    EXPECT_EQ(report.contactEvents, std::vector<uint32_t>{kContactStartTouch});
    (void)ground;
}

TEST_F(KitTest, ContactEventsCarryTheUserDataAndTheVelocityOfTheApproach)
{
    int groundTag = 0, groundShapeTag = 0, boxTag = 0, boxShapeTag = 0;
    auto tag = [&](ActorHandle actor, void* actorData, void* shapeData) {
        kit->SetUserData(actor, actorData);
        ShapeDesc desc;
        ASSERT_TRUE(kit->GetShapeDesc(kit->GetShapes(actor).front(), desc));
        desc.userData = shapeData;
        kit->SetShapeDesc(kit->GetShapes(actor).front(), desc);
    };
    const ActorHandle ground = Box(Vector3f(0.0F, -0.5F, 0.0F), Vector3f(5.0F, 0.5F, 5.0F), false);
    tag(ground, &groundTag, &groundShapeTag);
    const ActorHandle box = Box(Vector3f(0.0F, 0.6F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    tag(box, &boxTag, &boxShapeTag);
    // A box beside it in group 0, whose pair with the ground reports nothing.
    const ActorHandle quiet = Box(Vector3f(3.0F, 0.5F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    kit->SetActorGroup(box, 1);
    kit->SetActorGroupPairFlags(scene, 0, 1, kContactStartTouch | kContactTouch | kContactEndTouch);
    kit->SetLinearVelocity(box, Vector3f(0.0F, -4.0F, 0.0F));

    Vector3f before;
    SceneEvents events;
    for (int step = 0; step < 20 && events.pairCount == 0; ++step)
    {
        before = kit->GetLinearVelocity(box);
        kit->Simulate(scene, 0.02F);
        events = kit->GetSceneEvents(scene);
    }
    ASSERT_EQ(events.pairCount, 1U);
    const ContactPair& pair = events.pairs[0];
    EXPECT_EQ(pair.events, uint32_t(kContactStartTouch));
    // The ground, made first, is actor 0.
    EXPECT_EQ(pair.actors[0], ground);
    EXPECT_EQ(pair.actors[1], box);
    EXPECT_EQ(pair.actorUserData[0], &groundTag);
    EXPECT_EQ(pair.actorUserData[1], &boxTag);
    EXPECT_EQ(pair.firstShapeUserData[0], &groundShapeTag);
    EXPECT_EQ(pair.firstShapeUserData[1], &boxShapeTag);
    ASSERT_GT(pair.pointCount, 0U);
    ASSERT_LE(pair.firstPoint + pair.pointCount, events.pointCount);
    for (uint32_t p = pair.firstPoint; p < pair.firstPoint + pair.pointCount; ++p)
    {
        EXPECT_EQ(events.points[p].shapeUserData[0], &groundShapeTag);
        EXPECT_EQ(events.points[p].shapeUserData[1], &boxShapeTag);
    }
    // The still ground minus the box as it came down, not the rest the solver left it at.
    EXPECT_LT(before.y, -3.9F);
    EXPECT_NEAR(pair.relativeVelocity.y, -before.y, 1e-4F);
    EXPECT_LT(std::fabs(kit->GetLinearVelocity(box).y), 1.0F);

    // A pair that starts reporting while its actors touch continues its touch.
    for (int step = 0; step < 10; ++step)
        kit->Simulate(scene, 0.02F);
    kit->SetActorGroup(quiet, 1);
    kit->Simulate(scene, 0.02F);
    events = kit->GetSceneEvents(scene);
    ASSERT_EQ(events.pairCount, 2U);
    EXPECT_EQ(events.pairs[1].actors[1], quiet);
    EXPECT_EQ(events.pairs[1].events, uint32_t(kContactTouch));
    // Lifted off, each pair ends.
    kit->SetGlobalPosition(box, Vector3f(0.0F, 5.0F, 0.0F));
    kit->SetGlobalPosition(quiet, Vector3f(3.0F, 5.0F, 0.0F));
    kit->Simulate(scene, 0.02F);
    events = kit->GetSceneEvents(scene);
    ASSERT_EQ(events.pairCount, 2U);
    EXPECT_EQ(events.pairs[0].events, uint32_t(kContactEndTouch));
    EXPECT_EQ(events.pairs[1].events, uint32_t(kContactEndTouch));
    EXPECT_EQ(events.pairs[0].pointCount, 0U);
    // A stale scene has no events.
    EXPECT_EQ(kit->GetSceneEvents(SceneHandle{}).pairCount, 0U);
}

// A body with one shape at its centre collides through that shape, one with more shapes through a
// compound: the shape handles of contacts and ray hits, and shape-pair filtering, are the same either way.
TEST_F(KitTest, ShapeHandlesAndShapeFilteringHoldAsABodyGainsAndLosesShapes)
{
    RecordedEvents report;
    kit->SetActorGroupPairFlags(scene, 0, 0, kContactStartTouch | kContactTouch);
    ActorHandle ground = Box(Vector3f(0.0F, -0.5F, 0.0F), Vector3f(5.0F, 0.5F, 5.0F), false);
    ActorHandle box = Box(Vector3f(0.0F, 0.5F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    const ShapeHandle groundShape = kit->GetShapes(ground).front();
    const ShapeHandle boxShape = kit->GetShapes(box).front();
    auto topHit = [&](float x) {
        const std::vector<RayHit> hits = kit->Raycast(scene, Vector3f(x, 10.0F, 0.0F), Vector3f(0.0F, -1.0F, 0.0F), 20.0F, 0xFFFFFFFFU, true, false);
        return hits.empty() ? 0U : hits[0].shape.value;
    };
    // Actor 0 (the ground) is first in a pair.
    const std::set<std::pair<uint32_t, uint32_t>> resting = {{groundShape.value, boxShape.value}};

    report.Step(*kit, scene);
    EXPECT_EQ(report.pointShapes, resting);
    EXPECT_EQ(topHit(0.0F), boxShape.value);

    ShapeDesc knob;
    knob.type = ShapeType::Sphere;
    knob.radius = 0.25F;
    knob.localPosition = Vector3f(0.0F, 1.0F, 0.0F);
    const ShapeHandle knobShape = kit->CreateShape(box, knob);
    report.pointShapes.clear();
    report.Step(*kit, scene);
    EXPECT_EQ(report.pointShapes, resting);
    EXPECT_EQ(topHit(0.0F), knobShape.value);
    EXPECT_EQ(topHit(0.4F), boxShape.value);

    kit->ReleaseShape(knobShape);
    report.pointShapes.clear();
    report.Step(*kit, scene);
    EXPECT_EQ(report.pointShapes, resting);
    EXPECT_EQ(topHit(0.0F), boxShape.value);
    EXPECT_NEAR(kit->GetGlobalPosition(box).y, 0.5F, 0.02F);

    // An ignored shape pair lets the box fall through the ground.
    kit->SetShapePairIgnored(groundShape, boxShape, true);
    for (int step = 0; step < 30; ++step)
        kit->Simulate(scene, 0.02F);
    EXPECT_LT(kit->GetGlobalPosition(box).y, -1.0F);
}

TEST_F(KitTest, TriggersReportEnterStayAndLeave)
{
    RecordedEvents report;
    Box(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(2.0F, 0.5F, 2.0F), false, 0, Quaternionf::identity, kShapeTrigger);
    ActorHandle box = Box(Vector3f(0.0F, 2.0F, 0.0F), Vector3f(0.25F, 0.25F, 0.25F), true);
    for (int step = 0; step < 100; ++step)
        report.Step(*kit, scene);
    ASSERT_GE(report.triggerEvents.size(), 3U);
    EXPECT_EQ(report.triggerEvents.front(), uint32_t(kTriggerEnter));
    EXPECT_EQ(report.triggerEvents.back(), uint32_t(kTriggerLeave));
    for (size_t i = 1; i + 1 < report.triggerEvents.size(); ++i)
        EXPECT_EQ(report.triggerEvents[i], uint32_t(kTriggerStay));
    // The trigger let the body through.
    EXPECT_LT(kit->GetGlobalPosition(box).y, -1.0F);
}

TEST_F(KitTest, GroupTableAndIgnoredPairsLetBodiesPass)
{
    ActorHandle ground = Box(Vector3f(0.0F, -0.5F, 0.0F), Vector3f(5.0F, 0.5F, 5.0F), false, 0, Quaternionf::identity, 0, 8);
    ActorHandle passes = Box(Vector3f(-2.0F, 1.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true, 0, Quaternionf::identity, 0, 9);
    ActorHandle ignored = Box(Vector3f(0.0F, 1.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    ActorHandle lands = Box(Vector3f(2.0F, 1.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    ActorHandle disabled = Box(Vector3f(4.0F, 1.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true, 0, Quaternionf::identity, kShapeDisableCollision);
    kit->SetGroupCollisionFlag(scene, 8, 9, false);
    EXPECT_FALSE(kit->GetGroupCollisionFlag(scene, 9, 8));
    kit->SetActorPairIgnored(ground, ignored, true);
    for (int step = 0; step < 60; ++step)
        kit->Simulate(scene, 0.02F);
    EXPECT_LT(kit->GetGlobalPosition(passes).y, -1.0F);
    EXPECT_LT(kit->GetGlobalPosition(ignored).y, -1.0F);
    EXPECT_LT(kit->GetGlobalPosition(disabled).y, -1.0F);
    EXPECT_NEAR(kit->GetGlobalPosition(lands).y, 0.5F, 0.05F);
}

// A filter change between a sleeping box and the ground it rests on ends their contact at the next step,
// though Bullet leaves the pair of a sleeping and a static body alone.
TEST_F(KitTest, FilterChangesReachTheContactsOfSleepingBodiesAtTheNextStep)
{
    const struct
    {
        const char* change;
        std::function<void(SceneHandle, ShapeHandle, ShapeHandle)> make;
    } cases[] = {
        {"group table", [&](SceneHandle s, ShapeHandle, ShapeHandle) { kit->SetGroupCollisionFlag(s, 8, 9, false); }},
        {"ignored shapes", [&](SceneHandle, ShapeHandle ground, ShapeHandle box) { kit->SetShapePairIgnored(ground, box, true); }},
        {"shape flags",
         [&](SceneHandle, ShapeHandle, ShapeHandle box) {
             ShapeDesc desc;
             ASSERT_TRUE(kit->GetShapeDesc(box, desc));
             desc.flags |= kShapeDisableCollision;
             kit->SetShapeDesc(box, desc);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        SceneDesc desc;
        desc.gravity = Vector3f(0.0F, -9.81F, 0.0F);
        desc.fixedTimestep = false;
        scene = kit->CreateScene(desc);
        const ActorHandle ground = Box(Vector3f(0.0F, -0.5F, 0.0F), Vector3f(5.0F, 0.5F, 5.0F), false, 0, Quaternionf::identity, 0, 8);
        const ActorHandle box = Box(Vector3f(0.0F, 0.5F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true, 0, Quaternionf::identity, 0, 9);
        kit->SetActorGroup(box, 2);
        kit->SetActorGroupPairFlags(scene, 0, 2, kContactStartTouch | kContactEndTouch | kContactTouch);
        RecordedEvents report;
        for (int step = 0; step < 200 && !kit->IsSleeping(box); ++step)
            report.Step(*kit, scene);
        ASSERT_TRUE(kit->IsSleeping(box));
        report.Step(*kit, scene);
        report.contactEvents.clear();
        report.Step(*kit, scene);
        EXPECT_EQ(report.contactEvents, std::vector<uint32_t>{kContactTouch});
        c.make(scene, kit->GetShapes(ground).front(), kit->GetShapes(box).front());
        report.contactEvents.clear();
        report.Step(*kit, scene);
        EXPECT_EQ(report.contactEvents, std::vector<uint32_t>{kContactEndTouch});
        kit->ReleaseScene(scene);
    }
    scene = SceneHandle{};
}

TEST_F(KitTest, RestingBodiesSleepAndWakeOnDemand)
{
    Box(Vector3f(0.0F, -0.5F, 0.0F), Vector3f(5.0F, 0.5F, 5.0F), false);
    ActorHandle box = Box(Vector3f(0.0F, 0.51F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    EXPECT_FALSE(kit->IsSleeping(box));
    for (int step = 0; step < 200 && !kit->IsSleeping(box); ++step)
        kit->Simulate(scene, 0.02F);
    EXPECT_TRUE(kit->IsSleeping(box));
    kit->WakeUp(box, 0.39999998F);
    EXPECT_FALSE(kit->IsSleeping(box));
    BodyDesc saved;
    ASSERT_TRUE(kit->SaveBodyToDesc(box, saved));
    EXPECT_FALSE(saved.sleeping);
    EXPECT_NEAR(saved.wakeUpCounter, 0.39999998F, 1e-6);
    kit->PutToSleep(box);
    ASSERT_TRUE(kit->SaveBodyToDesc(box, saved));
    EXPECT_TRUE(saved.sleeping);
}

// The write-back's one call answers what the single queries answer, for every kind of actor; a sleeping
// one writes nothing.
TEST_F(KitTest, PoseIfAwakeAgreesWithTheSingleQueries)
{
    const Quaternionf turned = NormalizeSafe(Quaternionf(0.1F, 0.7F, -0.2F, 0.6F));
    const ActorHandle floor = Box(Vector3f(0.0F, -0.5F, 0.0F), Vector3f(5.0F, 0.5F, 5.0F), false);
    const ActorHandle resting = Box(Vector3f(0.0F, 0.51F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    const ActorHandle falling = Box(Vector3f(3.0F, 4.0F, 1.0F), Vector3f(0.5F, 0.5F, 0.5F), true, 0, turned);
    const ActorHandle kinematic = Box(Vector3f(-3.0F, 2.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true, 0, turned);
    kit->SetBodyFlags(kinematic, kit->GetBodyFlags(kinematic) | kBodyKinematic);
    // Off its centre of mass: the actor's pose is not the body's.
    BodyDesc body;
    body.mass = 1.0F;
    ActorDesc desc;
    desc.body = &body;
    desc.position = Vector3f(-2.0F, 6.0F, 2.0F);
    desc.rotation = turned;
    const ActorHandle offCentre = kit->CreateActor(scene, desc);
    ShapeDesc shape;
    shape.localPosition = Vector3f(1.0F, 0.0F, 0.0F);
    kit->CreateShape(offCentre, shape);
    kit->UpdateMassFromShapes(offCentre, 0.0F, 1.0F);
    const struct
    {
        const char* name;
        ActorHandle actor;
    } cases[] = {{"static", floor},        {"sleeping", resting},         {"falling", falling},
                 {"kinematic", kinematic}, {"off its centre", offCentre}, {"null", ActorHandle{}}};
    auto check = [&](const char* when) {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(when);
            const Vector3f unset(7.0F, 7.0F, 7.0F);
            Vector3f position = unset;
            Quaternionf rotation(0.5F, 0.5F, 0.5F, 0.5F);
            uint32_t flags = 0xDEADU;
            const bool awake = kit->GetPoseIfAwake(c.actor, position, rotation, flags);
            EXPECT_EQ(awake, !kit->IsSleeping(c.actor)) << c.name;
            if (!awake)
            {
                EXPECT_EQ(position, unset) << c.name;
                EXPECT_EQ(flags, 0xDEADU) << c.name;
                continue;
            }
            EXPECT_EQ(position, kit->GetGlobalPosition(c.actor)) << c.name;
            EXPECT_TRUE(rotation == kit->GetGlobalRotation(c.actor)) << c.name;
            EXPECT_EQ(flags, kit->GetBodyFlags(c.actor)) << c.name;
        }
    };
    // Before the first step every body is awake, the kinematic one too.
    check("before the steps");
    for (int step = 0; step < 200 && !kit->IsSleeping(resting); ++step)
        kit->Simulate(scene, 0.02F);
    ASSERT_TRUE(kit->IsSleeping(resting));
    ASSERT_FALSE(kit->IsSleeping(offCentre));
    check("after the steps");
}

TEST_F(KitTest, MassFromShapesPutsTheCentreOfMassAmongThem)
{
    BodyDesc body;
    body.mass = 1.0F;
    ActorDesc desc;
    desc.body = &body;
    desc.position = Vector3f(10.0F, 0.0F, 0.0F);
    ActorHandle actor = kit->CreateActor(scene, desc);
    ShapeDesc shape;
    shape.localPosition = Vector3f(1.0F, 0.0F, 0.0F);
    kit->CreateShape(actor, shape);
    shape.localPosition = Vector3f(-1.0F, 0.0F, 0.0F);
    shape.halfExtents = Vector3f(1.0F, 0.5F, 0.5F); // twice the volume
    kit->CreateShape(actor, shape);
    kit->UpdateMassFromShapes(actor, 0.0F, 3.0F);
    EXPECT_FLOAT_EQ(kit->GetMass(actor), 3.0F);
    EXPECT_NEAR(kit->GetCenterOfMassLocal(actor).x, -1.0F / 3.0F, 1e-5);
    EXPECT_NEAR(kit->GetCenterOfMassGlobal(actor).x, 10.0F - 1.0F / 3.0F, 1e-5);
    // The actor's pose stays where it was put.
    EXPECT_NEAR(kit->GetGlobalPosition(actor).x, 10.0F, 1e-5);
    kit->UpdateMassFromShapes(actor, 2.0F, 0.0F);
    EXPECT_NEAR(kit->GetMass(actor), 2.0F * (1.0F + 2.0F), 1e-5);
}

TEST_F(KitTest, LiveShapesTakeANewDescriptionAndRefuseIllegalOnes)
{
    ActorHandle box = Box(Vector3f(0.0F, 0.0F, 5.0F), Vector3f(1.0F, 1.0F, 1.0F), false);
    const ShapeHandle shape = kit->GetShapes(box)[0];
    auto nearest = [&](bool hitTriggers) {
        std::vector<RayHit> hits = kit->Raycast(scene, Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 1.0F), 100.0F, 0xFFFFFFFF, true,
                                                hitTriggers);
        return hits.empty() ? -1.0F : hits[0].distance;
    };
    EXPECT_NEAR(nearest(false), 4.0F, 1e-3);
    ShapeDesc desc;
    ASSERT_TRUE(kit->GetShapeDesc(shape, desc));
    desc.halfExtents = Vector3f(2.0F, 2.0F, 2.0F);
    desc.localPosition = Vector3f(0.0F, 0.0F, 1.0F);
    kit->SetShapeDesc(shape, desc);
    EXPECT_NEAR(nearest(false), 4.0F, 1e-3);
    desc.type = ShapeType::Sphere;
    desc.radius = 0.5F;
    kit->SetShapeDesc(shape, desc);
    EXPECT_NEAR(nearest(false), 5.5F, 1e-3);
    EXPECT_EQ(kit->GetShapes(box).size(), 1U);
    desc.flags = kShapeTrigger;
    kit->SetShapeDesc(shape, desc);
    EXPECT_LT(nearest(false), 0.0F);
    EXPECT_NEAR(nearest(true), 5.5F, 1e-3);
    desc.flags = kShapeTrigger | kShapeDisableRaycast;
    kit->SetShapeDesc(shape, desc);
    EXPECT_LT(nearest(true), 0.0F);
    desc.flags = kShapeDisableRaycast;
    kit->SetShapeDesc(shape, desc);
    EXPECT_LT(nearest(true), 0.0F);

    const float nan = std::nanf("");
    ShapeDesc illegal = desc;
    illegal.radius = nan;
    EXPECT_FALSE(kit->IsValidShapeDesc(illegal));
    kit->SetShapeDesc(shape, illegal);
    ShapeDesc kept;
    ASSERT_TRUE(kit->GetShapeDesc(shape, kept));
    EXPECT_EQ(kept.radius, 0.5F);
    EXPECT_FALSE(kit->CreateShape(box, illegal));
    illegal = ShapeDesc();
    illegal.halfExtents = Vector3f(1.0F, -1.0F, 1.0F);
    EXPECT_FALSE(kit->CreateShape(box, illegal));
    illegal = ShapeDesc();
    illegal.localPosition = Vector3f(INFINITY, 0.0F, 0.0F);
    EXPECT_FALSE(kit->IsValidShapeDesc(illegal));
    EXPECT_TRUE(kit->IsValidShapeDesc(ShapeDesc()));
}

TEST_F(KitTest, RaycastOfOneShapeSeesOnlyThatShape)
{
    ActorHandle near = Box(Vector3f(0.0F, 0.0F, 3.0F), Vector3f(1.0F, 1.0F, 1.0F), false, 0, Quaternionf::identity, kShapeDisableRaycast);
    ActorHandle far = Box(Vector3f(0.0F, 0.0F, 10.0F), Vector3f(1.0F, 1.0F, 1.0F), false);
    RayHit hit;
    ASSERT_TRUE(kit->RaycastShape(kit->GetShapes(far)[0], Vector3f(0.0F, 0.5F, 0.0F), Vector3f(0.0F, 0.0F, 1.0F), 100.0F, hit));
    EXPECT_NEAR(hit.distance, 9.0F, 1e-3);
    EXPECT_NEAR(hit.normal.z, -1.0F, 1e-3);
    EXPECT_EQ(hit.shape, kit->GetShapes(far)[0]);
    // Flags of the scene queries do not apply.
    ASSERT_TRUE(kit->RaycastShape(kit->GetShapes(near)[0], Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 1.0F), 3.4028235e38F, hit));
    EXPECT_NEAR(hit.distance, 2.0F, 1e-3);
    EXPECT_FALSE(kit->RaycastShape(kit->GetShapes(far)[0], Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 1.0F), 8.5F, hit));
    EXPECT_FALSE(kit->RaycastShape(kit->GetShapes(far)[0], Vector3f(0.0F, 0.0F, 10.0F), Vector3f(0.0F, 0.0F, 1.0F), 100.0F, hit));
    EXPECT_FALSE(kit->RaycastShape(kit->GetShapes(far)[0], Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F), 100.0F, hit));
    EXPECT_FALSE(kit->RaycastShape(ShapeHandle{}, Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 1.0F), 100.0F, hit));
}

TEST_F(KitTest, SweptShapesKeepFastBodiesFromPassingThroughThinWalls)
{
    for (bool swept : {false, true})
    {
        SCOPED_TRACE(swept);
        ActorHandle wall = Box(Vector3f(0.0F, 0.0F, 10.0F), Vector3f(5.0F, 5.0F, 0.05F), false);
        BodyDesc body;
        body.mass = 1.0F;
        body.massSpaceInertia = Vector3f(1.0F, 1.0F, 1.0F);
        body.flags |= kBodyDisableGravity;
        ActorDesc desc;
        desc.body = &body;
        ActorHandle ball = kit->CreateActor(scene, desc);
        ShapeDesc sphere;
        sphere.type = ShapeType::Sphere;
        sphere.radius = 0.1F;
        sphere.ccdRadius = swept ? 0.05F : 0.0F;
        kit->CreateShape(ball, sphere);
        kit->SetLinearVelocity(ball, Vector3f(0.0F, 0.0F, 150.0F));
        for (int i = 0; i < 10; ++i)
            kit->Simulate(scene, 0.02F);
        EXPECT_EQ(kit->GetGlobalPosition(ball).z < 10.0F, swept);
        kit->ReleaseActor(ball);
        kit->ReleaseActor(wall);
    }
}

TEST_F(KitTest, StaleHandlesAnswerNeutrally)
{
    ActorHandle box = Box(Vector3f(0.0F, 3.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    ShapeHandle shape = kit->GetShapes(box)[0];
    MaterialHandle material = kit->CreateMaterial(scene, MaterialDesc());
    kit->ReleaseActor(box);
    kit->ReleaseMaterial(material);
    EXPECT_EQ(kit->GetMass(box), 0.0F);
    EXPECT_FALSE(kit->IsDynamic(box));
    EXPECT_FALSE(kit->GetShapeActor(shape));
    EXPECT_EQ(kit->GetMaterialIndex(material), 0xFFFF);
    kit->AddForce(box, Vector3f(1.0F, 0.0F, 0.0F), kForce, true);
    // A new actor in the freed slot has a different handle.
    ActorHandle next = Box(Vector3f(0.0F, 3.0F, 0.0F), Vector3f(0.5F, 0.5F, 0.5F), true);
    EXPECT_NE(next, box);
    EXPECT_EQ(kit->GetMass(box), 0.0F);
    kit->ReleaseScene(scene);
    EXPECT_EQ(kit->GetActorCount(scene), 0);
    EXPECT_FALSE(kit->IsDynamic(next));
    scene = SceneHandle{};
}

TEST(PhysicsKit, OneKitAtATimeAndCreationCanBeMadeToFail)
{
    PhysicsKit* kit = CreatePhysicsKit();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(CreatePhysicsKit(), nullptr);
    ReleasePhysicsKit(kit);
    SetPhysicsKitCreationFailsForTesting(true);
    EXPECT_EQ(CreatePhysicsKit(), nullptr);
    SetPhysicsKitCreationFailsForTesting(false);
    kit = CreatePhysicsKit();
    EXPECT_NE(kit, nullptr);
    ReleasePhysicsKit(kit);
}
