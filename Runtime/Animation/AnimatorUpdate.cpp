// The animators' batch update: the FK-and-move pass and the retarget-IK-write pass, one job per animator
// per step, with the main thread's messages, moves and notifications between the job groups.

#include <algorithm>
#include <memory>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Serialize/Blobification/BlobWrite.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/gaitrix/animation/Avatar.h"
#include "Runtime/gaitrix/animation/AvatarEvaluation.h"
#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace
{
const int kSupportsOnAnimatorMove = 64;
const int kSupportsOnAnimatorIK = 128;
const uint32_t kWritePositionMask = 0x7000u;
const uint32_t kWriteRotationMask = 0xF0000u;
const uint32_t kWriteScaleMask = 0x700000u;

// One job per animator in a group the main thread waits for (helping with it); in order on this thread
// without a scheduler.
void RunJobs(const std::vector<Animator*>& animators, JobFunc job)
{
    JobScheduler* scheduler = GetJobScheduler();
    const JobScheduler::JobGroupID group = scheduler != nullptr ? scheduler->BeginGroup(int(animators.size())) : -1;
    if (group == -1)
    {
        for (Animator* animator : animators)
            job(animator);
        return;
    }
    for (Animator* animator : animators)
        if (!scheduler->SubmitJob(group, job, animator, nullptr))
            job(animator);
    scheduler->WaitForGroup(group);
}

Vector3f ToVector(const math::float4& v) { return Vector3f(v.x, v.y, v.z); }
Quaternionf ToQuaternion(const math::float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
}

void* Animator::FKStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->FKStep();
    return nullptr;
}

void* Animator::RetargetStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->RetargetStep();
    return nullptr;
}

void* Animator::AvatarIKAndEndStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->AvatarIKAndEndStep();
    return nullptr;
}

void* Animator::AvatarWriteStepStatic(void* animator)
{
    static_cast<Animator*>(animator)->AvatarWriteStep();
    return nullptr;
}

void Animator::InitStep(float deltaTime)
{
    if (IsAutoPlayingBack())
        SetPlaybackTimeInternal(m_AvatarPlayback.CursorTime() + m_Speed * deltaTime);
    else
        m_AvatarInput->m_DeltaTime = m_Speed * deltaTime;
    if (m_RecorderMode == kRecorderPlayback || IsAutoPlayingBack())
    {
        m_AvatarInput->m_DeltaTime = m_PlaybackDeltaTime;
        m_PlaybackDeltaTime = 0.0F;
    }
    m_AvatarInput->m_ForceStateTime = m_ForceStateTime;
    m_AvatarInput->m_StateTime = m_ForcedStateTime;
    m_ForceStateTime = false;
}

void Animator::FKStep()
{
    using namespace gaitrix::animation;
    m_DeltaPosition = Vector3f(0.0F, 0.0F, 0.0F);
    m_DeltaRotation = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    EvaluateAvatarSM(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace, m_ControllerConstant);
    EvaluateAvatarFK(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace, m_ControllerConstant, *m_AnimationSet,
                     *m_AnimationSetMemory);
    const math::float4 rootRotation = math::normalise(m_AvatarMemory->m_AvatarX.q);
    const bool human = m_AvatarConstant->IsHuman();
    const float scale = human ? m_AvatarConstant->m_Human->m_Scale : 1.0F;
    if (human)
    {
        m_AvatarOutput->m_TargetX.t = m_AvatarOutput->m_TargetX.t * scale;
        TargetMatch(m_MustCompleteMatch);
    }
    // The request is the next step's, matched or not.
    m_MustCompleteMatch = false;
    m_DeltaPosition = ToVector(math::quatMulVec(rootRotation, m_AvatarOutput->m_DX.t * scale));
    m_DeltaRotation = ToQuaternion(math::normalise(m_AvatarOutput->m_DX.q));
    EvaluateAvatarX(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace);
    if (human)
    {
        const math::float4 p = m_AvatarMemory->m_AvatarX.t;
        const math::float4 q = math::normalise(m_AvatarMemory->m_AvatarX.q);
        m_TargetPosition = ToVector(p + math::quatMulVec(q, m_AvatarOutput->m_TargetX.t));
        m_TargetRotation = ToQuaternion(math::normalise(math::quatMul(q, m_AvatarOutput->m_TargetX.q)));
        m_PivotPosition = ToVector(p + math::quatMulVec(q, m_AvatarMemory->m_Pivot));
    }
}

void Animator::RetargetStep()
{
    gaitrix::animation::EvaluateAvatarRetarget(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace, m_ControllerConstant);
}

void Animator::AvatarIKAndEndStep()
{
    if (!m_AvatarWorkspace->m_ControllerWorkspace->m_RunIKAndEnd)
        return;
    gaitrix::animation::EvaluateAvatarIK(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace, m_ControllerConstant);
    gaitrix::animation::EvaluateAvatarEnd(*m_AvatarConstant, *m_AvatarInput, *m_AvatarOutput, *m_AvatarMemory, *m_AvatarWorkspace, m_ControllerConstant);
}

void Animator::AvatarWriteStep()
{
    if (!m_AvatarWorkspace->m_ControllerWorkspace->m_WriteSkeletonPose || m_BoundTransformIDs.size() <= 1)
        return;
    const uint32_t* masks = m_AvatarWorkspace->m_BodySkeletonPoseMask;
    const gaitrix::skeleton::SkeletonPose& pose = *m_AvatarOutput->m_SkeletonPose;
    // The animator's own transform (entry 0) moves only by root motion.
    for (size_t i = 1; i < m_BoundTransformIDs.size(); ++i)
    {
        const int node = m_BoundNodes[i];
        const uint32_t mask = masks != nullptr ? masks[node] : 0;
        if ((mask & (kWritePositionMask | kWriteRotationMask | kWriteScaleMask)) == 0)
            continue;
        Object* object = Object::IDToPointerNoThreadCheck(m_BoundTransformIDs[i]);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(Transform)))
            continue;
        Transform& transform = *static_cast<Transform*>(object);
        const math::xform& x = pose.m_X[node];
        if (mask & kWritePositionMask)
            *transform.GetLocalPositionField() = ToVector(x.t);
        if (mask & kWriteRotationMask)
            *transform.GetLocalRotationField() = ToQuaternion(math::normalise(x.q));
        if (mask & kWriteScaleMask)
            *transform.GetLocalScaleField() = ToVector(x.s);
        transform.RecalculateTransformType();
    }
}

bool Animator::SupportsOnAnimatorMove() const { return GetGameObjectPtr() != nullptr && (GetGameObject().GetSupportedMessages() & kSupportsOnAnimatorMove) != 0; }

float Animator::GetGravityWeight() const { return m_AvatarOutput != nullptr ? m_AvatarOutput->m_GravityWeight : 0.0F; }

void Animator::ApplyBuiltinRootMotion()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    RootMotionData motion;
    motion.deltaPosition = m_DeltaPosition;
    motion.targetRotation = m_AvatarMemory != nullptr ? ToQuaternion(math::normalise(m_AvatarMemory->m_AvatarX.q)) : Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    motion.gravityWeight = IsInitialize() ? GetGravityWeight() : 0.0F;
    motion.didApply = false;
    GetGameObject().SendMessage(kAnimatorMoveBuiltin, &motion, kMessageParamRootMotion);
    Transform* transform = GetGameObject().QueryTransform();
    if (!motion.didApply && transform != nullptr && m_AvatarMemory != nullptr)
        transform->SetPositionAndRotation(ToVector(m_AvatarMemory->m_AvatarX.t), ToQuaternion(math::normalise(m_AvatarMemory->m_AvatarX.q)));
}

void Animator::ApplyOnAnimatorMove()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    if (m_RecorderMode == kRecorderPlayback || IsAutoPlayingBack())
    {
        transform->SetPositionAndRotation(ToVector(m_AvatarMemory->m_AvatarX.t), ToQuaternion(math::normalise(m_AvatarMemory->m_AvatarX.q)));
        return;
    }
    if (SupportsOnAnimatorMove())
    {
        MessageData none;
        GetGameObject().SendMessageAny(kAnimatorMove, none);
    }
    else if (m_ApplyRootMotion)
        ApplyBuiltinRootMotion();
    // Wherever the object now is, the next update starts from there.
    const Vector3f p = transform->GetPosition();
    const Quaternionf q = transform->GetRotation();
    m_AvatarMemory->m_AvatarX.t = math::float4(p.x, p.y, p.z, 0.0F);
    m_AvatarMemory->m_AvatarX.q = math::float4(q.x, q.y, q.z, q.w);
}

void Animator::ApplyOnAnimatorIK(int layer)
{
    if (GetGameObjectPtr() != nullptr && (GetGameObject().GetSupportedMessages() & kSupportsOnAnimatorIK) != 0)
        GetGameObject().SendMessage(kAnimatorIK, layer, kMessageParamInt);
}

void Animator::ApplySkeletonPose()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        transform->GetChild(i)->SendTransformChanged(11);
}

void Animator::Record(float deltaTime)
{
    if (m_RecorderMode == kRecorderRecord && m_Speed >= 0.0F)
        m_AvatarPlayback.RecordFrame(m_Speed * deltaTime, *m_AvatarMemory);
}

namespace
{
// The lists of one update, kept from frame to frame so that a steady frame allocates nothing. A script's
// message handler may update an animator from inside an update: each nesting level has its own lists.
struct UpdateLists
{
    std::vector<Animator*> moved, update, human;
};

class UpdateListsScope
{
public:
    UpdateListsScope()
    {
        static std::vector<std::unique_ptr<UpdateLists>> s_Levels;
        if (s_Levels.size() <= s_Depth)
            s_Levels.push_back(std::make_unique<UpdateLists>());
        m_Lists = s_Levels[s_Depth++].get();
        m_Lists->moved.clear();
        m_Lists->update.clear();
        m_Lists->human.clear();
    }
    ~UpdateListsScope() { --s_Depth; }
    UpdateLists& operator*() { return *m_Lists; }

private:
    static inline size_t s_Depth = 0;
    UpdateLists* m_Lists;
};
}

void Animator::UpdateAvatars(Animator* const* animators, int count, float deltaTime, bool doFKMove, bool doRetargetIKWrite)
{
    UpdateListsScope scope;
    UpdateLists& lists = *scope;
    auto bound = [&](bool visibleOnly, std::vector<Animator*>& list) {
        list.reserve(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            if (animators[i] != nullptr && animators[i]->Prepare() && (!visibleOnly || animators[i]->m_Visible))
                list.push_back(animators[i]);
    };
    if (doFKMove)
    {
        std::vector<Animator*>& list = lists.moved;
        bound(false, list);
        for (Animator* animator : list)
            animator->InitStep(deltaTime);
        RunJobs(list, &Animator::FKStepStatic);
        for (Animator* animator : list)
            animator->ApplyOnAnimatorMove();
    }
    if (!doRetargetIKWrite)
        return;
    // Animators culled by their renderers move but are neither retargeted nor written.
    std::vector<Animator*>& update = lists.update;
    bound(true, update);
    std::vector<Animator*>& human = lists.human;
    int layers = 0;
    for (Animator* animator : update)
    {
        layers = std::max(layers, animator->GetHumanLayerCount());
        animator->m_AvatarWorkspace->m_ControllerWorkspace->m_WriteSkeletonPose = true;
        if (animator->IsHuman())
        {
            human.push_back(animator);
            animator->m_AvatarWorkspace->m_ControllerWorkspace->m_RunIKAndEnd = true;
        }
    }
    auto writeHumans = [&]() {
        RunJobs(human, &Animator::AvatarWriteStepStatic);
        for (Animator* animator : human)
        {
            gaitrix::animation::ControllerWorkspace& workspace = *animator->m_AvatarWorkspace->m_ControllerWorkspace;
            if (workspace.m_WriteSkeletonPose)
            {
                animator->ApplySkeletonPose();
                workspace.m_WriteSkeletonPose = false;
            }
        }
    };
    RunJobs(human, &Animator::RetargetStepStatic);
    RunJobs(human, &Animator::AvatarIKAndEndStepStatic);
    writeHumans();
    for (int layer = 0; layer < layers; ++layer)
    {
        for (Animator* animator : human)
        {
            const bool takesPart = layer < animator->GetHumanLayerCount() && animator->m_ControllerConstant->m_HumanLayerArray[layer]->m_IKPass;
            if (takesPart)
                animator->ApplyOnAnimatorIK(layer);
            gaitrix::animation::ControllerWorkspace& workspace = *animator->m_AvatarWorkspace->m_ControllerWorkspace;
            workspace.m_RunIKAndEnd = takesPart;
            workspace.m_WriteSkeletonPose = takesPart;
        }
        RunJobs(human, &Animator::AvatarIKAndEndStepStatic);
        writeHumans();
    }
    RunJobs(update, &Animator::AvatarWriteStepStatic);
    for (Animator* animator : update)
    {
        gaitrix::animation::ControllerWorkspace& workspace = *animator->m_AvatarWorkspace->m_ControllerWorkspace;
        if (workspace.m_WriteSkeletonPose)
        {
            animator->ApplySkeletonPose();
            workspace.m_WriteSkeletonPose = false;
        }
        animator->Record(deltaTime);
        if (deltaTime != 0.0F)
            animator->m_AvatarMemory->m_FirstEval = false;
    }
}

void Animator::Update(float deltaTime)
{
    Animator* self = this;
    UpdateAvatars(&self, 1, deltaTime, true, true);
}

void Animator::StartRecording(int frameCount)
{
    if (m_RecorderMode == kRecorderPlayback)
    {
        WarningStringIfLoggingActive("Can't call StartRecording while in playback mode. You must call StopPlayback.");
        return;
    }
    m_AvatarPlayback.Init(frameCount);
    m_RecordedAvatar = m_AvatarConstant;
    m_RecordedController = m_ControllerConstant;
    m_RecordedSize = m_AvatarMemorySize;
    m_RecorderMode = kRecorderRecord;
}

void Animator::StartPlayback()
{
    if (m_RecorderMode == kRecorderRecord)
    {
        WarningStringIfLoggingActive("Can't call StartPlayback while in record mode. You must call StopRecording.");
        return;
    }
    m_RecorderMode = kRecorderPlayback;
}

float Animator::GetPlaybackTime() const
{
    if (m_RecorderMode == kRecorderPlayback)
        return m_PlaybackTime;
    WarningStringIfLoggingActive("Can't call GetPlaybackTime while not in playback mode. You must call StartPlayback before.");
    return -1.0F;
}

void Animator::SetPlaybackTime(float time)
{
    if (m_RecorderMode == kRecorderPlayback)
        SetPlaybackTimeInternal(time);
    else
        WarningStringIfLoggingActive("Can't call SetPlaybackTime while not in playback mode. You must call StartPlayback before.");
}

void Animator::SetPlaybackTimeInternal(float time)
{
    // Frames of another binding would not fit the block's layout; they count as nothing recorded.
    const bool sameBinding = m_AvatarMemory != nullptr && m_AvatarConstant == m_RecordedAvatar && m_ControllerConstant == m_RecordedController &&
                             m_AvatarMemorySize == m_RecordedSize && m_AvatarMemorySize != 0;
    float frameTime = 0.0F;
    uint32_t frameSize = 0;
    const gaitrix::animation::AvatarMemory* frame = sameBinding ? m_AvatarPlayback.PlayFrame(time, frameTime, frameSize) : nullptr;
    if (frame == nullptr || frameSize != m_AvatarMemorySize)
    {
        WarningStringIfLoggingActive("Can't playback from recorder, no recorded data found");
        m_PlaybackDeltaTime = 0.0F;
        m_PlaybackTime = 0.0F;
        return;
    }
    gaitrix::memory::InPlaceAllocator inPlace(m_AvatarMemory, m_AvatarMemorySize);
    size_t size = 0;
    gaitrix::animation::AvatarMemory* copy = CopyBlob(const_cast<gaitrix::animation::AvatarMemory&>(*frame), inPlace, size);
    if (copy == nullptr)
    {
        WarningStringIfLoggingActive("Can't playback from recorder, no recorded data found");
        m_PlaybackDeltaTime = 0.0F;
        m_PlaybackTime = 0.0F;
        return;
    }
    m_AvatarMemory = copy;
    m_PlaybackTime = time;
    m_PlaybackDeltaTime = time - frameTime;
}
