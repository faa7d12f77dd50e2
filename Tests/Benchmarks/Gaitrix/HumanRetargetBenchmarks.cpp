// The humanoid part of every animator frame: RetargetTo writing a human pose onto the synthetic rig's
// skeleton (humanoid_rig.py, 55 nodes with both hands) followed by TwistSolve. One item is one humanoid
// on one core: items_per_second / 1000 is the figure, humanoids per millisecond. Beside it the floor: one SkeletonPoseComputeGlobal
// of the same skeleton, which RetargetTo also runs once. The program's main is ClipSamplingBenchmarks.cpp's.

#include <benchmark/benchmark.h>

#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/human/Retarget.h"
#include "Tests/Runtime/gaitrix/human/HumanoidRig.h"

using namespace gaitrix;

namespace
{
human::HumanPose BenchmarkPose()
{
    human::HumanPose pose;
    for (int m = 0; m < human::kLastDoF; ++m)
        pose.m_DoFArray[m] = 0.4F * float((m * 37) % 11 - 5) / 5.0F;
    for (int i = 0; i < hand::kLastDoF; ++i)
        pose.m_LeftHandPose.m_DoFArray[i] = pose.m_RightHandPose.m_DoFArray[i] = 0.3F * float(i % 5 - 2) / 2.0F;
    pose.m_RootX = math::xform(math::float4(0.1F, 0.9F, -0.2F, 0), math::normalise(math::float4(0, 0.2F, 0, 1)), math::float4(1, 1, 1, 1));
    return pose;
}


void BM_RetargetToAndTwistSolve(benchmark::State& state)
{
    humanoidrig::HumanoidRig rig;
    if (!rig.ok)
    {
        state.SkipWithError("the rig table could not be read");
        return;
    }
    skeleton::SkeletonPose* local = rig.NewPose();
    skeleton::SkeletonPose* global = rig.NewPose();
    skeleton::SkeletonPose* scratch = rig.NewPose();
    human::HumanPose pose = BenchmarkPose(), out;
    const math::xform avatar;
    for (auto _ : state)
    {
        human::RetargetTo(rig.human, &pose, nullptr, avatar, &out, local, global);
        human::TwistSolve(rig.human, local, scratch);
        benchmark::DoNotOptimize(local->m_X.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RetargetToAndTwistSolve);

void BM_SkeletonPoseComputeGlobal(benchmark::State& state)
{
    humanoidrig::HumanoidRig rig;
    if (!rig.ok)
    {
        state.SkipWithError("the rig table could not be read");
        return;
    }
    skeleton::SkeletonPose* global = rig.NewPose();
    for (auto _ : state)
    {
        skeleton::SkeletonPoseComputeGlobal(rig.skeleton, rig.human->m_SkeletonPose.Get(), global);
        benchmark::DoNotOptimize(global->m_X.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SkeletonPoseComputeGlobal);
}
