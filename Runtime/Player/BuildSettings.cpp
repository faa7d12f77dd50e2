#include "Runtime/Player/BuildSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The scene's name without folders and extension.
std::string ShortSceneName(const std::string& path) { return DeletePathNameExtension(GetLastPathNameComponent(path)); }
}

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , enableDynamicBatching(true)
    , isDebugBuild(true)
    , usesOnMouseEvents(true)
    , m_Version("1.6.0")
{
    std::fill(m_UnusedFlags, m_UnusedFlags + kUnusedFlagCount, false);
    m_NumericVersion = (int32_t)GetNumericVersion(m_Version.c_str());
}

BuildSettings::~BuildSettings() {}

void BuildSettings::AwakeFromLoad(AwakeFromLoadMode awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    levelPathNames = levels;
    if (levelPathNames.empty())
    {
        levelPathNames.push_back("mainData");
        levels.push_back(std::string());
    }
    else
    {
        levelPathNames[0] = "mainData";
        for (size_t k = 1; k < levelPathNames.size(); ++k)
            levelPathNames[k] = Format("level%d", (int)k - 1);
    }
    m_NumericVersion = (int32_t)GetNumericVersion(m_Version.c_str());
}

std::string BuildSettings::GetLevelPathName(int index) const
{
    if (index < 0 || index >= (int)levelPathNames.size())
        return std::string();
    return levelPathNames[index];
}

std::string BuildSettings::GetLevelPathName(const std::string& name) const { return GetLevelPathName(GetLevelIndex(name)); }

std::string BuildSettings::GetLevelName(int index) const
{
    if (index < 0 || index >= (int)levels.size())
        return std::string();
    return ShortSceneName(levels[index]);
}

int BuildSettings::GetLevelIndex(const std::string& name) const
{
    for (size_t i = 0; i < levels.size(); ++i)
        if (StrICmp(ShortSceneName(levels[i]).c_str(), name.c_str()) == 0)
            return (int)i;
    return -1;
}

int BuildSettings::GetLevelIndexChecked(const std::string& name) const
{
    int index = GetLevelIndex(name);
    if (index == -1)
        ErrorString(Format("Level %s couldn't be found because it has not been added to the build settings.\n"
                           "To add a level to the build settings use the menu File->Build Settings...",
                           name.c_str()));
    return index;
}

uint32_t BuildSettings::GetHashOfClass(int classID) const
{
    ClassHashes::const_iterator found = std::lower_bound(
        runtimeClassHashes.begin(), runtimeClassHashes.end(), classID,
        [](const std::pair<int32_t, uint32_t>& entry, int id) { return entry.first < id; });
    if (found != runtimeClassHashes.end() && found->first == classID)
        return found->second;
    return 0;
}

BuildSettings& GetBuildSettings() { return *static_cast<BuildSettings*>(GetManagerFromContext(ManagerContext::kBuildSettings)); }
BuildSettings* GetBuildSettingsPtr() { return static_cast<BuildSettings*>(GetManagerPtrFromContext(ManagerContext::kBuildSettings)); }

NERIN_IMPLEMENT_CLASS(BuildSettings, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)
