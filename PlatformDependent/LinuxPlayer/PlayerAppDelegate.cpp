#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "PlatformDependent/Linux/Input/InputJoysticks.h"
#include "PlatformDependent/Linux/Input/InputLinux.h"
#include "PlatformDependent/Linux/Input/TextInputView.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/LinuxPlayer/LinuxPlayer.h"
#include "PlatformDependent/LinuxPlayer/QuitSignals.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
    PlayerAppDelegate* s_Delegate = nullptr;
    // The SDL event type that ends the event wait for a quit signal; 0 until it is registered.
    Uint32 s_QuitSignalEvent = 0;

    // On the quit signal's wake-up thread: SDL's queue takes events from any thread and wakes its wait.
    void PushQuitSignalEvent()
    {
        SDL_Event event = {};
        event.type = s_QuitSignalEvent;
        SDL_PushEvent(&event);
    }

    class SDLRunLoopClock : public PlayerRunLoopClock
    {
    public:
        double GetSeconds() override { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

        bool WaitEvent(double seconds, SDL_Event& event) override
        {
            if (seconds <= 0.0)
                return SDL_PollEvent(&event) != 0;
            // SDL waits in whole milliseconds; rounding up never wakes before the tick.
            const int milliseconds = int(std::ceil(seconds * 1000.0));
            return SDL_WaitEventTimeout(&event, milliseconds) != 0;
        }
    };
}

PlayerRunLoopClock& GetSDLRunLoopClock()
{
    static SDLRunLoopClock s_Clock;
    return s_Clock;
}

bool StartQuitSignalEventWakeup()
{
    if (s_QuitSignalEvent == 0)
    {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type == Uint32(-1))
            return false;
        s_QuitSignalEvent = type;
    }
    return StartQuitSignalWakeup(&PushQuitSignalEvent);
}

PlayerAppDelegate* GetPlayerAppDelegate() { return s_Delegate; }
void SetPlayerAppDelegate(PlayerAppDelegate* delegate) { s_Delegate = delegate; }

int TruncatedTimerFrameRate(float actualTargetFrameRate)
{
    if (!(actualTargetFrameRate > 0.0F) || actualTargetFrameRate > 1000.0F)
        return 1000;
    // A rate below one frame a second would truncate to 0 and stop the timer: it ticks once a second.
    const int rate = int(actualTargetFrameRate);
    return rate >= 1 ? rate : 1;
}

PlayerAppDelegate::PlayerAppDelegate(PlayerRunLoopClock& clock) : m_Clock(clock)
{
}

void PlayerAppDelegate::DidFinishLaunching(int argc, const char** argv)
{
    SetupPlayer(argc, argv);
    m_DidStart = true;
    UpdateTimer();
}

void PlayerAppDelegate::UpdateTimer()
{
    if (!m_DidStart)
        return;
    if (m_Active && GetPlayerPause() != kPauseRunning)
        SetPlayerPause(kPauseRunning);
    m_TimerArmed = false;
    m_TargetFrameRate = TruncatedTimerFrameRate(GetActualTargetFrameRate());
    if (GetPlayerPause() == kPauseSuspended)
        return;
    m_TimerInterval = float(1.0 / double(m_TargetFrameRate));
    m_NextTick = m_Clock.GetSeconds() + double(m_TimerInterval);
    m_TimerArmed = true;
    ++m_TimerArmCount;
}

void PlayerAppDelegate::UpdatePlayer()
{
    if (GetPlayerPause() == kPauseSuspended)
        return;
    if (!m_Active && !GetPlayerRunInBackground() && GetPlayerPause() == kPauseRunning)
        SetPlayerPause(kPauseSuspended);
    if (m_TargetFrameRate != TruncatedTimerFrameRate(GetActualTargetFrameRate()))
        UpdateTimer();
    ReadInputState();
    RunPlayerLoop();
    if (IsQuitRequested())
        Quit();
}

void PlayerAppDelegate::RunOnce()
{
    SDL_Event event;
    double wait = m_TimerArmed ? m_NextTick - m_Clock.GetSeconds() : 1.0;
    // Every event waiting now is routed before the tick, so a tick sees the input that came before it.
    while (m_Clock.WaitEvent(wait, event))
    {
        // A quit signal's wake-up ends the wait; the signal is taken below.
        if (s_QuitSignalEvent != 0 && event.type == s_QuitSignalEvent)
            break;
        DidSendEvent(event);
        wait = m_TimerArmed ? m_NextTick - m_Clock.GetSeconds() : 1.0;
        if (wait <= 0.0)
            break;
    }
    // A quit signal quits from any state, the suspended one (no timer) included.
    if (TakeQuitSignal())
    {
        ShouldTerminate();
        return;
    }
    if (!m_TimerArmed)
        return;
    const double now = m_Clock.GetSeconds();
    if (now < m_NextTick)
        return;
    // One tick however late; the next one is the first scheduled time still ahead.
    const double interval = double(m_TimerInterval);
    const double missed = std::floor((now - m_NextTick) / interval);
    m_NextTick += (missed + 1.0) * interval;
    UpdatePlayer();
}

void PlayerAppDelegate::Run()
{
    StartQuitSignalEventWakeup();
    for (;;)
        RunOnce();
}

bool PlayerAppDelegate::DidSendEvent(const SDL_Event& event)
{
    if (!m_DidStart)
        return false;
    ScreenManagerLinuxStandalone* screen = GetStandaloneScreenManagerPtr();
    switch (event.type)
    {
        case SDL_QUIT:
            ShouldTerminate();
            return true;
        case SDL_WINDOWEVENT:
        {
            // Events of other windows (the quit question's) are theirs.
            SDL_Window* window = screen != nullptr ? screen->GetWindow() : nullptr;
            if (window == nullptr || SDL_GetWindowID(window) != event.window.windowID)
                return false;
            switch (event.window.event)
            {
                case SDL_WINDOWEVENT_CLOSE:
                    screen->WindowShouldClose();
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    DidBecomeActive();
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    DidResignActive();
                    return true;
                case SDL_WINDOWEVENT_RESIZED:
                    screen->WindowDidResize(event.window.data1, event.window.data2);
                    return true;
                case SDL_WINDOWEVENT_ENTER:
                    screen->SetCursorInsideWindow(true);
                    return true;
                case SDL_WINDOWEVENT_LEAVE:
                    screen->SetCursorInsideWindow(false);
                    return true;
                default:
                    return false;
            }
        }
        default:
            return InputRouteSDLEvent(event);
    }
}

void PlayerAppDelegate::DidBecomeActive()
{
    if (m_Active)
        return;
    m_Active = true;
    UpdateTimer();
    SetPlayerFocus(true);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetAllowCursorLock(true);
}

void PlayerAppDelegate::DidResignActive()
{
    if (!m_Active)
        return;
    m_Active = false;
    // The window lost the keyboard: marked text is committed as typed.
    GetTextInputView().ResignFirstResponder();
    SetPlayerFocus(false);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetAllowCursorLock(false);
}

void PlayerAppDelegate::ShouldTerminate()
{
    if (!m_DidStart)
        return;
    Quit();
}

void PlayerAppDelegate::SetupPlayer(int argc, const char** argv)
{
    SetupNerinPlayer(false, argc, argv);
}

float PlayerAppDelegate::GetActualTargetFrameRate()
{
    return ::GetActualTargetFrameRate();
}

void PlayerAppDelegate::ReadInputState()
{
    InputReadMouseState();
    InputReadMousePosition();
    // The window centre where a locked cursor is parked.
    ScreenManagerLinuxStandalone* screen = GetStandaloneScreenManagerPtr();
    if (screen != nullptr)
        screen->UpdateGlobalWindowCenter();
    if (m_Active)
    {
        InputReadJoysticks();
        InputGetKeyboardIMEMode();
    }
}

void PlayerAppDelegate::RunPlayerLoop()
{
    PlayerLoop(false, true, nullptr);
}

bool PlayerAppDelegate::IsQuitRequested()
{
    return IsPlayerQuitRequested();
}

void PlayerAppDelegate::Quit()
{
    DoQuit();
}
