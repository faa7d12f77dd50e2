// The modules' loops run blocks of eight particles on AVX2 (where the processor has it), then blocks of
// four on SSE2 and the rest one at a time: a module run over a whole range must give, bit for bit, what
// it gives run over one particle at a time (which never fills a block), with the eight-particle blocks
// and without them, for every evaluation mode it has a block loop for, with the edge cases of the inputs (age 0
// and 1, an age past the curves' split, no motion, a total velocity below the direction threshold, a NaN
// age) spread among ordinary particles; so must a range whose particles each take a step of their own
// (new particles' first steps) against each particle stepped alone by its step. The shapes place blocks of eight or four from draws taken in
// order or, in large bursts, from copies of the generator jumped to the start of each run, so shaping a
// burst equals shaping its particles one call each or in small calls; their sine, cosine and cube root
// stay within a few units in the last place of the library's. The frame's integration, bounds and search for
// the dead equal their per-particle loops.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleModuleLoops.h"
#include "Runtime/Particles/ParticleSimd.h"
#include "Runtime/Particles/ParticleSimdLanes.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Tests/Runtime/Particles/CurveTestSupport.h"

namespace
{
const size_t kCount = 103;

struct Block
{
    ParticleSystemParticles ps;
    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
};

Block MakeBlock()
{
    Block b;
    b.ps.SetUsesRotationalSpeed();
    b.ps.array_resize(kCount);
    b.colors.resize(kCount);
    b.sizes.resize(kCount);
    Rand rand(31);
    const auto signedRandom = [&](float scale) { return (rand.GetFloat() * 2.0F - 1.0F) * scale; };
    for (size_t i = 0; i < kCount; ++i)
    {
        b.ps.position[i] = Vector3f(signedRandom(3.0F), signedRandom(3.0F), signedRandom(3.0F));
        b.ps.velocity[i] = Vector3f(signedRandom(6.0F), signedRandom(6.0F), signedRandom(6.0F));
        b.ps.animatedVelocity[i] = Vector3f(signedRandom(2.0F), signedRandom(2.0F), signedRandom(2.0F));
        b.ps.startLifetime[i] = 0.5F + rand.GetFloat() * 2.0F;
        b.ps.lifetime[i] = b.ps.startLifetime[i] * rand.GetFloat();
        b.ps.randomSeed[i] = rand.Get();
        b.ps.rotation[i] = signedRandom(3.0F);
        b.ps.rotationalSpeed[i] = signedRandom(1.0F);
        b.ps.size[i] = rand.GetFloat();
        b.ps.color[i] = ColorRGBA32(rand.Get());
        b.colors[i] = ColorRGBA32(rand.Get());
        b.sizes[i] = 0.1F + rand.GetFloat();
    }
    // Age 0 and age 1; no motion; a total below the direction threshold; a NaN age; an age above 1.
    b.ps.lifetime[5] = b.ps.startLifetime[5];
    b.ps.lifetime[9] = 0.0F;
    b.ps.velocity[13] = b.ps.animatedVelocity[13] = Vector3f(0.0F, 0.0F, 0.0F);
    b.ps.animatedVelocity[17] = b.ps.velocity[17] * -0.9999995F;
    b.ps.startLifetime[22] = b.ps.lifetime[22] = 0.0F;
    b.ps.lifetime[26] = -0.25F;
    b.state.localToWorld.SetTRS(Vector3f(1.0F, 2.0F, 3.0F), AxisAngleToQuaternion(NormalizeSafe(Vector3f(1.0F, 2.0F, -0.5F)), 0.7F),
                                Vector3f(1.0F, 1.0F, 1.0F));
    b.state.minMaxAABB = MinMaxAABB(Vector3f(-3.0F, -3.0F, -3.0F), Vector3f(3.0F, 3.0F, 3.0F));
    return b;
}

// Runs check with the blocks of four alone, then with the blocks of eight where the processor has AVX2;
// check gets the name of the widths. The eight-particle blocks are allowed again afterwards.
void ForEachBlockWidth(const std::function<void(const std::string&)>& check)
{
    struct Restore
    {
        ~Restore() { ParticleSimdAllowEightLanes(true); }
    } restore;
    ParticleSimdAllowEightLanes(false);
    ASSERT_FALSE(ParticleSimdUsesEightLanes());
    check("blocks of four: ");
    ParticleSimdAllowEightLanes(true);
    if (!__builtin_cpu_supports("avx2"))
        return;
    ASSERT_TRUE(ParticleSimdUsesEightLanes());
    check("blocks of eight: ");
}

bool SameBits(const void* a, const void* b, size_t bytes)
{
    return std::memcmp(a, b, bytes) == 0;
}

// Runs update over the whole range and over one particle at a time; the arrays a module may write must
// match byte for byte.
void ExpectBlocksEqualSingles(const std::string& what, const std::function<void(Block&, size_t, size_t)>& update)
{
    Block whole = MakeBlock();
    Block single = MakeBlock();
    update(whole, 0, kCount);
    for (size_t i = 0; i < kCount; ++i)
        update(single, i, i + 1);
    const size_t v3 = kCount * sizeof(Vector3f);
    EXPECT_TRUE(SameBits(whole.ps.velocity.data(), single.ps.velocity.data(), v3)) << what << ": velocity";
    EXPECT_TRUE(SameBits(whole.ps.animatedVelocity.data(), single.ps.animatedVelocity.data(), v3)) << what << ": animated velocity";
    EXPECT_TRUE(SameBits(whole.ps.rotationalSpeed.data(), single.ps.rotationalSpeed.data(), kCount * sizeof(float))) << what << ": rotational speed";
    EXPECT_TRUE(SameBits(whole.sizes.data(), single.sizes.data(), kCount * sizeof(float))) << what << ": sizes";
    EXPECT_TRUE(SameBits(whole.colors.data(), single.colors.data(), kCount * sizeof(ColorRGBA32))) << what << ": colours";
    for (size_t i = 0; i < kCount && !SameBits(&whole.ps.velocity[i], &single.ps.velocity[i], sizeof(Vector3f)); ++i)
        ADD_FAILURE() << what << ": particle " << i << " velocity " << whole.ps.velocity[i].x << " vs " << single.ps.velocity[i].x;
}

MinMaxCurve BlockConstant(float value)
{
    MinMaxCurve c;
    c.scalar = value;
    c.minMaxState = kMMCScalar;
    return c;
}

// Three keys split at 0.4, so that older particles take the second segment.
MinMaxCurve BlockCurve(float a, float b, float c, float scalar = 1.0F)
{
    MinMaxCurve curve;
    curve.GetMaxCurve() = curvetest::MakeCurve({{0.0F, a, 0.0F, 1.5F}, {0.4F, b, -2.0F, 0.5F}, {1.0F, c, 1.0F, 0.0F}});
    curve.scalar = scalar;
    curve.minMaxState = kMMCCurve;
    curve.hasOptimizedCurves = BuildCurves(curve.polyCurves, curve.animationCurves, curve.scalar, curve.minMaxState);
    return curve;
}

MinMaxCurve BlockTwoCurves(float lo, float hi)
{
    MinMaxCurve curve = BlockCurve(hi, lo, hi * 0.5F, 1.5F);
    curve.GetMinCurve() = curvetest::MakeCurve({{0.0F, lo, 0.0F, 0.0F}, {1.0F, lo * 2.0F, 1.0F, 1.0F}});
    curve.minMaxState = kMMCTwoCurves;
    curve.hasOptimizedCurves = BuildCurves(curve.polyCurves, curve.animationCurves, curve.scalar, curve.minMaxState);
    return curve;
}

MinMaxCurve BlockTwoConstants(float lo, float hi)
{
    MinMaxCurve curve;
    curve.GetMaxCurve() = curvetest::MakeCurve({{0.0F, hi, 0.0F, 0.0F}, {1.0F, hi, 0.0F, 0.0F}});
    curve.GetMinCurve() = curvetest::MakeCurve({{0.0F, lo, 0.0F, 0.0F}, {1.0F, lo, 0.0F, 0.0F}});
    curve.scalar = 0.75F;
    curve.minMaxState = kMMCTwoConstants;
    curve.hasOptimizedCurves = BuildCurves(curve.polyCurves, curve.animationCurves, curve.scalar, curve.minMaxState);
    return curve;
}

struct CurveCase
{
    const char* name;
    MinMaxCurve x, y, z;
};

std::vector<CurveCase> CurveCases()
{
    return {
        {"constants", BlockConstant(0.5F), BlockConstant(-2.0F), BlockConstant(3.0F)},
        {"curves", BlockCurve(0.0F, 2.0F, -1.0F), BlockCurve(1.0F, -1.0F, 0.5F, 2.0F), BlockCurve(3.0F, 0.0F, 1.0F)},
        {"one curve on every axis", BlockCurve(2.0F, 0.5F, 3.0F), BlockCurve(2.0F, 0.5F, 3.0F), BlockCurve(2.0F, 0.5F, 3.0F)},
        {"two curves", BlockTwoCurves(-1.0F, 2.0F), BlockTwoCurves(0.0F, 1.0F), BlockTwoConstants(-3.0F, 4.0F)},
        {"mixed", BlockTwoConstants(1.0F, 5.0F), BlockCurve(0.0F, 2.0F, -1.0F), BlockConstant(2.0F)},
    };
}

GradientNEW BlockGradient(int colourKeys)
{
    GradientNEW g;
    const GradientNEW::ColorKey colors[3] = {{ColorRGBAf(1.0F, 0.2F, 0.4F, 1.0F), 0.0F}, {ColorRGBAf(0.1F, 0.9F, 0.3F, 1.0F), 0.3F},
                                             {ColorRGBAf(0.0F, 0.0F, 1.0F, 1.0F), 1.0F}};
    const GradientNEW::AlphaKey alphas[3] = {{1.0F, 0.0F}, {0.25F, 0.7F}, {0.0F, 1.0F}};
    if (colourKeys == 2)
    {
        const GradientNEW::ColorKey two[2] = {colors[0], colors[2]};
        const GradientNEW::AlphaKey twoAlphas[2] = {alphas[0], alphas[2]};
        g.SetKeys(two, 2, twoAlphas, 2);
    }
    else
        g.SetKeys(colors, 3, alphas, 3);
    return g;
}
} // namespace

TEST(ParticleSimdBlocks, MotionModulesEqualTheirSingleParticles)
{
    ForEachBlockWidth([](const std::string& width) {
        for (const CurveCase& c : CurveCases())
            for (bool world : {false, true})
            {
                const std::string what = std::string(c.name) + (world ? " in world space" : "");
                VelocityModule velocity;
                velocity.x = c.x;
                velocity.y = c.y;
                velocity.z = c.z;
                velocity.inWorldSpace = world;
                ExpectBlocksEqualSingles(width + "velocity " + what, [&](Block& b, size_t from, size_t to) { velocity.Update(b.ro, b.state, b.ps, from, to); });

                ForceModule force;
                force.x = c.x;
                force.y = c.y;
                force.z = c.z;
                force.inWorldSpace = world;
                ExpectBlocksEqualSingles(width + "force " + what, [&](Block& b, size_t from, size_t to) { force.Update(b.ro, b.state, b.ps, from, to, 0.02F); });

                ClampVelocityModule perAxis;
                perAxis.separateAxis = true;
                perAxis.inWorldSpace = world;
                perAxis.x = c.x;
                perAxis.y = c.y;
                perAxis.z = c.z;
                perAxis.dampen = 0.6F;
                ExpectBlocksEqualSingles(width + "per-axis limit " + what, [&](Block& b, size_t from, size_t to) { perAxis.Update(b.ro, b.state, b.ps, from, to); });
            }

        const MinMaxCurve magnitudes[] = {BlockConstant(2.5F), BlockCurve(4.0F, 1.0F, 3.0F), BlockTwoCurves(1.0F, 3.0F)};
        for (const MinMaxCurve& m : magnitudes)
            for (float dampen : {1.0F, 0.5F})
            {
                ClampVelocityModule clamp;
                clamp.magnitude = m;
                clamp.dampen = dampen;
                ExpectBlocksEqualSingles(width + "length limit", [&](Block& b, size_t from, size_t to) { clamp.Update(b.ro, b.state, b.ps, from, to); });
            }

        ExternalForcesModule wind;
        wind.multiplier = -1.5F;
        for (bool local : {true, false})
            ExpectBlocksEqualSingles(width + (local ? "wind, local" : "wind, world"), [&](Block& b, size_t from, size_t to) {
                b.ro.useLocalSpace = local;
                b.state.windZones = {ParticleSystemWindZoneRecord{Vector3f(0.5F, 1.0F, 0.0F), Vector3f(0.0F, 0.3F, 2.0F), 0, 0.0F, 1.3F},
                                     ParticleSystemWindZoneRecord{Vector3f(1.0F, 0.0F, -1.0F), Vector3f(0, 0, 1), 1, 2.5F, 2.0F},
                                     ParticleSystemWindZoneRecord{b.ps.position[40], Vector3f(0, 0, 1), 1, 0.0F, 2.0F}};
                if (local)
                    b.state.windZones[2].zonePosition = b.state.localToWorld.MultiplyPoint3(b.ps.position[40]);
                wind.Update(b.ro, b.state, b.ps, from, to, 0.02F);
            });
        // More zones than the loops take in one walk over the particles: each particle still takes them in order.
        ExpectBlocksEqualSingles(width + "wind, twenty zones", [&](Block& b, size_t from, size_t to) {
            b.state.windZones.clear();
            for (int k = 0; k < 20; ++k)
                b.state.windZones.push_back(ParticleSystemWindZoneRecord{Vector3f(0.1F * float(k), -0.5F, 0.3F), Vector3f(0.0F, 1.0F, 0.1F * float(k)),
                                                                         k % 3 == 0 ? 0 : 1, 1.0F + 0.25F * float(k), 0.5F + 0.1F * float(k)});
            wind.Update(b.ro, b.state, b.ps, from, to, 0.02F);
        });
    });
}

// New particles take their first step each from its own birth on: a range whose particles each take a
// step of their own must give what each particle gives stepped alone by that step, for what a step's
// length changes (gravity, the force, the wind zones); the steps include a burst's 0 and steps too short
// for gravity to count.
TEST(ParticleSimdBlocks, EachParticlesOwnStepEqualsThatParticleSteppedAlone)
{
    std::vector<float> steps(kCount);
    Rand rand(8);
    for (float& step : steps)
        step = 0.03F * rand.GetFloat();
    steps[3] = steps[4] = steps[50] = 0.0F;
    steps[12] = 1.0e-6F;
    // Runs over the range with the steps, or over one particle with its step as the one dt.
    const auto stepped = [&](size_t from, size_t to, const auto& run) {
        if (to == from + 1)
            run(steps[from], nullptr);
        else
            run(0.0F, steps.data() + from);
    };
    ForEachBlockWidth([&](const std::string& width) {
        const Vector3f gravity(0.5F, -9.81F, 0.25F);
        ExpectBlocksEqualSingles(width + "gravity", [&](Block& b, size_t from, size_t to) {
            stepped(from, to, [&](float dt, const float* own) {
                if (own != nullptr)
                    InitialModule::UpdateWithGravity(b.ps, from, to, own, gravity);
                else
                    InitialModule::UpdateWithGravity(b.ps, from, to, dt, gravity);
            });
        });
        for (const CurveCase& c : CurveCases())
            for (bool world : {false, true})
                for (bool perFrame : {false, true})
                {
                    ForceModule force;
                    force.x = c.x;
                    force.y = c.y;
                    force.z = c.z;
                    force.inWorldSpace = world;
                    force.randomizePerFrame = perFrame;
                    const std::string what = width + "force " + c.name + (world ? " in world space" : "") + (perFrame ? ", drawn per frame" : "");
                    ExpectBlocksEqualSingles(what, [&](Block& b, size_t from, size_t to) {
                        // Both runs draw the per-frame blends from the same start, in the particles' order.
                        if (from == 0)
                            force.random = Rand(21);
                        ParticleSystemSpaceMatrices space;
                        force.GetSpaceMatrices(b.ro, b.state, space);
                        stepped(from, to, [&](float dt, const float* own) { force.Update(b.ps, from, to, dt, space, own); });
                    });
                }
        ExternalForcesModule wind;
        wind.multiplier = 1.25F;
        for (bool local : {true, false})
            ExpectBlocksEqualSingles(width + (local ? "wind, local" : "wind, world"), [&](Block& b, size_t from, size_t to) {
                b.ro.useLocalSpace = local;
                b.state.windZones = {ParticleSystemWindZoneRecord{Vector3f(0.5F, 1.0F, 0.0F), Vector3f(0.0F, 0.3F, 2.0F), 0, 0.0F, 1.3F},
                                     ParticleSystemWindZoneRecord{Vector3f(1.0F, 0.0F, -1.0F), Vector3f(0, 0, 1), 1, 2.5F, 2.0F},
                                     ParticleSystemWindZoneRecord{Vector3f(-0.5F, 0.2F, 0.0F), Vector3f(1, 0, 0), 0, 0.0F, -0.7F}};
                ParticleSystemSpaceMatrices space;
                ExternalForcesModule::GetSpaceMatrices(b.ro, b.state, space);
                stepped(from, to, [&](float dt, const float* own) { wind.Update(b.state, b.ps, from, to, dt, space, own); });
            });
    });
}

TEST(ParticleSimdBlocks, AppearanceModulesEqualTheirSingleParticles)
{
    ForEachBlockWidth([](const std::string& width) {
        const MinMaxCurve curves[] = {BlockConstant(1.5F), BlockCurve(0.5F, 2.0F, -1.0F), BlockTwoCurves(-0.5F, 2.0F), BlockTwoConstants(0.5F, 2.0F)};
        for (const MinMaxCurve& curve : curves)
        {
            SizeModule size;
            size.curve = curve;
            ExpectBlocksEqualSingles(width + "size", [&](Block& b, size_t from, size_t to) { size.Update(b.ps, b.sizes.data(), from, to); });
            SizeBySpeedModule sizeBySpeed;
            sizeBySpeed.curve = curve;
            sizeBySpeed.range = Vector2f(1.0F, 6.0F);
            ExpectBlocksEqualSingles(width + "size by speed", [&](Block& b, size_t from, size_t to) { sizeBySpeed.Update(b.ps, b.sizes.data(), from, to); });
            RotationModule rotation;
            rotation.curve = curve;
            ExpectBlocksEqualSingles(width + "rotation", [&](Block& b, size_t from, size_t to) { rotation.Update(b.ro, b.state, b.ps, from, to); });
            RotationBySpeedModule rotationBySpeed;
            rotationBySpeed.curve = curve;
            rotationBySpeed.range = Vector2f(2.0F, 4.0F);
            ExpectBlocksEqualSingles(width + "rotation by speed", [&](Block& b, size_t from, size_t to) { rotationBySpeed.Update(b.ro, b.state, b.ps, from, to); });
        }

        struct GradientCase
        {
            const char* name;
            int16_t state;
            int keys;
        };
        const GradientCase gradients[] = {{"colour", kMMGColor, 2},          {"gradient of two keys", kMMGGradient, 2},
                                          {"gradient", kMMGGradient, 3},      {"two colours", kMMGRandomBetweenTwoColors, 2},
                                          {"two gradients", kMMGRandomBetweenTwoGradients, 3}};
        for (const GradientCase& g : gradients)
        {
            MinMaxGradient gradient;
            gradient.minMaxState = g.state;
            gradient.maxGradient = BlockGradient(g.keys);
            gradient.minGradient = BlockGradient(5 - g.keys);
            gradient.minColor = ColorRGBA32(10, 200, 30, 90);
            gradient.maxColor = ColorRGBA32(250, 5, 128, 255);
            ColorModule colour;
            colour.gradient = gradient;
            ExpectBlocksEqualSingles(width + "colour: " + g.name,
                                     [&](Block& b, size_t from, size_t to) { colour.Update(b.ps, b.colors.data(), from, to); });
            ColorBySpeedModule colourBySpeed;
            colourBySpeed.gradient = gradient;
            colourBySpeed.range = Vector2f(0.5F, 7.0F);
            ExpectBlocksEqualSingles(width + "colour by speed: " + g.name,
                                     [&](Block& b, size_t from, size_t to) { colourBySpeed.Update(b.ps, b.colors.data(), from, to); });
        }
    });
}

namespace
{
// Every shape type with sizes that reach into all its branches.
void SetUpTestShape(ShapeModule& shape, int type, bool randomDirection)
{
    shape.type = type;
    shape.radius = 1.5F;
    shape.angle = 35.0F;
    shape.length = 2.0F;
    shape.boxX = 1.0F;
    shape.boxY = 2.0F;
    shape.boxZ = 0.5F;
    shape.randomDirection = randomDirection;
}
}

TEST(ParticleSimdBlocks, ShapesEqualTheirSingleParticles)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    const Vector3f vertices[4] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 3}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(vertices, 4);
    mesh->SetIndices(indices, 6, 0, 0);
    // A turned emitter (world space) and the identity (local space).
    Matrix4x4f turned;
    turned.SetTRS(Vector3f(4.0F, -1.0F, 2.0F), AxisAngleToQuaternion(NormalizeSafe(Vector3f(0.3F, 1.0F, 0.2F)), 1.1F), Vector3f(1, 1, 1));
    for (const Matrix4x4f& emitter : {turned, Matrix4x4f::identity})
    for (int type = 0; type <= 9; ++type)
        for (bool randomDirection : {false, true})
            for (bool axes : {false, true})
            {
                ShapeModule shape;
                SetUpTestShape(shape, type, randomDirection);
                shape.placementMode = 2;
                shape.DidModifyMeshData(mesh);
                const std::string what = "shape " + std::to_string(type) + (randomDirection ? " spread" : "") + (axes ? " with axes" : "");
                Block whole = MakeBlock();
                Block single = MakeBlock();
                for (Block* b : {&whole, &single})
                {
                    b->state.emitterScale = Vector3f(1.0F, -2.0F, 0.5F);
                    if (axes)
                        b->ps.SetUsesAxisOfRotation();
                }
                shape.GetRandom().SetSeed(77);
                shape.Start(whole.ro, whole.state, whole.ps, emitter, 0, 0.0F);
                // One call per particle, each on a container that ends with it.
                const Block fresh = MakeBlock();
                single.ps.array_resize(0);
                shape.GetRandom().SetSeed(77);
                for (size_t i = 0; i < kCount; ++i)
                {
                    single.ps.array_resize(i + 1);
                    single.ps.position[i] = fresh.ps.position[i];
                    single.ps.velocity[i] = fresh.ps.velocity[i];
                    single.ps.color[i] = fresh.ps.color[i];
                    shape.Start(single.ro, single.state, single.ps, emitter, i, 0.0F);
                }
                ASSERT_EQ(single.ps.array_size(), kCount);
                EXPECT_TRUE(SameBits(whole.ps.position.data(), single.ps.position.data(), kCount * sizeof(Vector3f))) << what << ": positions";
                EXPECT_TRUE(SameBits(whole.ps.velocity.data(), single.ps.velocity.data(), kCount * sizeof(Vector3f))) << what << ": velocities";
                if (axes)
                {
                    EXPECT_TRUE(SameBits(whole.ps.axisOfRotation.data(), single.ps.axisOfRotation.data(), kCount * sizeof(Vector3f))) << what << ": axes";
                }
                EXPECT_EQ(whole.ps.color[7], single.ps.color[7]) << what;
            }
    DestroySingleObject(mesh);
}

TEST(ParticleSimdBlocks, AdvancingTheGeneratorEqualsSteppingIt)
{
    // Distances around the jump polynomial's degree, the shapes' spans of runs, and a long run.
    const uint64_t distances[] = {0, 1, 2, 127, 128, 129, 1000, 2 * 512 - 1, 3 * 1024, 3 * 1024 + 1, 5 * 1024 * 7, 1000003};
    for (uint32_t seed : {0U, 77U, 0xDEADBEEFU})
    {
        Rand stepped(seed);
        uint64_t steps = 0;
        for (uint64_t distance : distances)
        {
            for (; steps < distance; ++steps)
                stepped.Get();
            Rand jumped(seed);
            particleloops::AdvanceRandom(jumped, distance);
            EXPECT_TRUE(SameBits(&jumped, &stepped, sizeof(Rand))) << "seed " << seed << ", " << distance << " steps";
        }
    }
}

TEST(ParticleSimdBlocks, BurstsShapedThroughCopiesOfTheGeneratorEqualSmallCalls)
{
    // Bursts that fill spans of eight and of four runs with and without a rest, from a first index that
    // is not 0, against calls of 61 particles, which take their draws one after the other.
    Matrix4x4f turned;
    turned.SetTRS(Vector3f(4.0F, -1.0F, 2.0F), AxisAngleToQuaternion(NormalizeSafe(Vector3f(0.3F, 1.0F, 0.2F)), 1.1F), Vector3f(1, 1, 1));
    const size_t kFirst = 5;
    const size_t counts[] = {8 * particleloops::kShapeStreamParticles, 8 * particleloops::kShapeStreamParticles + 1,
                             12 * particleloops::kShapeStreamParticles + 3, 16 * particleloops::kShapeStreamParticles + 4 * particleloops::kShapeStreamParticles - 1};
    ForEachBlockWidth([&](const std::string& width) {
        for (int type = 0; type <= 9; ++type)
            for (bool randomDirection : {false, true})
            {
                if (type == 6)
                    continue;
                ShapeModule shape;
                SetUpTestShape(shape, type, randomDirection);
                for (size_t count : counts)
                {
                    const bool axes = (count & 1U) != 0;
                    const Matrix4x4f& emitter = (count & 2U) != 0 ? turned : Matrix4x4f::identity;
                    const std::string what = width + "shape " + std::to_string(type) + (randomDirection ? " spread, " : ", ") + std::to_string(count);
                    const size_t end = kFirst + count;
                    ParticleSystemParticles burst, calls;
                    ParticleSystemReadOnlyState ro;
                    ParticleSystemState state;
                    state.emitterScale = Vector3f(1.0F, -2.0F, 0.5F);
                    // The particles grow with the calls, each new one set as the burst's was.
                    const auto fill = [&](ParticleSystemParticles& ps, size_t from, size_t to) {
                        ps.array_resize(to);
                        for (size_t i = from; i < to; ++i)
                        {
                            ps.position[i] = Vector3f(float(i % 17) * 0.25F, 0.0F, 1.0F);
                            ps.velocity[i] = Vector3f(0.0F, float(i % 5) - 2.0F, 2.0F);
                            if (axes)
                                ps.axisOfRotation[i] = Vector3f(0.0F, 0.0F, 0.0F);
                        }
                    };
                    if (axes)
                    {
                        burst.SetUsesAxisOfRotation();
                        calls.SetUsesAxisOfRotation();
                    }
                    fill(burst, 0, end);
                    shape.GetRandom().SetSeed(91);
                    shape.Start(ro, state, burst, emitter, kFirst, 0.0F);
                    const Rand afterBurst = shape.GetRandom();
                    shape.GetRandom().SetSeed(91);
                    fill(calls, 0, kFirst);
                    for (size_t from = kFirst; from < end; from += 61)
                    {
                        fill(calls, from, std::min(end, from + 61));
                        shape.Start(ro, state, calls, emitter, from, 0.0F);
                    }
                    ASSERT_EQ(calls.array_size(), end);
                    EXPECT_TRUE(SameBits(&afterBurst, &shape.GetRandom(), sizeof(Rand))) << what << ": generator";
                    EXPECT_TRUE(SameBits(burst.position.data(), calls.position.data(), end * sizeof(Vector3f))) << what << ": positions";
                    EXPECT_TRUE(SameBits(burst.velocity.data(), calls.velocity.data(), end * sizeof(Vector3f))) << what << ": velocities";
                    if (axes)
                    {
                        EXPECT_TRUE(SameBits(burst.axisOfRotation.data(), calls.axisOfRotation.data(), end * sizeof(Vector3f))) << what << ": axes";
                    }
                }
            }
    });
}

TEST(ParticleSimdBlocks, TheShapesTrigonometryStaysWithinAFewUnitsInTheLastPlace)
{
    // Every seventh float draw u: the angles 2π·(1 − u) and the cube roots of u.
    std::vector<uint32_t> draws;
    for (uint32_t bits = 0; bits <= 0x7FFFFFU; bits += 7)
        draws.push_back(bits);
    draws.resize((draws.size() + 7) / 8 * 8, 0x7FFFFFU);
    ForEachBlockWidth([&](const std::string& width) {
        std::vector<float> s(draws.size()), c(draws.size()), r(draws.size());
        particleloops::ShapeTrigonometry(draws.data(), draws.size(), s.data(), c.data(), r.data());
        double worstSine = 0.0, worstCube = 0.0;
        for (size_t k = 0; k < draws.size(); ++k)
        {
            const float u = Rand::GetFloatFromInt(draws[k]);
            const double angle = double(6.28318530718F * (1.0F - u));
            worstSine = std::max({worstSine, std::fabs(s[k] - std::sin(angle)), std::fabs(c[k] - std::cos(angle))});
            if (u == 0.0F)
                EXPECT_EQ(r[k], 0.0F) << width;
            else
                worstCube = std::max(worstCube, std::fabs(r[k] - std::cbrt(double(u))) / std::cbrt(double(u)));
        }
        EXPECT_LT(worstSine, 2e-7) << width;
        EXPECT_LT(worstCube, 4.0 * 1.1920929e-7) << width;
    });
}

TEST(ParticleSimdBlocks, TheIntegrationBoundsAndSearchForTheDeadEqualTheirPerParticleLoops)
{
    using namespace particlesimd;
    Block b = MakeBlock();
    // A NaN coordinate leaves that side of the box as it was, as Encapsulate does.
    b.ps.position[41].y = std::nanf("");
    for (size_t n : {size_t(0), size_t(3), size_t(4), kCount})
    {
        std::vector<Vector3f> whole(b.ps.position.begin(), b.ps.position.begin() + n), single = whole;
        IntegratePositions(whole.data(), b.ps.velocity.data(), b.ps.animatedVelocity.data(), n, 0.0173F);
        for (size_t i = 0; i < n; ++i)
            single[i] += (b.ps.velocity[i] + b.ps.animatedVelocity[i]) * 0.0173F;
        EXPECT_TRUE(n == 0 || std::memcmp(whole.data(), single.data(), n * sizeof(Vector3f)) == 0) << n;

        MinMaxAABB expected, got;
        expected.Init();
        got.Init();
        for (size_t i = 0; i < n; ++i)
            expected.Encapsulate(b.ps.position[i]);
        EncapsulatePositions(got.m_Min, got.m_Max, b.ps.position.data(), n);
        EXPECT_EQ(got.m_Min, expected.m_Min) << n;
        EXPECT_EQ(got.m_Max, expected.m_Max) << n;
    }
    // Growing a box that already holds more.
    Vector3f lo(-100.0F, 0.0F, 0.0F), hi(0.0F, 0.0F, 100.0F);
    EncapsulatePositions(lo, hi, b.ps.position.data(), kCount);
    EXPECT_EQ(lo.x, -100.0F);
    EXPECT_EQ(hi.z, 100.0F);

    struct Search
    {
        std::vector<float> values;
        size_t from, expected;
    };
    const Search searches[] = {
        {{}, 0, 0},
        {{1, 2, 3, 4, 5, 6, 7}, 0, 7},
        {{1, 2, 3, 4, 5, -0.5F, 7}, 0, 5},
        {{-1, 2, 3, 4, 5, 6, -7}, 1, 6},
        {{1, 2, 3, -4, 5, 6, 7, 8, -9}, 4, 8},
        {{-0.0F, std::nanf(""), 1, -1e-30F}, 0, 3},
        {{1, -2}, 2, 2},
    };
    for (const Search& s : searches)
        EXPECT_EQ(FirstBelowZero(s.values.data(), s.from, s.values.size()), s.expected) << s.values.size() << " from " << s.from;
}

