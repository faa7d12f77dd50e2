// The windowed player's frame timer on a clock the test moves: the rate it is armed at, when it fires,
// when it is re-armed, deactivation and the quit at the tick after the request.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <csignal>
#include <deque>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"
#include "PlatformDependent/LinuxPlayer/QuitSignals.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
    // Time passes only while the loop waits; queued events arrive at once.
    class FakeClock : public PlayerRunLoopClock
    {
    public:
        double GetSeconds() override { return now; }
        bool WaitEvent(double seconds, SDL_Event& event) override
        {
            if (!events.empty())
            {
                event = events.front();
                events.pop_front();
                return true;
            }
            if (seconds > 0.0)
                now += seconds;
            return false;
        }

        double now = 0.0;
        std::deque<SDL_Event> events;
    };

    class TestDelegate : public PlayerAppDelegate
    {
    public:
        explicit TestDelegate(PlayerRunLoopClock& clock) : PlayerAppDelegate(clock), m_Clock(clock) {}

        float rate = 60.0F;
        bool quitRequested = false;
        std::vector<double> tickTimes;
        int quits = 0;
        std::vector<std::string> order;

    protected:
        void SetupPlayer(int, const char**) override {}
        float GetActualTargetFrameRate() override { return rate; }
        void ReadInputState() override {}
        void RunPlayerLoop() override
        {
            tickTimes.push_back(m_Clock.GetSeconds());
            order.push_back("tick");
        }
        bool IsQuitRequested() override { return quitRequested; }
        void Quit() override
        {
            ++quits;
            order.push_back("quit");
        }

    private:
        PlayerRunLoopClock& m_Clock;
    };

    // SDL's own clock and queue, counting the waits that ended without an event.
    class CountingSDLClock : public PlayerRunLoopClock
    {
    public:
        double GetSeconds() override { return GetSDLRunLoopClock().GetSeconds(); }
        bool WaitEvent(double seconds, SDL_Event& event) override
        {
            const bool got = GetSDLRunLoopClock().WaitEvent(seconds, event);
            timeouts += got ? 0 : 1;
            return got;
        }

        int timeouts = 0;
    };

    // Runs passes until the clock has reached `seconds` (the pass that gets there ends with its tick).
    void RunUntil(FakeClock& clock, PlayerAppDelegate& delegate, double seconds)
    {
        while (clock.now < seconds - 1e-9)
            delegate.RunOnce();
    }

    // The object model for the test, and build settings, without which pause states do not change.
    class PlayerAppDelegateTest : public ::testing::Test
    {
    protected:
        PlayerAppDelegateTest() : m_Engine({&kPlayerModule}) {}
        void SetUp() override
        {
            m_Engine.SetUp();
            m_Build = CreateObjectFromCode<BuildSettings>();
            SetManagerPtrInContext(ManagerContext::kBuildSettings, m_Build);
        }
        void TearDown() override
        {
            SetPlayerPause(kPauseRunning);
            SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
            DestroySingleObject(m_Build);
            m_Engine.TearDown();
        }
        EngineTestEnvironment m_Engine;
        BuildSettings* m_Build = nullptr;
    };
}

TEST(PlayerAppDelegate, TimerRateIsTheTargetRateTruncatedWithTheUnusableOnesAtOneThousand)
{
    const struct { float actual; int rate; } cases[] = {
        {60.0F / 7.0F, 8}, {60.0F, 60}, {59.99F, 59}, {1000.0F, 1000}, {0.0F, 1000}, {-5.0F, 1000}, {1500.0F, 1000},
        // A script rate below one frame a second still ticks, once a second.
        {0.5F, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rate, TruncatedTimerFrameRate(c.actual)) << c.actual;
}

TEST_F(PlayerAppDelegateTest, NothingIsArmedBeforeStartUpIsDone)
{
    FakeClock clock;
    TestDelegate delegate(clock);
    delegate.UpdateTimer();
    EXPECT_FALSE(delegate.IsTimerArmed());
    EXPECT_EQ(0, delegate.GetTimerArmCount());
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(delegate.DidSendEvent(quit));
}

TEST_F(PlayerAppDelegateTest, AFractionalRateTicksAtItsTruncationAndIsReArmedOnlyWhenThatChanges)
{
    FakeClock clock;
    TestDelegate delegate(clock);
    delegate.rate = 60.0F / 7.0F;
    delegate.DidFinishLaunching(0, nullptr);
    ASSERT_TRUE(delegate.IsTimerArmed());
    EXPECT_EQ(8, delegate.GetTargetFrameRate());
    EXPECT_FLOAT_EQ(0.125F, delegate.GetTimerInterval());

    RunUntil(clock, delegate, 1.0);
    ASSERT_EQ(8u, delegate.tickTimes.size());
    for (size_t i = 0; i < delegate.tickTimes.size(); ++i)
        EXPECT_NEAR(0.125 * double(i + 1), delegate.tickTimes[i], 1e-6) << i;
    EXPECT_EQ(1, delegate.GetTimerArmCount());

    // Still 8 once truncated: the same timer.
    delegate.rate = 8.9F;
    RunUntil(clock, delegate, 1.5);
    EXPECT_EQ(1, delegate.GetTimerArmCount());
    EXPECT_EQ(12u, delegate.tickTimes.size());

    // A new rate re-arms at the tick that sees it, and the ticks follow the new interval.
    delegate.rate = 20.0F;
    RunUntil(clock, delegate, 1.625);
    EXPECT_EQ(2, delegate.GetTimerArmCount());
    EXPECT_FLOAT_EQ(0.05F, delegate.GetTimerInterval());
    const size_t atChange = delegate.tickTimes.size();
    RunUntil(clock, delegate, 1.625 + 0.2);
    EXPECT_EQ(atChange + 4, delegate.tickTimes.size());
}

TEST_F(PlayerAppDelegateTest, ALateTickFiresOnceAndTheNextKeepsTheSchedule)
{
    FakeClock clock;
    TestDelegate delegate(clock);
    delegate.rate = 10.0F;
    delegate.DidFinishLaunching(0, nullptr);
    // The loop was busy until 0.57 s: one tick then, the next at 0.6 s.
    clock.now = 0.57;
    delegate.RunOnce();
    ASSERT_EQ(1u, delegate.tickTimes.size());
    EXPECT_NEAR(0.6, delegate.GetNextTickSeconds(), 1e-6);
    RunUntil(clock, delegate, 0.7);
    ASSERT_EQ(3u, delegate.tickTimes.size());
    EXPECT_NEAR(0.6, delegate.tickTimes[1], 1e-6);
}

TEST_F(PlayerAppDelegateTest, ARateOfOneThousandArmsAOneMillisecondTimer)
{
    FakeClock clock;
    TestDelegate delegate(clock);
    delegate.rate = 1000.0F;
    delegate.DidFinishLaunching(0, nullptr);
    EXPECT_FLOAT_EQ(0.001F, delegate.GetTimerInterval());
    RunUntil(clock, delegate, 0.01);
    EXPECT_EQ(10u, delegate.tickTimes.size());
}

TEST_F(PlayerAppDelegateTest, AnInactivePlayerStopsAfterOneTickAndActivationRestartsIt)
{
    FakeClock clock;
    TestDelegate delegate(clock);
    delegate.rate = 10.0F;
    delegate.DidFinishLaunching(0, nullptr);
    RunUntil(clock, delegate, 0.1);
    ASSERT_EQ(1u, delegate.tickTimes.size());

    delegate.DidResignActive();
    // The tick that sees the inactive player still runs and suspends it; later ticks return at once.
    RunUntil(clock, delegate, 0.2);
    EXPECT_EQ(2u, delegate.tickTimes.size());
    EXPECT_EQ(kPauseSuspended, GetPlayerPause());
    RunUntil(clock, delegate, 1.0);
    EXPECT_EQ(2u, delegate.tickTimes.size());

    delegate.DidBecomeActive();
    EXPECT_EQ(kPauseRunning, GetPlayerPause());
    EXPECT_EQ(2, delegate.GetTimerArmCount());
    RunUntil(clock, delegate, 1.3);
    EXPECT_EQ(5u, delegate.tickTimes.size());
}

TEST_F(PlayerAppDelegateTest, AQuitRequestQuitsAtTheEndOfTheNextTick)
{
    FakeClock clock;
    TestDelegate delegate(clock);
    delegate.rate = 10.0F;
    delegate.DidFinishLaunching(0, nullptr);
    delegate.quitRequested = true;
    EXPECT_EQ(0, delegate.quits);
    RunUntil(clock, delegate, 0.1);
    EXPECT_EQ(1u, delegate.tickTimes.size());
    EXPECT_EQ(1, delegate.quits);
}

TEST_F(PlayerAppDelegateTest, EventsAreRoutedBeforeTheTickAndTheSystemsQuitAsksTheGame)
{
    FakeClock clock;
    TestDelegate delegate(clock);
    delegate.DidFinishLaunching(0, nullptr);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    clock.events.push_back(quit);
    delegate.RunOnce();
    EXPECT_EQ((std::vector<std::string>{"quit", "tick"}), delegate.order);
}

// Each case runs in a process of its own, so the handlers and their count are this case's.
TEST_F(PlayerAppDelegateTest, AQuitSignalQuitsAtTheNextPassEvenWhenSuspended)
{
    InstallQuitSignalHandlers();
    FakeClock clock;
    TestDelegate delegate(clock);
    delegate.rate = 10.0F;
    delegate.DidFinishLaunching(0, nullptr);
    delegate.DidResignActive();
    RunUntil(clock, delegate, 0.2);
    ASSERT_EQ(kPauseSuspended, GetPlayerPause());
    const size_t ticks = delegate.tickTimes.size();

    raise(SIGTERM);
    delegate.RunOnce();
    EXPECT_EQ(1, delegate.quits);
    EXPECT_EQ(ticks, delegate.tickTimes.size()) << "a suspended player quits without a frame";
    // The signal was taken: a cancelled quit is not asked again by the same signal.
    delegate.RunOnce();
    EXPECT_EQ(1, delegate.quits);
}

// A signal sent to the process, whichever thread takes it, ends the wait for the tick a second away.
TEST_F(PlayerAppDelegateTest, AQuitSignalEndsTheEventWaitAtOnce)
{
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
    InstallQuitSignalHandlers();
    ASSERT_TRUE(StartQuitSignalEventWakeup());
    CountingSDLClock clock;
    TestDelegate delegate(clock);
    delegate.rate = 1.0F;
    delegate.DidFinishLaunching(0, nullptr);

    std::thread signaller([] { kill(getpid(), SIGTERM); });
    delegate.RunOnce();
    signaller.join();
    StopQuitSignalWakeup();
    EXPECT_EQ(1, delegate.quits);
    EXPECT_EQ(0, clock.timeouts) << "the wait ended on the signal's event, not at the tick";
    EXPECT_TRUE(delegate.tickTimes.empty());
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(QuitSignals, EachQuitSignalIsTakenOnceAndASecondOneEndsTheProcess)
{
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(signalNumber);
        EXPECT_EXIT(
            {
                InstallQuitSignalHandlers();
                if (TakeQuitSignal())
                    _exit(3);
                raise(signalNumber);
                if (!TakeQuitSignal() || TakeQuitSignal())
                    _exit(4);
                raise(signalNumber);
                _exit(5);
            },
            ::testing::KilledBySignal(signalNumber), "");
    }
}
