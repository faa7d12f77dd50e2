#include "PlatformDependent/Linux/PlayerPlatform/PlatformInterfaces.h"

#include "PlatformDependent/Linux/PlayerPrefs.h"
#include "Runtime/Interfaces/IPlayerPrefs.h"

namespace
{
    class PlatformPlayerPrefs : public IPlayerPrefs
    {
    public:
        int GetInt(const std::string& key, int defaultValue) override { return PlayerPrefs::GetInt(key, defaultValue); }
        void SetInt(const std::string& key, int value) override { PlayerPrefs::SetInt(key, value); }
    };

    PlatformPlayerPrefs s_PlayerPrefs;
}

void InstallPlatformInterfaces()
{
    SetIPlayerPrefs(&s_PlayerPrefs);
}

void RemovePlatformInterfaces()
{
    if (GetIPlayerPrefs() == &s_PlayerPrefs)
        SetIPlayerPrefs(nullptr);
}
