#include "Runtime/Animation/Animation.h"

#include <algorithm>
#include <climits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationClipUtility.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

NERIN_IMPLEMENT_CLASS(Animation, &Animation::InitializeClass, nullptr, &Animation::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Animation)
INSTANTIATE_TEMPLATE_TRANSFER(Animation)

namespace
{
const char* kQueuedCloneSuffix = " - Queued Clone";
}

Animation::Animation(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_WrapMode(0), m_PlayAutomatically(true), m_AnimatePhysics(false), m_Visible(false),
      m_CullingType(kCulling_AlwaysAnimate), m_ChannelMask(0), m_ActiveStates(), m_ActiveStateCount(0), m_DirtyMask(0),
      m_ManagerNode(this), m_UpdateDepth(0), m_DestructionsValidated(~uint64_t(0))
{
}

Animation::~Animation()
{
    ClearContainedRenderers();
    ReleaseAnimationStates();
    DeleteMarkedStates();
    CleanupBoundCurves();
    UnlinkFromScene();
    m_ManagerNode.RemoveFromList();
}

void Animation::InitializeClass()
{
    RegisterAllowNameConversion("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterAllowNameConversion("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

AnimationClip* Animation::GetClip() const { return m_Animation; }

AnimationClip* Animation::GetClipLegacyWarning(AnimationClip* clip) const
{
    if (clip == nullptr)
        return nullptr;
    if (clip->GetAnimationType() == AnimationClip::kLegacyAnimationType)
        return clip;
    NERIN_LOG_AT(Format("The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.", clip->GetName(), GetName()).c_str(),
                 kScriptingWarning, clip->GetInstanceID());
    return nullptr;
}

AnimationClip* Animation::GetClipWithNameSerialized(const std::string& name) const
{
    for (const PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* clip = entry;
        if (clip != nullptr && name == clip->GetName())
            return clip;
    }
    return nullptr;
}

AnimationState* Animation::CreateState(AnimationClip& clip, const std::string& name)
{
    AnimationState* state = NERIN_NEW(AnimationState, kMemAnimation)();
    state->Init(name, &clip, GetAnimationGlobalTime(), clip.GetWrapMode() != 0 ? clip.GetWrapMode() : m_WrapMode, false);
    m_States.push_back(state);
    return state;
}

void Animation::BuildAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    for (const PPtr<AnimationClip>& entry : m_Animations)
        if (AnimationClip* clip = GetClipLegacyWarning(entry))
            CreateState(*clip, clip->GetName());
    if (m_CullingType == kCulling_BasedOnRenderers)
        RecomputeContainedRenderers();
    m_DirtyMask |= kRebindDirtyMask;
    AddToManager();
}

void Animation::ReleaseAnimationStates()
{
    AnimationStates states;
    states.swap(m_States);
    for (AnimationState* state : states)
    {
        if (std::find(m_PendingDeletion.begin(), m_PendingDeletion.end(), state) == m_PendingDeletion.end())
        {
            AnimationState* doomed = state;
            NERIN_DELETE(doomed, kMemAnimation);
        }
    }
    m_Queued.clear();
    m_ActiveStateCount = 0;
}

void Animation::RemoveFromQueue(AnimationState* state)
{
    m_Queued.erase(std::remove_if(m_Queued.begin(), m_Queued.end(), [state](const QueuedAnimation& q) { return q.state == state; }), m_Queued.end());
}

void Animation::DeleteState(size_t index)
{
    AnimationState* state = m_States[index];
    RemoveFromQueue(state);
    m_ActiveStateCount = 0;
    m_DirtyMask |= kRebindDirtyMask | kLayersDirtyMask;
    m_States.erase(m_States.begin() + ptrdiff_t(index));
    if (m_UpdateDepth > 0)
    {
        // The update that is walking the states (and maybe this very state's events) still uses it.
        state->Stop();
        m_PendingDeletion.push_back(state);
        return;
    }
    NERIN_DELETE(state, kMemAnimation);
}

void Animation::DeleteMarkedStates()
{
    std::vector<AnimationState*> doomed;
    doomed.swap(m_PendingDeletion);
    for (AnimationState* state : doomed)
        NERIN_DELETE(state, kMemAnimation);
}

AnimationState* Animation::GetState(const std::string& name)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::GetState(AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

AnimationState* Animation::GetState(AnimationState* state)
{
    BuildAnimationStates();
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end() ? state : nullptr;
}

void Animation::AddClip(AnimationClip& source, const std::string& newName, int firstFrame, int lastFrame, bool addLoopFrame)
{
    AnimationClip* clip = GetClipLegacyWarning(&source);
    if (clip == nullptr)
        return;
    const bool ranged = firstFrame != INT_MIN || lastFrame != INT_MAX;
    if (addLoopFrame || ranged || newName != source.GetName())
    {
        AnimationClip* copy = CreateObjectFromCode<AnimationClip>(kDefaultAwakeFromLoad);
        CopySerialized(source, *copy);
        copy->SetName(newName.c_str());
        if (addLoopFrame || ranged)
        {
            copy->ClearCurves();
            const float rate = source.GetSampleRate();
            ClipAnimation(source, *copy, float(firstFrame) / rate, float(lastFrame) / rate, addLoopFrame);
            copy->ClipWasModified();
        }
        clip = copy;
    }

    bool replaced = false;
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        AnimationClip* existing = entry;
        if (existing != nullptr && newName == existing->GetName())
        {
            entry = clip;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_Animations.push_back(PPtr<AnimationClip>(clip));

    if (!m_States.empty())
    {
        m_DirtyMask |= kRebindDirtyMask;
        for (size_t i = 0; i < m_States.size(); ++i)
            if (m_States[i]->GetName() == newName)
            {
                DeleteState(i);
                break;
            }
        CreateState(*clip, newName);
    }
    if (m_CullingType == kCulling_BasedOnClipBounds)
        RecalculateBounds();
}

void Animation::AddClip(AnimationClip& clip) { AddClip(clip, clip.GetName(), INT_MIN, INT_MAX, false); }

void Animation::RemoveClip(const std::string& name)
{
    bool removed = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
    {
        AnimationClip* clip = m_Animations[i];
        if (clip != nullptr && name == clip->GetName())
        {
            m_Animations.erase(m_Animations.begin() + ptrdiff_t(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetName() == name)
            DeleteState(i);
    if (m_CullingType == kCulling_BasedOnClipBounds)
        RecalculateBounds();
    m_DirtyMask |= kRebindDirtyMask;
}

void Animation::RemoveClip(AnimationClip& clip)
{
    bool removed = false;
    for (size_t i = m_Animations.size(); i-- > 0;)
        if (static_cast<AnimationClip*>(m_Animations[i]) == &clip)
        {
            m_Animations.erase(m_Animations.begin() + ptrdiff_t(i));
            removed = true;
        }
    if (!removed)
        return;
    for (size_t i = m_States.size(); i-- > 0;)
        if (m_States[i]->GetClip() == &clip)
            DeleteState(i);
    if (m_CullingType == kCulling_BasedOnClipBounds)
        RecalculateBounds();
    m_DirtyMask |= kRebindDirtyMask;
}

void Animation::SetClips(const Animations& clips)
{
    m_Animations = clips;
    if (m_CullingType == kCulling_BasedOnClipBounds)
        RecalculateBounds();
}

void Animation::LogWrongState(const AnimationState& state) const
{
    ErrorStringObject(Format("The animation state %s could not be played because it is not attached to the animation component!\n"
                             "You have to provide an animation state that is attached to the same animation component.",
                             state.GetName().c_str()),
                      this);
}

void Animation::LogStateNotFound(const std::string& name) const
{
    ErrorStringObject(Format("The animation state %s could not be played because it couldn't be found!\n"
                             "Please attach an animation clip with the name '%s' or call this function only for existing animations.",
                             name.c_str(), name.c_str()),
                      this);
}

void Animation::CrossFade(AnimationState& target, float fadeLength, int mode, bool clearQueued)
{
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if ((mode & kStopAll) == 0 && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            found = true;
            state->SetEnabled(true);
            if (fadeLength > 0.001F)
                state->SetWeightTarget(1.0F, fadeLength, false);
            else
                state->SetWeightTargetImmediate(1.0F, false);
            state->SetupFadeout(fadeLength);
        }
        else if (fadeLength > 0.001F)
            state->SetWeightTarget(0.0F, fadeLength, true);
        else
        {
            state->Stop();
            state->SetWeight(0.0F);
        }
    }
    if (clearQueued)
    {
        for (size_t i = 0; i < m_Queued.size();)
        {
            AnimationState* queued = m_Queued[i].state;
            if ((mode & kStopAll) != 0 || queued->GetLayer() == target.GetLayer())
            {
                m_Queued.erase(m_Queued.begin() + ptrdiff_t(i));
                queued->Stop();
                queued->ForceAutoCleanup();
            }
            else
                ++i;
        }
    }
    if (!found)
        LogWrongState(target);
}

void Animation::CrossFade(const std::string& name, float fadeLength, int mode)
{
    if (AnimationState* state = GetState(name))
        CrossFade(*state, fadeLength, mode, true);
    else
        LogStateNotFound(name);
}

void Animation::Blend(AnimationState& target, float targetWeight, float fadeLength)
{
    if (std::find(m_States.begin(), m_States.end(), &target) == m_States.end())
    {
        LogWrongState(target);
        return;
    }
    target.SetEnabled(true);
    target.SetWeightTarget(targetWeight, fadeLength, false);
    target.SetupFadeout(fadeLength);
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    if (AnimationState* state = GetState(name))
        Blend(*state, targetWeight, fadeLength);
    else
        LogStateNotFound(name);
}

void Animation::Play(AnimationState& state, int mode)
{
    if (mode == kPlayQueuedDeprecated)
        QueueCrossFade(state, 0.0F, kCompleteOthers, kStopSameLayer);
    else
        CrossFade(state, 0.0F, mode, true);
}

bool Animation::Play(const std::string& name, int mode)
{
    if (AnimationState* state = GetState(name))
        Play(*state, mode);
    else
        LogStateNotFound(name);
    return true;
}

bool Animation::Play(int mode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    AnimationState* state = GetState(clip);
    if (state == nullptr)
    {
        NERIN_LOG_AT("Default clip could not be found in attached animations list.", kLog, GetInstanceID());
        return false;
    }
    Play(*state, mode);
    return true;
}

AnimationState* Animation::CloneAnimation(AnimationState* source)
{
    if (source == nullptr || std::find(m_States.begin(), m_States.end(), source) == m_States.end())
        return nullptr;
    AnimationState* clone = NERIN_NEW(AnimationState, kMemAnimation)();
    clone->Init(source->GetName() + kQueuedCloneSuffix, source->GetClip(), GetAnimationGlobalTime(), source->GetWrapMode(), true);
    clone->SetParentName(source->GetName());
    clone->SetLayer(source->GetLayer());
    clone->SetClonedCurves(*source);
    clone->ClearDirtyMask();
    m_States.push_back(clone);
    m_DirtyMask |= kLayersDirtyMask;
    return clone;
}

AnimationState* Animation::QueueCrossFade(AnimationState& state, float fadeLength, int queueMode, int playMode)
{
    AnimationState* clone = CloneAnimation(&state);
    if (clone == nullptr)
    {
        LogWrongState(state);
        return nullptr;
    }
    clone->SetAutoCleanup();
    if (queueMode != kCompleteOthers)
        CrossFade(*clone, fadeLength, playMode, true);
    else
    {
        QueuedAnimation queued;
        queued.playMode = playMode;
        queued.queueMode = kCompleteOthers;
        queued.fadeTime = fadeLength;
        queued.state = clone;
        m_Queued.push_back(queued);
    }
    return clone;
}

AnimationState* Animation::QueueCrossFade(const std::string& name, float fadeLength, int queueMode, int playMode)
{
    if (AnimationState* state = GetState(name))
        return QueueCrossFade(*state, fadeLength, queueMode, playMode);
    LogStateNotFound(name);
    return nullptr;
}

void Animation::Stop()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queued.clear();
}

void Animation::Stop(AnimationState& state) { state.Stop(); }

void Animation::Stop(const std::string& name)
{
    for (AnimationState* state : m_States)
        if (state->GetName() == name || (state->IsClone() && state->GetParentName() == name))
            state->Stop();
    m_Queued.erase(std::remove_if(m_Queued.begin(), m_Queued.end(), [&](const QueuedAnimation& q) { return q.state->GetParentName() == name; }),
                   m_Queued.end());
}

void Animation::Rewind()
{
    for (AnimationState* state : m_States)
        state->SetTime(0.0F);
}

void Animation::Rewind(AnimationState& state) { state.SetTime(0.0F); }

void Animation::Rewind(const std::string& name)
{
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
        {
            state->SetTime(0.0F);
            return;
        }
}

bool Animation::IsPlaying()
{
    for (AnimationState* state : m_States)
        if (state->GetEnabled())
            return true;
    return false;
}

bool Animation::IsPlaying(const std::string& name)
{
    for (AnimationState* state : m_States)
        if (state->GetName() == name && state->GetEnabled())
            return true;
    for (AnimationState* state : m_States)
        if (state->IsClone() && state->GetEnabled() && state->GetParentName() == name)
            return true;
    return false;
}

bool Animation::IsPlayingLayer(int layer)
{
    for (AnimationState* state : m_States)
        if (state->GetEnabled() && state->GetLayer() == layer)
            return true;
    return false;
}

void Animation::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    for (AnimationState* state : m_States)
        state->SetWrapMode(mode);
}

void Animation::SyncLayer(int layer)
{
    auto position = std::lower_bound(m_SyncLayers.begin(), m_SyncLayers.end(), layer);
    if (position == m_SyncLayers.end() || *position != layer)
        m_SyncLayers.insert(position, layer);
}

void Animation::SyncLayerTime(int layer)
{
    float total = 0.0F;
    float speedSum = 0.0F;
    float timeSum = 0.0F;
    for (AnimationState* state : m_States)
    {
        // A clip without length has no speed to share (and would make every time of the layer NaN).
        if (!state->GetEnabled() || state->GetLayer() != layer || !(state->GetLength() > 0.0F))
            continue;
        const float weight = std::max(0.0F, state->GetWeight());
        const float length = state->GetLength();
        total += weight;
        speedSum += state->GetSpeed() / length * weight;
        timeSum += float(state->GetTime()) / length * weight;
    }
    if (!(total > 0.0001F))
        return;
    for (AnimationState* state : m_States)
    {
        if (!state->GetEnabled() || state->GetLayer() != layer || !(state->GetLength() > 0.0F))
            continue;
        const float length = state->GetLength();
        state->SetSyncedSpeed(length * speedSum / total);
        state->SetTime(length * timeSum / total);
    }
}

void Animation::UpdateQueuedAnimations(bool& needsSampling)
{
    bool computed = false;
    bool allComputed = false;
    int computedLayer = 0;
    float layerRemaining = 0.0F;
    float allRemaining = 0.0F;
    auto compute = [&](int layer) {
        layerRemaining = 0.0F;
        allRemaining = 0.0F;
        for (AnimationState* state : m_States)
        {
            if (!state->GetEnabled())
                continue;
            const int wrap = state->GetWrapMode();
            const float remaining = (wrap == 0 || wrap == 1) ? state->GetRange().second - float(state->GetTime()) : INFINITY;
            allRemaining = std::max(allRemaining, remaining);
            if (state->GetLayer() == layer)
                layerRemaining = std::max(layerRemaining, remaining);
        }
        computedLayer = layer;
        computed = allComputed = true;
    };

    for (size_t i = 0; i < m_Queued.size();)
    {
        QueuedAnimation queued = m_Queued[i];
        bool due;
        if ((queued.playMode & kStopAll) != 0)
        {
            if (!allComputed)
                compute(queued.state->GetLayer());
            due = queued.fadeTime >= allRemaining;
        }
        else
        {
            if (!computed || computedLayer != queued.state->GetLayer())
                compute(queued.state->GetLayer());
            due = queued.fadeTime >= layerRemaining;
        }
        if (!due)
        {
            ++i;
            continue;
        }
        m_Queued.erase(m_Queued.begin() + ptrdiff_t(i));
        CrossFade(*queued.state, queued.fadeTime, queued.playMode, false);
        needsSampling = true;
        computed = allComputed = false;
    }
}

void Animation::UpdateAnimation(double time) { UpdateAnimationInternal(time); }

void Animation::UpdateAnimationInternal(double time)
{
    ++m_UpdateDepth;
    for (size_t i = 0; i < m_SyncLayers.size(); ++i)
        SyncLayerTime(m_SyncLayers[i]);

    AnimationState* stoppedOnStack[kActiveStateCapacity];
    std::vector<AnimationState*> stoppedOnHeap;
    size_t stoppedCount = 0;
    auto rememberStopped = [&](AnimationState* state) {
        if (stoppedCount < kActiveStateCapacity)
            stoppedOnStack[stoppedCount] = state;
        else
        {
            if (stoppedOnHeap.empty())
                stoppedOnHeap.assign(stoppedOnStack, stoppedOnStack + kActiveStateCapacity);
            stoppedOnHeap.push_back(state);
        }
        ++stoppedCount;
    };

    bool needsSampling = false;
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        if (state->GetEnabled() && state->UpdateAnimationState(time, *this) && !state->ShouldCleanup())
            rememberStopped(state);
        // A handler may have removed this state (it then waits in the pending list) or others before it.
        auto position = std::find(m_States.begin(), m_States.end(), state);
        if (position == m_States.end())
            continue;
        i = size_t(position - m_States.begin());
        if (state->IsActive())
            needsSampling = true;
        m_DirtyMask |= state->GetDirtyMask();
        state->ClearDirtyMask();
        if (state->ShouldCleanup())
        {
            DeleteState(i);
            continue;
        }
        ++i;
    }

    UpdateQueuedAnimations(needsSampling);

    // Handlers may have changed clips or states after their turn: gather their marks again before sampling.
    for (AnimationState* state : m_States)
    {
        m_DirtyMask |= state->GetDirtyMask();
        state->ClearDirtyMask();
    }

    if (stoppedCount > 0)
    {
        // The states still there and still stopped are moved to the front of the list and revived.
        AnimationState** stopped = stoppedCount > kActiveStateCapacity ? stoppedOnHeap.data() : stoppedOnStack;
        size_t revivedCount = 0;
        for (size_t i = 0; i < stoppedCount; ++i)
        {
            AnimationState* state = stopped[i];
            if (std::find(m_States.begin(), m_States.end(), state) != m_States.end() && !state->GetEnabled())
            {
                state->SetupUnstoppedState();
                stopped[revivedCount++] = state;
            }
        }
        SampleInternal();
        for (size_t i = 0; i < revivedCount; ++i)
            stopped[i]->CleanupUnstoppedState();
    }
    else if (needsSampling)
        SampleInternal();

    if (--m_UpdateDepth == 0)
        DeleteMarkedStates();
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager == nullptr || !m_ManagerNode.IsInList())
        return;
    if (animatePhysics)
        manager->AddFixed(m_ManagerNode);
    else
        manager->AddDynamic(m_ManagerNode);
}

void Animation::AddToManager()
{
    m_ManagerNode.RemoveFromList();
    AnimationManager* manager = GetAnimationManagerPtr();
    if (manager == nullptr)
        return;
    Nerin::GameObject* go = GetGameObjectPtr();
    if (IsWorldPlaying())
    {
        if (GetEnabled() && (m_Visible || m_CullingType == kCulling_AlwaysAnimate) && go != nullptr && go->IsActive() && !m_States.empty())
        {
            if (m_AnimatePhysics)
                manager->AddFixed(m_ManagerNode);
            else
                manager->AddDynamic(m_ManagerNode);
        }
    }
    else if (go != nullptr && go->IsActive())
        manager->AddDynamic(m_ManagerNode);
}

void Animation::RemoveFromManager() { m_ManagerNode.RemoveFromList(); }

void Animation::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    if (int(operation) == 1)
        return;
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queued.clear();
    if (!m_BoundCurves.empty())
    {
        m_BoundCurves.clear();
        m_BoundMaterials.clear();
        m_DirtyMask |= kRebindDirtyMask;
    }
}

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ClearContainedRenderers();
    UnlinkFromScene();
    if (m_CullingType == kCulling_BasedOnRenderers && !m_States.empty())
        RecomputeContainedRenderers();
    if (m_CullingType == kCulling_BasedOnClipBounds)
        RecalculateBounds();
    if (m_CullingType == kCulling_BasedOnClipBounds || m_CullingType == kCulling_BasedOnUserBounds)
        LinkIntoScene();
    Nerin::GameObject* go = GetGameObjectPtr();
    if (m_PlayAutomatically && (int(mode) & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) != 0
        && go != nullptr && go->IsActive() && IsWorldPlaying())
        Play(kStopAll);
}
