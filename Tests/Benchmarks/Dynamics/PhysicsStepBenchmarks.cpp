// One fixed step of 1,000 rigid 1 m boxes (a 10 x 10 x 10 grid 1.5 m apart, its lowest layer at 2 m) over
// a static ground, at 1/60 s: the physics manager's PhysicsFixedUpdate with its pose writes to the boxes'
// Transforms, and the same scene stepped by Bullet alone, each body's pose read back. Each run times the
// first 600 steps from the drop (the boxes fall, land, pile and settle), one iteration per step. Bullet
// alone is set up as the kit sets up a default box body: the same sleep thresholds and time to sleep,
// angular damping, collision margin, inertia and contact friction, one internal step per step, and the
// kit's cap of 7 rad/s on each body's angular speed after the step. Every variant runs the physics
// manager's friction of shapes without a material, 0.6 (a project without a default material): at the
// kit's own 0.5 the piles settle sooner and all 1,000 boxes sleep within the 600 steps, at 0.6 some keep
// creeping, so the scenes must agree on it to be compared.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/TimeManager.h"

namespace
{
constexpr int kSide = 10;
constexpr float kSpacing = 1.5F;
constexpr float kLowest = 2.0F;
constexpr float kStep = 1.0F / 60.0F;
constexpr int kSteps = 600;
constexpr float kMaxAngularSpeed = 7.0F;
// The friction of the scene's material 0 when the project names no default material.
constexpr float kDefaultFriction = 0.6F;

Vector3f GridPosition(int i)
{
    return Vector3f(float(i % kSide) * kSpacing, kLowest + float(i / (kSide * kSide)) * kSpacing, float(i / kSide % kSide) * kSpacing);
}

// The engine's scene: the time and physics managers and the boxes' game objects, gone with it.
struct ManagerBoxes
{
    ManagerBoxes()
    {
        time = Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kObjectCreateDefault);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        static_cast<TimeManager*>(time)->SetFixedDeltaTime(kStep);
        manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager), 0, kMemBaseObject, kObjectCreateDefault));
        manager->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        std::string error;
        Nerin::GameObject* ground = CreateGameObject("Ground", "Transform", nullptr);
        ground->GetComponent<Transform>().SetPosition(Vector3f(7.0F, -0.5F, 7.0F));
        static_cast<BoxCollider*>(AddComponent(*ground, ClassID(BoxCollider), nullptr, &error))->SetSize(Vector3f(100.0F, 1.0F, 100.0F));
        objects.push_back(ground);
        for (int i = 0; i < kSide * kSide * kSide; ++i)
        {
            Nerin::GameObject* box = CreateGameObject("Box", "Transform", nullptr);
            box->GetComponent<Transform>().SetPosition(GridPosition(i));
            AddComponent(*box, ClassID(Rigidbody), nullptr, &error);
            AddComponent(*box, ClassID(BoxCollider), nullptr, &error);
            objects.push_back(box);
        }
    }
    ~ManagerBoxes()
    {
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            DestroyObjectHighLevel(*it);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(manager);
        DestroySingleObject(time);
    }
    void Step() { manager->PhysicsFixedUpdate(); }
    void Report(benchmark::State& state) const
    {
        state.counters["height of the last box"] = objects.back()->GetComponent<Transform>().GetPosition().y;
        int asleep = 0;
        for (size_t i = 1; i < objects.size(); ++i)
            asleep += objects[i]->GetComponent<Rigidbody>().IsSleeping() ? 1 : 0;
        state.counters["boxes asleep"] = asleep;
    }

    Object* time = nullptr;
    PhysicsManager* manager = nullptr;
    std::vector<Nerin::GameObject*> objects;
};

void BM_PhysicsFixedUpdate1000Boxes(benchmark::State& state)
{
    ManagerBoxes scene;
    for (auto _ : state)
        scene.Step();
    scene.Report(state);
}
BENCHMARK(BM_PhysicsFixedUpdate1000Boxes)->Iterations(kSteps)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The same scene made through the physics kit alone (a scene of its own beside the engine's), each body's
// pose read back: what the kit costs over Bullet, without the components.
void BM_KitAlone1000Boxes(benchmark::State& state)
{
    physkit::PhysicsKit& kit = *physkit::GetCurrentPhysicsKit();
    physkit::SceneDesc sceneDesc;
    sceneDesc.gravity = Vector3f(0.0F, -9.81F, 0.0F);
    // One internal step per step, as Bullet alone and the physics manager's scene take them.
    sceneDesc.fixedTimestep = false;
    const physkit::SceneHandle scene = kit.CreateScene(sceneDesc);
    physkit::MaterialDesc material;
    kit.GetMaterialDesc(kit.GetMaterialFromIndex(scene, 0), material);
    material.dynamicFriction = material.staticFriction = kDefaultFriction;
    kit.SetMaterialDesc(kit.GetMaterialFromIndex(scene, 0), material);
    physkit::ActorDesc groundDesc;
    groundDesc.position = Vector3f(7.0F, -0.5F, 7.0F);
    physkit::ShapeDesc groundShape;
    groundShape.halfExtents = Vector3f(50.0F, 0.5F, 50.0F);
    kit.CreateShape(kit.CreateActor(scene, groundDesc), groundShape);
    std::vector<physkit::ActorHandle> boxes;
    for (int i = 0; i < kSide * kSide * kSide; ++i)
    {
        physkit::BodyDesc body;
        body.mass = 1.0F;
        body.massSpaceInertia = Vector3f(1.0F, 1.0F, 1.0F);
        physkit::ActorDesc desc;
        desc.body = &body;
        desc.position = GridPosition(i);
        const physkit::ActorHandle actor = kit.CreateActor(scene, desc);
        kit.CreateShape(actor, physkit::ShapeDesc());
        kit.UpdateMassFromShapes(actor, 0.0F, 1.0F);
        boxes.push_back(actor);
    }
    std::vector<Vector3f> positions(boxes.size());
    for (auto _ : state)
    {
        kit.Simulate(scene, kStep);
        for (size_t i = 0; i < boxes.size(); ++i)
            positions[i] = kit.GetGlobalPosition(boxes[i]);
        benchmark::DoNotOptimize(positions.data());
    }
    int asleep = 0;
    for (physkit::ActorHandle box : boxes)
        asleep += kit.IsSleeping(box) ? 1 : 0;
    state.counters["boxes asleep"] = asleep;
    kit.ReleaseScene(scene);
}
BENCHMARK(BM_KitAlone1000Boxes)->Iterations(kSteps)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The same scene in Bullet alone, set up as the kit sets up a default box body.
struct BulletBoxes
{
    BulletBoxes()
        : deactivationTime(gDeactivationTime), dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration),
          groundShape(btVector3(50.0F, 0.5F, 50.0F)), ground(btRigidBody::btRigidBodyConstructionInfo(0.0F, nullptr, &groundShape)),
          boxShape(btVector3(0.5F, 0.5F, 0.5F))
    {
        // Bullet's time to sleep is one for the whole process; the kit sets it to its default wake counter.
        gDeactivationTime = physkit::kDefaultWakeCounter;
        world.setGravity(btVector3(0.0F, -9.81F, 0.0F));
        groundShape.setMargin(0.01F);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(7.0F, -0.5F, 7.0F)));
        // Bullet multiplies the two frictions; the square root each gives the kit's averaged friction of
        // the default material.
        const float friction = std::sqrt(kDefaultFriction);
        ground.setFriction(friction);
        world.addRigidBody(&ground);
        boxShape.setMargin(0.01F);
        btVector3 inertia;
        boxShape.calculateLocalInertia(1.0F, inertia);
        for (int i = 0; i < kSide * kSide * kSide; ++i)
        {
            auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1.0F, nullptr, &boxShape, inertia));
            const Vector3f p = GridPosition(i);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            body->setDamping(0.0F, 0.05F);
            body->setSleepingThresholds(0.15F, 0.14F);
            body->setFriction(friction);
            world.addRigidBody(body.get());
            bodies.push_back(std::move(body));
        }
        poses.resize(bodies.size());
    }
    ~BulletBoxes()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
        world.removeRigidBody(&ground);
        gDeactivationTime = deactivationTime;
    }
    void Step()
    {
        world.stepSimulation(kStep, 0);
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            const btVector3 w = bodies[i]->getAngularVelocity();
            const btScalar speed = w.length();
            if (speed > kMaxAngularSpeed)
                bodies[i]->setAngularVelocity(w * (kMaxAngularSpeed / speed));
            poses[i] = bodies[i]->getWorldTransform();
        }
        benchmark::DoNotOptimize(poses.data());
    }
    void Report(benchmark::State& state) const
    {
        state.counters["height of the last box"] = poses.back().getOrigin().y();
        int asleep = 0;
        for (const auto& body : bodies)
            asleep += body->isActive() ? 0 : 1;
        state.counters["boxes asleep"] = asleep;
    }

    const btScalar deactivationTime;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape groundShape;
    btRigidBody ground;
    btBoxShape boxShape;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btTransform> poses;
};

void BM_BulletAlone1000Boxes(benchmark::State& state)
{
    BulletBoxes scene;
    for (auto _ : state)
        scene.Step();
    scene.Report(state);
}
BENCHMARK(BM_BulletAlone1000Boxes)->Iterations(kSteps)->Repetitions(3)->Unit(benchmark::kMillisecond);

// Both scenes in one run, a step of each in turn, so that they share the machine's load: an iteration is a
// step of each; "ours ms" and "Bullet ms" are their times a step, "ratio" ours over Bullet's.
void BM_PhysicsFixedUpdateBesideBulletAlone1000Boxes(benchmark::State& state)
{
    ManagerBoxes ours;
    BulletBoxes bullet;
    double oursSeconds = 0.0, bulletSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        ours.Step();
        const auto between = std::chrono::steady_clock::now();
        bullet.Step();
        const auto end = std::chrono::steady_clock::now();
        oursSeconds += std::chrono::duration<double>(between - start).count();
        bulletSeconds += std::chrono::duration<double>(end - between).count();
    }
    const double steps = double(state.iterations());
    state.counters["ours ms"] = 1000.0 * oursSeconds / steps;
    state.counters["Bullet ms"] = 1000.0 * bulletSeconds / steps;
    state.counters["ratio"] = bulletSeconds > 0.0 ? oursSeconds / bulletSeconds : 0.0;
    ours.Report(state);
}
BENCHMARK(BM_PhysicsFixedUpdateBesideBulletAlone1000Boxes)->Iterations(kSteps)->Repetitions(3)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager::StaticInitialize();
    static const EngineModule* const kModules[] = {&kPlayerModule, &kMeshModule, &kRenderersModule, &kDynamicsModule};
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelWithMessageHandlers);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
