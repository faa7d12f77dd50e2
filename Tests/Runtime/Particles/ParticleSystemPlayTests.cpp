// The particle system's play state and script settings, the initial module's seeding and per-step
// update, the emission module's counting against a Python model of its accumulator, and the frame update
// (step rules, delay, end of a cycle, bounds, jobs on 0, 1 and 4 workers, a full set of job groups)
// against a numpy model of the Euler integration with birth fractions.
//
// Sections:
//   Play state
//   Initial module
//   Emission module
//   Frame update
//   Sub-emitters
//   Particles of the script API

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Interfaces/IParticleSystemJobs.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
class TestGravity : public IPhysics
{
public:
    Vector3f GetPhysicsGravity() const override { return gravity; }
    Vector3f gravity = Vector3f(0.0F, 0.0F, 0.0F);
};

class ParticleSystemPlayTest : public ::testing::Test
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
        if (GetJobScheduler() != nullptr)
            DestroyJobScheduler();
    }
    // A system on an active game object at the origin, shape module off so particles head along +z.
    ParticleSystem& NewSystem()
    {
        Nerin::GameObject* go = CreateGameObject("particles", "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(go);
        ParticleSystem& ps = *go->QueryComponent<ParticleSystem>();
        ps.GetShapeModule().SetEnabled(false);
        return ps;
    }

    TestGravity m_Gravity;
    std::vector<Nerin::GameObject*> m_Objects;
};

float FromBits(const std::string& hex)
{
    const uint32_t u = uint32_t(std::stoul(hex, nullptr, 16));
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

std::vector<uint8_t> PositionBytes(const ParticleSystem& ps)
{
    ParticleSystem& p = const_cast<ParticleSystem&>(ps);
    const size_t n = p.GetParticleCount() * sizeof(Vector3f);
    std::vector<uint8_t> out(n);
    if (n > 0)
        std::memcpy(out.data(), p.GetParticles().position.data(), n);
    return out;
}
} // namespace

// ---- Play state ----

TEST_F(ParticleSystemPlayTest, PlayStateFollowsPlayPauseAndStop)
{
    ParticleSystem& ps = NewSystem();
    EXPECT_TRUE(ps.IsStopped());
    EXPECT_FALSE(ps.IsAlive());
    EXPECT_FALSE(ps.IsRegistered());

    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsRegistered());
    ps.SetSecPosition(1.25F);
    ps.Pause();
    EXPECT_TRUE(ps.IsPaused());
    EXPECT_TRUE(ps.IsAlive());
    EXPECT_FALSE(ps.IsRegistered());
    ps.Play();
    EXPECT_EQ(ps.GetSecPosition(), 1.25F) << "a paused system continues";

    ps.GetState().emissionState.carry = 0.5F;
    ps.Stop();
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_TRUE(ps.GetState().stopEmitting);
    ps.Play();
    ps.SetSecPosition(2.0F);
    ps.GetState().emissionState.carry = 0.5F;
    ps.Play();
    EXPECT_EQ(ps.GetSecPosition(), 0.0F) << "a second Play restarts";
    EXPECT_EQ(ps.GetState().emissionState.carry, 0.0F);
    EXPECT_FALSE(ps.GetState().stopEmitting);
}

TEST_F(ParticleSystemPlayTest, PlayDoesNothingOnAnInactiveObjectOrASubEmitter)
{
    ParticleSystem& ps = NewSystem();
    ps.GetState().isSubEmitter = true;
    ps.Play();
    EXPECT_TRUE(ps.IsStopped());
    ps.GetState().isSubEmitter = false;
    ps.GetGameObject().Deactivate();
    ps.Play();
    EXPECT_TRUE(ps.IsStopped());
}

TEST_F(ParticleSystemPlayTest, ScriptSettings)
{
    ParticleSystem& ps = NewSystem();
    ps.SetSimulationSpace(2);
    EXPECT_EQ(ps.GetSimulationSpace(), 1);
    ps.SetSimulationSpace(0);
    EXPECT_EQ(ps.GetSimulationSpace(), 0);
    ps.SetStartColor(ColorRGBAf(1.5F, -0.2F, 0.5F, 1.0F));
    EXPECT_EQ(ps.GetInitialModule().GetColor().maxColor, ColorRGBA32(255, 0, 128, 255));
    ps.SetStartDelay(-3.0F);
    EXPECT_EQ(ps.GetStartDelay(), -3.0F) << "written without clamping";
    ps.GetState().invalidateProcedural = false;
    ps.SetStartSize(2.0F);
    EXPECT_FALSE(ps.GetState().invalidateProcedural);
    ps.SetEmissionRate(7.0F);
    EXPECT_TRUE(ps.GetState().invalidateProcedural);
    EXPECT_FLOAT_EQ(ps.GetEmissionModule().GetEmissionData().rate.polyCurves.maxCurve.Evaluate(0.5F), 7.0F);
}

// ---- Initial module ----

TEST(ParticleInitialModule, SeedCounterStartsAt4920)
{
    ResetGlobalRandomSeed();
    EXPECT_EQ(GetGlobalRandomSeed(), 4920U);
    EXPECT_EQ(GetGlobalRandomSeed(), 4921U);
}

TEST_F(ParticleSystemPlayTest, EqualNonZeroSeedsGiveEqualParticlesAndZeroSeedsDiffer)
{
    std::vector<uint32_t> seeds[3];
    const uint32_t stored[3] = {77, 77, 0};
    for (int k = 0; k < 3; ++k)
    {
        ParticleSystem& ps = NewSystem();
        ps.SetRandomSeed(stored[k]);
        ps.GetInitialModule().ResetSeed(ps.GetReadOnlyState());
        ps.GetInitialModule().GetLifeTimeCurve().minMaxState = kMMCTwoConstants;
        ps.Emit(5);
        ASSERT_EQ(ps.GetParticleCount(), 5U);
        seeds[k].assign(ps.GetParticles().randomSeed.begin(), ps.GetParticles().randomSeed.end());
    }
    EXPECT_EQ(seeds[0], seeds[1]);
    EXPECT_NE(seeds[0], seeds[2]);
}

TEST_F(ParticleSystemPlayTest, UpdateWithoutGravityStillClearsAnimatedVelocity)
{
    ParticleSystem& ps = NewSystem();
    m_Gravity.gravity = Vector3f(0.0F, -10.0F, 0.0F);
    ps.Emit(2);
    ParticleSystemParticles& p = ps.GetParticles();
    p.animatedVelocity[0] = Vector3f(1.0F, 2.0F, 3.0F);
    ps.GetInitialModule().SetGravityModifier(0.0F);
    ps.GetInitialModule().Update(ps.GetReadOnlyState(), ps.GetState(), p, 0, 2, 0.5F, m_Gravity.gravity);
    EXPECT_EQ(p.animatedVelocity[0], Vector3f(0.0F, 0.0F, 0.0F));
    EXPECT_EQ(p.velocity[0], Vector3f(0.0F, 0.0F, 1.0F));
    ps.GetInitialModule().SetGravityModifier(2.0F);
    ps.GetInitialModule().Update(ps.GetReadOnlyState(), ps.GetState(), p, 0, 2, 0.5F, m_Gravity.gravity);
    EXPECT_EQ(p.velocity[1], Vector3f(0.0F, -10.0F, 1.0F));
}

// The gravity a frame's new particles start with in local space follows the transform of that frame: a
// turn about z puts the world's downward gravity along local -x, a turn about x then along local +z.
TEST_F(ParticleSystemPlayTest, NewParticlesInLocalSpaceTakeTheGravityOfTheTransformOfTheirFrame)
{
    ParticleSystem& ps = NewSystem();
    m_Gravity.gravity = Vector3f(0.0F, -10.0F, 0.0F);
    ps.SetSimulationSpace(0);
    ps.GetInitialModule().SetGravityModifier(1.0F);
    ps.SetEmissionRate(20.0F);
    ps.SetStartSpeed(2.0F);
    ps.SetStartLifeTime(100.0F);
    Transform& transform = *ps.QueryComponent<Transform>();
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), 1.57079637F));
    ps.Play();
    ParticleSystem::BeginUpdateAll(0.25F);
    ParticleSystem::EndUpdateAll();
    const ParticleSystemParticles& p = ps.GetParticles();
    const size_t first = ps.GetParticleCount();
    ASSERT_GT(first, 2U);
    // A particle born at the very end of the frame has had no time to fall.
    size_t falling = 0;
    for (size_t i = 0; i < first; ++i)
    {
        EXPECT_LE(p.velocity[i].x, 0.0F) << i;
        EXPECT_NEAR(p.velocity[i].y, 0.0F, 1e-5F) << i;
        EXPECT_NEAR(p.velocity[i].z, 2.0F, 1e-5F) << i;
        falling += p.velocity[i].x < -0.01F ? 1 : 0;
    }
    EXPECT_GE(falling, first - 1);
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(1.0F, 0.0F, 0.0F), 1.57079637F));
    ParticleSystem::BeginUpdateAll(0.25F);
    ParticleSystem::EndUpdateAll();
    const size_t count = ps.GetParticleCount();
    ASSERT_GT(count, first + 2);
    falling = 0;
    for (size_t i = first; i < count; ++i)
    {
        EXPECT_NEAR(p.velocity[i].x, 0.0F, 1e-5F) << i;
        EXPECT_NEAR(p.velocity[i].y, 0.0F, 1e-5F) << i;
        EXPECT_GE(p.velocity[i].z, 2.0F) << i;
        falling += p.velocity[i].z > 2.01F ? 1 : 0;
    }
    EXPECT_GE(falling, count - first - 1);
}

TEST_F(ParticleSystemPlayTest, NewParticlesInLocalSpaceTakeWorldCurvesThroughTheTransformOfTheirStart)
{
    // A world-space velocity of +x on a local system: every particle started in a frame, or by Emit after
    // the transform turned, shows +x brought into the local space of that moment.
    ParticleSystem& ps = NewSystem();
    ps.SetSimulationSpace(0);
    ps.SetEmissionRate(20.0F);
    ps.SetStartSpeed(2.0F);
    ps.SetStartLifeTime(100.0F);
    VelocityModule& velocity = ps.GetVelocityModule();
    velocity.SetEnabled(true);
    velocity.inWorldSpace = true;
    velocity.x.scalar = 1.0F;
    velocity.y.scalar = 0.0F;
    velocity.z.scalar = 0.0F;
    Transform& transform = *ps.QueryComponent<Transform>();
    const ParticleSystemParticles& p = ps.GetParticles();
    auto expectAll = [&](const char* what, size_t from, const Vector3f& expected) {
        ASSERT_GT(ps.GetParticleCount(), from + 2) << what;
        for (size_t i = from; i < ps.GetParticleCount(); ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(p.animatedVelocity[i][a], expected[a], 1e-5F) << what << " particle " << i << " axis " << a;
    };
    // Turned 90 degrees about z world +x is local -y; then about y it is local +z.
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), 1.57079637F));
    ps.Play();
    ParticleSystem::BeginUpdateAll(0.25F);
    ParticleSystem::EndUpdateAll();
    expectAll("first frame", 0, Vector3f(0.0F, -1.0F, 0.0F));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), 1.57079637F));
    ParticleSystem::BeginUpdateAll(0.25F);
    ParticleSystem::EndUpdateAll();
    expectAll("second frame", 0, Vector3f(0.0F, 0.0F, 1.0F));
    const size_t before = ps.GetParticleCount();
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(1.0F, 0.0F, 0.0F), 1.57079637F));
    ps.Emit(5);
    expectAll("emitted", before, Vector3f(1.0F, 0.0F, 0.0F));
    for (size_t i = 0; i < before; ++i)
        EXPECT_NEAR(p.animatedVelocity[i].z, 1.0F, 1e-5F) << "particle " << i << " left as it was";
}

// ---- Emission module ----

namespace
{
size_t EmitOnce(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, float from, float to, float dt, float length,
                Vector3f velocity = Vector3f(0.0F, 0.0F, 0.0F), size_t* continuous = nullptr)
{
    size_t amount = 0;
    size_t numContinuous = 0;
    EmissionModule::Emit(state, amount, numContinuous, data, velocity, from, to, dt, length);
    if (continuous)
        *continuous = numContinuous;
    return amount;
}
}

TEST(ParticleEmission, RateCountsCarryTheFraction)
{
    ParticleSystemEmissionData data;
    data.rate.scalar = 10.0F;
    ParticleSystemEmissionState state;
    EXPECT_EQ(EmitOnce(state, data, 1.0F, 1.1F, 0.1F, 5.0F), 1U);
    EXPECT_NEAR(state.carry, 2.4e-7F, 1e-7F);

    data.rate.scalar = 3.0F;
    state.Clear();
    std::vector<size_t> counts;
    float t = 0.0F;
    for (int i = 0; i < 7; ++i)
    {
        const float from = t;
        t += 0.1F;
        counts.push_back(EmitOnce(state, data, from, t, 0.1F, 5.0F));
    }
    EXPECT_EQ(counts, (std::vector<size_t>{0, 0, 0, 1, 0, 0, 1}));
}

TEST(ParticleEmission, BurstsAtTheStartAndAtTheEndOfTheCycle)
{
    ParticleSystemEmissionData data;
    data.rate.scalar = 0.0F;
    data.burstCount = 2;
    data.burstTime[0] = 0.0F;
    data.burstParticleCount[0] = 30;
    data.burstTime[1] = 5.0F;
    data.burstParticleCount[1] = 7;
    ParticleSystemEmissionState state;
    EXPECT_EQ(EmitOnce(state, data, 0.0F, 0.1F, 0.1F, 5.0F), 30U);
    EXPECT_EQ(EmitOnce(state, data, 4.8F, 4.95F, 0.15F, 5.0F), 0U) << "an ordinary step ends before 5";
    EXPECT_EQ(EmitOnce(state, data, 4.95F, 0.05F, 0.1F, 5.0F), 37U) << "the wrapping step fires both";
    data.burstCount = 1;
    EXPECT_EQ(EmitOnce(state, data, 4.95F, 0.05F, 0.1F, 5.0F), 30U) << "bursts beyond the count are ignored";
}

TEST(ParticleEmission, DistanceEmissionOfAStillEmitterEmitsNothing)
{
    ParticleSystemEmissionData data;
    data.type = 1;
    data.rate.scalar = 50.0F;
    data.burstCount = 1;
    ParticleSystemEmissionState state;
    EXPECT_EQ(EmitOnce(state, data, 0.0F, 0.1F, 0.1F, 5.0F), 0U);
    EXPECT_EQ(state.interval, 1.0F);
    EXPECT_EQ(EmitOnce(state, data, 0.0F, 0.1F, 0.1F, 5.0F, Vector3f(0.0F, 3.0F, 4.0F)), 25U) << "5 units per second, 0.1 s, 50 per unit";
}

TEST(ParticleEmission, CountsOverRandomFrameSequencesEqualThePythonModel)
{
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(std::string(NERIN_PARTICLE_TEST_SCRIPTS) + "/emission_model.py", "1000 20261217"));
    std::vector<std::string> lines;
    std::istringstream text(run.OutputText());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 1000U);
    ParticleSystemEmissionData data;
    ParticleSystemEmissionState state;
    Vector3f velocity;
    float length = 1.0F;
    int steps = 0;
    for (const std::string& line : lines)
    {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "S")
        {
            std::string rate, len, t[4], v[3];
            int type = 0, burstCount = 0, c[4];
            in >> type >> rate >> len >> burstCount;
            for (int i = 0; i < 4; ++i)
                in >> t[i] >> c[i];
            in >> v[0] >> v[1] >> v[2];
            data = ParticleSystemEmissionData();
            data.type = type;
            data.rate.scalar = FromBits(rate);
            length = FromBits(len);
            data.burstCount = uint8_t(burstCount);
            for (int i = 0; i < 4; ++i)
            {
                data.burstTime[i] = FromBits(t[i]);
                data.burstParticleCount[i] = uint16_t(c[i]);
            }
            velocity = Vector3f(FromBits(v[0]), FromBits(v[1]), FromBits(v[2]));
            state.Clear();
            continue;
        }
        std::string from, to, dt;
        size_t amount = 0, continuous = 0;
        in >> from >> to >> dt >> amount >> continuous;
        size_t gotContinuous = 0;
        ASSERT_EQ(EmitOnce(state, data, FromBits(from), FromBits(to), FromBits(dt), length, velocity, &gotContinuous), amount) << line;
        ASSERT_EQ(gotContinuous, continuous) << line;
        ++steps;
    }
    EXPECT_GT(steps, 5000);
}

// ---- Frame update ----

TEST_F(ParticleSystemPlayTest, PositionsAfterFramesEqualTheEulerModelWithBirthFractions)
{
    const float frames[] = {0.1F, 0.03F, 0.05F, 0.1F, 0.016F, 0.2F};
    ParticleSystem& ps = NewSystem();
    m_Gravity.gravity = Vector3f(0.0F, -10.0F, 0.0F);
    ps.GetInitialModule().SetGravityModifier(1.0F);
    ps.SetEmissionRate(10.0F);
    ps.SetStartSpeed(2.0F);
    ps.SetStartLifeTime(100.0F);
    ps.Play();
    std::string arguments = "-10 10 2";
    for (float dt : frames)
    {
        ParticleSystem::BeginUpdateAll(dt);
        ParticleSystem::EndUpdateAll();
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
    ASSERT_EQ(ps.GetParticleCount(), lines.size());
    ASSERT_GT(lines.size(), 3U);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::istringstream in(lines[i]);
        float x, y, z;
        in >> x >> y >> z;
        const Vector3f p = ps.GetParticles().position[i];
        EXPECT_NEAR(p.x, x, 1e-5F) << i;
        EXPECT_NEAR(p.y, y, 1e-5F) << i;
        EXPECT_NEAR(p.z, z, 1e-5F) << i;
    }
}

TEST_F(ParticleSystemPlayTest, StepRules)
{
    ParticleSystem& ps = NewSystem();
    ps.SetEmissionRate(0.0F);
    ps.Play();
    ps.Emit(1);
    ps.Play();
    // A 0.1 s frame runs four steps of 0.025 s, a 0.03 s frame one.
    ParticleSystem::Update1(ps, 0.1F);
    EXPECT_FLOAT_EQ(ps.GetSecPosition(), 0.1F);
    EXPECT_NEAR(ps.GetState().accumulatedDt, 0.0F, 1e-6F);
    EXPECT_FLOAT_EQ(ps.GetParticles().lifetime[0], 0.9F);
    ParticleSystem::Update1(ps, 0.03F);
    EXPECT_FLOAT_EQ(ps.GetSecPosition(), 0.13F);
    EXPECT_NEAR(ps.GetState().accumulatedDt, 0.0F, 1e-6F);

    // A frame below 0.0001 s touches nothing, not even the bounds.
    ps.GetState().minMaxAABB = MinMaxAABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2));
    const float t = ps.GetSecPosition();
    ParticleSystem::BeginUpdateAll(0.00009F);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(ps.GetSecPosition(), t);
    EXPECT_EQ(ps.GetState().minMaxAABB.m_Min, Vector3f(1, 1, 1));

    // At speed 0 the system does not advance and keeps its bounds.
    ps.SetPlaybackSpeed(0.0F);
    ParticleSystem::Update1(ps, 0.1F);
    EXPECT_EQ(ps.GetSecPosition(), t);
    EXPECT_EQ(ps.GetState().minMaxAABB.m_Max, Vector3f(2, 2, 2));

    // However fast a system plays (a damaged file's speed, a script's), an update ends: beyond 1,024 steps
    // a frame the steps grow, and what is left to simulate is less than one of them.
    ps.SetPlaybackSpeed(1e12F);
    ParticleSystem::Update1(ps, 0.1F);
    EXPECT_LT(ps.GetState().accumulatedDt, 1e12F * 0.1F / 1024.0F);
}

// Past the bound an update makes exactly 1,024 steps of d / 1,024: a one-second loop played 512 s in one
// update steps half a second at a time, and its burst at 0.25 s, crossed every other step, starts
// particles whose ages are exactly the half steps after theirs, 0.5 s to 511.5 s.
TEST_F(ParticleSystemPlayTest, PastTheBoundAnUpdateMakes1024EqualSteps)
{
    ParticleSystem& ps = NewSystem();
    ps.SetEmissionRate(0.0F);
    ParticleSystemEmissionData& emission = ps.GetEmissionModule().GetEmissionData();
    emission.burstCount = 1;
    emission.burstTime[0] = 0.25F;
    emission.burstParticleCount[0] = 1;
    ps.GetReadOnlyState().lengthInSec = 1.0F;
    ps.GetInitialModule().SetMaxNumParticles(2000);
    ps.SetStartLifeTime(1000.0F);
    ps.SetStartSpeed(0.0F);
    ps.Play();
    ps.SetPlaybackSpeed(4096.0F);
    ParticleSystem::Update1(ps, 0.125F);
    const ParticleSystemParticles& p = ps.GetParticles();
    ASSERT_EQ(ps.GetParticleCount(), 512U);
    std::vector<float> ages;
    for (size_t i = 0; i < ps.GetParticleCount(); ++i)
        ages.push_back(p.startLifetime[i] - p.lifetime[i]);
    std::sort(ages.begin(), ages.end());
    for (size_t i = 0; i < ages.size(); ++i)
        ASSERT_EQ(ages[i], 0.5F + float(i)) << i;
    EXPECT_EQ(ps.GetState().accumulatedDt, 0.0F);
}

// In world space a particle starts where the moving emitter was when it was born: one born in step j of
// a four-step update lies back along the emitter's motion by its age times the emitter's speed.
TEST_F(ParticleSystemPlayTest, WorldSpaceParticlesOfAMultiStepUpdateStartWhereTheMovingEmitterWas)
{
    ParticleSystem& ps = NewSystem();
    ps.SetSimulationSpace(1);
    ps.SetEmissionRate(60.0F);
    ps.SetStartSpeed(0.0F);
    ps.SetStartLifeTime(100.0F);
    ps.Play();
    ParticleSystem::BeginUpdateAll(0.1F);
    ParticleSystem::EndUpdateAll();
    const size_t first = ps.GetParticleCount();
    // 10 units in 0.1 s: four steps of 0.025 s while the emitter moves at 100 units a second.
    ps.QueryComponent<Transform>()->SetPosition(Vector3f(10.0F, 0.0F, 0.0F));
    ParticleSystem::BeginUpdateAll(0.1F);
    ParticleSystem::EndUpdateAll();
    const ParticleSystemParticles& p = ps.GetParticles();
    ASSERT_GE(ps.GetParticleCount(), first + 5);
    float nearest = 10.0F, farthest = 0.0F;
    for (size_t i = first; i < ps.GetParticleCount(); ++i)
    {
        const float age = p.startLifetime[i] - p.lifetime[i];
        EXPECT_NEAR(p.position[i].x, 10.0F - 100.0F * age, 1e-3F) << i << " aged " << age;
        EXPECT_NEAR(p.position[i].y, 0.0F, 1e-5F) << i;
        nearest = std::min(nearest, 10.0F - p.position[i].x);
        farthest = std::max(farthest, 10.0F - p.position[i].x);
    }
    // Births spread over every step of the frame, not only its last.
    EXPECT_LT(nearest, 2.5F);
    EXPECT_GT(farthest, 7.5F);
}

TEST_F(ParticleSystemPlayTest, ADyingParticleTakesTheLastOnesPlaceWhichIsCheckedInTurn)
{
    ParticleSystem& ps = NewSystem();
    ps.SetEmissionRate(0.0F);
    // Without the closed form the bounds are the particles' own.
    ps.GetState().supportsProcedural = false;
    ps.Play();
    ps.Emit(10);
    // Particles 1, 3, 7 and 9 die in the next step; each one's place goes to the last particle, which
    // may die itself: 9 takes 1's place and dies, 8 follows; 7 takes 3's place and dies, 6 follows.
    ParticleSystemParticles& p = ps.GetParticles();
    for (size_t i = 0; i < 10; ++i)
    {
        const bool dies = i == 1 || i == 3 || i == 7 || i == 9;
        p.lifetime[i] = dies ? 0.01F : 0.5F;
        p.position[i] = Vector3f(float(i), 0.0F, 0.0F);
        p.velocity[i] = Vector3f(0.0F, 0.0F, 0.0F);
    }
    ParticleSystem::Update1(ps, 0.02F);
    const float survivors[] = {0, 8, 2, 6, 4, 5};
    ASSERT_EQ(ps.GetParticleCount(), 6U);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(p.position[i].x, survivors[i]) << i;
        EXPECT_FLOAT_EQ(p.lifetime[i], 0.48F) << i;
    }
    // The bounds of what is left, with the margin of a particle of size 1.
    const MinMaxAABB& box = ps.GetState().minMaxAABB;
    EXPECT_EQ(box.m_Min, Vector3f(-0.71F, -0.71F, -0.71F));
    EXPECT_EQ(box.m_Max, Vector3f(8.0F + 0.71F, 0.71F, 0.71F));
}

TEST_F(ParticleSystemPlayTest, StartDelayAbsorbsTheFirstHalfSecond)
{
    ParticleSystem& ps = NewSystem();
    ps.SetStartDelay(0.5F);
    ps.SetEmissionRate(100.0F);
    ps.Play();
    for (int i = 0; i < 5; ++i)
        ParticleSystem::Update1(ps, 0.1F);
    EXPECT_EQ(ps.GetSecPosition(), 0.0F);
    EXPECT_EQ(ps.GetParticleCount(), 0U);
    ParticleSystem::Update1(ps, 0.1F);
    // What is left of the frame after the delay is simulated (to within one step, as the sum of the
    // five frames is not exactly 0.5).
    EXPECT_NEAR(ps.GetSecPosition(), 0.1F, 0.026F);
    EXPECT_GT(ps.GetParticleCount(), 0U);
}

TEST_F(ParticleSystemPlayTest, ANonLoopingSystemEndsStopsAndUnregisters)
{
    ParticleSystem& ps = NewSystem();
    ps.SetLoop(false);
    ps.GetReadOnlyState().lengthInSec = 1.0F;
    ps.SetEmissionRate(20.0F);
    ps.SetStartLifeTime(0.5F);
    ps.Play();
    for (int i = 0; i < 50 && ps.IsRegistered(); ++i)
    {
        ParticleSystem::BeginUpdateAll(0.05F);
        ParticleSystem::EndUpdateAll();
        if (ps.GetSecPosition() >= 1.0F)
            EXPECT_TRUE(ps.GetState().stopEmitting);
        else
            EXPECT_FALSE(ps.GetState().stopEmitting);
    }
    EXPECT_FALSE(ps.IsRegistered());
    EXPECT_TRUE(ps.IsStopped());
    EXPECT_EQ(ps.GetParticleCount(), 0U);
    EXPECT_EQ(ps.GetSecPosition(), 1.0F);
}

TEST_F(ParticleSystemPlayTest, EstimatedBoundsOfAClosedFormSystem)
{
    ParticleSystem& ps = NewSystem();
    ps.SetStartSpeed(5.0F);
    ps.SetStartLifeTime(2.0F);
    ps.Emit(3);
    ps.GetState().invalidateProcedural = false;
    ps.GetParticles().position[1] = Vector3f(100.0F, 0.0F, 0.0F);
    ParticleSystem::UpdateBounds(ps);
    const MinMaxAABB& box = ps.GetState().minMaxAABB;
    EXPECT_FLOAT_EQ(box.m_Min.x, -0.71F);
    EXPECT_FLOAT_EQ(box.m_Min.z, -0.71F);
    EXPECT_FLOAT_EQ(box.m_Max.y, 0.71F);
    EXPECT_FLOAT_EQ(box.m_Max.z, 10.71F);

    ps.GetState().invalidateProcedural = true;
    ParticleSystem::UpdateBounds(ps);
    EXPECT_FLOAT_EQ(ps.GetState().minMaxAABB.m_Max.x, 100.71F) << "exact bounds after a script change";
    ps.Clear(true);
    EXPECT_EQ(ps.GetState().minMaxAABB.m_Max, Vector3f(0.0F, 0.0F, 0.0F));
}

namespace
{
std::vector<std::vector<uint8_t>> RunSystems(ParticleSystemPlayTest& test, std::vector<ParticleSystem*>& systems)
{
    for (int frame = 0; frame < 40; ++frame)
    {
        ParticleSystem::BeginUpdateAll(0.02F + 0.01F * float(frame % 5));
        ParticleSystem::EndUpdateAll();
    }
    std::vector<std::vector<uint8_t>> out;
    for (ParticleSystem* ps : systems)
        out.push_back(PositionBytes(*ps));
    (void)test;
    return out;
}
}

TEST_F(ParticleSystemPlayTest, ZeroOneAndFourWorkersGiveIdenticalBytes)
{
    m_Gravity.gravity = Vector3f(0.0F, -9.81F, 0.0F);
    std::vector<std::vector<uint8_t>> results[3];
    const int workers[3] = {0, 1, 4};
    for (int k = 0; k < 3; ++k)
    {
        CreateJobScheduler(workers[k]);
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 12; ++i)
        {
            ParticleSystem& ps = NewSystem();
            ps.SetRandomSeed(uint32_t(100 + i));
            ps.GetInitialModule().ResetSeed(ps.GetReadOnlyState());
            ps.GetInitialModule().SetGravityModifier(0.5F + 0.1F * float(i));
            ps.SetEmissionRate(50.0F + float(i));
            ps.GetInitialModule().GetSpeedCurve().minMaxState = kMMCTwoConstants;
            ps.GetInitialModule().GetSpeedCurve().GetMinCurve().GetKey(0).value = 0.5F;
            ps.SetStartSpeed(3.0F);
            ps.Play();
            systems.push_back(&ps);
        }
        results[k] = RunSystems(*this, systems);
        for (Nerin::GameObject* go : m_Objects)
            DestroyObjectHighLevel(go);
        m_Objects.clear();
        DestroyJobScheduler();
    }
    ASSERT_FALSE(results[0][0].empty());
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

// With every job group reserved elsewhere the systems are simulated on the main thread instead of
// skipping the frame.
TEST_F(ParticleSystemPlayTest, SystemsRunOnTheMainThreadWhenNoJobGroupIsFree)
{
    CreateJobScheduler(2);
    ParticleSystem& ps = NewSystem();
    ps.SetEmissionRate(100.0F);
    ps.Play();
    JobScheduler& scheduler = *GetJobScheduler();
    std::vector<int> taken;
    for (int i = 0; i < scheduler.GetGroupCount(); ++i)
        taken.push_back(scheduler.BeginGroup(0));
    ParticleSystem::BeginUpdateAll(0.1F);
    ParticleSystem::EndUpdateAll();
    for (int group : taken)
        if (group >= 0)
            scheduler.WaitForGroup(group);
    EXPECT_FLOAT_EQ(ps.GetSecPosition(), 0.1F);
    EXPECT_EQ(ps.GetParticleCount(), 10U);
}

TEST_F(ParticleSystemPlayTest, RayBudgetIsSharedAmongReducedQualityWorldColliders)
{
    std::vector<ParticleSystem*> systems;
    for (int count : {10, 50, 200})
    {
        ParticleSystem& ps = NewSystem();
        ps.GetCollisionModule().SetEnabled(true);
        ps.GetCollisionModule().type = 1;
        ps.GetCollisionModule().quality = 1;
        ps.Emit(count);
        systems.push_back(&ps);
    }
    ParticleSystem::AssignRayBudgets(100);
    EXPECT_EQ(systems[0]->GetRayBudget(), 10);
    EXPECT_EQ(systems[1]->GetRayBudget(), 50);
    EXPECT_EQ(systems[2]->GetRayBudget(), 40);

    // Quality 0 raycasts every particle; planes mode never raycasts.
    systems[0]->GetCollisionModule().quality = 0;
    systems[1]->GetCollisionModule().type = 0;
    ParticleSystem::AssignRayBudgets(100);
    EXPECT_EQ(systems[0]->GetRayBudget(), 10);
    EXPECT_EQ(systems[1]->GetRayBudget(), 0);
    EXPECT_EQ(systems[2]->GetRayBudget(), 100);
}

TEST_F(ParticleSystemPlayTest, QualityTwoRaycastsOneFrameInFive)
{
    ParticleSystem& ps = NewSystem();
    ps.GetCollisionModule().SetEnabled(true);
    ps.GetCollisionModule().type = 1;
    ps.GetCollisionModule().quality = 2;
    ps.Emit(20);
    std::vector<int> frames;
    for (int frame = 1; frame <= 15; ++frame)
    {
        ParticleSystem::AssignRayBudgets(100);
        if (ps.GetRayBudget() > 0)
            frames.push_back(frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{5, 10, 15}));
}

// The render manager's renderer update finishes the frame's jobs through the installed service.
TEST_F(ParticleSystemPlayTest, TheInstalledJobServiceFinishesTheFrame)
{
    CreateJobScheduler(4);
    ParticleSystem& ps = NewSystem();
    ps.SetEmissionRate(100.0F);
    ps.Play();
    ASSERT_NE(GetIParticleSystemJobs(), nullptr);
    ParticleSystem::BeginUpdateAll(0.05F);
    GetIParticleSystemJobs()->SyncParticleSystemJobs();
    EXPECT_EQ(ps.GetParticleCount(), 5U);
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(ps.GetParticleCount(), 5U);
}

// ---- Sub-emitters ----

namespace
{
// A sub-emitter that emits only bursts of count at time 0.
void MakeBurstEmitter(ParticleSystem& ps, uint16_t count)
{
    ps.SetEmissionRate(0.0F);
    ParticleSystemEmissionData& data = ps.GetEmissionModule().GetEmissionData();
    data.burstCount = 1;
    data.burstTime[0] = 0.0F;
    data.burstParticleCount[0] = count;
    ps.SetStartLifeTime(100.0F);
    ps.GetInitialModule().SetMaxNumParticles(100000);
}

void RunFrames(int frames, float dt)
{
    for (int i = 0; i < frames; ++i)
    {
        ParticleSystem::BeginUpdateAll(dt);
        ParticleSystem::EndUpdateAll();
    }
}
}

TEST_F(ParticleSystemPlayTest, DeathSubEmitterEmitsItsBurstPerDyingParticle)
{
    ParticleSystem& parent = NewSystem();
    ParticleSystem& child = NewSystem();
    MakeBurstEmitter(child, 30);
    parent.SetEmissionRate(0.0F);
    parent.SetStartLifeTime(0.05F);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath[1] = &child;
    parent.Play();
    parent.Emit(3);
    RunFrames(4, 0.03F);
    EXPECT_EQ(parent.GetParticleCount(), 0U);
    EXPECT_EQ(child.GetParticleCount(), 90U);
    EXPECT_TRUE(child.GetState().isSubEmitter);
    EXPECT_TRUE(child.IsRegistered());
    // A sub-emitter is played only by its parent.
    child.Stop();
    child.Play();
    EXPECT_TRUE(child.GetState().stopEmitting);
}

TEST_F(ParticleSystemPlayTest, OneSystemInTwoBirthSlotsEmitsTwice)
{
    ParticleSystem& parent = NewSystem();
    ParticleSystem& child = NewSystem();
    MakeBurstEmitter(child, 5);
    parent.SetEmissionRate(0.0F);
    parent.SetStartLifeTime(10.0F);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterBirth[0] = &child;
    parent.GetSubModule().subEmitterBirth[1] = &child;
    parent.Play();
    parent.Emit(2);
    RunFrames(3, 0.03F);
    EXPECT_EQ(child.GetParticleCount(), 20U) << "five per slot and parent particle, once";
    EXPECT_EQ(parent.GetParticles().numEmitAccumulators, 2);
}

TEST_F(ParticleSystemPlayTest, NoWayOfEmittingGoesPastTheMaximumParticleCount)
{
    // A limit of 7 against far more long-lived particles from every source: the frame's steps, the
    // closed form of a fast-forward, bursts, scripts' Emit and a sub-emitter.
    enum class Source { RateStepwise, RateClosedForm, Burst, Emit, SubEmitter };
    const struct
    {
        const char* name;
        Source source;
    } cases[] = {{"rate, stepwise", Source::RateStepwise}, {"rate, fast-forward in closed form", Source::RateClosedForm}, {"burst", Source::Burst},
                 {"Emit", Source::Emit}, {"birth sub-emitter", Source::SubEmitter}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& ps = NewSystem();
        MakeBurstEmitter(ps, c.source == Source::Burst || c.source == Source::SubEmitter ? 40 : 0);
        ps.GetInitialModule().SetMaxNumParticles(7);
        if (c.source == Source::RateStepwise || c.source == Source::RateClosedForm)
            ps.SetEmissionRate(500.0F);
        ps.GetState().supportsProcedural = ParticleSystem::DetermineSupportsProcedural(ps);
        if (c.source == Source::Emit)
        {
            ps.Emit(40);
            EXPECT_EQ(ps.GetParticleCount(), 7U);
            ps.Emit(5);
        }
        else if (c.source == Source::SubEmitter)
        {
            ParticleSystem& parent = NewSystem();
            parent.SetEmissionRate(0.0F);
            parent.SetStartLifeTime(10.0F);
            parent.GetSubModule().SetEnabled(true);
            parent.GetSubModule().subEmitterBirth[0] = &ps;
            parent.Play();
            parent.Emit(3);
        }
        else if (c.source == Source::RateClosedForm)
        {
            ps.Simulate(2.0F, true);
            EXPECT_FALSE(ps.GetState().emitReplay.empty()) << "rebuilt in closed form";
        }
        else
            ps.Play();
        RunFrames(10, 0.03F);
        EXPECT_EQ(ps.GetParticleCount(), 7U);
    }
}

TEST_F(ParticleSystemPlayTest, BirthSubEmitterWaitsForItsStartDelay)
{
    ParticleSystem& parent = NewSystem();
    ParticleSystem& child = NewSystem();
    child.SetEmissionRate(100.0F);
    child.SetStartLifeTime(100.0F);
    child.SetStartDelay(0.5F);
    child.SetLoop(false);
    child.GetReadOnlyState().lengthInSec = 0.2F;
    parent.SetEmissionRate(0.0F);
    parent.SetStartLifeTime(10.0F);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterBirth[1] = &child;
    parent.Play();
    parent.Emit(1);
    RunFrames(16, 0.03F);
    EXPECT_EQ(child.GetParticleCount(), 0U) << "the parent particle is younger than 0.5 s";
    RunFrames(20, 0.03F);
    const size_t emitted = child.GetParticleCount();
    EXPECT_NEAR(double(emitted), 20.0, 2.0) << "100 per second over the 0.2 s window";
    RunFrames(20, 0.03F);
    EXPECT_EQ(child.GetParticleCount(), emitted) << "nothing after the window of a non-looping sub-emitter";
}

TEST_F(ParticleSystemPlayTest, CommandsBeyond1024AFrameAreDropped)
{
    ParticleSystem& parent = NewSystem();
    ParticleSystem& child = NewSystem();
    MakeBurstEmitter(child, 1);
    parent.SetEmissionRate(0.0F);
    parent.SetStartLifeTime(0.01F);
    parent.GetInitialModule().SetMaxNumParticles(5000);
    parent.GetSubModule().SetEnabled(true);
    parent.GetSubModule().subEmitterDeath[0] = &child;
    parent.Play();
    parent.Emit(2000);
    RunFrames(1, 0.02F);
    EXPECT_EQ(parent.GetParticleCount(), 0U);
    EXPECT_EQ(child.GetParticleCount(), 1024U);
}

TEST_F(ParticleSystemPlayTest, ACommandCatchesUpInWholeFixedSteps)
{
    ParticleSystem& child = NewSystem();
    child.SetStartLifeTime(1.0F);
    SubEmitterEmitCommand command = {};
    command.velocity = Vector3f(0.0F, 0.0F, 2.0F);
    command.particlesToEmit = 3;
    command.age = 2.5F * 0.02F;
    child.EmitCommand(command, false, 0.02F);
    ASSERT_EQ(child.GetParticleCount(), 3U);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(child.GetParticles().lifetime[i], 0.96F) << i;
    EXPECT_TRUE(child.IsRegistered());
}

TEST(ParticleSubEmitters, UpVectorsOfTheEmitMatrix)
{
    const Matrix4x4f alongZ = ParticleSystem::CalculateSubEmitMatrix(Vector3f(1, 2, 3), Vector3f(0, 0, 5));
    EXPECT_NEAR(alongZ.GetAxisY().y, 1.0F, 1e-6F);
    EXPECT_NEAR(alongZ.GetAxisZ().z, 1.0F, 1e-6F);
    EXPECT_EQ(alongZ.GetPosition(), Vector3f(1, 2, 3));
    const Matrix4x4f alongX = ParticleSystem::CalculateSubEmitMatrix(Vector3f(0, 0, 0), Vector3f(3, 0, 0));
    EXPECT_NEAR(alongX.GetAxisY().z, 1.0F, 1e-6F);
    EXPECT_NEAR(alongX.GetAxisZ().x, 1.0F, 1e-6F);
}

TEST_F(ParticleSystemPlayTest, MaximumLifeTimeOfACycleOfSubEmittersEnds)
{
    ParticleSystem& a = NewSystem();
    ParticleSystem& b = NewSystem();
    a.SetStartLifeTime(1.0F);
    b.SetStartLifeTime(2.0F);
    a.GetSubModule().subEmitterBirth[0] = &b;
    a.GetSubModule().subEmitterDeath[0] = &a;
    b.GetSubModule().subEmitterDeath[0] = &a;
    // a -> b (0 + 2) -> a (2 + 1); a is on the path already, so the chain ends there.
    EXPECT_FLOAT_EQ(a.CalculateSubEmitterMaximumLifeTime(0.0F), 3.0F);
    EXPECT_FLOAT_EQ(b.CalculateSubEmitterMaximumLifeTime(1.0F), 4.0F);
}

// ---- Particles of the script API ----

namespace
{
ParticleSystemParticle Record(float lifetime, float startLifetime, float size)
{
    ParticleSystemParticle record = {};
    record.lifetime = lifetime;
    record.startLifetime = startLifetime;
    record.size = size;
    record.color = ColorRGBA32(1, 2, 3, 4);
    record.position = Vector3f(lifetime, 0.0F, 0.0F);
    return record;
}
}

TEST_F(ParticleSystemPlayTest, SetParticlesCapsLifetimesAndRemovesNegativeOnesWithTheirDeathEmissions)
{
    ParticleSystem& ps = NewSystem();
    ParticleSystem& child = NewSystem();
    MakeBurstEmitter(child, 4);
    ps.GetSubModule().SetEnabled(true);
    ps.GetSubModule().subEmitterDeath[0] = &child;
    ParticleSystem::SetupSubEmitters(ps);
    ps.GetState().invalidateProcedural = false;
    ParticleSystemParticle records[3] = {Record(5.0F, 2.0F, 0.5F), Record(-1.0F, 2.0F, 3.0F), Record(1.0F, 2.0F, 1.0F)};
    ps.SetParticlesExternal(records, 3);
    EXPECT_EQ(records[0].lifetime, 2.0F) << "written back into the script's array";
    ASSERT_EQ(ps.GetParticleCount(), 2U);
    EXPECT_EQ(ps.GetParticles().lifetime[0], 2.0F);
    EXPECT_EQ(ps.GetParticles().lifetime[1], 1.0F) << "the last particle moved into the removed one's place";
    EXPECT_EQ(ps.GetState().maxSize, 3.0F);
    EXPECT_TRUE(ps.GetState().invalidateProcedural);
    // Outside the frame's jobs the death burst goes straight into the sub-emitter's staging particles.
    EXPECT_EQ(child.GetStagingParticles().array_size(), 4U) << "one death burst";

    ParticleSystemParticle out[4] = {};
    ps.GetParticlesExternal(out, 4);
    EXPECT_EQ(out[1].color, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(out[1].position.x, 1.0F);
}

TEST_F(ParticleSystemPlayTest, EmitParticleWithoutLifetimeOnlyWidensMaxSize)
{
    ParticleSystem& ps = NewSystem();
    ps.EmitParticleExternal(Record(0.0F, 1.0F, 4.0F));
    EXPECT_EQ(ps.GetParticleCount(), 0U);
    EXPECT_EQ(ps.GetState().maxSize, 4.0F);
    EXPECT_TRUE(ps.GetState().invalidateProcedural);
    EXPECT_FALSE(ps.IsPlaying());
    ps.EmitParticleExternal(Record(3.0F, 1.0F, 1.0F));
    ASSERT_EQ(ps.GetParticleCount(), 1U);
    EXPECT_EQ(ps.GetParticles().lifetime[0], 1.0F);
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_TRUE(ps.GetState().stopEmitting);

    ps.GetInitialModule().SetMaxNumParticles(3);
    EXPECT_EQ(ps.LimitParticleCount(10), 3U);
    EXPECT_EQ(ps.AddNewParticles(ps.GetParticles(), 5), 1U);
    EXPECT_EQ(ps.GetParticleCount(), 3U);
    EXPECT_EQ(ps.AddNewParticles(ps.GetParticles(), 1), 3U) << "nothing fits";
}

// Playback registers idle sub-emitters while the finishing pass walks the list of systems; with more
// systems than the list's first reservation the list grows during that pass.
TEST_F(ParticleSystemPlayTest, PlaybackIntoManyIdleSubEmittersWhileFinishingTheFrame)
{
    CreateJobScheduler(2);
    std::vector<ParticleSystem*> children;
    for (int i = 0; i < 40; ++i)
    {
        ParticleSystem& parent = NewSystem();
        ParticleSystem& child = NewSystem();
        MakeBurstEmitter(child, 2);
        parent.SetEmissionRate(0.0F);
        parent.SetStartLifeTime(0.01F);
        parent.GetSubModule().SetEnabled(true);
        parent.GetSubModule().subEmitterDeath[0] = &child;
        parent.Play();
        parent.Emit(1);
        children.push_back(&child);
    }
    RunFrames(2, 0.02F);
    for (ParticleSystem* child : children)
    {
        EXPECT_EQ(child->GetParticleCount(), 2U);
        EXPECT_TRUE(child->IsRegistered());
    }
}
