// Path names and global file indices, instance IDs of file addresses, references between files, files
// opened on demand and unloaded, and loading single objects on the main thread.

#include <filesystem>
#include <map>

#include "Runtime/File/File.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"

using namespace PersistentTest;

namespace
{
    const int kAsset = TestAsset::kClassID;

    RawObject Asset(int64_t localID, int32_t value, int32_t refFile = 0, int32_t refPath = 0)
    {
        return RawObject{ localID, TestAssetBytes("asset", value, 2.0f, refFile, refPath, 0, false), kAsset, int16_t(kAsset) };
    }

    RawFile FileWith(std::vector<RawObject> objects, std::vector<std::string> externals = {})
    {
        RawFile file;
        file.types.push_back({ kAsset, TestAssetTypeTreeBytes(false) });
        file.objects = std::move(objects);
        for (const std::string& path : externals)
            file.externals.push_back({ path });
        return file;
    }

    class PersistentManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_PreviousDirectory = File::GetCurrentDirectory();
            File::SetCurrentDirectory(m_Folder.Root());
            m_Manager = NERIN_NEW(PathNamePersistentManager, kMemManager)(2);
        }
        void TearDown() override
        {
            for (const std::string& path : m_Paths)
            {
                std::set<int> loaded;
                m_Manager->GetLoadedInstanceIDsAtPath(path, &loaded);
                for (int id : loaded)
                    if (Object* o = Object::IDToPointerNoThreadCheck(id))
                        UnloadObject(o);
            }
            CleanupPersistentManager();
            File::SetCurrentDirectory(m_PreviousDirectory);
        }
        void Write(const std::string& name, const RawFile& file)
        {
            m_Folder.Write(name, file.Build());
            m_Paths.push_back(name);
        }
        int IndexOf(const std::string& path)
        {
            m_Manager->Lock();
            int index = m_Manager->InsertPathNameInternal(path, true);
            m_Manager->Unlock();
            return index;
        }

        TempFolder m_Folder;
        std::string m_PreviousDirectory;
        PersistentManager* m_Manager = nullptr;
        std::vector<std::string> m_Paths;
    };
}

TEST_F(PersistentManagerTest, PathsGetIndicesInRegistrationOrderIgnoringAsciiCase)
{
    PersistentManager& m = *m_Manager;
    m.Lock();
    EXPECT_EQ(0, m.InsertPathNameInternal("Level0", true));
    EXPECT_EQ(1, m.InsertPathNameInternal("sharedassets0.assets", true));
    EXPECT_EQ(0, m.InsertPathNameInternal("LEVEL0", true));
    EXPECT_EQ("Level0", m.PathIDToPathNameInternal(0));
    // Accented letters are compared exactly.
    EXPECT_EQ(2, m.InsertPathNameInternal("\xC3\x89t\xC3\xA9", true));
    EXPECT_EQ(3, m.InsertPathNameInternal("\xC3\xA9t\xC3\xA9", true));
    size_t streams = m.GetStreamCount();
    EXPECT_EQ(-1, m.InsertPathNameInternal("unknown", false));
    EXPECT_EQ(streams, m.GetStreamCount());
    EXPECT_EQ(4u, streams);
    EXPECT_EQ(1, m.InsertFileIdentifierInternal(FileIdentifier("sharedassets0.assets", NerinGUID(1, 2, 3, 4), 2), true));
    EXPECT_EQ(1, m.InsertFileIdentifierInternal(FileIdentifier("sharedassets0.assets", NerinGUID(9, 9, 9, 9), 3), true));
    FileIdentifier back = m.PathIDToFileIdentifierInternal(1);
    EXPECT_EQ("sharedassets0.assets", back.pathName);
    EXPECT_EQ(0, back.type);
    EXPECT_FALSE(back.guid.IsValid());
    m.Unlock();
}

TEST_F(PersistentManagerTest, InstanceIDsCountUpByTwoAndJumpAfterTheManagers)
{
    PersistentManager& m = *m_Manager;
    EXPECT_EQ(2, m.GetInstanceIDFromPathAndFileID("mainData", 1));
    EXPECT_EQ(4, m.GetInstanceIDFromPathAndFileID("mainData", 2));
    EXPECT_EQ(6, m.GetInstanceIDFromPathAndFileID("level0", 1));
    EXPECT_EQ(4, m.GetInstanceIDFromPathAndFileID("MAINDATA", 2));
    m.DoneLoadingManagers();
    EXPECT_EQ(10002, m.GetInstanceIDFromPathAndFileID("level0", 2));
    EXPECT_EQ(0, m.SerializedObjectIdentifierToInstanceID(SerializedObjectIdentifier(-1, 5)));

    SerializedObjectIdentifier address;
    EXPECT_TRUE(m.InstanceIDToSerializedObjectIdentifier(6, address));
    EXPECT_EQ(SerializedObjectIdentifier(IndexOf("level0"), 1), address);
    EXPECT_FALSE(m.InstanceIDToSerializedObjectIdentifier(8, address));
    EXPECT_EQ(SerializedObjectIdentifier(-1, 0), address);
    EXPECT_EQ("mainData", m.GetPathName(4));
    EXPECT_EQ(2, m.GetLocalFileID(4));
    EXPECT_EQ(0, m.GetLocalFileID(12345));
}

TEST(RemapperTest, BothDirectionsStayInStepThroughInsertsAndRemovals)
{
    // Addresses handed out out of order, across two files, with local IDs that differ by large powers
    // of two (they must not collide into one chain) and a negative one.
    const SerializedObjectIdentifier addresses[] = {
        { 3, 5 }, { 3, 1 }, { 4, 1 }, { 3, 1 << 20 }, { 3, 1 << 30 }, { 4, -7 }, { 3, 2 }, { 4, 1 << 20 },
    };
    Remapper remapper;
    std::map<SerializedObjectIdentifier, int> expected;
    int next = 2;
    for (const SerializedObjectIdentifier& address : addresses)
    {
        EXPECT_EQ(next, remapper.GetOrGenerateMemoryID(address));
        expected[address] = next;
        next += 2;
    }
    for (const SerializedObjectIdentifier& address : addresses)
        EXPECT_EQ(expected[address], remapper.GetOrGenerateMemoryID(address));
    std::vector<int> ofFile3;
    remapper.GetInstanceIDsOfFile(3, ofFile3);
    EXPECT_EQ((std::vector<int>{ 4, 14, 2, 8, 10 }), ofFile3);

    // Forgetting one ID and then a whole file leaves the other file's mappings intact both ways.
    const SerializedObjectIdentifier negative(4, -7), stillMapped(4, 1);
    remapper.Remove(expected[negative]);
    remapper.RemoveCompleteFile(3);
    EXPECT_EQ(2u, remapper.GetStoredCount());
    SerializedObjectIdentifier out;
    for (const auto& [address, id] : expected)
    {
        const bool kept = address.serializedFileIndex == 4 && address.localIdentifierInFile != -7;
        EXPECT_EQ(kept, remapper.InstanceIDToSerializedObjectIdentifier(id, out)) << id;
        EXPECT_EQ(kept, remapper.IsInstanceIDMapped(id)) << id;
        if (kept)
        {
            EXPECT_EQ(address, out);
        }
    }
    // A forgotten address gets a new ID; a kept one its old ID.
    EXPECT_EQ(next, remapper.GetOrGenerateMemoryID(SerializedObjectIdentifier(3, 5)));
    EXPECT_EQ(next + 2, remapper.GetOrGenerateMemoryID(negative));
    EXPECT_EQ(expected[stillMapped], remapper.GetOrGenerateMemoryID(stillMapped));
    // Odd IDs are never handed out and resolve to nothing.
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(INT32_MIN + 1, out));
    EXPECT_FALSE(remapper.IsInstanceIDMapped(INT32_MIN + 3));
    remapper.Remove(INT32_MIN + 1);
}

TEST_F(PersistentManagerTest, PreallocatedRangeNeedsNoStoredMapping)
{
    PersistentManager& m = *m_Manager;
    int file = IndexOf("level1");
    m.DoneLoadingManagers();
    Remapper& remapper = m.GetRemapperInternal();
    ASSERT_TRUE(remapper.SetPreallocatedRange(file, 10));
    EXPECT_EQ(10012, m.SerializedObjectIdentifierToInstanceID(SerializedObjectIdentifier(file, 5)));
    SerializedObjectIdentifier address;
    EXPECT_TRUE(m.InstanceIDToSerializedObjectIdentifier(10012, address));
    EXPECT_EQ(SerializedObjectIdentifier(file, 5), address);
    EXPECT_EQ(0u, remapper.GetStoredCount());
    remapper.ClearPreallocatedRange();
    EXPECT_FALSE(m.InstanceIDToSerializedObjectIdentifier(10012, address));
    // A range that would leave the instance-ID space is refused.
    EXPECT_FALSE(remapper.SetPreallocatedRange(file, INT32_MAX / 2));
}

TEST_F(PersistentManagerTest, ReferencesResolveThroughTheExternalTable)
{
    Write("a", FileWith({ Asset(1, 10, 2, 7), Asset(2, 20, 3, 7), Asset(3, 30, 0, 1) }, { "b", "c" }));
    PersistentManager& m = *m_Manager;
    int first = m.GetInstanceIDFromPathAndFileID("a", 1);
    int second = m.GetInstanceIDFromPathAndFileID("a", 2);
    int third = m.GetInstanceIDFromPathAndFileID("a", 3);

    TestAsset* viaSecondExternal = dynamic_instanceID_cast<TestAsset*>(first);
    ASSERT_NE(viaSecondExternal, nullptr);
    EXPECT_EQ(m.GetInstanceIDFromPathAndFileID("c", 7), viaSecondExternal->m_Ref.GetInstanceID());
    TestAsset* pastTheTable = dynamic_instanceID_cast<TestAsset*>(second);
    ASSERT_NE(pastTheTable, nullptr);
    EXPECT_EQ(0, pastTheTable->m_Ref.GetInstanceID());
    TestAsset* sameFile = dynamic_instanceID_cast<TestAsset*>(third);
    ASSERT_NE(sameFile, nullptr);
    EXPECT_EQ(first, sameFile->m_Ref.GetInstanceID());
    EXPECT_EQ(viaSecondExternal, static_cast<Object*>(sameFile->m_Ref));
}

TEST_F(PersistentManagerTest, WritingReferencesAddsOneExternalPerFile)
{
    Write("a", FileWith({ Asset(1, 1) }));
    PersistentManager& m = *m_Manager;
    int own = m.GetInstanceIDFromPathAndFileID("a", 1);
    int b3 = m.GetInstanceIDFromPathAndFileID("b", 3);
    int b4 = m.GetInstanceIDFromPathAndFileID("b", 4);
    m.Lock();
    int a = m.InsertPathNameInternal("a", false);
    SerializedFile* file = m.GetSerializedFileInternal(a);
    ASSERT_NE(file, nullptr);
    m.PushActiveFileInternal(a);
    LocalSerializedObjectIdentifier local;
    m.InstanceIDToLocalSerializedObjectIdentifierInternal(b3, local);
    EXPECT_EQ(1, local.localSerializedFileIndex);
    EXPECT_EQ(3, local.localIdentifierInFile);
    m.InstanceIDToLocalSerializedObjectIdentifierInternal(b4, local);
    EXPECT_EQ(1, local.localSerializedFileIndex);
    EXPECT_EQ(4, local.localIdentifierInFile);
    EXPECT_EQ(1u, file->GetExternalRefCount());
    EXPECT_EQ("b", file->GetExternalRef(0).pathName);
    m.InstanceIDToLocalSerializedObjectIdentifierInternal(own, local);
    EXPECT_EQ(0, local.localSerializedFileIndex);
    EXPECT_EQ(1, local.localIdentifierInFile);
    m.InstanceIDToLocalSerializedObjectIdentifierInternal(99999, local);
    EXPECT_EQ(0, local.localIdentifierInFile);
    // Reading the new reference back goes through the same table.
    int back = 0;
    m.LocalSerializedObjectIdentifierToInstanceIDInternal(LocalSerializedObjectIdentifier{ 1, 4 }, back);
    EXPECT_EQ(b4, back);
    m.LocalSerializedObjectIdentifierToInstanceIDInternal(LocalSerializedObjectIdentifier{ 1, 0 }, back);
    EXPECT_EQ(0, back);
    m.PopActiveFileInternal();
    m.Unlock();
}

TEST_F(PersistentManagerTest, ReadObjectLoadsOnDemandAndAwakesOnce)
{
    Write("a", FileWith({ Asset(1, 10) }));
    PersistentManager& m = *m_Manager;
    int id = m.GetInstanceIDFromPathAndFileID("a", 1);
    EXPECT_TRUE(m.IsObjectAvailable(id));
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
    TestAsset* asset = dynamic_instanceID_cast<TestAsset*>(id);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset, Object::IDToPointerNoThreadCheck(id));
    EXPECT_EQ(10, asset->m_Value);
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_EQ((std::vector<int>{ int(kDidLoadFromDisk) }), asset->m_AwakeModes);
    EXPECT_EQ(kAsset, m.GetSerializedClassID(id));
    EXPECT_EQ(kAsset, m.GetClassIDFromPathAndFileID("a", 1));

    LogCapture log;
    EXPECT_EQ(nullptr, m.ReadObject(m.GetInstanceIDFromPathAndFileID("a", 2)));
    EXPECT_EQ(nullptr, m.ReadObject(m.GetInstanceIDFromPathAndFileID("missing", 1)));
    EXPECT_EQ(nullptr, m.ReadObject(777777));
    EXPECT_FALSE(m.IsObjectAvailable(m.GetInstanceIDFromPathAndFileID("missing", 1)));
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(PersistentManagerTest, UnloadedObjectLookedUpByIDOnTheMainThreadIsLoaded)
{
    Write("a", FileWith({ Asset(1, 42) }));
    int id = m_Manager->GetInstanceIDFromPathAndFileID("a", 1);
    ASSERT_EQ(nullptr, Object::IDToPointerNoThreadCheck(id));
    TestAsset* asset = dynamic_cast<TestAsset*>(InstanceIDToObjectThreadSafe(id));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(42, asset->m_Value);
    EXPECT_EQ(asset, Object::IDToPointerNoThreadCheck(id));
    EXPECT_EQ((std::vector<int>{ int(kDidLoadFromDisk) }), asset->m_AwakeModes);
}

TEST_F(PersistentManagerTest, ExternalReferencesStayInsideTheDataFolder)
{
    // The data folder is a subfolder of the temporary folder; "outside" lies beside it and holds an
    // object that a climbing or absolute reference would load.
    const std::string data = m_Folder.Path("data");
    std::filesystem::create_directories(data + "/sub");
    File::SetCurrentDirectory(data);
    m_Folder.Write("outside", FileWith({ Asset(7, 700) }).Build());
    m_Folder.Write("data/inside", FileWith({ Asset(7, 800) }).Build());
    const struct
    {
        std::string path;
        int expectedValue;  // 0: the reference stays missing
    } cases[] = {
        { m_Folder.Path("outside"), 0 },
        { "../outside", 0 },
        { "sub/../../outside", 0 },
        { "./../outside", 0 },
        { "sub/../inside", 800 },
        { "inside", 800 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string name = "from" + std::to_string(&c - cases);
        m_Folder.Write("data/" + name, FileWith({ Asset(1, 1, 1, 7) }, { c.path }).Build());
        LogCapture log;
        TestAsset* asset = dynamic_instanceID_cast<TestAsset*>(m_Manager->GetInstanceIDFromPathAndFileID(name, 1));
        ASSERT_NE(asset, nullptr);
        TestAsset* target = dynamic_cast<TestAsset*>(static_cast<Object*>(asset->m_Ref));
        if (c.expectedValue == 0)
        {
            EXPECT_EQ(0, asset->m_Ref.GetInstanceID());
            EXPECT_EQ(1u, log.Count("The serialized file '" + name + "' refers to '" + c.path + "', a path outside the data folder"));
        }
        else
        {
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(c.expectedValue, target->m_Value);
            EXPECT_TRUE(log.Messages().empty());
        }
        UnloadObject(asset);
        if (target)
            UnloadObject(target);
    }
}

TEST_F(PersistentManagerTest, UnloadedStreamReopensUnderTheSameInstanceID)
{
    Write("a", FileWith({ Asset(1, 10) }));
    PersistentManager& m = *m_Manager;
    int id = m.GetInstanceIDFromPathAndFileID("a", 1);
    ASSERT_NE(nullptr, m.ReadObject(id));
    EXPECT_TRUE(m.IsStreamLoaded("a"));
    m.UnloadStream("a");
    EXPECT_FALSE(m.IsStreamLoaded("a"));
    UnloadObject(Object::IDToPointerNoThreadCheck(id));
    EXPECT_EQ(id, m.GetInstanceIDFromPathAndFileID("a", 1));
    TestAsset* again = dynamic_instanceID_cast<TestAsset*>(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(10, again->m_Value);
    EXPECT_TRUE(m.IsStreamLoaded("a"));

    m.UnloadNonDirtyStreams();
    EXPECT_FALSE(m.IsStreamLoaded("a"));
}

TEST_F(PersistentManagerTest, PathRemapRedirectsUntilCleared)
{
    Write("elsewhere", FileWith({ Asset(1, 55) }));
    Write("named", FileWith({ Asset(1, 66) }));
    PersistentManager& m = *m_Manager;
    m.SetPathRemap("named", m_Folder.Path("elsewhere"));
    EXPECT_EQ(m_Folder.Path("elsewhere"), m.RemapToAbsolutePath("named"));
    TestAsset* remapped = dynamic_instanceID_cast<TestAsset*>(m.GetInstanceIDFromPathAndFileID("named", 1));
    ASSERT_NE(remapped, nullptr);
    EXPECT_EQ(55, remapped->m_Value);
    // Spelled in another letter case, the path is still remapped (the built-in resources are asked for
    // as "Library/..." and remapped as "library/...").
    EXPECT_EQ(m_Folder.Path("elsewhere"), m.RemapToAbsolutePath("NAMED"));
    m.SetPathRemap("Named", "");
    EXPECT_EQ(m_Folder.Path("named"), m.RemapToAbsolutePath("named"));
}

TEST_F(PersistentManagerTest, UnpersistingForgetsTheMappingAndOptionallyTheFileEntry)
{
    Write("a", FileWith({ Asset(1, 1), Asset(2, 2) }));
    PersistentManager& m = *m_Manager;
    int first = m.GetInstanceIDFromPathAndFileID("a", 1);
    int second = m.GetInstanceIDFromPathAndFileID("a", 2);
    m.MakeObjectUnpersistent(first, kDestroyFromFile);
    m.MakeObjectUnpersistent(second, kDontDestroyFromFile);
    EXPECT_FALSE(m.IsObjectAvailableDontCheckActualFile(first));
    EXPECT_FALSE(m.IsObjectAvailableDontCheckActualFile(second));
    // The file entry of the first is gone, the second still yields a (new) ID.
    std::vector<LocalIdentifierInFileType> ids;
    m.GetAllFileIDs("a", ids);
    EXPECT_EQ((std::vector<LocalIdentifierInFileType>{ 2 }), ids);
    EXPECT_NE(second, m.GetInstanceIDFromPathAndFileID("a", 2));
}

TEST_F(PersistentManagerTest, QueriesOverAPath)
{
    Write("a", FileWith({ Asset(1, 1), Asset(2, 2), Asset(4, 4) }));
    PersistentManager& m = *m_Manager;
    int second = m.GetInstanceIDFromPathAndFileID("a", 2);
    ASSERT_NE(nullptr, m.ReadObject(second));
    std::set<int> loaded;
    m.GetLoadedInstanceIDsAtPath("a", &loaded);
    EXPECT_EQ((std::set<int>{ second }), loaded);
    EXPECT_EQ(3, m.CountInstanceIDsAtPath("a"));
    std::set<int> persistent;
    m.GetPersistentInstanceIDsAtPath("a", &persistent);
    EXPECT_EQ(3u, persistent.size());
    EXPECT_FALSE(m.IsFileEmpty("a"));
    EXPECT_TRUE(m.RemoveObjectsFromPath("a"));
    EXPECT_FALSE(m.RemoveObjectsFromPath("never-named"));
    persistent.clear();
    m.GetPersistentInstanceIDsAtPath("a", &persistent);
    EXPECT_TRUE(persistent.empty());
    // With its mapping gone the clean-up after the test cannot find the loaded object: unload it here.
    if (Object* o = Object::IDToPointerNoThreadCheck(second))
        UnloadObject(o);
    EXPECT_TRUE(PersistentManager::IsPathBuiltinResourceFile("Library/Nerin Default Resources"));
    EXPECT_FALSE(PersistentManager::IsPathBuiltinResourceFile("Library/Nerin Default Resources2"));
}

TEST_F(PersistentManagerTest, ReloadFromDiskRestoresTheStoredState)
{
    Write("a", FileWith({ Asset(1, 10) }));
    PersistentManager& m = *m_Manager;
    TestAsset* asset = dynamic_instanceID_cast<TestAsset*>(m.GetInstanceIDFromPathAndFileID("a", 1));
    ASSERT_NE(asset, nullptr);
    asset->m_Value = 99;
    EXPECT_TRUE(m.ReloadFromDisk(asset));
    EXPECT_EQ(10, asset->m_Value);

    TestAsset* runtime = CreateObjectFromCode<TestAsset>();
    LogCapture log;
    EXPECT_FALSE(m.ReloadFromDisk(runtime));
    EXPECT_EQ(1u, log.Count("Trying to reload asset from disk that is not stored on disk"));
    DestroySingleObject(runtime);
}

TEST_F(PersistentManagerTest, MemoryBlockStreamsAreTrackedAndUnloadedTogether)
{
    std::vector<uint8_t> bytes = FileWith({ Asset(1, 31) }).Build();
    bytes.resize(kSerializedFileMemoryBlockSize);
    uint8_t* blocks[1] = { bytes.data() };
    PersistentManager& m = *m_Manager;
    ASSERT_TRUE(m.LoadMemoryBlockStream("bundle/entry", blocks, 0, int(bytes.size())));
    EXPECT_TRUE(m.HasMemoryOrCachedSerializedFile("bundle/entry"));
    TestAsset* asset = dynamic_instanceID_cast<TestAsset*>(m.GetInstanceIDFromPathAndFileID("bundle/entry", 1));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(31, asset->m_Value);
    UnloadObject(asset);
    m.UnloadNonDirtyStreams();  // memory streams stay
    EXPECT_TRUE(m.IsStreamLoaded("bundle/entry"));
    m.UnloadMemoryStreams();
    EXPECT_FALSE(m.IsStreamLoaded("bundle/entry"));
    EXPECT_FALSE(m.HasMemoryOrCachedSerializedFile("bundle/entry"));

    std::vector<uint8_t> junk(40, 0x5A);
    uint8_t* junkBlocks[1] = { junk.data() };
    EXPECT_FALSE(m.LoadMemoryBlockStream("bundle/junk", junkBlocks, 0, int(junk.size())));
    EXPECT_FALSE(m.HasMemoryOrCachedSerializedFile("bundle/junk"));
}

TEST_F(PersistentManagerTest, CachedFileReplacesALoadedStreamWithANote)
{
    Write("a", FileWith({ Asset(1, 1) }));
    Write("cache", FileWith({ Asset(1, 2) }));
    PersistentManager& m = *m_Manager;
    ASSERT_NE(nullptr, m.GetClassIDFromPathAndFileID("a", 1) == kAsset ? &m : nullptr);
    LogCapture log;
    ASSERT_TRUE(m.LoadCachedFile("a", m_Folder.Path("cache")));
    EXPECT_EQ(1u, log.Count("Tryng to load a stream which is already loaded."));
    TestAsset* asset = dynamic_instanceID_cast<TestAsset*>(m.GetInstanceIDFromPathAndFileID("a", 1));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(2, asset->m_Value);
    EXPECT_FALSE(m.LoadExternalStream("a", m_Folder.Path("cache"), kNoTransferInstructionFlags));
}
