#include "PlatformDependent/Linux/PlayerPlatform/PlatformInterfaces.h"

#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "Runtime/Interfaces/IPlayerPrefs.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    class PlatformPlayerPrefs : public IPlayerPrefs
    {
    public:
        int GetInt(const std::string& key, int defaultValue) override { return PlayerPrefs::GetInt(key, defaultValue); }
        void SetInt(const std::string& key, int value) override { PlayerPrefs::SetInt(key, value); }
        void Sync() override { PlayerPrefs::Sync(); }
    };

    PlatformPlayerPrefs s_PlayerPrefs;

    // After rendering: a resolution a script asked for (Screen.SetResolution) takes effect.
    const PlayerLoopStepBinding kLoopSteps[] = {
        {PlayerLoopAction::SetRequestedResolution, [] {
             if (ScreenManager* screen = GetScreenManagerPtr())
                 screen->SetRequestedResolution();
         }},
    };

    const EngineEventBinding kEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { InstallPlatformInterfaces(); }},
        {EngineEvent::InitScreenManager, [](const EngineEventArgs&) { InitScreenManager(); }},
        {EngineEvent::ReleaseScreenManager, [](const EngineEventArgs&) { ReleaseScreenManager(); }},
    };
}

const EngineModule kPlatformPlayerModule = {
    .name = "PlatformPlayer",
    .loopSteps = kLoopSteps,
    .events = kEvents,
};

void InstallPlatformInterfaces()
{
    SetIPlayerPrefs(&s_PlayerPrefs);
}

void RemovePlatformInterfaces()
{
    if (GetIPlayerPrefs() == &s_PlayerPrefs)
        SetIPlayerPrefs(nullptr);
}
