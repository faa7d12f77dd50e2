// Batch loads on the loading thread, the activation queue and its integration on the main thread.

#include <atomic>
#include <thread>

#include "Runtime/BaseClasses/AwakeFromLoadQueue.h"
#include "Runtime/File/File.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"

using namespace PersistentTest;

namespace
{
    const int kAsset = TestAsset::kClassID;

    RawObject Asset(int64_t localID, int32_t value, int32_t refPath = 0)
    {
        return RawObject{ localID, TestAssetBytes("asset", value, 1.0f, 0, refPath, 0, false), kAsset, int16_t(kAsset) };
    }

    class ThreadedLoadingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_PreviousDirectory = File::GetCurrentDirectory();
            File::SetCurrentDirectory(m_Folder.Root());
            m_Manager = NERIN_NEW(PathNamePersistentManager, kMemManager)(2);
            TestAsset::s_ResolveReferenceWhenThreaded = false;
        }
        void TearDown() override
        {
            m_Manager->IntegrateAllThreadedObjects();
            std::set<int> loaded;
            m_Manager->GetLoadedInstanceIDsAtPath("scene", &loaded);
            for (int id : m_SceneIDs)
                loaded.insert(id);
            for (int id : loaded)
                if (Object* o = Object::IDToPointerNoThreadCheck(id))
                    UnloadObject(o);
            CleanupPersistentManager();
            File::SetCurrentDirectory(m_PreviousDirectory);
            TestAsset::s_ResolveReferenceWhenThreaded = false;
        }
        void WriteScene(std::vector<RawObject> objects)
        {
            RawFile file;
            file.types.push_back({ kAsset, TestAssetTypeTreeBytes(false) });
            file.objects = std::move(objects);
            m_Folder.Write("scene", file.Build());
        }
        template<class F>
        void OnLoadingThread(F f)
        {
            std::thread thread(f);
            thread.join();
        }

        TempFolder m_Folder;
        std::string m_PreviousDirectory;
        PersistentManager* m_Manager = nullptr;
        std::vector<int> m_SceneIDs;
    };
}

TEST(LoadProgress, StepsStopAtTheTotalAndAnEmptyLoadReportsDone)
{
    float value = -1.0f;
    LoadProgress empty;
    empty.progress = &value;
    empty.ItemProcessed();
    EXPECT_EQ(1.0f, value);
    EXPECT_EQ(0.0f, empty.processedItems);

    LoadProgress two;
    two.progress = &value;
    two.maximum = 0.5f;
    two.totalItems = 2.0f;
    const float expected[] = { 0.25f, 0.5f, 0.5f };
    for (float e : expected)
    {
        two.ItemProcessed();
        EXPECT_EQ(e, value);
    }
    EXPECT_EQ(2.0f, two.processedItems);
}

TEST_F(ThreadedLoadingTest, BatchReadOffTheMainThreadWaitsUnregisteredUntilIntegrated)
{
    WriteScene({ Asset(1, 10), Asset(2, 20), Asset(3, 30) });
    float progressValue = 0.0f;
    LoadProgress progress;
    progress.progress = &progressValue;
    int result = -1;
    OnLoadingThread([&] { result = m_Manager->LoadFileCompletelyThreaded("scene", nullptr, nullptr, -1, false, &progress); });
    ASSERT_EQ(0, result);
    EXPECT_EQ(1.0f, progressValue);
    EXPECT_EQ(3.0f, progress.totalItems);

    int first = m_Manager->GetInstanceIDFromPathAndFileID("scene", 1);
    EXPECT_TRUE(m_Manager->HasThreadedObjectsToIntegrate());
    EXPECT_TRUE(m_Manager->FindInActivationQueue(first));
    EXPECT_TRUE(m_Manager->IsObjectAvailable(first));
    TestAsset* queued = static_cast<TestAsset*>(m_Manager->GetFromActivationQueue(first));
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(first));
    EXPECT_EQ(1, queued->m_ThreadedAwakeCount);
    EXPECT_TRUE(queued->m_AwakeModes.empty());

    m_Manager->IntegrateAllThreadedObjects();
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
    for (LocalIdentifierInFileType local : { 1, 2, 3 })
    {
        TestAsset* asset = static_cast<TestAsset*>(Object::IDToPointerNoThreadCheck(m_Manager->GetInstanceIDFromPathAndFileID("scene", local)));
        ASSERT_NE(asset, nullptr) << local;
        EXPECT_EQ(10 * local, asset->m_Value);
        EXPECT_EQ((std::vector<int>{ int(kDidLoadThreadedAwakeFromLoad) }), asset->m_AwakeModes);
    }
}

TEST_F(ThreadedLoadingTest, ReadObjectTakesAWaitingObjectFromTheQueue)
{
    WriteScene({ Asset(1, 10) });
    ASSERT_EQ(0, m_Manager->LoadFileCompletelyThreaded("scene", nullptr, nullptr, -1, false, nullptr));
    int id = m_Manager->GetInstanceIDFromPathAndFileID("scene", 1);
    Object* queued = m_Manager->GetFromActivationQueue(id);
    ASSERT_NE(queued, nullptr);
    int constructed = TestAsset::s_Constructed;
    EXPECT_EQ(queued, m_Manager->ReadObject(id));
    EXPECT_EQ(constructed, TestAsset::s_Constructed);
    EXPECT_EQ(queued, Object::IDToPointerNoThreadCheck(id));
    EXPECT_EQ((std::vector<int>{ int(kDidLoadThreadedAwakeFromLoad) }), static_cast<TestAsset*>(queued)->m_AwakeModes);
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
}

TEST_F(ThreadedLoadingTest, SceneBatchTakesOneFreshRangeOfIDs)
{
    WriteScene({ Asset(1, 1), Asset(2, 2), Asset(7, 7) });
    m_Manager->DoneLoadingManagers();
    LocalIdentifierInFileType locals[] = { 1, 2, 7 };
    int ids[3] = {};
    ASSERT_EQ(0, m_Manager->LoadFileCompletelyThreaded("scene", locals, ids, 3, true, nullptr));
    EXPECT_EQ(10004, ids[0]);
    EXPECT_EQ(10006, ids[1]);
    EXPECT_EQ(10016, ids[2]);
    EXPECT_EQ(10016, m_Manager->GetRemapperInternal().GetHighestInstanceID());
    SerializedObjectIdentifier address;
    EXPECT_FALSE(m_Manager->InstanceIDToSerializedObjectIdentifier(10016, address));
    m_SceneIDs.assign(ids, ids + 3);

    AwakeFromLoadQueue awake(kMemSerializationTemp);
    m_Manager->PrepareAllThreadedObjectsStep1(awake);
    EXPECT_FALSE(m_Manager->HasThreadedObjectsToIntegrate());
    awake.RegisterObjectInstanceIDs();
    m_Manager->IntegrateAllThreadedObjectsStep2(awake);
    TestAsset* last = static_cast<TestAsset*>(Object::IDToPointerNoThreadCheck(10016));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(7, last->m_Value);
    EXPECT_FALSE(last->IsPersistent());
}

TEST_F(ThreadedLoadingTest, ObjectsAlreadyThereAreSkippedButCounted)
{
    WriteScene({ Asset(1, 1), Asset(2, 2) });
    int first = m_Manager->GetInstanceIDFromPathAndFileID("scene", 1);
    int second = m_Manager->GetInstanceIDFromPathAndFileID("scene", 2);
    Object* loaded = m_Manager->ReadObject(first);
    ASSERT_NE(loaded, nullptr);
    int constructed = TestAsset::s_Constructed;
    LoadProgress progress;
    progress.totalItems = 4;
    const int ids[] = { first, second, 0, 424242 };
    OnLoadingThread([&] { m_Manager->LoadObjectsThreaded(ids, 4, &progress); });
    EXPECT_EQ(4.0f, progress.processedItems);
    EXPECT_EQ(constructed + 1, TestAsset::s_Constructed);
    EXPECT_FALSE(m_Manager->FindInActivationQueue(first));
    EXPECT_TRUE(m_Manager->FindInActivationQueue(second));
}

TEST_F(ThreadedLoadingTest, ObjectReadOnDemandDuringABatchIsNotReadAgain)
{
    // Object 1 resolves its reference to object 2 while it is being finished on the loading thread.
    WriteScene({ Asset(1, 1, 2), Asset(2, 2) });
    TestAsset::s_ResolveReferenceWhenThreaded = true;
    int constructed = TestAsset::s_Constructed;
    OnLoadingThread([&] { m_Manager->LoadFileCompletelyThreaded("scene", nullptr, nullptr, -1, false, nullptr); });
    EXPECT_EQ(constructed + 2, TestAsset::s_Constructed);
    int first = m_Manager->GetInstanceIDFromPathAndFileID("scene", 1);
    int second = m_Manager->GetInstanceIDFromPathAndFileID("scene", 2);
    TestAsset* referrer = static_cast<TestAsset*>(m_Manager->GetFromActivationQueue(first));
    ASSERT_NE(referrer, nullptr);
    EXPECT_EQ(m_Manager->GetFromActivationQueue(second), referrer->m_ResolvedReference);
    EXPECT_NE(nullptr, referrer->m_ResolvedReference);
}

TEST_F(ThreadedLoadingTest, IntegrationUnderABudgetOfZeroTakesOneEntryPerCall)
{
    WriteScene({ Asset(1, 1), Asset(2, 2), Asset(3, 3) });
    ASSERT_EQ(0, m_Manager->LoadFileCompletelyThreaded("scene", nullptr, nullptr, -1, false, nullptr));
    std::set<int> loaded;
    m_Manager->IntegrateThreadedObjects(0.0f);
    m_Manager->GetLoadedInstanceIDsAtPath("scene", &loaded);
    EXPECT_TRUE(loaded.empty());  // integration is not allowed yet

    std::thread loader([&] { m_Manager->AllowIntegrationWithTimeoutAndWait(); });
    std::vector<size_t> counts;
    while (m_Manager->HasThreadedObjectsToIntegrate())
    {
        size_t before = loaded.size();
        m_Manager->IntegrateThreadedObjects(0.0f);
        loaded.clear();
        m_Manager->GetLoadedInstanceIDsAtPath("scene", &loaded);
        EXPECT_LE(loaded.size(), before + 1);
        if (loaded.size() != before)
            counts.push_back(loaded.size());
        std::this_thread::yield();
    }
    loader.join();
    EXPECT_EQ((std::vector<size_t>{ 1, 2, 3 }), counts);
}

TEST_F(ThreadedLoadingTest, LoadingThreadAndMainThreadWorkTogetherUnderABudget)
{
    // The loading thread loads four files one after the other and waits for each to be integrated; the
    // main thread meanwhile integrates under a small budget and reads objects of the same files on
    // demand. However the two interleave, every object is read once, registered once and awoken once.
    const int kFiles = 4, kObjects = 40;
    std::vector<std::string> names;
    for (int f = 0; f < kFiles; ++f)
    {
        RawFile file;
        file.types.push_back({ kAsset, TestAssetTypeTreeBytes(false) });
        for (int i = 1; i <= kObjects; ++i)
            file.objects.push_back(Asset(i, 1000 * f + i, i < kObjects ? i + 1 : 0));
        names.push_back("part" + std::to_string(f));
        m_Folder.Write(names.back(), file.Build());
    }
    std::vector<int> ids;
    for (const std::string& name : names)
        for (int i = 1; i <= kObjects; ++i)
            ids.push_back(m_Manager->GetInstanceIDFromPathAndFileID(name, i));
    const int constructed = TestAsset::s_Constructed;

    std::atomic<bool> loaderDone{ false };
    std::atomic<int> failures{ 0 };
    std::thread loader([&] {
        for (const std::string& name : names)
        {
            failures += m_Manager->LoadFileCompletelyThreaded(name, nullptr, nullptr, -1, false, nullptr);
            m_Manager->AllowIntegrationWithTimeoutAndWait();
        }
        loaderDone = true;
    });
    size_t next = 0;
    while (!loaderDone)
    {
        m_Manager->IntegrateThreadedObjects(0.001f);
        // Every seventh object is looked up by the main thread, which finds it registered, takes it from
        // the queue or reads it itself.
        if (next < ids.size())
        {
            EXPECT_NE(nullptr, InstanceIDToObjectThreadSafe(ids[next])) << next;
            next += 7;
        }
        std::this_thread::yield();
    }
    loader.join();
    m_Manager->IntegrateAllThreadedObjects();

    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(constructed + kFiles * kObjects, TestAsset::s_Constructed);
    for (size_t k = 0; k < ids.size(); ++k)
    {
        TestAsset* asset = static_cast<TestAsset*>(Object::IDToPointerNoThreadCheck(ids[k]));
        ASSERT_NE(asset, nullptr) << k;
        EXPECT_EQ(int(1000 * (k / kObjects) + k % kObjects + 1), asset->m_Value) << k;
        ASSERT_EQ(1u, asset->m_AwakeModes.size()) << k;
        const int mode = asset->m_AwakeModes[0];
        EXPECT_TRUE(mode == int(kDidLoadThreadedAwakeFromLoad) || mode == int(kDidLoadFromDisk)) << k << " " << mode;
        // References inside a file point at the next object of the same file.
        if (k % kObjects != kObjects - 1)
        {
            EXPECT_EQ(ids[k + 1], asset->m_Ref.GetInstanceID()) << k;
        }
    }
    m_SceneIDs = ids;
}

TEST_F(ThreadedLoadingTest, MissingFilesFailTheBatch)
{
    EXPECT_EQ(1, m_Manager->LoadFileCompletelyThreaded("absent", nullptr, nullptr, -1, false, nullptr));
    EXPECT_EQ(1, m_Manager->LoadFileCompletely("absent"));
}
