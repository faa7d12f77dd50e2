// The polynomial forms of key-frame curves: which curves each form takes, their segments against scipy's
// cubic Hermite splines, single and double integrals against scipy.integrate.quad, the range searches of
// the integrals, and the cubic solver against numpy.roots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Particles/PolynomialCurve.h"
#include "Tests/Runtime/Particles/CurveTestSupport.h"

using namespace curvetest;

namespace
{
const Keys kRising = {{0, 0.2F, 0, 1.5F}, {1, 1.3F, -0.5F, 0}};
const Keys kThreeKeys = {{0, 0, 0, 4}, {0.5F, 1, 0, 0}, {1, -0.5F, -2, 0}};
const Keys kInner = {{0.2F, 1, 0, 3}, {0.8F, -1, 2, 0}};

TEST(OptimizedPolynomialCurve, WhichCurvesItTakes)
{
    struct Case
    {
        const char* name;
        Keys keys;
        bool built;
        float splitTime;
    } cases[] = {
        {"no keys", {}, true, 1.0F},
        {"one key", {{0.3F, 2, 0, 0}}, true, 1.0F},
        {"two keys", kRising, true, 1.0F},
        {"three keys split at the middle key", kThreeKeys, true, 0.5F},
        {"first key at 0.00009", {{0.00009F, 0, 0, 0}, {1, 1, 0, 0}}, true, 1.0F},
        {"first key at 0.0002", {{0.0002F, 0, 0, 0}, {1, 1, 0, 0}}, false, 0},
        {"last key at 0.9", {{0, 0, 0, 0}, {0.9F, 1, 0, 0}}, false, 0},
        {"four keys", {{0, 0, 0, 0}, {0.3F, 1, 0, 0}, {0.6F, 0, 0, 0}, {1, 1, 0, 0}}, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AnimationCurve curve = MakeCurve(c.keys);
        EXPECT_EQ(IsValidPolynomialCurve(curve), c.built);
        OptimizedPolynomialCurve poly;
        poly.segments[0].coeff[3] = 42;
        poly.splitTime = 0.25F;
        EXPECT_EQ(poly.BuildOptimizedCurve(curve, 2.0F), c.built);
        if (!c.built)
        {
            EXPECT_EQ(poly.segments[0].coeff[3], 42.0F);
            EXPECT_EQ(poly.splitTime, 0.25F);
            continue;
        }
        EXPECT_EQ(poly.splitTime, c.splitTime);
        const float constant = c.keys.size() == 1 ? 4.0F : c.keys.empty() ? 0.0F : poly.segments[0].coeff[3];
        EXPECT_EQ(poly.Evaluate(0.7F) == constant, c.keys.size() <= 1);
    }
}

TEST(OptimizedPolynomialCurve, SegmentsFollowTheKeyFrames)
{
    const std::vector<Keys> curves = {kRising, kThreeKeys};
    std::vector<float> times;
    for (int i = 0; i <= 40; ++i)
        times.push_back(i / 40.0F);
    const std::vector<double> expected = Reference("{\"cmd\":\"hermite\",\"curves\":" + Json(curves) + ",\"times\":" + Json(times) + "}");
    ASSERT_EQ(expected.size(), curves.size() * times.size());
    for (size_t c = 0; c < curves.size(); ++c)
    {
        OptimizedPolynomialCurve poly;
        ASSERT_TRUE(poly.BuildOptimizedCurve(MakeCurve(curves[c]), -1.5F));
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(poly.Evaluate(times[i]), -1.5 * expected[c * times.size() + i], 2e-6) << "curve " << c << " t " << times[i];
    }
    // Two keys: the second segment copies the first. Three keys: 0.5 itself is segment 0's.
    OptimizedPolynomialCurve two, three;
    two.BuildOptimizedCurve(MakeCurve(kRising), 1.0F);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(two.segments[1].coeff[k], two.segments[0].coeff[k]);
    three.BuildOptimizedCurve(MakeCurve(kThreeKeys), 1.0F);
    EXPECT_EQ(three.Evaluate(0.5F), three.segments[0].Evaluate(0.5F));
    const float above = std::nextafter(0.5F, 1.0F);
    EXPECT_EQ(three.Evaluate(above), three.segments[1].Evaluate(above - 0.5F));
}

TEST(PolynomialCurve, WhichCurvesItTakes)
{
    auto evenKeys = [](int n, float first, float last) {
        Keys keys;
        for (int i = 0; i < n; ++i)
            keys.push_back({first + (last - first) * i / float(n - 1), float(i % 3), 0, 0});
        return keys;
    };
    struct Case
    {
        const char* name;
        Keys keys;
        bool valid;
    } cases[] = {
        {"no keys", {}, true},
        {"one key inside", {{0.5F, 1, 0, 0}}, true},
        {"nine keys from 0 to 1", evenKeys(9, 0, 1), true},
        {"ten keys from 0 to 1", evenKeys(10, 0, 1), false},
        {"seven keys from 0.1 to 0.9", evenKeys(7, 0.1F, 0.9F), true},
        {"eight keys from 0.1 to 0.9", evenKeys(8, 0.1F, 0.9F), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PolynomialCurve::IsValidCurve(MakeCurve(c.keys)), c.valid);
    }
}

// Keys at 0.2 and 0.8: a constant, the Hermite segment and a constant, with the scale in every segment.
TEST(PolynomialCurve, InnerKeysGetConstantsOnBothSides)
{
    PolynomialCurve poly;
    ASSERT_TRUE(poly.BuildCurve(MakeCurve(kInner), 2.0F));
    ASSERT_EQ(poly.segmentCount, 3);
    EXPECT_EQ(poly.segmentEndTimes[0], 0.2F);
    EXPECT_EQ(poly.segmentEndTimes[1], 0.8F);
    EXPECT_EQ(poly.segmentEndTimes[2], 1.01F);
    const float constants[2][4] = {{0, 0, 0, 2}, {0, 0, 0, -2}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(poly.segments[0].coeff[k], constants[0][k]);
        EXPECT_EQ(poly.segments[2].coeff[k], constants[1][k]);
    }
    std::vector<float> times;
    for (int i = 0; i <= 12; ++i)
        times.push_back(0.2F + 0.05F * i);
    const std::vector<double> expected = Reference("{\"cmd\":\"hermite\",\"curves\":[" + Json(kInner) + "],\"times\":" + Json(times) + "}");
    ASSERT_EQ(expected.size(), times.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(poly.segments[1].Evaluate(times[i] - 0.2F), 2.0 * expected[i], 1e-5) << times[i];
}

struct IntegralCase
{
    Keys keys;
    float scale;
};

// Integrals and double integrals at a few times, and both range searches, against the reference.
template<class Form>
void CheckIntegrals(const char* formName, const std::vector<IntegralCase>& cases)
{
    std::vector<Keys> curves;
    std::vector<float> scales;
    for (const IntegralCase& c : cases)
    {
        curves.push_back(c.keys);
        scales.push_back(c.scale);
    }
    const std::vector<float> times = {0.0F, 0.1F, 0.2F, 0.35F, 0.5F, 0.62F, 0.8F, 0.93F, 1.0F};
    const std::vector<double> expected = Reference(std::string("{\"cmd\":\"integrals\",\"form\":\"") + formName + "\",\"curves\":" +
                                                   Json(curves) + ",\"scales\":" + Json(scales) + ",\"times\":" + Json(times) + "}");
    const size_t perCurve = 2 * times.size() + 4;
    ASSERT_EQ(expected.size(), cases.size() * perCurve);
    for (size_t c = 0; c < cases.size(); ++c)
    {
        SCOPED_TRACE(std::string(formName) + " curve " + std::to_string(c));
        const double* e = &expected[c * perCurve];
        Form integrated, doubleIntegrated;
        if constexpr (std::is_same_v<Form, PolynomialCurve>)
        {
            integrated.BuildCurve(MakeCurve(cases[c].keys), cases[c].scale);
            doubleIntegrated.BuildCurve(MakeCurve(cases[c].keys), cases[c].scale);
        }
        else
        {
            ASSERT_TRUE(integrated.BuildOptimizedCurve(MakeCurve(cases[c].keys), cases[c].scale));
            ASSERT_TRUE(doubleIntegrated.BuildOptimizedCurve(MakeCurve(cases[c].keys), cases[c].scale));
        }
        integrated.Integrate();
        doubleIntegrated.DoubleIntegrate();
        for (size_t i = 0; i < times.size(); ++i)
        {
            EXPECT_NEAR(integrated.EvaluateIntegrated(times[i]), e[2 * i], 2e-6 + 2e-6 * std::fabs(e[2 * i])) << "t " << times[i];
            EXPECT_NEAR(doubleIntegrated.EvaluateDoubleIntegrated(times[i]), e[2 * i + 1], 2e-6 + 2e-6 * std::fabs(e[2 * i + 1])) << "t " << times[i];
        }
        const Vector2f range = integrated.FindMinMaxIntegrated();
        EXPECT_NEAR(range.x, e[2 * times.size()], 1e-5);
        EXPECT_NEAR(range.y, e[2 * times.size() + 1], 1e-5);
        const Vector2f doubleRange = doubleIntegrated.FindMinMaxDoubleIntegrated();
        EXPECT_NEAR(doubleRange.x, e[2 * times.size() + 2], 2e-6);
        EXPECT_NEAR(doubleRange.y, e[2 * times.size() + 3], 2e-6);
    }
}

TEST(PolynomialCurve, IntegralsMatchQuadrature)
{
    CheckIntegrals<PolynomialCurve>("general", {
        {kInner, 2.0F},
        {kThreeKeys, -1.0F},
        {{{0, 0, 0, 6}, {0.25F, 1, 0, -2}, {0.5F, -1, 0, 0}, {0.75F, 0.5F, 3, 1}, {1, 0, -1, 0}}, 1.5F},
        {{{0, 1, 0, 0}, {0.3F, 2, 1, 1}, {0.7F, 0, 0, 0}}, 1.0F},
    });
}

TEST(OptimizedPolynomialCurve, IntegralsMatchQuadrature)
{
    CheckIntegrals<OptimizedPolynomialCurve>("optimized", {
        {kRising, 1.0F},
        {kThreeKeys, -1.5F},
        {{{0, -1, 0, 5}, {0.3F, 0.5F, 0, 0}, {1, -0.2F, 1, 0}}, 3.0F},
    });
}

// A constant 1: the integral's last sample lies at the end time 1.01, the double integral's twentieth
// sample at t = 1.0000001 (0.05 added twenty times in float).
TEST(PolynomialCurve, ConstantOneRanges)
{
    const AnimationCurve one = MakeCurve({{0, 1, 0, 0}, {1, 1, 0, 0}});
    PolynomialCurve integrated, doubleIntegrated;
    integrated.BuildCurve(one, 1.0F);
    integrated.Integrate();
    const Vector2f range = integrated.FindMinMaxIntegrated();
    EXPECT_EQ(range.x, 0.0F);
    EXPECT_FLOAT_EQ(range.y, 1.01F);
    // Past the last segment the value is 1.
    EXPECT_EQ(integrated.EvaluateIntegrated(1.5F), 1.0F);
    doubleIntegrated.BuildCurve(one, 1.0F);
    doubleIntegrated.DoubleIntegrate();
    const Vector2f doubleRange = doubleIntegrated.FindMinMaxDoubleIntegrated();
    EXPECT_EQ(doubleRange.x, 0.0F);
    EXPECT_FLOAT_EQ(doubleRange.y, 0.5000001F);
    EXPECT_GT(doubleRange.y, 0.5F);
}

TEST(CubicPolynomialRootsGeneric, RootsMatchNumpy)
{
    struct Case
    {
        double a, b, c, d;
        // Repeated roots: numpy's are only close, and ours may drop a double root.
        bool repeated;
    } cases[] = {
        {0, 0, 0, 5, false},   {0, 0, 2, -4, false},     {1, -6, 11, -6, false}, {2, -3, -11, 6, false},
        {1, 0, 1, 0, false},   {-0.5, 0.2, 3, 1, false}, {0.00005, 1, -3, 2, false}, {0, 1, 0, -4, false},
        {0, 1, 0, 4, false},   {3, 1, 0.5, -2, false},   {1, 0, 0, 1, false},    {1, 0, 0, -8, false},
        {1, -3, 3, -1, true},  {1, -2, 1, 0, true},      {1, 3, 3, 1, true},
    };
    // Below |a| 1e-4 the solver takes the quadratic, and so does the reference.
    std::string request = "{\"cmd\":\"roots\",\"cubics\":[";
    for (size_t i = 0; i < std::size(cases); ++i)
        request += std::string(i ? "," : "") + "[" + Number(std::fabs(cases[i].a) < 1e-4 ? 0.0 : cases[i].a) + "," + Number(cases[i].b) + "," + Number(cases[i].c) + "," + Number(cases[i].d) + "]";
    const std::vector<double> expected = Reference(request + "]}");
    size_t at = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Number(c.a) + " " + Number(c.b) + " " + Number(c.c) + " " + Number(c.d));
        ASSERT_LT(at, expected.size());
        const int count = int(expected[at++]);
        std::vector<double> reference(expected.begin() + at, expected.begin() + at + count);
        at += count;
        float roots[3] = {NAN, NAN, NAN};
        const int found = CubicPolynomialRootsGeneric(roots, c.a, c.b, c.c, c.d);
        std::vector<double> ours(roots, roots + found);
        for (double r : ours)
        {
            ASSERT_FALSE(std::isnan(r));
            const double nearest = reference.empty() ? INFINITY : *std::min_element(reference.begin(), reference.end(), [r](double x, double y) {
                return std::fabs(x - r) < std::fabs(y - r);
            });
            EXPECT_NEAR(r, nearest, c.repeated ? 2e-3 : 1e-4);
        }
        if (c.repeated)
        {
            EXPECT_GE(found, 1);
            continue;
        }
        ASSERT_EQ(found, count);
        std::sort(ours.begin(), ours.end());
        std::sort(reference.begin(), reference.end());
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(ours[i], reference[i], 1e-4);
    }
}

// A cubic whose depressed form has no linear term (x³ + 1, (x - 1)³) has one cube root of zero; the
// solver takes the other one instead of dividing by it.
TEST(CubicPolynomialRootsGeneric, VanishingCubeRootStillGivesTheRealRoot)
{
    float roots[3];
    ASSERT_EQ(CubicPolynomialRootsGeneric(roots, 1, 0, 0, 1), 1);
    EXPECT_FLOAT_EQ(roots[0], -1.0F);
    ASSERT_GE(CubicPolynomialRootsGeneric(roots, 1, -3, 3, -1), 1);
    EXPECT_FLOAT_EQ(roots[0], 1.0F);
    ASSERT_GE(CubicPolynomialRootsGeneric(roots, 2, 0, 0, 0), 1);
    EXPECT_EQ(roots[0], 0.0F);
}

TEST(PolynomialCurve, ConstrainAndStandardCurves)
{
    AnimationCurve curve = MakeCurve({{0.05F, 0, 0, 0}, {0.4F, 1, 0, 0}, {0.7F, 2, 0, 0}, {0.9F, 3, 0, 0}, {0.95F, 4, 0, 0}});
    ASSERT_FALSE(IsValidPolynomialCurve(curve));
    ConstrainToPolynomialCurve(curve);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(0).time, 0.0F);
    EXPECT_EQ(curve.GetKey(1).time, 0.4F);
    EXPECT_EQ(curve.GetKey(2).time, 1.0F);
    EXPECT_TRUE(IsValidPolynomialCurve(curve));

    OptimizedPolynomialCurve poly;
    ASSERT_TRUE(SetPolynomialCurveToLinear(curve, poly));
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).outSlope, 1.0F);
    EXPECT_EQ(curve.GetKey(1).inSlope, 1.0F);
    for (float t : {0.0F, 0.3F, 0.77F, 1.0F})
        EXPECT_NEAR(poly.Evaluate(t), t, 1e-6);
    ASSERT_TRUE(SetPolynomialCurveToValue(curve, poly, -3.0F));
    EXPECT_EQ(poly.Evaluate(0.6F), -3.0F);
    EXPECT_EQ(curve.Evaluate(0.6F), -3.0F);
}
}
