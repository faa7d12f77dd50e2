// Human poses: blends, mirroring and both layers against numpy and scipy (human_pose_reference.py) on
// random poses, and the edge cases: empty and half-weight blends, opposite quaternions, mirror twice,
// masked copies, NaN and zero layer weights, missing-bone folding, the delta quality and the leg mask.
// Muscle conversions are checked on the synthetic rig.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"
#include "Tests/Runtime/gaitrix/human/HumanoidRig.h"
#include "Tests/Support/PythonScript/PythonScript.h"

using namespace gaitrix;
using namespace gaitrix::human;
using gaitrixtest::ExpectNear4;
using gaitrixtest::ExpectSameRotation;
using gaitrixtest::Uniform;
using humanoidrig::HumanoidRig;

namespace
{
math::xform RandomPoseXform(bool negativeScale = false)
{
    auto scale = [&] { return negativeScale && Uniform(0, 1) < 0.3F ? -Uniform(0.5F, 2.0F) : Uniform(0.5F, 2.0F); };
    return math::xform(math::float4(Uniform(-2, 2), Uniform(-2, 2), Uniform(-2, 2), 0), gaitrixtest::RandomRotation(), math::float4(scale(), scale(), scale(), 1));
}

HumanPose RandomPose(bool negativeScale = false)
{
    HumanPose p;
    p.m_RootX = RandomPoseXform(negativeScale);
    for (HumanGoal& g : p.m_GoalArray)
        g.m_X = RandomPoseXform(negativeScale);
    for (float& m : p.m_DoFArray)
        m = Uniform(-1, 1);
    for (int i = 0; i < hand::kLastDoF; ++i)
    {
        p.m_LeftHandPose.m_DoFArray[i] = Uniform(-1, 1);
        p.m_RightHandPose.m_DoFArray[i] = Uniform(-1, 1);
    }
    return p;
}

const math::xform* PoseXform(const HumanPose& p, int i) { return i == 0 ? &p.m_RootX : &p.m_GoalArray[i - 1].m_X; }

void WriteHumanPose(std::ostream& out, const HumanPose& p)
{
    out.precision(9);
    for (int i = 0; i < 5; ++i)
    {
        const math::xform& x = *PoseXform(p, i);
        for (const math::float4* v : { &x.t, &x.q, &x.s })
            for (int lane = 0; lane < 4; ++lane)
                out << ' ' << (*v)[lane];
    }
    for (float m : p.m_DoFArray)
        out << ' ' << m;
    for (float m : p.m_LeftHandPose.m_DoFArray)
        out << ' ' << m;
    for (float m : p.m_RightHandPose.m_DoFArray)
        out << ' ' << m;
}

std::string MaskText(const HumanPoseMask& mask)
{
    std::string s;
    for (uint32_t i = 0; i < 59; ++i)
        s += mask.test(i) ? '1' : '0';
    return s;
}

void ExpectPoseNear(const HumanPose& actual, const std::vector<double>& e, const std::string& what)
{
    ASSERT_EQ(152u, e.size()) << what;
    for (int i = 0; i < 5; ++i)
    {
        const math::xform& x = *PoseXform(actual, i);
        const double* v = e.data() + 12 * i;
        ExpectNear4(x.t, math::float4(float(v[0]), float(v[1]), float(v[2]), float(v[3])), 2e-5F, what + " xform " + std::to_string(i) + " t");
        ExpectNear4(x.q, math::float4(float(v[4]), float(v[5]), float(v[6]), float(v[7])), 2e-6F, what + " xform " + std::to_string(i) + " q");
        ExpectNear4(x.s, math::float4(float(v[8]), float(v[9]), float(v[10]), float(v[11])), 2e-5F, what + " xform " + std::to_string(i) + " s");
    }
    for (int m = 0; m < 52; ++m)
        EXPECT_NEAR(actual.m_DoFArray[m], e[60 + m], 2e-6) << what << " muscle " << m;
    for (int m = 0; m < 20; ++m)
    {
        EXPECT_NEAR(actual.m_LeftHandPose.m_DoFArray[m], e[112 + m], 2e-6) << what << " left finger " << m;
        EXPECT_NEAR(actual.m_RightHandPose.m_DoFArray[m], e[132 + m], 2e-6) << what << " right finger " << m;
    }
}

HumanPoseMask RandomMask()
{
    HumanPoseMask mask;
    for (uint32_t i = 0; i < 59; ++i)
        mask.set(i, Uniform(0, 1) < 0.6F);
    return mask;
}
}

TEST(HumanPoseAlgebra, BlendMirrorAndLayersMatchNumpy)
{
    std::ostringstream in;
    std::vector<HumanPose> results;
    for (int round = 0; round < 4; ++round)
    {
        HumanPose a = RandomPose(round == 3), b = RandomPose(round == 3), c = RandomPose();
        const HumanPose* poses[] = { &a, &b, &c };
        const float weights[] = { Uniform(0, 0.6F), Uniform(0, 0.5F), Uniform(0, 0.3F) };
        in << "blend 3 " << weights[0] << ' ' << weights[1] << ' ' << weights[2];
        for (const HumanPose* p : poses)
            WriteHumanPose(in, *p);
        in << '\n';
        HumanPose blended = RandomPose();
        HumanPoseBlend(blended, poses, weights, 3);
        results.push_back(blended);

        in << "mirror";
        WriteHumanPose(in, a);
        in << '\n';
        HumanPose mirrored = a;
        HumanPoseMirror(mirrored, mirrored);
        results.push_back(mirrored);

        const HumanPoseMask mask = RandomMask();
        for (const char* op : { "override", "additive" })
            for (float w : { 0.3F, 0.75F, 1.0F })
            {
                in << op << ' ' << w << ' ' << MaskText(mask);
                WriteHumanPose(in, a);
                WriteHumanPose(in, b);
                in << '\n';
                HumanPose out = a;
                if (std::string(op) == "override")
                    HumanPoseAddOverrideLayer(out, b, w, mask);
                else
                    HumanPoseAddAdditiveLayer(out, b, w, mask);
                results.push_back(out);
            }
    }
    PythonScriptRun run;
    run.Write("operations", in.str());
    ASSERT_TRUE(run.Run(humanoidrig::ScriptPath("human/human_pose_reference.py"), run.Argument("operations") + " " + run.Argument("results")));
    const std::vector<std::string> lines = run.ReadLines("results");
    ASSERT_EQ(results.size(), lines.size());
    for (size_t r = 0; r < results.size(); ++r)
    {
        std::istringstream line(lines[r]);
        std::vector<double> e;
        double v;
        while (line >> v)
            e.push_back(v);
        ExpectPoseNear(results[r], e, "operation " + std::to_string(r));
    }
}

TEST(HumanPoseAlgebra, BlendEdgeCases)
{
    HumanPose out = RandomPose();
    HumanPoseBlend(out, nullptr, nullptr, 0);
    for (int i = 0; i < 5; ++i)
    {
        const math::xform& x = *PoseXform(out, i);
        ExpectNear4(x.t, math::float4(0, 0, 0, 0), 0.0F, "empty blend t");
        ExpectNear4(x.q, math::quatIdentity(), 1e-6F, "empty blend q");
        ExpectNear4(x.s, math::float4(1, 1, 1, 1), 0.0F, "empty blend s");
    }
    for (float m : out.m_DoFArray)
        EXPECT_EQ(0.0F, m);
    EXPECT_EQ(0.0F, out.m_RightHandPose.m_DoFArray[19]);

    const HumanPose a = RandomPose();
    const HumanPose* one[] = { &a };
    const float half[] = { 0.5F };
    HumanPoseBlend(out, one, half, 1);
    ExpectNear4(out.m_RootX.q, math::normalise(a.m_RootX.q * 0.5F + math::float4(0, 0, 0, 0.5F)), 1e-6F, "half weight rotation");
    ExpectNear4(out.m_GoalArray[2].m_X.t, a.m_GoalArray[2].m_X.t * 0.5F, 1e-6F, "half weight translation");
    EXPECT_FLOAT_EQ(0.5F * a.m_DoFArray[7], out.m_DoFArray[7]);

    // q and -q are one rotation: they blend to it, not to an undefined one.
    HumanPose b = a;
    b.m_RootX.q = -a.m_RootX.q;
    const HumanPose* opposite[] = { &a, &b };
    const float equal[] = { 0.5F, 0.5F };
    HumanPoseBlend(out, opposite, equal, 2);
    ExpectSameRotation(out.m_RootX.q, a.m_RootX.q, 1e-6F, "opposite quaternions");
}

TEST(HumanPoseAlgebra, MirrorTwiceGivesBackThePose)
{
    HumanPose a = RandomPose();
    a.m_GoalArray[1].m_WeightT = 0.25F;
    HumanPose m = a;
    HumanPoseMirror(m, a);
    EXPECT_EQ(0.25F, m.m_GoalArray[1].m_WeightT) << "weights stay in their slots";
    EXPECT_EQ(a.m_DoFArray[34], m.m_DoFArray[43]);
    EXPECT_EQ(-a.m_DoFArray[13], m.m_DoFArray[13]) << "an eye's in-out changes sign in place";
    HumanPoseMirror(m, a);
    for (int i = 0; i < 5; ++i)
    {
        ExpectNear4(PoseXform(m, i)->t, PoseXform(a, i)->t, 0.0F, "twice t " + std::to_string(i));
        ExpectNear4(PoseXform(m, i)->q, PoseXform(a, i)->q, 2e-6F, "twice q " + std::to_string(i));
        ExpectNear4(PoseXform(m, i)->s, PoseXform(a, i)->s, 0.0F, "twice s " + std::to_string(i));
    }
    for (int k = 0; k < 52; ++k)
        EXPECT_EQ(a.m_DoFArray[k], m.m_DoFArray[k]) << k;
    EXPECT_EQ(a.m_LeftHandPose.m_DoFArray[3], m.m_LeftHandPose.m_DoFArray[3]);
}

TEST(HumanPoseAlgebra, MaskedCopiesAndMasks)
{
    const HumanPose source = RandomPose();
    HumanPose d = RandomPose();
    HumanPoseMask rootOnly;
    rootOnly.set(0);
    HumanPoseCopy(d, source, rootOnly);
    ExpectNear4(d.m_RootX.q, source.m_RootX.q, 0.0F, "root copied");
    for (float m : d.m_DoFArray)
        EXPECT_EQ(0.0F, m);
    for (float m : d.m_LeftHandPose.m_DoFArray)
        EXPECT_EQ(0.0F, m);
    for (const HumanGoal& g : d.m_GoalArray)
    {
        ExpectNear4(g.m_X.t, math::float4(0, 0, 0, 0), 0.0F, "goal identity t");
        ExpectNear4(g.m_X.q, math::quatIdentity(), 0.0F, "goal identity q");
    }

    // The full mask copies as the plain copy does: goal weights and look-at stay.
    d = RandomPose();
    d.m_GoalArray[0].m_WeightR = 0.5F;
    HumanPoseCopy(d, source, FullBodyMask());
    EXPECT_EQ(0.5F, d.m_GoalArray[0].m_WeightR);
    ExpectNear4(d.m_GoalArray[3].m_X.t, source.m_GoalArray[3].m_X.t, 0.0F, "full mask goal");
    EXPECT_EQ(source.m_RightHandPose.m_DoFArray[5], d.m_RightHandPose.m_DoFArray[5]);

    EXPECT_TRUE(MaskHasLegs(FullBodyMask()));
    for (uint32_t bit = 19; bit <= 34; ++bit)
    {
        HumanPoseMask m = FullBodyMask();
        m.set(bit, false);
        EXPECT_FALSE(MaskHasLegs(m)) << bit;
    }
    HumanPoseMask m = FullBodyMask();
    m.set(18, false);
    m.set(35, false);
    EXPECT_TRUE(MaskHasLegs(m));
}

TEST(HumanPoseAlgebra, OverrideWeightsOneZeroAndNaN)
{
    const HumanPose base = RandomPose(), layer = RandomPose();
    HumanPoseMask mask = FullBodyMask();
    mask.set(5, false);
    HumanPose out = base;
    HumanPoseAddOverrideLayer(out, layer, 1.0F, mask);
    EXPECT_EQ(layer.m_DoFArray[0], out.m_DoFArray[0]);
    EXPECT_EQ(base.m_DoFArray[4], out.m_DoFArray[4]) << "muscle 4 is bit 5, not selected";
    ExpectNear4(out.m_GoalArray[1].m_X.q, layer.m_GoalArray[1].m_X.q, 0.0F, "exact goal");
    ExpectNear4(out.m_RootX.s, layer.m_RootX.s, 0.0F, "exact root scale");
    for (float w : { 0.0F, -1.0F, std::numeric_limits<float>::quiet_NaN() })
    {
        HumanPose same = base;
        HumanPoseAddOverrideLayer(same, layer, w, mask);
        HumanPoseAddAdditiveLayer(same, layer, w, mask);
        ExpectNear4(same.m_RootX.t, base.m_RootX.t, 0.0F, "unchanged root");
        EXPECT_EQ(base.m_DoFArray[9], same.m_DoFArray[9]);
    }
}

TEST(HumanPoseAlgebra, MissingBonesFoldTheirMuscles)
{
    HumanoidRig rig(false, { "Neck", "LeftShoulder", "RightShoulder" });
    ASSERT_TRUE(rig.ok);
    HumanPose p;
    for (int m = 0; m < 52; ++m)
        p.m_DoFArray[m] = 0.01F * float(m + 1);
    const HumanPose before = p;
    HumanPoseAdjustForMissingBones(rig.human, &p);
    EXPECT_FLOAT_EQ(before.m_DoFArray[9] + before.m_DoFArray[6], p.m_DoFArray[9]);
    EXPECT_EQ(0.0F, p.m_DoFArray[6]);
    EXPECT_FLOAT_EQ(before.m_DoFArray[3], p.m_DoFArray[3]) << "the chest is there";
    EXPECT_FLOAT_EQ(before.m_DoFArray[36] + 0.15F * before.m_DoFArray[34], p.m_DoFArray[36]);
    EXPECT_FLOAT_EQ(before.m_DoFArray[37] + 0.28125F * before.m_DoFArray[35], p.m_DoFArray[37]);
    EXPECT_FLOAT_EQ(before.m_DoFArray[45] + 0.15F * before.m_DoFArray[43], p.m_DoFArray[45]);
    EXPECT_FLOAT_EQ(before.m_DoFArray[46] + 0.28125F * before.m_DoFArray[44], p.m_DoFArray[46]);
    for (int m : { 34, 35, 43, 44 })
        EXPECT_EQ(0.0F, p.m_DoFArray[m]);
}

TEST(HumanPoseAlgebra, DeltaPoseQuality)
{
    HumanPose delta;
    EXPECT_FLOAT_EQ(1.0F, DeltaPoseQuality(delta, 0.1F));
    for (int m = 0; m < 52; ++m)
        delta.m_DoFArray[m] = (m % 2 ? 0.1F : -0.3F);
    EXPECT_FLOAT_EQ(0.0F, DeltaPoseQuality(delta, 0.1F));
    // One spine muscle off loses its weight, the spine's hierarchic mass.
    HumanPose one;
    one.m_DoFArray[0] = 1.0F;
    float masses[kLastBone];
    ComputeHierarchicMass(kHips, masses);
    float total = 0.0F;
    for (int m = 0; m < 52; ++m)
        total += masses[BoneFromMuscle(m)];
    EXPECT_NEAR(1.0F - masses[kSpine] / total, DeltaPoseQuality(one, 0.5F), 1e-6F);
}

TEST(HumanPoseConversion, MusclesRoundTripThroughTheRig)
{
    HumanoidRig rig;
    ASSERT_TRUE(rig.ok);
    HumanPose p;
    for (float& m : p.m_DoFArray)
        m = Uniform(-0.8F, 0.8F);
    for (int i = 0; i < 20; ++i)
    {
        p.m_LeftHandPose.m_DoFArray[i] = Uniform(-0.8F, 0.8F);
        p.m_RightHandPose.m_DoFArray[i] = Uniform(-0.8F, 0.8F);
    }
    skeleton::SkeletonPose* local = rig.NewPose();
    skeleton::SkeletonPoseCopy(rig.human->m_SkeletonPose.Get(), local);
    Human2SkeletonPose(rig.human, &p, local);
    HumanPose back;
    Skeleton2HumanPose(rig.human, local, &back);
    for (int m = 0; m < 52; ++m)
        EXPECT_NEAR(p.m_DoFArray[m], back.m_DoFArray[m], 2e-4F) << MuscleName(uint32_t(m));
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_NEAR(p.m_LeftHandPose.m_DoFArray[i], back.m_LeftHandPose.m_DoFArray[i], 2e-4F) << "left " << i;
        EXPECT_NEAR(p.m_RightHandPose.m_DoFArray[i], back.m_RightHandPose.m_DoFArray[i], 2e-4F) << "right " << i;
    }
    // The hand solve: the override scales the muscles, the spread takes in-out, the others close-open.
    hand::HandPose solved;
    hand::HandPose source = p.m_LeftHandPose;
    source.m_Override = 0.25F;
    source.m_InOut = 0.1F;
    source.m_CloseOpen = -0.2F;
    hand::HandPoseSolve(&source, &solved);
    EXPECT_FLOAT_EQ(0.75F * source.m_DoFArray[5] + 0.1F, solved.m_DoFArray[5]);
    EXPECT_FLOAT_EQ(0.75F * source.m_DoFArray[6] - 0.2F, solved.m_DoFArray[6]);
}

TEST(HumanPoseAlgebra, AddUndoesSubAndWeightScalesTowardsNeutral)
{
    const HumanPose a = RandomPose();
    HumanPose b = RandomPose();
    b.m_RootX.s = math::float4(1, 1, 1, 1);
    for (HumanGoal& g : b.m_GoalArray)
        g.m_X.s = math::float4(1, 1, 1, 1);
    HumanPose delta, back;
    HumanPoseSub(delta, a, b);
    HumanPoseAdd(back, b, delta);
    for (int i = 0; i < 5; ++i)
    {
        ExpectNear4(PoseXform(back, i)->t, PoseXform(a, i)->t, 2e-5F, "add of sub t " + std::to_string(i));
        ExpectSameRotation(PoseXform(back, i)->q, PoseXform(a, i)->q, 2e-6F, "add of sub q " + std::to_string(i));
        ExpectNear4(PoseXform(delta, i)->s, math::float4(1, 1, 1, 1), 0.0F, "sub has unit scale");
    }
    for (int m = 0; m < 52; ++m)
        EXPECT_NEAR(a.m_DoFArray[m], back.m_DoFArray[m], 1e-6F);
    EXPECT_NEAR(a.m_RightHandPose.m_DoFArray[7], back.m_RightHandPose.m_DoFArray[7], 1e-6F);

    // In place: the result may be an input.
    HumanPose inPlace = a;
    HumanPoseSub(inPlace, inPlace, b);
    ExpectNear4(inPlace.m_GoalArray[2].m_X.t, delta.m_GoalArray[2].m_X.t, 0.0F, "sub in place");

    HumanPose w;
    HumanPoseWeight(w, a, 1.0F);
    ExpectNear4(w.m_RootX.q, a.m_RootX.q, 1e-6F, "weight 1 rotation");
    ExpectNear4(w.m_RootX.s, a.m_RootX.s, 1e-6F, "weight 1 scale");
    HumanPoseWeight(w, a, 0.0F);
    ExpectSameRotation(w.m_GoalArray[1].m_X.q, math::quatIdentity(), 1e-6F, "weight 0 rotation");
    ExpectNear4(w.m_GoalArray[1].m_X.s, math::float4(1, 1, 1, 1), 0.0F, "weight 0 scale");
    EXPECT_EQ(0.0F, w.m_DoFArray[3]);
    HumanPoseWeight(w, a, 0.5F);
    ExpectNear4(w.m_RootX.q, math::normalise(math::float4(0.5F * a.m_RootX.q.x, 0.5F * a.m_RootX.q.y, 0.5F * a.m_RootX.q.z, a.m_RootX.q.w)), 1e-6F, "half rotation");
    EXPECT_FLOAT_EQ(0.5F * a.m_LeftHandPose.m_DoFArray[2], w.m_LeftHandPose.m_DoFArray[2]);
}
