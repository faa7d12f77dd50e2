// A script's GUI.Button in a level written by the data-folder writer, played in this process as the
// windowed player plays it (SDL's offscreen driver): mouse presses and releases pushed into SDL's queue
// reach the script's button through the player's event routing and GUI, and a waiting permission
// request's dialog takes them instead. Each case starts the player once, in a process of its own.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/PlayerPlatform/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/LinuxPlayer/PlayerAppDelegate.h"
#include "PlatformDependent/LinuxPlayer/PlayerModules.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Player/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Tests/PlatformDependent/LinuxPlayer/OneLevelGame.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
// Frames run by the player's own tick, with the SDL events queued before each.
class ButtonTestDelegate : public PlayerAppDelegate
{
public:
    ButtonTestDelegate() : PlayerAppDelegate(GetSDLRunLoopClock()) {}
    using PlayerAppDelegate::MarkStarted;

protected:
    void Quit() override {}
};

// The data folder of one level holding the button script.
std::string WriteButtonGame(bool disabled)
{
    const std::string data = WriteOneLevelGame("button game", "gameobject Clicker\n  script GUIButtonScripts.dll GUIButtonClick\n",
                                               NERIN_BUTTON_SCRIPTS);
    if (disabled)
        setenv("GUI_BUTTON_DISABLED", "1", 1);
    return data;
}

SDL_Event MouseButton(SDL_Window* window, bool down, int x, int y)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return event;
}

struct ButtonCase
{
    const char* name;
    bool disabled;
    int upX, upY;  // where the button is released; it is pressed at (200, 125)
    bool clicked;
};

const ButtonCase kButtonCases[] = {
    { "PressAndReleaseOverTheButtonClicks", false, 210, 130, true },
    { "ReleaseOutsideTheButtonIsNoClick", false, 400, 300, false },
    { "DisabledButtonDoesNotReact", true, 210, 130, false },
};

// Starts the player on the button game as the windowed player does, and plays frames until the script
// has drawn its button once.
void StartButtonGame(bool disabled, ButtonTestDelegate& delegate, LogCapture& log)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("DISPLAY");
    const std::string dataFolder = WriteButtonGame(disabled);
    ASSERT_FALSE(dataFolder.empty()) << "the writer failed";

    RuntimeInitialize();
    InstallPlayerModules();
    RegisterAvailableModules();
    ASSERT_TRUE(InitializeMonoFromMain({ "/usr/lib", dataFolder + "/Managed" }, "/etc", 0, nullptr, false));
    ASSERT_TRUE(PlayerInitEngineNoGraphics(dataFolder, NERIN_PLAYER_CONTENTS_FOLDER));
    // The test sends the events on this thread, so the device runs directly.
    SetForcedGfxThreadingMode(kGfxThreadingModeDirect);
    ASSERT_TRUE(PlayerInitEngineGraphics(false));
    ASSERT_TRUE(SwitchToStandaloneDefaultSettings());
    PlayerLoadFirstLevel();
    PlayerInitState();

    delegate.MarkStarted();
    delegate.UpdateTimer();
    for (int frame = 0; frame < 200 && log.Count("GUI button ready") == 0; ++frame)
        delegate.RunOnce();
    ASSERT_EQ(1, log.Count("GUI button ready"));
    ASSERT_NE(nullptr, GetStandaloneScreenManagerPtr()->GetWindow());
}

// The quit sequence without leaving the process.
void StopButtonGame()
{
    EXPECT_TRUE(PlayerCleanup(true, false));
    DestroyMainContextGL();
    if (IsMasterGraphicsContextValid())
        CleanupMasterContext();
    RuntimeCleanup();
}

// A press at (x, y) and its release at (upX, upY), each followed by a few passes of the run loop.
void Click(ButtonTestDelegate& delegate, int x, int y, int upX, int upY)
{
    SDL_Window* window = GetStandaloneScreenManagerPtr()->GetWindow();
    SDL_Event down = MouseButton(window, true, x, y), up = MouseButton(window, false, upX, upY);
    ASSERT_EQ(1, SDL_PushEvent(&down));
    for (int pass = 0; pass < 5; ++pass)
        delegate.RunOnce();
    ASSERT_EQ(1, SDL_PushEvent(&up));
    for (int pass = 0; pass < 5; ++pass)
        delegate.RunOnce();
}

class GUIButtonFromSDLEvents : public ::testing::TestWithParam<ButtonCase>
{
};
}

TEST_P(GUIButtonFromSDLEvents, ReachTheScriptsButton)
{
    const ButtonCase& c = GetParam();
    LogCapture log;
    ButtonTestDelegate delegate;
    ASSERT_NO_FATAL_FAILURE(StartButtonGame(c.disabled, delegate, log));

    Click(delegate, 200, 125, c.upX, c.upY);
    for (int frame = 0; frame < 20 && log.Count("Mouse up at ") == 0; ++frame)
        delegate.RunOnce();
    EXPECT_EQ(1, log.Count("Mouse up at " + std::to_string(c.upX) + "," + std::to_string(c.upY)));
    EXPECT_EQ(c.clicked ? 1 : 0, log.Count("Button clicked"));
    EXPECT_EQ(0, log.Count("Exception"));
    StopButtonGame();
}

INSTANTIATE_TEST_SUITE_P(Cases, GUIButtonFromSDLEvents, ::testing::ValuesIn(kButtonCases),
                         [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

// A permission request the player has not granted: its dialog appears at the next GUI event and takes
// every event (the game's button does not react), Deny ends the request with nothing granted, and the
// dialog object goes at the next GUI event, after which the game's button clicks again.
TEST(UserAuthorizationDialog, TakesTheEventsWhileARequestWaitsAndGoesAtTheNextGUIEvent)
{
    LogCapture log;
    ButtonTestDelegate delegate;
    ASSERT_NO_FATAL_FAILURE(StartButtonGame(false, delegate, log));
    UserAuthorizationManager& authorization = GetUserAuthorizationManager();
    AsyncOperation* request = authorization.RequestUserAuthorization(4);
    ASSERT_NE(nullptr, request);
    EXPECT_FALSE(request->IsDone());
    for (int frame = 0; frame < 20 && authorization.GetAuthorizationDialogID() == 0; ++frame)
        delegate.RunOnce();
    const int dialogID = authorization.GetAuthorizationDialogID();
    Nerin::GameObject* dialog = dynamic_cast<Nerin::GameObject*>(Object::IDToPointerNoThreadCheck(dialogID));
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(1, dialog->GetHideFlags());
    RiduRerereviz* behaviour = dynamic_cast<RiduRerereviz*>(dialog->QueryComponentExactTypeImplementation(ClassID(RiduRerereviz)));
    ASSERT_NE(nullptr, behaviour);
    EXPECT_EQ("UserAuthorizationDialog", behaviour->GetScriptClassName());
    ASSERT_NE(nullptr, behaviour->GetInstance()) << "the engine's dialog script runs";

    Click(delegate, 200, 125, 200, 125);
    EXPECT_EQ(0, log.Count("Mouse up at ")) << "the game sees no event while the dialog waits";
    EXPECT_EQ(0, log.Count("Button clicked"));

    // Deny sits at the dialog's lower right, the dialog centred on the screen.
    const int width = GetStandaloneScreenManagerPtr()->GetWidth(), height = GetStandaloneScreenManagerPtr()->GetHeight();
    const int boxX = int(std::lround((width - 360) * 0.5)), boxY = int(std::lround((height - 110) * 0.5));
    Click(delegate, boxX + 270, boxY + 85, boxX + 270, boxY + 85);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(0, authorization.GetRequestedModes());
    EXPECT_EQ(3, authorization.GetAuthorizedModes()) << "a refusal grants nothing";
    for (int frame = 0; frame < 5; ++frame)
        delegate.RunOnce();
    EXPECT_EQ(0, authorization.GetAuthorizationDialogID());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(dialogID)) << "the dialog object is gone";

    Click(delegate, 200, 125, 210, 130);
    EXPECT_EQ(1, log.Count("Button clicked"));
    EXPECT_EQ(0, log.Count("Exception"));
    request->Release();
    StopButtonGame();
}
