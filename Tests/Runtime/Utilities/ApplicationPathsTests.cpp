#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/ApplicationPaths.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/PlatformFolders.h"
#include "Tests/Runtime/Utilities/TestFiles.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/Engine/TestPlayerInfo.h"

using testutil::TempFolder;

namespace
{
    std::string g_Company, g_Product, g_DataFolder;
    bool g_HasSettings = false;
    bool Names(std::string& company, std::string& product)
    {
        company = g_Company;
        product = g_Product;
        return g_HasSettings;
    }
    std::string DataFolder() { return g_DataFolder; }

    // Points every per-user folder into a temporary folder and installs the player hooks.
    class ApplicationPathsTest : public ::testing::Test
    {
    protected:
        TempFolder home;
        std::vector<std::pair<std::string, std::string>> savedEnvironment;
        std::vector<std::string> unsetEnvironment;

        void SetUp() override
        {
            for (const char* name : { "HOME", "TMPDIR", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME" })
            {
                const char* value = getenv(name);
                if (value)
                    savedEnvironment.emplace_back(name, value);
                else
                    unsetEnvironment.push_back(name);
            }
            setenv("HOME", home.path.c_str(), 1);
            unsetenv("XDG_CACHE_HOME");
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("XDG_STATE_HOME");
            unsetenv("XDG_DATA_HOME");
            setenv("TMPDIR", (home / "tmp").c_str(), 1);
            g_Company = "My Co.";
            g_Product = "Game: 1";
            g_DataFolder.clear();
            g_HasSettings = true;
            SetTestPlayerInfo(Names, DataFolder, nullptr);
        }
        void TearDown() override
        {
            SetTestPlayerInfo(nullptr, nullptr, nullptr);
            for (const auto& saved : savedEnvironment)
                setenv(saved.first.c_str(), saved.second.c_str(), 1);
            for (const std::string& name : unsetEnvironment)
                unsetenv(name.c_str());
        }
    };
}

TEST(ApplicationPathNames, LegalPathNameRules)
{
    struct Case { const char* in; const char* broken; const char* correct; };
    const Case cases[] = {
        { "A.B", "A._", "A_B" },
        { "My Co.", "My Co.", "My Co_" },
        { "Game: 1", "Game:_1", "Game_ 1" },
        { "", "", "" },
        { "a..b", "a.__", "a__b" },
    };
    for (const Case& c : cases)
    {
        std::string broken = c.in, correct = c.in;
        ConvertToLegalPathNameBroken(broken);
        ConvertToLegalPathNameCorrectly(correct);
        EXPECT_EQ(broken, c.broken) << c.in;
        EXPECT_EQ(correct, c.correct) << c.in;
    }
}

TEST_F(ApplicationPathsTest, XDGFoldersFollowVariablesOrHome)
{
    EXPECT_EQ(systeminfo::GetPersistentDataPath(), home / ".cache/Nerin");
    EXPECT_EQ(GetUserLogFolder(), home / ".local/state/Nerin");
    EXPECT_EQ(GetUserPreferencesFolder(), home / ".config/Nerin");
    EXPECT_EQ(GetUserApplicationSupportFolder(), home / ".local/share/Nerin");
    EXPECT_EQ(GetUserBundleCacheFolder(), home / ".cache/Nerin-BundleCache");
    EXPECT_EQ(systeminfo::GetTemporaryCachePath(), home / "tmp");

    setenv("XDG_CACHE_HOME", "/x/cache", 1);
    setenv("XDG_STATE_HOME", "relative/ignored", 1);
    EXPECT_EQ(systeminfo::GetPersistentDataPath(), "/x/cache/Nerin");
    EXPECT_EQ(GetUserBundleCacheFolder(), "/x/cache/Nerin-BundleCache");
    EXPECT_EQ(GetUserLogFolder(), home / ".local/state/Nerin");

    setenv("HOME", "", 1);
    EXPECT_EQ(GetUserPreferencesFolder(), "");
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(GetUserBundleCacheFolder(), "");
}

TEST_F(ApplicationPathsTest, PersistentFolderUsesBundleIdentifierAndIsCreated)
{
    const std::string folder = GetPersistentDataPathApplicationSpecific();
    EXPECT_EQ(folder, home / ".cache/Nerin/Game: 1");
    EXPECT_TRUE(IsDirectoryCreated(folder));
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), home / "tmp/Game: 1");
}

TEST_F(ApplicationPathsTest, ExistingLegacyFolderIsKept)
{
    EXPECT_EQ(GetApplicationSpecificDataPathAppendix(true), "My Co./Game:_1");
    const std::string legacy = home / ".cache/Nerin/My Co./Game:_1";
    ASSERT_TRUE(CreateDirectoryRecursive(legacy));
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), legacy);
}

TEST_F(ApplicationPathsTest, BundleSettingsBesideDataFolderNameTheApplication)
{
    ASSERT_TRUE(CreateDirectoryRecursive(home / "game/Data"));
    testutil::WriteFile(home / "game/BundleSettings.txt", "other=1\nidentifier=com.example.game\n");
    g_DataFolder = home / "game/Data";
    EXPECT_EQ(GetMainBundleIdentifier(), "com.example.game");
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), home / ".cache/Nerin/com.example.game");
    EXPECT_EQ(GetStreamingAssetsPath(), home / "game/Data/StreamingAssets");
    // Scripts read the game's own files beside its levels.
    EXPECT_EQ(GetAppDataPath(), home / "game/Data");
}

TEST_F(ApplicationPathsTest, NoBaseFolderOrNoNameGivesEmptyAndCreatesNothing)
{
    setenv("HOME", "", 1);
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), "");
    setenv("HOME", home.path.c_str(), 1);
    g_HasSettings = false;
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), "");
    EXPECT_FALSE(IsDirectoryCreated(home / ".cache"));
}

TEST_F(ApplicationPathsTest, GlobalPreferencesPersistInTheConfigFolder)
{
    EXPECT_EQ(GetGlobalPreference("missing"), "");
    EXPECT_TRUE(GetGlobalBoolPreference("missing", true));

    SetGlobalPreference("name", "line one\nkey=value \\ end");
    SetGlobalBoolPreference("flag", true);
    SetGlobalPreference("upper", "YES");
    EXPECT_EQ(GetGlobalPreference("name"), "line one\nkey=value \\ end");
    EXPECT_TRUE(GetGlobalBoolPreference("flag", false));
    EXPECT_FALSE(GetGlobalBoolPreference("upper", false));
    SetGlobalBoolPreference("flag", false);
    EXPECT_FALSE(GetGlobalBoolPreference("flag", true));

    // Stored on disk in one file per domain, read back by a fresh process.
    const std::string file = home / (std::string(".config/Nerin/") + kGlobalPreferencesDomain + ".prefs");
    EXPECT_TRUE(IsFileCreated(file));
    int status = RunInChild([] { return GetGlobalPreference("upper") == "YES" ? 0 : 1; });
    EXPECT_EQ(status, 0);
}

TEST_F(ApplicationPathsTest, DamagedPreferencesFileIsReadWithoutCrashing)
{
    const std::string file = home / (std::string(".config/Nerin/") + kGlobalPreferencesDomain + ".prefs");
    ASSERT_TRUE(CreateDirectoryRecursive(home / ".config/Nerin"));
    const char raw[] = "no separator\n\0\xff=\\\nkey=v\\";
    testutil::WriteFile(file, std::string(raw, sizeof(raw) - 1));
    EXPECT_EQ(GetGlobalPreference("key"), "v\\");
    SetGlobalPreference("new", "1");
    EXPECT_EQ(GetGlobalPreference("new"), "1");
    EXPECT_EQ(GetGlobalPreference("key"), "v\\");
}

TEST(DateTime, OrderAndByteSwap)
{
    DateTime a, b;
    EXPECT_EQ(a, b);
    a.lowBits = 1;
    b.lowBits = 2;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    a.highBits = 1;
    b.middleBits = 0xffffffff;
    EXPECT_TRUE(b < a);
    b.highBits = 1;
    EXPECT_TRUE(a < b);

    DateTime c;
    c.highBits = 0x0102;
    c.lowBits = 0x0304;
    c.middleBits = 0x05060708;
    DateTime swapped = c;
    ByteSwapDateTime(swapped);
    const unsigned char expected[8] = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08 };
    EXPECT_EQ(memcmp(&swapped, expected, 8), 0);
    ByteSwapDateTime(swapped);
    EXPECT_EQ(swapped, c);
}
