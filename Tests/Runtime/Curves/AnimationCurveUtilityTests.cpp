// Curve utilities: slopes, key insertion and moves, scaling, cutting and merging curves, quaternion sign
// continuity, and Euler curves against scipy's rotations ("YXZ", euler_reference.py).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Curves/AnimationCurveUtility.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

using namespace animationtest;

namespace
{
AnimationCurve Curve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& k : keys)
        curve.AddKey(k);
    return curve;
}

std::vector<float> Times(const AnimationCurve& curve)
{
    std::vector<float> times;
    for (const Keyframe& k : curve)
        times.push_back(k.time);
    return times;
}

template<class T>
float Distance(const T& a, const T& b)
{
    float d = 0.0F;
    for (int c = 0; c < TToArray<T>::CoordinateCount; ++c)
        d = std::max(d, std::fabs(TToArray<T>::Index(a, c) - TToArray<T>::Index(b, c)));
    return d;
}

// scipy's quaternions of Euler angles in degrees.
std::vector<Quaternionf> ReferenceRotations(const std::vector<Vector3f>& angles)
{
    std::string input;
    for (const Vector3f& a : angles)
        input += std::to_string(a.x) + " " + std::to_string(a.y) + " " + std::to_string(a.z) + "\n";
    const std::vector<double> n = ParseNumbers(RunCurveScript("euler_reference.py", "", input));
    std::vector<Quaternionf> out;
    for (size_t i = 0; i + 3 < n.size(); i += 4)
        out.push_back(Quaternionf(float(n[i]), float(n[i + 1]), float(n[i + 2]), float(n[i + 3])));
    EXPECT_EQ(angles.size(), out.size());
    return out;
}

void ExpectSameRotation(const Quaternionf& expected, Quaternionf actual, float tolerance, const std::string& what)
{
    actual = actual / Magnitude(actual);
    EXPECT_NEAR(1.0F, std::fabs(Dot(expected, actual)), tolerance) << what;
}
}

TEST(CurveUtility, SplineLinearAndLoopSlopes)
{
    const struct
    {
        float bias;
        float slopes[3];
    } cases[] = {{0.0F, {1.0F, 0.5F, 0.0F}}, {1.0F, {1.0F, 1.0F, 0.0F}}, {-1.0F, {1.0F, 0.0F, 0.0F}}};
    for (const auto& c : cases)
    {
        AnimationCurve curve = Curve({Key(0, 0), Key(1, 1), Key(3, 1)});
        for (int i = 0; i < 3; ++i)
            RecalculateSplineSlope(curve, i, c.bias);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(c.slopes[i], curve.GetKey(i).inSlope) << "bias " << c.bias << " key " << i;
            EXPECT_FLOAT_EQ(c.slopes[i], curve.GetKey(i).outSlope);
        }
    }

    // A neighbour at (almost) the same time contributes 0 from its side.
    AnimationCurve close;
    close.GetKeys().push_back(Key(0, 0));
    close.GetKeys().push_back(Key(1, 5));
    close.GetKeys().push_back(Key(1.000001F, 7));
    close.GetKeys().push_back(Key(2, 9));
    RecalculateSplineSlope(close, 1, 0.0F);
    EXPECT_FLOAT_EQ(2.5F, close.GetKey(1).outSlope);

    AnimationCurve linear = Curve({Key(0, 0), Key(2, 1), Key(3, 3)});
    RecalculateSplineSlopeLinear(linear);
    EXPECT_FLOAT_EQ(0.5F, linear.GetKey(0).outSlope);
    EXPECT_FLOAT_EQ(0.5F, linear.GetKey(1).inSlope);
    EXPECT_FLOAT_EQ(2.0F, linear.GetKey(1).outSlope);
    EXPECT_FLOAT_EQ(2.0F, linear.GetKey(2).inSlope);

    // Loop slopes join key n - 2 and key 0 directly: (0 - 2) / (0 - 2) and (1 - 0) / 1.
    AnimationCurve loop = Curve({Key(0, 0), Key(1, 1), Key(2, 2)});
    AddLoopingFrame(loop, 3.0F);
    ASSERT_EQ(4, loop.GetKeyCount());
    EXPECT_EQ(0.0F, loop.GetKey(3).value);
    EXPECT_FLOAT_EQ(1.0F, loop.GetKey(0).outSlope);
    // The last key: from key 2, (0 - 2) / (3 - 2); to key 1, (1 - 0) / (1 - 3).
    EXPECT_FLOAT_EQ(0.5F * -2.0F + 0.5F * -0.5F, loop.GetKey(3).inSlope);
    EXPECT_EQ(kInf, loop.GetSegmentCache().startTime);
}

TEST(CurveUtility, AddingMovingAndReplacingKeys)
{
    AnimationCurve curve = Curve({Key(0, 0), Key(2, 2)});
    EXPECT_EQ(1, AddKeySmoothTangents(curve, 1.0F, 4.0F));
    EXPECT_FLOAT_EQ(1.0F, curve.GetKey(1).outSlope) << "the secants 4 and -2 averaged";
    EXPECT_FLOAT_EQ(4.0F, curve.GetKey(0).outSlope);
    EXPECT_FLOAT_EQ(-2.0F, curve.GetKey(2).inSlope);
    curve.GetKey(1).inSlope = curve.GetKey(1).outSlope = 9.0F;
    EXPECT_EQ(-1, AddKeySmoothTangents(curve, 1.0F, 5.0F));
    EXPECT_EQ(9.0F, curve.GetKey(1).outSlope) << "a refused key changes no slope";

    const struct
    {
        const char* what;
        int index;
        Keyframe key;
        int expectedIndex;
        std::vector<float> times;
    } moves[] = {
        {"a free time", 1, Key(1.5F, 7), 1, {0, 1.5F, 3, 4}},
        {"within 0.00001 of a neighbour", 1, Key(3.000005F, 7), 1, {0, 1, 3, 4}},
        {"within 0.00001 of the key after the segment", 0, Key(2.999995F, 7), 0, {0, 1, 3, 4}},
        {"onto exactly the first key's time", 1, Key(0, 7), 1, {0, 1, 3, 4}},
        {"past the last key", 0, Key(5, 7), 3, {1, 3, 4, 5}},
        {"just past the last key (no segment there)", 1, Key(4.000005F, 7), 3, {0, 3, 4, 4.000005F}},
    };
    for (const auto& m : moves)
    {
        AnimationCurve c = Curve({Key(0, 0), Key(1, 1), Key(3, 2), Key(4, 3)});
        EXPECT_EQ(m.expectedIndex, MoveCurveKey(c, m.index, m.key)) << m.what;
        EXPECT_EQ(m.times, Times(c)) << m.what;
        EXPECT_EQ(7.0F, c.GetKey(m.expectedIndex).value) << m.what << ": the new value is taken";
    }

    AnimationCurve update = Curve({Key(0, 0), Key(1, 1), Key(2, 2)});
    EXPECT_EQ(1, UpdateCurveKey(update, 1, Key(1.5F, 3)));
    EXPECT_EQ(0, UpdateCurveKey(update, 2, Key(-1, 3)));
    EXPECT_EQ((std::vector<float>{-1, 0, 1.5F}), Times(update));
    EXPECT_EQ(-1, UpdateCurveKey(update, 0, Key(1.5F, 3))) << "another key has that time";
    EXPECT_EQ((std::vector<float>{0, 1.5F}), Times(update));
}

TEST(CurveUtility, ScalingInValueAndTime)
{
    AnimationCurve curve = Curve({Key(0, 1, 1, 1), Key(1, 2, 1, 1)});
    const float before = curve.Evaluate(0.3F);
    ScaleCurveTime(curve, 2.0F);
    EXPECT_EQ((std::vector<float>{0, 2}), Times(curve));
    EXPECT_FLOAT_EQ(0.5F, curve.GetKey(0).inSlope);
    EXPECT_FLOAT_EQ(0.5F, curve.GetKey(1).outSlope);
    EXPECT_FLOAT_EQ(before, curve.Evaluate(0.6F)) << "the shape is stretched";
    ScaleCurve(curve, -3.0F);
    EXPECT_FLOAT_EQ(-3.0F * before, curve.Evaluate(0.6F));
    EXPECT_FLOAT_EQ(-1.5F, curve.GetKey(0).outSlope);
}

TEST(CurveUtility, ClippingKeepsTheShapeBetweenExactEndKeys)
{
    const AnimationCurve source = Curve({Key(0, 0, 1, 1), Key(1, 2, -1, 0.5F), Key(2, 1, 2, 2)});
    const struct
    {
        float begin, end;
        bool result;
        std::vector<float> times;
    } cases[] = {
        {0.5F, 1.5F, true, {0, 0.5F, 1}},
        {-1.0F, 5.0F, true, {1, 2, 3}},
        {0.0F, 2.0F, true, {0, 1, 2}},
        {1.0F, 1.0F, false, {}},
        {1.0F, 1.0005F, false, {}},
    };
    for (const auto& c : cases)
    {
        AnimationCurve dst = Curve({Key(9, 9)});
        dst.SetPostInfinityInternal(kInternalRepeat);
        EXPECT_EQ(c.result, ClipAnimationCurve(source, dst, c.begin, c.end)) << c.begin << " " << c.end;
        if (!c.result)
        {
            EXPECT_EQ(1, dst.GetKeyCount()) << "untouched";
            continue;
        }
        EXPECT_EQ(c.times, Times(dst));
        EXPECT_EQ(kInternalRepeat, dst.GetPostInfinityInternal());
        AnimationCurve original = source;
        for (float u = 0.0F; u <= c.times.back(); u += 0.05F)
        {
            const float t = u + c.begin;
            if (t < 0.0F || t > 2.0F)
                continue;
            EXPECT_NEAR(original.Evaluate(t), dst.Evaluate(u), 1e-4F) << "clip " << c.begin << " at " << u;
        }
    }
    AnimationCurve single = Curve({Key(0, 1)});
    AnimationCurve dst;
    EXPECT_FALSE(ClipAnimationCurve(single, dst, 0.0F, 1.0F));

    // An in-between key on a stepped segment keeps the left value and a stepped slope.
    const Keyframe stepped = CalculateInbetweenKey(Key(0, 1, 0, kInf), Key(1, 5), 0.5F);
    EXPECT_EQ(1.0F, stepped.value);
    EXPECT_EQ(kInf, stepped.outSlope);
    EXPECT_EQ(5.0F, CalculateInbetweenKey(Key(0, 1), Key(1, 5), 3.0F).value);
    EXPECT_EQ(0.0F, CalculateInbetweenKey(Key(0, 1), Key(1, 5), 3.0F).inSlope);
}

TEST(CurveUtility, CombiningComponentsMergesKeysAndKeepsEveryComponent)
{
    const AnimationCurve y = Curve({Key(0, 1, 0, 2), Key(1.5F, -1, 1, 1), Key(3, 0, 0, 0)});
    AnimationCurveVec3 empty;
    CombineCurve(y, 1, empty);
    ASSERT_EQ(3, empty.GetKeyCount());
    for (const KeyframeTpl<Vector3f>& k : empty)
    {
        EXPECT_EQ(0.0F, k.value.x);
        EXPECT_EQ(0.0F, k.value.z);
        EXPECT_EQ(0.0F, k.outSlope.x);
    }
    EXPECT_EQ(-1.0F, empty.GetKey(1).value.y);
    EXPECT_EQ(1.0F, empty.GetKey(1).inSlope.y);

    // Into a curve keyed elsewhere: the other components keep their shape, the merged one follows y.
    AnimationCurveVec3 curve;
    KeyframeTpl<Vector3f> a(0.5F, Vector3f(1, 2, 3));
    a.outSlope = Vector3f(1, 0, -1);
    KeyframeTpl<Vector3f> b(2.5F, Vector3f(-1, 0, 2));
    b.inSlope = Vector3f(0, 3, 1);
    curve.AddKey(a);
    curve.AddKey(b);
    AnimationCurveVec3 original = curve;
    AnimationCurve reference = y;
    CombineCurve(y, 1, curve);
    EXPECT_EQ(5, curve.GetKeyCount());
    for (float t = 0.5F; t <= 2.5F; t += 0.0625F)
    {
        const Vector3f merged = curve.Evaluate(t);
        const Vector3f before = original.Evaluate(t);
        EXPECT_NEAR(before.x, merged.x, 1e-4F) << t;
        EXPECT_NEAR(before.z, merged.z, 1e-4F) << t;
        EXPECT_NEAR(reference.Evaluate(t), merged.y, 1e-4F) << t;
    }

    // Component 0 takes the source's infinity codes; quaternion curves merge alike.
    AnimationCurve x = Curve({Key(0, 0.5F), Key(1, 0.25F)});
    x.SetPreInfinityInternal(kInternalPingPong);
    AnimationCurveQuat q;
    CombineCurve(x, 0, q);
    CombineCurve(Curve({Key(0.5F, 1)}), 3, q);
    EXPECT_EQ(kInternalPingPong, q.GetPreInfinityInternal());
    ASSERT_EQ(3, q.GetKeyCount()) << "the source's key time between the keys is added";
    for (const KeyframeTpl<Quaternionf>& k : q)
    {
        EXPECT_EQ(1.0F, k.value.w) << "a single-key source is constant";
        EXPECT_EQ(0.0F, k.inSlope.w);
    }
    EXPECT_FLOAT_EQ(0.375F, q.GetKey(1).value.x);
}

TEST(CurveUtility, QuaternionSignContinuity)
{
    auto make = [](std::initializer_list<Quaternionf> values) {
        AnimationCurveQuat curve;
        float t = 0.0F;
        for (const Quaternionf& v : values)
        {
            KeyframeTpl<Quaternionf> k(t, v);
            k.inSlope = k.outSlope = Quaternionf(0.5F, 0, 0, 0);
            curve.AddKey(k);
            t += 1.0F;
        }
        return curve;
    };
    const Quaternionf q0(0, 0, 0, 1), q1(0, 0.6F, 0, -0.8F), q2(0, 0, 0, 1);
    // The middle key is on the far side; the last (the first's negation) makes the first flip too.
    AnimationCurveQuat preserve = make({q0, q1, -q2});
    EnsureQuaternionContinuityPreserveSlope(preserve);
    EXPECT_EQ(-q0, preserve.GetKey(0).value) << "the first key follows the last";
    EXPECT_EQ(q1, preserve.GetKey(1).value);
    EXPECT_EQ(-q2, preserve.GetKey(2).value);
    EXPECT_EQ(Quaternionf(-0.5F, 0, 0, 0), preserve.GetKey(0).outSlope);

    AnimationCurveQuat recalc = make({q0, q1, q2});
    EnsureQuaternionContinuityAndRecalculateSlope(recalc);
    EXPECT_EQ(-q1, recalc.GetKey(1).value);
    EXPECT_FLOAT_EQ(-0.6F, recalc.GetKey(0).outSlope.y) << "smooth slopes recomputed";

    AnimationCurveQuat loop = make({q0, q1, -q0});
    EnsureQuaternionContinuityLoopFrame(loop);
    EXPECT_EQ(q1, loop.GetKey(1).value);
    EXPECT_EQ(-q0, loop.GetKey(2).value) << "dot(-q0, q1) is positive: kept";

    AnimationCurve x = Curve({Key(0, 0), Key(1, 0)}), y = Curve({Key(0, 0), Key(1, 0.6F)}), z = Curve({Key(0, 0), Key(1, 0)}),
                   w = Curve({Key(0, 1), Key(1, -0.8F)});
    AnimationCurve* const four[4] = {&x, &y, &z, &w};
    EnsureQuaternionContinuity(four);
    EXPECT_EQ(-1.0F, w.GetKey(0).value) << "the first key is compared with the last";
    EXPECT_EQ(0.6F, y.GetKey(1).value);
    EXPECT_EQ(-0.8F, w.GetKey(1).value);
    EXPECT_FLOAT_EQ(0.2F, w.GetKey(0).outSlope) << "smooth slopes recomputed";
    AnimationCurve* const missing[4] = {&x, &y, nullptr, &w};
    EnsureQuaternionContinuity(missing);
}

TEST(CurveUtility, EulerCurvesAgainstScipyRotations)
{
    AnimationCurve x = Curve({Key(0, 0, 90, 90), Key(1, 90, 90, 90)});
    AnimationCurve y = Curve({Key(0.5F, 30)});
    AnimationCurve z = Curve({Key(0, -20, 40, 40), Key(1, 20, 40, 40)});
    x.SetPreInfinity(2);
    AnimationCurveQuat q;
    EulerToQuaternionCurve(x, y, z, q);
    ASSERT_EQ(3, q.GetKeyCount());
    EXPECT_EQ(0.0F, q.GetKey(0).time);
    EXPECT_EQ(0.5F, q.GetKey(1).time);
    EXPECT_EQ(1.0F, q.GetKey(2).time);
    EXPECT_EQ(kInternalRepeat, q.GetPreInfinityInternal()) << "the x curve's modes";
    EXPECT_EQ(kInternalClamp, q.GetPostInfinityInternal());

    std::vector<Vector3f> angles;
    std::vector<float> times;
    for (float t = 0.0F; t <= 1.0F; t += 0.125F)
    {
        times.push_back(t);
        angles.push_back(Vector3f(x.Evaluate(t), y.Evaluate(t), z.Evaluate(t)));
    }
    const std::vector<Quaternionf> expected = ReferenceRotations(angles);
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i)
    {
        ExpectSameRotation(expected[i], EvaluateQuaternionFromEulerCurves(x, y, z, times[i]), 1e-5F, "converted at " + std::to_string(times[i]));
        // Between keys the quaternion curve interpolates the rotation closely.
        ExpectSameRotation(expected[i], q.Evaluate(times[i]), 2e-3F, "curve at " + std::to_string(times[i]));
    }
    for (int k = 0; k + 1 < q.GetKeyCount(); ++k)
        EXPECT_GE(Dot(q.GetKey(k).value, q.GetKey(k + 1).value), 0.0F) << "keys on one side";

    // Back to Euler curves: the same rotations, flat slopes.
    AnimationCurve ex, ey, ez;
    AnimationCurve* const euler[3] = {&ex, &ey, &ez};
    QuaternionCurveToEulerCurve(q, euler);
    ASSERT_EQ(3, ex.GetKeyCount());
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(0.0F, ey.GetKey(k).outSlope);
        const Vector3f back(ex.GetKey(k).value, ey.GetKey(k).value, ez.GetKey(k).value);
        ExpectSameRotation(Normalize(q.GetKey(k).value), EulerToQuaternion(back * 0.017453294F), 1e-5F, "key " + std::to_string(k));
    }

    // Splitting into components keeps values, slopes and infinity codes.
    AnimationCurve c[4];
    AnimationCurve* const split[4] = {&c[0], &c[1], &c[2], &c[3]};
    ExpandQuaternionCurve(q, split);
    for (int k = 0; k < 3; ++k)
    {
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(q.GetKey(k).value[i], c[i].GetKey(k).value);
            EXPECT_EQ(q.GetKey(k).inSlope[i], c[i].GetKey(k).inSlope);
        }
    }
    EXPECT_EQ(kInternalRepeat, c[2].GetPreInfinityInternal());
}

TEST(CurveUtility, FittedTangentsPassThroughTheGivenPoints)
{
    KeyframeTpl<Vector3f> k0(1.0F, Vector3f(0, 1, 2)), k1(3.0F, Vector3f(1, -1, 0));
    const Vector3f y1(0.5F, 0.0F, 1.0F), y2(0.75F, -0.5F, 0.5F);
    FitTangents(k0, k1, 0.25F, 0.75F, y1, y2);
    EXPECT_LT(Distance(y1, InterpolateKeyframe(k0, k1, 1.5F)), 1e-5F);
    EXPECT_LT(Distance(y2, InterpolateKeyframe(k0, k1, 2.5F)), 1e-5F);
    double a, b, c, d;
    HermiteCooficients(0.5, a, b, c, d);
    EXPECT_DOUBLE_EQ(0.5, a);
    EXPECT_DOUBLE_EQ(0.125, b);
    EXPECT_DOUBLE_EQ(-0.125, c);
    EXPECT_DOUBLE_EQ(0.5, d);
}
