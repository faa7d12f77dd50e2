#pragma once
// A player information of the test's own for the core runtime (IPlayerInfo): answers from the given
// functions, each of which may be null ("no names", "no data folder", "log setting unknown").
// SetTestPlayerInfo with three nulls uninstalls it. Header only, so that core tests can use it.

#include <string>

#include "Runtime/Utilities/IPlayerInfo.h"

typedef bool (*TestPlayerNamesFunc)(std::string& companyName, std::string& productName);
typedef std::string (*TestDataFolderFunc)();
typedef PlayerLogSetting (*TestLogSettingFunc)();

class TestPlayerInfo : public IPlayerInfo
{
public:
    bool GetPlayerNames(std::string& companyName, std::string& productName) override
    {
        return names != nullptr && names(companyName, productName);
    }
    std::string GetDataFolder() override { return dataFolder ? dataFolder() : std::string(); }
    PlayerLogSetting GetPlayerLogSetting() override { return logSetting ? logSetting() : kPlayerLogUnknown; }

    TestPlayerNamesFunc names = nullptr;
    TestDataFolderFunc dataFolder = nullptr;
    TestLogSettingFunc logSetting = nullptr;
};

inline void SetTestPlayerInfo(TestPlayerNamesFunc names, TestDataFolderFunc dataFolder, TestLogSettingFunc logSetting)
{
    static TestPlayerInfo s_Info;
    s_Info.names = names;
    s_Info.dataFolder = dataFolder;
    s_Info.logSetting = logSetting;
    const bool any = names != nullptr || dataFolder != nullptr || logSetting != nullptr;
    SetIPlayerInfo(any ? &s_Info : nullptr);
}
