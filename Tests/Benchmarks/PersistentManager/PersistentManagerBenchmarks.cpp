// Loading a file of 100,000 small objects through the persistent manager: a batch on the main thread
// followed by integrating everything, and a batch on a loading thread integrated by the main thread
// under a per-frame budget. Reports objects/s (items) and MB/s of file bytes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <set>
#include <thread>
#include <unistd.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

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

        Fixture()
        {
            StartObjectModel(kObjectModelClassesOnly);
            InitializeStdConverters();
            Object::RTTI* rtti = Object::ClassIDToRTTI(49);
            rtti->factory = [](MemLabelId label, ObjectCreationMode mode) -> Object* { return NERIN_NEW(SmallAsset, label)(label, mode); };
            rtti->size = int(sizeof(SmallAsset));
            rtti->isAbstract = false;

            folder = (std::filesystem::temp_directory_path() / ("nerin-persist-bench-" + std::to_string(getpid()))).string();
            std::filesystem::create_directories(folder);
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
    for (auto _ : state)
    {
        GetPersistentManager().LoadFileCompletely("level0");
        state.PauseTiming();
        fixture.UnloadAll();
        state.ResumeTiming();
    }
    Report(state);
}
BENCHMARK(BM_LoadFileMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_LoadFileThreaded(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    PersistentManager& manager = GetPersistentManager();
    for (auto _ : state)
    {
        std::atomic<bool> done{ false };
        std::thread loader([&] {
            manager.LoadFileCompletelyThreaded("level0", nullptr, nullptr, -1, false, nullptr);
            manager.AllowIntegrationWithTimeoutAndWait();
            done = true;
        });
        // The main thread integrates in frames of 5 ms while the loader waits.
        while (!done)
            manager.IntegrateThreadedObjects(0.005f);
        loader.join();
        state.PauseTiming();
        fixture.UnloadAll();
        state.ResumeTiming();
    }
    Report(state);
}
BENCHMARK(BM_LoadFileThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
