// One frame of 100 animated characters, each with 100 bound curves (50 bones with a rotation and a
// position curve, 31 keys over 2 s, looping), played by their Animation components: µs per frame. Beside
// it the limit: the bare clamped evaluation of the same curves, 100 times, with nothing bound or written.
// Then the end-to-end animation game's frame: 1,000 rigs of 20 bones in a chain (each bone the parent of
// the next), each rig playing a clip of its own that turns every bone to and fro over 1 s, looping; and
// beside it the floors of storing every bone's rotation and of evaluating every rig's curves.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Modules/EngineModule.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kCharacters = 100;
const int kBones = 50;
const int kKeys = 31;
const float kLength = 2.0F;

void StartOnce()
{
    static bool s_Started = [] {
        static const EngineModule* const kModules[] = {&kAnimationModule};
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelClassesOnly);
        return true;
    }();
    (void)s_Started;
}

std::string BoneName(int i) { return "bone" + std::to_string(i); }

AnimationClip& MakeClip()
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName("walk");
    clip->SetWrapMode(2);
    for (int b = 0; b < kBones; ++b)
    {
        AnimationCurveQuat rotation;
        AnimationCurveVec3 position;
        for (int k = 0; k < kKeys; ++k)
        {
            const float t = kLength * float(k) / float(kKeys - 1);
            const float a = 0.3F * std::sin(t * 3.0F + float(b));
            KeyframeTpl<Quaternionf> r(t, Quaternionf(0, std::sin(a), 0, std::cos(a)));
            r.inSlope = r.outSlope = Quaternionf(0, 0, 0, 0);
            rotation.AddKey(r);
            KeyframeTpl<Vector3f> p(t, Vector3f(std::cos(t + float(b)), float(b), 0));
            p.inSlope = p.outSlope = Vector3f(0, 0, 0);
            position.AddKey(p);
        }
        clip->AddRotationCurve(rotation, BoneName(b));
        clip->AddPositionCurve(position, BoneName(b));
    }
    clip->ClipWasModified();
    return *clip;
}

struct Crowd
{
    AnimationClip* clip = nullptr;
    std::vector<Animation*> animations;
    std::vector<Nerin::GameObject*> roots;

    Crowd()
    {
        StartOnce();
        clip = &MakeClip();
        for (int c = 0; c < kCharacters; ++c)
        {
            Nerin::GameObject* root = CreateGameObject("character", "Transform", "Animation", nullptr);
            for (int b = 0; b < kBones; ++b)
                CreateGameObject(BoneName(b), "Transform", nullptr)->QueryTransform()->SetParent(root->QueryTransform());
            Animation* animation = root->QueryComponent<Animation>();
            animation->AddClip(*clip);
            animation->Play("walk", 0);
            animation->GetState("walk")->SetTime(0.01F * float(c));
            roots.push_back(root);
            animations.push_back(animation);
        }
    }
    ~Crowd()
    {
        for (Nerin::GameObject* root : roots)
            DestroyObjectHighLevel(root, true);
        DestroySingleObject(clip);
    }
};

void BM_AnimationFrame(benchmark::State& state)
{
    Crowd crowd;
    double time = 0.0;
    for (Animation* animation : crowd.animations)
        animation->UpdateAnimation(time);  // binds once
    if (crowd.animations[0]->GetBoundCurves().size() != size_t(2 * kBones))
        state.SkipWithError("the curves did not bind");
    for (auto _ : state)
    {
        time += 1.0 / 60.0;
        for (Animation* animation : crowd.animations)
            animation->UpdateAnimation(time);
    }
    state.counters["curves"] = double(kCharacters * 2 * kBones);
}
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMicrosecond);

void BM_EvaluateClampLimit(benchmark::State& state)
{
    StartOnce();
    AnimationClip& clip = MakeClip();
    float time = 0.0F;
    for (auto _ : state)
    {
        time += 1.0F / 60.0F;
        for (int c = 0; c < kCharacters; ++c)
        {
            const float t = std::fmod(time + 0.01F * float(c), kLength);
            for (AnimationClip::QuaternionCurve& record : clip.GetRotationCurves())
                benchmark::DoNotOptimize(record.curve.EvaluateClamp(t));
            for (AnimationClip::Vector3Curve& record : clip.GetPositionCurves())
                benchmark::DoNotOptimize(record.curve.EvaluateClamp(t));
        }
    }
    DestroySingleObject(&clip);
}
BENCHMARK(BM_EvaluateClampLimit)->Unit(benchmark::kMicrosecond);

const int kRigs = 1000;
const int kChainBones = 20;

// Rig r's clip: bone b turns from rest to (10 + b, 5 + r % 7, 0) degrees at 0.5 s and back at 1 s.
AnimationClip& MakeRigClip(int rig)
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    clip->SetName(("Wave" + std::to_string(rig)).c_str());
    clip->SetWrapMode(2);
    std::string path;
    for (int b = 0; b < kChainBones; ++b)
    {
        path += (b == 0 ? "" : "/") + BoneName(b);
        const float degrees = 3.14159265F / 180.0F;
        const Quaternionf turned = EulerToQuaternion(Vector3f(float(10 + b), float(5 + rig % 7), 0.0F) * degrees);
        AnimationCurveQuat rotation;
        const float times[] = {0.0F, 0.5F, 1.0F};
        for (int k = 0; k < 3; ++k)
        {
            KeyframeTpl<Quaternionf> key(times[k], k == 1 ? turned : Quaternionf(0, 0, 0, 1));
            key.inSlope = key.outSlope = Quaternionf(0, 0, 0, 0);
            rotation.AddKey(key);
        }
        clip->AddRotationCurve(rotation, path);
    }
    clip->ClipWasModified();
    return *clip;
}

struct RigChains
{
    std::vector<AnimationClip*> clips;
    std::vector<Animation*> animations;
    std::vector<Nerin::GameObject*> roots;

    RigChains()
    {
        StartOnce();
        for (int r = 0; r < kRigs; ++r)
        {
            AnimationClip& clip = MakeRigClip(r);
            Nerin::GameObject* root = CreateGameObject("Rig" + std::to_string(r), "Transform", "Animation", nullptr);
            Transform* parent = root->QueryTransform();
            for (int b = 0; b < kChainBones; ++b)
            {
                Transform* bone = CreateGameObject(BoneName(b), "Transform", nullptr)->QueryTransform();
                bone->SetParent(parent);
                bone->SetLocalPosition(Vector3f(0, 0.25F, 0));
                parent = bone;
            }
            Animation* animation = root->QueryComponent<Animation>();
            animation->AddClip(clip);
            animation->Play(clip.GetName(), 0);
            clips.push_back(&clip);
            roots.push_back(root);
            animations.push_back(animation);
        }
    }
    ~RigChains()
    {
        for (Nerin::GameObject* root : roots)
            DestroyObjectHighLevel(root, true);
        for (AnimationClip* clip : clips)
            DestroySingleObject(clip);
    }
};

void BM_RigChainsFrame(benchmark::State& state)
{
    RigChains rigs;
    double time = 0.0;
    for (Animation* animation : rigs.animations)
        animation->UpdateAnimation(time);  // binds once
    if (rigs.animations[0]->GetBoundCurves().size() != size_t(kChainBones))
        state.SkipWithError("the curves did not bind");
    for (auto _ : state)
    {
        time += 1.0 / 60.0;
        for (Animation* animation : rigs.animations)
            animation->UpdateAnimation(time);
    }
    state.counters["bones"] = double(kRigs * kChainBones);
}
BENCHMARK(BM_RigChainsFrame)->Unit(benchmark::kMicrosecond);

// The floors of that frame: every bone's rotation stored with its change marks, in the rigs' own
// transforms and nothing else; and every rig's curves evaluated at its time, nothing bound or written.
void BM_RigChainsWriteLimit(benchmark::State& state)
{
    RigChains rigs;
    std::vector<Transform*> bones;
    for (Nerin::GameObject* root : rigs.roots)
        for (Transform* t = root->QueryTransform(); t->GetChildrenCount() > 0;)
        {
            t = t->GetChild(0);
            bones.push_back(t);
        }
    float angle = 0.0F;
    for (auto _ : state)
    {
        angle += 0.01F;
        const Quaternionf q(0, std::sin(angle), 0, std::cos(angle));
        for (Transform* bone : bones)
        {
            *bone->GetLocalRotationField() = q;
            bone->SetChangedFlag(true);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RigChainsWriteLimit)->Unit(benchmark::kMicrosecond);

void BM_RigChainsEvaluateLimit(benchmark::State& state)
{
    RigChains rigs;
    float time = 0.0F;
    for (auto _ : state)
    {
        time += 1.0F / 60.0F;
        const float t = std::fmod(time, 1.0F);
        for (AnimationClip* clip : rigs.clips)
            for (AnimationClip::QuaternionCurve& record : clip->GetRotationCurves())
                benchmark::DoNotOptimize(record.curve.EvaluateClamp(t));
    }
}
BENCHMARK(BM_RigChainsEvaluateLimit)->Unit(benchmark::kMicrosecond);
}  // namespace

NERIN_BENCHMARK_MAIN()
