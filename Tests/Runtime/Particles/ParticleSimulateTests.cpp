// Fast-forward, prewarm and culling, and the closed-form rebuild from recorded emissions: the support
// table, the exact cases, and a fast-forward in closed form against numpy's exact motion and against
// the same fast-forward stepped incrementally, with constant and with linear velocity, force and rotation.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
class SimulateGravity : public IPhysics
{
public:
    Vector3f GetPhysicsGravity() const override { return gravity; }
    Vector3f gravity = Vector3f(0.0F, 0.0F, 0.0F);
};

class ParticleSimulateTest : public ::testing::Test
{
protected:
    // The physics service installed before the test (the physics module's, when the program has it).
    IPhysics* const m_InstalledPhysics = GetIPhysics();
    void SetUp() override
    {
        SetIPhysics(&m_Gravity);
        SetIsWorldPlaying(false);
    }
    void TearDown() override
    {
        for (Nerin::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        SetIPhysics(m_InstalledPhysics);
        SetIsWorldPlaying(false);
    }
    // With the renderer the component adds to its game object.
    ParticleSystem& NewSystem()
    {
        Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(go);
        ParticleSystem& ps = *go->QueryComponent<ParticleSystem>();
        ps.GetShapeModule().SetEnabled(false);
        ps.SetRandomSeed(99);
        return ps;
    }
    static void Refresh(ParticleSystem& ps) { ps.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(ps); }
    SimulateGravity m_Gravity;
    std::vector<Nerin::GameObject*> m_Objects;
};

MinMaxCurve SimConstant(float value)
{
    MinMaxCurve c;
    c.scalar = value;
    c.minMaxState = kMMCScalar;
    return c;
}

// a + b × the normalised age, in its polynomial form.
MinMaxCurve SimLine(float a, float b)
{
    if (b == 0.0F)
        return SimConstant(a);
    MinMaxCurve c;
    Keyframe keys[2] = {Keyframe(0.0F, a), Keyframe(1.0F, a + b)};
    keys[0].outSlope = keys[0].inSlope = keys[1].inSlope = keys[1].outSlope = b;
    c.GetMaxCurve().Assign(keys, keys + 2);
    c.scalar = 1.0F;
    c.minMaxState = kMMCCurve;
    c.hasOptimizedCurves = BuildCurves(c.polyCurves, c.animationCurves, c.scalar, c.minMaxState);
    return c;
}
} // namespace

TEST_F(ParticleSimulateTest, TheClosedFormIsRefusedByWhatItCannotRebuild)
{
    ParticleSystem& ps = NewSystem();
    EXPECT_TRUE(ParticleSystem::DetermineSupportsProcedural(ps));
    ps.GetColorModule().SetEnabled(true);
    ps.GetSizeModule().SetEnabled(true);
    ps.GetSizeBySpeedModule().SetEnabled(true);
    ps.GetVelocityModule().SetEnabled(true);
    ps.GetForceModule().SetEnabled(true);
    ps.GetRotationModule().SetEnabled(true);
    EXPECT_TRUE(ParticleSystem::DetermineSupportsProcedural(ps)) << "drawing modules and closed-form curves keep it";

    struct Refusal
    {
        const char* what;
        void (*set)(ParticleSystem&, bool);
    };
    const Refusal refusals[] = {
        {"world space", [](ParticleSystem& p, bool on) { p.SetSimulationSpace(on ? 1 : 0); }},
        {"collision", [](ParticleSystem& p, bool on) { p.GetCollisionModule().SetEnabled(on); }},
        {"sub-emitters", [](ParticleSystem& p, bool on) { p.GetSubModule().SetEnabled(on); }},
        {"external forces", [](ParticleSystem& p, bool on) { p.GetExternalForcesModule().SetEnabled(on); }},
        {"limit velocity", [](ParticleSystem& p, bool on) { p.GetClampVelocityModule().SetEnabled(on); }},
        {"rotation by speed", [](ParticleSystem& p, bool on) { p.GetRotationBySpeedModule().SetEnabled(on); }},
        {"force randomized per frame", [](ParticleSystem& p, bool on) { p.GetForceModule().randomizePerFrame = on; }},
        {"random lifetime", [](ParticleSystem& p, bool on) { p.GetInitialModule().GetLifeTimeCurve().minMaxState = on ? kMMCTwoConstants : kMMCScalar; }},
        {"distance emission", [](ParticleSystem& p, bool on) { p.GetEmissionModule().GetEmissionData().type = on ? 1 : 0; }},
    };
    for (const Refusal& r : refusals)
    {
        r.set(ps, true);
        EXPECT_FALSE(ParticleSystem::DetermineSupportsProcedural(ps)) << r.what;
        r.set(ps, false);
        EXPECT_TRUE(ParticleSystem::DetermineSupportsProcedural(ps)) << r.what;
    }

    // A stretched renderer, or a script change since the load, turns it off.
    ParticleSystem& drawn = NewSystem();
    Refresh(drawn);
    EXPECT_TRUE(ParticleSystem::CheckSupportsProcedural(drawn));
    drawn.QueryComponent<ParticleSystemRenderer>()->GetData().renderMode = kParticleSystemRenderStretched;
    EXPECT_FALSE(ParticleSystem::CheckSupportsProcedural(drawn));
    drawn.QueryComponent<ParticleSystemRenderer>()->GetData().renderMode = kParticleSystemRenderBillboard;
    drawn.SetEmissionRate(3.0F);
    EXPECT_FALSE(ParticleSystem::CheckSupportsProcedural(drawn));
}

TEST_F(ParticleSimulateTest, ReplaysRebuildParticlesUnderGravityAndDieOut)
{
    ParticleSystem& ps = NewSystem();
    m_Gravity.gravity = Vector3f(0.0F, -10.0F, 0.0F);
    ps.GetInitialModule().SetGravityModifier(1.0F);
    ps.SetStartSpeed(0.0F);
    ps.SetStartLifeTime(5.0F);
    ParticleSystem::Update(ps, 0.0F); // reads the gravity
    std::vector<ParticleSystemEmitReplay>& replays = ps.GetState().emitReplay;
    // A replay whose particles have outlived their lifetime is dropped; the one moved into its slot
    // is rebuilt in the same pass.
    replays = {ParticleSystemEmitReplay{0.0F, 7.0F, 0.0F, 0.0F, 3, 0, 0}, ParticleSystemEmitReplay{0.0F, 2.0F, 0.0F, 0.0F, 1, 0, 0}};
    ParticleSystem::UpdateProcedural(ps);
    ASSERT_EQ(replays.size(), 1U);
    ASSERT_EQ(ps.GetParticleCount(), 1U);
    EXPECT_FLOAT_EQ(ps.GetParticles().position[0].y, -20.0F);
    EXPECT_EQ(ps.GetParticles().velocity[0], Vector3f(0.0F, -20.0F, 0.0F));
    EXPECT_FLOAT_EQ(ps.GetParticles().lifetime[0], 3.0F);
}

TEST_F(ParticleSimulateTest, AFastForwardInClosedFormEqualsNumpyAndTheSteppedRun)
{
    // Velocity v0 + v1·n along x, force f0 + f1·n along z and rotation speed r0 + r1·n over the
    // normalised age n: constants, and lines whose integrals the closed form must take.
    struct Modules
    {
        const char* name;
        float v0, v1, f0, f1, r0, r1;
    };
    const Modules cases[] = {
        {"constants", 0.5F, 0.0F, 1.0F, 0.0F, 2.0F, 0.0F},
        {"lines", 0.5F, 1.5F, -1.0F, 4.0F, 1.0F, -2.0F},
    };
    for (const Modules& c : cases)
    {
        ParticleSystem* systems[2];
        for (int k = 0; k < 2; ++k)
        {
            ParticleSystem& ps = NewSystem();
            systems[k] = &ps;
            ps.GetInitialModule().SetGravityModifier(1.0F);
            ps.SetEmissionRate(10.0F);
            ps.SetStartSpeed(2.0F);
            // Births 0.1 s apart never sit on the end of a life.
            ps.SetStartLifeTime(2.05F);
            VelocityModule& v = ps.GetVelocityModule();
            v.SetEnabled(true);
            v.x = SimLine(c.v0, c.v1);
            v.y = SimConstant(0.0F);
            v.z = SimConstant(0.0F);
            ForceModule& f = ps.GetForceModule();
            f.SetEnabled(true);
            f.x = SimConstant(0.0F);
            f.y = SimConstant(0.0F);
            f.z = SimLine(c.f0, c.f1);
            ps.GetRotationModule().SetEnabled(true);
            ps.GetRotationModule().curve = SimLine(c.r0, c.r1);
            Refresh(ps);
        }
        m_Gravity.gravity = Vector3f(0.0F, -10.0F, 0.0F);
        systems[1]->GetState().supportsProcedural = false;
        for (ParticleSystem* ps : systems)
            ps->Simulate(3.0F, true);
        ASSERT_TRUE(systems[0]->GetState().emitReplay.size() > 0) << c.name << ": the closed form was used";
        EXPECT_TRUE(systems[1]->GetState().emitReplay.empty()) << c.name;
        ASSERT_EQ(systems[0]->GetParticleCount(), systems[1]->GetParticleCount()) << c.name;
        ASSERT_GE(systems[0]->GetParticleCount(), 19U) << c.name;
        EXPECT_TRUE(systems[0]->IsPaused());
        EXPECT_FALSE(systems[0]->IsRegistered());

        // numpy: every particle's state from its age a alone; the stepped run differs by the Euler error.
        std::string input;
        char line[200];
        for (int k = 0; k < 2; ++k)
        {
            const ParticleSystemParticles& p = systems[k]->GetParticles();
            for (size_t i = 0; i < p.array_size(); ++i)
            {
                std::snprintf(line, sizeof(line), "%d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", k, p.startLifetime[i] - p.lifetime[i],
                              p.startLifetime[i], p.position[i].x, p.position[i].y, p.position[i].z, p.velocity[i].x, p.velocity[i].y,
                              p.velocity[i].z, p.rotation[i]);
                input += line;
            }
        }
        const std::string script = R"(
import sys
import numpy as np
v0, v1, f0, f1, r0, r1 = (float(x) for x in sys.argv[1:7])
d = np.array([[float(x) for x in l.split()] for l in sys.stdin if l.strip()])
worst = []
for k, h in ((0, 2e-5), (1, 0.025)):
    rows = d[d[:, 0] == k]
    a, T = rows[:, 1:2], rows[:, 2:3]
    n = a / T
    g = np.array([0.0, -10.0, 0.0])
    x, z = np.array([1.0, 0.0, 0.0]), np.array([0.0, 0.0, 1.0])
    # Start speed 2 along z, gravity; the velocity curve's integral moves, the force's double integral.
    pos = np.array([0.0, 0.0, 2.0]) * a + g * a * a / 2 + x * T * (v0 * n + v1 * n * n / 2) \
        + z * T * T * (f0 * n * n / 2 + f1 * n ** 3 / 6)
    vel = np.array([0.0, 0.0, 2.0]) + g * a + z * T * (f0 * n + f1 * n * n / 2)
    rot = 1 + (T * (r0 * n + r1 * n * n / 2))[:, 0]
    # Euler's error after the steps of h grows as h a (|g| + the curves' slopes) / 2 in position.
    tol_p = h * 10.0 * a[:, 0] + 1e-4
    e = np.max(np.abs(rows[:, 3:6] - pos), axis=1)
    ok = np.all(e <= tol_p) and np.allclose(rows[:, 6:9], vel, atol=1e-4 + 10 * h) and np.allclose(rows[:, 9], rot, atol=1e-4 + 2 * h)
    worst.append((k, float(np.max(e)), bool(ok)))
ages = [np.sort(d[d[:, 0] == k][:, 1]) for k in (0, 1)]
same_ages = np.allclose(ages[0], ages[1], atol=0.021)
print(worst, same_ages)
sys.exit(0 if all(w[2] for w in worst) and same_ages else 1)
)";
        char arguments[160];
        std::snprintf(arguments, sizeof(arguments), "%.9g %.9g %.9g %.9g %.9g %.9g", c.v0, c.v1, c.f0, c.f1, c.r0, c.r1);
        PythonScriptRun run;
        run.Write("closed_form.py", script);
        EXPECT_TRUE(run.Run(run.Path("closed_form.py"), arguments, std::vector<uint8_t>(input.begin(), input.end()))) << c.name << ": " << run.OutputText();
    }
}

TEST_F(ParticleSimulateTest, FastForwardCases)
{
    // A non-looping system of length 5 and lifetime 2: nothing is left at 8, the last particles at 6.5.
    ParticleSystem& once = NewSystem();
    once.SetLoop(false);
    once.SetStartLifeTime(2.0F);
    once.SetEmissionRate(10.0F);
    Refresh(once);
    once.Simulate(8.0F, true);
    EXPECT_TRUE(once.IsStopped());
    EXPECT_EQ(once.GetParticleCount(), 0U);
    once.Simulate(6.5F, true);
    EXPECT_TRUE(once.IsPaused());
    ASSERT_GT(once.GetParticleCount(), 0U);
    for (size_t i = 0; i < once.GetParticleCount(); ++i)
    {
        const float age = once.GetParticles().startLifetime[i] - once.GetParticles().lifetime[i];
        EXPECT_GE(age, 1.5F - 0.03F) << "born in the last half second of the cycle";
    }

    // A start delay of 3 absorbs a fast-forward of 2 and nothing else happens.
    ParticleSystem& late = NewSystem();
    late.SetStartDelay(3.0F);
    late.SetEmissionRate(10.0F);
    Refresh(late);
    late.Simulate(2.0F, true);
    EXPECT_FLOAT_EQ(late.GetState().delayT, 1.0F);
    EXPECT_EQ(late.GetParticleCount(), 0U);
    EXPECT_EQ(late.GetSecPosition(), 0.0F);

    // Without restart a stopped system advances by the time given and is left paused.
    ParticleSystem& plain = NewSystem();
    plain.SetEmissionRate(10.0F);
    plain.Simulate(0.5F, false);
    // In fixed steps of 0.02 s; what is left below a step waits for the next update.
    EXPECT_NEAR(plain.GetSecPosition(), 0.5F, 0.021F);
    EXPECT_TRUE(plain.IsPaused());
    EXPECT_GT(plain.GetParticleCount(), 0U);
}

TEST_F(ParticleSimulateTest, APrewarmedLoopHoldsTheSteadyCount)
{
    ParticleSystem& warm = NewSystem();
    ParticleSystem& cold = NewSystem();
    for (ParticleSystem* ps : {&warm, &cold})
    {
        ps->SetEmissionRate(10.0F);
        ps->SetStartLifeTime(2.0F);
        Refresh(*ps);
    }
    warm.SetPrewarm(true);
    warm.Play();
    EXPECT_TRUE(warm.IsPlaying());
    cold.Play();
    for (int i = 0; i < 500; ++i)
        ParticleSystem::Update(cold, 0.02F);
    EXPECT_EQ(warm.GetParticleCount(), cold.GetParticleCount());
    EXPECT_NEAR(double(warm.GetParticleCount()), 20.0, 1.0);

    // Prewarm needs a loop.
    ParticleSystem& once = NewSystem();
    once.SetPrewarm(true);
    once.SetLoop(false);
    once.SetEmissionRate(10.0F);
    once.Play();
    EXPECT_EQ(once.GetParticleCount(), 0U);
}

TEST_F(ParticleSimulateTest, LoopsCountUpSoThatACulledSystemComesBackWithTheParticlesOfEarlierLoops)
{
    // Cycles of 5 s, particles living 8 s: 11 s after the start, in the third cycle, the particles born
    // since 3 s live. Culled there and seen 1 s later, the catch-up covers 12 s from a restart.
    ParticleSystem& ps = NewSystem();
    ps.SetEmissionRate(10.0F);
    ps.SetStartLifeTime(8.0F);
    Refresh(ps);
    ps.Play();
    for (int i = 0; i < 550; ++i)
        ParticleSystem::Update(ps, 0.02F);
    EXPECT_EQ(ps.GetState().numLoops, 2);
    EXPECT_NEAR(ps.GetSecPosition(), 1.0F, 0.021F);
    EXPECT_NEAR(double(ps.GetParticleCount()), 80.0, 1.0);

    SetIsWorldPlaying(true);
    ps.RendererBecameInvisible();
    ASSERT_TRUE(ps.GetState().culled);
    EXPECT_EQ(ps.GetParticleCount(), 0U);
    ps.GetState().cullTime -= 1.0;
    ps.RendererBecameVisible();
    EXPECT_NEAR(ps.GetSecPosition(), 2.0F, 0.021F);
    EXPECT_NEAR(double(ps.GetParticleCount()), 80.0, 1.0);
}

TEST_F(ParticleSimulateTest, CullingEmptiesAndTheCatchUpCoversTheMissedTime)
{
    ParticleSystem& ps = NewSystem();
    ps.SetEmissionRate(10.0F);
    Refresh(ps);
    ps.Play();
    ParticleSystem::Update(ps, 0.5F);
    ASSERT_GT(ps.GetParticleCount(), 0U);

    // Outside play nothing is culled.
    ps.Cull();
    EXPECT_FALSE(ps.GetState().culled);
    EXPECT_GT(ps.GetParticleCount(), 0U);

    SetIsWorldPlaying(true);
    // A stretched renderer is never culled.
    ParticleSystemRenderer& renderer = *ps.QueryComponent<ParticleSystemRenderer>();
    renderer.GetData().renderMode = kParticleSystemRenderStretched;
    ps.RendererBecameInvisible();
    EXPECT_FALSE(ps.GetState().culled);
    renderer.GetData().renderMode = kParticleSystemRenderBillboard;

    ps.RendererBecameInvisible();
    EXPECT_TRUE(ps.GetState().culled);
    EXPECT_EQ(ps.GetParticleCount(), 0U);
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_FALSE(ps.IsRegistered());

    // Culled at t 1 after two loops of 5 s, seen again 3 s later: 14 s from a restart, so the cycle
    // stands at 4 s and the particles of the last lifetime are there.
    ps.GetState().t = 1.0F;
    ps.GetState().numLoops = 2;
    ps.GetState().cullTime -= 3.0;
    ps.RendererBecameVisible();
    EXPECT_FALSE(ps.GetState().culled);
    EXPECT_NEAR(ps.GetSecPosition(), 4.0F, 0.021F);
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsRegistered());
    EXPECT_NEAR(double(ps.GetParticleCount()), 10.0, 1.0);

    // A system that was stopping is stopped by the cull and stays empty.
    ps.Stop();
    ps.RendererBecameInvisible();
    EXPECT_FALSE(ps.IsPlaying());
    ps.RendererBecameVisible();
    EXPECT_EQ(ps.GetParticleCount(), 0U);
    EXPECT_FALSE(ps.IsPlaying());
}
