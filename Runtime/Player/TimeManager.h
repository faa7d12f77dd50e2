#pragma once
// TimeManager: every time value of the engine. Three clocks: the frame clock (advanced once per frame by
// Update from real time, capped by the maximum step and scaled by the time scale), the fixed-step clock
// (advanced by StepFixedTime in fixed steps until it catches up with the frame clock) and the active
// clock, a copy of whichever of the two is running now; "time" and "delta time" mean the active clock's
// values to everybody else. Sync paces frames against real time. All reads are plain field reads.
//
// Real time comes from a RealtimeClock: the monotonic clock and a thread sleep by default, a fake one in
// tests. Main thread only; other threads get copies of the values.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"

// Seconds since start-up and a sleep, as the time manager sees them.
class RealtimeClock
{
public:
    virtual ~RealtimeClock() {}
    virtual double GetTimeSinceStartup() = 0;
    virtual void Sleep(double seconds) = 0;
};

// Test seam: makes `clock` the real-time source of every time manager (borrowed until replaced); null
// restores the monotonic clock. The time, player-loop, movie and start-up tests move real time by exact
// amounts and count the sleeps of frame pacing, which the monotonic clock cannot do without timing them.
void SetTimeManagerRealtimeClock(RealtimeClock* clock);
RealtimeClock& GetTimeManagerRealtimeClock();

class TimeManager : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(TimeManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(TimeManager)
public:
    // One clock; all zero after construction.
    struct TimeHolder
    {
        double currentTime = 0.0;     // seconds
        double lastTime = 0.0;        // at the previous step
        float deltaTime = 0.0F;       // currentTime - lastTime
        float smoothDeltaTime = 0.0F;
        float smoothingWeight = 0.0F; // 0 after a reset, rising towards 1
        float invDeltaTime = 0.0F;
    };

    TimeManager(MemLabelId label, ObjectCreationMode mode);
    ~TimeManager() override;

    // Advances the frame clock; once per frame.
    virtual void Update();
    // Advances the fixed clock by one step and makes it active when a step is due (true); otherwise makes
    // the frame clock active (false).
    bool StepFixedTime();
    // Sleeps so that frames start at most `targetFrameRate` times per second; <= 0 does not pace.
    void Sync(float targetFrameRate);
    // Waits until the real time since the frame clock last moved reaches its smallest step (0.00001 s),
    // reading the clock, so that very short frames do not run game time ahead of real time; a clock that
    // does not move over 1000 readings ends the wait. Nothing to wait for in capture mode or after a
    // reset or pause.
    void WaitForSmallestStep();

    // All clocks back to 0; the next two updates keep the time, then advance by 0.02 x time scale.
    void ResetTime();
    // Marks the end of a level load: the loading time never shows in a delta.
    void DidFinishLoadingLevel();
    // The next update is a pause-resume update (the argument is not looked at).
    void SetPause(bool pause);
    // Sets the frame clock to `time` seconds, with one update's bookkeeping.
    void SetTime(double time);

    // 0..100 accepted; other values are refused with an error.
    void SetTimeScale(float scale);
    // Clamped to [0.0001, 10] s; raises the maximum step to at least the new step.
    void SetFixedDeltaTime(float step);
    // At least the fixed step.
    void SetMaximumDeltaTime(float maximum);
    // Overrides the active clock's delta (at least 0.00001 s) until the next update.
    void SetDeltaTimeHack(float deltaTime);
    // Real seconds since the last reset.
    double GetRealtime() const;

    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode awakeMode) override;

    // 1/dt for dt > 0.00001, else 0.
    static float CalcInvDeltaTime(float deltaTime);

    // The values scripts see.
    double GetCurTime() const { return m_ActiveTime.currentTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.currentTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.currentTime + m_LevelLoadOffset; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }
    bool IsUsingFixedTimeStep() const { return m_UseFixedTimeStep; }

    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }
    const TimeHolder& GetDynamicTimeHolder() const { return m_DynamicTime; }
    const TimeHolder& GetActiveTimeHolder() const { return m_ActiveTime; }
    double GetZeroTime() const { return m_ZeroTime; }
    double GetLastSyncEnd() const { return m_LastSyncEnd; }

private:
    // Sets the frame clock to `newTime`, smooths, copies it into the active clock and re-bases m_ZeroTime.
    void AdvanceDynamicTimeTo(double newTime);

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset;
    bool m_FirstFrameAfterPause;
    bool m_FirstFixedFrameAfterReset;
    int m_FrameCount;
    int m_RenderFrameCount;
    int m_CaptureFramerate;
    double m_ZeroTime;
    double m_RealZeroTime;
    double m_LevelLoadOffset;
    double m_RealtimeStartOfFrame;
    bool m_UseFixedTimeStep;
    float m_TimeScale;
    float m_MaximumTimestep;
    double m_LastSyncEnd;
};

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", TransferMetaFlags(2048));
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", TransferMetaFlags(2048));
    transfer.Transfer(m_TimeScale, "m_TimeScale", TransferMetaFlags(2048));
}

// The manager in context slot 7.
TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();

// The clock delayed calls are due by: the current time and frame count of the manager in slot 7 (0 while
// there is none). The engine installs it with SetDelayedCallClock at start-up.
class IDelayedCallClock;
IDelayedCallClock& GetTimeManagerDelayedCallClock();
void RegisterClass_TimeManager();
