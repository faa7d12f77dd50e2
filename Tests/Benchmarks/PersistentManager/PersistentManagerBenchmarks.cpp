// Loading a file of 100,000 small objects through the persistent manager: a batch on the main thread
// followed by integrating everything, and a batch on a loading thread integrated by the main thread
// under a per-frame budget. Reports objects/s (items) and MB/s of file bytes.
// In the threaded case one loading thread serves every load and the main thread sleeps until it hands
// over, as in the player. Both report batch_ms, the batch alone in ms per load (the rest is the
// integration, and in the threaded case the hand-over).
// Two references over the same bytes, in the same run: the whole file copied with one memcpy, and each
// object's bytes copied into a freshly allocated block of its size (allocated under the objects' label).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/File/File.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/SerializedFile.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
    const int kObjectCount = 100000;

    // A small asset: a name, two numbers and a reference (produced under TextAsset's class ID).
    class SmallAsset : public NamedObject
    {
    public:
        typedef NamedObject Super;
        SmallAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
        int GetClassIDVirtualInternal() const override { return 49; }
        DECLARE_OBJECT_SERIALIZE(SmallAsset)
        int32_t m_Value = 0;
        float m_Weight = 0.0f;
        PPtr<Object> m_Next;
    };
    template<class TransferFunction>
    void SmallAsset::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Value);
        TRANSFER(m_Weight);
        TRANSFER(m_Next);
    }
    IMPLEMENT_OBJECT_SERIALIZE(SmallAsset)

    struct Fixture
    {
        std::string folder;
        size_t fileBytes = 0;
        // The file's bytes, and each object's (start, size) in them, for the memcpy references.
        std::vector<char> fileData;
        std::vector<std::pair<size_t, size_t>> objectRanges;

        Fixture()
        {
            StartObjectModel(kObjectModelClassesOnly);
            InitializeStdConverters();
            Object::RTTI* rtti = Object::ClassIDToRTTI(49);
            rtti->factory = [](MemLabelId label, ObjectCreationMode mode) -> Object* { return NERIN_NEW(SmallAsset, label)(label, mode); };
            rtti->size = int(sizeof(SmallAsset));
            rtti->isAbstract = false;

            std::string pattern = (std::filesystem::temp_directory_path() / "nerin-persist-bench-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr)
            {
                std::perror(pattern.c_str());
                std::abort();
            }
            folder = pattern;
            std::vector<SmallAsset*> assets;
            DataFolderBuilder data;
            SerializedFileBuilder& file = data.AddFile("level0");
            for (int i = 0; i < kObjectCount; ++i)
            {
                SmallAsset* asset = CreateObjectFromCode<SmallAsset>();
                asset->SetName("asset");
                asset->m_Value = i;
                if (!assets.empty())
                    asset->m_Next = assets.back();
                assets.push_back(asset);
                file.AddObject(*asset);
            }
            data.Write(folder, SerializedFileWriteOptions());
            for (SmallAsset* asset : assets)
                DestroySingleObject(asset);
            fileBytes = size_t(std::filesystem::file_size(folder + "/level0"));
            std::ifstream stream(folder + "/level0", std::ios::binary);
            fileData.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
            SerializedFile table;
            if (table.InitializeRead(folder + "/level0", ResourceImageGroup(), 7168, 2, TransferInstructionFlags(0)))
            {
                std::vector<LocalIdentifierInFileType> ids;
                table.GetAllFileIDsUnchecked(ids);
                for (LocalIdentifierInFileType id : ids)
                    objectRanges.emplace_back(size_t(table.GetByteStart(id)), size_t(table.GetByteSize(id)));
            }
            File::SetCurrentDirectory(folder);
            NERIN_NEW(PathNamePersistentManager, kMemManager)(2);
        }
        ~Fixture() { std::filesystem::remove_all(folder); }

        void UnloadAll()
        {
            std::set<int> loaded;
            GetPersistentManager().GetLoadedInstanceIDsAtPath("level0", &loaded);
            for (int id : loaded)
                UnloadObject(Object::IDToPointerNoThreadCheck(id));
            GetPersistentManager().UnloadStream("level0");
        }
    };

    Fixture& GetFixture()
    {
        static Fixture s_Fixture;
        return s_Fixture;
    }

    void Report(benchmark::State& state)
    {
        state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(GetFixture().fileBytes));
    }
}

static void BM_LoadFileMainThread(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    PersistentManager& manager = GetPersistentManager();
    double batchSeconds = 0.0;
    for (auto _ : state)
    {
        // LoadFileCompletely's two steps, the batch timed on its own.
        const std::chrono::steady_clock::time_point batchStart = std::chrono::steady_clock::now();
        manager.LoadFileCompletelyThreaded("level0", nullptr, nullptr, -1, false, nullptr);
        batchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - batchStart).count();
        manager.IntegrateAllThreadedObjects();
        state.PauseTiming();
        fixture.UnloadAll();
        state.ResumeTiming();
    }
    state.counters["batch_ms"] = batchSeconds * 1000.0 / double(state.iterations());
    Report(state);
}
BENCHMARK(BM_LoadFileMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_LoadFileThreaded(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    PersistentManager& manager = GetPersistentManager();
    // As in the player: one loading thread for all loads; the main thread sleeps until the loader asks
    // for integration, then integrates in frames of 5 ms while the loader waits for the queue to drain.
    // The loading thread is started through Thread, as the player's is: it then allocates from its own
    // heaps and small-block cache.
    struct Loader
    {
        PersistentManager* manager;
        Semaphore integrationRequest;
        Semaphore loadRequest;
        double batchSeconds = 0.0;
        std::atomic<bool> quit{ false };
        std::atomic<bool> done{ false };
    } loader;
    loader.manager = &manager;
    manager.SetIntegrationRequestSignal(&loader.integrationRequest);
    Thread loadingThread;
    loadingThread.Run([](void* data) -> void* {
        Loader& l = *static_cast<Loader*>(data);
        while (true)
        {
            l.loadRequest.WaitForSignal();
            if (l.quit)
                break;
            const std::chrono::steady_clock::time_point batchStart = std::chrono::steady_clock::now();
            l.manager->LoadFileCompletelyThreaded("level0", nullptr, nullptr, -1, false, nullptr);
            l.batchSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - batchStart).count();
            l.manager->AllowIntegrationWithTimeoutAndWait();
            l.done = true;
            l.integrationRequest.Signal();
        }
        return nullptr;
    }, &loader);
    for (auto _ : state)
    {
        loader.done = false;
        loader.loadRequest.Signal();
        while (!loader.done)
        {
            if (manager.HasThreadedObjectsReadyToIntegrate())
                manager.IntegrateThreadedObjects(0.005f);
            else
                loader.integrationRequest.WaitForSignal();
        }
        state.PauseTiming();
        fixture.UnloadAll();
        state.ResumeTiming();
    }
    loader.quit = true;
    loader.loadRequest.Signal();
    loadingThread.WaitForExit(false);
    manager.SetIntegrationRequestSignal(nullptr);
    state.counters["batch_ms"] = loader.batchSeconds * 1000.0 / double(state.iterations());
    Report(state);
}
BENCHMARK(BM_LoadFileThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_MemcpyFile(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<char> copy(fixture.fileData.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), fixture.fileData.data(), fixture.fileData.size());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_MemcpyFile)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_MemcpyPerObject(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    if (fixture.objectRanges.size() != size_t(kObjectCount))
    {
        state.SkipWithError("the object table of the file could not be read");
        return;
    }
    std::vector<void*> blocks(fixture.objectRanges.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < fixture.objectRanges.size(); ++i)
        {
            const std::pair<size_t, size_t>& range = fixture.objectRanges[i];
            blocks[i] = NERIN_MALLOC(kMemBaseObject, range.second);
            std::memcpy(blocks[i], fixture.fileData.data() + range.first, range.second);
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (void* block : blocks)
            NERIN_FREE(kMemBaseObject, block);
        state.ResumeTiming();
    }
    Report(state);
}
BENCHMARK(BM_MemcpyPerObject)->Unit(benchmark::kMillisecond)->UseRealTime();

NERIN_BENCHMARK_MAIN()
