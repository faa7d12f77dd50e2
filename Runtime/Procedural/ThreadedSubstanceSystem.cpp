#include "Runtime/Procedural/ThreadedSubstanceSystem.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    constexpr uint64_t kMiB = 1024ull * 1024ull;

    ThreadedSubstanceSystem::Substance* FindRecord(std::list<ThreadedSubstanceSystem::Substance*>& queue, const ProceduralMaterial* material)
    {
        for (ThreadedSubstanceSystem::Substance* substance : queue)
            if (substance->material == material)
                return substance;
        return nullptr;
    }

    bool IsBroken(const ProceduralMaterial* material) { return material->IsFlagEnabled(ProceduralMaterial::Flag_Broken); }

    int ProcessorCount() { return std::max(1, int(std::thread::hardware_concurrency())); }
}

uint64_t GetProceduralMemoryBudgetBytes(int cacheSize)
{
    switch (cacheSize)
    {
        case 0: return 128 * kMiB;
        case 1: return 256 * kMiB;
        case 2: return 512 * kMiB;
        case 3: return 0;
        default: return 1;
    }
}

int GrowProceduralMemoryBudget(int cacheSize)
{
    // "None" works with the smallest budget, so its next step is the second one.
    if (cacheSize < 0 || cacheSize > 3)
        return 1;
    return std::min(cacheSize + 1, 3);
}

std::array<uint8_t, 112> MakeSubstanceHardResources(int processorUsage, int processorCount, uint64_t budgetBytes)
{
    std::array<uint8_t, 112> record{};
    const int count = std::max(1, processorCount);
    for (int i = 0; i < 32; ++i)
    {
        bool allowed = true;
        if (processorUsage == 2)
            allowed = i < std::max(1, count / 2);
        else if (processorUsage == 1)
            allowed = i == 0;
        record[4 + i] = allowed ? 9 : 1;
    }
    std::memcpy(record.data() + 72, &budgetBytes, sizeof(budgetBytes));
    return record;
}

// ---------------------------------------------------------------------------------------------------

ThreadedSubstanceSystem::Context::Context(ThreadedSubstanceSystem& system, int processorUsage)
    : m_System(system), m_Saved(system.GetProcessorUsage())
{
    m_System.SetProcessorUsage(processorUsage);
}

ThreadedSubstanceSystem::Context::~Context() { m_System.SetProcessorUsage(m_Saved); }

ThreadedSubstanceSystem::Generator ThreadedSubstanceSystem::Generator::Kit()
{
    Generator generator;
    generator.link = [](std::vector<ProceduralMaterial*>& materials, void*) { ProceduralMaterial::PackSubstances(materials); };
    generator.process = [](ProceduralMaterial& material, Results& results, void*) { return material.ProcessTexturesThreaded(results); };
    return generator;
}

ThreadedSubstanceSystem::ThreadedSubstanceSystem() : ThreadedSubstanceSystem(Generator::Kit()) {}

ThreadedSubstanceSystem::ThreadedSubstanceSystem(const Generator& generator) : m_Generator(generator)
{
    if (pkitContextInitImpl(&m_Context, this, kPkitEngineApiVersion, 0) == kPkitOk)
    {
        pkitContextSetCallback(m_Context, kPkitCallbackMalloc, reinterpret_cast<void*>(&ThreadedSubstanceSystem::OnMalloc));
        pkitContextSetCallback(m_Context, kPkitCallbackFree, reinterpret_cast<void*>(&ThreadedSubstanceSystem::OnFree));
        pkitContextSetCallback(m_Context, kPkitCallbackInputImageLock, reinterpret_cast<void*>(&ThreadedSubstanceSystem::OnInputImageLock));
        pkitContextSetCallback(m_Context, kPkitCallbackInputImageUnlock, reinterpret_cast<void*>(&ThreadedSubstanceSystem::OnInputImageUnlock));
        void (*outOfMemory)(PkitHandle*, int) = &ThreadedSubstanceSystem::OnOutOfMemory;
        pkitContextSetCallback(m_Context, kPkitCallbackOutOfMemory, reinterpret_cast<void*>(outOfMemory));
        pkitContextSetCallback(m_Context, kPkitCallbackOutputCompleted, reinterpret_cast<void*>(&ThreadedSubstanceSystem::OnOutputCompleted));
    }
    else
        ErrorString("Could not create the procedural kit's engine context: no procedural material will be generated");
    m_Thread.SetName("NerinSubstanceThread");
    m_Thread.SetPriority(kLowPriority);
    if (const int error = m_Thread.TryRun(&ThreadedSubstanceSystem::ThreadMain, this))
    {
        m_GeneratesOnCaller = true;
        ErrorString(Format("Could not create thread 'NerinSubstanceThread' (%s): procedural materials are generated on the main thread",
                           std::strerror(error))
                        .c_str());
    }
}

ThreadedSubstanceSystem::~ThreadedSubstanceSystem()
{
    m_Stop.store(true);
    m_Semaphore.Signal();
    m_Thread.WaitForExit(false);
    for (std::list<Substance*>* queue : {&m_InputQueue, &m_ProcessingQueue, &m_IntegrationQueue})
    {
        for (Substance* substance : *queue)
            DestroySubstance(substance);
        queue->clear();
    }
    // Handles of materials that outlive the system keep the context until they are released.
    if (m_Context != nullptr)
        pkitContextRelease(m_Context);
}

void ThreadedSubstanceSystem::DestroySubstance(Substance* substance)
{
    if (substance == nullptr)
        return;
    for (auto& result : substance->updatedTextures)
        OnFree(result.second.buffer);
    delete substance;
}

void* ThreadedSubstanceSystem::OnMalloc(size_t size, size_t alignment)
{
    void* block = malloc_internal(size, int(std::max<size_t>(alignment, 16)), kMemSubstance, kAllocateOptionalMayFail, __FILE__, __LINE__);
    if (block == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return block;
}

void ThreadedSubstanceSystem::OnFree(void* pointer)
{
    if (pointer != nullptr)
        NERIN_FREE(kMemSubstance, pointer);
}

// ---------------------------------------------------------------------------------------------------
// Generator thread.

void* ThreadedSubstanceSystem::ThreadMain(void* self)
{
    ThreadedSubstanceSystem& system = *static_cast<ThreadedSubstanceSystem*>(self);
    while (!system.m_Stop.load())
    {
        system.m_Semaphore.WaitForSignal();
        // Every signal given since the last wake-up is consumed by this one.
        while (system.m_Semaphore.TryWait())
        {
        }
        if (system.m_Stop.load())
            break;
        for (int i = 0; i < s_maximumSubstancePerFrame; ++i)
            system.UpdateThreaded();
    }
    return nullptr;
}

void ThreadedSubstanceSystem::UpdateThreaded()
{
    Integrate();
    Substance* substance = nullptr;
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        if (m_ProcessingQueue.empty())
            return;
        substance = m_ProcessingQueue.front();
        {
            Mutex::AutoLock processed(m_ProcessedMutex);
            m_ProcessedSubstance = substance;
        }
        m_ProcessingQueue.pop_front();
    }
    ProceduralMaterial* material = substance->material;
    for (const auto& input : substance->inputs)
        material->Callback_SetSubstanceInput(input.first, input.second);
    if (m_ClearCacheSubstance.load() == material)
    {
        ApplyMemoryBudget(material, false, false);
        m_ClearCacheSubstance.store(nullptr);
    }
    m_OutputTextures.clear();
    bool uploadable = false;
    if (m_Generator.process != nullptr)
        uploadable = m_Generator.process(*material, substance->updatedTextures, m_Generator.userData);
    if (uploadable)
    {
        Mutex::AutoLock integration(m_IntegrationMutex);
        m_IntegrationQueue.push_back(substance);
    }
    else
    {
        Mutex::AutoLock processed(m_ProcessedMutex);
        DestroySubstance(substance);
    }
    Mutex::AutoLock processed(m_ProcessedMutex);
    m_ProcessedSubstance = nullptr;
}

void ThreadedSubstanceSystem::Integrate()
{
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        if (m_LoadingQueue.empty())
            return;
    }
    Mutex::AutoLock packing(m_PackingMutex);
    std::vector<ProceduralMaterial*> materials;
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        const size_t count = std::min<size_t>(m_LoadingQueue.size(), s_maximumSubstancePerIntegration);
        materials.assign(m_LoadingQueue.begin(), m_LoadingQueue.begin() + count);
    }
    if (m_Generator.link != nullptr)
        m_Generator.link(materials, m_Generator.userData);
    for (ProceduralMaterial* material : materials)
    {
        if (!IsBroken(material))
        {
            if (material->GetSubstanceHandle() == nullptr)
                // Not linked: it keeps its baked textures and is not queued again by this step.
                ReportUnlinked(material);
            else if (material->IsFlagEnabled(ProceduralMaterial::Flag_GenerateOnIntegrate) ||
                     material->GetLoadingBehavior() != ProceduralMaterial::kLoadingDoNothing)
            {
                QueueSubstance(material);
                m_ClearCacheSubstance.store(material);
            }
        }
        Mutex::AutoLock loading(m_LoadingMutex);
        auto it = std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material);
        if (it != m_LoadingQueue.end())
            m_LoadingQueue.erase(it);
    }
}

void ThreadedSubstanceSystem::ReportUnlinked(ProceduralMaterial* material)
{
    if (!m_ReportedUnlinked.insert(material->GetInstanceID()).second)
        return;
    ErrorStringObject(Format("Could not generate the procedural material '%s': it could not be linked, its textures keep their "
                             "baked pixels",
                             material->GetName()),
                      material);
}

// ---------------------------------------------------------------------------------------------------
// Queues.

void ThreadedSubstanceSystem::QueueLoading(ProceduralMaterial* material)
{
    if (IsBroken(material) || material->GetSubstanceHandle() != nullptr)
        return;
    {
        Mutex::AutoLock input(m_InputQueueMutex);
        for (auto it = m_InputQueue.begin(); it != m_InputQueue.end(); ++it)
        {
            if ((*it)->material != material)
                continue;
            for (const auto& value : (*it)->inputs)
                material->Callback_SetSubstanceInput(value.first, value.second);
            DestroySubstance(*it);
            m_InputQueue.erase(it);
            break;
        }
    }
    Mutex::AutoLock loading(m_LoadingMutex);
    if (std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material) == m_LoadingQueue.end())
        m_LoadingQueue.push_back(material);
}

void ThreadedSubstanceSystem::QueueSubstance(ProceduralMaterial* material)
{
    if (IsBroken(material))
        return;
    if (material->GetSubstanceHandle() == nullptr)
    {
        if (material->GetLoadingBehavior() == ProceduralMaterial::kLoadingDoNothing)
            material->EnableFlag(ProceduralMaterial::Flag_GenerateOnIntegrate);
        QueueLoading(material);
        // The substance thread may have linked it meanwhile, and looked for the flag before it was set:
        // then the generation is queued here (a second request joins the pending one).
        if (material->GetSubstanceHandle() == nullptr)
            return;
    }
    Mutex::AutoLock input(m_InputQueueMutex);
    Mutex::AutoLock processing(m_ProcessingMutex);
    // A pending generation picks up the newest values.
    if (FindRecord(m_ProcessingQueue, material) != nullptr)
        return;
    for (auto it = m_InputQueue.begin(); it != m_InputQueue.end(); ++it)
    {
        if ((*it)->material != material)
            continue;
        m_ProcessingQueue.splice(m_ProcessingQueue.end(), m_InputQueue, it);
        return;
    }
    Substance* substance = new Substance();
    substance->material = material;
    m_ProcessingQueue.push_back(substance);
}

void ThreadedSubstanceSystem::QueueInput(ProceduralMaterial* material, const std::string& name, const SubstanceValue& value)
{
    if (IsBroken(material))
        return;
    if (material->GetSubstanceHandle() == nullptr)
    {
        material->Callback_SetSubstanceInput(name, value);
        return;
    }
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        if (Substance* substance = FindRecord(m_ProcessingQueue, material))
        {
            substance->inputs[name] = value;
            return;
        }
    }
    {
        Mutex::AutoLock input(m_InputQueueMutex);
        if (Substance* substance = FindRecord(m_InputQueue, material))
        {
            substance->inputs[name] = value;
            return;
        }
    }
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        if (std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material) != m_LoadingQueue.end())
        {
            material->Callback_SetSubstanceInput(name, value);
            return;
        }
    }
    Substance* substance = new Substance();
    substance->material = material;
    substance->inputs[name] = value;
    Mutex::AutoLock input(m_InputQueueMutex);
    m_InputQueue.push_back(substance);
}

void ThreadedSubstanceSystem::QueryClearCache(ProceduralMaterial* material)
{
    m_ClearCacheSubstance.store(material);
    QueueSubstance(material);
}

void ThreadedSubstanceSystem::ClearProcessingQueue()
{
    Mutex::AutoLock processing(m_ProcessingMutex);
    for (Substance* substance : m_ProcessingQueue)
        DestroySubstance(substance);
    m_ProcessingQueue.clear();
}

bool ThreadedSubstanceSystem::IsSubstanceProcessing(const ProceduralMaterial* material)
{
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        if (std::find(m_LoadingQueue.begin(), m_LoadingQueue.end(), material) != m_LoadingQueue.end())
            return true;
    }
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        if (FindRecord(m_ProcessingQueue, material) != nullptr)
            return true;
    }
    {
        Mutex::AutoLock processed(m_ProcessedMutex);
        if (m_ProcessedSubstance != nullptr && m_ProcessedSubstance->material == material)
            return true;
    }
    Mutex::AutoLock integration(m_IntegrationMutex);
    return FindRecord(m_IntegrationQueue, material) != nullptr;
}

bool ThreadedSubstanceSystem::AreIntegratingQueuesEmpty()
{
    const int count = m_LevelLoadCount.load();
    auto ofThisLoad = [count](const ProceduralMaterial* material) { return material->GetCreationLoadCount() == count; };
    auto anyRecord = [&](const std::list<Substance*>& queue) {
        return std::any_of(queue.begin(), queue.end(), [&](const Substance* substance) { return ofThisLoad(substance->material); });
    };
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        if (std::any_of(m_LoadingQueue.begin(), m_LoadingQueue.end(), ofThisLoad))
            return false;
    }
    {
        Mutex::AutoLock input(m_InputQueueMutex);
        if (anyRecord(m_InputQueue))
            return false;
    }
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        if (anyRecord(m_ProcessingQueue))
            return false;
    }
    {
        Mutex::AutoLock processed(m_ProcessedMutex);
        if (m_ProcessedSubstance != nullptr && ofThisLoad(m_ProcessedSubstance->material))
            return false;
    }
    Mutex::AutoLock integration(m_IntegrationMutex);
    return !anyRecord(m_IntegrationQueue);
}

ThreadedSubstanceSystem::QueueSizes ThreadedSubstanceSystem::GetQueueSizes()
{
    QueueSizes sizes;
    {
        Mutex::AutoLock loading(m_LoadingMutex);
        sizes.loading = m_LoadingQueue.size();
    }
    {
        Mutex::AutoLock input(m_InputQueueMutex);
        sizes.input = m_InputQueue.size();
    }
    {
        Mutex::AutoLock processing(m_ProcessingMutex);
        sizes.processing = m_ProcessingQueue.size();
    }
    {
        Mutex::AutoLock processed(m_ProcessedMutex);
        sizes.processed = m_ProcessedSubstance != nullptr ? 1 : 0;
    }
    Mutex::AutoLock integration(m_IntegrationMutex);
    sizes.integration = m_IntegrationQueue.size();
    return sizes;
}

// ---------------------------------------------------------------------------------------------------
// Main thread.

void ThreadedSubstanceSystem::SignalGenerator() { m_Semaphore.Signal(); }

void ThreadedSubstanceSystem::Update(bool clearProcessingQueue)
{
    const QueueSizes sizes = GetQueueSizes();
    if (sizes.loading != 0 || sizes.input != 0 || sizes.processing != 0 || sizes.processed != 0 || sizes.integration != 0)
    {
        SignalGenerator();
        // The pass the generator thread makes for a signal.
        if (m_GeneratesOnCaller)
            for (int i = 0; i < s_maximumSubstancePerFrame; ++i)
                UpdateThreaded();
    }
    {
        // Values set on a material that was neither rebuilt nor loading since the last step are dropped.
        Mutex::AutoLock input(m_InputQueueMutex);
        for (Substance* substance : m_InputQueue)
            DestroySubstance(substance);
        m_InputQueue.clear();
    }
    if (!clearProcessingQueue && !m_IsWaiting.load())
    {
        TimeManager* time = GetTimeManagerPtr();
        const float now = time != nullptr ? float(time->GetCurTime()) : 0.0F;
        Mutex::AutoLock animated(m_AnimatedMutex);
        const std::vector<ProceduralMaterial*> materials = m_AnimatedSubstances;
        for (ProceduralMaterial* material : materials)
            material->UpdateAnimation(now);
    }
    for (int i = 0; i < s_maximumSubstancePerFrame; ++i)
    {
        Substance* substance = nullptr;
        {
            Mutex::AutoLock integration(m_IntegrationMutex);
            if (m_IntegrationQueue.empty())
                break;
            substance = m_IntegrationQueue.front();
            m_IntegrationQueue.pop_front();
        }
        for (auto& result : substance->updatedTextures)
            result.first->UploadSubstanceTexture(result.second);
        DestroySubstance(substance);
    }
    if (clearProcessingQueue)
        ClearProcessingQueue();
}

bool ThreadedSubstanceSystem::WaitFinished(ProceduralMaterial* material)
{
    if (material == nullptr)
        return WaitFinished(static_cast<LoadProgress*>(nullptr));
    m_IsWaiting.store(true);
    bool processing = IsSubstanceProcessing(material);
    while (processing)
    {
        if (CurrentThreadIsMainThread())
            Update(false);
        Thread::Sleep(0.001);
        processing = IsSubstanceProcessing(material);
    }
    m_IsWaiting.store(false);
    return processing;
}

bool ThreadedSubstanceSystem::WaitFinished(LoadProgress* progress)
{
    m_IsWaiting.store(true);
    auto loadingSize = [this] {
        Mutex::AutoLock loading(m_LoadingMutex);
        return m_LoadingQueue.size();
    };
    size_t pending = loadingSize();
    if (progress != nullptr)
        progress->totalItems += float(pending);
    while (!AreIntegratingQueuesEmpty())
    {
        if (CurrentThreadIsMainThread())
            Update(false);
        const size_t current = loadingSize();
        if (progress != nullptr)
        {
            // Materials queued while waiting do not take progress back.
            const float linked = pending > current ? float(pending - current) : 0.0F;
            progress->processedItems = std::min(progress->totalItems, progress->processedItems + linked);
            if (progress->progress != nullptr)
                *progress->progress = progress->totalItems == 0 ? 1.0F : progress->processedItems * progress->maximum / progress->totalItems;
        }
        pending = current;
        Thread::Sleep(0.001);
    }
    m_IsWaiting.store(false);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Notices.

void ThreadedSubstanceSystem::NotifySubstanceCreation(ProceduralMaterial* material)
{
    if (!material->IsFlagEnabled(ProceduralMaterial::Flag_Animated))
        return;
    Mutex::AutoLock animated(m_AnimatedMutex);
    if (std::find(m_AnimatedSubstances.begin(), m_AnimatedSubstances.end(), material) == m_AnimatedSubstances.end())
        m_AnimatedSubstances.push_back(material);
}

void ThreadedSubstanceSystem::RemoveMaterialWork(bool (*matches)(const ProceduralMaterial*, const void*), const void* key,
                                                 bool (*sharesWork)(const ProceduralMaterial* processed, const void*))
{
    {
        Mutex::AutoLock animated(m_AnimatedMutex);
        m_AnimatedSubstances.erase(std::remove_if(m_AnimatedSubstances.begin(), m_AnimatedSubstances.end(),
                                                  [&](const ProceduralMaterial* material) { return matches(material, key); }),
                                   m_AnimatedSubstances.end());
        // Waits for an integration step in progress.
        Mutex::AutoLock packing(m_PackingMutex);
        Mutex::AutoLock loading(m_LoadingMutex);
        m_LoadingQueue.erase(std::remove_if(m_LoadingQueue.begin(), m_LoadingQueue.end(),
                                            [&](const ProceduralMaterial* material) { return matches(material, key); }),
                             m_LoadingQueue.end());
    }
    auto dropFrom = [&](std::list<Substance*>& queue, Mutex& mutex) {
        Mutex::AutoLock lock(mutex);
        for (auto it = queue.begin(); it != queue.end();)
        {
            if (matches((*it)->material, key))
            {
                DestroySubstance(*it);
                it = queue.erase(it);
            }
            else
                ++it;
        }
    };
    // A record left on the input queue would otherwise be claimed by a later material at the same address.
    dropFrom(m_InputQueue, m_InputQueueMutex);
    dropFrom(m_ProcessingQueue, m_ProcessingMutex);
    for (;;)
    {
        {
            Mutex::AutoLock processed(m_ProcessedMutex);
            if (m_ProcessedSubstance == nullptr || !sharesWork(m_ProcessedSubstance->material, key))
                break;
        }
        Thread::Sleep(0.001);
    }
    dropFrom(m_IntegrationQueue, m_IntegrationMutex);
    {
        Mutex::AutoLock budget(m_BudgetMutex);
        if (m_LastBudgetSubstance != nullptr && matches(m_LastBudgetSubstance, key))
            m_LastBudgetSubstance = nullptr;
    }
    ProceduralMaterial* clearCache = m_ClearCacheSubstance.load();
    if (clearCache != nullptr && matches(clearCache, key))
        m_ClearCacheSubstance.compare_exchange_strong(clearCache, nullptr);
}

void ThreadedSubstanceSystem::NotifySubstanceDestruction(ProceduralMaterial* material)
{
    RemoveMaterialWork([](const ProceduralMaterial* candidate, const void* key) { return candidate == key; }, material,
                       [](const ProceduralMaterial* processed, const void* key) {
                           const ProceduralMaterial* material = static_cast<const ProceduralMaterial*>(key);
                           // Materials linked together share one kit handle record.
                           return processed == material ||
                                  (material->GetSubstanceData() != nullptr && processed->GetSubstanceData() == material->GetSubstanceData());
                       });
}

void ThreadedSubstanceSystem::NotifyTextureDestruction(ProceduralTexture* texture)
{
    if (ProceduralMaterial* owner = texture->GetOwner())
        NotifySubstanceDestruction(owner);
}

void ThreadedSubstanceSystem::NotifyPackageDestruction(SubstanceArchive* package)
{
    auto ofPackage = [](const ProceduralMaterial* material, const void* key) { return material->GetSubstancePackage() == key; };
    RemoveMaterialWork(ofPackage, package, ofPackage);
}

// ---------------------------------------------------------------------------------------------------
// Resources.

void ThreadedSubstanceSystem::SetProcessorUsage(int usage)
{
    m_ProcessorUsage.store(usage);
    m_Thread.SetPriority(usage == 2 || usage == 3 ? kNormalPriority : kLowPriority);
}

ProceduralMaterial* ThreadedSubstanceSystem::GetProcessedMaterial()
{
    Mutex::AutoLock processed(m_ProcessedMutex);
    return m_ProcessedSubstance != nullptr ? m_ProcessedSubstance->material : nullptr;
}

void ThreadedSubstanceSystem::ApplyMemoryBudget(ProceduralMaterial* material, bool active, bool grow)
{
    SubstanceData* data = material->GetSubstanceData();
    if (data == nullptr || data->handle == nullptr)
        return;
    if (grow)
        data->workBudget = GrowProceduralMemoryBudget(data->workBudget);
    uint64_t budget = GetProceduralMemoryBudgetBytes(active ? data->workBudget : data->sleepBudget);
    if (active && budget == 1)
        budget = 128 * kMiB;
    const std::array<uint8_t, 112> record = MakeSubstanceHardResources(m_ProcessorUsage.load(), ProcessorCount(), budget);
    static_assert(sizeof(PkitHardResources) == 112, "the kit's hard-resources record");
    PkitHardResources resources;
    std::memcpy(&resources, record.data(), record.size());
    PkitHandle* handle = static_cast<PkitHandle*>(data->handle);
    if (pkitHandleSwitchHard(handle, 0, &resources, nullptr, 0) != kPkitOk)
        ErrorStringObject("Failed to set substance memory budget", material);
    // A start with nothing queued makes the switch take effect.
    if (!grow && pkitHandleStart(handle, 0) != kPkitOk)
        ErrorStringObject("Failed to update substance memory budget", material);
}

void ThreadedSubstanceSystem::UpdateMemoryBudget()
{
    ProceduralMaterial* material = GetProcessedMaterial();
    if (material == nullptr)
        return;
    Mutex::AutoLock budget(m_BudgetMutex);
    if (m_LastBudgetSubstance != nullptr && m_LastBudgetSubstance->GetSubstanceHandle() != material->GetSubstanceHandle())
        ApplyMemoryBudget(m_LastBudgetSubstance, false, false);
    m_LastBudgetSubstance = material;
    ApplyMemoryBudget(material, true, false);
}

void ThreadedSubstanceSystem::OnOutOfMemory()
{
    ProceduralMaterial* material = GetProcessedMaterial();
    if (material == nullptr || material->GetProceduralMemoryWorkBudget() == 3)
        return;
    ApplyMemoryBudget(material, true, true);
}

namespace
{
ThreadedSubstanceSystem* SystemOf(PkitHandle* handle)
{
    return static_cast<ThreadedSubstanceSystem*>(pkitContextGetUserData(pkitHandleGetContext(handle)));
}
} // namespace

void ThreadedSubstanceSystem::OnOutOfMemory(PkitHandle* handle, int)
{
    if (ThreadedSubstanceSystem* system = SystemOf(handle))
        system->OnOutOfMemory();
}

void ThreadedSubstanceSystem::OnInputImageLock(PkitHandle* handle, size_t, unsigned inputIndex, PkitTextureInput** out,
                                               const PkitTextureInput* current)
{
    ThreadedSubstanceSystem* system = SystemOf(handle);
    ProceduralMaterial* material = system != nullptr ? system->GetProcessedMaterial() : nullptr;
    if (material == nullptr || current == nullptr || out == nullptr)
        return;
    *out = material->ApplyTextureInput(int(inputIndex), *current);
}

void ThreadedSubstanceSystem::OnInputImageUnlock(PkitHandle*, size_t, unsigned, PkitTextureInput*) {}

void ThreadedSubstanceSystem::OnOutputCompleted(PkitHandle* handle, unsigned outputIndex, size_t)
{
    ThreadedSubstanceSystem* system = SystemOf(handle);
    if (system == nullptr)
        return;
    PkitOutputDesc description;
    if (pkitHandleGetOutputDesc(handle, outputIndex, &description) != kPkitOk)
        return;
    auto found = system->m_OutputTextures.find(description.uid);
    if (found == system->m_OutputTextures.end())
        return;
    Mutex::AutoLock processed(system->m_ProcessedMutex);
    Substance* substance = system->m_ProcessedSubstance;
    if (substance == nullptr)
        return;
    ProceduralTexture* texture = found->second;
    SubstanceTexture_& result = substance->updatedTextures[texture];
    // A second completion of the same output replaces the first one's pixels.
    OnFree(result.buffer);
    result = SubstanceTexture_();
    const uint32_t uid = texture->GetSubstanceTextureUID();
    if (pkitHandleGetOutputs(static_cast<PkitHandle*>(substance->material->GetSubstanceHandle()), kPkitGetOutputsByUID, &uid, 1,
                             reinterpret_cast<PkitTexture*>(&result)) != kPkitOk)
    {
        substance->updatedTextures.erase(texture);
        ErrorStringObject("Failed to retrieve substance texture data", substance->material);
    }
}

void ThreadedSubstanceSystem::ForceSubstanceResults(Results& results)
{
    Mutex::AutoLock processed(m_ProcessedMutex);
    if (m_ProcessedSubstance == nullptr)
        return;
    for (auto& old : m_ProcessedSubstance->updatedTextures)
    {
        const bool kept = std::any_of(results.begin(), results.end(), [&](const auto& entry) { return entry.second.buffer == old.second.buffer; });
        if (!kept)
            OnFree(old.second.buffer);
    }
    m_ProcessedSubstance->updatedTextures = results;
}
