// Streamed and dense clip builders: segment keys against scipy's CubicHermiteSpline coefficients
// (segment_reference.py), the first and sentinel frames, frame order, dense frame counts and samples,
// and built clips played by the animation core library's sampler against the curves.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/ClipBuilders.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Tests/Runtime/Animation/AnimationTestSupport.h"

using namespace animationtest;
using namespace gaitrix::animation;

namespace
{
const float kLowest = -std::numeric_limits<float>::max();

float WordFloat(const StreamedClip& clip, size_t i)
{
    float f;
    std::memcpy(&f, &clip.data[i], 4);
    return f;
}

struct Frame
{
    float time;
    std::vector<BuildCurveKey> keys;
};

std::vector<Frame> ReadFrames(const StreamedClip& clip)
{
    std::vector<Frame> frames;
    size_t at = 0;
    while (at + 2 <= clip.dataSize)
    {
        Frame frame{WordFloat(clip, at), {}};
        const uint32_t count = clip.data[at + 1];
        at += 2;
        for (uint32_t k = 0; k < count && at + 5 <= clip.dataSize; ++k, at += 5)
            frame.keys.push_back({frame.time, int32_t(clip.data[at]), {WordFloat(clip, at + 1), WordFloat(clip, at + 2), WordFloat(clip, at + 3), WordFloat(clip, at + 4)}});
        frames.push_back(frame);
    }
    return frames;
}
}

TEST(StreamedClipBuilder, SegmentKeysAreScipysCoefficients)
{
    AnimationCurve a;
    a.AddKey(Key(0, 1, 0, 2));
    a.AddKey(Key(1, 3, -1, 0.5F));
    a.AddKey(Key(2.5F, -2, 4, 1));
    AnimationCurve b;
    b.AddKey(Key(0, 5, 1, 1));
    b.AddKey(Key(1, 4, 0, 0));

    std::string input;
    for (const AnimationCurve* c : {&a, &b})
    {
        for (const Keyframe& k : *c)
            input += std::to_string(k.time) + " " + std::to_string(k.value) + " " + std::to_string(k.inSlope) + " " + std::to_string(k.outSlope) + " ";
        input += "\n";
    }
    const std::vector<double> expected = ParseNumbers(RunCurveScript("segment_reference.py", "", input));
    ASSERT_EQ(12u, expected.size());

    StreamedClipBuilder* builder = CreateStreamedClipBuilder(2, 0);
    AddCurveToStreamedClip(*builder, 1, a);
    AddCurveToStreamedClip(*builder, 0, b);
    EXPECT_EQ(4u + 3u, builder->keys.size()) << "n + 1 keys per curve";
    gaitrix::memory::ChainedAllocator allocator(4096);
    StreamedClip clip;
    ASSERT_TRUE(CreateStreamClipConstant(*builder, clip, allocator));
    DestroyStreamedClipBuilder(builder);
    EXPECT_EQ(2u, clip.curveCount);

    const std::vector<Frame> frames = ReadFrames(clip);
    ASSERT_EQ(5u, frames.size());
    EXPECT_EQ(kLowest, frames[0].time) << "the starting constants";
    ASSERT_EQ(2u, frames[0].keys.size());
    EXPECT_EQ(0, frames[0].keys[0].curveIndex);
    EXPECT_EQ(5.0F, frames[0].keys[0].coeff[3]);
    EXPECT_EQ(1.0F, frames[0].keys[1].coeff[3]);
    EXPECT_EQ(0.0F, frames[0].keys[1].coeff[2]);
    EXPECT_EQ(0.0F, frames[1].time);
    ASSERT_EQ(2u, frames[1].keys.size());
    EXPECT_EQ(0, frames[1].keys[0].curveIndex) << "keys of one time ordered by curve index";
    EXPECT_EQ(1, frames[1].keys[1].curveIndex);
    // Frame 1: b's segment (index 0) then a's first (index 1); frame 2 at 1 s: b's hold (0), a's second (1).
    const BuildCurveKey* segments[3] = {&frames[1].keys[1], &frames[2].keys[1], &frames[1].keys[0]};
    for (int s = 0; s < 3; ++s)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected[size_t(s) * 4 + c], segments[s]->coeff[c], 1e-5) << "segment " << s << " coefficient " << c;
    }
    EXPECT_EQ(2.5F, frames[3].time);
    EXPECT_EQ(-2.0F, frames[3].keys[0].coeff[3]) << "the last value holds";
    EXPECT_EQ(std::numeric_limits<float>::infinity(), frames[4].time) << "the sentinel";
    EXPECT_TRUE(frames[4].keys.empty());
    EXPECT_EQ(clip.dataSize, 2u * 5u + 5u * 7u);

    // Played by the core library's sampler, the stream gives the curves' values.
    Clip* played = CreateClipSimple(2, allocator);
    played->m_StreamedClip = clip;
    ASSERT_EQ(ClipFault::None, ValidateClip(*played).fault);
    ClipMemory* memory = CreateClipMemory(played, allocator);
    for (float t = -1.0F; t < 4.0F; t += 0.0625F)
    {
        EXPECT_NEAR(a.EvaluateClamp(t), SampleClipAtIndex(played->m_StreamedClip, memory->m_StreamedClipMemory, 1, t), 1e-4F) << t;
        EXPECT_NEAR(b.EvaluateClamp(t), SampleClipAtIndex(played->m_StreamedClip, memory->m_StreamedClipMemory, 0, t), 1e-4F) << t;
    }
}

TEST(StreamedClipBuilder, SmallCases)
{
    gaitrix::memory::ChainedAllocator allocator(4096);
    {
        StreamedClipBuilder* builder = CreateStreamedClipBuilder(0, 4);
        StreamedClip clip;
        ASSERT_TRUE(CreateStreamClipConstant(*builder, clip, allocator));
        DestroyStreamedClipBuilder(builder);
        ASSERT_EQ(2u, clip.dataSize) << "the sentinel alone";
        EXPECT_EQ(std::numeric_limits<float>::infinity(), WordFloat(clip, 0));
        EXPECT_EQ(0u, clip.data[1]);
    }
    {
        // One key: two constants. A key at the lowest float adds no starting constant. No keys: nothing.
        StreamedClipBuilder* builder = CreateStreamedClipBuilder(3, 0);
        AddCurveToStreamedClip(*builder, 0, [] { AnimationCurve c; c.AddKey(Key(2, 7)); return c; }());
        EXPECT_EQ(2u, builder->keys.size());
        AddCurveToStreamedClip(*builder, 1, [] { AnimationCurve c; c.AddKey(Key(kLowest, 1)); c.AddKey(Key(0, 2)); return c; }());
        EXPECT_EQ(4u, builder->keys.size());
        AddCurveToStreamedClip(*builder, 2, AnimationCurve());
        EXPECT_EQ(4u, builder->keys.size());
        AnimationCurve::Cache cache;
        cache.startTime = 5.0F;
        cache.coefficients[3] = 9.0F;
        ConvertCacheToBuildKeys(cache, 2, *builder);
        EXPECT_EQ(5.0F, builder->keys.back().time);
        EXPECT_EQ(9.0F, builder->keys.back().coeff[3]);
        DestroyStreamedClipBuilder(builder);
    }
    {
        // Vector and quaternion curves take consecutive indices.
        StreamedClipBuilder* builder = CreateStreamedClipBuilder(7, 0);
        AnimationCurveVec3 v;
        v.AddKey(KeyframeTpl<Vector3f>(0, Vector3f(1, 2, 3)));
        AnimationCurveQuat q;
        q.AddKey(KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)));
        AddCurveToStreamedClip(*builder, 0, v);
        AddCurveToStreamedClip(*builder, 3, q);
        StreamedClip clip;
        ASSERT_TRUE(CreateStreamClipConstant(*builder, clip, allocator));
        DestroyStreamedClipBuilder(builder);
        const std::vector<Frame> frames = ReadFrames(clip);
        ASSERT_EQ(3u, frames.size());
        ASSERT_EQ(7u, frames[0].keys.size());
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(c, frames[0].keys[size_t(c)].curveIndex);
        EXPECT_EQ(3.0F, frames[0].keys[2].coeff[3]);
        EXPECT_EQ(1.0F, frames[0].keys[6].coeff[3]);
    }
}

TEST(DenseClipBuilder, FrameCountsAndSamples)
{
    gaitrix::memory::ChainedAllocator allocator(4096);
    const struct
    {
        float begin, stop, rate;
        int32_t frames;
    } counts[] = {{0, 1, 30, 31}, {0.5F, 0.5F, 30, 1}, {0, 0.55F, 10, 6}, {2, 1, 30, 1}, {0, 2, 1, 3}};
    for (const auto& c : counts)
    {
        DenseClip clip;
        ASSERT_TRUE(CreateDenseClip(clip, 2, c.begin, c.stop, c.rate, allocator));
        EXPECT_EQ(c.frames, clip.m_FrameCount) << c.begin << " " << c.stop << " " << c.rate;
        EXPECT_EQ(uint32_t(c.frames) * 2u, clip.m_SampleArraySize);
    }

    AnimationCurve f;
    f.AddKey(Key(0.2F, 1, 0, 3));
    f.AddKey(Key(0.8F, -1, 2, 0));
    AnimationCurveQuat q;
    KeyframeTpl<Quaternionf> q0(0, Quaternionf(0, 0, 0, 1)), q1(1, Quaternionf(0, 0.6F, 0, 0.8F));
    q0.outSlope = Quaternionf(0, 0.5F, 0, 0);
    q.AddKey(q0);
    q.AddKey(q1);
    DenseClip clip;
    ASSERT_TRUE(CreateDenseClip(clip, 6, 0, 1, 30, allocator));
    AddCurveToDenseClip(clip, 0, f);
    AddCurveToDenseClip(clip, 2, q);
    AnimationCurve fc = f;
    AnimationCurveQuat qc = q;
    for (int i = 0; i < clip.m_FrameCount; ++i)
    {
        const float t = float(i) / 30.0F;
        EXPECT_FLOAT_EQ(fc.EvaluateClamp(t), clip.m_SampleArray[size_t(i) * 6]) << i;
        const Quaternionf expected = qc.EvaluateClamp(t);
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(expected[c], clip.m_SampleArray[size_t(i) * 6 + 2 + size_t(c)]) << i;
    }
}
