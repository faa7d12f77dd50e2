// MinMaxCurve: every state and evaluation mode against scipy's cubic Hermite splines on the same keys,
// the fall-back to key frames, the range queries, the general pair's integrals and the stored layout
// against hand-made bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Math/Rand.h"
#include "Tests/Runtime/Particles/CurveTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"

using namespace curvetest;

namespace
{
// A curve as the player has it after reading: the fields set, then stored and read back, which builds
// the polynomial forms and hasOptimizedCurves.
MinMaxCurve ReadCurve(const Keys& maxKeys, const Keys& minKeys, float scalar, int state)
{
    MinMaxCurve written;
    written.GetMaxCurve() = MakeCurve(maxKeys);
    written.GetMinCurve() = MakeCurve(minKeys);
    written.scalar = scalar;
    written.minMaxState = int16_t(state);
    MinMaxCurve read;
    EXPECT_TRUE(ReadValueBytes(read, WriteValueBytes(written)));
    return read;
}

struct CurvePair
{
    const char* name;
    Keys maxKeys, minKeys;
    float scalar;
    // Whether the optimized forms can be built in states 1 and in states 2 and 3.
    bool optimizedAlone, optimizedPair;
};

const CurvePair kPairs[] = {
    {"two keys each", {{0, 0.2F, 0, 1.5F}, {1, 1.3F, -0.5F, 0}}, {{0, -0.4F, 0, 0.5F}, {1, 0.1F, 0.3F, 0}}, 1.7F, true, true},
    {"three keys each", {{0, 0, 0, 4}, {0.5F, 1, 0, 0}, {1, -0.5F, -2, 0}}, {{0, 1, 0, 0}, {0.3F, 0.2F, 0, 0}, {1, 0.6F, 0, 0}}, -0.8F, true, true},
    {"four max keys", {{0, 0, 0, 0}, {0.3F, 1, 2, 2}, {0.6F, -1, 0, 0}, {1, 0.5F, 0, 0}}, {{0, 0, 0, 0}, {1, 1, 0, 0}}, 2.0F, false, false},
    {"max first key late", {{0.1F, 0.5F, 0, 1}, {1, 2, 0, 0}}, {{0, 0, 0, 0}, {1, 1, 0, 0}}, 1.0F, false, false},
    {"four min keys", {{0, 1, 0, 0}, {1, 2, 1, 0}}, {{0, 0, 0, 3}, {0.2F, 1, 0, 0}, {0.5F, 0, 0, 0}, {1, 1, 0, 0}}, 0.5F, true, false},
};

TEST(MinMaxCurve, EveryStateAndModeMatchesHermiteSplines)
{
    std::vector<Keys> curves;
    for (const CurvePair& p : kPairs)
    {
        curves.push_back(p.maxKeys);
        curves.push_back(p.minKeys);
    }
    std::vector<float> times;
    for (int i = 0; i <= 20; ++i)
        times.push_back(i / 20.0F);
    times.push_back(0.05F);
    times.push_back(0.0999F);
    const std::vector<double> h = Reference("{\"cmd\":\"hermite\",\"curves\":" + Json(curves) + ",\"times\":" + Json(times) + "}");
    ASSERT_EQ(h.size(), curves.size() * times.size());
    const float rs[] = {0.0F, 0.3F, 1.0F};

    for (size_t p = 0; p < std::size(kPairs); ++p)
    {
        const CurvePair& pair = kPairs[p];
        for (int state = 0; state <= 3; ++state)
        {
            SCOPED_TRACE(std::string(pair.name) + ", state " + std::to_string(state));
            const MinMaxCurve curve = ReadCurve(pair.maxKeys, pair.minKeys, pair.scalar, state);
            const bool optimized = state == kMMCCurve || state == kMMCScalar ? pair.optimizedAlone : pair.optimizedPair;
            EXPECT_EQ(curve.hasOptimizedCurves, optimized);
            const ParticleSystemCurveEvalMode mode = GetCurveEvalMode(curve);
            const ParticleSystemCurveEvalMode expectedMode = state == kMMCScalar ? ParticleSystemCurveEvalMode::Scalar
                                                             : !optimized        ? ParticleSystemCurveEvalMode::Slow
                                                             : state == kMMCCurve ? ParticleSystemCurveEvalMode::Optimized
                                                                                  : ParticleSystemCurveEvalMode::OptimizedMinMax;
            EXPECT_EQ(mode, expectedMode);
            const double s = pair.scalar;
            const double maxFirst = pair.maxKeys[0].value, minFirst = pair.minKeys[0].value;
            for (size_t i = 0; i < times.size(); ++i)
            {
                const double hmax = h[(2 * p) * times.size() + i];
                const double hmin = h[(2 * p + 1) * times.size() + i];
                for (float r : rs)
                {
                    double expected;
                    switch (state)
                    {
                    case kMMCScalar: expected = s; break;
                    case kMMCCurve: expected = s * hmax; break;
                    case kMMCTwoCurves: expected = r * s * hmax + (1 - r) * s * hmin; break;
                    default: expected = s * maxFirst * r + minFirst * s * (1 - r); break;
                    }
                    const float t = times[i];
                    const double tolerance = 3e-6 * (1 + std::fabs(expected));
                    EXPECT_NEAR(Evaluate(curve, t, r), expected, tolerance) << "t " << t << " r " << r;
                    // The specialised loops read curves, not the two constants of state 3: the optimized pair
                    // blends both curves, key frames take the max curve alone.
                    float specialised = 0;
                    switch (mode)
                    {
                    case ParticleSystemCurveEvalMode::Scalar: specialised = EvaluateWithMode<ParticleSystemCurveEvalMode::Scalar>(curve, t, r); break;
                    case ParticleSystemCurveEvalMode::Optimized: specialised = EvaluateWithMode<ParticleSystemCurveEvalMode::Optimized>(curve, t, r); break;
                    case ParticleSystemCurveEvalMode::OptimizedMinMax: specialised = EvaluateWithMode<ParticleSystemCurveEvalMode::OptimizedMinMax>(curve, t, r); break;
                    default: specialised = EvaluateWithMode<ParticleSystemCurveEvalMode::Slow>(curve, t, r); break;
                    }
                    double expectedSpecialised = expected;
                    if (state == kMMCTwoConstants)
                        expectedSpecialised = mode == ParticleSystemCurveEvalMode::Slow ? s * hmax : r * s * hmax + (1 - r) * s * hmin;
                    EXPECT_NEAR(specialised, expectedSpecialised, 3e-6 * (1 + std::fabs(expectedSpecialised))) << "t " << t << " r " << r;
                }
            }
        }
    }
}

TEST(MinMaxCurve, DefaultIsOneAndItsCurveTheScalar)
{
    MinMaxCurve curve;
    EXPECT_FALSE(curve.hasOptimizedCurves);
    ASSERT_EQ(curve.GetMaxCurve().GetKeyCount(), 2);
    EXPECT_EQ(curve.GetMaxCurve().GetKey(1).value, 1.0F);
    EXPECT_EQ(curve.GetMinCurve().GetKey(0).value, 0.0F);
    EXPECT_EQ(curve.GetMaxCurve().GetPreInfinityInternal(), 2);
    EXPECT_EQ(curve.polyCurves.maxCurve.Evaluate(0.3F), 1.0F);
    EXPECT_EQ(curve.polyCurves.minCurve.Evaluate(0.3F), 0.0F);
    for (float t : {-1.0F, 0.0F, 0.4F, 1.0F, 3.0F})
        for (float r : {0.0F, 0.5F, 1.0F})
            EXPECT_EQ(Evaluate(curve, t, r), 1.0F);
    curve.minMaxState = kMMCCurve;
    curve.scalar = 3.5F;
    for (float t : {-1.0F, 0.0F, 0.4F, 1.0F, 3.0F})
        EXPECT_EQ(Evaluate(curve, t, 0.2F), 3.5F);
}

// The max constant is weighted by r: first keys 2 (max) and 6 (min), scalar 0.5.
TEST(MinMaxCurve, TwoConstantsWeightTheMaxByR)
{
    const MinMaxCurve curve = ReadCurve({{0, 2, 0, 0}}, {{0, 6, 0, 0}}, 0.5F, kMMCTwoConstants);
    EXPECT_FLOAT_EQ(Evaluate(curve, 0.7F, 0.0F), 3.0F);
    EXPECT_FLOAT_EQ(Evaluate(curve, 0.7F, 1.0F), 1.0F);
}

TEST(MinMaxCurve, FindMinMaxScalesWithoutReordering)
{
    const MinMaxCurve constant = ReadCurve({{0, 2, 0, 0}, {1, 2, 0, 0}}, {{0, 0, 0, 0}}, -1.0F, kMMCCurve);
    EXPECT_EQ(constant.FindMinMax(), Vector2f(-2, -2));
    const MinMaxCurve rising = ReadCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}, {{0, 0, 0, 0}}, -1.0F, kMMCCurve);
    const Vector2f range = rising.FindMinMax();
    EXPECT_EQ(range.x, 0.0F);
    EXPECT_TRUE(std::signbit(range.x));
    EXPECT_EQ(range.y, -1.0F);
}

// Interior extrema of both curves in the random states, against dense sampling of the splines.
TEST(MinMaxCurve, FindMinMaxCoversInteriorExtrema)
{
    const Keys bump = {{0, 0, 0, 5}, {0.6F, 0.2F, -3, 0}, {1, 0, 0, 0}};
    const Keys dip = {{0, 1, 0, -6}, {1, 0.5F, 4, 0}};
    const std::vector<double> ranges = Reference("{\"cmd\":\"range\",\"curves\":[" + Json(bump) + "," + Json(dip) + "]}");
    ASSERT_EQ(ranges.size(), 4u);
    const MinMaxCurve one = ReadCurve(bump, dip, 2.0F, kMMCCurve);
    EXPECT_NEAR(one.FindMinMax().x, 2 * ranges[0], 1e-5);
    EXPECT_NEAR(one.FindMinMax().y, 2 * ranges[1], 1e-5);
    const MinMaxCurve two = ReadCurve(bump, dip, 2.0F, kMMCTwoCurves);
    EXPECT_NEAR(two.FindMinMax().x, 2 * std::min(ranges[0], ranges[2]), 1e-5);
    EXPECT_NEAR(two.FindMinMax().y, 2 * std::max(ranges[1], ranges[3]), 1e-5);
}

// Both paths (optimized forms, general forms of a curve they cannot hold) against quadrature.
TEST(MinMaxCurve, IntegratedRangesMatchQuadrature)
{
    struct Case
    {
        Keys maxKeys, minKeys;
        float scalar;
        bool optimized;
    } cases[] = {
        {{{0, 1, 0, -6}, {1, 0.5F, 4, 0}}, {{0, -1, 0, 2}, {0.4F, 0.5F, 0, 0}, {1, -0.3F, 0, 0}}, 1.5F, true},
        {{{0, 0.5F, 0, -5}, {0.3F, -1, 0, 0}, {0.7F, 1, 0, 0}, {1, 0, 0, 0}}, {{0.2F, -1, 0, 0}, {0.9F, 1, 0, 0}}, -2.0F, false},
    };
    for (const Case& c : cases)
    {
        const MinMaxCurve curve = ReadCurve(c.maxKeys, c.minKeys, c.scalar, kMMCTwoCurves);
        ASSERT_EQ(curve.hasOptimizedCurves, c.optimized);
        const char* form = c.optimized ? "optimized" : "general";
        const std::vector<double> e = Reference(std::string("{\"cmd\":\"integrals\",\"form\":\"") + form + "\",\"curves\":[" + Json(c.maxKeys) + "," +
                                                Json(c.minKeys) + "],\"scales\":[" + Number(c.scalar) + "," + Number(c.scalar) + "],\"times\":[]}");
        ASSERT_EQ(e.size(), 8u);
        const Vector2f integrated = curve.FindMinMaxIntegrated();
        EXPECT_NEAR(integrated.x, std::min(e[0], e[4]), 1e-5) << form;
        EXPECT_NEAR(integrated.y, std::max(e[1], e[5]), 1e-5) << form;
        const Vector2f doubled = curve.FindMinMaxDoubleIntegrated();
        EXPECT_NEAR(doubled.x, std::min(e[2], e[6]), 2e-6) << form;
        EXPECT_NEAR(doubled.y, std::max(e[3], e[7]), 2e-6) << form;
    }
    // A curve negative everywhere still reports a maximum of 0.
    const MinMaxCurve negative = ReadCurve({{0, -1, 0, 0}, {1, -2, 0, 0}}, {{0, 0, 0, 0}}, 1.0F, kMMCCurve);
    EXPECT_EQ(negative.FindMinMaxIntegrated().y, 0.0F);
    EXPECT_LT(negative.FindMinMaxIntegrated().x, -1.0F);
    EXPECT_EQ(negative.FindMinMaxDoubleIntegrated().y, 0.0F);
}

TEST(MinMaxPolyCurves, IntegratedPairWeightsTheMaxByR)
{
    MinMaxAnimationCurves curves;
    curves.maxCurve = MakeCurve({{0, 2, 0, 0}, {1, 2, 0, 0}});
    curves.minCurve = MakeCurve({{0, -1, 0, 0}, {1, -1, 0, 0}});
    EXPECT_TRUE(CurvesSupportProcedural(curves, kMMCTwoCurves));
    MinMaxPolyCurves integrated, doubled;
    EXPECT_TRUE(BuildCurves(integrated, curves, 3.0F, kMMCTwoCurves));
    EXPECT_TRUE(BuildCurves(doubled, curves, 3.0F, kMMCTwoCurves));
    integrated.Integrate();
    doubled.DoubleIntegrate();
    // Velocities 6 and -3 over half the time; r 0.25.
    EXPECT_FLOAT_EQ(EvaluateIntegrated(integrated, 0.5F, 0.25F), 0.25F * 3.0F + 0.75F * -1.5F);
    EXPECT_FLOAT_EQ(EvaluateDoubleIntegrated(doubled, 0.5F, 0.25F), 0.25F * 0.75F + 0.75F * -0.375F);
    // State 1 builds the max curve twice and never looks at the min curve.
    Keys ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({i / 9.0F, 0, 0, 0});
    curves.minCurve = MakeCurve(ten);
    EXPECT_TRUE(CurvesSupportProcedural(curves, kMMCCurve));
    EXPECT_FALSE(CurvesSupportProcedural(curves, kMMCTwoConstants));
    MinMaxPolyCurves single;
    BuildCurves(single, curves, 1.0F, kMMCCurve);
    single.Integrate();
    EXPECT_FLOAT_EQ(single.EvaluateIntegrated(1.0F, 0.0F), 2.0F);
}

// A changed scalar reaches the optimized forms only through BuildCurves.
TEST(MinMaxCurve, BuildCurvesFoldsTheScalarIn)
{
    MinMaxCurve curve = ReadCurve({{0, 1, 0, 0}, {1, 3, 0, 0}}, {{0, 0, 0, 0}}, 1.0F, kMMCCurve);
    ASSERT_TRUE(curve.hasOptimizedCurves);
    curve.scalar = 2.0F;
    EXPECT_FLOAT_EQ(EvaluateWithMode<ParticleSystemCurveEvalMode::Optimized>(curve, 1.0F, 0), 3.0F);
    EXPECT_TRUE(BuildCurves(curve.polyCurves, curve.animationCurves, curve.scalar, curve.minMaxState));
    EXPECT_FLOAT_EQ(EvaluateWithMode<ParticleSystemCurveEvalMode::Optimized>(curve, 1.0F, 0), 6.0F);
    // A max curve the optimized form refuses stops the build before the second curve.
    MinMaxAnimationCurves refused;
    refused.maxCurve = MakeCurve({{0.5F, 1, 0, 0}, {1, 1, 0, 0}});
    refused.minCurve = MakeCurve({{0, 7, 0, 0}, {1, 7, 0, 0}});
    MinMaxOptimizedPolyCurves forms;
    forms.minCurve.splitTime = 0.125F;
    EXPECT_FALSE(BuildCurves(forms, refused, 1.0F, kMMCTwoCurves));
    EXPECT_EQ(forms.minCurve.splitTime, 0.125F);
}

// "scalar", "maxCurve" and "minCurve" (keys as four floats, then the two infinity codes), "minMaxState"
// (SInt16) and two bytes of alignment.
TEST(MinMaxCurve, StoredLayout)
{
    MinMaxCurve curve;
    curve.scalar = 2.5F;
    curve.GetMaxCurve() = MakeCurve({{0, 1, 2, 3}, {1, 4, 5, 6}});
    curve.GetMaxCurve().SetPostInfinityInternal(1);
    curve.GetMinCurve() = MakeCurve({{0.5F, -1, 0, 0}});
    curve.minMaxState = kMMCTwoCurves;
    ByteTable expected;
    expected.F32(0, 2.5F).At(4, 2, 4);
    const float maxKeys[8] = {0, 1, 2, 3, 1, 4, 5, 6};
    for (int i = 0; i < 8; ++i)
        expected.F32(8 + 4 * i, maxKeys[i]);
    expected.At(40, 2, 4).At(44, 1, 4);
    expected.At(48, 1, 4).F32(52, 0.5F).F32(56, -1).F32(60, 0).F32(64, 0).At(68, 2, 4).At(72, 2, 4);
    expected.At(76, 2, 2).Size(80);
    EXPECT_EQ(WriteValueBytes(curve), expected.out);
    MinMaxCurve read;
    ASSERT_TRUE(ReadValueBytes(read, expected.out));
    EXPECT_EQ(read.scalar, 2.5F);
    EXPECT_EQ(read.minMaxState, kMMCTwoCurves);
    EXPECT_EQ(read.GetMaxCurve().GetPostInfinityInternal(), 1);
    EXPECT_TRUE(read.hasOptimizedCurves);
    EXPECT_FLOAT_EQ(Evaluate(read, 0.3F, 0.0F), -2.5F);
}

// Per-use seeds add the use's offset to the particle's seed modulo 2^32.
TEST(ParticleSystemRandom, OffsetsWrapModulo32Bits)
{
    EXPECT_EQ(GetParticleRandomSeed(0xFFFFFFFFU, kParticleSystemStartSpeedRandomOffset), 0x96AA4DE2U);
    EXPECT_EQ(GetParticleRandomSeed(0x80000000U, kParticleSystemColorOverLifetimeRandomOffset), 0xD91BC05CU);
    Rand fromParticle(GetParticleRandomSeed(0x70000000U, kParticleSystemSizeBySpeedRandomOffset));
    Rand direct(0x63857F6FU);
    EXPECT_EQ(fromParticle.Get(), direct.Get());
}
}
