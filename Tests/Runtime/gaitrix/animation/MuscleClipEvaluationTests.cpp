// Muscle clip evaluation against clips written by muscle_clip_motion.py with analytic root motion: each
// step of a straight walk and of a steady turn, loop wraps forwards and backwards, the baking flags,
// orientation offsets, the target of target matching (stop estimate, cycles ahead), mirroring of the
// feet and of the goal a target names, generic root motion from motion curves, and the average speed.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/animation/MuscleClipEvaluation.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"

using namespace gaitrix;
using namespace gaitrix::animation;

namespace
{
struct ClipScriptCase
{
    std::string name, clip, kind;
    bool loop = false;
    int flags = 0;
    float offset = 0.0F, prev = 0.0F, cur = 0.0F;
    int targetIndex = 0;
    float targetTime = 1.0F;
    bool mirror = false;
    float motion[7], target[7], foot[7];
};

// The clips and cases of the script; each clip a dense clip over its named curves.
struct ClipScriptData
{
    memory::ChainedAllocator allocator{ 65536 };
    std::map<std::string, Clip*> clips;
    std::vector<ClipScriptCase> cases;
    struct Average
    {
        std::string clip;
        int samples;
        float v[3], angular;
    };
    std::vector<Average> averages;
    bool ok = false;

    ClipScriptData()
    {
        const std::string path = gaitrixtest::TempPath("muscle_clip_motion.txt");
        if (!gaitrixtest::RunReferenceScript("animation/muscle_clip_motion.py", path))
            return;
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "clip")
            {
                std::string name;
                int frames, rate, curves;
                words >> name >> frames >> rate >> curves;
                std::getline(in, line);
                std::vector<std::string> names;
                std::istringstream tabs(line);
                std::string curve;
                while (std::getline(tabs, curve, '\t'))
                    names.push_back(curve);
                Clip* clip = CreateClipSimple(uint32_t(curves), allocator);
                for (int i = 0; i < curves; ++i)
                    clip->m_Binding->m_ValueArray[i].m_ID = processCRC32(names[i].c_str());
                float* samples = allocator.ConstructArray<float>(uint32_t(frames * curves));
                for (int f = 0; f < frames * curves; ++f)
                    in >> samples[f];
                std::getline(in, line);
                DenseClip& d = clip->m_DenseClip;
                d.m_FrameCount = frames;
                d.m_CurveCount = uint32_t(curves);
                d.m_SampleRate = float(rate);
                d.m_SampleArraySize = uint32_t(frames * curves);
                d.m_SampleArray = samples;
                clips[name] = clip;
            }
            else if (kind == "case")
            {
                ClipScriptCase c;
                int loop, mirror;
                words >> c.name >> c.clip >> c.kind >> loop >> c.flags >> c.offset >> c.prev >> c.cur >> c.targetIndex >> c.targetTime >> mirror;
                c.loop = loop != 0;
                c.mirror = mirror != 0;
                std::string token;
                for (float* group : { c.motion, c.target, c.foot })
                    for (int k = 0; k < 7; ++k)
                    {
                        words >> token;
                        group[k] = std::strtof(token.c_str(), nullptr);
                    }
                cases.push_back(c);
            }
            else if (kind == "average")
            {
                Average a;
                std::string token;
                words >> a.clip >> a.samples;
                for (float& v : a.v)
                {
                    words >> token;
                    v = std::strtof(token.c_str(), nullptr);
                }
                words >> a.angular;
                averages.push_back(a);
            }
        }
        ok = clips.size() == 3 && !cases.empty();
    }
};

const ClipScriptData& ClipScript()
{
    static ClipScriptData data;
    return data;
}

// A constant over one of the script's clips, measured as the clip builder measures it.
struct ClipInstance
{
    gaitrixtest::TrackingAllocator allocator;
    ClipMuscleConstant* constant = nullptr;
    ClipMuscleMemory* memory = nullptr;
    ClipMuscleOutput* output = nullptr;

    ClipInstance(Clip* clip, bool loop, int flags, float offset)
    {
        constant = CreateClipMuscleConstant(clip, allocator);
        constant->m_LoopBlend = loop;
        constant->m_LoopBlendOrientation = (flags & 1) != 0;
        constant->m_LoopBlendPositionY = (flags & 2) != 0;
        constant->m_LoopBlendPositionXZ = (flags & 4) != 0;
        constant->m_OrientationOffsetY = offset;
        InitClipMuscleDeltaPose(*constant, allocator);
        memory = CreateClipMuscleMemory(*constant, false, nullptr, allocator);
        output = CreateClipMuscleOutput(*constant, allocator);
    }
    ~ClipInstance()
    {
        DestroyClipMuscleOutput(output, allocator);
        DestroyClipMuscleMemory(memory, allocator);
        DestroyClipMuscleConstant(constant, allocator);
    }
};

void ExpectClipXform(const math::xform& x, const float* expected, const std::string& what)
{
    if (std::isnan(expected[0]))
        return;
    gaitrixtest::ExpectNear4(x.t, math::float4(expected[0], expected[1], expected[2], 0.0F), 2e-5F, what + " t");
    gaitrixtest::ExpectSameRotation(x.q, math::float4(expected[3], expected[4], expected[5], expected[6]), 2e-5F, what + " q");
}
}

TEST(MuscleClipEvaluation, RootMotionTargetsAndFeetMatchTheTrajectories)
{
    const ClipScriptData& script = ClipScript();
    ASSERT_TRUE(script.ok);
    for (const ClipScriptCase& c : script.cases)
    {
        ClipInstance instance(script.clips.at(c.clip), c.loop, c.flags, c.offset);
        ClipMuscleInput input;
        input.m_PreviousTime = c.prev;
        input.m_Time = c.cur;
        input.m_TargetIndex = c.targetIndex;
        input.m_TargetTime = c.targetTime;
        input.m_Mirror = c.mirror;
        ClipMuscleOutput& output = *instance.output;
        if (c.kind == "generic")
            EvaluateClipRootMotionDeltaX(*instance.constant, input, output, *instance.memory);
        else
        {
            EvaluateClipMuscle(*instance.constant, input, output, *instance.memory);
            EXPECT_EQ(1.0F, output.m_MotionCurrentX.q.w) << c.name;
            EXPECT_NEAR(c.loop ? c.cur - std::floor(c.cur) : c.cur, output.m_NormalizedTime, 1e-6F) << c.name;
        }
        ExpectClipXform(output.m_MotionX, c.motion, c.name + " motion");
        ExpectClipXform(output.m_TargetX, c.target, c.name + " target");
        ExpectClipXform(output.m_PrevLeftFootX, c.foot, c.name + " previous left foot");
        gaitrixtest::ExpectNear4(output.m_MotionX.s, math::float4(1.0F, 1.0F, 1.0F, 1.0F), 0.0F, c.name + " scale");
    }
}

TEST(MuscleClipEvaluation, AStillClipStillGivesItsPose)
{
    ClipInstance instance(ClipScript().clips.at("turn"), false, 0, 0.0F);
    ASSERT_NE(nullptr, instance.output);
    ClipMuscleInput input;
    input.m_PreviousTime = input.m_Time = 0.4F;
    EvaluateClipMuscle(*instance.constant, input, *instance.output, *instance.memory);
    gaitrixtest::ExpectNear4(instance.output->m_MotionX.t, math::float4(0, 0, 0, 0), 0.0F, "motion");
    // The body sits at the start height above the motion frame, which carries the whole turn and the rise.
    gaitrixtest::ExpectNear4(instance.output->m_HumanPose.m_RootX.t, math::float4(0.0F, 0.9F, 0.0F, 0.0F), 2e-5F, "body");
    gaitrixtest::ExpectSameRotation(instance.output->m_HumanPose.m_RootX.q, math::quatIdentity(), 2e-5F, "body");
}

TEST(MuscleClipEvaluation, ClipsWithoutMotionCurvesHaveNoGenericRootMotion)
{
    ClipInstance instance(ClipScript().clips.at("turn"), false, 0, 0.0F);
    instance.output->m_MotionX.t = math::float4(5, 5, 5, 0);
    ClipMuscleInput input;
    input.m_PreviousTime = 0.1F;
    input.m_Time = 0.6F;
    EvaluateClipRootMotionDeltaX(*instance.constant, input, *instance.output, *instance.memory);
    gaitrixtest::ExpectNear4(instance.output->m_MotionX.t, math::float4(0, 0, 0, 0), 0.0F, "motion");
    EXPECT_EQ(1.0F, instance.output->m_MotionX.q.w);
}

TEST(MuscleClipEvaluation, AverageSpeedAndTurningRate)
{
    const ClipScriptData& script = ClipScript();
    ASSERT_TRUE(script.ok);
    ASSERT_EQ(2u, script.averages.size());
    for (const ClipScriptData::Average& a : script.averages)
    {
        ClipInstance instance(script.clips.at(a.clip), false, 0, 0.0F);
        InitClipMuscleAverageSpeed(*instance.constant, instance.allocator, a.samples);
        if (!std::isnan(a.v[0]))
            gaitrixtest::ExpectNear4(instance.constant->m_AverageSpeed, math::float4(a.v[0], a.v[1], a.v[2], 0.0F), 1e-5F, a.clip);
        EXPECT_NEAR(a.angular, instance.constant->m_AverageAngularSpeed, 1e-4F) << a.clip;
    }
    // No samples measure nothing instead of dividing by zero.
    ClipInstance instance(script.clips.at("walk"), false, 0, 0.0F);
    InitClipMuscleAverageSpeed(*instance.constant, instance.allocator, 0);
    gaitrixtest::ExpectNear4(instance.constant->m_AverageSpeed, math::float4(0, 0, 0, 0), 0.0F, "no samples");
    EXPECT_EQ(0.0F, instance.constant->m_AverageAngularSpeed);
}

TEST(MuscleClipEvaluation, OffsetsTurnTheFramesAboutY)
{
    const struct { float degrees; math::float4 q; } cases[] = {
        { 0.0F, math::float4(0, 0, 0, 1) },
        { 90.0F, math::float4(0, 0.70710678F, 0, 0.70710678F) },
        { -90.0F, math::float4(0, -0.70710678F, 0, 0.70710678F) },
        // Beyond a half turn the angle is clamped: 360 degrees is a half turn, not none.
        { 360.0F, math::float4(0, 1, 0, 0) },
        { -720.0F, math::float4(0, -1, 0, 0) },
    };
    for (const auto& c : cases)
        gaitrixtest::ExpectNear4(OrientationOffsetQ(c.degrees), c.q, 1e-5F, std::to_string(c.degrees));
}
