// Each particle module alone on 100,000 particles for one step, in ns per particle (items per second),
// beside the bare integration pass of a step (position += (velocity + animated velocity) × dt), which is
// the limit: a module should cost at most about three of those, mesh shapes excepted. The BM_Frame and
// BM_Draw entries check those figures against the player doing the same work: one frame of a system of
// 100,000 particles on its game object (ages, gravity, integration, bounds and the module), and the
// renderer's per-draw colours and sizes; BM_Emit does so for the shapes, a system starting a burst.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemsModule.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Wind/WindModule.h"
#include "Runtime/Wind/WindZone.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const size_t kParticles = 100000;
const float kStep = 0.02F;

// The classes of the mesh, particle and terrain modules, once per program.
void StartClasses()
{
    static bool s_Started = [] {
        static const EngineModule* const kModules[] = {&kMeshModule, &kParticleSystemsModule, &kTerrainModule, &kWindModule};
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelWithMessageHandlers);
        return true;
    }();
    (void)s_Started;
}

struct Bench
{
    ParticleSystemParticles ps;
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    Bench() : colors(kParticles), sizes(kParticles)
    {
        ps.SetUsesRotationalSpeed();
        ps.array_resize(kParticles);
        Rand rand(5);
        for (size_t i = 0; i < kParticles; ++i)
        {
            ps.position[i] = Vector3f(rand.GetFloat(), rand.GetFloat(), rand.GetFloat());
            ps.velocity[i] = Vector3f(rand.GetFloat() * 4.0F, rand.GetFloat() * 4.0F, rand.GetFloat() * 4.0F);
            ps.animatedVelocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
            ps.startLifetime[i] = 2.0F;
            ps.lifetime[i] = 2.0F * rand.GetFloat();
            ps.randomSeed[i] = rand.Get();
            ps.rotation[i] = ps.rotationalSpeed[i] = 0.0F;
            ps.size[i] = 1.0F;
            ps.color[i] = ColorRGBA32(200, 100, 50, 255);
        }
        state.minMaxAABB = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(2, 2, 2));
    }
};

MinMaxCurve Curve(float a, float b)
{
    MinMaxCurve c;
    Keyframe keys[2] = {Keyframe(0.0F, a), Keyframe(1.0F, b)};
    keys[0].outSlope = keys[1].inSlope = b - a;
    c.GetMaxCurve().Assign(keys, keys + 2);
    c.scalar = 1.0F;
    c.minMaxState = kMMCCurve;
    c.hasOptimizedCurves = BuildCurves(c.polyCurves, c.animationCurves, c.scalar, c.minMaxState);
    return c;
}

// The settings each module is measured with, alone and in a frame.
void SetUp(VelocityModule& m)
{
    m.x = Curve(0.0F, 1.0F);
    m.y = Curve(1.0F, 0.0F);
    m.z = Curve(0.5F, 2.0F);
}
void SetUp(ForceModule& m)
{
    m.x = Curve(0.0F, 1.0F);
    m.y = Curve(-10.0F, 0.0F);
    m.z = Curve(0.5F, 2.0F);
}
void SetUpLength(ClampVelocityModule& m)
{
    m.magnitude = Curve(3.0F, 1.0F);
    m.dampen = 0.5F;
}
void SetUpPerAxis(ClampVelocityModule& m)
{
    m.separateAxis = true;
    m.x = m.y = m.z = Curve(3.0F, 1.0F);
    m.dampen = 0.5F;
}
void SetUp(RotationModule& m) { m.curve = Curve(0.0F, 3.0F); }
void SetUp(RotationBySpeedModule& m)
{
    m.curve = Curve(0.0F, 3.0F);
    m.range = Vector2f(0.0F, 5.0F);
}
void SetUp(SizeModule& m) { m.curve = Curve(1.0F, 0.0F); }
void SetUp(SizeBySpeedModule& m)
{
    m.curve = Curve(1.0F, 0.0F);
    m.range = Vector2f(0.0F, 5.0F);
}
void SetUp(ColorModule& m)
{
    m.gradient.minMaxState = kMMGGradient;
    const GradientNEW::ColorKey colors[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0F}, {ColorRGBAf(0, 0, 0, 1), 1.0F}};
    const GradientNEW::AlphaKey alphas[2] = {{1.0F, 0.0F}, {0.0F, 1.0F}};
    m.gradient.maxGradient.SetKeys(colors, 2, alphas, 2);
}
void SetUp(ColorBySpeedModule& m)
{
    m.gradient.minMaxState = kMMGRandomBetweenTwoColors;
    m.gradient.minColor = ColorRGBA32(0, 0, 0, 255);
    m.range = Vector2f(0.0F, 5.0F);
}

template<class Step>
void Run(benchmark::State& st, Bench& b, Step step)
{
    for (auto _ : st)
    {
        step();
        benchmark::DoNotOptimize(b.ps.velocity.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(kParticles));
}

void BM_BareIntegration(benchmark::State& st)
{
    Bench b;
    Run(st, b, [&] {
        for (size_t i = 0; i < kParticles; ++i)
            b.ps.position[i] += (b.ps.velocity[i] + b.ps.animatedVelocity[i]) * kStep;
    });
}
BENCHMARK(BM_BareIntegration);

void BM_Velocity(benchmark::State& st)
{
    Bench b;
    VelocityModule m;
    SetUp(m);
    Run(st, b, [&] { m.Update(b.ro, b.state, b.ps, 0, kParticles); });
}
BENCHMARK(BM_Velocity);

void BM_Force(benchmark::State& st)
{
    Bench b;
    ForceModule m;
    SetUp(m);
    Run(st, b, [&] { m.Update(b.ro, b.state, b.ps, 0, kParticles, kStep); });
}
BENCHMARK(BM_Force);

void BM_LimitVelocityLength(benchmark::State& st)
{
    Bench b;
    ClampVelocityModule m;
    SetUpLength(m);
    Run(st, b, [&] { m.Update(b.ro, b.state, b.ps, 0, kParticles); });
}
BENCHMARK(BM_LimitVelocityLength);

void BM_LimitVelocityPerAxis(benchmark::State& st)
{
    Bench b;
    ClampVelocityModule m;
    SetUpPerAxis(m);
    Run(st, b, [&] { m.Update(b.ro, b.state, b.ps, 0, kParticles); });
}
BENCHMARK(BM_LimitVelocityPerAxis);

void BM_ExternalForces(benchmark::State& st)
{
    Bench b;
    b.state.windZones = {ParticleSystemWindZoneRecord{Vector3f(0, 0, 0), Vector3f(0, 0, 1), 0, 0.0F, 1.0F},
                         ParticleSystemWindZoneRecord{Vector3f(1, 1, 1), Vector3f(0, 0, 1), 1, 3.0F, 2.0F}};
    ExternalForcesModule m;
    Run(st, b, [&] { m.Update(b.ro, b.state, b.ps, 0, kParticles, kStep); });
}
BENCHMARK(BM_ExternalForces);

void BM_Rotation(benchmark::State& st)
{
    Bench b;
    RotationModule m;
    SetUp(m);
    Run(st, b, [&] { m.Update(b.ro, b.state, b.ps, 0, kParticles); });
}
BENCHMARK(BM_Rotation);

void BM_RotationBySpeed(benchmark::State& st)
{
    Bench b;
    RotationBySpeedModule m;
    SetUp(m);
    Run(st, b, [&] { m.Update(b.ro, b.state, b.ps, 0, kParticles); });
}
BENCHMARK(BM_RotationBySpeed);

void BM_Size(benchmark::State& st)
{
    Bench b;
    SizeModule m;
    SetUp(m);
    Run(st, b, [&] { m.Update(b.ps, b.sizes.data(), 0, kParticles); });
}
BENCHMARK(BM_Size);

void BM_SizeBySpeed(benchmark::State& st)
{
    Bench b;
    SizeBySpeedModule m;
    SetUp(m);
    Run(st, b, [&] { m.Update(b.ps, b.sizes.data(), 0, kParticles); });
}
BENCHMARK(BM_SizeBySpeed);

void BM_Color(benchmark::State& st)
{
    Bench b;
    ColorModule m;
    SetUp(m);
    Run(st, b, [&] { m.Update(b.ps, b.colors.data(), 0, kParticles); });
}
BENCHMARK(BM_Color);

void BM_ColorBySpeed(benchmark::State& st)
{
    Bench b;
    ColorBySpeedModule m;
    SetUp(m);
    Run(st, b, [&] { m.Update(b.ps, b.colors.data(), 0, kParticles); });
}
BENCHMARK(BM_ColorBySpeed);

// The shapes start particles that InitialModule::Start has put at the emitter heading +z.
void ShapeBench(benchmark::State& st, ShapeModule& shape)
{
    Bench b;
    const Matrix4x4f identity;
    Run(st, b, [&] {
        for (size_t i = 0; i < kParticles; ++i)
        {
            b.ps.position[i] = Vector3f(0.0F, 0.0F, 0.0F);
            b.ps.velocity[i] = Vector3f(0.0F, 0.0F, 1.0F);
        }
        shape.Start(b.ro, b.state, b.ps, identity, 0, 0.0F);
    });
}

void BM_ShapeSphere(benchmark::State& st)
{
    ShapeModule shape;
    shape.type = 0;
    ShapeBench(st, shape);
}
BENCHMARK(BM_ShapeSphere);

void BM_ShapeCone(benchmark::State& st)
{
    ShapeModule shape;
    shape.type = 4;
    ShapeBench(st, shape);
}
BENCHMARK(BM_ShapeCone);

void BM_ShapeBox(benchmark::State& st)
{
    ShapeModule shape;
    shape.type = 5;
    ShapeBench(st, shape);
}
BENCHMARK(BM_ShapeBox);

void BM_ShapeMeshTriangles(benchmark::State& st)
{
    StartClasses();
    // A grid of 32 × 32 quads: 2048 triangles of one area.
    std::vector<Vector3f> vertices;
    std::vector<uint16_t> indices;
    for (int y = 0; y <= 32; ++y)
        for (int x = 0; x <= 32; ++x)
            vertices.push_back(Vector3f(float(x), float(y), 0.0F));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const uint16_t a = uint16_t(y * 33 + x);
            indices.insert(indices.end(), {a, uint16_t(a + 1), uint16_t(a + 33), uint16_t(a + 1), uint16_t(a + 34), uint16_t(a + 33)});
        }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(vertices.data(), int(vertices.size()));
    mesh->SetIndices(indices.data(), int(indices.size()), 0, 0);
    ShapeModule shape;
    shape.type = 6;
    shape.placementMode = 2;
    shape.DidModifyMeshData(mesh);
    ShapeBench(st, shape);
    DestroySingleObject(mesh);
}
BENCHMARK(BM_ShapeMeshTriangles);

// A directional and a spherical wind zone, the sphere wide enough to reach every particle of a run; gone
// with the object.
struct WindZones
{
    std::vector<Nerin::GameObject*> objects;
    WindZones()
    {
        for (int mode : {0, 1})
        {
            Nerin::GameObject* zoneObject = CreateGameObject("wind", "Transform", "WindZone", nullptr);
            WindZone& zone = *zoneObject->QueryComponent<WindZone>();
            zone.SetMode(mode);
            zone.SetRadius(1.0e4F);
            zone.SetWindMain(2.0F);
            zoneObject->QueryComponent<Transform>()->SetPosition(Vector3f(1.0F, 1.0F, 1.0F));
            objects.push_back(zoneObject);
        }
    }
    ~WindZones()
    {
        for (Nerin::GameObject* zone : objects)
            DestroyObjectHighLevel(zone);
    }
};

// One frame of a system of 100,000 particles, of uniformly spread ages that outlive the run, with the
// module `setup` enables.
void BM_Frame(benchmark::State& st, void (*setup)(ParticleSystem&))
{
    StartClasses();
    Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *go->QueryComponent<ParticleSystem>();
    system.GetShapeModule().SetEnabled(false);
    system.SetEnableEmission(false);
    system.GetInitialModule().SetMaxNumParticles(int(kParticles));
    system.GetInitialModule().SetGravityModifier(1.0F);
    system.SetRandomSeed(7);
    system.Emit(int(kParticles));
    ParticleSystemParticles& ps = system.GetParticles();
    Rand rand(5);
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        ps.velocity[i] = Vector3f(rand.GetFloat() * 4.0F, rand.GetFloat() * 4.0F, rand.GetFloat() * 4.0F);
        ps.startLifetime[i] = 1.0e5F;
        ps.lifetime[i] = 1.0e5F * (0.01F + 0.99F * rand.GetFloat());
    }
    setup(system);
    std::unique_ptr<WindZones> zones;
    if (system.GetExternalForcesModule().GetEnabled())
        zones = std::make_unique<WindZones>();
    for (auto _ : st)
    {
        ParticleSystem::Update(system, kStep);
        benchmark::DoNotOptimize(ps.velocity.data());
        benchmark::ClobberMemory();
    }
    if (ps.array_size() != kParticles)
        st.SkipWithError("particles died during the run");
    st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(kParticles));
    zones.reset();
    DestroyObjectHighLevel(go);
}
// The module enabled in a frame, a burst or a draw, with the settings it is measured with alone.
template<class Module, Module& (ParticleSystem::*kGet)(), void (*kSetUp)(Module&)>
void Enable(ParticleSystem& s)
{
    (s.*kGet)().SetEnabled(true);
    kSetUp((s.*kGet)());
}
void EnableExternalForces(ParticleSystem& s)
{
    s.GetExternalForcesModule().SetEnabled(true);
}
// The velocity or force module's constants in world space while the system simulates in local space (on
// a moved transform), so that each new particle's first step brings them into the system's space.
template<class Module, Module& (ParticleSystem::*kGet)()>
void EnableWorldConstants(ParticleSystem& s)
{
    Module& m = (s.*kGet)();
    m.SetEnabled(true);
    m.inWorldSpace = true;
    m.x.scalar = 0.5F;
    m.y.scalar = 1.5F;
    m.z.scalar = -1.0F;
    s.GetTransform().SetPosition(Vector3f(1.0F, 2.0F, 3.0F));
}

BENCHMARK_CAPTURE(BM_Frame, bare, [](ParticleSystem&) {});
BENCHMARK_CAPTURE(BM_Frame, velocity, &Enable<VelocityModule, &ParticleSystem::GetVelocityModule, &SetUp>);
BENCHMARK_CAPTURE(BM_Frame, force, &Enable<ForceModule, &ParticleSystem::GetForceModule, &SetUp>);
BENCHMARK_CAPTURE(BM_Frame, limit_length, &Enable<ClampVelocityModule, &ParticleSystem::GetClampVelocityModule, &SetUpLength>);
BENCHMARK_CAPTURE(BM_Frame, limit_per_axis, &Enable<ClampVelocityModule, &ParticleSystem::GetClampVelocityModule, &SetUpPerAxis>);
BENCHMARK_CAPTURE(BM_Frame, external_forces, &EnableExternalForces);
BENCHMARK_CAPTURE(BM_Frame, rotation, &Enable<RotationModule, &ParticleSystem::GetRotationModule, &SetUp>);
BENCHMARK_CAPTURE(BM_Frame, rotation_by_speed, &Enable<RotationBySpeedModule, &ParticleSystem::GetRotationBySpeedModule, &SetUp>);

// A system on its game object, emission off and its seed fixed, set up by `setup`, starting 100,000
// particles at once through its start path, the particles of the previous iteration dropped first.
template<class Setup>
void RunBurst(benchmark::State& st, Setup setup)
{
    StartClasses();
    Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *go->QueryComponent<ParticleSystem>();
    system.SetEnableEmission(false);
    system.GetInitialModule().SetMaxNumParticles(int(kParticles));
    system.SetRandomSeed(7);
    setup(*go, system);
    for (auto _ : st)
    {
        system.GetParticles().array_resize(0);
        system.Emit(int(kParticles));
        benchmark::DoNotOptimize(system.GetParticles().velocity.data());
        benchmark::ClobberMemory();
    }
    if (system.GetParticles().array_size() != kParticles)
        st.SkipWithError("the burst was not emitted whole");
    st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(kParticles));
    DestroyObjectHighLevel(go);
}

// The burst through the initial module, the shape when `shapeType` is not negative and the start speed.
// Minus the entry without a shape, this is the shape's part of the player's work.
void BM_Emit(benchmark::State& st, int shapeType)
{
    RunBurst(st, [shapeType](Nerin::GameObject&, ParticleSystem& system) {
        ShapeModule& shape = system.GetShapeModule();
        shape.SetEnabled(shapeType >= 0);
        shape.type = shapeType >= 0 ? shapeType : 0;
    });
}
BENCHMARK_CAPTURE(BM_Emit, no_shape, -1);
BENCHMARK_CAPTURE(BM_Emit, sphere, 0);
BENCHMARK_CAPTURE(BM_Emit, cone, 4);
BENCHMARK_CAPTURE(BM_Emit, box, 5);

// The same burst without a shape and with one module on, as BM_Frame measures it: each new particle's
// first step runs the module. A burst starts at the beginning of its step, so that step is empty, but
// the module still sets the particle's animated velocity, clamps its velocity or turns it. Its target
// is at most twice BM_Emit/no_shape. The external forces see no zone here (a script's burst comes
// between the frames, where no zone is cached); the size by speed acts only when drawing and is the
// check that a module the start does not run costs nothing. The rotation modules turn on the rotational
// speeds as a system's first frame does.
void BM_EmitMotion(benchmark::State& st, void (*setup)(ParticleSystem&))
{
    RunBurst(st, [setup](Nerin::GameObject&, ParticleSystem& system) {
        system.GetShapeModule().SetEnabled(false);
        setup(system);
        if (system.GetRotationModule().GetEnabled() || system.GetRotationBySpeedModule().GetEnabled())
            system.GetParticles().SetUsesRotationalSpeed();
    });
}
BENCHMARK_CAPTURE(BM_EmitMotion, velocity, &Enable<VelocityModule, &ParticleSystem::GetVelocityModule, &SetUp>);
BENCHMARK_CAPTURE(BM_EmitMotion, velocity_world, &EnableWorldConstants<VelocityModule, &ParticleSystem::GetVelocityModule>);
BENCHMARK_CAPTURE(BM_EmitMotion, force, &Enable<ForceModule, &ParticleSystem::GetForceModule, &SetUp>);
BENCHMARK_CAPTURE(BM_EmitMotion, force_world, &EnableWorldConstants<ForceModule, &ParticleSystem::GetForceModule>);
BENCHMARK_CAPTURE(BM_EmitMotion, limit_length, &Enable<ClampVelocityModule, &ParticleSystem::GetClampVelocityModule, &SetUpLength>);
BENCHMARK_CAPTURE(BM_EmitMotion, limit_per_axis, &Enable<ClampVelocityModule, &ParticleSystem::GetClampVelocityModule, &SetUpPerAxis>);
BENCHMARK_CAPTURE(BM_EmitMotion, external_forces, &EnableExternalForces);
BENCHMARK_CAPTURE(BM_EmitMotion, rotation, &Enable<RotationModule, &ParticleSystem::GetRotationModule, &SetUp>);
BENCHMARK_CAPTURE(BM_EmitMotion, rotation_by_speed, &Enable<RotationBySpeedModule, &ParticleSystem::GetRotationBySpeedModule, &SetUp>);
BENCHMARK_CAPTURE(BM_EmitMotion, size_by_speed, &Enable<SizeBySpeedModule, &ParticleSystem::GetSizeBySpeedModule, &SetUp>);

// The same burst as the player starts it: one frame of a system whose emission module fires two bursts
// of 50,000 at the start of its cycle, which starts them through the same path and then steps them once;
// this should cost about BM_Emit/no_shape plus BM_Frame/bare without gravity.
void BM_EmitFrame(benchmark::State& st)
{
    StartClasses();
    Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *go->QueryComponent<ParticleSystem>();
    system.GetShapeModule().SetEnabled(false);
    system.SetEmissionRate(0.0F);
    ParticleSystemEmissionData& data = system.GetEmissionModule().GetEmissionData();
    data.burstCount = 2;
    for (int b = 0; b < 2; ++b)
    {
        data.burstTime[b] = 0.0F;
        data.burstParticleCount[b] = uint16_t(kParticles / 2);
    }
    system.GetInitialModule().SetMaxNumParticles(int(kParticles));
    system.SetRandomSeed(7);
    for (auto _ : st)
    {
        system.Stop();
        system.Clear();
        system.Play();
        ParticleSystem::BeginUpdateAll(kStep);
        ParticleSystem::EndUpdateAll();
        benchmark::DoNotOptimize(system.GetParticles().velocity.data());
        benchmark::ClobberMemory();
    }
    if (system.GetParticles().array_size() != kParticles)
        st.SkipWithError("the bursts were not emitted whole");
    st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(kParticles));
    DestroyObjectHighLevel(go);
}
BENCHMARK(BM_EmitFrame);

// The first frame of a system whose emission rate starts 100,000 particles in its one step, each from its
// own birth fraction of the step, with gravity and the module `setup` enables (none for the bare entry):
// the start path with a step of its own for every particle. Target: each module's entry at most twice
// the bare one.
void BM_EmitRate(benchmark::State& st, void (*setup)(ParticleSystem&))
{
    StartClasses();
    Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *go->QueryComponent<ParticleSystem>();
    system.GetShapeModule().SetEnabled(false);
    system.SetEmissionRate(float(kParticles) / kStep);
    system.GetInitialModule().SetMaxNumParticles(int(kParticles));
    system.GetInitialModule().SetGravityModifier(1.0F);
    system.SetRandomSeed(7);
    setup(system);
    std::unique_ptr<WindZones> zones;
    if (system.GetExternalForcesModule().GetEnabled())
        zones = std::make_unique<WindZones>();
    size_t started = 0;
    for (auto _ : st)
    {
        system.Stop();
        system.Clear();
        system.Play();
        ParticleSystem::BeginUpdateAll(kStep);
        ParticleSystem::EndUpdateAll();
        started = system.GetParticles().array_size();
        benchmark::DoNotOptimize(system.GetParticles().velocity.data());
        benchmark::ClobberMemory();
    }
    if (started < kParticles * 99 / 100)
        st.SkipWithError("the step did not start the particles");
    st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(started));
    zones.reset();
    DestroyObjectHighLevel(go);
}
BENCHMARK_CAPTURE(BM_EmitRate, bare, [](ParticleSystem&) {});
BENCHMARK_CAPTURE(BM_EmitRate, velocity, &Enable<VelocityModule, &ParticleSystem::GetVelocityModule, &SetUp>);
BENCHMARK_CAPTURE(BM_EmitRate, force, &Enable<ForceModule, &ParticleSystem::GetForceModule, &SetUp>);
BENCHMARK_CAPTURE(BM_EmitRate, limit_length, &Enable<ClampVelocityModule, &ParticleSystem::GetClampVelocityModule, &SetUpLength>);
BENCHMARK_CAPTURE(BM_EmitRate, limit_per_axis, &Enable<ClampVelocityModule, &ParticleSystem::GetClampVelocityModule, &SetUpPerAxis>);
BENCHMARK_CAPTURE(BM_EmitRate, external_forces, &EnableExternalForces);
BENCHMARK_CAPTURE(BM_EmitRate, rotation, &Enable<RotationModule, &ParticleSystem::GetRotationModule, &SetUp>);
BENCHMARK_CAPTURE(BM_EmitRate, rotation_by_speed, &Enable<RotationBySpeedModule, &ParticleSystem::GetRotationBySpeedModule, &SetUp>);

// The renderer's per-draw colours and sizes of 100,000 particles with the module `setup` enables.
void BM_Draw(benchmark::State& st, void (*setup)(ParticleSystem&))
{
    StartClasses();
    Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
    ParticleSystem& system = *go->QueryComponent<ParticleSystem>();
    Bench b;
    std::vector<ColorRGBA32> colors(kParticles);
    std::vector<float> sizes(kParticles);
    ParticleSystemParticlesTempData temp;
    temp.color = colors.data();
    temp.size = sizes.data();
    temp.particleCount = kParticles;
    setup(system);
    for (auto _ : st)
    {
        ParticleSystem::UpdateModulesNonIncremental(system, b.ps, temp, 0, kParticles);
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(sizes.data());
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * int64_t(kParticles));
    DestroyObjectHighLevel(go);
}
BENCHMARK_CAPTURE(BM_Draw, stored, [](ParticleSystem&) {});
BENCHMARK_CAPTURE(BM_Draw, color, &Enable<ColorModule, &ParticleSystem::GetColorModule, &SetUp>);
BENCHMARK_CAPTURE(BM_Draw, size, &Enable<SizeModule, &ParticleSystem::GetSizeModule, &SetUp>);
BENCHMARK_CAPTURE(BM_Draw, color_and_size_by_speed, [](ParticleSystem& s) {
    Enable<ColorBySpeedModule, &ParticleSystem::GetColorBySpeedModule, &SetUp>(s);
    Enable<SizeBySpeedModule, &ParticleSystem::GetSizeBySpeedModule, &SetUp>(s);
});
} // namespace

NERIN_BENCHMARK_MAIN();
