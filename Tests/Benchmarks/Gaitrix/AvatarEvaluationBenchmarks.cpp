// One humanoid animator frame: the synthetic rig (humanoid_rig.py, 55 nodes with both hands) through
// EvaluateAvatarSM, FK, X, Retarget, IK and End, with two layers (the base layer's state a three-clip 1D
// blend tree at a parameter between two clips, an override layer at weight 0.5) and foot IK. Every clip
// carries the 127 humanoid curves (body root, goals, body and finger muscles) over two frames. One item
// is one humanoid evaluated on one core: items_per_second is evaluations per second per core. Beside it
// the floor: sampling the same four clips alone (EvaluateClip), which every evaluation also does. The
// program's main is ClipSamplingBenchmarks.cpp's.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/gaitrix/animation/AvatarEvaluation.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Tests/Runtime/gaitrix/animation/AvatarScene.h"

using namespace gaitrix;
using namespace gaitrix::animation;

namespace
{
// Every humanoid curve of a muscle clip, each moving a little over the clip, the root walking along z.
std::vector<avatarscene::EvalCurve> HumanoidCurves(float phase)
{
    std::vector<avatarscene::EvalCurve> curves;
    for (int32_t i = kRootCurveStart; i < kClipMuscleCurveCount; ++i)
    {
        const int32_t tq = GetMuscleCurveTQIndex(i);
        float start = 0.1F * float((i * 7) % 5 - 2) + phase;
        float stop = start + 0.05F;
        if (tq == 6)
            start = stop = 1.0F;
        else if (tq >= 3)
            start = stop = 0.0F;
        if (i == kRootCurveStart + 1)
            start = stop = 1.0F;
        if (i == kRootCurveStart + 2)
        {
            start = 0.0F;
            stop = 1.5F;
        }
        curves.push_back({ GetMuscleCurveName(i), start, stop });
    }
    return curves;
}

struct BenchmarkAnimator
{
    memory::ChainedAllocator instances{ 1 << 20 };
    avatarscene::EvalScene scene{ instances, true, -1, true };
    std::vector<const ClipMuscleConstant*> clips;

    BenchmarkAnimator()
    {
        for (uint32_t motion = 0; motion < 4; ++motion)
        {
            ClipMuscleConstant* clip = scene.AddClip(HumanoidCurves(0.02F * float(motion)), true);
            scene.Bind(0, motion, clip);
            clips.push_back(clip);
        }
        ClipMuscleConstant* upper = scene.AddClip(HumanoidCurves(-0.1F), true);
        scene.Bind(1, 0, upper);
        clips.push_back(upper);
        scene.controllerMemory->m_Values->m_FloatValues[0] = 1.5F;
        scene.controllerMemory->m_LayerWeights[1] = 0.5F;
        scene.input->m_DeltaTime = 1.0F / 60.0F;
        scene.input->m_StabilizeFeet = true;
    }

    void Frame()
    {
        scene.Forward();
        scene.RetargetIKEnd();
        scene.memory->m_FirstEval = false;
    }
};

void BM_AvatarEvaluation(benchmark::State& state)
{
    BenchmarkAnimator animator;
    if (!animator.scene.rig->ok)
    {
        state.SkipWithError("the humanoid rig script failed");
        return;
    }
    for (int warm = 0; warm < 10; ++warm)
        animator.Frame();
    for (auto _ : state)
    {
        animator.Frame();
        benchmark::DoNotOptimize(animator.scene.output->m_SkeletonPose->m_X.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_AvatarEvaluation);

// The floor: the clips the frame plays (the blend tree's three, the base layer's other state's, the
// upper layer's) sampled alone at a moving time.
void BM_AvatarClipSampling(benchmark::State& state)
{
    BenchmarkAnimator animator;
    std::vector<ClipMuscleOutput*> outputs;
    for (const ClipMuscleConstant* clip : animator.clips)
        outputs.push_back(CreateClipMuscleOutput(*clip, animator.instances));
    float time = 0.0F;
    for (auto _ : state)
    {
        time = time + 1.0F / 60.0F > 1.0F ? 0.0F : time + 1.0F / 60.0F;
        const ClipInput input{ time };
        for (size_t k = 0; k < animator.clips.size(); ++k)
            EvaluateClip(animator.clips[k]->m_Clip.Get(), &input, animator.scene.clipMemories[k]->m_ClipMemory, outputs[k]->m_Output);
        benchmark::DoNotOptimize(outputs.back()->m_Output->m_Values->m_FloatValues.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_AvatarClipSampling);
}
