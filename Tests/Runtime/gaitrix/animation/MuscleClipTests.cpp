// Muscle clips: the 134 curve names and their IDs against a table written apart with zlib's CRC-32
// (muscle_clip_reference.py), the component and mask tables, poses read from sampled values with and
// without root curves, normalized times, the additional-curve classification, the delta pose and start
// values of a two-key clip, the validation of stored constants, and records made and released in pairs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ReservedKeywords.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace gaitrix;
using namespace gaitrix::animation;
using gaitrixtest::ExpectNear4;

namespace
{
// A dense clip of two frames, one second apart, over named curves: value i goes from start[i] at 0 s to
// stop[i] at 1 s. typeIDs default to the float attribute 0.
struct TwoKeyClip
{
    memory::ChainedAllocator allocator{ 4096 };
    Clip* clip = nullptr;
    TwoKeyClip(const std::vector<std::string>& names, const std::vector<float>& start, const std::vector<float>& stop, const std::vector<uint32_t>& typeIDs = {})
    {
        const uint32_t n = uint32_t(names.size());
        clip = CreateClipSimple(n, allocator);
        for (uint32_t i = 0; i < n; ++i)
        {
            clip->m_Binding->m_ValueArray[i].m_ID = processCRC32(names[i].c_str());
            clip->m_Binding->m_ValueArray[i].m_TypeID = i < typeIDs.size() ? typeIDs[i] : 0;
        }
        DenseClip& d = clip->m_DenseClip;
        d.m_FrameCount = 2;
        d.m_CurveCount = n;
        d.m_SampleRate = 1.0F;
        d.m_BeginTime = 0.0F;
        d.m_SampleArraySize = 2 * n;
        float* samples = allocator.ConstructArray<float>(2 * n);
        for (uint32_t i = 0; i < n; ++i)
        {
            samples[i] = start[i];
            samples[n + i] = stop[i];
        }
        d.m_SampleArray = samples;
    }
};

ClipMuscleOutput* SampleAt(ClipMuscleConstant& constant, float clipTime, memory::Allocator& allocator)
{
    ClipMuscleOutput* output = CreateClipMuscleOutput(constant, allocator);
    ClipMuscleMemory* memory = CreateClipMuscleMemory(constant, false, nullptr, allocator);
    const ClipInput input{ clipTime };
    EvaluateClip(constant.m_Clip.Get(), &input, memory->m_ClipMemory, output->m_Output);
    GetHumanPose(constant, *output);
    DestroyClipMuscleMemory(memory, allocator);
    return output;
}
}

TEST(MuscleClipNames, NamesAndIDsMatchZlib)
{
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(std::string(NERIN_GAITRIX_TEST_SCRIPTS) + "/animation/muscle_clip_reference.py", ""));
    std::istringstream out(run.OutputText());
    std::string line;
    int i = 0;
    while (std::getline(out, line))
    {
        const size_t tab = line.find('\t');
        ASSERT_NE(std::string::npos, tab);
        ASSERT_LT(i, int(kClipMuscleCurveCount));
        EXPECT_EQ(line.substr(0, tab), GetMuscleCurveName(i)) << i;
        EXPECT_EQ(std::stoul(line.substr(tab + 1)), processCRC32(GetMuscleCurveName(i))) << i;
        ++i;
    }
    EXPECT_EQ(int(kClipMuscleCurveCount), i);
    // The table itself: 128-character slots, filled again on request.
    const char (*table)[kClipMuscleCurveNameLength] = ClipMuscleNameArrayInit();
    EXPECT_STREQ("RootQ.w", table[13]);
    EXPECT_EQ(GetMuscleCurveName(133), table[133]);
}

TEST(MuscleClipTables, ComponentsMasksAndValues)
{
    const struct { int index; int tq; } components[] = { { 0, 0 }, { 6, 6 }, { 7, 0 }, { 13, 6 }, { 20, 6 }, { 23, 2 }, { 41, 6 }, { 42, -1 }, { 133, -1 }, { 200, -1 } };
    for (auto& c : components)
        EXPECT_EQ(c.tq, GetMuscleCurveTQIndex(c.index)) << c.index;

    // Each curve against the mask with only its bit, and the full mask without it.
    const struct { int index; int bit; } masks[] = { { 7, 0 }, { 13, 0 }, { 14, 53 }, { 20, 53 }, { 21, 54 }, { 35, 56 }, { 41, 56 }, { 42, 1 }, { 93, 52 }, { 94, 57 }, { 113, 57 }, { 114, 58 }, { 133, 58 } };
    for (auto& m : masks)
    {
        human::HumanPoseMask only;
        only.set(uint32_t(m.bit));
        human::HumanPoseMask without = human::FullBodyMask();
        without.set(uint32_t(m.bit), false);
        EXPECT_TRUE(GetMuscleCurveInMask(only, m.index)) << m.index;
        EXPECT_FALSE(GetMuscleCurveInMask(without, m.index)) << m.index;
    }
    EXPECT_TRUE(GetMuscleCurveInMask(human::HumanPoseMask(), 3)) << "motion curves are always in";
    EXPECT_FALSE(GetMuscleCurveInMask(human::FullBodyMask(), 134));

    human::HumanPose pose;
    pose.m_RootX.t = math::float4(1, 2, 3, 0);
    pose.m_GoalArray[3].m_X.q = math::float4(0.1F, 0.2F, 0.3F, 0.9F);
    pose.m_DoFArray[51] = 0.5F;
    pose.m_LeftHandPose.m_DoFArray[0] = 0.25F;
    pose.m_RightHandPose.m_DoFArray[19] = -0.75F;
    math::xform motion;
    motion.q = math::float4(0, 0, 0.6F, 0.8F);
    const struct { int index; float value; } values[] = { { 5, 0.6F }, { 6, 0.8F }, { 8, 2.0F }, { 9, 3.0F }, { 13, 1.0F }, { 39, 0.2F }, { 40, 0.3F }, { 41, 0.9F },
        { 93, 0.5F }, { 94, 0.25F }, { 133, -0.75F }, { 134, 0.0F }, { -1, 0.0F } };
    for (auto& v : values)
        EXPECT_EQ(v.value, GetMuscleCurveValue(pose, motion, v.index)) << v.index;
    EXPECT_EQ(0.0F, GetXformCurveValue(motion, 7));
}

TEST(MuscleClipPose, RootCurvesMissingOrPartial)
{
    // No root curves: the body sits at the origin, unturned; muscles come from their curves.
    TwoKeyClip noRoot({ "Spine Front-Back", "LeftHand.Index.Spread" }, { 0.2F, 0.4F }, { 0.6F, 0.8F });
    ClipMuscleConstant* constant = CreateClipMuscleConstant(noRoot.clip, noRoot.allocator);
    ASSERT_NE(nullptr, constant);
    ClipMuscleOutput* out = SampleAt(*constant, 0.5F, noRoot.allocator);
    ExpectNear4(out->m_HumanPose.m_RootX.t, math::float4(0, 0, 0, 0), 0.0F, "root t");
    ExpectNear4(out->m_HumanPose.m_RootX.q, math::quatIdentity(), 0.0F, "root q");
    EXPECT_FLOAT_EQ(0.4F, out->m_HumanPose.m_DoFArray[0]);
    EXPECT_FLOAT_EQ(0.6F, out->m_HumanPose.m_LeftHandPose.m_DoFArray[5]);
    ExpectNear4(out->m_HumanPose.m_GoalArray[2].m_X.q, math::quatIdentity(), 0.0F, "goal q");

    TwoKeyClip yOnly({ "RootQ.y" }, { 0.5F }, { 0.5F });
    ClipMuscleConstant* c2 = CreateClipMuscleConstant(yOnly.clip, yOnly.allocator);
    ClipMuscleOutput* out2 = SampleAt(*c2, 0.0F, yOnly.allocator);
    const float n = std::sqrt(0.25F + 1.0F);
    ExpectNear4(out2->m_HumanPose.m_RootX.q, math::float4(0, 0.5F / n, 0, 1.0F / n), 1e-7F, "RootQ.y only");
    EXPECT_EQ(0, c2->m_IndexArray[11]) << "RootQ.y is value 0";
}

TEST(MuscleClipTime, NormalizedTimes)
{
    ClipMuscleConstant constant;
    ClipMuscleInput input;
    constant.m_LoopBlend = true;
    EXPECT_FLOAT_EQ(0.25F, ComputeNormalizedTime(constant, input, 2.25F));
    EXPECT_FLOAT_EQ(-0.25F, ComputeNormalizedTime(constant, input, -0.25F));
    float cycle = 0.0F;
    constant.m_CycleOffset = 0.5F;
    input.m_CycleOffset = 0.125F;
    EXPECT_FLOAT_EQ(0.875F, ComputeNormalizedTime(constant, input, 2.25F, &cycle));
    EXPECT_EQ(2.0F, cycle);
    constant.m_LoopBlend = false;
    EXPECT_FLOAT_EQ(1.0F, ComputeNormalizedTime(constant, input, 2.25F)) << "offsets play no part when clamped";
    EXPECT_FLOAT_EQ(0.0F, ComputeNormalizedTime(constant, input, -3.0F));
    input.m_Reverse = true;
    EXPECT_FLOAT_EQ(0.0F, ComputeNormalizedTime(constant, input, 2.25F));

    // The generic evaluation samples the clip at start + (stop - start) × n.
    TwoKeyClip ramp({ "Spine Front-Back" }, { 0.0F }, { 1.0F });
    ClipMuscleConstant* c = CreateClipMuscleConstant(ramp.clip, ramp.allocator);
    c->m_StartTime = 0.25F;
    c->m_StopTime = 0.75F;
    c->m_LoopBlend = true;
    ClipMuscleOutput* out = CreateClipMuscleOutput(*c, ramp.allocator);
    ClipMuscleMemory* memory = CreateClipMuscleMemory(*c, true, nullptr, ramp.allocator);
    ClipMuscleInput at;
    at.m_Time = 3.5F;
    EvaluateClipGeneric(*c, at, *out, *memory);
    EXPECT_FLOAT_EQ(0.5F, out->m_NormalizedTime);
    EXPECT_FLOAT_EQ(0.5F, out->m_Output->m_Values->m_FloatValues[0]);
    EXPECT_NE(nullptr, memory->m_HumanPose);
    EXPECT_EQ(nullptr, memory->m_SkeletonPose);
    EXPECT_FLOAT_EQ(0.375F, ComputeClipTime(*c, 0.25F));
}

TEST(MuscleClipIndex, AdditionalCurveClassification)
{
    const uint32_t scaleY = CRCKey(eScaleY);
    // RootT.x by its ID; a float curve no muscle name has; a ScaleY curve no muscle references; a
    // second extra float.
    TwoKeyClip clip({ "RootT.x", "Extra", "Hips/Scale", "Left Eye In-Out", "Other" }, { 0, 0, 0, 0, 0 }, { 1, 1, 1, 1, 1 }, { 0, 1234, scaleY, 0, 0 });
    ClipMuscleConstant* constant = CreateClipMuscleConstant(clip.clip, clip.allocator);
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(0, constant->m_IndexArray[7]);
    EXPECT_EQ(3, constant->m_IndexArray[42 + 13]);
    EXPECT_EQ(-1, constant->m_IndexArray[8]);
    ASSERT_EQ(2u, constant->m_AdditionalCurveIndexCount);
    EXPECT_EQ(1, constant->m_AdditionalCurveIndexArray[0]);
    EXPECT_EQ(4, constant->m_AdditionalCurveIndexArray[1]);
    EXPECT_EQ(5u, constant->m_ValueArrayDeltaCount);
    EXPECT_EQ(nullptr, ValidateClipMuscleConstant(*constant));

    for (uint32_t k = ePositionX; k <= eScaleZ; ++k)
        EXPECT_TRUE(IsTransformType(CRCKey(eString(k)))) << k;
    EXPECT_FALSE(IsTransformType(CRCKey(eRootX)));
    EXPECT_FALSE(IsTransformType(0));
}

TEST(MuscleClipDelta, TwoKeyClipDeltaPoseAndStartValues)
{
    TwoKeyClip clip({ "RootT.x", "RootQ.y", "Spine Front-Back", "LeftFootT.y", "MotionT.z", "RightHand.Ring.2 Stretched", "Extra" },
        { 0.0F, 0.0F, 0.2F, 0.1F, 0.0F, -0.5F, 5.0F }, { 2.0F, 0.5F, 0.6F, 0.3F, 1.0F, 0.5F, 7.0F }, { 0, 0, 0, 0, 0, 0, 99 });
    ClipMuscleConstant* constant = CreateClipMuscleConstant(clip.clip, clip.allocator);
    ASSERT_NE(nullptr, constant);
    ASSERT_TRUE(InitClipMuscleDeltaPose(*constant, clip.allocator));

    const human::HumanPose& delta = constant->m_DeltaPose;
    EXPECT_FLOAT_EQ(-0.4F, delta.m_DoFArray[0]);
    EXPECT_FLOAT_EQ(-1.0F, delta.m_RightHandPose.m_DoFArray[14]);
    // Root delta: the start root brought into the stop root's frame (GLM as the reference).
    const glm::quat stopQ = glm::normalize(glm::quat(1.0F, 0.0F, 0.5F, 0.0F));
    const glm::vec3 t = glm::inverse(stopQ) * (glm::vec3(0, 0, 0) - glm::vec3(2, 0, 0));
    ExpectNear4(delta.m_RootX.t, gaitrixtest::FromGlm(t), 1e-6F, "root delta t");
    gaitrixtest::ExpectSameRotation(delta.m_RootX.q, gaitrixtest::FromGlm(glm::inverse(stopQ)), 1e-6F, "root delta q");
    ExpectNear4(delta.m_GoalArray[0].m_X.t, math::float4(0, -0.2F, 0, 0), 1e-6F, "left foot delta");

    ExpectNear4(constant->m_StartX.t, math::float4(0, 0, 0, 0), 0.0F, "start root");
    ExpectNear4(constant->m_LeftFootStartX.t, math::float4(0, 0.1F, 0, 0), 0.0F, "left foot start");
    ExpectNear4(constant->m_MotionStartX.t, math::float4(0, 0, 0, 0), 0.0F, "motion start");
    ExpectNear4(constant->m_MotionStopX.t, math::float4(0, 0, 1, 0), 0.0F, "motion stop");
    const float starts[] = { 0.0F, 0.0F, 0.2F, 0.1F, 0.0F, -0.5F, 5.0F }, stops[] = { 2.0F, 0.5F, 0.6F, 0.3F, 1.0F, 0.5F, 7.0F };
    for (uint32_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(starts[i], constant->m_ValueArrayDelta[i].m_Start) << i;
        EXPECT_EQ(stops[i], constant->m_ValueArrayDelta[i].m_Stop) << i;
    }

    // The same measurement for another pair of times, leaving the constant alone.
    human::HumanPose pose;
    math::xform startX, left, right;
    ASSERT_TRUE(ComputeClipMuscleDeltaPose(*constant, 1.0F, 0.5F, pose, startX, left, right, clip.allocator));
    EXPECT_FLOAT_EQ(0.2F, pose.m_DoFArray[0]);
    ExpectNear4(startX.t, math::float4(2, 0, 0, 0), 0.0F, "root at t0");
    ExpectNear4(left.t, math::float4(0, 0.3F, 0, 0), 0.0F, "left foot at t0");
    EXPECT_FLOAT_EQ(-0.4F, constant->m_DeltaPose.m_DoFArray[0]);

    // The goal and root xforms sampled curve by curve at a clip time.
    ClipMuscleMemory* memory = CreateClipMuscleMemory(*constant, false, nullptr, clip.allocator);
    ExpectNear4(EvaluateRoot(*constant, *memory, 0.5F).t, math::float4(1, 0, 0, 0), 1e-6F, "root at 0.5 s");
    ExpectNear4(EvaluateGoal(*constant, *memory, 0.5F, 0).t, math::float4(0, 0.2F, 0, 0), 1e-6F, "left foot at 0.5 s");
    ExpectNear4(EvaluateMotion(*constant, *memory, 1.0F).t, math::float4(0, 0, 1, 0), 1e-6F, "motion at 1 s");
    ExpectNear4(EvaluateGoal(*constant, *memory, 0.5F, 3).q, math::quatIdentity(), 0.0F, "absent goal");
}

TEST(MuscleClipValidation, StoredIndicesMustFallInsideTheClip)
{
    TwoKeyClip clip({ "RootT.x", "Extra" }, { 0, 0 }, { 1, 1 });
    ClipMuscleConstant* constant = CreateClipMuscleConstant(clip.clip, clip.allocator);
    ASSERT_NE(nullptr, constant);
    ASSERT_EQ(nullptr, ValidateClipMuscleConstant(*constant));
    const struct { const char* what; void (*spoil)(ClipMuscleConstant&); } cases[] = {
        { "a muscle curve index past the values", [](ClipMuscleConstant& c) { c.m_IndexArray[50] = 2; } },
        { "a muscle curve index below -1", [](ClipMuscleConstant& c) { c.m_IndexArray[0] = -2; } },
        { "an additional index past the values", [](ClipMuscleConstant& c) { c.m_AdditionalCurveIndexArray[0] = 7; } },
        { "an additional index below 0", [](ClipMuscleConstant& c) { c.m_AdditionalCurveIndexArray[0] = -1; } },
        { "additional indices without their array", [](ClipMuscleConstant& c) { c.m_AdditionalCurveIndexArray = nullptr; } },
        { "fewer value deltas than values", [](ClipMuscleConstant& c) { c.m_ValueArrayDeltaCount = 1; } },
        { "no value deltas", [](ClipMuscleConstant& c) { c.m_ValueArrayDeltaCount = 0; } },
        { "value deltas without their array", [](ClipMuscleConstant& c) { c.m_ValueArrayDelta = nullptr; } },
        { "a stop time that is not a number", [](ClipMuscleConstant& c) { c.m_StopTime = std::nanf(""); } },
        { "an infinite start time", [](ClipMuscleConstant& c) { c.m_StartTime = -std::numeric_limits<float>::infinity(); } },
        { "a cycle offset that is not a number", [](ClipMuscleConstant& c) { c.m_CycleOffset = std::nanf(""); } },
    };
    for (auto& c : cases)
    {
        ClipMuscleConstant spoiled = *constant;
        c.spoil(spoiled);
        EXPECT_NE(nullptr, ValidateClipMuscleConstant(spoiled)) << c.what;
        // The copy shares the index array.
        constant->m_AdditionalCurveIndexArray[0] = 1;
    }
}

TEST(MuscleClipRecords, MadeAndReleasedInPairsAlsoWhenTheAllocatorRunsOut)
{
    TwoKeyClip clip({ "RootT.x", "Spine Front-Back", "Extra" }, { 0, 0, 0 }, { 1, 1, 1 });
    gaitrixtest::TrackingAllocator counting;
    {
        ClipMuscleConstant* constant = CreateClipMuscleConstant(clip.clip, counting);
        ASSERT_NE(nullptr, constant);
        ASSERT_TRUE(InitClipMuscleDeltaPose(*constant, counting));
        ClipMuscleInput* input = CreateClipMuscleInput(*constant, counting);
        EXPECT_EQ(1.0F, input->m_TargetTime);
        ClipMuscleMemory* memory = CreateClipMuscleMemory(*constant, true, nullptr, counting);
        ClipMuscleOutput* output = CreateClipMuscleOutput(*constant, counting);
        ExpectNear4(output->m_TargetX.q, math::quatIdentity(), 0.0F, "new output");
        DestroyClipMuscleOutput(output, counting);
        DestroyClipMuscleMemory(memory, counting);
        DestroyClipMuscleInput(input, counting);
        DestroyClipMuscleConstant(constant, counting);
        DestroyClipMuscleConstant(nullptr, counting);
        DestroyClipMuscleMemory(nullptr, counting);
        EXPECT_EQ(0u, counting.LiveCount());
    }
    const int needed = counting.Requests();
    for (int budget = 0; budget < needed; ++budget)
    {
        gaitrixtest::TrackingAllocator tight(budget);
        ClipMuscleConstant* constant = CreateClipMuscleConstant(clip.clip, tight);
        if (constant != nullptr)
        {
            InitClipMuscleDeltaPose(*constant, tight);
            DestroyClipMuscleMemory(CreateClipMuscleMemory(*constant, true, nullptr, tight), tight);
            DestroyClipMuscleOutput(CreateClipMuscleOutput(*constant, tight), tight);
            DestroyClipMuscleConstant(constant, tight);
        }
        EXPECT_EQ(0u, tight.LiveCount()) << "budget " << budget;
    }
}
