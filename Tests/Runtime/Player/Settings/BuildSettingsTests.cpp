// Build settings: the stored record, scene names and data files, class hashes.

#include <gtest/gtest.h>

#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/Player/Settings/SettingsTestSupport.h"

namespace
{
class BuildSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings), 0, kMemBaseObject, kObjectCreateDefault));
        ASSERT_NE(nullptr, m_Settings);
    }
    void TearDown() override { DestroySingleObject(m_Settings); }

    // Two scenes, the switches false/true/false, version 3.0.0f1 and three class hashes.
    static Bytes StoredRecord(bool bigEndian)
    {
        Bytes b(bigEndian);
        b.I32(2).String("Assets/Menu.nerin").String("Assets/Sub/Game.nerin");
        for (int i = 0; i < 11; ++i)
            b.Bool(i == 3);
        b.Bool(false).Bool(true).Bool(false).Align();
        b.String("3.0.0f1").String("");
        b.I32(3).I32(1).U32(0xAABBCCDD).I32(4).U32(0x11223344).I32(114).U32(0x55667788);
        return b;
    }

    static void ExpectStoredRecord(const BuildSettings& settings)
    {
        ASSERT_EQ(2, settings.GetLevelCount());
        EXPECT_EQ("Assets/Sub/Game.nerin", settings.levels[1]);
        EXPECT_TRUE(settings.m_UnusedFlags[3]);
        EXPECT_FALSE(settings.enableDynamicBatching);
        EXPECT_TRUE(settings.isDebugBuild);
        EXPECT_FALSE(settings.usesOnMouseEvents);
        EXPECT_EQ("3.0.0f1", settings.m_Version);
        EXPECT_EQ(0x11223344u, settings.GetHashOfClass(4));
        EXPECT_EQ(0x55667788u, settings.GetHashOfClass(114));
    }

    BuildSettings* m_Settings = nullptr;
};

TEST_F(BuildSettingsTest, DefaultsBeforeLoading)
{
    EXPECT_TRUE(m_Settings->enableDynamicBatching);
    EXPECT_TRUE(m_Settings->isDebugBuild);
    EXPECT_TRUE(m_Settings->usesOnMouseEvents);
    EXPECT_EQ("1.6.0", m_Settings->m_Version);
    EXPECT_EQ((int32_t)GetNumericVersion("1.6.0"), m_Settings->m_NumericVersion);
}

TEST_F(BuildSettingsTest, StoredRecordReadsInEveryReader)
{
    enum Reader { kNative, kSwapped, kSafe };
    for (Reader reader : {kNative, kSwapped, kSafe})
    {
        BuildSettings* settings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings), 0, kMemBaseObject, kObjectCreateDefault));
        bool read = reader == kSafe ? SafeReadWithOwnTree(*settings, StoredRecord(false))
                                    : StreamRead(*settings, StoredRecord(reader == kSwapped), reader == kSwapped);
        EXPECT_TRUE(read) << reader;
        ExpectStoredRecord(*settings);
        DestroySingleObject(settings);
    }
}

TEST_F(BuildSettingsTest, WritesTheStoredBytesBack)
{
    ASSERT_TRUE(StreamRead(*m_Settings, StoredRecord(false), false));
    EXPECT_EQ(StoredRecord(false).data(), StreamWrite(*m_Settings));
}

TEST_F(BuildSettingsTest, SceneNamesAndDataFiles)
{
    ASSERT_TRUE(StreamRead(*m_Settings, StoredRecord(false), false));
    m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ((std::vector<std::string>{"mainData", "level0"}), m_Settings->levelPathNames);
    EXPECT_EQ(1, m_Settings->GetLevelIndex("game"));
    EXPECT_EQ("Game", m_Settings->GetLevelName(1));
    EXPECT_EQ("level0", m_Settings->GetLevelPathName(std::string("GAME")));
    EXPECT_EQ("mainData", m_Settings->GetLevelPathName(0));
    EXPECT_EQ("", m_Settings->GetLevelPathName(-1));
    EXPECT_EQ("", m_Settings->GetLevelPathName(2));
    EXPECT_EQ("", m_Settings->GetLevelName(2));
    EXPECT_EQ("", m_Settings->GetLevelName(-1));
    EXPECT_EQ("", m_Settings->GetLevelPathName(std::string("Missing")));
    EXPECT_EQ((int32_t)GetNumericVersion("3.0.0f1"), m_Settings->m_NumericVersion);
}

TEST_F(BuildSettingsTest, LaterScenesGetNumberedDataFilesAndTheFirstOfTwoNamesWins)
{
    m_Settings->levels = {"Assets/Start.nerin", "A/Level.nerin", "B/Level.nerin", "C/Other.nerin"};
    m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ((std::vector<std::string>{"mainData", "level0", "level1", "level2"}), m_Settings->levelPathNames);
    EXPECT_EQ(1, m_Settings->GetLevelIndex("LEVEL"));
}

TEST_F(BuildSettingsTest, ABuildWithoutScenesHasOneUnnamedSceneInMainData)
{
    m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(1, m_Settings->GetLevelCount());
    EXPECT_EQ("", m_Settings->levels[0]);
    EXPECT_EQ("mainData", m_Settings->GetLevelPathName(0));
}

TEST_F(BuildSettingsTest, CheckedLookupNamesTheMissingScene)
{
    m_Settings->AwakeFromLoad(kDidLoadFromDisk);
    LogCapture log;
    EXPECT_EQ(-1, m_Settings->GetLevelIndexChecked("Nowhere"));
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ("Level Nowhere couldn't be found because it has not been added to the build settings.\n"
              "To add a level to the build settings use the menu File->Build Settings...",
              log.Messages()[0]);
}

TEST_F(BuildSettingsTest, ClassHashLookupFindsOnlyStoredClasses)
{
    m_Settings->runtimeClassHashes = {{4, 0x40u}, {20, 0x200u}, {114, 0x1140u}};
    const struct
    {
        int classID;
        uint32_t hash;
    } kCases[] = {{1, 0}, {4, 0x40u}, {5, 0}, {20, 0x200u}, {113, 0}, {114, 0x1140u}, {1000, 0}};
    for (const auto& c : kCases)
        EXPECT_EQ(c.hash, m_Settings->GetHashOfClass(c.classID)) << c.classID;
}

TEST_F(BuildSettingsTest, NumericVersionOrdersContentVersions)
{
    const int32_t focusThreshold = (int32_t)GetNumericVersion("2.6.1f3");
    const struct
    {
        const char* version;
        bool later;
    } kCases[] = {{"2.6.1f3", false}, {"2.6.1f4", true}, {"3.0.0f1", true}, {"2.6.0f7", false}};
    for (const auto& c : kCases)
    {
        m_Settings->m_Version = c.version;
        m_Settings->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.later, m_Settings->m_NumericVersion > focusThreshold) << c.version;
    }
}
}
