#include "Runtime/Utilities/ApplicationPaths.h"

#include <cctype>

#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/IPlayerInfo.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformFolders.h"

namespace
{
    bool GetPlayerNames(std::string& company, std::string& product)
    {
        IPlayerInfo* info = GetIPlayerInfo();
        return info != nullptr && info->GetPlayerNames(company, product);
    }

    bool IsLegalPathCharacter(char c)
    {
        return isalnum((unsigned char)c) || isspace((unsigned char)c);
    }

    std::string GetDataFolder()
    {
        IPlayerInfo* info = GetIPlayerInfo();
        return info != nullptr ? info->GetDataFolder() : std::string();
    }

    std::string ApplicationSpecificFolder(const std::string& base)
    {
        if (base.empty())
            return std::string();
        std::string folder;
        std::string legacy = GetApplicationSpecificDataPathAppendix(true);
        if (!legacy.empty())
        {
            std::string candidate = AppendPathName(base, legacy);
            if (IsDirectoryCreated(candidate))
                folder = candidate;
        }
        if (folder.empty())
        {
            std::string identifier = GetApplicationSpecificDataPathAppendix(false);
            // Without a name every game would share the base folder itself.
            if (identifier.empty())
                return std::string();
            folder = AppendPathName(base, identifier);
        }
        return CreateDirectoryRecursive(folder) ? folder : std::string();
    }
}


std::string GetMainBundleIdentifier()
{
    std::string dataFolder = GetDataFolder();
    if (!dataFolder.empty())
    {
        std::string identifier = ReadBundleIdentifier(PathToAbsolutePath(dataFolder));
        if (!identifier.empty())
            return identifier;
    }
    std::string company, product;
    if (GetPlayerNames(company, product))
        return product;
    return std::string();
}

void ConvertToLegalPathNameBroken(std::string& name)
{
    for (size_t i = name.size(); i >= 1; --i)
    {
        if (!IsLegalPathCharacter(name[i - 1]) && i < name.size())
            name[i] = '_';
    }
}

void ConvertToLegalPathNameCorrectly(std::string& name)
{
    for (char& c : name)
    {
        if (!IsLegalPathCharacter(c))
            c = '_';
    }
}

std::string GetApplicationSpecificDataPathAppendix(bool legacy)
{
    if (!legacy)
    {
        std::string identifier = GetMainBundleIdentifier();
        // The identifier names one folder.
        for (char& c : identifier)
        {
            if (c == '/')
                c = '_';
        }
        if (identifier == "." || identifier == "..")
            return std::string();
        return identifier;
    }
    std::string company, product;
    if (!GetPlayerNames(company, product))
        return std::string();
    ConvertToLegalPathNameBroken(company);
    ConvertToLegalPathNameBroken(product);
    return company + "/" + product;
}

std::string GetPersistentDataPathApplicationSpecific()
{
    return ApplicationSpecificFolder(systeminfo::GetPersistentDataPath());
}

std::string GetTemporaryCachePathApplicationSpecific()
{
    return ApplicationSpecificFolder(systeminfo::GetTemporaryCachePath());
}

std::string GetStreamingAssetsPath()
{
    return AppendPathName(GetDataFolder(), "StreamingAssets");
}

std::string GetAppDataPath()
{
    // The folder that holds the game's levels, its "Managed" folder and "StreamingAssets": what a script
    // reads files of the game beside.
    return GetDataFolder();
}
