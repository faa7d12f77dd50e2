#pragma once
// Engine start-up and shutdown inside the player process: the runtime start and end, the two-phase
// engine initialisation (everything that needs no graphics, then the device and what needs it), loading
// the settings managers and the global managers from "mainData", the player's pause, focus and
// run-in-background state, the quit protocol in which scripts may cancel a quit, and the ordered
// clean-up of every object and service. Main thread only.
//
// Subsystems that live above this library (platform shell, input, GUI, audio, video, shaders, the script
// runtime) take part through engine events (Runtime/Modules/EngineModule.h) and their service interfaces;
// a subsystem that is not there answers no event and leaves its step out.

#include <string>

enum PlayerPause
{
    kPauseRunning = 0,
    kPauseAudioOnly = 1,
    kPauseSuspended = 2
};

// The quit-requested flag: the input manager's when one is installed (IInputManager), else the player's
// own. A quit request sets it; a script cancelling the quit clears it.
void SetPlayerQuitRequested(bool requested);
bool IsPlayerQuitRequested();

// Hands the classes of this library (resources table, preload data) to the class registry; call once
// before RegisterAllClasses.
void AddStartupClassesToRegistry();

// Process-wide start and end of the runtime; both idempotent. RuntimeInitialize registers RuntimeCleanup
// to run at process exit.
void RuntimeInitialize();
void RuntimeCleanup();
bool IsRuntimeInitialized();

// The data folder holding "mainData" ("Contents/Data" in the bundle, else "Data" beside it), or empty.
// Computed once per process.
std::string SelectDataFolder();
std::string GetApplicationNativeLibsPath();

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& contentsFolder);
bool PlayerInitEngineGraphics(bool batchMode);
// Batch mode only, after PlayerInitEngineNoGraphics: whether the game's files in the data folder need no
// device, so that PlayerInitEngineGraphics leaves it to be made on first use (DeferGfxDevice).
bool PlayerDefersGfxDevice(bool batchMode);
bool InitializeEngineNoGraphics();
bool InitializeEngineGraphics(bool batchMode);
void CleanupEngine();
// Empty on success, else the error text.
std::string PlayerLoadSettingsAndInput(const std::string& path);
std::string PlayerLoadGlobalManagers(const char* path);

bool PlayerInitEngineWeb(const std::string& dataFolder, int hostVersion);
bool PlayerInitEngineWebNoGraphics(const std::string& dataFolder, int hostVersion);
bool PlayerInitEngineWebGraphics();
int GetPluginVersion();

void PlayerInitState();
void SetPlayerPause(PlayerPause pause);
PlayerPause GetPlayerPause();
void SetPlayerFocus(bool focused);
void SetPlayerRunInBackground(bool runInBackground);
bool GetPlayerRunInBackground();

// False when a script cancelled the quit (never with forceQuit).
bool NotifyPlayerQuit(bool forceQuit);
// False when a script cancelled the quit; the player then keeps running in the pause state it had.
bool PlayerCleanup(bool cleanupEverything, bool forceQuit);
// Destroys every object in a fixed order; with keepDontSave the don't-save objects that are not
// scripts, script assets or asset bundles survive.
void CleanupAllObjects(bool keepDontSave);

// Opens the player's log file in the system's viewer.
void DeveloperConsole_OpenConsoleFile();

// The engine version and build revision as the start-up line prints them.
std::string GetEngineVersionLine();
// Forgets the once-only answers (data folder, graphics phase, focus support) for tests.
void ResetPlayerStateForTests();
