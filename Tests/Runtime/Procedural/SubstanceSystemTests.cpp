// The procedural system's queues on its generator thread: ordering, input records, the 40-record upload
// limit, wake-ups, waits, the notices of destroyed materials, linking without a linker, and the resources
// record (checked against python's struct) as the processed handle gets it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/ThreadedSubstanceSystem.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Modules/PlayerLoopAction.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/Procedural/ProceduralKitFixture.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/NoDefaultStackThreads.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
// What the test generator saw: the material and its "x" and "y" inputs when it was processed.
struct Seen
{
    ProceduralMaterial* material;
    float x, y;
};

struct TestGenerator
{
    std::mutex mutex;
    std::vector<Seen> processed;
    std::vector<size_t> linkBatches;
    bool linkAll = false;
    // Queued again from inside its own processing, once.
    ProceduralMaterial* requeue = nullptr;
    // Runs inside each processing step, on the generator thread.
    std::function<void(ProceduralMaterial&)> during;

    static void Link(std::vector<ProceduralMaterial*>& materials, void* self)
    {
        PkitContext* context = static_cast<ThreadedSubstanceSystem*>(GetSubstanceSystemPtr())->GetKitContext();
        TestGenerator& generator = *static_cast<TestGenerator*>(self);
        {
            std::lock_guard<std::mutex> lock(generator.mutex);
            generator.linkBatches.push_back(materials.size());
        }
        if (!generator.linkAll)
            return;
        for (ProceduralMaterial* material : materials)
        {
            material->SetSubstanceData(proctest::MakeTestLink(context));
        }
    }
    static bool Process(ProceduralMaterial& material, ThreadedSubstanceSystem::Results&, void* self)
    {
        TestGenerator& generator = *static_cast<TestGenerator*>(self);
        bool again = false;
        {
            std::lock_guard<std::mutex> lock(generator.mutex);
            generator.processed.push_back({&material, material.GetSubstanceFloat("x"), material.GetSubstanceFloat("y")});
            again = generator.requeue == &material;
            if (again)
                generator.requeue = nullptr;
        }
        if (again)
            GetSubstanceSystemPtr()->QueueSubstance(&material);
        if (generator.during)
            generator.during(material);
        return true;
    }
    std::vector<Seen> Processed()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return processed;
    }
};

class SubstanceSystemTest : public ::testing::Test
{
protected:
    DeviceScope device;
    TestGenerator generator;
    SubstanceSystem* classSystem = GetSubstanceSystemPtr();
    ThreadedSubstanceSystem* system = nullptr;
    std::vector<int> materials;

    void SetUp() override
    {
        system = NewSystem();
        SetSubstanceSystemPtr(system);
    }
    ThreadedSubstanceSystem* NewSystem()
    {
        ThreadedSubstanceSystem::Generator hooks;
        hooks.link = &TestGenerator::Link;
        hooks.process = &TestGenerator::Process;
        hooks.userData = &generator;
        return new ThreadedSubstanceSystem(hooks);
    }
    void TearDown() override
    {
        for (int id : materials)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
        SetSubstanceSystemPtr(classSystem);
        delete system;
    }

    // A material with float inputs "x" and "y", not broken; linked when asked.
    ProceduralMaterial* Make(bool linked, int loadingBehavior = ProceduralMaterial::kLoadingGenerate)
    {
        ProceduralMaterial* material = CreateObjectFromCode<ProceduralMaterial>();
        materials.push_back(material->GetInstanceID());
        material->SetSubstanceFlags(0);
        material->SetLoadingBehavior(loadingBehavior);
        for (const char* name : {"x", "y"})
        {
            SubstanceInput input;
            input.name = name;
            input.internalType = 0;
            material->GetSubstanceInputs().push_back(input);
        }
        if (linked)
        {
            std::vector<ProceduralMaterial*> one{material};
            const bool saved = generator.linkAll;
            generator.linkAll = true;
            TestGenerator::Link(one, &generator);
            generator.linkAll = saved;
            generator.linkBatches.clear();
        }
        return material;
    }

    // Waits until the generator thread has nothing left to take up (the integration queue may hold records).
    ThreadedSubstanceSystem::QueueSizes WaitGeneratorIdle()
    {
        for (;;)
        {
            ThreadedSubstanceSystem::QueueSizes sizes = system->GetQueueSizes();
            if (sizes.loading == 0 && sizes.processing == 0 && sizes.processed == 0)
                return sizes;
            Thread::Sleep(0.001);
        }
    }
};
} // namespace

namespace
{
int ThreadsNamed(const std::string& wanted)
{
    int named = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
        {
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == wanted)
                ++named;
        }
        closedir(tasks);
    }
    return named;
}
} // namespace

TEST(SubstanceSystemClass, PackageClassHooksMakeAndDestroyTheSystemAndItsNamedThread)
{
    ASSERT_EQ(nullptr, GetSubstanceSystemPtr());
    SubstanceArchive::PostInitializeClass();
    ThreadedSubstanceSystem* system = dynamic_cast<ThreadedSubstanceSystem*>(GetSubstanceSystemPtr());
    ASSERT_NE(nullptr, system);
    EXPECT_TRUE(system->GetThread().IsRunning());
    // Thread names are cut to 15 characters; the thread names itself as it starts.
    while (ThreadsNamed("NerinSubstanceT") != 1)
        Thread::Sleep(0.001);
    EXPECT_EQ(1, system->GetProcessorUsage());
    EXPECT_EQ(1, ProceduralMaterial::GetProceduralProcessorUsage());
    // Level loading reaches it through its interface.
    EXPECT_EQ(static_cast<IProceduralLevelLoading*>(system), GetIProceduralLevelLoading());
    SubstanceArchive::CleanupClass();
    EXPECT_EQ(nullptr, GetSubstanceSystemPtr());
    EXPECT_EQ(nullptr, GetIProceduralLevelLoading());
    EXPECT_EQ(0, ThreadsNamed("NerinSubstanceT"));
}

TEST_F(SubstanceSystemTest, RecordsAreProcessedOldestFirstAndAClaimedInputRecordGoesLast)
{
    ProceduralMaterial* a = Make(true);
    ProceduralMaterial* b = Make(true);
    ProceduralMaterial* c = Make(true);
    ProceduralMaterial* d = Make(true);
    a->RebuildTextures();
    b->RebuildTextures();
    c->SetSubstanceFloat("x", 7);
    d->RebuildTextures();
    c->RebuildTextures();
    // A value for a material waiting on the processing queue joins its record.
    a->SetSubstanceFloat("y", 2);
    ThreadedSubstanceSystem::QueueSizes sizes = system->GetQueueSizes();
    EXPECT_EQ(0u, sizes.input);
    EXPECT_EQ(4u, sizes.processing);
    EXPECT_TRUE(c->IsProcessing());
    system->Update();
    WaitGeneratorIdle();
    const std::vector<Seen> seen = generator.Processed();
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ(a, seen[0].material);
    EXPECT_EQ(2.0F, seen[0].y);
    EXPECT_EQ(b, seen[1].material);
    EXPECT_EQ(d, seen[2].material);
    EXPECT_EQ(c, seen[3].material);
    EXPECT_EQ(7.0F, seen[3].x);
    system->Update();
    EXPECT_FALSE(c->IsProcessing());
    EXPECT_EQ(0u, system->GetQueueSizes().integration);
}

// Without its generator thread (the system cannot create it) the update does the thread's passes on the
// main thread: the same records in the same order, and waiting for them ends.
TEST_F(SubstanceSystemTest, WithoutItsThreadTheUpdateGeneratesOnTheMainThread)
{
    SetSubstanceSystemPtr(classSystem);
    delete system;
    LogCapture log;
    {
        NoDefaultStackThreads noThreads;
        system = NewSystem();
    }
    SetSubstanceSystemPtr(system);
    EXPECT_FALSE(system->GetThread().IsRunning());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Could not create thread 'NerinSubstanceThread' (Resource temporarily unavailable): "
                                                       "procedural materials are generated on the main thread"});
    std::atomic<int> offMain{0};
    generator.during = [&](ProceduralMaterial&) { offMain += CurrentThreadIsMainThread() ? 0 : 1; };
    ProceduralMaterial* a = Make(true);
    ProceduralMaterial* b = Make(true);
    a->RebuildTextures();
    b->SetSubstanceFloat("x", 5);
    b->RebuildTextures();

    system->Update();
    const std::vector<Seen> seen = generator.Processed();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(a, seen[0].material);
    EXPECT_EQ(b, seen[1].material);
    EXPECT_EQ(5.0F, seen[1].x);
    EXPECT_EQ(0, offMain.load());
    EXPECT_TRUE(system->WaitFinished(static_cast<LoadProgress*>(nullptr)));
    EXPECT_FALSE(a->IsProcessing());
    EXPECT_FALSE(b->IsProcessing());
}

TEST_F(SubstanceSystemTest, InputsSetTogetherTravelInOneRecordAndTheLaterValueWins)
{
    ProceduralMaterial* material = Make(true);
    material->SetSubstanceFloat("x", 1);
    material->SetSubstanceFloat("y", 2);
    material->SetSubstanceFloat("x", 3);
    EXPECT_EQ(1u, system->GetQueueSizes().input);
    // Not applied until the generator takes the record.
    EXPECT_EQ(0.0F, material->GetSubstanceFloat("x"));
    material->RebuildTextures();
    material->RebuildTextures();
    ThreadedSubstanceSystem::QueueSizes sizes = system->GetQueueSizes();
    EXPECT_EQ(0u, sizes.input);
    EXPECT_EQ(1u, sizes.processing);
    EXPECT_FALSE(material->RebuildTexturesImmediately());
    const std::vector<Seen> seen = generator.Processed();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(3.0F, seen[0].x);
    EXPECT_EQ(2.0F, seen[0].y);
    EXPECT_EQ(3.0F, material->GetSubstanceFloat("x"));
    EXPECT_FALSE(material->IsProcessing());
}

TEST_F(SubstanceSystemTest, AnInputNotRebuiltBeforeTheNextUpdateIsDropped)
{
    ProceduralMaterial* material = Make(true);
    material->SetSubstanceFloat("x", 5);
    EXPECT_EQ(1u, system->GetQueueSizes().input);
    system->Update();
    EXPECT_EQ(0u, system->GetQueueSizes().input);
    WaitGeneratorIdle();
    EXPECT_EQ(0.0F, material->GetSubstanceFloat("x"));
    EXPECT_TRUE(generator.Processed().empty());
    // Unlinked materials take the value at once.
    ProceduralMaterial* unlinked = Make(false);
    unlinked->SetSubstanceFloat("x", 4);
    EXPECT_EQ(4.0F, unlinked->GetSubstanceFloat("x"));
    EXPECT_EQ(0u, system->GetQueueSizes().input);
}

TEST_F(SubstanceSystemTest, UpdateUploadsAtMostFortyRecords)
{
    std::vector<ProceduralMaterial*> queued;
    for (int i = 0; i < 45; ++i)
    {
        queued.push_back(Make(true));
        queued.back()->RebuildTextures();
    }
    system->Update();
    // One wake-up makes forty processing steps. The update that woke the generator goes on to upload
    // what is ready, so a fast generator may have had some of the forty uploaded already.
    size_t ready = 0;
    for (;;)
    {
        ThreadedSubstanceSystem::QueueSizes sizes = system->GetQueueSizes();
        if (sizes.processing == 5 && sizes.processed == 0)
        {
            ready = sizes.integration;
            break;
        }
        Thread::Sleep(0.001);
    }
    EXPECT_LE(ready, 40u);
    // Of forty ready and five more generated while it uploads, an update uploads forty.
    system->Update();
    if (ready == 40)
        EXPECT_EQ(5u, WaitGeneratorIdle().integration);
    else
        EXPECT_LE(WaitGeneratorIdle().integration, 5u);
    system->Update();
    EXPECT_EQ(0u, system->GetQueueSizes().integration);
    EXPECT_EQ(45u, generator.Processed().size());
}

TEST_F(SubstanceSystemTest, IntegrationLinksAtMostTwentyAndQueuesThoseThatGenerate)
{
    generator.linkAll = true;
    std::vector<ProceduralMaterial*> queued;
    for (int i = 0; i < 25; ++i)
    {
        queued.push_back(Make(false, i == 0 ? ProceduralMaterial::kLoadingDoNothing : ProceduralMaterial::kLoadingGenerate));
        system->QueueLoading(queued.back());
    }
    system->QueueLoading(queued[3]);
    EXPECT_EQ(25u, system->GetQueueSizes().loading);
    EXPECT_TRUE(queued[0]->IsProcessing());
    system->WaitFinished(static_cast<LoadProgress*>(nullptr));
    EXPECT_EQ(0u, system->GetQueueSizes().integration);
    {
        std::lock_guard<std::mutex> lock(generator.mutex);
        EXPECT_EQ((std::vector<size_t>{20, 5}), generator.linkBatches);
    }
    // The do-nothing material is linked but not generated.
    const std::vector<Seen> seen = generator.Processed();
    EXPECT_EQ(24u, seen.size());
    EXPECT_EQ(0, std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.material == queued[0]; }));
    EXPECT_NE(nullptr, queued[0]->GetSubstanceHandle());
}

TEST_F(SubstanceSystemTest, WaitingWithNoItemsReportsFullProgress)
{
    ProceduralMaterial* material = Make(true);
    material->RebuildTextures();
    float output = -1;
    LoadProgress progress;
    progress.progress = &output;
    progress.maximum = 0.5F;
    system->WaitFinished(&progress);
    EXPECT_EQ(1.0F, output);
    EXPECT_EQ(0.0F, progress.totalItems);
    EXPECT_TRUE(system->AreIntegratingQueuesEmpty());
}

TEST_F(SubstanceSystemTest, MaterialsOfAnEarlierLoadDoNotHoldTheLevelBack)
{
    ProceduralMaterial* earlier = Make(true);
    system->IncrementLevelLoadCount();
    EXPECT_EQ(1, system->GetLevelLoadCount());
    ProceduralMaterial* current = Make(true);
    EXPECT_EQ(1, current->GetCreationLoadCount());
    earlier->RebuildTextures();
    EXPECT_TRUE(system->AreIntegratingQueuesEmpty());
    current->RebuildTextures();
    EXPECT_FALSE(system->AreIntegratingQueuesEmpty());
}

TEST_F(SubstanceSystemTest, ADestroyedMaterialLeavesEveryQueue)
{
    ProceduralMaterial* material = Make(true);
    ProceduralMaterial* other = Make(true);
    // Two finished records of the same material wait for upload.
    generator.requeue = material;
    material->RebuildTextures();
    system->Update();
    ASSERT_EQ(2u, WaitGeneratorIdle().integration);
    material->RebuildTextures();
    material->SetSubstanceFloat("x", 1);
    other->SetSubstanceFloat("x", 1);
    ProceduralMaterial* unlinked = Make(false);
    system->QueueLoading(unlinked);
    // The generator may already have taken up the new record: it is pending or being processed, so the
    // input queue holds the other material's record and perhaps this one's.
    EXPECT_TRUE(material->IsProcessing());
    ThreadedSubstanceSystem::QueueSizes sizes = system->GetQueueSizes();
    EXPECT_EQ(1u, sizes.loading);
    EXPECT_LE(1u, sizes.input);
    EXPECT_GE(2u, sizes.input);
    EXPECT_LE(2u, sizes.integration);
    DestroySingleObject(material);
    DestroySingleObject(other);
    DestroySingleObject(unlinked);
    sizes = system->GetQueueSizes();
    EXPECT_EQ(0u, sizes.loading);
    EXPECT_EQ(0u, sizes.input);
    EXPECT_EQ(0u, sizes.processing);
    EXPECT_EQ(0u, sizes.processed);
    EXPECT_EQ(0u, sizes.integration);
    system->Update();
}

TEST_F(SubstanceSystemTest, APackageDestroyedTakesItsMaterialsWork)
{
    SubstanceArchive* package = CreateObjectFromCode<SubstanceArchive>();
    ProceduralMaterial* material = Make(true);
    ProceduralMaterial* kept = Make(true);
    material->SetSubstancePackage(package);
    material->RebuildTextures();
    kept->RebuildTextures();
    DestroySingleObject(package);
    material->SetSubstancePackage(nullptr);
    EXPECT_FALSE(material->IsProcessing());
    EXPECT_TRUE(kept->IsProcessing());
    EXPECT_EQ(1u, system->GetQueueSizes().processing);
}

TEST_F(SubstanceSystemTest, BrokenMaterialsAreNeverQueued)
{
    ProceduralMaterial* material = Make(true);
    material->EnableFlag(ProceduralMaterial::Flag_Broken);
    material->RebuildTextures();
    material->SetSubstanceFloat("x", 1);
    system->QueueLoading(material);
    ThreadedSubstanceSystem::QueueSizes sizes = system->GetQueueSizes();
    EXPECT_EQ(0u, sizes.loading + sizes.input + sizes.processing);
}

TEST(SubstanceSystemWithoutLinker, AnUnlinkedMaterialIsReportedOnceAndKeepsItsTextures)
{
    DeviceScope device;
    SubstanceSystem* classSystem = GetSubstanceSystemPtr();
    ThreadedSubstanceSystem* system = new ThreadedSubstanceSystem(ThreadedSubstanceSystem::Generator());
    SetSubstanceSystemPtr(system);
    ProceduralMaterial* material = CreateObjectFromCode<ProceduralMaterial>();
    material->SetName("Ground");
    material->SetSubstanceFlags(0);
    {
        LogCapture log;
        for (int round = 0; round < 2; ++round)
        {
            material->RebuildTextures();
            system->WaitFinished(static_cast<LoadProgress*>(nullptr));
        }
        EXPECT_EQ(1, log.Count("Could not generate the procedural material 'Ground'"));
    }
    EXPECT_EQ(nullptr, material->GetSubstanceHandle());
    EXPECT_FALSE(material->IsFlagEnabled(ProceduralMaterial::Flag_Broken));
    EXPECT_FALSE(material->IsProcessing());
    DestroySingleObject(material);
    SetSubstanceSystemPtr(classSystem);
    delete system;
}

TEST(SubstanceResources, MemoryBudgetsAndProcessorBytes)
{
    EXPECT_EQ(134217728u, GetProceduralMemoryBudgetBytes(0));
    EXPECT_EQ(268435456u, GetProceduralMemoryBudgetBytes(1));
    EXPECT_EQ(536870912u, GetProceduralMemoryBudgetBytes(2));
    EXPECT_EQ(0u, GetProceduralMemoryBudgetBytes(3));
    EXPECT_EQ(1u, GetProceduralMemoryBudgetBytes(4));
    EXPECT_EQ(1u, GetProceduralMemoryBudgetBytes(-2));
    // Out of memory raises the budget step by step up to no limit.
    EXPECT_EQ(1, GrowProceduralMemoryBudget(4));
    EXPECT_EQ(2, GrowProceduralMemoryBudget(1));
    EXPECT_EQ(3, GrowProceduralMemoryBudget(2));
    EXPECT_EQ(3, GrowProceduralMemoryBudget(3));

    struct Case
    {
        int usage, processors;
        uint64_t budget;
    };
    for (const Case& c : {Case{2, 8, 134217728}, Case{2, 1, 0}, Case{1, 8, 268435456}, Case{0, 8, 1}, Case{3, 2, 536870912}})
    {
        const std::array<uint8_t, 112> record = MakeSubstanceHardResources(c.usage, c.processors, c.budget);
        std::string hex;
        for (uint8_t byte : record)
        {
            char pair[3];
            std::snprintf(pair, sizeof(pair), "%02x", byte);
            hex += pair;
        }
        const std::string script = std::string(NERIN_PROCEDURAL_TEST_SCRIPTS) + "/substance_resources.py";
        const std::vector<uint8_t> expected = RunPythonScript(script, std::to_string(c.usage) + " " + std::to_string(c.processors) + " " + std::to_string(c.budget));
        EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.end()), expected) << c.usage << " " << c.processors;
    }
}

TEST_F(SubstanceSystemTest, ContextRestoresTheProcessorUsage)
{
    {
        ThreadedSubstanceSystem::Context context(*system, 3);
        EXPECT_EQ(3, system->GetProcessorUsage());
        EXPECT_EQ(kNormalPriority, system->GetThread().GetPriority());
    }
    EXPECT_EQ(1, system->GetProcessorUsage());
    EXPECT_EQ(kLowPriority, system->GetThread().GetPriority());
}

TEST_F(SubstanceSystemTest, ScriptsSettingInputsEveryFrameWhileTheGeneratorRuns)
{
    ProceduralMaterial* material = Make(true);
    for (int frame = 0; frame < 200; ++frame)
    {
        material->SetSubstanceFloat("x", float(frame));
        (void)material->GetSubstanceFloat("x");
        if (frame % 3 == 0)
            material->RebuildTextures();
        system->Update();
    }
    // Values of frames without a rebuild may have been dropped; a rebuilt one arrives.
    material->SetSubstanceFloat("x", 500);
    material->RebuildTextures();
    system->WaitFinished(material);
    EXPECT_EQ(500.0F, material->GetSubstanceFloat("x"));
}

TEST_F(SubstanceSystemTest, ThePlayerLoopStepAndBackgroundLoadingRunTheUpdate)
{
    ProceduralMaterial* material = Make(true);
    PlayerLoopStepFunction step = GetModuleLoopStep(PlayerLoopAction::SubstanceUpdate);
    ASSERT_NE(nullptr, step);
    material->SetSubstanceFloat("x", 1);
    step();
    EXPECT_EQ(0u, system->GetQueueSizes().input);
    // Background loading moves on only the current load's work.
    material->SetSubstanceFloat("x", 1);
    system->IncrementLevelLoadCount();
    SendEngineEvent(EngineEvent::IntegrateProceduralMaterials, false);
    EXPECT_EQ(1u, system->GetQueueSizes().input);
    ProceduralMaterial* loading = Make(true);
    loading->SetSubstanceFloat("x", 1);
    SendEngineEvent(EngineEvent::IntegrateProceduralMaterials, false);
    EXPECT_EQ(0u, system->GetQueueSizes().input);
}

TEST_F(SubstanceSystemTest, WakeUpsGivenWhileTheGeneratorIsBusyCollapseIntoOne)
{
    std::mutex gate;
    std::unique_lock<std::mutex> closed(gate);
    std::atomic<bool> entered{false};
    bool first = true;
    generator.during = [&](ProceduralMaterial&) {
        if (!first)
            return;
        first = false;
        entered.store(true);
        std::lock_guard<std::mutex> wait(gate);
    };
    for (int i = 0; i < 81; ++i)
        Make(true)->RebuildTextures();
    system->Update();
    while (!entered.load())
        Thread::Sleep(0.001);
    for (int i = 0; i < 10; ++i)
        system->Update();
    closed.unlock();
    // The wake-up under way makes its forty steps, the ten given meanwhile one more wake-up of forty.
    for (;;)
    {
        if (generator.Processed().size() == 80 && system->GetQueueSizes().processed == 0)
            break;
        Thread::Sleep(0.001);
    }
    Thread::Sleep(0.05);
    EXPECT_EQ(80u, generator.Processed().size());
    EXPECT_EQ(1u, system->GetQueueSizes().processing);
}

TEST_F(SubstanceSystemTest, TheProcessedHandleGetsTheBudgetAndRunningOutRaisesItToNoLimit)
{
    ProceduralMaterial* material = Make(true);
    material->SetProceduralMemoryWorkBudget(4);
    material->SetProceduralMemorySleepBudget(0);
    std::vector<std::pair<int, uint64_t>> steps;
    std::array<uint8_t, 112> active{};
    generator.during = [&](ProceduralMaterial& processed) {
        PkitHandle* handle = static_cast<PkitHandle*>(processed.GetSubstanceHandle());
        PkitHardResources resources;
        system->UpdateMemoryBudget();
        pkitHandleGetHardResources(handle, &resources);
        std::memcpy(active.data(), &resources, sizeof(resources));
        for (int i = 0; i < 4; ++i)
        {
            ThreadedSubstanceSystem::OnOutOfMemory(handle, 0);
            pkitHandleGetHardResources(handle, &resources);
            steps.emplace_back(processed.GetProceduralMemoryWorkBudget(), resources.memoryBudget);
        }
    };
    material->RebuildTextures();
    system->WaitFinished(material);
    // Budget 4 works in 128 MiB, on the processors the usage gives.
    const std::array<uint8_t, 112> expected = MakeSubstanceHardResources(1, int(std::max(1u, std::thread::hardware_concurrency())), 134217728);
    EXPECT_EQ(expected, active);
    const std::vector<std::pair<int, uint64_t>> raised{{1, 268435456}, {2, 536870912}, {3, 0}, {3, 0}};
    EXPECT_EQ(raised, steps);

    // The next material processed puts this one to its sleep budget.
    ProceduralMaterial* other = Make(true);
    generator.during = [&](ProceduralMaterial&) { system->UpdateMemoryBudget(); };
    material->RebuildTextures();
    system->WaitFinished(material);
    other->RebuildTextures();
    system->WaitFinished(other);
    PkitHardResources resources;
    pkitHandleGetHardResources(static_cast<PkitHandle*>(material->GetSubstanceHandle()), &resources);
    EXPECT_EQ(134217728u, resources.memoryBudget);
}

// The kit itself on the generator thread, over every processor, while a script sets an input each frame
// and rebuilds: the last value set is the one the uploaded output shows, as a material generated once
// with that value shows it.
TEST(SubstanceSystemWithTheKit, ScriptsSettingInputsEveryFrameWhileTheKitRenders)
{
    DeviceScope device;
    SubstanceSystem* classSystem = GetSubstanceSystemPtr();
    ThreadedSubstanceSystem* system = new ThreadedSubstanceSystem();
    SetSubstanceSystemPtr(system);
    system->SetProcessorUsage(3);
    {
        TextureScope objects;
        ProceduralMaterial* animated = proctest::MakeKitMaterial(objects, proctest::GroundPackage(5));
        system->QueueLoading(animated);
        for (int frame = 0; frame < 60; ++frame)
        {
            animated->SetSubstanceFloat("bumpiness", float(frame % 7));
            animated->RebuildTextures();
            system->Update();
        }
        animated->SetSubstanceFloat("bumpiness", 2.5F);
        animated->RebuildTextures();
        system->WaitFinished(animated);
        system->Update();

        ProceduralMaterial* once = proctest::MakeKitMaterial(objects, proctest::GroundPackage(5));
        once->GetSubstanceInputs()[2].value.scalar[0] = 2.5F;
        system->QueueLoading(once);
        system->WaitFinished(static_cast<LoadProgress*>(nullptr));
        auto lastUpload = [&](ProceduralMaterial& material) {
            const TextureID id = proctest::OutputNamed(material, "normal")->GetTextureID();
            const std::vector<UploadCall>& uploads = device.device().uploads;
            for (auto it = uploads.rbegin(); it != uploads.rend(); ++it)
                if (it->texture == id)
                    return it->data;
            return std::vector<uint8_t>();
        };
        const std::vector<uint8_t> expected = lastUpload(*once);
        ASSERT_EQ(size_t(4 * (1024 + 256 + 64 + 16 + 4 + 1)), expected.size());
        EXPECT_EQ(expected, lastUpload(*animated));
        EXPECT_EQ(2.5F, animated->GetSubstanceFloat("bumpiness"));
    }
    SetSubstanceSystemPtr(classSystem);
    delete system;
}
