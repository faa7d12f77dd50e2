#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Runtime/Player/Startup/StartupTestEnvironment.h"

namespace
{
    // Stands in for an asset bundle: it owns the list of files it was opened from, freed with it.
    class FileListOwner : public NamedObject
    {
    public:
        typedef NamedObject Super;
        FileListOwner(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
        int GetClassIDVirtualInternal() const override { return ClassID(AssetBundle); }
        std::vector<std::string> m_Files;
    };

    FileListOwner* MakeBundle()
    {
        FileListOwner* bundle = NERIN_NEW(FileListOwner, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(bundle);
        return bundle;
    }

    class LevelLoadingTest : public ::testing::Test
    {
    protected:
        void SetUp() override { InitPathNamePersistentManager(); }
        void TearDown() override
        {
            ReleasePreloadManager();
            CleanupPersistentManager();
        }
    };
}

// The list belongs to the bundle, which is destroyed before the streams are unloaded.
TEST_F(LevelLoadingTest, UnloadingABundleUsesItsFileListAfterDestroyingIt)
{
    FileListOwner* bundle = MakeBundle();
    bundle->m_Files = { "CAB-first.bundle", "CAB-second.bundle" };
    const int bundleID = bundle->GetInstanceID();
    GetPersistentManager().GetInstanceIDFromPathAndFileID("CAB-first.bundle", 1);

    UnloadAssetBundleFiles(*bundle, &bundle->m_Files, true);

    EXPECT_EQ(Object::IDToPointerNoThreadCheck(bundleID), nullptr);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

TEST_F(LevelLoadingTest, UnloadingABundleWhoseFilesAreGoneOnlyDestroysTheBundle)
{
    LogCapture log;
    FileListOwner* bundle = MakeBundle();
    const int bundleID = bundle->GetInstanceID();
    UnloadAssetBundleFiles(*bundle, nullptr, false);
    EXPECT_EQ(log.Count("Resource file has already been unloaded."), 1);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(bundleID), nullptr);
}

TEST_F(LevelLoadingTest, DontDestroyOnLoadKeepsDuplicatesAndNullEntries)
{
    LevelLoading& loading = GetLevelLoading();
    loading.ResetLoadLevel(0);
    FileListOwner* object = MakeBundle();
    DontDestroyOnLoad(object);
    DontDestroyOnLoad(object);
    DontDestroyOnLoad(nullptr);
    ASSERT_EQ(loading.m_DontDestroyOnLoad.size(), 3u);
    EXPECT_EQ(loading.m_DontDestroyOnLoad[1].GetInstanceID(), object->GetInstanceID());
    EXPECT_EQ(loading.m_DontDestroyOnLoad[2].GetInstanceID(), 0);
    loading.ResetLoadLevel(0);
    EXPECT_TRUE(loading.m_DontDestroyOnLoad.empty());
    DestroySingleObject(object);
}
