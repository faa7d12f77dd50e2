#include "Runtime/Animation/AnimationState.h"

#include <cmath>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEventFiring.h"
#include "Runtime/Animation/AnimationWrapTime.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Interfaces/IScriptingObjectBinding.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

int SignOf(float value) { return value > 0.0F ? 1 : (value < 0.0F ? -1 : 0); }

// How many of the events before `index` were there when the sweep stamped `sweepStamp` began.
int OrdinalAmongOlder(const AnimationClip::Events& events, int index, uint64_t sweepStamp)
{
    int ordinal = 0;
    for (int i = 0; i < index; ++i)
        ordinal += events[i].addedStamp <= sweepStamp ? 1 : 0;
    return ordinal;
}

// The index of the event the sweep began with at that ordinal. Added events keep the order of the older
// ones, so this is the event the sweep fired; when it is gone, an index past the end of the sweep.
int IndexOfOlder(const AnimationClip::Events& events, int ordinal, uint64_t sweepStamp, bool forward)
{
    int seen = 0;
    for (int i = 0; i < int(events.size()); ++i)
    {
        if (events[i].addedStamp > sweepStamp)
            continue;
        if (seen == ordinal)
            return i;
        ++seen;
    }
    return forward ? int(events.size()) : -1;
}

bool StopsByItself(int wrapMode) { return wrapMode == kWrapModeDefault || wrapMode == kWrapModeOnce; }
}  // namespace

double GetAnimationGlobalTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

AnimationState::AnimationState()
    : m_ScriptHandle(0), m_Curves(nullptr), m_CurveCount(0), m_Weight(0.0F), m_WrappedTime(0.0F), m_Time(0.0),
      m_LastGlobalTime(0.0), m_Layer(0), m_Speed(1.0F), m_SyncedSpeed(1.0F), m_StopTime(kInfinity), m_FadeOutLength(0.0F),
      m_TargetWeight(0.0F), m_Fading(false), m_Enabled(false), m_StopWhenFaded(false), m_AutoCleanup(false),
      m_OwnsCurves(false), m_FadingOut(false), m_ShouldCleanup(false), m_HasEvents(false), m_IsClone(false),
      m_EventPosition(kEventResync), m_EventIndex(-1), m_DirtyMask(0), m_WrapMode(0), m_BlendMode(kBlend),
      m_WeightDelta(0.0F), m_SavedWrappedTime(0.0F), m_SavedWeight(0.0F), m_Range(0.0F, 1.0F), m_Clip(nullptr), m_ClipNode(this)
{
}

AnimationState::~AnimationState()
{
    // A script that kept the state's managed object finds it out of scope.
    if (m_ScriptHandle != 0)
    {
        if (MonoObject* wrapper = scripting_gchandle_get_target(m_ScriptHandle))
            if (MonoClassField* pointer = mono_class_get_field_from_name(mono_object_get_class(wrapper), "m_Ptr"))
            {
                void* none = nullptr;
                mono_field_set_value(wrapper, pointer, &none);
            }
        scripting_gchandle_free(m_ScriptHandle);
    }
    CleanupCurves();
    m_ClipNode.RemoveFromList();
}

void AnimationState::Init(const std::string& name, AnimationClip* clip, double globalTime, int wrapMode, bool isClone)
{
    m_Clip = clip;
    m_HasEvents = false;
    m_IsClone = isClone;
    if (clip != nullptr)
    {
        m_Range = clip->GetRange();
        m_ClipNode.RemoveFromList();
        clip->GetAnimationStates().push_back(m_ClipNode);
        m_Name = name;
        m_HasEvents = !clip->GetEvents().empty();
    }
    m_BlendMode = kBlend;
    m_Weight = 0.0F;
    m_FadeOutLength = 0.0F;
    m_EventIndex = -1;
    m_Time = 0.0;
    m_LastGlobalTime = globalTime;
    m_Layer = 0;
    m_Speed = m_SyncedSpeed = 1.0F;
    m_Fading = m_Enabled = m_StopWhenFaded = m_AutoCleanup = m_FadingOut = m_ShouldCleanup = false;
    m_EventPosition = kEventResync;
    m_WrapMode = wrapMode;
    m_WrappedTime = WrapTime(0.0F, m_Range, m_WrapMode);
    m_StopTime = StopsByItself(m_WrapMode) ? m_Range.second : kInfinity;
    m_DirtyMask = kRebindDirtyMask | kLayersDirtyMask;
}

void AnimationState::SetTime(float time)
{
    m_Time = time;
    m_WrappedTime = WrapTime(time, m_Range, m_WrapMode);
    m_EventPosition = kEventResync;
}

void AnimationState::SetupStopTime()
{
    if (StopsByItself(m_WrapMode))
        m_StopTime = m_Speed >= 0.0F ? m_Range.second : m_Range.first;
    else
        m_StopTime = m_Speed >= 0.0F ? kInfinity : -kInfinity;
}

void AnimationState::SetWrapMode(int mode)
{
    m_WrapMode = mode;
    m_WrappedTime = WrapTime(float(m_Time), m_Range, m_WrapMode);
    SetupStopTime();
}

float AnimationState::CycleNumber(double time) const
{
    const float length = m_Range.second - m_Range.first;
    if (!(length > 0.0F))
        return 0.0F;
    float quotient = float(time - m_Range.first) / length;
    if (quotient < 0.0F)
        quotient -= 1.0F;
    return std::trunc(quotient);
}

void AnimationState::SetSpeed(float speed)
{
    if (m_EventPosition == kEventPausedOnEvent)
    {
        if (speed != 0.0F)
        {
            int direction = speed > 0.0F ? 1 : -1;
            if (m_WrapMode == kWrapModePingPong && (int64_t(CycleNumber(m_Time)) & 1) != 0)
                direction = -direction;
            m_EventPosition = kEventIndexValid;
            m_EventIndex += direction;
        }
    }
    else if (SignOf(m_Speed) != SignOf(speed))
        m_EventPosition = kEventResync;
    m_Speed = m_SyncedSpeed = speed;
    SetupStopTime();
}

void AnimationState::SetEnabled(bool enabled)
{
    if (enabled && !m_Enabled)
        m_LastGlobalTime = GetAnimationGlobalTime();
    m_Enabled = enabled;
}

void AnimationState::Stop()
{
    if (m_Enabled && m_AutoCleanup)
        m_ShouldCleanup = true;
    m_Enabled = false;
    m_Time = 0.0;
    m_WrappedTime = WrapTime(0.0F, m_Range, m_WrapMode);
    m_Fading = false;
    m_StopWhenFaded = false;
    m_EventPosition = kEventResync;
}

void AnimationState::SetWeightTarget(float target, float length, bool stopWhenFaded)
{
    const float rate = double(length) > 0.001 ? (target - m_Weight) / length : (target - m_Weight) * 100000.0F;
    const bool fasterFadeContinues = m_Fading && std::fabs(m_TargetWeight - target) < 0.0001F && std::fabs(m_WeightDelta) > std::fabs(rate);
    if (!fasterFadeContinues)
        m_WeightDelta = rate;
    if (std::fabs(m_WeightDelta) < 0.0001F)
        m_WeightDelta = 100000.0F;
    m_TargetWeight = target;
    m_Fading = true;
    m_StopWhenFaded = stopWhenFaded;
    m_FadingOut = false;
}

void AnimationState::SetWeightTargetImmediate(float weight, bool stopWhenFaded)
{
    m_Weight = weight;
    m_Fading = false;
    m_FadingOut = false;
    m_StopWhenFaded = stopWhenFaded;
}

bool AnimationState::UpdateAnimationState(double globalTime, Animation& owner)
{
    const float deltaTime = float(globalTime - m_LastGlobalTime);
    m_LastGlobalTime = globalTime;
    const float step = m_SyncedSpeed * deltaTime;
    if (step != 0.0F)
    {
        const double newTime = m_Time + step;
        m_Time = newTime;
        const float oldWrapped = m_WrappedTime;
        const bool forward = m_SyncedSpeed >= 0.0F;
        const float b = m_Range.first;
        const float e = m_Range.second;
        const float length = e - b;
        const double lengthD = length;
        float wrapped = oldWrapped;
        // Repeats over the range in double precision; an empty range maps to its start.
        auto repeat = [&](double t) { return lengthD > 0.0 ? float((t - b) - lengthD * std::floor((t - b) / lengthD) + b) : b; };
        switch (m_WrapMode)
        {
        case kWrapModeDefault:
            wrapped = oldWrapped + step;
            if (m_HasEvents)
                FireEvents(deltaTime, wrapped, forward, owner, b, b, false);
            break;
        case kWrapModeOnce:
        case kWrapModeClampForever:
            wrapped = newTime < double(b) ? b : (newTime > double(e) ? e : float(newTime));
            if (m_HasEvents)
                FireEvents(deltaTime, float(newTime), forward, owner, b, b, false);
            break;
        case kWrapModeLoop:
        {
            const float unwrapped = oldWrapped + step;
            if (unwrapped >= e)
            {
                wrapped = repeat(newTime);
                const double offset = newTime - (wrapped - b) - length;
                if (!m_HasEvents)
                    break;
                if (FireEvents(deltaTime, e, forward, owner, b, offset, false))
                {
                    m_EventIndex = 0;
                    m_EventPosition = kEventIndexValid;
                    FireEvents(deltaTime, wrapped, forward, owner, b, offset + length, false);
                }
            }
            else if (unwrapped < b)
            {
                wrapped = repeat(newTime);
                const double offset = newTime + (e - wrapped);
                if (!m_HasEvents)
                    break;
                if (FireEvents(deltaTime, b, forward, owner, b, offset, false))
                {
                    m_EventIndex = m_Clip != nullptr ? int(m_Clip->GetEvents().size()) - 1 : -1;
                    m_EventPosition = kEventIndexValid;
                    FireEvents(deltaTime, wrapped, forward, owner, b, offset - length, false);
                }
            }
            else
            {
                wrapped = unwrapped;
                if (m_HasEvents)
                    FireEvents(deltaTime, unwrapped, forward, owner, b, newTime - (unwrapped - b), false);
            }
            break;
        }
        case kWrapModePingPong:
        {
            wrapped = WrapTime(float(newTime), m_Range, kWrapModePingPong);
            if (!m_HasEvents || !(length > 0.0F))
                break;
            const float oldCycle = CycleNumber(newTime - step);
            const float newCycle = CycleNumber(newTime);
            const bool newCycleOdd = (int64_t(newCycle) & 1) != 0;
            // Wrapped time rises with the state time in even cycles and falls in odd ones.
            const bool cycleForward = forward != newCycleOdd;
            if (oldCycle == newCycle)
            {
                FireEvents(deltaTime, wrapped, cycleForward, owner, wrapped, newTime, newCycleOdd);
                break;
            }
            // The moment the time crossed into the new cycle, and the slopes of the two cycles.
            const double bounceTime = double(b) + (forward ? double(newCycle) : double(newCycle) + 1.0) * lengthD;
            const bool oldCycleOdd = (int64_t(oldCycle) & 1) != 0;
            const int eventCount = m_Clip != nullptr ? int(m_Clip->GetEvents().size()) : 0;
            if (cycleForward)
            {
                if (FireEvents(deltaTime, b, false, owner, b, bounceTime, oldCycleOdd))
                {
                    m_EventIndex = eventCount > 0 && m_Clip->GetEvents()[0].time == b ? 1 : 0;
                    m_EventPosition = kEventIndexValid;
                    FireEvents(deltaTime, wrapped, true, owner, b, bounceTime, newCycleOdd);
                }
            }
            else
            {
                if (FireEvents(deltaTime, e, true, owner, e, bounceTime, oldCycleOdd))
                {
                    m_EventIndex = eventCount - 1;
                    if (eventCount > 0 && m_Clip->GetEvents()[eventCount - 1].time == e)
                        --m_EventIndex;
                    m_EventPosition = kEventIndexValid;
                    FireEvents(deltaTime, wrapped, false, owner, e, bounceTime, newCycleOdd);
                }
            }
            break;
        }
        default:
            ErrorString("Unknown wrapMode");
            wrapped = oldWrapped + step;
            break;
        }
        if (m_WrappedTime == oldWrapped)
            m_WrappedTime = wrapped;
    }
    return UpdateFading(deltaTime);
}

bool AnimationState::FireEvents(float, float target, bool forward, Animation& owner, float reference, double offset, bool negate)
{
    if (m_Clip == nullptr)
        return true;
    if (m_EventPosition == kEventResync)
    {
        const AnimationClip::Events& events = m_Clip->GetEvents();
        const int count = int(events.size());
        int found = -1;
        if (forward)
        {
            for (int i = 0; i < count && found < 0; ++i)
                if (events[i].time >= m_WrappedTime)
                    found = i;
        }
        else
        {
            for (int i = count - 1; i >= 0 && found < 0; --i)
                if (events[i].time <= m_WrappedTime)
                    found = i;
        }
        if (found >= 0)
        {
            m_EventIndex = found;
            m_EventPosition = kEventIndexValid;
        }
        else
        {
            m_EventIndex = forward ? count : -1;
            m_EventPosition = kEventNoneAhead;
        }
    }

    const int startSign = SignOf(m_SyncedSpeed);
    const int step = forward ? 1 : -1;
    // Events that handlers add while this sweep runs carry a later stamp: they are passed over here and
    // fire from the next sweep on, so a handler that adds an earlier event cannot refire itself.
    const uint64_t sweepStamp = m_Clip->GetAddedEventStamp();
    bool listGrew = false;
    for (;;)
    {
        // The clip (and its event list) is read again after every handler: a handler may add events or
        // destroy the clip.
        if (m_Clip == nullptr)
            return false;
        const AnimationClip::Events& events = m_Clip->GetEvents();
        if (m_EventIndex < 0 || m_EventIndex >= int(events.size()))
            return true;
        if (forward ? events[m_EventIndex].time > target : events[m_EventIndex].time < target)
            return true;
        if (events[m_EventIndex].addedStamp > sweepStamp)
        {
            m_EventIndex += step;
            continue;
        }

        // The handler gets its own copy, which adding events to the clip cannot move.
        AnimationEvent event = events[m_EventIndex];
        int firedIndex = m_EventIndex;
        const size_t countBefore = events.size();
        // The fired event's place among the events this sweep started with, to find it again when a
        // handler inserts events before it.
        const int ordinal = listGrew ? OrdinalAmongOlder(events, firedIndex, sweepStamp) : firedIndex;
        const float wrappedBefore = m_WrappedTime;
        FireEvent(event, *this, owner);
        if (m_Clip != nullptr && m_Clip->GetEvents().size() != countBefore)
        {
            listGrew = true;
            firedIndex = IndexOfOlder(m_Clip->GetEvents(), ordinal, sweepStamp, forward);
        }
        m_EventIndex = firedIndex + step;

        if (m_EventPosition == kEventResync)
        {
            if (SignOf(m_SyncedSpeed) != startSign && m_WrappedTime == wrappedBefore)
            {
                // The handler reversed or paused the playback at this event.
                const double difference = double(event.time) - double(reference);
                m_Time = offset + (negate ? -difference : difference);
                m_WrappedTime = event.time;
                if (m_SyncedSpeed == 0.0F)
                {
                    m_EventIndex = firedIndex;
                    m_EventPosition = kEventPausedOnEvent;
                }
                else
                {
                    m_EventIndex = firedIndex - step;
                    m_EventPosition = kEventIndexValid;
                }
            }
            return false;
        }
    }
}

void AnimationState::StopFromFade()
{
    m_SavedWrappedTime = m_WrappedTime;
    if (m_Enabled && m_AutoCleanup)
        m_ShouldCleanup = true;
    Stop();
}

bool AnimationState::UpdateBlendingWeight(float deltaTime, bool complete)
{
    if (!m_Fading)
        return false;
    m_Weight += deltaTime * m_WeightDelta;
    const bool reached = complete || (m_WeightDelta > 0.0F ? m_Weight > m_TargetWeight : m_Weight < m_TargetWeight);
    if (!reached)
        return false;
    m_Weight = m_TargetWeight;
    m_Fading = false;
    m_FadingOut = false;
    if (m_StopWhenFaded)
    {
        StopFromFade();
        return true;
    }
    return false;
}

bool AnimationState::UpdateFading(float deltaTime)
{
    if (!m_FadingOut && StopsByItself(m_WrapMode))
    {
        const double past = m_Speed >= 0.0F ? m_Time - (double(m_StopTime) - m_FadeOutLength) : (double(m_StopTime) + m_FadeOutLength) - m_Time;
        if (past > 0.0)
        {
            SetWeightTarget(0.0F, m_FadeOutLength, true);
            m_FadingOut = true;
            m_Weight += float(past) * m_WeightDelta;
            const bool crossed = m_WeightDelta > 0.0F ? m_Weight > 0.0F : m_Weight < 0.0F;
            if (m_FadeOutLength == 0.0F || crossed)
            {
                m_Weight = 0.0F;
                StopFromFade();
                return true;
            }
        }
    }
    return UpdateBlendingWeight(deltaTime, false);
}

void AnimationState::SetupUnstoppedState()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_SavedWeight = m_Weight;
    m_Weight = 0.0001001F;
    m_Enabled = true;
}

void AnimationState::CleanupUnstoppedState()
{
    std::swap(m_WrappedTime, m_SavedWrappedTime);
    m_Weight = m_SavedWeight;
    m_Enabled = false;
}

bool AnimationState::ShouldMixTransform(Transform& transform) const
{
    if (m_MixingTransforms.empty())
        return true;
    for (const auto& entry : m_MixingTransforms)
    {
        if (!entry.second)
        {
            if (entry.first == transform.GetInstanceID())
                return true;
            continue;
        }
        Transform* mixing = PPtr<Transform>(entry.first);
        if (mixing != nullptr && IsChildOrSameTransform(transform, *mixing))
            return true;
    }
    return false;
}

void AnimationState::AddMixingTransform(Transform& transform, bool recursive)
{
    m_MixingTransforms.insert(std::make_pair(transform.GetInstanceID(), recursive));
    m_DirtyMask |= kRebindDirtyMask;
}

void AnimationState::RemoveMixingTransform(Transform& transform)
{
    if (m_MixingTransforms.erase(transform.GetInstanceID()) == 0)
        ErrorString(Format("RemoveMixingTransform couldn't find transform '%s' in a list of mixing transforms. You can only remove "
                           "transforms that have been added through AddMixingTransform",
                           transform.GetName()));
    m_DirtyMask |= kRebindDirtyMask;
}

void AnimationState::AllocateCurves(size_t count)
{
    CleanupCurves();
    m_Curves = count > 0 ? static_cast<CurvePtr*>(NERIN_CALLOC(kMemAnimation, count, sizeof(CurvePtr))) : nullptr;
    m_CurveCount = count;
    m_OwnsCurves = true;
}

void AnimationState::CleanupCurves()
{
    if (m_OwnsCurves && m_Curves != nullptr)
        NERIN_FREE(kMemAnimation, m_Curves);
    m_Curves = nullptr;
    m_CurveCount = 0;
}

void AnimationState::SetClonedCurves(AnimationState& source)
{
    CleanupCurves();
    m_Curves = source.m_Curves;
    m_CurveCount = source.m_CurveCount;
    m_OwnsCurves = false;
}

void AnimationState::DidModifyAnimationClip(AnimationClip* clip, List<AnimationState>& states)
{
    for (ListNode<AnimationState>* node = states.begin(); node != states.end(); node = node->GetNext())
    {
        AnimationState& state = *node->GetData();
        if (clip != nullptr)
        {
            state.m_Range = clip->GetRange();
            state.m_HasEvents = !clip->GetEvents().empty();
        }
        else
        {
            state.m_Clip = nullptr;
            state.m_HasEvents = false;
        }
        state.m_DirtyMask |= kRebindDirtyMask;
    }
    if (clip == nullptr)
        states.clear();
}
