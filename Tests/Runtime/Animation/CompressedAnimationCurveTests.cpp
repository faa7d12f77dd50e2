#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Animation/QuaternionCurve.h"

namespace
{
QuaternionCurve MakeCurve(const std::vector<float>& times)
{
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    curve.curve.GetKeys().resize_initialized(times.size());
    for (size_t i = 0; i < times.size(); ++i)
    {
        AnimationCurveQuat::Keyframe& key = curve.curve.GetKey(int(i));
        key.time = times[i];
        key.value = Quaternionf(0, 0, 0, 1);
        key.inSlope = Quaternionf(0.1F * float(i), 0, 0, 0);
        key.outSlope = key.inSlope;
    }
    curve.curve.SetPreInfinityInternal(0);
    curve.curve.SetPostInfinityInternal(1);
    return curve;
}
} // namespace

TEST(CompressedAnimationCurve, TimeKeysInHundredths)
{
    const struct
    {
        std::vector<float> times;
        std::vector<uint32_t> increments;
        std::vector<float> decoded;
    } cases[] = {
        {{0.0F, 0.5F, 1.0F}, {0, 50, 50}, {0.0F, 0.5F, 1.0F}},
        {{0.333F}, {33}, {0.33F}},
        {{-0.5F, 0.0F, 0.5F}, {0, 50, 50}, {0.0F, 0.5F, 1.0F}},
        {{0.016F}, {1}, {0.01F}},
    };
    for (const auto& c : cases)
    {
        CompressedAnimationCurve packed;
        packed.CompressQuatCurve(MakeCurve(c.times));
        std::vector<uint32_t> increments(packed.m_Times.m_NumItems);
        packed.m_Times.UnpackInts(increments.data());
        EXPECT_EQ(c.increments, increments);
        QuaternionCurve back;
        ASSERT_TRUE(packed.DecompressQuatCurve(back));
        ASSERT_EQ(int(c.decoded.size()), back.curve.GetKeyCount());
        for (size_t i = 0; i < c.decoded.size(); ++i)
            EXPECT_FLOAT_EQ(c.decoded[i], back.curve.GetKey(int(i)).time);
        EXPECT_EQ("Root/Arm", back.path);
        EXPECT_EQ(0, back.curve.GetPreInfinityInternal());
        EXPECT_EQ(1, back.curve.GetPostInfinityInternal());
        EXPECT_EQ(INFINITY, back.curve.GetSegmentCache().startTime) << "caches invalid after the change";
    }
}

TEST(CompressedAnimationCurve, SlopesAndValues)
{
    QuaternionCurve curve = MakeCurve({0.0F, 1.0F, 2.0F});
    CompressedAnimationCurve packed;
    packed.CompressQuatCurve(curve);
    EXPECT_EQ(12u, packed.m_Slopes.m_NumItems) << "equal in- and out-slopes store four values per key";
    EXPECT_EQ(6, packed.m_Slopes.m_BitSize);
    EXPECT_EQ(3u, packed.m_Values.m_Data[0] & 7u) << "the identity drops w";
    QuaternionCurve back;
    ASSERT_TRUE(packed.DecompressQuatCurve(back));
    EXPECT_NEAR(0.2F, back.curve.GetKey(2).inSlope.x, 0.2F / 63.0F);
    EXPECT_EQ(back.curve.GetKey(2).inSlope.x, back.curve.GetKey(2).outSlope.x);

    curve.curve.GetKey(1).outSlope = Quaternionf(0, 0.3F, 0, 0);
    CompressedAnimationCurve broken;
    broken.CompressQuatCurve(curve);
    EXPECT_EQ(24u, broken.m_Slopes.m_NumItems);
    ASSERT_TRUE(broken.DecompressQuatCurve(back));
    EXPECT_NEAR(0.3F, back.curve.GetKey(1).outSlope.y, 0.5F / 63.0F);
    EXPECT_NEAR(0.0F, back.curve.GetKey(1).inSlope.y, 0.5F / 63.0F);

    // No keys: empty vectors and a time bit size of 0.
    CompressedAnimationCurve empty;
    empty.CompressQuatCurve(MakeCurve({}));
    EXPECT_EQ(0, empty.m_Times.m_BitSize);
    ASSERT_TRUE(empty.DecompressQuatCurve(back));
    EXPECT_EQ(0, back.curve.GetKeyCount());
}

TEST(CompressedAnimationCurve, DamagedRecordsLeaveTheCurveAlone)
{
    CompressedAnimationCurve good;
    good.CompressQuatCurve(MakeCurve({0.0F, 1.0F}));
    const struct
    {
        const char* what;
        void (*damage)(CompressedAnimationCurve&);
    } cases[] = {
        {"more times than rotations", [](CompressedAnimationCurve& c) { const uint32_t t[3] = {1, 2, 3}; c.m_Times.PackInts(t, 3); }},
        {"slopes neither 4 nor 8 per key", [](CompressedAnimationCurve& c) { const float s[3] = {1, 2, 3}; c.m_Slopes.PackFloats(s, 1, 4, 3, 6, false); }},
        {"rotation data too short", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.pop_back(); }},
        {"time bit size above 32", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 33; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CompressedAnimationCurve damaged = good;
        c.damage(damaged);
        QuaternionCurve target = MakeCurve({5.0F});
        std::string reason;
        EXPECT_FALSE(damaged.DecompressQuatCurve(target, &reason));
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(1, target.curve.GetKeyCount());
        EXPECT_EQ(5.0F, target.curve.GetKey(0).time);
    }
}
