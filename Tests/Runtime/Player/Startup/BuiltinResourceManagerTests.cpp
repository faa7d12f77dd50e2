#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Runtime/Player/Startup/StartupTestEnvironment.h"

namespace
{
    class BuiltinResourceManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitPathNamePersistentManager();
            m_Manager.InitializeResources();
        }
        void TearDown() override { CleanupPersistentManager(); }

        const BuiltinResourceManager::Resource* Find(const char* name, int classID) const
        {
            for (const BuiltinResourceManager::Resource& r : m_Manager.GetEntries())
                if (std::strcmp(r.name, name) == 0 && r.classID == classID)
                    return &r;
            return nullptr;
        }

        BuiltinResourceManager m_Manager;
    };
}

TEST_F(BuiltinResourceManagerTest, RegistersTheWholeTableSortedByNameThenClass)
{
    const std::vector<BuiltinResourceManager::Resource>& entries = m_Manager.GetEntries();
    EXPECT_EQ(entries.size(), 65u);
    EXPECT_EQ(m_Manager.GetResourcePath(), "Library/nerin default resources");
    std::set<int> instanceIDs;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_NE(entries[i].instanceID, 0) << entries[i].name;
        EXPECT_NE(entries[i].classID, -1) << entries[i].name;
        instanceIDs.insert(entries[i].instanceID);
        if (i > 0)
        {
            int byName = std::strcmp(entries[i - 1].name, entries[i].name);
            EXPECT_TRUE(byName < 0 || (byName == 0 && entries[i - 1].classID < entries[i].classID)) << entries[i].name;
        }
    }
    EXPECT_EQ(instanceIDs.size(), entries.size());
}

TEST_F(BuiltinResourceManagerTest, LocalFileIDsFollowTheTable)
{
    const struct { const char* name; int classID; int fileID; } cases[] = {
        { "Shadow-ScreenBlur.shader", ClassID(Shader), 60 }, { "Internal-Clear.shader", ClassID(Shader), 68 },
        { "Internal-Halo.shader", ClassID(Shader), 105 }, { "Internal-GUITextureBlit.shader", ClassID(Shader), 9003 },
        { "Arial.ttf", ClassID(Material), 10100 }, { "Arial.ttf", ClassID(Font), 10102 }, { "Arial.ttf", ClassID(Texture2D), 10103 },
        { "Cube.fbx", ClassID(Mesh), 10202 }, { "New-Cylinder.fbx", ClassID(Mesh), 10206 }, { "Quad.fbx", ClassID(Mesh), 10210 },
        { "Sphere.fbx", ClassID(Mesh), 10200 }, { "Capsule.fbx", ClassID(Mesh), 10205 },
        { "GameSkin/GameSkin.guiskin", ClassID(RiduRerereviz), 11000 }, { "GameSkin/slidert humb hover.png", ClassID(Texture2D), 11012 },
        { "GameSkin/textfield hover.png", ClassID(Texture2D), 11026 }, { "Terrain", ClassID(MonoScript), 12000 },
        { "GUISkin", ClassID(MonoScript), 12001 }, { "WarningSign.psd", ClassID(Texture2D), 10411 } };
    for (const auto& c : cases)
    {
        const BuiltinResourceManager::Resource* resource = Find(c.name, c.classID);
        ASSERT_NE(resource, nullptr) << c.name;
        EXPECT_EQ(resource->fileID, c.fileID) << c.name;
        EXPECT_EQ(resource->instanceID, GetPersistentManager().GetInstanceIDFromPathAndFileID(kResourcePath, c.fileID)) << c.name;
    }
}

TEST_F(BuiltinResourceManagerTest, UnregisteredPairsGiveNullWithoutAMessage)
{
    LogCapture log;
    EXPECT_EQ(m_Manager.GetResource(ClassID(Shader), "Arial.ttf"), nullptr);
    EXPECT_EQ(m_Manager.GetResource(ClassID(Texture), "Soft.psd"), nullptr);
    EXPECT_EQ(m_Manager.GetResource(ClassID(Font), "arial.ttf"), nullptr);
    EXPECT_EQ(m_Manager.GetResource(ClassID(Font), ""), nullptr);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(BuiltinResourceManagerTest, ResourceMissingFromTheFileLogsEveryRequest)
{
    LogCapture log;
    EXPECT_EQ(m_Manager.GetResource(ClassID(Texture2D), "Soft.psd"), nullptr);
    EXPECT_EQ(m_Manager.GetResource(ClassID(Texture2D), "Soft.psd"), nullptr);
    EXPECT_EQ(log.Count("The resource Soft.psd could not be loaded from the resource file!"), 2);

    std::vector<Object*> all = m_Manager.GetAllResources();
    EXPECT_EQ(all.size(), m_Manager.GetEntries().size());
    for (Object* object : all)
        EXPECT_EQ(object, nullptr);
}

TEST(BuiltinResourceManager, LookupBeforeRegistrationGivesNull)
{
    BuiltinResourceManager empty;
    LogCapture log;
    EXPECT_EQ(empty.GetResource(ClassID(Font), "Arial.ttf"), nullptr);
    EXPECT_TRUE(log.Messages().empty());
}
