// Particles simulated per second: 200 particle systems of 1,000 particles each (emission at 600 a
// second into a limit of 1,000, lifetimes of 2 s, gravity, the default cone shape, no sub-emitters), one
// frame of 1/60 s per iteration through BeginUpdateAll and EndUpdateAll, with no job scheduler (the
// main thread alone) and with 1, 2 and 4 workers. items_per_second is particle-steps; the "threads"
// counter is the threads that simulate (the main thread helps while it waits).

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kSystems = 200;
const float kFrame = 1.0F / 60.0F;

class EarthGravity : public IPhysics
{
public:
    Vector3f GetPhysicsGravity() const override { return Vector3f(0.0F, -9.81F, 0.0F); }
};

std::vector<ParticleSystem*>& Systems()
{
    static std::vector<ParticleSystem*> s_Systems = [] {
        static const EngineModule* const kModules[] = {&kParticleSystemsModule, &kTerrainModule};
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelWithMessageHandlers);
        static EarthGravity s_Gravity;
        SetIPhysics(&s_Gravity);
        std::vector<ParticleSystem*> out;
        for (int s = 0; s < kSystems; ++s)
        {
            Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
            ParticleSystem& ps = *go->QueryComponent<ParticleSystem>();
            ps.GetInitialModule().SetMaxNumParticles(1000);
            ps.SetStartLifeTime(2.0F);
            ps.SetGravityModifier(1.0F);
            ps.SetEmissionRate(600.0F);
            ps.SetRandomSeed(uint32_t(s + 1));
            ps.Play();
            out.push_back(&ps);
        }
        // Until every system holds its limit.
        for (int frame = 0; frame < 150; ++frame)
        {
            ParticleSystem::BeginUpdateAll(kFrame);
            ParticleSystem::EndUpdateAll();
        }
        return out;
    }();
    return s_Systems;
}

void BM_UpdateParticleSystems(benchmark::State& state)
{
    std::vector<ParticleSystem*>& systems = Systems();
    const int workers = int(state.range(0));
    if (workers > 0)
        CreateJobScheduler(workers);
    int64_t steps = 0;
    for (auto _ : state)
    {
        ParticleSystem::BeginUpdateAll(kFrame);
        ParticleSystem::EndUpdateAll();
        for (const ParticleSystem* ps : systems)
            steps += int64_t(ps->GetParticleCount());
    }
    if (workers > 0)
        DestroyJobScheduler();
    state.SetItemsProcessed(steps);
    state.counters["threads"] = workers + 1;
    state.counters["particles"] = double(steps) / double(state.iterations());
}
BENCHMARK(BM_UpdateParticleSystems)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

NERIN_BENCHMARK_MAIN();
