#pragma once
// The windowed player's run loop: it finishes start-up, drives the frames from a repeating frame timer
// at the game's target frame rate, pauses the player while it is in the background, routes window-system
// events into the engine before anything else sees them, and answers a quit request from the system.
//
// The timer is a deadline on a clock, armed for 1 / (target rate truncated toward zero) seconds; like a
// repeating system timer, it fires at most once per run-loop pass and a late tick skips the ticks it
// missed. It is re-armed only when the truncated rate changes. Between ticks the loop sleeps in the
// window system's event wait, so events are handled as they arrive; a quit signal ends the wait at once
// (an event of its own), whatever the time to the next tick. Main thread only.

union SDL_Event;

// Seconds on a monotonic clock, and a wait for window-system events of at most `seconds` (false when
// none arrived; true with the event written).
class PlayerRunLoopClock
{
public:
    virtual ~PlayerRunLoopClock() {}
    virtual double GetSeconds() = 0;
    virtual bool WaitEvent(double seconds, SDL_Event& event) = 0;
};

// SDL's clock and event queue.
PlayerRunLoopClock& GetSDLRunLoopClock();
// Makes the first quit signal push an event of its own into SDL's queue, which ends the loop's event
// wait (StopQuitSignalWakeup ends it before SDL goes). False when no event type or thread was to be had.
bool StartQuitSignalEventWakeup();

class PlayerAppDelegate
{
public:
    explicit PlayerAppDelegate(PlayerRunLoopClock& clock);
    virtual ~PlayerAppDelegate() {}

    // Sets the player up as a windowed player, then arms the timer.
    void DidFinishLaunching(int argc, const char** argv);
    // Starts the quit signal's wake-up, then runs run-loop passes until the process ends in the quit
    // sequence.
    [[noreturn]] void Run();
    // One pass: waits for an event until the next tick is due, routes it, and fires the timer when due.
    void RunOnce();

    // (Re)arms the timer at the truncated actual target frame rate; nothing before start-up is done.
    void UpdateTimer();
    // One frame tick.
    void UpdatePlayer();
    // The event route: true when the event is finished here.
    bool DidSendEvent(const SDL_Event& event);
    // Activation: the player window gained or lost the keyboard focus.
    void DidBecomeActive();
    void DidResignActive();
    // The system asks the program to end (SDL_QUIT): the quit sequence, which scripts may cancel.
    void ShouldTerminate();

    bool DidStart() const { return m_DidStart; }
    bool IsActive() const { return m_Active; }
    bool IsTimerArmed() const { return m_TimerArmed; }
    int GetTargetFrameRate() const { return m_TargetFrameRate; }
    // Seconds between ticks, as the timer was armed (single precision, like the rate's quotient).
    float GetTimerInterval() const { return m_TimerInterval; }
    double GetNextTickSeconds() const { return m_NextTick; }
    // How many times the timer was armed.
    int GetTimerArmCount() const { return m_TimerArmCount; }

protected:
    // The engine side of a tick and of quitting; tests replace them.
    virtual void SetupPlayer(int argc, const char** argv);
    virtual float GetActualTargetFrameRate();
    virtual void ReadInputState();
    virtual void RunPlayerLoop();
    virtual bool IsQuitRequested();
    virtual void Quit();

    void MarkStarted() { m_DidStart = true; }

private:
    PlayerRunLoopClock& m_Clock;
    bool m_DidStart = false;
    bool m_Active = true;
    bool m_TimerArmed = false;
    int m_TargetFrameRate = 0;
    float m_TimerInterval = 0.0F;
    double m_NextTick = 0.0;
    int m_TimerArmCount = 0;
};

// The frame rate the timer is armed for: the actual target rate truncated toward zero; 1000 for a rate
// of 0 or less or above 1000, and 1 for a rate between 0 and 1.
int TruncatedTimerFrameRate(float actualTargetFrameRate);
// The windowed player's delegate, null outside PlayerMain's windowed run.
PlayerAppDelegate* GetPlayerAppDelegate();
void SetPlayerAppDelegate(PlayerAppDelegate* delegate);
