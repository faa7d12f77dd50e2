#pragma once
// What the core runtime asks of the platform layer about per-user folders, the application bundle and the
// preferences store. Implemented by the platform library; every folder is empty when it is unknown (for
// example without a home folder). Callable from any thread.

#include <string>
#include <vector>

namespace systeminfo
{
    // Base of the per-application persistent data folders.
    std::string GetPersistentDataPath();
    // Base of the per-application temporary cache folders.
    std::string GetTemporaryCachePath();
}

// The engine's folder for the player log.
std::string GetUserLogFolder();
// The engine's folder for preference files.
std::string GetUserPreferencesFolder();
// The engine's folder for application data.
std::string GetUserApplicationSupportFolder();
// The root of the cache of downloaded bundles: a folder of the engine's own that holds no other
// program's folders and lies outside every per-application persistent-data folder.
std::string GetUserBundleCacheFolder();

// The folders the system's fonts are installed in, in order of precedence; each is searched with its
// sub-folders. Folders that do not exist may be listed.
std::vector<std::string> GetSystemFontFolders();

// The folder holding the application (the executable's folder), fixed on first call.
std::string GetApplicationPath();
// The identifier written in the bundle settings file beside `dataFolder`; empty when there is none.
std::string ReadBundleIdentifier(const std::string& dataFolder);

// A persistent string store per domain: values set here are found again by later runs.
bool PlatformGetPreference(const std::string& domain, const std::string& key, std::string& outValue);
// Writes through at once; false when the store could not be written.
bool PlatformSetPreference(const std::string& domain, const std::string& key, const std::string& value);
