#pragma once
// The well-known folders of a game: per-application persistent data and temporary cache folders (created
// on demand), the data folder and the streaming-assets folder inside it.
// The player settings and the data folder come from the installed IPlayerInfo; without one the names are
// empty. Callable from any thread; concurrent creation of one folder is harmless.

#include <string>

// The bundle identifier: the one in the bundle settings beside the data folder, else the product name.
std::string GetMainBundleIdentifier();

// Empty when the base folder is unknown, the application has no name, or the folder cannot be created.
std::string GetPersistentDataPathApplicationSpecific();
std::string GetTemporaryCachePathApplicationSpecific();
// legacy: "company/product" with the legacy name rules; else the bundle identifier.
std::string GetApplicationSpecificDataPathAppendix(bool legacy);

// Keeps the names of folders made by older players: an illegal character turns the one after it into '_'.
void ConvertToLegalPathNameBroken(std::string& name);
// Turns each illegal character itself into '_'.
void ConvertToLegalPathNameCorrectly(std::string& name);

std::string GetStreamingAssetsPath();
// The data folder (the one holding "mainData"); empty when none was found.
std::string GetAppDataPath();
