#include <gtest/gtest.h>

#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/Player/Preload/PreloadTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/NoDefaultStackThreads.h"

using PreloadTest::GetEventLog;
using PreloadTest::PumpUntil;
using PreloadTest::ScriptedOperation;

namespace
{
    class PreloadManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override { GetEventLog().Clear(); }
        void TearDown() override { m_Manager.Stop(); }

        // The creator's reference stays with the test; the manager takes its own.
        ScriptedOperation* Queue(const std::string& name, int priority, bool hasIntegrate = false, bool mustComplete = false)
        {
            ScriptedOperation* operation = new ScriptedOperation(name, hasIntegrate, mustComplete);
            operation->SetPriority(priority);
            m_Manager.AddToQueue(operation);
            return operation;
        }

        PreloadManager m_Manager;
    };

    struct CallbackCounts
    {
        int callbacks = 0;
        int cleanups = 0;
    };
    void CountCallback(Object*, void* userData) { ++static_cast<CallbackCounts*>(userData)->callbacks; }
    void CountCleanup(void* userData) { ++static_cast<CallbackCounts*>(userData)->cleanups; }
}

TEST_F(PreloadManagerTest, PerformsHighestPriorityFirstAndTiesInOrderOfAdding)
{
    ScriptedOperation* a = Queue("a", 0);
    ScriptedOperation* b = Queue("b", 5);
    ScriptedOperation* c = Queue("c", 0);
    ScriptedOperation* d = Queue("d", 5);
    ASSERT_TRUE(PumpUntil(m_Manager, [&] { return a->IsDone() && b->IsDone() && c->IsDone() && d->IsDone(); }));
    const std::vector<std::string> expected = { "perform b", "perform d", "perform a", "perform c" };
    EXPECT_EQ(GetEventLog().Events(), expected);
    for (ScriptedOperation* operation : { a, b, c, d })
        operation->Release();
}

TEST_F(PreloadManagerTest, PriorityRaisedWhileQueuedIsHonoured)
{
    ScriptedOperation* a = Queue("a", 1);
    ScriptedOperation* b = Queue("b", 0);
    b->SetPriority(3);
    ASSERT_TRUE(PumpUntil(m_Manager, [&] { return a->IsDone() && b->IsDone(); }));
    const std::vector<std::string> expected = { "perform b", "perform a" };
    EXPECT_EQ(GetEventLog().Events(), expected);
    a->Release();
    b->Release();
}

TEST(PreloadManager, IntegrationBudgetFollowsTheThreadPriority)
{
    const struct { int priority; int milliseconds; } cases[] = {
        { kLowPriority, 2 }, { kBelowNormalPriority, 4 }, { kNormalPriority, 10 }, { kHighPriority, 50 }, { 3, 4 }, { -1, 4 } };
    for (const auto& c : cases)
        EXPECT_EQ(PreloadManager::GetIntegrationBudgetMilliseconds(c.priority), c.milliseconds) << c.priority;
}

TEST_F(PreloadManagerTest, HeldActivationWaitsAtTheHandOverAndBlocksOtherOperations)
{
    ScriptedOperation* scene = Queue("scene", 1, true);
    scene->SetAllowSceneActivation(false);
    ScriptedOperation* other = Queue("other", 0);

    ASSERT_TRUE(PumpUntil(m_Manager, [&] { return GetEventLog().Events().size() == 1 && !m_Manager.IsLoading(); }));
    for (int i = 0; i < 20; ++i)
        m_Manager.UpdatePreloadingSingleStep(false);
    EXPECT_FALSE(scene->IsDone());
    EXPECT_FLOAT_EQ(scene->GetProgress(), 0.5f);
    EXPECT_FALSE(m_Manager.IsLoading());
    EXPECT_TRUE(m_Manager.IsLoadingOrQueued());
    EXPECT_EQ(GetEventLog().Events(), std::vector<std::string>{ "perform scene" });

    scene->SetAllowSceneActivation(true);
    ASSERT_TRUE(PumpUntil(m_Manager, [&] { return scene->IsDone() && other->IsDone(); }));
    const std::vector<std::string> expected = { "perform scene", "integrate scene", "perform other" };
    EXPECT_EQ(GetEventLog().Events(), expected);
    scene->Release();
    other->Release();
}

TEST_F(PreloadManagerTest, WaitForAllIntegratesAnOperationThatHoldsItsActivation)
{
    ScriptedOperation* scene = Queue("scene", 0, true);
    scene->SetAllowSceneActivation(false);
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
    scene->Release();
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameCompletesEveryQueuedOperationInOneUpdate)
{
    ScriptedOperation* background = Queue("background", 0, true);
    ScriptedOperation* urgent = Queue("urgent", 0, true, true);
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(background->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    background->Release();
    urgent->Release();
}

TEST_F(PreloadManagerTest, MustCompleteNextFrameWaitsForTheOperationTheLoadingThreadHolds)
{
    // Performed and held at the hand-over: no longer queued, but still the loading thread's operation.
    ScriptedOperation* urgent = Queue("urgent", 0, true, true);
    urgent->SetAllowSceneActivation(false);
    ASSERT_TRUE(PumpUntil(m_Manager, [&] { return GetEventLog().Events().size() == 1 && !m_Manager.IsLoading(); }));
    ASSERT_FALSE(urgent->IsDone());
    m_Manager.UpdatePreloading();
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
    const std::vector<std::string> expected = { "perform urgent", "integrate urgent" };
    EXPECT_EQ(GetEventLog().Events(), expected);
    urgent->Release();
}

TEST_F(PreloadManagerTest, CompletionCallbackRunsOnceAndTheManagerDropsItsReference)
{
    ScriptedOperation* operation = Queue("a", 0);
    CallbackCounts counts;
    operation->SetCoroutineCallback(&CountCallback, nullptr, &counts, &CountCleanup);
    EXPECT_EQ(operation->GetRetainCount(), 2);
    m_Manager.WaitForAllAsyncOperationsToComplete();
    m_Manager.UpdatePreloadingSingleStep(false);
    EXPECT_EQ(counts.cleanups, 1);
    EXPECT_EQ(operation->GetRetainCount(), 1);
    operation->Release();
}

TEST_F(PreloadManagerTest, StopIntegratesTheHandOverAndDiscardsTheQueueUnperformed)
{
    ScriptedOperation* scene = Queue("scene", 1, true);
    scene->SetAllowSceneActivation(false);
    ASSERT_TRUE(PumpUntil(m_Manager, [&] { return GetEventLog().Events().size() == 1 && !m_Manager.IsLoading(); }));
    ScriptedOperation* queued = Queue("queued", 0);
    CallbackCounts counts;
    queued->SetCoroutineCallback(&CountCallback, nullptr, &counts, &CountCleanup);

    m_Manager.Stop();

    EXPECT_TRUE(scene->IsDone());
    EXPECT_FALSE(queued->IsDone());
    EXPECT_EQ(counts.cleanups, 1);
    EXPECT_EQ(queued->GetRetainCount(), 1);
    EXPECT_FALSE(m_Manager.IsLoadingOrQueued());
    const std::vector<std::string> expected = { "perform scene", "integrate scene" };
    EXPECT_EQ(GetEventLog().Events(), expected);
    scene->Release();
    queued->Release();
}

TEST_F(PreloadManagerTest, ThreadStartsAgainAfterStopAtBelowNormalPriority)
{
    ScriptedOperation* first = Queue("first", 0);
    m_Manager.WaitForAllAsyncOperationsToComplete();
    m_Manager.Stop();
    EXPECT_FALSE(m_Manager.IsThreadRunning());

    m_Manager.SetThreadPriority(kHighPriority);
    ScriptedOperation* second = Queue("second", 0);
    m_Manager.UpdatePreloadingSingleStep(false);
    EXPECT_EQ(m_Manager.GetThreadPriority(), kBelowNormalPriority);
    m_Manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(second->IsDone());
    first->Release();
    second->Release();
}

// A loading thread that cannot be created fails the operations queued then, with one line: each is done
// with nothing performed and its coroutine resumes; the next operation tries the thread again.
TEST(PreloadManager, ALoadingThreadThatCannotStartFailsTheQueuedOperations)
{
    GetEventLog().Clear();
    PreloadManager manager(0);
    ScriptedOperation* a = new ScriptedOperation("a", true);
    ScriptedOperation* b = new ScriptedOperation("b", false);
    CallbackCounts counts;
    a->SetCoroutineCallback(&CountCallback, nullptr, &counts, &CountCleanup);
    manager.AddToQueue(a);
    manager.AddToQueue(b);
    {
        LogCapture log;
        NoDefaultStackThreads noThreads;
        manager.UpdatePreloadingSingleStep(false);
        manager.UpdatePreloadingSingleStep(false);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Could not create thread 'NerinPreload' (Resource temporarily unavailable): 2 queued loads failed, nothing loaded"});
    }
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(b->IsDone());
    EXPECT_EQ(counts.cleanups, 1) << "the waiting coroutine was resumed";
    EXPECT_EQ(a->GetRetainCount(), 1);
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    EXPECT_TRUE(GetEventLog().Events().empty()) << "nothing was performed";

    ScriptedOperation* c = new ScriptedOperation("c", false);
    manager.AddToQueue(c);
    manager.WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(GetEventLog().Events(), std::vector<std::string>{"perform c"});
    manager.Stop();
    for (ScriptedOperation* operation : { a, b, c })
        operation->Release();
}

// A loading thread started ahead of the first load holds its place: later loads run on it even when no
// thread could be started by then. One that cannot start says nothing; the load queued later fails as
// abandoned, which its owner can tell from one that completed.
TEST(PreloadManager, ALoadingThreadStartedAheadRunsTheLaterLoads)
{
    GetEventLog().Clear();
    PreloadManager manager(0);
    {
        LogCapture log;
        NoDefaultStackThreads noThreads;
        EXPECT_FALSE(manager.StartLoadingThread());
        EXPECT_TRUE(log.Messages().empty());
        ScriptedOperation* refused = new ScriptedOperation("refused", false);
        manager.AddToQueue(refused);
        manager.UpdatePreloadingSingleStep(false);
        EXPECT_TRUE(refused->IsDone());
        EXPECT_TRUE(refused->WasAbandoned());
        refused->Release();
    }
    ASSERT_TRUE(manager.StartLoadingThread());
    EXPECT_TRUE(manager.StartLoadingThread()) << "already running";
    {
        NoDefaultStackThreads noThreads;
        ScriptedOperation* a = new ScriptedOperation("a", false);
        manager.AddToQueue(a);
        manager.WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(a->IsDone());
        EXPECT_FALSE(a->WasAbandoned());
        a->Release();
    }
    EXPECT_EQ(GetEventLog().Events(), std::vector<std::string>{"perform a"});
    manager.Stop();
}

namespace
{
    // Performed until the test opens it, from a thread of the test's own.
    class GateOperation : public PreloadManagerOperation
    {
    public:
        void Perform() override
        {
            m_Started.store(true);
            m_Open.WaitForSignal();
            MarkDone();
        }
        std::atomic<bool> m_Started{ false };
        Semaphore m_Open;
    };
}

// The main thread's waits end at the loading thread's signals. With each wait allowed 10 s, a path
// that forgot to signal would count a wait that ran out (and take 10 s) instead of passing at once.
TEST_F(PreloadManagerTest, MainThreadWaitsEndAtTheLoadingThreadsSignals)
{
    m_Manager.SetMainThreadWaitScale(500.0);
    std::vector<ScriptedOperation*> operations;
    for (int i = 0; i < 20; ++i)
        operations.push_back(Queue("op" + std::to_string(i), 0, i % 2 == 0));
    m_Manager.WaitForAllAsyncOperationsToComplete();
    for (ScriptedOperation* operation : operations)
    {
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
    }

    // LockPreloading while the loading thread performs: the wait ends when it releases the lock.
    GateOperation* gate = new GateOperation;
    m_Manager.AddToQueue(gate);
    ASSERT_TRUE(PumpUntil(m_Manager, [&] { return gate->m_Started.load() && m_Manager.IsLoading(); }));
    Thread opener;
    opener.Run([](void* g) -> void* {
        Thread::Sleep(0.05);
        static_cast<GateOperation*>(g)->m_Open.Signal();
        return nullptr;
    }, gate);
    m_Manager.LockPreloading();
    EXPECT_TRUE(gate->IsDone());
    m_Manager.UnlockPreloading();
    opener.WaitForExit(false);
    gate->Release();

    // Stop of a thread held at the hand-over integrates it and joins.
    ScriptedOperation* scene = Queue("scene", 0, true);
    scene->SetAllowSceneActivation(false);
    ASSERT_TRUE(PumpUntil(m_Manager, [&] { return !GetEventLog().Events().empty() && GetEventLog().Events().back() == "perform scene"; }));
    m_Manager.Stop();
    EXPECT_TRUE(scene->IsDone());
    EXPECT_FALSE(m_Manager.IsThreadRunning());
    scene->Release();

    EXPECT_EQ(m_Manager.GetMainThreadWaitsRunOut(), 0);
}

TEST(UnloadUnusedAssetsOperation, CollectsAtTheHandOverAndFinishes)
{
    static int s_Collections = 0;
    static bool s_ScriptLiveness = false;
    static const EngineEventBinding kEvents[] = {
        {EngineEvent::GarbageCollectSharedAssets, [](const EngineEventArgs& args) {
             ++s_Collections;
             s_ScriptLiveness = args.flag;
         }},
    };
    static const EngineModule kCollector = {.name = "Collector", .events = kEvents};
    const EngineModule* const table[] = {&kCollector};
    SetEngineModules(table);
    UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::UnloadUnusedAssets();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(s_Collections, 1);
    EXPECT_TRUE(s_ScriptLiveness);
    operation->Release();
    ReleasePreloadManager();
    SetEngineModules({});
}

TEST(PreloadLevelOperation, SceneObjectsReadDependOnTheLoadingMode)
{
    typedef PreloadLevelOperation Op;
    const struct
    {
        int classID;
        Op::LoadingMode mode;
        bool read;
    } cases[] = {
        { ClassID(RenderSettings), Op::kLoadLevel, true },        { ClassID(LightmapSettings), Op::kLoadLevel, true },
        { ClassID(RenderSettings), Op::kLoadAdditiveLevel, false }, { ClassID(LightmapSettings), Op::kLoadAdditiveLevel, true },
        { ClassID(RenderSettings), Op::kLoadEditorAdditiveLevel, false }, { ClassID(RenderSettings), Op::kLoadMainData, true },
        { ClassID(TimeManager), Op::kLoadLevel, false },          { ClassID(BuildSettings), Op::kLoadAdditiveLevel, false },
        { ClassID(GameObject), Op::kLoadAdditiveLevel, true },    { ClassID(Transform), Op::kLoadLevel, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Op::ShouldReadSceneObject(c.classID, c.mode), c.read) << c.classID << " mode " << int(c.mode);
}
