// Skeletons and poses: local/global conversions against GLM (whole, along chains, in place, rotations
// only), the pose layers against numpy (pose_reference.py), copies and look-ups, the mass centre, dirty
// flags, and the blob layout of a skeleton with a copy that still resolves after being moved.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"

using namespace gaitrix;
using namespace gaitrix::skeleton;
using gaitrixtest::ExpectNear4;
using gaitrixtest::ExpectSameRotation;
using gaitrixtest::RandomRotation;
using gaitrixtest::Uniform;

namespace
{
math::xform RandomXform(bool negativeScales = false)
{
    float lo = negativeScales ? -2.0F : 0.5F;
    auto scale = [&] { float s = Uniform(lo, 2.0F); return std::fabs(s) < 0.2F ? 0.5F : s; };
    return math::xform(math::float4(Uniform(-3, 3), Uniform(-3, 3), Uniform(-3, 3), 0.0F), RandomRotation(),
        math::float4(scale(), scale(), scale(), 1.0F));
}

// A skeleton of eight nodes: 0 root, 1 and 4 its children, chains 1-2-3 and 4-5-6, 7 under 2.
struct SkeletonFixture
{
    memory::ChainedAllocator allocator{ 4096 };
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;
    explicit SkeletonFixture(bool negativeScales = false)
    {
        const int32_t parents[] = { -1, 0, 1, 2, 0, 4, 5, 2 };
        skeleton = CreateSkeleton(8, 1, allocator);
        for (int i = 0; i < 8; ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            skeleton->m_ID[i] = 1000 + i;
        }
        skeleton->m_Node[3].m_AxesId = 0;
        local = CreateSkeletonPose(skeleton, allocator);
        global = CreateSkeletonPose(skeleton, allocator);
        for (int i = 0; i < 8; ++i)
            local->m_X[i] = RandomXform(negativeScales);
    }
};

// A ∘ B through GLM's quaternions.
math::xform GlmCompose(const math::xform& a, const math::xform& b)
{
    glm::quat aq = gaitrixtest::ToGlm(a.q);
    glm::vec3 t = gaitrixtest::ToGlm3(a.t) + aq * (gaitrixtest::ToGlm3(a.s) * gaitrixtest::ToGlm3(b.t));
    glm::quat q = glm::normalize(aq * gaitrixtest::ToGlm(b.q));
    return math::xform(gaitrixtest::FromGlm(t), gaitrixtest::FromGlm(q), a.s * b.s);
}

void ExpectXformNear(const math::xform& actual, const math::xform& expected, float tolerance, const std::string& what)
{
    ExpectNear4(actual.t, expected.t, tolerance, what + " t");
    ExpectSameRotation(actual.q, expected.q, tolerance, what + " q");
    ExpectNear4(actual.s, expected.s, tolerance, what + " s");
}
}

TEST(SkeletonMath, QuaternionProductsAndRotationsMatchGLM)
{
    for (int i = 0; i < 50; ++i)
    {
        math::float4 a = RandomRotation(), b = RandomRotation();
        math::float4 v(Uniform(-5, 5), Uniform(-5, 5), Uniform(-5, 5), 0.0F);
        ExpectNear4(math::quatMul(a, b), gaitrixtest::FromGlm(gaitrixtest::ToGlm(a) * gaitrixtest::ToGlm(b)), 1e-6F, "product");
        glm::vec3 r = gaitrixtest::ToGlm(a) * gaitrixtest::ToGlm3(v);
        ExpectNear4(math::quatMulVec(a, v), gaitrixtest::FromGlm(r), 2e-5F, "rotation");
        // The estimate-and-Newton normalisation, within the tolerance its processor dependence allows.
        math::float4 raw = a * 3.0F;
        ExpectNear4(math::normalise(raw), a, 1e-6F, "normalise");
        ExpectNear4(math::quatXcos(a), math::quatMulVec(a, math::float4(1, 0, 0, 0)), 1e-6F, "x axis");
    }
    EXPECT_TRUE(std::isnan(math::normalise(math::float4(0, 0, 0, 0)).x));
}

TEST(SkeletonPose, GlobalAndLocalRoundTripsAgainstGLM)
{
    SkeletonFixture f;
    SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
    for (int i = 1; i < 8; ++i)
        ExpectXformNear(f.global->m_X[i], GlmCompose(f.global->m_X[f.skeleton->m_Node[i].m_ParentId], f.local->m_X[i]), 2e-5F, "node " + std::to_string(i));
    ExpectXformNear(f.global->m_X[0], f.local->m_X[0], 0.0F, "root");

    SkeletonPose* back = CreateSkeletonPose(f.skeleton, f.allocator);
    SkeletonPoseComputeLocal(f.skeleton, f.global, back);
    for (int i = 0; i < 8; ++i)
        ExpectXformNear(back->m_X[i], f.local->m_X[i], 1e-4F, "round trip " + std::to_string(i));

    // In place, both ways.
    SkeletonPoseCopy(f.local, back);
    SkeletonPoseComputeGlobal(f.skeleton, back, back);
    for (int i = 0; i < 8; ++i)
        ExpectXformNear(back->m_X[i], f.global->m_X[i], 0.0F, "in place global " + std::to_string(i));
    SkeletonPoseComputeLocal(f.skeleton, back, back);
    for (int i = 0; i < 8; ++i)
        ExpectXformNear(back->m_X[i], f.local->m_X[i], 1e-4F, "in place local " + std::to_string(i));
}

// A node below the root without a parent (a skeleton read from a file, or a builder's broken chain) is a
// root of its own in the whole-pose conversions, as in the chain ones; its subtree hangs from it.
TEST(SkeletonPose, ANodeWithoutParentBelowTheRootIsARootOfItsOwn)
{
    SkeletonFixture f;
    f.skeleton->m_Node[4].m_ParentId = -1;
    SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
    ExpectXformNear(f.global->m_X[4], f.local->m_X[4], 0.0F, "parentless node");
    ExpectXformNear(f.global->m_X[5], GlmCompose(f.local->m_X[4], f.local->m_X[5]), 2e-5F, "its child");

    SkeletonPose* back = CreateSkeletonPose(f.skeleton, f.allocator);
    SkeletonPoseComputeLocal(f.skeleton, f.global, back);
    for (int i = 0; i < 8; ++i)
        ExpectXformNear(back->m_X[i], f.local->m_X[i], 1e-4F, "round trip " + std::to_string(i));

    SkeletonPoseCopy(f.local, back);
    SkeletonPoseComputeGlobalQ(f.skeleton, f.local, back);
    ExpectSameRotation(back->m_X[4].q, f.local->m_X[4].q, 0.0F);
    SkeletonPoseComputeLocalQ(f.skeleton, back, back);
    ExpectSameRotation(back->m_X[4].q, f.local->m_X[4].q, 0.0F);
}

TEST(SkeletonPose, ChainConversionsRecomputeOnlyTheirChain)
{
    SkeletonFixture f;
    SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
    SkeletonPose* work = CreateSkeletonPose(f.skeleton, f.allocator);
    const math::xform sentinel(math::float4(9, 9, 9, 0), math::quatIdentity(), math::float4(9, 9, 9, 1));

    // node = stop: only the node, from its parent's stored global.
    for (int i = 0; i < 8; ++i)
        work->m_X[i] = sentinel;
    SkeletonPoseComputeGlobal(f.skeleton, f.local, work, 3, 3);
    ExpectXformNear(work->m_X[3], GlmCompose(sentinel, f.local->m_X[3]), 1e-4F, "node 3 from the sentinel");
    ExpectXformNear(work->m_X[2], sentinel, 0.0F, "parent untouched");

    // A stop above: the chain 3, 2 with 1 trusted; a stop that is no ancestor: the chain to the root.
    for (int i = 0; i < 8; ++i)
        work->m_X[i] = sentinel;
    work->m_X[1] = f.global->m_X[1];
    SkeletonPoseComputeGlobal(f.skeleton, f.local, work, 3, 2);
    ExpectXformNear(work->m_X[3], f.global->m_X[3], 1e-5F, "chain to 2");
    ExpectXformNear(work->m_X[0], sentinel, 0.0F, "root untouched");
    for (int i = 0; i < 8; ++i)
        work->m_X[i] = sentinel;
    SkeletonPoseComputeGlobal(f.skeleton, f.local, work, 6, 3);
    for (int i : { 0, 4, 5, 6 })
        ExpectXformNear(work->m_X[i], f.global->m_X[i], 1e-5F, "chain of 6, node " + std::to_string(i));
    ExpectXformNear(work->m_X[1], sentinel, 0.0F, "other chain untouched");

    // Local along a chain, and the rotation-only variants.
    for (int i = 0; i < 8; ++i)
        work->m_X[i] = sentinel;
    SkeletonPoseComputeLocal(f.skeleton, f.global, work, 7, 1);
    for (int i : { 7, 2, 1 })
        ExpectXformNear(work->m_X[i], f.local->m_X[i], 1e-4F, "local chain node " + std::to_string(i));
    ExpectXformNear(work->m_X[0], sentinel, 0.0F, "root untouched by the local chain");
    for (int i = 0; i < 8; ++i)
        work->m_X[i] = sentinel;
    SkeletonPoseComputeGlobalQ(f.skeleton, f.local, work);
    SkeletonPoseComputeLocalQ(f.skeleton, work, work, 5, -1);
    for (int i = 0; i < 8; ++i)
    {
        ExpectNear4(work->m_X[i].t, sentinel.t, 0.0F, "Q keeps t");
        ExpectNear4(work->m_X[i].s, sentinel.s, 0.0F, "Q keeps s");
    }
    ExpectSameRotation(work->m_X[5].q, f.local->m_X[5].q, 1e-5F, "local q of 5");
    ExpectSameRotation(work->m_X[6].q, f.global->m_X[6].q, 1e-5F, "global q of 6");
}

namespace
{
void WritePose(std::ostream& out, const SkeletonPose& pose)
{
    for (uint32_t i = 0; i < pose.m_Count; ++i)
        for (const math::float4* v : { &pose.m_X[i].t, &pose.m_X[i].q, &pose.m_X[i].s })
            out << ' ' << v->x << ' ' << v->y << ' ' << v->z << ' ' << v->w;
}
}

TEST(SkeletonPose, BlendsAndLayersMatchNumpy)
{
    SkeletonFixture a(true), b(true), c(true);
    // Opposite hemispheres for one node, and flags of every combination of bits 24 and 25.
    b.local->m_X[2].q = -a.local->m_X[2].q;
    const uint32_t flags[8] = { kNodeDriven, 0, 1u << 24, 1u << 25, kNodeDriven | 0x10, kNodeDriven, 0, kNodeDriven };
    const SkeletonPose* poses[] = { a.local, b.local, c.local };
    struct Blend
    {
        uint32_t count;
        float weights[3];
    } blends[] = { { 1, { 1.0F } }, { 1, { 0.5F } }, { 2, { 0.5F, 0.5F } }, { 3, { 0.2F, 0.3F, 0.1F } }, { 3, { 0.6F, 0.5F, 0.4F } } };
    const float layerWeights[] = { 0.0F, 0.3F, 0.7F, 1.0F, 1.5F };

    const std::string input = gaitrixtest::TempPath("pose_ops.txt");
    const std::string output = gaitrixtest::TempPath("pose_results.txt");
    std::vector<SkeletonPose*> results;
    {
        std::ofstream in(input);
        in.precision(9);
        for (const Blend& blend : blends)
        {
            in << "blend 8 " << blend.count;
            for (uint32_t k = 0; k < blend.count; ++k)
                in << ' ' << blend.weights[k];
            for (uint32_t k = 0; k < blend.count; ++k)
                WritePose(in, *poses[k]);
            in << '\n';
            SkeletonPose* out = CreateSkeletonPose(a.skeleton, a.allocator);
            SkeletonPoseBlend(*out, poses, blend.weights, blend.count);
            results.push_back(out);
        }
        for (const char* op : { "override", "additive" })
            for (float w : layerWeights)
            {
                in << op << " 8 " << w;
                for (uint32_t f : flags)
                    in << ' ' << f;
                WritePose(in, *a.local);
                WritePose(in, *b.local);
                in << '\n';
                SkeletonPose* out = CreateSkeletonPose(a.skeleton, a.allocator);
                SkeletonPoseCopy(a.local, out);
                if (std::string(op) == "override")
                    SkeletonPoseAddOverrideLayer(*out, *b.local, math::float1(w), flags);
                else
                    SkeletonPoseAddAdditiveLayer(*out, *b.local, math::float1(w), flags);
                results.push_back(out);
            }
    }
    ASSERT_TRUE(gaitrixtest::RunReferenceScript("skeleton/pose_reference.py", input + " " + output));
    std::vector<double> expected = gaitrixtest::ReadNumbers(output);
    ASSERT_EQ(results.size() * 8 * 12, expected.size());
    size_t k = 0;
    for (size_t r = 0; r < results.size(); ++r)
        for (uint32_t i = 0; i < 8; ++i)
        {
            const math::xform& x = results[r]->m_X[i];
            math::xform e(math::float4(expected[k], expected[k + 1], expected[k + 2], expected[k + 3]),
                math::float4(expected[k + 4], expected[k + 5], expected[k + 6], expected[k + 7]),
                math::float4(expected[k + 8], expected[k + 9], expected[k + 10], expected[k + 11]));
            k += 12;
            const std::string what = "operation " + std::to_string(r) + " node " + std::to_string(i);
            for (int lane = 0; lane < 4; ++lane)
            {
                EXPECT_NEAR(x.t[lane], e.t[lane], 2e-6 * (1 + std::fabs(e.t[lane]))) << what << " t";
                EXPECT_NEAR(x.q[lane], e.q[lane], 5e-6) << what << " q";
                EXPECT_NEAR(x.s[lane], e.s[lane], 2e-6 * (1 + std::fabs(e.s[lane]))) << what << " s";
            }
        }
}

TEST(SkeletonPose, TheLayerEdgeCases)
{
    SkeletonFixture a, b;
    const SkeletonPose* one[] = { a.local };
    SkeletonPose* out = CreateSkeletonPose(a.skeleton, a.allocator);

    // One pose of weight 1: the pose, the scale exactly; weight 0.5: half the translation, the rotation
    // mixed with the identity.
    const float full = 1.0F, half = 0.5F;
    SkeletonPoseBlend(*out, one, &full, 1);
    ExpectNear4(out->m_X[3].s, a.local->m_X[3].s, 0.0F, "scale of weight 1");
    ExpectNear4(out->m_X[3].q, a.local->m_X[3].q, 1e-6F, "rotation of weight 1");
    SkeletonPoseBlend(*out, one, &half, 1);
    ExpectNear4(out->m_X[3].t, a.local->m_X[3].t * 0.5F, 0.0F, "translation of weight 0.5");
    ExpectNear4(out->m_X[3].q, math::normalise(a.local->m_X[3].q * 0.5F + math::float4(0, 0, 0, 0.5F)), 1e-6F, "rotation of weight 0.5");

    // q and -q do not cancel; scales -2 and 4·1 give -2 and 2.
    SkeletonFixture flipped;
    for (int i = 0; i < 8; ++i)
        flipped.local->m_X[i].q = -a.local->m_X[i].q;
    a.local->m_X[1].s = math::float4(-2.0F, 4.0F, 1.0F, 1.0F);
    flipped.local->m_X[1].s = math::float4(-2.0F, 1.0F, 4.0F, 1.0F);
    const SkeletonPose* pair[] = { a.local, flipped.local };
    const float halves[] = { 0.5F, 0.5F };
    SkeletonPoseBlend(*out, pair, halves, 2);
    ExpectSameRotation(out->m_X[4].q, a.local->m_X[4].q, 1e-6F, "q with -q");
    ExpectNear4(out->m_X[1].s, math::float4(-2.0F, 2.0F, 2.0F, 1.0F), 1e-6F, "geometric scales");
    const float fullFirst[] = { 1.0F, 0.0F };
    SkeletonPoseBlend(*out, pair, fullFirst, 2);
    EXPECT_EQ(-2.0F, out->m_X[1].s.x);

    // Override of weight 1 copies the nodes with bits 24 and 25 only; weight 0 changes nothing.
    uint32_t flags[8] = {};
    flags[2] = kNodeDriven;
    flags[5] = kNodeDrivenBitA;
    SkeletonPoseCopy(a.local, out);
    SkeletonPoseAddOverrideLayer(*out, *b.local, math::float1(0.0F), flags);
    SkeletonPoseAddAdditiveLayer(*out, *b.local, math::float1(-1.0F), flags);
    for (int i = 0; i < 8; ++i)
        ExpectNear4(out->m_X[i].t, a.local->m_X[i].t, 0.0F, "weight 0");
    SkeletonPoseAddOverrideLayer(*out, *b.local, math::float1(1.0F), flags);
    ExpectNear4(out->m_X[2].q, b.local->m_X[2].q, 0.0F, "driven node");
    ExpectNear4(out->m_X[5].q, a.local->m_X[5].q, 0.0F, "half-flagged node");

    // The difference of a pose and its base, added back with weight 1, gives the pose.
    SkeletonPose* difference = CreateSkeletonPose(a.skeleton, a.allocator);
    SkeletonPoseSub(*difference, *b.local, *a.local);
    SkeletonPoseCopy(a.local, out);
    for (uint32_t& flag : flags)
        flag = kNodeDriven;
    SkeletonPoseAddAdditiveLayer(*out, *difference, math::float1(1.0F), flags);
    for (int i = 0; i < 8; ++i)
    {
        ExpectNear4(out->m_X[i].t, b.local->m_X[i].t, 1e-4F, "sub then add t");
        ExpectSameRotation(out->m_X[i].q, b.local->m_X[i].q, 1e-5F, "sub then add q");
    }
}

TEST(Skeleton, LookUpsCopiesAndFlags)
{
    SkeletonFixture f, other;
    for (int i = 0; i < 8; ++i)
        other.skeleton->m_ID[i] = 1000 + (7 - i);
    other.skeleton->m_ID[0] = 5;
    f.skeleton->m_ID[6] = 1001;
    EXPECT_EQ(1, SkeletonFindNode(f.skeleton, 1001));
    EXPECT_EQ(-1, SkeletonFindNode(f.skeleton, 42));
    int32_t index[8];
    SkeletonBuildIndexArray(index, f.skeleton, other.skeleton);
    const int32_t expectedIndex[8] = { 7, 6, 5, 4, 3, 2, 6, -1 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expectedIndex[i], index[i]) << i;

    SkeletonPoseCopy(f.skeleton, f.local, other.skeleton, other.local);
    ExpectNear4(other.local->m_X[4].t, f.local->m_X[3].t, 0.0F, "copy by ID");
    const uint32_t mask[8] = { 0, 1u << 24, 0, 0, 0, 0, 0, 1u << 25 };
    SkeletonPoseCopy(f.local, other.local, mask);
    ExpectNear4(other.local->m_X[1].t, f.local->m_X[1].t, 0.0F, "masked copy");
    EXPECT_NE(other.local->m_X[7].t.x, f.local->m_X[7].t.x);
    const int32_t to[2] = { 7, 0 };
    SkeletonPoseCopy(f.local, other.local, 2, to);
    ExpectNear4(other.local->m_X[7].t, f.local->m_X[0].t, 0.0F, "copy by index");

    struct Dirty
    {
        int32_t node, stop;
        std::vector<int> marked;
    } dirty[] = { { 3, 3, { 3 } }, { 3, 1, { 3, 2, 1 } }, { 6, 2, { 6, 5, 4, 0 } }, { 7, -1, { 7, 2, 1, 0 } } };
    for (const Dirty& d : dirty)
    {
        uint32_t flags[8] = {};
        SkeletonPoseSetDirty(f.skeleton, flags, d.node, d.stop, 0x4);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(std::find(d.marked.begin(), d.marked.end(), i) != d.marked.end() ? 0x4u : 0u, flags[i]) << d.node << "/" << d.stop << " node " << i;
    }

    SkeletonPoseComputeGlobal(f.skeleton, f.local, f.global);
    uint32_t massFlags[8] = {};
    EXPECT_TRUE(std::isnan(SkeletonPoseMassCenter(*f.skeleton, *f.global, massFlags, -1).y));
    massFlags[0] = 0x1000;
    massFlags[3] = 0x400000;
    massFlags[5] = 0x8000;
    ExpectNear4(SkeletonPoseMassCenter(*f.skeleton, *f.global, massFlags, -1), (f.global->m_X[0].t + f.global->m_X[3].t) * 0.5F, 1e-6F, "mass centre");
    ExpectNear4(SkeletonPoseMassCenter(*f.skeleton, *f.global, massFlags, 3), f.global->m_X[0].t, 1e-6F, "mass centre above depth 3");
}

TEST(Skeleton, BlobLayoutsAndAMovedCopy)
{
    memory::ChainedAllocator allocator(1024);
    Skeleton* s = CreateSkeleton(2, 1, allocator);
    s->m_Node[1].m_ParentId = 0;
    s->m_Node[1].m_AxesId = 0;
    s->m_ID[0] = 0x11;
    s->m_ID[1] = 0x22;
    s->m_AxesArray[0].m_Length = 2.5F;
    struct Target
    {
        BuildTargetPlatform platform;
        int pointerBytes;
        size_t node, nodePointer, id, idPointer, axesCount, axes, axesPointer;
    } targets[] = { { kBuildNoTargetPlatform, 8, 64, 8, 80, 24, 40, 96, 48 }, { 5, 4, 32, 8, 48, 16, 20, 64, 24 } };
    for (const Target& t : targets)
    {
        ByteTable e;
        e.At(0, 2, 4).At(t.nodePointer, t.node - t.nodePointer, t.pointerBytes).At(t.idPointer, t.id - t.idPointer, t.pointerBytes);
        e.At(t.axesCount, 1, 4).At(t.axesPointer, t.axes - t.axesPointer, t.pointerBytes);
        e.At(t.node, uint32_t(-1), 4).At(t.node + 4, uint32_t(-1), 4).At(t.node + 8, 0, 4).At(t.node + 12, 0, 4);
        e.At(t.id, 0x11, 4).At(t.id + 4, 0x22, 4);
        const float axes[] = { 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, 2.5F };
        for (size_t i = 0; i < sizeof(axes) / sizeof(axes[0]); ++i)
            e.F32(t.axes + 4 * i, axes[i]);
        e.At(t.axes + 84, 3, 4).Size(t.axes + 96);
        BlobBuffer buffer;
        BlobWrite writer(buffer, kNoTransferInstructionFlags, t.platform);
        writer.Transfer(*s, "Base");
        EXPECT_EQ(e.out, std::vector<uint8_t>(buffer.begin(), buffer.end())) << t.platform;
    }

    // Copied into a fixed buffer, then moved byte for byte: the links resolve inside the new place.
    alignas(16) uint8_t first[256], second[256];
    memory::InPlaceAllocator inPlace(first, sizeof(first));
    size_t size = 0;
    Skeleton* copy = CopyBlob(*s, inPlace, size);
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(copy));
    EXPECT_EQ(192u, size);
    memory::InPlaceAllocator tooSmall(second, 100);
    size_t needed = 0;
    EXPECT_EQ(nullptr, CopyBlob(*s, tooSmall, needed));
    std::memcpy(second, first, size);
    std::memset(first, 0xEE, sizeof(first));
    const Skeleton* moved = reinterpret_cast<const Skeleton*>(second);
    EXPECT_EQ(0x22u, moved->m_ID[1]);
    EXPECT_EQ(0, moved->m_Node[1].m_ParentId);
    EXPECT_EQ(2.5F, moved->m_AxesArray[0].m_Length);
    EXPECT_GE(reinterpret_cast<const uint8_t*>(moved->m_AxesArray.Get()), second);
    EXPECT_LT(reinterpret_cast<const uint8_t*>(moved->m_AxesArray.Get()), second + size);
}
