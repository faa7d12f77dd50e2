#pragma once
// The procedural system itself: one generator thread, "NerinSubstanceThread", fed by the loading queue
// (materials to link), the input queue (values set on linked materials that are not being rebuilt) and
// the processing queue (materials to generate); finished outputs come back on the integration queue and
// Update uploads at most 40 records of it per call on the main thread. It also chooses the memory budget
// and the processors the kit may use for the material being processed. When the generator thread cannot
// be created, Update does the thread's work on the main thread (logged once).
//
// It owns the procedural kit's engine context, whose callbacks (allocation, output completed, out of
// memory, image inputs) arrive on the generator thread while the kit renders the processed material.
// Linking and rendering go through the hooks given at construction, by default the kit's linker
// (ProceduralMaterial::PackSubstances) and the generation step (ProcessTexturesThreaded). A material that
// the link hook leaves without a kit handle stays unlinked, keeps its baked textures and is reported once.
//
// Lock order: animated -> packing -> loading; packing -> input queue -> processing; processing ->
// processed. No queue lock is held while a material is linked or processed, except the packing lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Procedural/SubstanceInput.h"
#include "Runtime/Interfaces/IProceduralLevelLoading.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

struct LoadProgress;
struct PkitContext;
struct PkitHandle;
struct PkitTextureInput;

// ProceduralCacheSize in bytes: 0 128 MiB, 1 256 MiB, 2 512 MiB, 3 no limit (0), anything else 1.
uint64_t GetProceduralMemoryBudgetBytes(int cacheSize);
// The working budget one step up after the kit ran out of memory (3, no limit, stays).
int GrowProceduralMemoryBudget(int cacheSize);
// The kit's 112-byte hard-resources record: per-processor bytes from byte 4 (9 allowed, 1 forbidden) for
// the usage over processorCount processors, and the 64-bit budget at byte 72.
std::array<uint8_t, 112> MakeSubstanceHardResources(int processorUsage, int processorCount, uint64_t budgetBytes);

class ThreadedSubstanceSystem : public SubstanceSystem, public IProceduralLevelLoading
{
public:
    typedef std::map<ProceduralTexture*, SubstanceTexture_> Results;

    // The linker and the generation step. Link gives kit handles to the materials it can link (several
    // may share one); Process renders one linked material's outputs into results and answers whether
    // anything is to be uploaded. Either may be null: nothing links, nothing renders. Generator() is the
    // kit's linker and generation step.
    struct Generator
    {
        void (*link)(std::vector<ProceduralMaterial*>& materials, void* userData) = nullptr;
        bool (*process)(ProceduralMaterial& material, Results& results, void* userData) = nullptr;
        void* userData = nullptr;
        static Generator Kit();
    };

    // One unit of queued work.
    struct Substance
    {
        ProceduralMaterial* material = nullptr;
        std::map<std::string, SubstanceValue> inputs;
        Results updatedTextures;
    };

    // Saves the processor usage and applies another one for its lifetime.
    class Context
    {
    public:
        Context(ThreadedSubstanceSystem& system, int processorUsage);
        ~Context();
        Context(const Context&) = delete;
        Context& operator=(const Context&) = delete;

    private:
        ThreadedSubstanceSystem& m_System;
        int m_Saved;
    };

    // How many entries each queue holds, each read under its own lock.
    struct QueueSizes
    {
        size_t loading = 0, input = 0, processing = 0, processed = 0, integration = 0;
    };

    ThreadedSubstanceSystem();
    explicit ThreadedSubstanceSystem(const Generator& generator);
    ~ThreadedSubstanceSystem() override;
    ThreadedSubstanceSystem(const ThreadedSubstanceSystem&) = delete;
    ThreadedSubstanceSystem& operator=(const ThreadedSubstanceSystem&) = delete;

    void QueueInput(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value) override;
    void QueueSubstance(ProceduralMaterial* material) override;
    void QueueLoading(ProceduralMaterial* material) override;
    // Null waits for all queued work of the level being loaded.
    bool WaitFinished(ProceduralMaterial* material) override;
    bool WaitFinished(LoadProgress* progress) override;
    bool IsSubstanceProcessing(const ProceduralMaterial* material) override;
    void ClearProcessingQueue() override;
    void QueryClearCache(ProceduralMaterial* material) override;
    void NotifySubstanceCreation(ProceduralMaterial* material) override;
    void NotifySubstanceDestruction(ProceduralMaterial* material) override;
    void NotifyTextureDestruction(ProceduralTexture* texture) override;
    void NotifyPackageDestruction(SubstanceArchive* package) override;
    int GetProcessorUsage() const override { return m_ProcessorUsage.load(); }
    void SetProcessorUsage(int usage) override;

    // The main-thread step: wakes the generator, drops unclaimed inputs, animates, uploads.
    void Update(bool clearProcessingQueue = false) override;
    bool AreIntegratingQueuesEmpty() override;
    // Level loading counts its loads; materials made during one belong to it.
    void IncrementLevelLoadCount() override { m_LevelLoadCount.fetch_add(1); }
    int GetLevelLoadCount() const override { return m_LevelLoadCount.load(); }
    QueueSizes GetQueueSizes();
    const Thread& GetThread() const { return m_Thread; }

    // Generator-thread side, also the kit callbacks' targets.
    void ForceSubstanceResults(Results& results);
    void ApplyMemoryBudget(ProceduralMaterial* material, bool active, bool grow);
    void UpdateMemoryBudget();
    void OnOutOfMemory();
    std::map<uint32_t, ProceduralTexture*>& GetOutputTextures() { return m_OutputTextures; }
    ProceduralMaterial* GetProcessedMaterial();
    PkitContext* GetKitContext() const { return m_Context; }
    static void* OnMalloc(size_t size, size_t alignment);
    static void OnFree(void* pointer);
    // The kit's callbacks; the system is the context's user data.
    static void OnOutputCompleted(PkitHandle* handle, unsigned outputIndex, size_t jobUserData);
    static void OnOutOfMemory(PkitHandle* handle, int memoryType);
    static void OnInputImageLock(PkitHandle* handle, size_t jobUserData, unsigned inputIndex, PkitTextureInput** out,
                                 const PkitTextureInput* current);
    static void OnInputImageUnlock(PkitHandle* handle, size_t jobUserData, unsigned inputIndex, PkitTextureInput* image);

    static const int s_maximumSubstancePerFrame = 40;
    static const int s_maximumSubstancePerIntegration = 20;

private:
    static void* ThreadMain(void* self);
    void UpdateThreaded();
    void Integrate();
    void SignalGenerator();
    void ReportUnlinked(ProceduralMaterial* material);
    static void DestroySubstance(Substance* substance);
    void RemoveMaterialWork(bool (*matches)(const ProceduralMaterial*, const void*), const void* key,
                            bool (*sharesWork)(const ProceduralMaterial* processed, const void*));

    Generator m_Generator;
    PkitContext* m_Context = nullptr;
    std::map<uint32_t, ProceduralTexture*> m_OutputTextures;
    std::atomic<int> m_LevelLoadCount{0};
    std::list<Substance*> m_InputQueue;
    std::list<Substance*> m_ProcessingQueue;
    std::list<Substance*> m_IntegrationQueue;
    std::vector<ProceduralMaterial*> m_LoadingQueue;
    Thread m_Thread;
    Substance* m_ProcessedSubstance = nullptr;
    ProceduralMaterial* m_LastBudgetSubstance = nullptr;
    std::vector<ProceduralMaterial*> m_AnimatedSubstances;
    std::atomic<int> m_ProcessorUsage{1};
    std::atomic<ProceduralMaterial*> m_ClearCacheSubstance{nullptr};
    std::atomic<bool> m_IsWaiting{false};
    std::atomic<bool> m_Stop{false};
    // The generator thread could not be created: Update runs its passes.
    bool m_GeneratesOnCaller = false;
    std::set<int> m_ReportedUnlinked;
    Mutex m_ProcessingMutex, m_IntegrationMutex, m_ProcessedMutex, m_LoadingMutex, m_InputQueueMutex, m_PackingMutex,
        m_AnimatedMutex, m_BudgetMutex;
    Semaphore m_Semaphore;
};
