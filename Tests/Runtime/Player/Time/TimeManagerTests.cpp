// The time manager driven by a fake real-time clock.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Tests/Runtime/Player/Settings/SettingsTestSupport.h"

namespace
{
// Real time that moves only when the test says so; a sleep advances it by exactly the requested time
// unless the clock is stalled.
class FakeClock : public RealtimeClock
{
public:
    double GetTimeSinceStartup() override { return m_Now; }
    void Sleep(double seconds) override
    {
        m_Sleeps.push_back(seconds);
        if (!m_Stalled && seconds > 0.0)
            m_Now += seconds;
    }
    double m_Now = 100.0;
    bool m_Stalled = false;
    std::vector<double> m_Sleeps;
};

class TimeManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeManagerRealtimeClock(&m_Clock);
        SetIsWorldPlaying(true);
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kObjectCreateDefault));
        ASSERT_NE(nullptr, m_Time);
    }
    void TearDown() override
    {
        DestroySingleObject(m_Time);
        SetTimeManagerRealtimeClock(nullptr);
    }
    // The two updates after a reset that do not follow real time.
    void SkipResetFrames()
    {
        m_Time->Update();
        m_Time->Update();
    }
    // One frame that took `seconds` of real time.
    void Frame(double seconds)
    {
        m_Clock.m_Now += seconds;
        m_Time->Update();
    }
    // Runs the fixed-step loop; returns the number of steps.
    int FixedSteps()
    {
        int steps = 0;
        while (m_Time->StepFixedTime())
            ++steps;
        return steps;
    }

    FakeClock m_Clock;
    TimeManager* m_Time = nullptr;
};

TEST_F(TimeManagerTest, FramesAfterResetKeepTimeThenAdvanceByPauseStepThenFollowRealTime)
{
    m_Time->SetTimeScale(2.0F);
    m_Time->ResetTime();
    m_Clock.m_Now += 1.0;
    m_Time->Update();
    EXPECT_EQ(0.0, m_Time->GetCurTime());
    m_Clock.m_Now += 1.0;
    m_Time->Update();
    EXPECT_EQ(double(2.0F * 0.02F), m_Time->GetCurTime());
    EXPECT_EQ(2, m_Time->GetFrameCount());
    EXPECT_EQ(2, m_Time->GetRenderFrameCount());
    // 0.1 s of real time at scale 2.
    Frame(0.1);
    EXPECT_NEAR(0.04 + 0.2, m_Time->GetCurTime(), 1e-9);
}

TEST_F(TimeManagerTest, HitchOfTwoSecondsAdvancesByTheMaximumStep)
{
    SkipResetFrames();
    double before = m_Time->GetCurTime();
    Frame(2.0);
    EXPECT_EQ(0.33333334F, m_Time->GetDeltaTime());
    EXPECT_NEAR(before + 1.0 / 3.0, m_Time->GetCurTime(), 1e-7);
    // The dropped real time does not come back in the next frame.
    Frame(0.01);
    EXPECT_NEAR(0.01, m_Time->GetDeltaTime(), 1e-6);
}

TEST_F(TimeManagerTest, TimeScaleOneTracksRealTimeExactly)
{
    SkipResetFrames();
    for (double seconds : {0.016, 0.02, 0.3, 0.001})
    {
        Frame(seconds);
        EXPECT_EQ(m_Clock.m_Now - m_Time->GetZeroTime(), m_Time->GetCurTime());
    }
}

TEST_F(TimeManagerTest, TimeScaleZeroStopsTimeAndFixedSteps)
{
    SkipResetFrames();
    FixedSteps();
    m_Time->SetTimeScale(0.0F);
    double frozen = m_Time->GetCurTime();
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.05);
        EXPECT_EQ(frozen, m_Time->GetCurTime());
        EXPECT_EQ(0, FixedSteps());
    }
}

TEST_F(TimeManagerTest, TinyRealDeltaAdvancesByTheMinimumStep)
{
    SkipResetFrames();
    double before = m_Time->GetCurTime();
    Frame(0.0);
    EXPECT_NEAR(before + 0.00001, m_Time->GetCurTime(), 1e-12);
}

TEST_F(TimeManagerTest, CaptureFramerateAdvancesByItsFrameTimesScale)
{
    SkipResetFrames();
    m_Time->SetTimeScale(2.0F);
    m_Time->SetCaptureFramerate(25);
    for (int i = 0; i < 3; ++i)
    {
        double before = m_Time->GetCurTime();
        Frame(i == 1 ? 5.0 : 0.001);
        EXPECT_EQ(0.08F, m_Time->GetDeltaTime());
        EXPECT_EQ(before + double(0.08F), m_Time->GetCurTime());
    }
}

TEST_F(TimeManagerTest, SmoothingFollowsTheWeightedAverageFromEachReset)
{
    SkipResetFrames();
    // The pause-resume frame leaves the weight at 0: the next delta is taken as it is.
    const struct
    {
        double realDelta;
        float smoothed;
    } kCases[] = {
        {0.1, 0.1F},
        {0.2, 0.155556F},  // weight 0.36
        {0.1, 0.132787F},  // weight 0.488
    };
    for (const auto& c : kCases)
    {
        Frame(c.realDelta);
        EXPECT_NEAR(c.smoothed, m_Time->GetSmoothDeltaTime(), 1e-5) << c.realDelta;
    }
    m_Time->SetPause(true);
    Frame(1.0);
    EXPECT_EQ(0.0F, m_Time->GetActiveTimeHolder().smoothingWeight);
    Frame(0.05);
    EXPECT_NEAR(0.05F, m_Time->GetSmoothDeltaTime(), 1e-6);
}

TEST_F(TimeManagerTest, FixedStepsCatchUpWithTheFrameClockWithoutOvertaking)
{
    m_Time->ResetTime();
    // The first fixed frame after a reset runs at time 0.
    EXPECT_TRUE(m_Time->StepFixedTime());
    EXPECT_EQ(0.0, m_Time->GetFixedTime());
    EXPECT_FALSE(m_Time->StepFixedTime());
    SkipResetFrames();  // frame clock at 0.02
    Frame(0.05);        // and at 0.07
    ASSERT_TRUE(m_Time->StepFixedTime());
    EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
    EXPECT_EQ(0.02F, m_Time->GetDeltaTime());
    EXPECT_NEAR(0.02, m_Time->GetCurTime(), 1e-7);
    EXPECT_EQ(2, FixedSteps());
    EXPECT_NEAR(0.06, m_Time->GetFixedTime(), 1e-7);
    EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
    EXPECT_EQ(m_Time->GetDynamicTimeHolder().currentTime, m_Time->GetCurTime());
}

TEST_F(TimeManagerTest, LevelLoadTimeNeverShowsInADelta)
{
    SkipResetFrames();
    Frame(0.5);
    m_Time->DidFinishLoadingLevel();
    double atLoad = m_Time->GetCurTime();
    EXPECT_EQ(0.0, m_Time->GetTimeSinceLevelLoad());
    Frame(3.0);
    EXPECT_EQ(atLoad, m_Time->GetCurTime());
    Frame(3.0);
    EXPECT_NEAR(atLoad + 0.02, m_Time->GetCurTime(), 1e-7);
    EXPECT_NEAR(0.02, m_Time->GetTimeSinceLevelLoad(), 1e-7);
}

TEST_F(TimeManagerTest, SettersClampOrRefuseOutOfRangeValues)
{
    m_Time->SetFixedDeltaTime(0.0F);
    EXPECT_EQ(0.0001F, m_Time->GetFixedDeltaTime());
    m_Time->SetFixedDeltaTime(50.0F);
    EXPECT_EQ(10.0F, m_Time->GetFixedDeltaTime());
    EXPECT_EQ(10.0F, m_Time->GetMaximumDeltaTime());
    EXPECT_EQ(0.1F, m_Time->GetFixedTimeHolder().invDeltaTime);

    m_Time->SetFixedDeltaTime(0.02F);
    m_Time->SetMaximumDeltaTime(0.001F);
    EXPECT_EQ(0.02F, m_Time->GetMaximumDeltaTime());

    const struct
    {
        float scale;
        bool accepted;
    } kScales[] = {{100.0F, true}, {0.0F, true}, {100.5F, false}, {-0.1F, false}, {NAN, false}};
    for (const auto& c : kScales)
    {
        m_Time->SetTimeScale(0.5F);
        LogCapture log;
        m_Time->SetTimeScale(c.scale);
        EXPECT_EQ(c.accepted ? c.scale : 0.5F, m_Time->GetTimeScale()) << c.scale;
        EXPECT_EQ(c.accepted ? 0 : 1, log.Count("Time.timeScale is out of range. Needs to be between 0 and 100.")) << c.scale;
    }
}

TEST_F(TimeManagerTest, InverseDeltasAndTheDeltaOverride)
{
    EXPECT_EQ(0.0F, TimeManager::CalcInvDeltaTime(0.0F));
    EXPECT_EQ(4.0F, TimeManager::CalcInvDeltaTime(0.25F));
    m_Time->SetDeltaTimeHack(0.0F);
    EXPECT_EQ(0.00001F, m_Time->GetDeltaTime());
    EXPECT_EQ(1.0F, m_Time->GetInvDeltaTime());
    m_Time->SetDeltaTimeHack(0.5F);
    EXPECT_EQ(2.0F, m_Time->GetInvDeltaTime());
}

TEST_F(TimeManagerTest, SetTimeMovesTheFrameClockAndItsZero)
{
    SkipResetFrames();
    m_Time->SetTime(7.5);
    EXPECT_EQ(7.5, m_Time->GetCurTime());
    EXPECT_EQ(m_Clock.m_Now - 7.5, m_Time->GetZeroTime());
    EXPECT_NEAR(7.5 - 0.02, m_Time->GetDeltaTime(), 1e-6);
}

TEST_F(TimeManagerTest, ResetOutsidePlayModeLeavesTheFrameDeltaAtZero)
{
    SetIsWorldPlaying(false);
    m_Time->ResetTime();
    EXPECT_EQ(0.0F, m_Time->GetDeltaTime());
    EXPECT_EQ(0.0F, m_Time->GetInvDeltaTime());
    SetIsWorldPlaying(true);
    m_Time->ResetTime();
    EXPECT_EQ(0.02F, m_Time->GetDeltaTime());
    EXPECT_EQ(50.0F, m_Time->GetInvDeltaTime());
    m_Clock.m_Now += 4.0;
    EXPECT_EQ(4.0, m_Time->GetRealtime());
}

TEST_F(TimeManagerTest, SyncSleepsTheRestOfTheFrameAndKeepsTheGrid)
{
    const double frame = 1.0 / 60.0 - 0.0001;
    m_Time->Sync(60.0F);
    EXPECT_TRUE(m_Clock.m_Sleeps.empty());
    double gridStart = m_Time->GetLastSyncEnd();
    EXPECT_EQ(m_Clock.m_Now, gridStart);

    m_Clock.m_Now += 0.005;
    m_Time->Sync(60.0F);
    ASSERT_EQ(1u, m_Clock.m_Sleeps.size());
    EXPECT_NEAR(0.0116, m_Clock.m_Sleeps[0], 0.0001);
    EXPECT_EQ(gridStart + frame, m_Time->GetLastSyncEnd());

    // Late: returns at once and restarts the grid now.
    m_Clock.m_Now += 0.05;
    m_Time->Sync(60.0F);
    EXPECT_EQ(1u, m_Clock.m_Sleeps.size());
    EXPECT_EQ(m_Clock.m_Now, m_Time->GetLastSyncEnd());

    m_Time->Sync(0.0F);
    EXPECT_EQ(1u, m_Clock.m_Sleeps.size());
}

TEST_F(TimeManagerTest, SyncStillPacesAfterHoursOfPlay)
{
    // Five hours in, two instants half a millisecond apart are the same single-precision value.
    m_Clock.m_Now = 5.0 * 3600.0;
    m_Time->Sync(60.0F);
    m_Clock.m_Now += 0.0005;
    ASSERT_EQ(float(m_Clock.m_Now), float(m_Time->GetLastSyncEnd()));
    m_Time->Sync(60.0F);
    ASSERT_EQ(1u, m_Clock.m_Sleeps.size());
    EXPECT_NEAR(1.0 / 60.0 - 0.0001 - 0.0005, m_Clock.m_Sleeps[0], 1e-9);
}

TEST_F(TimeManagerTest, SyncGivesUpOnAStalledClock)
{
    m_Time->Sync(30.0F);
    m_Clock.m_Now += 0.001;
    m_Clock.m_Stalled = true;
    m_Time->Sync(30.0F);
    EXPECT_EQ(1u, m_Clock.m_Sleeps.size());
    EXPECT_EQ(m_Clock.m_Now, m_Time->GetLastSyncEnd());
}

// Moves forward on every reading, as a real clock does, for a bounded number of readings (so that a
// pacing loop that never ends is caught by the stall check instead of hanging the test).
class RunningClock : public FakeClock
{
public:
    double GetTimeSinceStartup() override
    {
        if (m_Readings < 100000)
        {
            ++m_Readings;
            m_Now += 0.001;
        }
        return m_Now;
    }
    int m_Readings = 0;
};

TEST_F(TimeManagerTest, SyncDoesNotPaceWithoutAPositiveRate)
{
    RunningClock clock;
    SetTimeManagerRealtimeClock(&clock);
    m_Time->Sync(60.0F);
    for (float rate : {NAN, 0.0F, -30.0F})
    {
        m_Time->Sync(rate);
        EXPECT_TRUE(clock.m_Sleeps.empty()) << rate;
    }
    SetTimeManagerRealtimeClock(&m_Clock);
}

TEST_F(TimeManagerTest, StoredLayoutIsThreeFloats)
{
    m_Time->SetFixedDeltaTime(0.05F);
    m_Time->SetMaximumDeltaTime(0.25F);
    m_Time->SetTimeScale(2.0F);
    Bytes expected;
    expected.U32(0x3D4CCCCD).U32(0x3E800000).U32(0x40000000);
    EXPECT_EQ(expected.data(), StreamWrite(*m_Time));

    TypeTree tree;
    GenerateTypeTree(*m_Time, tree, kNoTransferInstructionFlags);
    EXPECT_EQ("TimeManager", std::string(tree.m_Type.c_str()));
    const char* kNames[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale"};
    ASSERT_EQ(3u, tree.m_Children.size());
    int i = 0;
    for (const TypeTree& field : tree.m_Children)
    {
        EXPECT_EQ(kNames[i++], std::string(field.m_Name.c_str()));
        EXPECT_EQ("float", std::string(field.m_Type.c_str()));
        EXPECT_EQ(4, field.m_ByteSize);
        EXPECT_EQ(2048u, field.m_MetaFlag);
    }
}

TEST_F(TimeManagerTest, DamagedTimeScaleIsBroughtIntoRange)
{
    const struct
    {
        float stored, checked;
    } kCases[] = {{NAN, 1.0F}, {-3.0F, 0.0F}, {1e30F, 100.0F}, {0.25F, 0.25F}};
    for (const auto& c : kCases)
    {
        Bytes stored;
        stored.F32(0.02F).F32(0.1F).F32(c.stored);
        ASSERT_TRUE(StreamRead(*m_Time, stored, false));
        m_Time->CheckConsistency();
        EXPECT_EQ(c.checked, m_Time->GetTimeScale()) << c.stored;
    }
}

TEST_F(TimeManagerTest, ReadsBothByteOrdersAndChecksTheStoredStep)
{
    for (bool swapped : {false, true})
    {
        Bytes stored(swapped);
        stored.F32(0.0F).F32(0.00001F).F32(0.5F);
        ASSERT_TRUE(StreamRead(*m_Time, stored, swapped));
        m_Time->CheckConsistency();
        m_Time->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(0.0001F, m_Time->GetFixedDeltaTime()) << swapped;
        EXPECT_EQ(0.0001F, m_Time->GetMaximumDeltaTime());
        EXPECT_EQ(0.5F, m_Time->GetTimeScale());
        EXPECT_EQ(0.0001F, m_Time->GetFixedTimeHolder().smoothDeltaTime);
        EXPECT_EQ(1.0F / 0.0001F, m_Time->GetFixedTimeHolder().invDeltaTime);
    }
}

// Stored data of a time manager that only knew its time scale and step.
struct OldTimeManagerLayout
{
    float m_TimeScale = 0.0F;
    float fixedTimestep = 0.0F;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_TimeScale, "m_TimeScale");
        transfer.Transfer(fixedTimestep, "Fixed Timestep");
    }
};

TEST_F(TimeManagerTest, TolerantReadLeavesAMissingFieldAlone)
{
    OldTimeManagerLayout layout;
    TypeTree stored = BuildStoredTree(layout, "TimeManager");
    Bytes bytes;
    bytes.F32(3.0F).F32(0.04F);
    m_Time->SetMaximumDeltaTime(0.5F);
    ASSERT_TRUE(SafeReadWithTree(*m_Time, stored, bytes));
    EXPECT_EQ(3.0F, m_Time->GetTimeScale());
    EXPECT_EQ(0.04F, m_Time->GetFixedDeltaTime());
    EXPECT_EQ(0.5F, m_Time->GetMaximumDeltaTime());
}
}

// Real time that moves a microsecond on every reading: a frame loop that reads the clock once a frame
// turns a hundred thousand times in a tenth of a second.
class MicrosecondClock : public FakeClock
{
public:
    double GetTimeSinceStartup() override { return m_Now += 0.000001; }
};

// However short the frames, game time keeps to real time: each frame waits until the clock's smallest
// step has passed instead of gaining the difference. A clock that stands still ends the wait.
TEST_F(TimeManagerTest, FramesShorterThanTheSmallestStepWaitItOut)
{
    MicrosecondClock clock;
    SetTimeManagerRealtimeClock(&clock);
    m_Time->ResetTime();
    SkipResetFrames();
    const double gameStart = m_Time->GetCurTime(), realStart = clock.m_Now;
    for (int frame = 0; frame < 1000; ++frame)
    {
        m_Time->WaitForSmallestStep();
        m_Time->Update();
    }
    const double game = m_Time->GetCurTime() - gameStart, real = clock.m_Now - realStart;
    EXPECT_GE(game, 1000 * 0.00001 - 1e-9);
    EXPECT_LE(game, real) << "real " << real;
    SetTimeManagerRealtimeClock(&m_Clock);

    m_Time->WaitForSmallestStep();
    Frame(0.0);
    SUCCEED() << "a still clock ends the wait";
}

// A fixed step that ends exactly on the frame clock's time is taken in that frame, not the next one
// (quarter-second steps and frame times are exact in binary).
TEST_F(TimeManagerTest, AFixedStepEndingExactlyOnTheFrameClockIsTakenInThatFrame)
{
    m_Time->SetFixedDeltaTime(0.25F);
    m_Time->ResetTime();
    ASSERT_TRUE(m_Time->StepFixedTime()); // the first fixed frame after a reset, at 0
    struct Frame { double time; int steps; double fixedTime; };
    const Frame frames[] = {
        {0.5, 2, 0.5},    // 0.25 and 0.5, the last exactly on the frame
        {0.74, 0, 0.5},
        {0.75, 1, 0.75},
        {1.0, 1, 1.0},
        {1.625, 2, 1.5},
    };
    for (const Frame& f : frames)
    {
        m_Time->SetTime(f.time);
        EXPECT_EQ(f.steps, FixedSteps()) << f.time;
        EXPECT_EQ(f.fixedTime, m_Time->GetFixedTime()) << f.time;
    }
}

// Under a time scale a hitch advances game time by the maximum step times the scale.
TEST_F(TimeManagerTest, AHitchUnderATimeScaleAdvancesByTheMaximumStepTimesTheScale)
{
    for (const float scale : {2.0F, 0.5F})
    {
        SCOPED_TRACE(scale);
        m_Time->SetTimeScale(scale);
        SkipResetFrames();
        Frame(0.05);
        const double before = m_Time->GetCurTime();
        Frame(2.0);
        EXPECT_NEAR(before + double(0.33333334F * scale), m_Time->GetCurTime(), 1e-6);
        m_Time->ResetTime();
    }
}
