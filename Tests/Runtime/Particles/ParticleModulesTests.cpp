// The per-step and per-draw modules: velocity, force and limit velocity over lifetime, external forces,
// colour, size and rotation over lifetime and by speed. Frames of a playing system against the numpy
// frame model (pipeline_model.py), single steps against the cases the modules are defined by and
// against integer and numpy references (modules_model.py).

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Particles/ParticleSimdLanes.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Wind/WindZone.h"
#include "Tests/Runtime/Particles/CurveTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
class ModulesGravity : public IPhysics
{
public:
    Vector3f GetPhysicsGravity() const override { return gravity; }
    Vector3f gravity = Vector3f(0.0F, 0.0F, 0.0F);
};

class ParticleModulesTest : public ::testing::Test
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
    }
    ParticleSystem& NewSystem()
    {
        Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(go);
        ParticleSystem& ps = *go->QueryComponent<ParticleSystem>();
        ps.GetShapeModule().SetEnabled(false);
        return ps;
    }
    ModulesGravity m_Gravity;
    std::vector<Nerin::GameObject*> m_Objects;
};

MinMaxCurve Constant(float value)
{
    MinMaxCurve c;
    c.scalar = value;
    c.minMaxState = kMMCScalar;
    return c;
}

// scalar × the normalised age: keys (0, 0) and (1, 1).
MinMaxCurve Linear(float scalar)
{
    MinMaxCurve c;
    c.GetMaxCurve() = curvetest::MakeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
    c.scalar = scalar;
    c.minMaxState = kMMCCurve;
    c.hasOptimizedCurves = BuildCurves(c.polyCurves, c.animationCurves, c.scalar, c.minMaxState);
    return c;
}

// Random between two constants lo and hi.
MinMaxCurve TwoConstants(float lo, float hi)
{
    MinMaxCurve c;
    c.GetMaxCurve() = curvetest::MakeCurve({{0, hi, 0, 0}, {1, hi, 0, 0}});
    c.GetMinCurve() = curvetest::MakeCurve({{0, lo, 0, 0}, {1, lo, 0, 0}});
    c.scalar = 1.0F;
    c.minMaxState = kMMCTwoConstants;
    c.hasOptimizedCurves = BuildCurves(c.polyCurves, c.animationCurves, c.scalar, c.minMaxState);
    return c;
}

// A curve of five keys, which has no polynomial form.
MinMaxCurve FiveKeys(float value)
{
    MinMaxCurve c;
    c.GetMaxCurve() = curvetest::MakeCurve({{0, value, 0, 0}, {0.25F, value, 0, 0}, {0.5F, value, 0, 0}, {0.75F, value, 0, 0}, {1, value, 0, 0}});
    c.scalar = 1.0F;
    c.minMaxState = kMMCCurve;
    c.hasOptimizedCurves = BuildCurves(c.polyCurves, c.animationCurves, c.scalar, c.minMaxState);
    return c;
}

// One particle at rest with the given velocities and ages, in local space at the origin.
struct OneStep
{
    ParticleSystemParticles ps;
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    explicit OneStep(size_t n = 1, uint32_t seed = 77)
    {
        ps.array_resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            ps.position[i] = ps.velocity[i] = ps.animatedVelocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
            ps.lifetime[i] = ps.startLifetime[i] = 2.0F;
            ps.randomSeed[i] = seed + uint32_t(i);
            ps.size[i] = 1.0F;
            ps.rotation[i] = 0.0F;
        }
    }
};

std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w.rfind("0x", 0) == 0 ? double(std::stoul(w, nullptr, 16)) : std::stod(w));
    return out;
}

std::vector<double> ModuleReference(const std::string& commands)
{
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(std::string(NERIN_PARTICLE_TEST_SCRIPTS) + "/modules_model.py", "",
                        std::vector<uint8_t>(commands.begin(), commands.end())));
    return Numbers(run.OutputText());
}

Matrix4x4f RotationY(float degrees)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(0.0F, 0.0F, 0.0F), AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), degrees * 3.14159265F / 180.0F),
             Vector3f(1.0F, 1.0F, 1.0F));
    return m;
}
} // namespace

// ---- Frames against the numpy model ----

TEST_F(ParticleModulesTest, FramesWithTheMotionModulesEqualTheNumpyModel)
{
    struct Case
    {
        const char* options;
        bool velocity, velocityCurve, force, limit, rotation;
    };
    const Case cases[] = {
        {"--life 0.7 --vel 0 1 0.5", true, false, false, false, false},
        {"--life 0.7 --velcurve 0 3 -1", false, true, false, false, false},
        {"--life 0.9 --force 0.5 0 -2", false, false, true, false, false},
        {"--life 0.7 --force 0 0 9 --limit 2.5 0.5", false, false, true, true, false},
        {"--life 0.5 --velcurve 1 3 0 --force 0.5 0 0 --limit 2.5 0.25 --rot 2", false, true, true, true, true},
    };
    const float frames[] = {0.1F, 0.03F, 0.05F, 0.1F, 0.016F, 0.2F, 0.07F, 0.1F, 0.1F};
    for (const Case& c : cases)
    {
        ParticleSystem& ps = NewSystem();
        m_Gravity.gravity = Vector3f(0.0F, -10.0F, 0.0F);
        ps.GetInitialModule().SetGravityModifier(1.0F);
        ps.SetEmissionRate(20.0F);
        ps.SetStartSpeed(2.0F);
        std::istringstream opts(c.options);
        std::string flag;
        opts >> flag;
        float life = 0.0F;
        opts >> life;
        ps.SetStartLifeTime(life);
        VelocityModule& velocity = ps.GetVelocityModule();
        if (c.velocity)
        {
            velocity.SetEnabled(true);
            velocity.x = Constant(0.0F);
            velocity.y = Constant(1.0F);
            velocity.z = Constant(0.5F);
        }
        if (c.velocityCurve)
        {
            velocity.SetEnabled(true);
            const bool last = c.rotation;
            velocity.x = Linear(last ? 1.0F : 0.0F);
            velocity.y = Linear(3.0F);
            velocity.z = Linear(last ? 0.0F : -1.0F);
        }
        if (c.force)
        {
            ForceModule& force = ps.GetForceModule();
            force.SetEnabled(true);
            force.x = Constant(c.limit ? (c.rotation ? 0.5F : 0.0F) : 0.5F);
            force.y = Constant(0.0F);
            force.z = Constant(c.limit ? (c.rotation ? 0.0F : 9.0F) : -2.0F);
        }
        if (c.limit)
        {
            ClampVelocityModule& clamp = ps.GetClampVelocityModule();
            clamp.SetEnabled(true);
            clamp.magnitude = Constant(2.5F);
            clamp.dampen = c.rotation ? 0.25F : 0.5F;
        }
        if (c.rotation)
        {
            ps.GetRotationModule().SetEnabled(true);
            ps.GetRotationModule().curve = Constant(2.0F);
        }
        ps.Play();
        std::string arguments = std::string(c.options) + " --full -10 20 2";
        for (float dt : frames)
        {
            ParticleSystem::Update(ps, dt);
            char buffer[32];
            std::snprintf(buffer, sizeof(buffer), " %.9g", dt);
            arguments += buffer;
        }
        PythonScriptRun run;
        ASSERT_TRUE(run.Run(std::string(NERIN_PARTICLE_TEST_SCRIPTS) + "/pipeline_model.py", arguments));
        std::vector<std::string> lines;
        std::istringstream text(run.OutputText());
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        ASSERT_EQ(ps.GetParticleCount(), lines.size()) << c.options;
        ASSERT_GT(lines.size(), 5U) << c.options;
        const ParticleSystemParticles& p = ps.GetParticles();
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const std::vector<double> v = Numbers(lines[i]);
            ASSERT_EQ(v.size(), 7U);
            for (int a = 0; a < 3; ++a)
            {
                EXPECT_NEAR(p.position[i][a], v[size_t(a)], 2e-5) << c.options << " particle " << i;
                EXPECT_NEAR(p.velocity[i][a], v[size_t(3 + a)], 2e-5) << c.options << " particle " << i;
            }
            if (c.rotation)
            {
                EXPECT_NEAR(p.rotation[i], v[6], 2e-5) << c.options << " particle " << i;
            }
        }
        m_Gravity.gravity = Vector3f(0.0F, 0.0F, 0.0F);
    }
}

// Particles started in a step each take the modules over the part of the step after their birth, also
// where the step outlives some of them, whose places the last new particles take: at rest at birth, with
// no gravity, a survivor's velocity is the force times the time it aged and its position what that and the
// animated velocity moved it.
TEST_F(ParticleModulesTest, EachNewParticleTakesTheForceOverThePartOfTheStepItLived)
{
    struct Case
    {
        const char* name;
        MinMaxCurve x, y;
        bool perFrame;
    };
    const Case cases[] = {
        {"constant force", Constant(3.0F), Constant(-2.0F), false},
        {"force drawn per frame", TwoConstants(1.0F, 2.0F), TwoConstants(-3.0F, -2.0F), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& ps = NewSystem();
        ps.SetStartSpeed(0.0F);
        ps.GetInitialModule().GetLifeTimeCurve() = TwoConstants(0.001F, 0.04F);
        ps.SetEmissionRate(400.0F / 0.03F);
        ForceModule& force = ps.GetForceModule();
        force.SetEnabled(true);
        force.x = c.x;
        force.y = c.y;
        force.z = Constant(0.0F);
        force.randomizePerFrame = c.perFrame;
        VelocityModule& velocity = ps.GetVelocityModule();
        velocity.SetEnabled(true);
        velocity.x = Constant(1.0F);
        velocity.y = velocity.z = Constant(0.0F);
        ps.Play();
        ParticleSystem::Update(ps, 0.03F);
        const ParticleSystemParticles& p = ps.GetParticles();
        // About 400 started, the step longer than the lifetimes of many.
        ASSERT_GT(ps.GetParticleCount(), 50U);
        ASSERT_LT(ps.GetParticleCount(), 380U);
        size_t checked = 0;
        for (size_t i = 0; i < ps.GetParticleCount(); ++i)
        {
            const float aged = p.startLifetime[i] - p.lifetime[i];
            ASSERT_GE(aged, 0.0F);
            ASSERT_LE(aged, 0.03F);
            if (c.perFrame)
            {
                if (aged > 1.0e-4F)
                {
                    // The force this particle drew, within the two constants of each axis.
                    const float fx = p.velocity[i].x / aged;
                    const float fy = p.velocity[i].y / aged;
                    EXPECT_TRUE(fx >= 0.999F && fx <= 2.001F) << i << ": " << fx;
                    EXPECT_TRUE(fy >= -3.001F && fy <= -1.999F) << i << ": " << fy;
                    ++checked;
                }
            }
            else
            {
                EXPECT_NEAR(p.velocity[i].x, 3.0F * aged, 1e-7F) << i;
                EXPECT_NEAR(p.velocity[i].y, -2.0F * aged, 1e-7F) << i;
                ++checked;
            }
            EXPECT_NEAR(p.position[i].x, (p.velocity[i].x + 1.0F) * aged, 1e-7F) << i;
            EXPECT_NEAR(p.position[i].y, p.velocity[i].y * aged, 1e-7F) << i;
        }
        EXPECT_GT(checked, 40U);
    }
}

// ---- Velocity and force ----

TEST(ParticleVelocityModule, ConstantsSpacesAndModes)
{
    // A constant (0, 1, 0) lands in the animated velocity alone.
    OneStep s;
    s.ps.velocity[0] = Vector3f(1.0F, 2.0F, 3.0F);
    VelocityModule v;
    v.x = Constant(0.0F);
    v.y = Constant(1.0F);
    v.z = Constant(0.0F);
    v.Update(s.ro, s.state, s.ps, 0, 1);
    EXPECT_EQ(s.ps.animatedVelocity[0], Vector3f(0.0F, 1.0F, 0.0F));
    EXPECT_EQ(s.ps.velocity[0], Vector3f(1.0F, 2.0F, 3.0F));

    // World curves on a local system turned 90 degrees about y: world +x is local +z. Curves in the
    // simulation space are not turned, whatever the transform.
    s.state.localToWorld = RotationY(90.0F);
    v.x = Constant(1.0F);
    v.y = Constant(0.0F);
    v.inWorldSpace = true;
    s.ps.animatedVelocity[0] = Vector3f(0.0F, 0.0F, 0.0F);
    v.Update(s.ro, s.state, s.ps, 0, 1);
    EXPECT_NEAR(s.ps.animatedVelocity[0].x, 0.0F, 1e-6F);
    EXPECT_NEAR(s.ps.animatedVelocity[0].z, 1.0F, 1e-6F);
    v.inWorldSpace = false;
    s.ps.animatedVelocity[0] = Vector3f(0.0F, 0.0F, 0.0F);
    v.Update(s.ro, s.state, s.ps, 0, 1);
    EXPECT_EQ(s.ps.animatedVelocity[0], Vector3f(1.0F, 0.0F, 0.0F));
    // A world-space system with local curves turns them by the local-to-world matrix.
    s.ro.useLocalSpace = false;
    s.ps.animatedVelocity[0] = Vector3f(0.0F, 0.0F, 0.0F);
    v.Update(s.ro, s.state, s.ps, 0, 1);
    EXPECT_NEAR(s.ps.animatedVelocity[0].z, -1.0F, 1e-6F);
}

TEST(ParticleVelocityModule, EvaluationModesFollowTheThreeCurves)
{
    // Random draws of the particle's velocity generator, from the Python generator.
    const uint32_t seed = 77;
    const std::vector<double> r = ModuleReference("draws 77 0xE0FBD834 3\n");
    ASSERT_EQ(r.size(), 3U);
    struct Case
    {
        MinMaxCurve x, y, z;
        Vector3f expected;
        const char* what;
    };
    const Case cases[] = {
        // All three random between constants with forms: each blended by its own draw (mode 2).
        {TwoConstants(0, 4), TwoConstants(2, 6), TwoConstants(-1, 1),
         Vector3f(float(4 * r[0]), float(2 + 4 * r[1]), float(-1 + 2 * r[2])), "mode 2"},
        // One of them a plain curve: the random axes take their maximum alone (mode 1).
        {TwoConstants(0, 4), Linear(2), TwoConstants(-1, 1), Vector3f(4.0F, 1.0F, 1.0F), "mode 1"},
        // A curve without a polynomial form: key frames, the two-constant axis its maximum (mode 3).
        {TwoConstants(0, 4), FiveKeys(3), Constant(5), Vector3f(4.0F, 3.0F, 5.0F), "mode 3"},
    };
    for (const Case& c : cases)
    {
        OneStep s(1, seed);
        s.ps.lifetime[0] = 1.0F; // age 0.5
        VelocityModule v;
        v.x = c.x;
        v.y = c.y;
        v.z = c.z;
        v.Update(s.ro, s.state, s.ps, 0, 1);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(s.ps.animatedVelocity[0][a], c.expected[a], 1e-5F) << c.what << " axis " << a;
    }
}

TEST(ParticleForceModule, AccumulatesAndKeepsOrRedrawsItsRandomBlend)
{
    OneStep s;
    ForceModule f;
    f.x = Constant(0.0F);
    f.y = Constant(-2.0F);
    f.z = Constant(0.0F);
    for (int i = 0; i < 5; ++i)
        f.Update(s.ro, s.state, s.ps, 0, 1, 0.1F);
    EXPECT_NEAR(s.ps.velocity[0].y, -1.0F, 1e-6F);
    EXPECT_EQ(s.ps.animatedVelocity[0], Vector3f(0.0F, 0.0F, 0.0F));

    // A particle keeps its blend from step to step; randomizePerFrame draws anew every step.
    f.x = TwoConstants(0.0F, 10.0F);
    f.y = TwoConstants(0.0F, 10.0F);
    f.z = TwoConstants(0.0F, 10.0F);
    for (bool perFrame : {false, true})
    {
        f.randomizePerFrame = perFrame;
        OneStep p;
        f.Update(p.ro, p.state, p.ps, 0, 1, 1.0F);
        const Vector3f first = p.ps.velocity[0];
        f.Update(p.ro, p.state, p.ps, 0, 1, 1.0F);
        const Vector3f second = p.ps.velocity[0] - first;
        if (perFrame)
            EXPECT_NE(second, first);
        else
            EXPECT_EQ(second, first);
    }
}

// ---- Limit velocity ----

TEST(ParticleClampVelocityModule, DampsTheExcess)
{
    struct Case
    {
        Vector3f velocity, animated;
        float limit, dampen;
        int steps;
        Vector3f expected;
    };
    const Case cases[] = {
        {{10, 0, 0}, {0, 0, 0}, 4, 1.0F, 1, {4, 0, 0}},
        {{0, 10, 0}, {0, 0, 0}, 4, 0.5F, 1, {0, 7, 0}},
        {{0, 10, 0}, {0, 0, 0}, 4, 0.5F, 2, {0, 5.5F, 0}},
        {{0, 0, 4}, {0, 0, 0}, 4, 0.5F, 1, {0, 0, 4}},
        {{0, 0, 3}, {0, 0, 0}, 4, 1.0F, 1, {0, 0, 3}},
        // Only animated motion: the stored velocity points against the excess.
        {{0, 0, 0}, {10, 0, 0}, 4, 1.0F, 1, {-6, 0, 0}},
        // A total shorter than 1e-5 has no direction: the stored velocity becomes minus the animated one.
        {{1, 0, 0}, {-0.999996F, 0, 0}, 0, 1.0F, 1, {0.999996F, 0, 0}},
    };
    for (const Case& c : cases)
    {
        OneStep s;
        s.ps.velocity[0] = c.velocity;
        s.ps.animatedVelocity[0] = c.animated;
        ClampVelocityModule m;
        m.magnitude = Constant(c.limit);
        m.dampen = c.dampen;
        for (int i = 0; i < c.steps; ++i)
            m.Update(s.ro, s.state, s.ps, 0, 1);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(s.ps.velocity[0][a], c.expected[a], 1e-5F) << c.limit << " " << c.dampen << " axis " << a;
    }

    // Per axis, no conversion: (-10, 2, 0) under limits 4 becomes (-4, 2, 0).
    OneStep s;
    s.ps.velocity[0] = Vector3f(-10.0F, 2.0F, 0.0F);
    ClampVelocityModule m;
    m.separateAxis = true;
    m.x = m.y = m.z = Constant(4.0F);
    m.Update(s.ro, s.state, s.ps, 0, 1);
    EXPECT_EQ(s.ps.velocity[0], Vector3f(-4.0F, 2.0F, 0.0F));

    // Loaded negative limits become 0 and dampen is kept within 0..1.
    m.magnitude = Constant(-3.0F);
    m.dampen = 1.5F;
    m.CheckConsistency();
    EXPECT_EQ(m.magnitude.scalar, 0.0F);
    EXPECT_EQ(m.dampen, 1.0F);
    m.dampen = -1.0F;
    m.CheckConsistency();
    EXPECT_EQ(m.dampen, 0.0F);
}

TEST(ParticleClampVelocityModule, WorldLimitsOnATurnedLocalSystemEqualNumpy)
{
    const float angles[] = {30.0F, 90.0F, -60.0F};
    const Vector3f velocities[] = {{3, 1, -2}, {-5, 0.5F, 4}, {0.2F, -7, 1}};
    std::string commands;
    char line[160];
    for (float a : angles)
        for (const Vector3f& v : velocities)
        {
            std::snprintf(line, sizeof(line), "clamp %g %.9g %.9g %.9g 1 2 0.5 0.75\n", a, v.x, v.y, v.z);
            commands += line;
        }
    const std::vector<double> expected = ModuleReference(commands);
    ASSERT_EQ(expected.size(), 27U);
    size_t k = 0;
    for (float a : angles)
        for (const Vector3f& v : velocities)
        {
            OneStep s;
            s.state.localToWorld = RotationY(a);
            s.ps.velocity[0] = v;
            ClampVelocityModule m;
            m.separateAxis = true;
            m.inWorldSpace = true;
            m.x = Constant(1.0F);
            m.y = Constant(2.0F);
            m.z = Constant(0.5F);
            m.dampen = 0.75F;
            m.Update(s.ro, s.state, s.ps, 0, 1);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(s.ps.velocity[0][axis], expected[k + size_t(axis)], 1e-5) << a << " " << axis;
            k += 3;
        }
}

// ---- External forces ----

TEST(ParticleExternalForcesModule, DirectionalAndSphericalZones)
{
    ParticleSystemWindZoneRecord directional{Vector3f(5, 5, 5), Vector3f(0, 0, 1), 0, 0.0F, 1.0F};
    ExternalForcesModule m;
    m.multiplier = 2.0F;
    OneStep s;
    s.state.minMaxAABB = MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    s.state.windZones = {directional};
    s.ro.useLocalSpace = false;
    m.Update(s.ro, s.state, s.ps, 0, 1, 0.1F);
    EXPECT_NEAR(s.ps.velocity[0].z, 0.2F, 1e-7F);

    // A local system turned about y sees the wind in its own axes (numpy), a scaled zone axis pushes harder.
    const std::vector<double> turned = ModuleReference("wind 90 0 0 2 2 0.1\n");
    ASSERT_EQ(turned.size(), 3U);
    OneStep t;
    t.state.localToWorld = RotationY(90.0F);
    t.state.windZones = {ParticleSystemWindZoneRecord{Vector3f(0, 0, 0), Vector3f(0, 0, 2), 0, 0.0F, 1.0F}};
    m.Update(t.ro, t.state, t.ps, 0, 1, 0.1F);
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(t.ps.velocity[0][a], turned[size_t(a)], 1e-6) << a;

    // Spherical, radius 10: 0.75 × dt towards the centre at half the radius, nothing at the radius, at
    // the centre, with radius 0, for mode 2 or when the sphere misses the bounds; a negative multiplier
    // pushes away.
    struct Case
    {
        Vector3f particle, centre;
        int mode;
        float radius, multiplier;
        Vector3f bmin, bmax;
        Vector3f expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {5, 0, 0}, 1, 10, 1, {-1, -1, -1}, {1, 1, 1}, {0.075F, 0, 0}},
        {{0, 0, 0}, {0, 10, 0}, 1, 10, 1, {-1, -1, -1}, {1, 1, 1}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}, 1, 10, 1, {-1, -1, -1}, {1, 1, 1}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}, 1, 0, 1, {-1, -1, -1}, {1, 1, 1}, {0, 0, 0}},
        {{0.5F, 0, 0}, {0, 0, 0}, 1, 0, 1, {-1, -1, -1}, {1, 1, 1}, {0, 0, 0}},
        {{0, 0, 0}, {5, 0, 0}, 2, 10, 1, {-1, -1, -1}, {1, 1, 1}, {0, 0, 0}},
        {{0, 0, 0}, {5, 0, 0}, 1, 10, 1, {20, 20, 20}, {21, 21, 21}, {0, 0, 0}},
        {{0, 0, 0}, {5, 0, 0}, 1, 10, -1, {-1, -1, -1}, {1, 1, 1}, {-0.075F, 0, 0}},
    };
    for (const Case& c : cases)
    {
        OneStep z;
        z.ro.useLocalSpace = false;
        z.ps.position[0] = c.particle;
        z.state.minMaxAABB = MinMaxAABB(c.bmin, c.bmax);
        z.state.windZones = {ParticleSystemWindZoneRecord{c.centre, Vector3f(0, 0, 1), c.mode, c.radius, 1.0F}};
        ExternalForcesModule e;
        e.multiplier = c.multiplier;
        e.Update(z.ro, z.state, z.ps, 0, 1, 0.1F);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(z.ps.velocity[0][a], c.expected[a], 1e-7F) << c.mode << " " << c.radius << " axis " << a;
    }

    // No zones: nothing; the cache is freed after the frame.
    OneStep none;
    m.Update(none.ro, none.state, none.ps, 0, 1, 0.1F);
    EXPECT_EQ(none.ps.velocity[0], Vector3f(0, 0, 0));
    ExternalForcesModule::FreeCache(s.state);
    EXPECT_TRUE(s.state.windZones.empty());
}

// A spherical zone on a range long enough for the blocks of eight and four and a remainder, at both
// widths: each particle's gain equals numpy's in double precision to within 3e-7 of the largest gain
// (strength × dt), from the centre itself and within the direction threshold out past the radius; a
// zone of radius 0 pushes nothing.
TEST(ParticleExternalForcesModule, ASphericalZoneOnManyParticlesEqualsNumpy)
{
    const size_t kCount = 45;
    const Vector3f centre(0.5F, -1.0F, 2.0F);
    const float radius = 3.0F, strength = 1.7F, dt = 0.02F;
    OneStep s(kCount);
    s.ro.useLocalSpace = false;
    s.state.minMaxAABB = MinMaxAABB(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    Rand rand(9);
    std::string commands;
    for (size_t i = 0; i < kCount; ++i)
    {
        // Distances from 0 to 1.4 radii in all directions; particle 7 at the centre, 11 within 1e-5 of it.
        const Vector3f direction = NormalizeSafe(Vector3f(rand.GetFloat() - 0.5F, rand.GetFloat() - 0.5F, rand.GetFloat() - 0.5F));
        s.ps.position[i] = centre + direction * (radius * 1.4F * float(i) / float(kCount));
    }
    s.ps.position[7] = centre;
    s.ps.position[11] = centre + Vector3f(4.0e-6F, 0.0F, 0.0F);
    for (size_t i = 0; i < kCount; ++i)
    {
        char line[256];
        std::snprintf(line, sizeof(line), "sphere %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", double(s.ps.position[i].x), double(s.ps.position[i].y),
                      double(s.ps.position[i].z), double(centre.x), double(centre.y), double(centre.z), double(radius), double(strength), double(dt));
        commands += line;
    }
    const std::vector<double> expected = ModuleReference(commands);
    ASSERT_EQ(expected.size(), 3 * kCount);

    struct Restore
    {
        ~Restore() { ParticleSimdAllowEightLanes(true); }
    } restore;
    for (bool eight : {false, true})
    {
        ParticleSimdAllowEightLanes(eight);
        for (float zoneRadius : {radius, 0.0F})
        {
            OneStep z = s;
            z.state.windZones = {ParticleSystemWindZoneRecord{centre, Vector3f(0, 0, 1), 1, zoneRadius, strength}};
            ExternalForcesModule e;
            e.Update(z.ro, z.state, z.ps, 0, kCount, dt);
            for (size_t i = 0; i < kCount; ++i)
                for (int a = 0; a < 3; ++a)
                {
                    const double want = zoneRadius == 0.0F ? 0.0 : expected[3 * i + size_t(a)];
                    EXPECT_NEAR(z.ps.velocity[i][a], want, 3e-7 * strength * dt)
                        << (eight ? "eight" : "four") << " lanes, radius " << zoneRadius << ", particle " << i << " axis " << a;
                }
        }
    }
}

// ---- Colour, size and rotation ----

TEST(ParticleColorModules, EightBitProductsEqualTheIntegerReference)
{
    const uint32_t colours[] = {0xFF3264C8U, 0x00000000U, 0xFFFFFFFFU, 0x80402010U, 0x7F01FE33U};
    const uint32_t gradients[][2] = {{0xFF000000U, 0xFFFFFFFFU}, {0x00FF00FFU, 0x10203040U}, {0xFFFFFFFFU, 0x00000000U}};
    std::string commands;
    char line[128];
    for (int mode : {0, 2})
        for (const auto& g : gradients)
            for (size_t i = 0; i < 5; ++i)
            {
                std::snprintf(line, sizeof(line), "colour %u 0x591BC05C 0x%08x 0x%08x 0x%08x %d\n", unsigned(100 + i), colours[i], g[0], g[1], mode);
                commands += line;
            }
    const std::vector<double> expected = ModuleReference(commands);
    ASSERT_EQ(expected.size(), 30U);
    size_t k = 0;
    for (int mode : {0, 2})
        for (const auto& g : gradients)
        {
            OneStep s(5, 100);
            ColorModule m;
            m.gradient.minMaxState = int16_t(mode == 0 ? kMMGColor : kMMGRandomBetweenTwoColors);
            m.gradient.minColor = ColorRGBA32(g[0]);
            m.gradient.maxColor = ColorRGBA32(g[1]);
            ColorRGBA32 out[5];
            for (size_t i = 0; i < 5; ++i)
                out[i] = ColorRGBA32(colours[i]);
            m.Update(s.ps, out, 0, 5);
            for (size_t i = 0; i < 5; ++i)
                EXPECT_EQ(out[i].GetPacked(), uint32_t(expected[k++])) << mode << " " << i;
        }
}

TEST(ParticleColorModules, AGradientFromWhiteToTransparentBlackOverLife)
{
    OneStep s(3);
    s.ps.lifetime[0] = 2.0F; // age 0
    s.ps.lifetime[1] = 1.0F; // age 0.5
    s.ps.lifetime[2] = 0.0F; // age 1
    ColorModule m;
    m.gradient.minMaxState = kMMGGradient;
    GradientNEW& g = m.gradient.maxGradient;
    const GradientNEW::ColorKey colors[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0F}, {ColorRGBAf(0, 0, 0, 1), 1.0F}};
    const GradientNEW::AlphaKey alphas[2] = {{1.0F, 0.0F}, {0.0F, 1.0F}};
    g.SetKeys(colors, 2, alphas, 2);
    ColorRGBA32 out[3] = {ColorRGBA32(200, 100, 50, 255), ColorRGBA32(200, 100, 50, 255), ColorRGBA32(200, 100, 50, 255)};
    m.Update(s.ps, out, 0, 3);
    EXPECT_EQ(out[0], ColorRGBA32(200, 100, 50, 255));
    EXPECT_NEAR(out[1].r, 100, 2);
    EXPECT_NEAR(out[1].a, 128, 2);
    EXPECT_EQ(out[2], ColorRGBA32(0, 0, 0, 0));
}

TEST(ParticleColorModules, AStoredStateBeyondTheFourBlendsTheTwoGradientsAsStateThreeDoes)
{
    // White to black against red to blue, over ages spread across the life; the constant colours, which
    // such a state does not use, are a colour no blend of the gradients gives.
    auto gradients = [](ColorModule& m) {
        const GradientNEW::ColorKey light[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0F}, {ColorRGBAf(0, 0, 0, 1), 1.0F}};
        const GradientNEW::ColorKey hue[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0F}, {ColorRGBAf(0, 0, 1, 1), 1.0F}};
        const GradientNEW::AlphaKey alphas[2] = {{1.0F, 0.0F}, {1.0F, 1.0F}};
        m.gradient.maxGradient.SetKeys(light, 2, alphas, 2);
        m.gradient.minGradient.SetKeys(hue, 2, alphas, 2);
        m.gradient.minColor = m.gradient.maxColor = ColorRGBA32(0x40404040U);
    };
    constexpr size_t kCount = 37;
    ColorRGBA32 out[2][kCount];
    for (int pass = 0; pass < 2; ++pass)
    {
        OneStep s(kCount, 300);
        for (size_t i = 0; i < kCount; ++i)
            s.ps.lifetime[i] = 2.0F * float(i) / float(kCount - 1);
        ColorModule m;
        gradients(m);
        m.gradient.minMaxState = int16_t(pass == 0 ? kMMGRandomBetweenTwoGradients : 5);
        for (ColorRGBA32& c : out[pass])
            c = ColorRGBA32(0xFFFFFFFFU);
        m.Update(s.ps, out[pass], 0, kCount);
    }
    // State 3 takes the flattened gradients, which stay within 3 of the exact blend a channel.
    for (size_t i = 0; i < kCount; ++i)
        for (int c = 0; c < 4; ++c)
        {
            const int a = int((out[0][i].GetPacked() >> (8 * c)) & 0xFF);
            const int b = int((out[1][i].GetPacked() >> (8 * c)) & 0xFF);
            EXPECT_LE(std::abs(a - b), 3) << "particle " << i << " channel " << c;
        }
}

TEST(ParticleSizeModules, NegativeSizesDrawZeroAndTheSpeedRangeStaysApart)
{
    OneStep s(2);
    SizeModule m;
    m.curve = Constant(-1.0F);
    float size[2] = {1.0F, 2.0F};
    m.Update(s.ps, size, 0, 2);
    EXPECT_EQ(size[0], 0.0F);
    m.curve = Constant(std::nanf(""));
    size[1] = 2.0F;
    m.Update(s.ps, size, 1, 2);
    EXPECT_EQ(size[1], 0.0F);

    // (5, 5) loads as (4.999, 5) for colour and size, (5, 5.001) for rotation; speed 5 maps to 1 and 0.
    SizeBySpeedModule bySpeed;
    bySpeed.range = Vector2f(5.0F, 5.0F);
    bySpeed.CheckConsistency();
    EXPECT_FLOAT_EQ(bySpeed.range.x, 4.999F);
    EXPECT_EQ(bySpeed.range.y, 5.0F);
    ColorBySpeedModule colourBySpeed;
    colourBySpeed.range = Vector2f(5.0F, 5.0F);
    colourBySpeed.CheckConsistency();
    EXPECT_FLOAT_EQ(colourBySpeed.range.x, 4.999F);
    RotationBySpeedModule rotationBySpeed;
    rotationBySpeed.range = Vector2f(5.0F, 5.0F);
    rotationBySpeed.CheckConsistency();
    EXPECT_EQ(rotationBySpeed.range.x, 5.0F);
    EXPECT_FLOAT_EQ(rotationBySpeed.range.y, 5.001F);

    OneStep fast(1);
    fast.ps.velocity[0] = Vector3f(3.0F, 0.0F, 0.0F);
    fast.ps.animatedVelocity[0] = Vector3f(0.0F, 4.0F, 0.0F);
    bySpeed.curve = Linear(2.0F);
    float one = 1.0F;
    bySpeed.Update(fast.ps, &one, 0, 1);
    EXPECT_NEAR(one, 2.0F, 1e-5F);
    fast.ps.SetUsesRotationalSpeed();
    fast.ps.rotationalSpeed[0] = 0.0F;
    rotationBySpeed.curve = Linear(2.0F);
    rotationBySpeed.Update(fast.ro, fast.state, fast.ps, 0, 1);
    EXPECT_NEAR(fast.ps.rotationalSpeed[0], 0.0F, 1e-5F);
    // Below the range maps to 0, above to 1.
    fast.ps.velocity[0] = fast.ps.animatedVelocity[0] = Vector3f(0, 0, 0);
    one = 1.0F;
    bySpeed.Update(fast.ps, &one, 0, 1);
    EXPECT_NEAR(one, 0.0F, 1e-6F);
}

TEST_F(ParticleModulesTest, RotationalSpeedIsTheSumOfBothRotationModulesEveryStep)
{
    ParticleSystem& ps = NewSystem();
    ps.GetRotationModule().SetEnabled(true);
    ps.GetRotationModule().curve = Constant(2.0F);
    ps.GetRotationBySpeedModule().SetEnabled(true);
    ps.GetRotationBySpeedModule().curve = Constant(3.0F);
    ps.SetEmissionRate(30.0F);
    ps.Play();
    for (int i = 0; i < 5; ++i)
    {
        ParticleSystem::Update(ps, 0.05F);
        for (size_t k = 0; k < ps.GetParticleCount(); ++k)
            ASSERT_EQ(ps.GetParticles().rotationalSpeed[k], 5.0F);
    }
    ASSERT_GT(ps.GetParticleCount(), 0U);
    // Switched off, the rotation stays where it is.
    ps.GetRotationModule().SetEnabled(false);
    ps.GetRotationBySpeedModule().SetEnabled(false);
    ps.Stop();
    const float before = ps.GetParticles().rotation[0];
    ParticleSystem::Update(ps, 0.05F);
    EXPECT_EQ(ps.GetParticles().rotation[0], before);
}

TEST_F(ParticleModulesTest, TheRendererValuesAreTheStoredOnesTimesTheEnabledModules)
{
    ParticleSystem& ps = NewSystem();
    ps.SetEmissionRate(0.0F);
    ps.Play();
    ps.Emit(2);
    ps.GetSizeModule().SetEnabled(true);
    ps.GetSizeModule().curve = Constant(0.5F);
    ps.GetColorModule().SetEnabled(true);
    ps.GetColorModule().gradient.maxColor = ColorRGBA32(255, 0, 255, 127);
    std::vector<ColorRGBA32> colours(2);
    std::vector<float> sizes(2);
    ParticleSystemParticlesTempData temp;
    temp.color = colours.data();
    temp.size = sizes.data();
    temp.particleCount = 2;
    ParticleSystem::UpdateModulesNonIncremental(ps, ps.GetParticles(), temp, 0, 2);
    const ColorRGBA32 stored = ps.GetParticles().color[0];
    EXPECT_EQ(colours[0], ColorRGBA32(stored.r, 0, stored.b, uint8_t((stored.a * 128) >> 8)));
    EXPECT_EQ(sizes[0], ps.GetParticles().size[0] * 0.5F);
    // Storage is untouched.
    EXPECT_EQ(ps.GetParticles().color[0], stored);

    // A device that takes its vertex colours in the other byte order gets them swizzled after the modules.
    gGraphicsCaps.needsToSwizzleVertexColors = true;
    ParticleSystem::UpdateModulesNonIncremental(ps, ps.GetParticles(), temp, 0, 2);
    gGraphicsCaps.needsToSwizzleVertexColors = false;
    EXPECT_EQ(colours[0], ColorRGBA32(stored.b, 0, stored.r, uint8_t((stored.a * 128) >> 8)));
}

// ---- What other objects tell the modules ----

TEST_F(ParticleModulesTest, TheShapeFollowsItsMeshsChangesAndDeletion)
{
    ParticleSystem& ps = NewSystem();
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const uint16_t indices[3] = {0, 1, 2};
    mesh->SetVertices(v, 3);
    mesh->SetIndices(indices, 3, 0, 0);
    ps.GetShapeModule().type = 6;
    ps.GetShapeModule().mesh = mesh;
    ps.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(ps.GetShapeModule().GetMeshTotalArea(), 0.5F);
    const Vector3f bigger[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    mesh->SetVertices(bigger, 3);
    EXPECT_FLOAT_EQ(ps.GetShapeModule().GetMeshTotalArea(), 2.0F) << "the change message rebuilt the cache";
    DestroySingleObject(mesh);
    EXPECT_EQ(ps.GetShapeModule().GetCachedMesh(), nullptr);
}

TEST_F(ParticleModulesTest, WindZonesAreSampledOncePerFrame)
{
    Nerin::GameObject* wind = CreateGameObject("wind", "Transform", "WindZone", nullptr);
    ASSERT_NE(wind, nullptr);
    m_Objects.push_back(wind);
    WindZone& zone = *wind->QueryComponent<WindZone>();
    zone.SetMode(0);
    zone.SetWindMain(2.0F);
    zone.SetWindPulseMagnitude(0.5F);
    wind->QueryComponent<Transform>()->SetLocalScale(Vector3f(1.0F, 1.0F, 2.0F));
    ParticleSystem& ps = NewSystem();
    ps.GetExternalForcesModule().SetEnabled(true);
    ps.GetExternalForcesModule().AllocateAndCache(ps.GetReadOnlyState(), ps.GetState());
    ASSERT_EQ(ps.GetState().windZones.size(), 1U);
    const ParticleSystemWindZoneRecord& r = ps.GetState().windZones[0];
    // At time 0: main × (1 + 0.5 × 0.333 × 3); the axis keeps the zone's scale.
    EXPECT_FLOAT_EQ(r.zoneStrength, 2.0F * 1.4995F);
    EXPECT_EQ(r.zoneMode, 0);
    EXPECT_NEAR(r.zoneAxis.z, 2.0F, 1e-6F);

    // Over a frame every step sees it; afterwards the snapshot is gone.
    ps.SetEmissionRate(0.0F);
    ps.Play();
    ps.Emit(1);
    const Vector3f before = ps.GetParticles().velocity[0];
    ParticleSystem::Update(ps, 0.1F);
    EXPECT_NEAR(ps.GetParticles().velocity[0].z - before.z, 2.0F * 1.4995F * 2.0F * 0.1F, 1e-4F);
    EXPECT_TRUE(ps.GetState().windZones.empty());
}
