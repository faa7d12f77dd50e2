// 10,000 closest-hit rays against 1,000 static 1 m boxes (a 40 x 25 grid 2.5 m apart, at five heights),
// one iteration per batch: through the physics kit (a scene as the physics manager makes its active one,
// able to hold cloth, asked as the manager's Raycast asks, triggers included), through the physics
// manager's Raycast (the kit's answer turned into a RaycastHit with its collider), and through Bullet
// alone (btCollisionWorld::rayTest with its closest-hit callback over the same boxes, each a static body
// with the kit's collision margin). The rays start 10 to 20 m above the field, point down with a slant of
// up to 45 degrees and reach 50 m; about a fifth of them hit. Each variant counts its hits and sums their
// distances, so the answers can be compared as well as the times.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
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
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Player/PlayerModule.h"

namespace
{
constexpr int kBoxes = 1000;
constexpr int kRays = 10000;
constexpr float kRayLength = 50.0F;

Vector3f BoxCenter(int i) { return Vector3f(float(i % 40) * 2.5F, 0.5F + float(i * 7 % 5) * 0.5F, float(i / 40) * 2.5F); }

struct TestRay
{
    Vector3f origin;
    Vector3f direction;
};

// The same rays for every variant, from a fixed linear congruential sequence.
const std::vector<TestRay>& Rays()
{
    static std::vector<TestRay> rays;
    if (!rays.empty())
        return rays;
    uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1664525U + 1013904223U;
        return float(state >> 8) / float(1U << 24);
    };
    for (int i = 0; i < kRays; ++i)
    {
        // One draw after the other (the order of a constructor's arguments is the compiler's), as the
        // player game's script draws them (PhysicsGames.cs).
        TestRay ray;
        const float x = -5.0F + 110.0F * next();
        const float y = 10.0F + 10.0F * next();
        const float z = -5.0F + 72.0F * next();
        ray.origin = Vector3f(x, y, z);
        const float slantX = next() * 2.0F - 1.0F;
        const float slantZ = next() * 2.0F - 1.0F;
        ray.direction = Normalize(Vector3f(slantX, -1.0F - next(), slantZ));
        rays.push_back(ray);
    }
    return rays;
}

void BM_KitRaycast10000Rays1000StaticBoxes(benchmark::State& state)
{
    physkit::PhysicsKit& kit = *physkit::GetCurrentPhysicsKit();
    physkit::SceneDesc sceneDesc;
    sceneDesc.softBodies = true;
    const physkit::SceneHandle scene = kit.CreateScene(sceneDesc);
    for (int i = 0; i < kBoxes; ++i)
    {
        physkit::ActorDesc desc;
        desc.position = BoxCenter(i);
        kit.CreateShape(kit.CreateActor(scene, desc), physkit::ShapeDesc());
    }
    kit.Simulate(scene, 0.0F);
    const std::vector<TestRay>& rays = Rays();
    int hits = 0;
    double distances = 0.0;
    for (auto _ : state)
    {
        hits = 0;
        distances = 0.0;
        for (const TestRay& ray : rays)
        {
            const std::vector<physkit::RayHit> found = kit.Raycast(scene, ray.origin, ray.direction, kRayLength, 0xFFFFFFFFU, true, true);
            if (!found.empty())
            {
                ++hits;
                distances += found.front().distance;
            }
        }
        benchmark::DoNotOptimize(distances);
    }
    state.counters["hits"] = hits;
    state.counters["sum of distances"] = distances;
    kit.ReleaseScene(scene);
}
BENCHMARK(BM_KitRaycast10000Rays1000StaticBoxes)->Iterations(50)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_ManagerRaycast10000Rays1000StaticBoxes(benchmark::State& state)
{
    PhysicsManager* manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager), 0, kMemBaseObject, kObjectCreateDefault));
    manager->Reset();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    std::vector<Nerin::GameObject*> objects;
    std::string error;
    for (int i = 0; i < kBoxes; ++i)
    {
        Nerin::GameObject* box = CreateGameObject("Box", "Transform", nullptr);
        box->GetComponent<Transform>().SetPosition(BoxCenter(i));
        AddComponent(*box, ClassID(BoxCollider), nullptr, &error);
        objects.push_back(box);
    }
    manager->PhysicsRefreshWhenPaused();
    const std::vector<TestRay>& rays = Rays();
    int hits = 0;
    double distances = 0.0;
    for (auto _ : state)
    {
        hits = 0;
        distances = 0.0;
        for (const TestRay& ray : rays)
        {
            RaycastHit hit;
            if (manager->Raycast(Ray(ray.origin, ray.direction), kRayLength, hit, 0xFFFFFFFFU))
            {
                ++hits;
                distances += hit.distance;
            }
        }
        benchmark::DoNotOptimize(distances);
    }
    state.counters["hits"] = hits;
    state.counters["sum of distances"] = distances;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        DestroyObjectHighLevel(*it);
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(manager);
}
BENCHMARK(BM_ManagerRaycast10000Rays1000StaticBoxes)->Iterations(50)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_BulletRayTest10000Rays1000StaticBoxes(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    btBoxShape boxShape(btVector3(0.5F, 0.5F, 0.5F));
    boxShape.setMargin(0.01F);
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    for (int i = 0; i < kBoxes; ++i)
    {
        auto box = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0.0F, nullptr, &boxShape));
        const Vector3f c = BoxCenter(i);
        box->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
        world.addRigidBody(box.get());
        boxes.push_back(std::move(box));
    }
    world.performDiscreteCollisionDetection();
    const std::vector<TestRay>& rays = Rays();
    int hits = 0;
    double distances = 0.0;
    for (auto _ : state)
    {
        hits = 0;
        distances = 0.0;
        for (const TestRay& ray : rays)
        {
            const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
            const btVector3 to = from + btVector3(ray.direction.x, ray.direction.y, ray.direction.z) * kRayLength;
            btCollisionWorld::ClosestRayResultCallback result(from, to);
            world.rayTest(from, to, result);
            if (result.hasHit())
            {
                ++hits;
                distances += result.m_closestHitFraction * kRayLength;
            }
        }
        benchmark::DoNotOptimize(distances);
    }
    state.counters["hits"] = hits;
    state.counters["sum of distances"] = distances;
    for (auto& box : boxes)
        world.removeRigidBody(box.get());
}
BENCHMARK(BM_BulletRayTest10000Rays1000StaticBoxes)->Iterations(50)->Repetitions(3)->Unit(benchmark::kMillisecond);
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
