// A capsule character controller's Move in a level of 1,000 static 1 m boxes (a 40 x 25 grid 2 m apart
// on a static ground), walking diagonally through them at 0.05 m a call with a little gravity, beside one
// capsule sweep of the same capsule over the same motion (a move makes a few: up, along, down), and one
// closest-hit ray through the same level.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/PhysicsKit/CharacterControllerKit.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"

namespace
{
using namespace physkit;

constexpr float kRadius = 0.4F;
constexpr float kHeight = 1.0F;
const Vector3f kMotion(0.035F, -0.02F, 0.035F);

struct Level
{
    Level()
    {
        kit = CreatePhysicsKit();
        SceneDesc desc;
        desc.gravity = Vector3f(0.0F, -9.81F, 0.0F);
        scene = kit->CreateScene(desc);
        AddBox(Vector3f(40.0F, -0.5F, 25.0F), Vector3f(60.0F, 0.5F, 40.0F));
        for (int i = 0; i < 1000; ++i)
            AddBox(Vector3f(float(i % 40) * 2.0F, 0.5F, float(i / 40) * 2.0F), Vector3f(0.5F, 0.5F, 0.5F));
    }
    ~Level() { ReleasePhysicsKit(kit); }
    void AddBox(const Vector3f& center, const Vector3f& half)
    {
        ActorDesc desc;
        desc.position = center;
        ShapeDesc shape;
        shape.halfExtents = half;
        kit->CreateShape(kit->CreateActor(scene, desc), shape);
    }
    PhysicsKit* kit = nullptr;
    SceneHandle scene;
};

// Starts in the free lane between the first two rows of boxes, resting on the ground.
const Vector3f kStart(1.0F, 0.08F + kRadius + kHeight * 0.5F, 1.0F);

void BM_ControllerMove1000Boxes(benchmark::State& state)
{
    Level level;
    ControllerManager manager(*level.kit);
    CapsuleControllerDesc desc;
    desc.position = ExtendedVec3{kStart.x, kStart.y, kStart.z};
    desc.radius = kRadius;
    desc.height = kHeight;
    desc.skinWidth = 0.08F;
    desc.stepOffset = 0.3F;
    const ControllerHandle controller = manager.CreateController(level.scene, desc);
    int moves = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(manager.Move(controller, kMotion, 0xFFFFFFFF, 0.0F));
        // Back to the start now and then, so the walk stays inside the level.
        if (++moves % 1000 == 0)
            manager.SetPosition(controller, desc.position);
    }
}
BENCHMARK(BM_ControllerMove1000Boxes)->Unit(benchmark::kMicrosecond);

void BM_CapsuleSweep1000Boxes(benchmark::State& state)
{
    Level level;
    const Vector3f half(0.0F, kHeight * 0.5F, 0.0F);
    for (auto _ : state)
        benchmark::DoNotOptimize(level.kit->SweepCapsule(level.scene, kStart - half, kStart + half, kRadius + 0.08F, kMotion, 0xFFFFFFFF, 16));
}
BENCHMARK(BM_CapsuleSweep1000Boxes)->Unit(benchmark::kMicrosecond);

// A closest-hit ray: straight down onto a box (the box and the ground below it on its way), or along the
// second row of boxes at their height from outside the level (the row's 40 boxes on its way).
void BM_Raycast1000Boxes(benchmark::State& state)
{
    Level level;
    const bool alongRow = state.range(0) != 0;
    const Vector3f origin = alongRow ? Vector3f(-5.0F, 0.5F, 2.0F) : Vector3f(2.0F, 10.0F, 2.0F);
    const Vector3f direction = alongRow ? Vector3f(1.0F, 0.0F, 0.0F) : Vector3f(0.0F, -1.0F, 0.0F);
    for (auto _ : state)
        benchmark::DoNotOptimize(level.kit->Raycast(level.scene, origin, direction, 1000.0F, 0xFFFFFFFF, true, false));
}
BENCHMARK(BM_Raycast1000Boxes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
