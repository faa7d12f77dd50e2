// The particle system's stored form: the component's settings and its sixteen module children against
// bytes written by Python's struct module in both byte orders and through the stored type tree, the
// consistency checks that run after every transfer, and damaged data that must fail without a crash.

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
ParticleSystem* NewSystem()
{
    return static_cast<ParticleSystem*>(Object::Produce(ClassID(ParticleSystem), 0, kMemBaseObject, kObjectCreateDefault));
}

std::vector<uint8_t> PythonSystemBytes(bool big, const std::string& option = std::string())
{
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(std::string(NERIN_PARTICLE_TEST_SCRIPTS) + "/make_particle_system.py",
                        run.Argument("system.bin") + (big ? " '>'" : " '<'") + (option.empty() ? "" : " " + option)));
    return run.ReadBytes("system.bin");
}

// The values make_particle_system.py writes.
void SetStoredValues(ParticleSystem& ps)
{
    ParticleSystemReadOnlyState& ro = ps.GetReadOnlyState();
    ro.lengthInSec = 7.5F;
    ro.startDelay = 0.25F;
    ro.speed = 2.0F;
    ro.randomSeed = 12345;
    ro.looping = false;
    ro.prewarm = true;
    ro.playOnAwake = false;
    ro.useLocalSpace = false;

    InitialModule& initial = ps.GetInitialModule();
    initial.GetLifeTimeCurve().scalar = 3.0F;
    initial.GetSpeedCurve().scalar = 4.0F;
    initial.GetSpeedCurve().minMaxState = kMMCTwoConstants;
    initial.GetColor().maxColor = ColorRGBA32(10, 20, 30, 40);
    initial.GetSizeCurve().scalar = 0.5F;
    initial.GetRotationCurve().scalar = 0.25F;
    initial.SetGravityModifier(0.5F);
    initial.SetInheritVelocity(0.125F);
    initial.SetMaxNumParticles(250);

    ShapeModule& shape = ps.GetShapeModule();
    shape.type = 5;
    shape.radius = 2.0F;
    shape.angle = 30.0F;
    shape.length = 6.0F;
    shape.boxX = 1.5F;
    shape.boxY = 2.5F;
    shape.boxZ = 3.5F;
    shape.placementMode = 1;
    shape.randomDirection = true;

    ParticleSystemEmissionData& emission = ps.GetEmissionModule().GetEmissionData();
    emission.rate.scalar = 12.0F;
    const uint16_t counts[4] = {5, 6, 7, 8};
    const float times[4] = {0.5F, 1.0F, 1.5F, 2.0F};
    for (int i = 0; i < 4; ++i)
    {
        emission.burstParticleCount[i] = counts[i];
        emission.burstTime[i] = times[i];
    }
    emission.burstCount = 2;

    ps.GetSizeModule().SetEnabled(true);
    ps.GetSizeModule().curve.scalar = 1.5F;
    ps.GetRotationModule().curve.scalar = 2.5F;
    ps.GetColorModule().SetEnabled(true);
    ps.GetColorModule().gradient.minMaxState = 2;

    UVModule& uv = ps.GetUVModule();
    uv.SetEnabled(true);
    uv.frameOverTime.scalar = 0.75F;
    uv.tilesX = 4;
    uv.tilesY = 2;
    uv.animationType = 1;
    uv.rowIndex = 1;
    uv.cycles = 3.0F;
    uv.randomRow = false;

    VelocityModule& velocity = ps.GetVelocityModule();
    velocity.SetEnabled(true);
    velocity.x.scalar = 1.0F;
    velocity.y.scalar = 2.0F;
    velocity.z.scalar = 3.0F;
    velocity.inWorldSpace = true;
    ForceModule& force = ps.GetForceModule();
    force.SetEnabled(true);
    force.x.scalar = 4.0F;
    force.y.scalar = 5.0F;
    force.z.scalar = 6.0F;
    force.randomizePerFrame = true;
    ps.GetExternalForcesModule().SetEnabled(true);
    ps.GetExternalForcesModule().multiplier = 0.5F;

    ClampVelocityModule& clamp = ps.GetClampVelocityModule();
    clamp.SetEnabled(true);
    clamp.x.scalar = 0.1F;
    clamp.y.scalar = 0.2F;
    clamp.z.scalar = 0.3F;
    clamp.magnitude.scalar = 0.4F;
    clamp.separateAxis = true;
    clamp.dampen = 0.6F;

    ps.GetSizeBySpeedModule().SetEnabled(true);
    ps.GetSizeBySpeedModule().curve.scalar = 0.9F;
    ps.GetSizeBySpeedModule().range = Vector2f(0.5F, 3.0F);
    ps.GetRotationBySpeedModule().curve.scalar = 1.1F;
    ps.GetRotationBySpeedModule().range = Vector2f(1.0F, 2.0F);
    ps.GetColorBySpeedModule().SetEnabled(true);
    ps.GetColorBySpeedModule().range = Vector2f(0.25F, 4.0F);

    CollisionModule& collision = ps.GetCollisionModule();
    collision.SetEnabled(true);
    collision.type = 1;
    collision.dampen = 0.2F;
    collision.bounce = 1.5F;
    collision.energyLossOnCollision = 0.3F;
    collision.minKillSpeed = 0.7F;
    collision.particleRadius = 0.05F;
    collision.collidesWith.m_Bits = 0x00FF00FFU;
    collision.quality = 2;
    collision.voxelSize = 0.75F;
    collision.collisionMessages = true;

    ps.GetSubModule().SetEnabled(true);
}

TypeTree SystemTree(ParticleSystem& ps)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, reinterpret_cast<char*>(&ps), int(sizeof(ps)));
    proxy.BeginTransfer("Base", "ParticleSystem", reinterpret_cast<char*>(&ps), kNoTransferFlags);
    ps.Transfer(proxy);
    proxy.EndTransfer();
    return tree;
}

const char* const kModuleNames[16] = {"InitialModule", "ShapeModule", "EmissionModule", "SizeModule", "RotationModule", "ColorModule",
                                      "UVModule", "VelocityModule", "ForceModule", "ExternalForcesModule", "ClampVelocityModule",
                                      "SizeBySpeedModule", "RotationBySpeedModule", "ColorBySpeedModule", "CollisionModule", "SubModule"};
} // namespace

TEST(ParticleSystemLayout, WritesPythonBytesAndReadsThemInBothByteOrders)
{
    ParticleSystem* written = NewSystem();
    SetStoredValues(*written);
    const std::vector<uint8_t> little = PythonSystemBytes(false);
    ASSERT_FALSE(little.empty());
    EXPECT_EQ(WriteObjectBytes(*written), little);
    DestroySingleObject(written);

    for (bool big : {false, true})
    {
        ParticleSystem* read = NewSystem();
        ASSERT_TRUE(ReadAllObjectBytes(*read, PythonSystemBytes(big), big)) << big;
        // Every field came back where it was: the system writes the same bytes again.
        EXPECT_EQ(WriteObjectBytes(*read), little) << big;
        EXPECT_EQ(read->GetLengthInSec(), 7.5F);
        EXPECT_EQ(read->GetRandomSeed(), 12345U);
        EXPECT_EQ(read->GetSimulationSpace(), 1);
        EXPECT_EQ(read->GetInitialModule().GetSpeedCurve().minMaxState, kMMCTwoConstants);
        EXPECT_EQ(read->GetEmissionModule().GetEmissionData().burstParticleCount[3], 8);
        EXPECT_EQ(read->GetCollisionModule().collidesWith.m_Bits, 0x00FF00FFU);
        EXPECT_TRUE(read->GetState().invalidateProcedural);
        DestroySingleObject(read);
    }
}

TEST(ParticleSystemLayout, TypeTreeNamesEveryModuleAfterTheSettingsAndReadsThePythonBytes)
{
    ParticleSystem* ps = NewSystem();
    const TypeTree tree = SystemTree(*ps);
    const char* const settings[8][2] = {{"lengthInSec", "float"}, {"startDelay", "float"}, {"speed", "float"},
                                        {"randomSeed", "UInt32"}, {"looping", "bool"}, {"prewarm", "bool"},
                                        {"playOnAwake", "bool"}, {"moveWithTransform", "bool"}};
    std::vector<const TypeTree*> children;
    for (const TypeTree& child : tree.m_Children)
        children.push_back(&child);
    ASSERT_EQ(children.size(), 1U + 8U + 16U);
    EXPECT_EQ(children[0]->m_Name, "m_GameObject");
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(children[1 + i]->m_Name, settings[i][0]);
        EXPECT_EQ(children[1 + i]->m_Type, settings[i][1]);
    }
    for (int i = 0; i < 16; ++i)
    {
        const TypeTree& module = *children[9 + i];
        EXPECT_EQ(module.m_Name, kModuleNames[i]);
        EXPECT_EQ(module.m_Type, kModuleNames[i]);
        ASSERT_FALSE(module.m_Children.empty()) << kModuleNames[i];
        EXPECT_EQ(module.m_Children.front().m_Name, "enabled");
        EXPECT_EQ(module.m_Children.front().m_Type, "bool");
    }

    for (bool big : {false, true})
    {
        ParticleSystem* read = NewSystem();
        ASSERT_TRUE(SafeReadObjectBytes(*read, tree, PythonSystemBytes(big), big)) << big;
        EXPECT_EQ(WriteObjectBytes(*read), PythonSystemBytes(false)) << big;
        DestroySingleObject(read);
    }
    DestroySingleObject(ps);
}

TEST(ParticleSystemLayout, DefaultsOfANewSystem)
{
    ParticleSystem* ps = NewSystem();
    const ParticleSystemReadOnlyState& ro = ps->GetReadOnlyState();
    EXPECT_EQ(ro.lengthInSec, 5.0F);
    EXPECT_EQ(ro.speed, 1.0F);
    EXPECT_TRUE(ro.looping);
    EXPECT_TRUE(ro.playOnAwake);
    EXPECT_EQ(ps->GetSimulationSpace(), 0);
    EXPECT_TRUE(ps->GetInitialModule().GetEnabled());
    EXPECT_TRUE(ps->GetShapeModule().GetEnabled());
    EXPECT_TRUE(ps->GetEmissionModule().GetEnabled());
    EXPECT_FALSE(ps->GetSizeModule().GetEnabled());
    EXPECT_FALSE(ps->GetSubModule().GetEnabled());
    EXPECT_EQ(ps->GetInitialModule().GetMaxNumParticles(), 1000);
    EXPECT_EQ(ps->GetShapeModule().type, 4);
    EXPECT_EQ(ps->GetShapeModule().angle, 25.0F);
    EXPECT_EQ(ps->GetEmissionModule().GetEmissionData().burstParticleCount[0], 30);
    EXPECT_TRUE(ps->GetUVModule().randomRow);
    EXPECT_EQ(ps->GetCollisionModule().collidesWith.m_Bits, 0xFFFFFFFFU);
    EXPECT_EQ(ps->GetCollisionModule().particleRadius, 0.01F);
    EXPECT_EQ(ps->GetClampVelocityModule().dampen, 1.0F);
    DestroySingleObject(ps);
}

// Every transfer runs the checks; the values read back are the clamped ones.
TEST(ParticleSystemLayout, ConsistencyChecksClampAfterTransfer)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ParticleSystem* ps = NewSystem();
    ParticleSystemReadOnlyState& ro = ps->GetReadOnlyState();
    ro.lengthInSec = 0.01F;
    ro.startDelay = -1.0F;
    ro.speed = nan;
    ps->GetInitialModule().GetLifeTimeCurve().scalar = 2e8F;
    ps->GetInitialModule().GetSizeCurve().scalar = -3.0F;
    ps->GetInitialModule().SetMaxNumParticles(-5);
    ShapeModule& shape = ps->GetShapeModule();
    shape.type = 12;
    shape.placementMode = -1;
    shape.angle = 120.0F;
    shape.radius = 0.0F;
    shape.boxY = -2.0F;
    ParticleSystemEmissionData& emission = ps->GetEmissionModule().GetEmissionData();
    emission.rate.scalar = -4.0F;
    emission.burstCount = 9;
    emission.burstTime[3] = -1.0F;
    UVModule& uv = ps->GetUVModule();
    uv.tilesX = 0;
    uv.tilesY = 3;
    uv.rowIndex = 7;
    uv.cycles = 2.7F;
    uv.animationType = 5;
    uv.frameOverTime.scalar = 1.5F;
    ps->GetClampVelocityModule().dampen = 3.0F;
    ps->GetClampVelocityModule().magnitude.scalar = nan;
    ps->GetSizeBySpeedModule().range = Vector2f(2.0F, 1.0F);
    ps->GetRotationBySpeedModule().range = Vector2f(2.0F, 1.0F);
    ps->GetColorBySpeedModule().range = Vector2f(1.0F, 1.0F);
    CollisionModule& collision = ps->GetCollisionModule();
    collision.dampen = -1.0F;
    collision.bounce = 5.0F;
    collision.energyLossOnCollision = 2.0F;
    collision.particleRadius = 0.0F;

    const std::vector<uint8_t> bytes = WriteObjectBytes(*ps);
    DestroySingleObject(ps);
    ParticleSystem* read = NewSystem();
    ASSERT_TRUE(ReadAllObjectBytes(*read, bytes, false));
    EXPECT_EQ(read->GetLengthInSec(), 0.1F);
    EXPECT_EQ(read->GetStartDelay(), 0.0F);
    EXPECT_EQ(read->GetPlaybackSpeed(), 0.0F);
    EXPECT_EQ(read->GetStartLifeTime(), 1e8F);
    EXPECT_EQ(read->GetStartSize(), 0.0F);
    EXPECT_EQ(read->GetInitialModule().GetMaxNumParticles(), 0);
    EXPECT_EQ(read->GetShapeModule().type, 9);
    EXPECT_EQ(read->GetShapeModule().placementMode, 0);
    EXPECT_EQ(read->GetShapeModule().angle, 90.0F);
    EXPECT_EQ(read->GetShapeModule().radius, 0.01F);
    EXPECT_EQ(read->GetShapeModule().boxY, 0.0F);
    const ParticleSystemEmissionData& readEmission = read->GetEmissionModule().GetEmissionData();
    EXPECT_EQ(readEmission.rate.scalar, 0.0F);
    EXPECT_EQ(readEmission.burstCount, 4);
    EXPECT_EQ(readEmission.burstTime[3], 0.0F);
    EXPECT_EQ(read->GetUVModule().tilesX, 1);
    EXPECT_EQ(read->GetUVModule().rowIndex, 2);
    EXPECT_EQ(read->GetUVModule().cycles, 2.0F);
    EXPECT_EQ(read->GetUVModule().animationType, 1);
    EXPECT_EQ(read->GetUVModule().frameOverTime.scalar, 1.0F);
    EXPECT_EQ(read->GetClampVelocityModule().dampen, 1.0F);
    EXPECT_EQ(read->GetClampVelocityModule().magnitude.scalar, 0.0F);
    EXPECT_FLOAT_EQ(read->GetSizeBySpeedModule().range.x, 0.999F);
    EXPECT_FLOAT_EQ(read->GetRotationBySpeedModule().range.y, 2.001F);
    EXPECT_FLOAT_EQ(read->GetColorBySpeedModule().range.x, 0.999F);
    EXPECT_EQ(read->GetCollisionModule().dampen, 0.0F);
    EXPECT_EQ(read->GetCollisionModule().bounce, 2.0F);
    EXPECT_EQ(read->GetCollisionModule().energyLossOnCollision, 1.0F);
    EXPECT_EQ(read->GetCollisionModule().particleRadius, 0.01F);
    DestroySingleObject(read);
}

// NaN values stored in the settings and modules (a start delay, a start speed, a curve's key, a velocity,
// a bounce) are read as 0, within the modules' bounds, and the system names them once it wakes.
TEST(ParticleSystemLayout, StoredNaNValuesAreReadAsZeroWithAnErrorNamingTheSystem)
{
    ParticleSystem* read = NewSystem();
    LogCapture log;
    ASSERT_TRUE(ReadAllObjectBytes(*read, PythonSystemBytes(false, "nans"), false));
    EXPECT_TRUE(log.Messages().empty()) << "the read itself logs nothing: it may run on the loading thread";
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("NaN values in its settings (the first is InitialModule.startSpeed.scalar); they "
                                                          "are read as 0"))
        << log.Messages()[0];
    EXPECT_EQ(0.0F, read->GetStartDelay());
    EXPECT_EQ(0.0F, read->GetStartSpeed());
    EXPECT_EQ(0.0F, read->GetInitialModule().GetSizeCurve().animationCurves.maxCurve.GetKey(0).value);
    EXPECT_EQ(0.0F, read->GetVelocityModule().x.scalar);
    EXPECT_EQ(0.0F, read->GetCollisionModule().bounce);
    // What was not NaN is as stored.
    EXPECT_EQ(7.5F, read->GetLengthInSec());
    EXPECT_EQ(2.0F, read->GetVelocityModule().y.scalar);
    // Nothing is left for a later wake to report.
    log.Clear();
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(log.Messages().empty());
    DestroySingleObject(read);
}

// A stored burst count above the four slots is limited to them, so the bursts never read past them.
TEST(ParticleSystemLayout, StoredBurstCountAboveFourIsClampedToTheFourSlots)
{
    std::vector<uint8_t> bytes = PythonSystemBytes(false);
    ParticleSystem* probe = NewSystem();
    SetStoredValues(*probe);
    probe->GetEmissionModule().GetEmissionData().burstCount = 0xEE;
    std::vector<uint8_t> marked = WriteObjectBytes(*probe);
    DestroySingleObject(probe);
    ASSERT_EQ(marked.size(), bytes.size());
    // The one byte that differs is the stored burst count.
    size_t at = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != marked[i])
            at = i;
    ASSERT_EQ(bytes[at], 2);
    bytes[at] = 200;
    ParticleSystem* read = NewSystem();
    ASSERT_TRUE(ReadAllObjectBytes(*read, bytes, false));
    EXPECT_EQ(read->GetEmissionModule().GetEmissionData().burstCount, 4);
    DestroySingleObject(read);
}

// Cut or scrambled data fails the read (or reads clamped values); it never crashes or hangs.
TEST(ParticleSystemLayout, DamagedDataFailsWithoutACrash)
{
    const std::vector<uint8_t> bytes = PythonSystemBytes(false);
    for (size_t length = 0; length < bytes.size(); length += 7)
    {
        ParticleSystem* read = NewSystem();
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
        EXPECT_FALSE(ReadAllObjectBytes(*read, cut, false)) << length;
        DestroySingleObject(read);
    }
    ParticleSystem* probe = NewSystem();
    const TypeTree tree = SystemTree(*probe);
    DestroySingleObject(probe);
    uint32_t state = 0x1234567U;
    for (int round = 0; round < 200; ++round)
    {
        std::vector<uint8_t> scrambled = bytes;
        for (int k = 0; k < 8; ++k)
        {
            state = state * 1664525U + 1013904223U;
            scrambled[(state >> 8) % scrambled.size()] = uint8_t(state >> 24);
        }
        ParticleSystem* read = NewSystem();
        ReadAllObjectBytes(*read, scrambled, round % 2 == 1);
        SafeReadObjectBytes(*read, tree, scrambled, round % 2 == 0);
        EXPECT_LE(read->GetEmissionModule().GetEmissionData().burstCount, 4);
        EXPECT_GE(read->GetLengthInSec(), 0.1F);
        DestroySingleObject(read);
    }
}

// A curve that claims more keys than the bytes left fails the read with the reader's error, before
// anything is allocated for the keys.
TEST(ParticleSystemLayout, ACurveClaimingMoreKeysThanTheDataHoldsFailsTheReadWithAnError)
{
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(std::string(NERIN_PARTICLE_TEST_SCRIPTS) + "/make_particle_system.py", run.Argument("system.bin") + " '<' hugekeys"));
    const std::vector<uint8_t> bytes = run.ReadBytes("system.bin");
    LogCapture log;
    ParticleSystem* read = NewSystem();
    EXPECT_FALSE(ReadAllObjectBytes(*read, bytes, false));
    EXPECT_EQ(log.Count("is corrupted!"), 1) << ::testing::PrintToString(log.Messages());
    DestroySingleObject(read);
}

// A cone stored by the first shape version always spread its directions: it reads with randomDirection.
TEST(ParticleSystemLayout, AVersionOneConeReadsWithRandomDirection)
{
    ParticleSystem* written = NewSystem();
    written->GetShapeModule().type = 4;
    written->GetShapeModule().randomDirection = false;
    const std::vector<uint8_t> bytes = WriteObjectBytes(*written);
    TypeTree tree = SystemTree(*written);
    DestroySingleObject(written);
    for (int version : {2, 1})
    {
        for (TypeTree& child : tree.m_Children)
            if (child.m_Name == "ShapeModule")
                child.m_Version = version;
        ParticleSystem* read = NewSystem();
        ASSERT_TRUE(SafeReadObjectBytes(*read, tree, bytes, false));
        EXPECT_EQ(read->GetShapeModule().randomDirection, version == 1) << version;
        DestroySingleObject(read);
    }
}
