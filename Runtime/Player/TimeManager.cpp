#include "Runtime/Player/TimeManager.h"

#include <cmath>
#include <ctime>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Frame-clock deltas below this count as no time at all.
const float kMinimumDeltaTime = 0.00001F;
// The first frame after a pause or level load advances by this much (times the time scale).
const float kPauseResumeDeltaTime = 0.02F;
const float kMinimumFixedStep = 0.0001F;
const float kMaximumFixedStep = 10.0F;
const float kMaximumTimeScale = 100.0F;
// Sync gives up when the clock has not moved over this many readings.
const int kStalledClockReadings = 1000;

class MonotonicClock : public RealtimeClock
{
public:
    MonotonicClock() : m_Start(Now()) {}
    double GetTimeSinceStartup() override { return Now() - m_Start; }
    void Sleep(double seconds) override { Thread::Sleep(seconds); }

private:
    static double Now()
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
    }
    double m_Start;
};

RealtimeClock* s_Clock = nullptr;

double RealTime() { return GetTimeManagerRealtimeClock().GetTimeSinceStartup(); }

float InverseOrOne(float deltaTime) { return deltaTime > kMinimumDeltaTime ? 1.0F / deltaTime : 1.0F; }
}

void SetTimeManagerRealtimeClock(RealtimeClock* clock) { s_Clock = clock; }

RealtimeClock& GetTimeManagerRealtimeClock()
{
    static MonotonicClock s_Monotonic;
    return s_Clock ? *s_Clock : s_Monotonic;
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_FirstFrameAfterReset(true)
    , m_FirstFrameAfterPause(true)
    , m_FirstFixedFrameAfterReset(true)
    , m_FrameCount(0)
    , m_RenderFrameCount(0)
    , m_CaptureFramerate(0)
    , m_ZeroTime(0.0)
    , m_RealZeroTime(0.0)
    , m_LevelLoadOffset(0.0)
    , m_RealtimeStartOfFrame(0.0)
    , m_UseFixedTimeStep(false)
    , m_TimeScale(1.0F)
    , m_MaximumTimestep(1.0F / 3.0F)
    , m_LastSyncEnd(0.0)
{
    m_FixedTime.deltaTime = 0.02F;
    m_FixedTime.smoothDeltaTime = 0.0F;
    ResetTime();
}

TimeManager::~TimeManager() {}

void TimeManager::ResetTime()
{
    bool playing = IsWorldPlaying();
    m_DynamicTime = TimeHolder();
    m_DynamicTime.deltaTime = playing ? 0.02F : 0.0F;
    m_DynamicTime.invDeltaTime = playing ? 50.0F : 0.0F;

    m_FixedTime.currentTime = 0.0;
    m_FixedTime.lastTime = 0.0;
    m_FixedTime.invDeltaTime = 1.0F / m_FixedTime.deltaTime;

    m_ActiveTime = m_DynamicTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
    m_FirstFixedFrameAfterReset = true;
    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_ZeroTime = RealTime();
    m_RealZeroTime = m_ZeroTime;
    m_LevelLoadOffset = 0.0;
    m_CaptureFramerate = 0;
    m_RealtimeStartOfFrame = 0.0;
}

void TimeManager::AdvanceDynamicTimeTo(double newTime)
{
    TimeHolder& clock = m_DynamicTime;
    clock.lastTime = clock.currentTime;
    clock.currentTime = newTime;
    clock.deltaTime = float(clock.currentTime - clock.lastTime);
    clock.invDeltaTime = InverseOrOne(clock.deltaTime);

    clock.smoothingWeight = clock.smoothingWeight * 0.8F + 0.2F;
    float k = 0.2F / clock.smoothingWeight;
    clock.smoothDeltaTime = (1.0F - k) * clock.smoothDeltaTime + k * clock.deltaTime;

    m_ActiveTime = clock;
    m_ZeroTime = RealTime() - clock.currentTime;
}

void TimeManager::Update()
{
    m_FrameCount++;
    m_RenderFrameCount++;

    if (m_CaptureFramerate > 0)
    {
        float delta = (1.0F / float(m_CaptureFramerate)) * m_TimeScale;
        AdvanceDynamicTimeTo(m_DynamicTime.currentTime + double(delta));
        return;
    }

    if (m_FirstFrameAfterReset)
    {
        m_FirstFrameAfterReset = false;
        return;
    }

    if (m_FirstFrameAfterPause)
    {
        m_FirstFrameAfterPause = false;
        AdvanceDynamicTimeTo(m_DynamicTime.currentTime + double(m_TimeScale * kPauseResumeDeltaTime));
        m_DynamicTime.smoothingWeight = 0.0F;
        m_ActiveTime.smoothingWeight = 0.0F;
        return;
    }

    double realTime = RealTime() - m_ZeroTime;
    m_RealtimeStartOfFrame = realTime;
    double realDelta = realTime - m_DynamicTime.currentTime;
    if (realDelta > double(m_MaximumTimestep))
        AdvanceDynamicTimeTo(m_DynamicTime.currentTime + double(m_MaximumTimestep * m_TimeScale));
    else if (realDelta < double(kMinimumDeltaTime))
        AdvanceDynamicTimeTo(m_DynamicTime.currentTime + double(m_TimeScale * kMinimumDeltaTime));
    else if (std::fabs(m_TimeScale - 1.0F) < 0.000001F)
        AdvanceDynamicTimeTo(realTime);
    else
        AdvanceDynamicTimeTo(m_DynamicTime.currentTime + double(m_TimeScale) * realDelta);
}

void TimeManager::WaitForSmallestStep()
{
    if (m_CaptureFramerate > 0 || m_FirstFrameAfterReset || m_FirstFrameAfterPause)
        return;
    // Update takes at least the smallest step whatever the real delta, and counts real time from there
    // on: an empty level in batch mode, at a few microseconds a frame, would otherwise play its game
    // time two or three times as fast as real time.
    RealtimeClock& clock = GetTimeManagerRealtimeClock();
    double now = clock.GetTimeSinceStartup();
    int unchanged = 0;
    while (now - m_ZeroTime - m_DynamicTime.currentTime < double(kMinimumDeltaTime))
    {
        const double next = clock.GetTimeSinceStartup();
        if (next != now)
            unchanged = 0;
        else if (++unchanged >= kStalledClockReadings)
            return;
        now = next;
    }
}

bool TimeManager::StepFixedTime()
{
    double next = m_FixedTime.currentTime + double(m_FixedTime.deltaTime);
    if (next > m_DynamicTime.currentTime && !m_FirstFixedFrameAfterReset)
    {
        m_ActiveTime = m_DynamicTime;
        m_UseFixedTimeStep = false;
        return false;
    }

    m_FixedTime.lastTime = m_FixedTime.currentTime;
    // The first fixed frame after a reset runs at the reset time.
    if (m_FirstFixedFrameAfterReset)
        next = m_FixedTime.currentTime;
    m_FixedTime.currentTime = next;

    m_ActiveTime.currentTime = next;
    m_ActiveTime.lastTime = m_FixedTime.lastTime;
    m_ActiveTime.deltaTime = m_FixedTime.deltaTime;
    m_ActiveTime.smoothDeltaTime = m_FixedTime.smoothDeltaTime;
    m_ActiveTime.smoothingWeight = m_FixedTime.smoothingWeight;
    m_ActiveTime.invDeltaTime = m_FixedTime.invDeltaTime;
    m_UseFixedTimeStep = true;
    m_FirstFixedFrameAfterReset = false;
    return true;
}

void TimeManager::Sync(float targetFrameRate)
{
    RealtimeClock& clock = GetTimeManagerRealtimeClock();
    double now = clock.GetTimeSinceStartup();
    // Times are compared as doubles: as floats, two instants a millisecond apart read as equal after a
    // few hours of play and pacing would stop.
    // A rate that is not a positive number (NaN included) does not pace.
    if (!(targetFrameRate > 0.0F) || std::fabs(now - m_LastSyncEnd) < 0.000001)
    {
        m_LastSyncEnd = clock.GetTimeSinceStartup();
        return;
    }

    double frame = 1.0 / double(targetFrameRate) - 0.0001;
    if (now - m_LastSyncEnd >= frame)
    {
        m_LastSyncEnd = clock.GetTimeSinceStartup();
        return;
    }

    clock.Sleep(frame - (now - m_LastSyncEnd));

    double reference = clock.GetTimeSinceStartup();
    int readings = 0;
    for (;;)
    {
        now = clock.GetTimeSinceStartup();
        if (now - m_LastSyncEnd >= frame)
            break;
        if (++readings == kStalledClockReadings)
        {
            if (now == reference)
            {
                m_LastSyncEnd = clock.GetTimeSinceStartup();
                return;
            }
            reference = now;
            readings = 0;
        }
    }
    // Frame starts stay on a regular grid.
    m_LastSyncEnd += frame;
}

void TimeManager::DidFinishLoadingLevel()
{
    m_LevelLoadOffset = -m_DynamicTime.currentTime;
    m_FirstFrameAfterReset = true;
    m_FirstFrameAfterPause = true;
}

void TimeManager::SetPause(bool) { m_FirstFrameAfterPause = true; }

void TimeManager::SetTime(double time)
{
    AdvanceDynamicTimeTo(time);
    m_ZeroTime = RealTime() - m_DynamicTime.currentTime;
}

void TimeManager::SetTimeScale(float scale)
{
    if (scale >= 0.0F && scale <= kMaximumTimeScale)
        m_TimeScale = scale;
    else
        ErrorString("Time.timeScale is out of range. Needs to be between 0 and 100.");
}

void TimeManager::SetFixedDeltaTime(float step)
{
    step = std::fmin(std::fmax(step, kMinimumFixedStep), kMaximumFixedStep);
    m_FixedTime.deltaTime = step;
    m_FixedTime.smoothDeltaTime = step;
    m_FixedTime.invDeltaTime = 1.0F / step;
    m_MaximumTimestep = std::fmax(m_MaximumTimestep, step);
}

void TimeManager::SetMaximumDeltaTime(float maximum) { m_MaximumTimestep = std::fmax(maximum, m_FixedTime.deltaTime); }

void TimeManager::SetDeltaTimeHack(float deltaTime)
{
    m_ActiveTime.deltaTime = std::fmax(deltaTime, kMinimumDeltaTime);
    m_ActiveTime.invDeltaTime = InverseOrOne(m_ActiveTime.deltaTime);
}

double TimeManager::GetRealtime() const { return RealTime() - m_RealZeroTime; }

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_FixedTime.deltaTime = std::fmin(std::fmax(m_FixedTime.deltaTime, kMinimumFixedStep), kMaximumFixedStep);
    m_MaximumTimestep = std::fmax(m_MaximumTimestep, m_FixedTime.deltaTime);
    // Damaged data must not stop or reverse time for good: a NaN scale reads as 1, others are clamped.
    if (std::isnan(m_TimeScale))
        m_TimeScale = 1.0F;
    m_TimeScale = std::fmin(std::fmax(m_TimeScale, 0.0F), kMaximumTimeScale);
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    m_FixedTime.invDeltaTime = 1.0F / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

float TimeManager::CalcInvDeltaTime(float deltaTime) { return deltaTime > kMinimumDeltaTime ? 1.0F / deltaTime : 0.0F; }

TimeManager& GetTimeManager() { return *static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager)); }
TimeManager* GetTimeManagerPtr() { return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager)); }

NERIN_IMPLEMENT_CLASS(TimeManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

namespace
{
class TimeManagerDelayedCallClock : public IDelayedCallClock
{
public:
    double GetCurTime() override
    {
        TimeManager* time = GetTimeManagerPtr();
        return time ? time->GetCurTime() : 0.0;
    }
    int GetFrameCount() override
    {
        TimeManager* time = GetTimeManagerPtr();
        return time ? time->GetFrameCount() : 0;
    }
};
}

IDelayedCallClock& GetTimeManagerDelayedCallClock()
{
    static TimeManagerDelayedCallClock s_Clock;
    return s_Clock;
}
