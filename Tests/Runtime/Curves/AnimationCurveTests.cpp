// Keyframe curves: evaluation of float, vector and quaternion curves against scipy's CubicHermiteSpline
// (curve_reference.py) in playback order through the caches and with a fresh curve per time, the stated
// cases, stepped segments, infinity modes beyond both ends, the caches, key insertion and search, and
// the stored form against bytes written by Python's struct (curve_layout_bytes.py).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

using namespace animationtest;

namespace
{
// One curve case for the reference script: keys as rows of time, value, in-slope, out-slope.
template<class T>
struct CurveCase
{
    std::vector<KeyframeTpl<T>> keys;
    int pre = 2, post = 2;
    std::vector<float> times;
};

std::string Number(float v)
{
    if (v == kInf)
        return "inf";
    std::ostringstream s;
    s.precision(9);
    s << v;
    return s.str();
}

template<class T>
std::string Describe(const CurveCase<T>& c, bool clamped)
{
    const int n = TToArray<T>::CoordinateCount;
    std::string out = "case " + std::to_string(n) + " " + std::to_string(c.keys.size()) + " " + std::to_string(c.pre) + " " + std::to_string(c.post) + " "
                      + (clamped ? "1" : "0") + "\n";
    for (const KeyframeTpl<T>& k : c.keys)
    {
        out += Number(k.time);
        for (const T* part : {&k.value, &k.inSlope, &k.outSlope})
        {
            for (int i = 0; i < n; ++i)
                out += " " + Number(TToArray<T>::Index(*part, i));
        }
        out += "\n";
    }
    out += "queries " + std::to_string(c.times.size());
    for (float t : c.times)
        out += " " + Number(t);
    return out + "\n";
}

template<class T>
AnimationCurveTpl<T> Build(const CurveCase<T>& c)
{
    AnimationCurveTpl<T> curve;
    for (const KeyframeTpl<T>& k : c.keys)
        EXPECT_GE(curve.AddKey(k), 0);
    curve.SetPreInfinityInternal(c.pre);
    curve.SetPostInfinityInternal(c.post);
    return curve;
}

std::vector<float> Sweep(float from, float to, int steps)
{
    std::vector<float> times;
    for (int i = 0; i <= steps; ++i)
        times.push_back(from + (to - from) * float(i) / float(steps));
    return times;
}

// Evaluates every case in playback order (one curve, caches warm), with a fresh curve per time, and
// clamped (also without the caches); compares all with the script's values.
template<class T>
void CheckAgainstReference(const std::vector<CurveCase<T>>& cases, float tolerance)
{
    const int n = TToArray<T>::CoordinateCount;
    for (bool clamped : {false, true})
    {
        std::string input;
        for (const CurveCase<T>& c : cases)
            input += Describe(c, clamped);
        const std::vector<double> expected = ParseNumbers(RunCurveScript("curve_reference.py", "", input));
        size_t at = 0;
        for (size_t ci = 0; ci < cases.size(); ++ci)
        {
            const CurveCase<T>& c = cases[ci];
            AnimationCurveTpl<T> played = Build(c);
            for (float t : c.times)
            {
                ASSERT_LE(at + n, expected.size()) << "the script gave too few values";
                AnimationCurveTpl<T> fresh = Build(c);
                const T warm = clamped ? played.EvaluateClamp(t) : played.Evaluate(t);
                const T cold = clamped ? fresh.EvaluateClamp(t) : fresh.Evaluate(t);
                for (int i = 0; i < n; ++i)
                {
                    const double e = expected[at + i];
                    const double scale = std::max(1.0, std::fabs(e));
                    EXPECT_NEAR(e, TToArray<T>::Index(warm, i), tolerance * scale) << "case " << ci << " t " << t << " component " << i << (clamped ? " clamped" : "");
                    EXPECT_NEAR(e, TToArray<T>::Index(cold, i), tolerance * scale) << "case " << ci << " t " << t << " component " << i << " fresh";
                    if (clamped)
                        EXPECT_NEAR(e, TToArray<T>::Index(played.EvaluateClampWithoutCache(t), i), tolerance * scale)
                            << "case " << ci << " t " << t << " component " << i << " without the caches";
                }
                at += n;
            }
        }
        EXPECT_EQ(at, expected.size());
    }
}
}

TEST(AnimationCurve, FloatCurvesEvaluateAsCubicHermiteSplines)
{
    std::vector<CurveCase<float>> cases;
    const std::vector<Keyframe> wave = {Key(0, 0, 0, 1), Key(0.5F, 2, -1, 3), Key(1.25F, -1, 0.5F, 0.5F), Key(2, 1, 2, -2), Key(3, 0, 0, 0)};
    // Every infinity mode on both sides, sweeping well beyond the keys.
    for (int pre : {0, 1, 2})
    {
        for (int post : {0, 1, 2})
            cases.push_back({wave, pre, post, Sweep(-7.3F, 9.1F, 157)});
    }
    // Stepped segments: +infinity only; -infinity and NaN slopes are ordinary (and give no finite
    // reference, so they are left to the stated-case test).
    cases.push_back({{Key(0, 1, 0, kInf), Key(1, 3, 0, 0), Key(2, 0, kInf, 1), Key(3, 2)}, 2, 2, Sweep(-0.5F, 3.5F, 64)});
    // Keys closer than 0.0001 use the span floor.
    cases.push_back({{Key(0, 0, 1, 1), Key(0.00004F, 1, 2, 2), Key(1, 0)}, 2, 2, {0.0F, 0.00001F, 0.00002F, 0.000039F, 0.00004F, 0.5F}});
    // Times backwards in playback order, for the backward key search.
    std::vector<float> back = Sweep(3.0F, 0.0F, 97);
    cases.push_back({wave, 2, 2, back});
    // A long curve: cache misses within three keys and beyond.
    std::vector<Keyframe> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(Key(float(i) * 0.25F, std::sin(float(i)), std::cos(float(i)), std::cos(float(i) + 0.1F)));
    cases.push_back({many, 1, 0, {0.1F, 0.2F, 0.6F, 1.9F, 9.0F, 2.2F, 0.3F, 20.0F, -3.0F, 4.4F, 4.45F, 4.5F, 9.75F}});
    CheckAgainstReference(cases, 2e-5F);
}

TEST(AnimationCurve, VectorAndQuaternionCurvesEvaluatePerComponent)
{
    typedef KeyframeTpl<Vector3f> VKey;
    auto vkey = [](float t, Vector3f v, Vector3f in, Vector3f out) {
        VKey k(t, v);
        k.inSlope = in;
        k.outSlope = out;
        return k;
    };
    std::vector<CurveCase<Vector3f>> vectors = {
        {{vkey(0, {0, 1, 2}, {0, 0, 0}, {1, kInf, -1}), vkey(1, {1, 0, 5}, {2, 0, kInf}, {0, 1, 0}), vkey(2.5F, {-1, 2, 0}, {1, 1, 1}, {0, 0, 0})},
         1, 0, Sweep(-3.0F, 6.0F, 91)},
    };
    CheckAgainstReference(vectors, 2e-5F);

    typedef KeyframeTpl<Quaternionf> QKey;
    auto qkey = [](float t, Quaternionf v, Quaternionf in, Quaternionf out) {
        QKey k(t, v);
        k.inSlope = in;
        k.outSlope = out;
        return k;
    };
    const Quaternionf zero(0, 0, 0, 0);
    std::vector<CurveCase<Quaternionf>> rotations = {
        {{qkey(0, {0, 0, 0, 1}, zero, {0.5F, 0, 0, -0.1F}), qkey(1, {0.7071068F, 0, 0, 0.7071068F}, {0.3F, 0.2F, 0, 0}, {0, 0, 0, 0}),
          qkey(2, {0, 0.6F, 0, 0.8F}, {0, 0.1F, 0, 0}, zero)},
         0, 1, Sweep(-2.0F, 5.0F, 71)},
    };
    // Any one of the eight slope components at +infinity steps all four components.
    for (int component = 0; component < 8; ++component)
    {
        CurveCase<Quaternionf> c{{qkey(0, {0, 0, 0, 1}, zero, {1, 1, 1, 1}), qkey(1, {0.6F, 0, 0, 0.8F}, {1, 1, 1, 1}, zero)}, 2, 2, {0.25F, 0.5F, 0.99F}};
        Quaternionf& slope = component < 4 ? c.keys[0].outSlope : c.keys[1].inSlope;
        slope[component % 4] = kInf;
        rotations.push_back(c);
    }
    CheckAgainstReference(rotations, 2e-5F);

    // Not normalised: halfway between two unit keys with flat slopes is shorter than 1.
    AnimationCurveQuat curve = Build(rotations[0]);
    curve.GetKey(0).outSlope = zero;
    curve.GetKey(1).inSlope = zero;
    curve.InvalidateCache();
    EXPECT_LT(Magnitude(curve.Evaluate(0.5F)), 0.99F);
}

TEST(AnimationCurve, StatedCases)
{
    struct
    {
        std::vector<Keyframe> keys;
        int pre, post;
        float time, expected;
    } cases[] = {
        {{Key(0, 0, 1, 1), Key(1, 1, 1, 1)}, 2, 2, 0.25F, 0.25F},
        {{Key(0, 0), Key(1, 1)}, 2, 2, 0.25F, 0.15625F},
        {{Key(0, 0), Key(1, 1)}, 2, 2, 0.5F, 0.5F},
        // Stepped: the left value holds up to, not including, the right key.
        {{Key(0, 1, 0, kInf), Key(1, 5)}, 2, 2, 0.999F, 1.0F},
        {{Key(0, 1, 0, kInf), Key(1, 5)}, 2, 2, 1.0F, 5.0F},
        // -infinity and NaN slopes do not step.
        {{Key(0, 1, 0, -kInf), Key(1, 5)}, 2, 2, 0.5F, std::numeric_limits<float>::quiet_NaN()},
        // Repeat over keys at 0 and 2: 5 gives the value at 1, 2 the value at 0.
        {{Key(0, 0, 2, 2), Key(2, 4, 2, 2)}, 1, 1, 5.0F, 2.0F},
        {{Key(0, 3, 1, 1), Key(2, 4, 0, 0)}, 1, 1, 2.0F, 3.0F},
        // Ping-pong over keys at 0 and 2: 3 gives the value at 1, 4 the value at 0, -1 the value at 1.
        {{Key(0, 0), Key(2, 4)}, 0, 0, 3.0F, 2.0F},
        {{Key(0, 1), Key(2, 4)}, 0, 0, 4.0F, 1.0F},
        {{Key(0, 0), Key(2, 4)}, 0, 0, -1.0F, 2.0F},
        // One key: its value everywhere, whatever the modes.
        {{Key(3, 7, 1, 1)}, 0, 1, -100.0F, 7.0F},
        {{Key(3, 7, 1, 1)}, 1, 0, 100.0F, 7.0F},
        // No keys: zero.
        {{}, 2, 2, 1.0F, 0.0F},
    };
    for (const auto& c : cases)
    {
        AnimationCurve curve;
        for (const Keyframe& k : c.keys)
            curve.AddKey(k);
        curve.SetPreInfinityInternal(c.pre);
        curve.SetPostInfinityInternal(c.post);
        const float value = curve.Evaluate(c.time);
        if (std::isnan(c.expected))
            EXPECT_FALSE(value == 1.0F) << "a -infinity slope does not hold the left value";
        else
            EXPECT_NEAR(c.expected, value, 1e-5F) << "at " << c.time;
    }
}

TEST(AnimationCurve, CachesCoverTheEvaluatedSegmentOrTheHeldEnds)
{
    AnimationCurve curve;
    curve.AddKey(Key(0, 1, 1, 1));
    curve.AddKey(Key(1, 2, 0, 0));
    curve.AddKey(Key(2, 3, 1, 0));

    EXPECT_FLOAT_EQ(3.0F, curve.Evaluate(2.0F)) << "clamp at exactly the last key";
    EXPECT_EQ(2.0F, curve.GetSegmentCache().startTime);
    EXPECT_EQ(kInf, curve.GetSegmentCache().endTime);
    EXPECT_FLOAT_EQ(3.0F, curve.Evaluate(50.0F)) << "a later time hits the cache";

    EXPECT_FLOAT_EQ(1.0F, curve.Evaluate(-5.0F));
    EXPECT_EQ(-1005.0F, curve.GetSegmentCache().startTime);
    EXPECT_EQ(0.0F, curve.GetSegmentCache().endTime);

    const float middle = curve.Evaluate(1.5F);
    EXPECT_EQ(1, curve.GetSegmentCache().segmentIndex);
    EXPECT_EQ(1.0F, curve.GetSegmentCache().startTime);
    EXPECT_EQ(2.0F, curve.GetSegmentCache().endTime);
    EXPECT_EQ(middle, curve.Evaluate(1.5F));

    // EvaluateClamp has a cache of its own and ignores the infinity codes.
    curve.SetPostInfinityInternal(kInternalPingPong);
    curve.SetPreInfinityInternal(kInternalRepeat);
    EXPECT_FLOAT_EQ(3.0F, curve.EvaluateClamp(7.0F));
    EXPECT_FLOAT_EQ(1.0F, curve.EvaluateClamp(-7.0F));
    EXPECT_EQ(kInf, curve.GetSegmentCache().startTime) << "EvaluateClamp leaves the other cache alone";

    // Repeat fills the cache for the segment's copy around the time.
    curve.SetPostInfinityInternal(kInternalRepeat);
    const float repeated = curve.Evaluate(5.5F);
    EXPECT_EQ(5.0F, curve.GetSegmentCache().startTime);
    EXPECT_EQ(6.0F, curve.GetSegmentCache().endTime);
    EXPECT_FLOAT_EQ(middle, repeated);

    // Every change invalidates both caches.
    curve.EvaluateClamp(1.5F);
    curve.AddKey(Key(1, 9));
    EXPECT_EQ(kInf, curve.GetSegmentCache().startTime) << "also a refused key";
    EXPECT_EQ(kInf, curve.GetClampSegmentCache().startTime);
}

TEST(AnimationCurve, KeysSearchesRangesAndWrapModes)
{
    AnimationCurve curve;
    EXPECT_EQ(-1, curve.FindIndex(0.0F));
    EXPECT_EQ(kInf, curve.GetRange().first);
    EXPECT_EQ(-kInf, curve.GetRange().second);

    EXPECT_EQ(0, curve.AddKey(Key(1, 1)));
    EXPECT_EQ(0, curve.AddKey(Key(0, 0)));
    EXPECT_EQ(2, curve.AddKey(Key(3, 0)));
    EXPECT_EQ(-1, curve.AddKey(Key(1, 5))) << "an existing time is refused";
    EXPECT_EQ(1.0F, curve.GetKey(1).value);
    EXPECT_EQ(2, curve.AddKey(Key(1.00001F, 2))) << "a time 0.00001 later is a new key";
    EXPECT_EQ(4, curve.GetKeyCount());
    EXPECT_EQ(0.0F, curve.GetRange().first);
    EXPECT_EQ(3.0F, curve.GetRange().second);

    const struct
    {
        float time;
        int index;
    } searches[] = {{-1, -1}, {0, -1}, {0.5F, 0}, {1, 0}, {1.000005F, 1}, {2, 2}, {3, -1}, {4, -1}};
    for (const auto& s : searches)
        EXPECT_EQ(s.index, curve.FindIndex(s.time)) << s.time;
    AnimationCurve::Cache hint;
    hint.segmentIndex = 2;
    EXPECT_EQ(2, curve.FindIndex(hint, 2.5F));
    EXPECT_EQ(0, curve.FindIndex(hint, 0.5F));
    int left, right;
    curve.FindIndexForSampling(hint, 3.0F, left, right);
    EXPECT_EQ(3, left);
    EXPECT_EQ(3, right);

    curve.RemoveKeys(curve.begin() + 1, curve.begin() + 3);
    EXPECT_EQ(2, curve.GetKeyCount());
    EXPECT_EQ(3.0F, curve.GetKey(1).time);

    const struct
    {
        int wrapMode, internal, back;
    } modes[] = {{2, 1, 2}, {4, 0, 4}, {1, 2, 8}, {8, 2, 8}, {0, 2, 8}};
    for (const auto& m : modes)
    {
        curve.SetPreInfinity(m.wrapMode);
        EXPECT_EQ(m.internal, curve.GetPreInfinityInternal());
        EXPECT_EQ(m.back, curve.GetPreInfinity());
    }
}

TEST(AnimationCurve, HostileKeysStayInBounds)
{
    // Stored keys are kept as read: unsorted, duplicate and NaN times must not lead outside the array.
    AnimationCurve curve;
    AnimationCurve::KeyframeContainer& keys = curve.GetKeys();
    keys.push_back(Key(2, 1));
    keys.push_back(Key(std::numeric_limits<float>::quiet_NaN(), 2));
    keys.push_back(Key(2, 3));
    keys.push_back(Key(-1, 4));
    curve.InvalidateCache();
    for (int pre : {0, 1, 2})
    {
        curve.SetPreInfinityInternal(pre);
        curve.SetPostInfinityInternal(2 - pre);
        for (float t : {-5.0F, 0.0F, 1.0F, 2.0F, 3.0F, std::numeric_limits<float>::quiet_NaN(), kInf, -kInf})
        {
            curve.Evaluate(t);
            curve.EvaluateClamp(t);
            curve.EvaluateClampWithoutCache(t);
            float out;
            curve.EvaluateWithoutCache(t, out);
        }
    }
    // Without the caches a NaN time gives the last key's value, whatever the keys.
    EXPECT_EQ(4.0F, curve.EvaluateClampWithoutCache(std::numeric_limits<float>::quiet_NaN()));
    AnimationCurve single;
    single.AddKey(Key(1, 5));
    for (float t : {0.0F, 1.0F, 2.0F, std::numeric_limits<float>::quiet_NaN()})
        EXPECT_EQ(5.0F, single.EvaluateClampWithoutCache(t)) << t;
    EXPECT_EQ(0.0F, AnimationCurve().EvaluateClampWithoutCache(1.0F));
}

TEST(AnimationCurve, StoredFormMatchesPythonStructBytes)
{
    AnimationCurveQuat curve;
    KeyframeTpl<Quaternionf> a(0.5F, Quaternionf(0.1F, 0.2F, 0.3F, 0.9F));
    a.inSlope = Quaternionf(1, 2, 3, 4);
    a.outSlope = Quaternionf(-1, -2, -3, kInf);
    curve.AddKey(a);
    curve.AddKey(KeyframeTpl<Quaternionf>(1.5F, Quaternionf(0, 0, 0, 1)));
    curve.SetPreInfinityInternal(kInternalPingPong);
    curve.SetPostInfinityInternal(kInternalRepeat);
    AnimationCurve floats;
    floats.AddKey(Key(-1, 2, 3, 4));
    AnimationCurveVec3 vectors;

    for (bool big : {false, true})
    {
        const std::string order = big ? "big" : "little";
        ExpectStoredForm(curve, RunCurveScript("curve_layout_bytes.py", "quaternion " + order, ""), big);
        ExpectStoredForm(floats, RunCurveScript("curve_layout_bytes.py", "float " + order, ""), big);
        ExpectStoredForm(vectors, RunCurveScript("curve_layout_bytes.py", "empty " + order, ""), big);
    }

    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, nullptr, 0);
    proxy.BeginTransfer("Base", "AnimationCurve", reinterpret_cast<char*>(&floats), kNoTransferFlags);
    floats.Transfer(proxy);
    proxy.EndTransfer();
    std::string text;
    tree.DebugPrint(text);
    EXPECT_EQ("Base Type:AnimationCurve ByteSize:-1 MetaFlag:0\n"
              "\tm_Curve Type:vector ByteSize:-1 MetaFlag:1\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:1 IsArray\n"
              "\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:1\n"
              "\t\t\tdata Type:Keyframe ByteSize:16 MetaFlag:1\n"
              "\t\t\t\ttime Type:float ByteSize:4 MetaFlag:1\n"
              "\t\t\t\tvalue Type:float ByteSize:4 MetaFlag:1\n"
              "\t\t\t\tinSlope Type:float ByteSize:4 MetaFlag:1\n"
              "\t\t\t\toutSlope Type:float ByteSize:4 MetaFlag:1\n"
              "\tm_PreInfinity Type:SInt32 ByteSize:4 MetaFlag:1\n"
              "\tm_PostInfinity Type:SInt32 ByteSize:4 MetaFlag:1\n",
              text);
    EXPECT_EQ(2, tree.m_Version);
}
