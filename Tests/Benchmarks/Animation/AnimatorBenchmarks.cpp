// Both animator passes (Animator::UpdateAvatars, FK-and-move then retarget-IK-write) over a crowd on the
// job scheduler, one job per animator per step: 100 humanoids (the minimal humanoid rig of the tests,
// 19 transforms, whose controller's one state plays no clip: state machine, root, retarget, IK, end and
// write of the pose) and 1,000 generic characters (11 transforms, a controller state playing a looping
// clip that turns all ten bones, made by the data-folder writer's clip maker). items_per_second is
// animators evaluated per second, all workers together. The scaling limit to set it against is
// AvatarEvaluationBenchmarks' BM_AvatarEvaluation (one humanoid evaluation on one core) times the
// worker count, printed as the "workers" counter.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/PhysicalCores.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"
#include "Tests/Runtime/Animation/HumanoidTestRig.h"
#include "Tools/SerializedFileWriter/Animation/AnimatorDescription.h"

namespace
{
const int kGenericBones = 10;

int Workers() { return JobSchedulerWorkerCount(GetNumberOfPhysicalCores()); }

void StartOnce()
{
    static bool s_Started = [] {
        static const EngineModule* const kModules[] = {&kAnimationModule};
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelWithMessageHandlers);
        CreateJobScheduler(Workers());
        return true;
    }();
    (void)s_Started;
}

std::string BoneName(int i) { return "bone" + std::to_string(i); }

// A root with the animator over a chain of bones.
Nerin::GameObject* GenericCharacter()
{
    Nerin::GameObject* root = CreateGameObject("character", "Transform", "Animator", nullptr);
    Transform* parent = root->QueryTransform();
    for (int b = 0; b < kGenericBones; ++b)
    {
        Nerin::GameObject* bone = CreateGameObject(BoneName(b), "Transform", nullptr);
        bone->QueryTransform()->SetParent(parent);
        bone->QueryTransform()->SetLocalPosition(Vector3f(0.0F, 0.3F, 0.0F));
        parent = bone->QueryTransform();
    }
    return root;
}

Nerin::GameObject* HumanCharacter() { return avatartest::MakeMinimalHumanoid("Animator")["Root"]; }

struct Crowd
{
    std::vector<Object*> assets;
    std::vector<Nerin::GameObject*> roots;
    std::vector<Animator*> animators;
    std::string error;

    Crowd(bool human, int count)
    {
        StartOnce();
        SceneAnimatorControllerDescription controller;
        controller.name = "crowd";
        SceneAnimatorState state;
        state.name = "Walk";
        state.loop = true;
        std::map<std::string, AnimationClip*> clips;
        if (!human)
        {
            SceneAnimatorClipDescription clip;
            clip.name = "sway";
            for (int b = 0; b < kGenericBones; ++b)
                for (int k = 0; k <= 4; ++k)
                    clip.rotationKeys.push_back({BoneName(b), 0.25F * float(k), {10.0F * float(k % 2), 5.0F * float(b % 3), 0.0F}});
            AnimationClip* made = MakeAnimatorClip(clip, assets, error);
            if (made == nullptr)
                return;
            clips["sway"] = made;
            state.clip = "sway";
        }
        controller.layers.emplace_back().states.push_back(state);
        AnimatorController* asset = MakeAnimatorController(controller, clips, assets, error);
        if (asset == nullptr)
            return;
        Avatar* avatar = nullptr;
        Nerin::GameObject* model = human ? HumanCharacter() : GenericCharacter();
        if (human)
        {
            avatar = CreateObjectFromCode<Avatar>();
            AvatarBuilder::Options options;
            options.avatarType = kHumanoid;
            options.includeAllTransforms = true;
            options.readLocalTransforms = true;
            error = AvatarBuilder::BuildAvatar(*avatar, *model, avatartest::MinimalDescription(), options);
            avatar->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        else
            avatar = AvatarBuilder::BuildGenericAvatar(*model, "");
        DestroyObjectHighLevel(model, true);
        assets.push_back(avatar);
        if (!error.empty())
            return;
        for (int c = 0; c < count; ++c)
        {
            Nerin::GameObject* root = human ? HumanCharacter() : GenericCharacter();
            Animator* animator = root->QueryComponent<Animator>();
            animator->SetCullingMode(Animator::kCullingAlwaysAnimate);
            animator->SetAvatar(avatar);
            animator->SetAnimatorController(asset);
            if (!animator->IsInitialize())
            {
                error = "an animator did not bind";
                return;
            }
            animator->ForceStateNormalizedTime(0.013F * float(c % 77));
            roots.push_back(root);
            animators.push_back(animator);
        }
    }
    ~Crowd()
    {
        for (Nerin::GameObject* root : roots)
            DestroyObjectHighLevel(root, true);
        for (Object* asset : assets)
            DestroySingleObject(asset);
    }
};

void RunCrowd(benchmark::State& state, bool human, int count)
{
    Crowd crowd(human, count);
    if (!crowd.error.empty())
    {
        state.SkipWithError(crowd.error.c_str());
        return;
    }
    const float step = 1.0F / 60.0F;
    Animator::UpdateAvatars(crowd.animators.data(), count, step, true, true);
    for (auto _ : state)
    {
        Animator::UpdateAvatars(crowd.animators.data(), count, step, true, false);
        Animator::UpdateAvatars(crowd.animators.data(), count, step, false, true);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["workers"] = double(Workers());
}

void BM_UpdateAvatarsHumanoid(benchmark::State& state) { RunCrowd(state, true, 100); }
BENCHMARK(BM_UpdateAvatarsHumanoid)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_UpdateAvatarsGeneric(benchmark::State& state) { RunCrowd(state, false, 1000); }
BENCHMARK(BM_UpdateAvatarsGeneric)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace

NERIN_BENCHMARK_MAIN()
