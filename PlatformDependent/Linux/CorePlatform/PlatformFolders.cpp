// Per-user folders follow the XDG base directories, each under the engine's own "Nerin" folder:
// logs in the state folder, persistent data in the cache folder, preferences in the config folder and
// application data in the data folder. The cache of downloaded bundles has a cache folder of its own,
// "Nerin-BundleCache", which holds nothing else.

#include "Runtime/Utilities/PlatformFolders.h"

#include <cstdlib>
#include <mutex>

#include <limits.h>
#include <unistd.h>

namespace
{
    const char kEngineFolder[] = "Nerin";
    const char kBundleCacheFolder[] = "Nerin-BundleCache";

    std::string GetEnv(const char* name)
    {
        const char* value = getenv(name);
        return (value && value[0]) ? std::string(value) : std::string();
    }

    // $variable when it names an absolute folder (relative values are ignored, as the XDG rules say),
    // else $HOME/fallback; the engine's folder below it. Empty without either.
    std::string XDGFolder(const char* variable, const char* homeRelativeDefault, const char* folder = kEngineFolder)
    {
        std::string base = GetEnv(variable);
        if (base.empty() || base[0] != '/')
        {
            std::string home = GetEnv("HOME");
            if (home.empty())
                return std::string();
            if (home.back() != '/')
                home.push_back('/');
            base = home + homeRelativeDefault;
        }
        if (base.back() != '/')
            base.push_back('/');
        return base + folder;
    }
}

namespace systeminfo
{
    std::string GetPersistentDataPath() { return XDGFolder("XDG_CACHE_HOME", ".cache"); }

    std::string GetTemporaryCachePath()
    {
        std::string tmp = GetEnv("TMPDIR");
        return tmp.empty() ? std::string("/tmp") : tmp;
    }
}

std::string GetUserLogFolder() { return XDGFolder("XDG_STATE_HOME", ".local/state"); }
std::string GetUserPreferencesFolder() { return XDGFolder("XDG_CONFIG_HOME", ".config"); }
std::string GetUserApplicationSupportFolder() { return XDGFolder("XDG_DATA_HOME", ".local/share"); }
std::string GetUserBundleCacheFolder() { return XDGFolder("XDG_CACHE_HOME", ".cache", kBundleCacheFolder); }

// The shared folders, then the user's: $XDG_DATA_HOME/fonts (or ~/.local/share/fonts) and ~/.fonts.
std::vector<std::string> GetSystemFontFolders()
{
    std::vector<std::string> folders = { "/usr/share/fonts", "/usr/local/share/fonts" };
    const std::string home = GetEnv("HOME");
    std::string data = GetEnv("XDG_DATA_HOME");
    if (data.empty() || data[0] != '/')
        data = home.empty() ? std::string() : home + "/.local/share";
    if (!data.empty())
        folders.push_back(data + "/fonts");
    if (!home.empty())
        folders.push_back(home + "/.fonts");
    return folders;
}

std::string GetApplicationPath()
{
    static std::once_flag s_Once;
    static std::string s_Path;
    std::call_once(s_Once, [] {
        char buffer[PATH_MAX];
        ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        if (length <= 0)
            return;
        std::string exe(buffer, size_t(length));
        size_t slash = exe.rfind('/');
        s_Path = slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
    });
    return s_Path;
}
