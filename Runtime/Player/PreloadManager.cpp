#include "Runtime/Player/PreloadManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IScriptingRuntime.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    PreloadManager* s_PreloadManager = nullptr;

    const int kLoadingThreadProcessor = 1;
    // The longest waits between main-thread passes; the loading thread's signal ends them early.
    const double kLockPreloadingWaitSeconds = 0.004;
    const double kStopWaitSeconds = 0.01;
}


PreloadManagerOperation::PreloadManagerOperation() : m_Priority(0), m_Done(false), m_Progress(0.0f)
{
}

PreloadManagerOperation::~PreloadManagerOperation() = default;

void PreloadManagerOperation::MarkDone(float finalProgress)
{
    m_Progress = finalProgress;
    FullMemoryBarrier();
    m_Done.store(true, std::memory_order_release);
}

PreloadManager::PreloadManager(uint32_t loadingThreadStackBytes)
    : m_LoadingThreadStackBytes(loadingThreadStackBytes), m_QuitRequested(false), m_RunEnded(false), m_CurrentOperation(nullptr), m_AwaitingIntegration(nullptr)
{
    m_Thread.SetName("NerinPreload");
}

PreloadManager::~PreloadManager()
{
    Stop();
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->SetIntegrationRequestSignal(nullptr);
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    operation->Retain();
    m_Queue.push_back(operation);
    m_QueueSignal.Signal();
}

int PreloadManager::FindTopPriorityOperation(const std::vector<PreloadManagerOperation*>& operations)
{
    int best = 0;
    for (int i = 1; i < (int)operations.size(); ++i)
        if (operations[i]->GetPriority() > operations[best]->GetPriority())
            best = i;
    return best;
}

int PreloadManager::GetIntegrationBudgetMilliseconds(int priority)
{
    switch (priority)
    {
        case kLowPriority: return 2;
        case kBelowNormalPriority: return 4;
        case kNormalPriority: return 10;
        case kHighPriority: return 50;
        default: return 4;
    }
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete |= operation->MustCompleteNextFrame();
        if (m_CurrentOperation != nullptr)
            mustComplete |= m_CurrentOperation->MustCompleteNextFrame();
    }
    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        UpdatePreloadingSingleStep(false);
}

void PreloadManager::UpdatePreloadingSingleStep(bool forceIntegration)
{
    bool queueEmpty;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        queueEmpty = m_Queue.empty();
    }
    // While stopping, a thread that has just returned leaves the queue to be discarded: started again, it
    // would take the next operation and wait for more with nobody to stop it.
    if (!m_Thread.IsRunning() && !queueEmpty && !m_Stopping)
    {
        if (const int error = TryStartLoadingThread())
            AbandonQueuedOperations(error);
    }

    SendEngineEvent(EngineEvent::IntegrateProceduralMaterials, forceIntegration);

    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->IntegrateThreadedObjects(GetIntegrationBudgetMilliseconds(m_Thread.GetPriority()) / 1000.0f);

    PreloadManagerOperation* awaiting = m_AwaitingIntegration.load(std::memory_order_acquire);
    if (awaiting != nullptr && (forceIntegration || awaiting->GetAllowSceneActivation()))
    {
        m_AwaitingIntegration.store(nullptr, std::memory_order_release);
        awaiting->IntegrateMainThread();
        FullMemoryBarrier();
        m_IntegrationSemaphore.Signal();
    }

    InvokeCoroutineCallbacks();
}

int PreloadManager::TryStartLoadingThread()
{
    // A thread that ran before has returned; join it before starting it again.
    m_Thread.WaitForExit(false);
    m_QuitRequested.store(false);
    m_RunEnded.store(false);
    m_Thread.SetPriority(kBelowNormalPriority);
    if (PersistentManager* persistentManager = GetPersistentManagerPtr())
        persistentManager->SetIntegrationRequestSignal(&m_MainThreadSignal);
    return m_Thread.TryRun(&PreloadManager::LoadingThreadEntry, this, m_LoadingThreadStackBytes, kLoadingThreadProcessor);
}

bool PreloadManager::StartLoadingThread()
{
    if (m_Thread.IsRunning())
        return true;
    if (m_Stopping)
        return false;
    return TryStartLoadingThread() == 0;
}

void PreloadManager::AbandonQueuedOperations(int error)
{
    std::vector<PreloadManagerOperation*> abandoned;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        abandoned.swap(m_Queue);
    }
    ErrorString(Format("Could not create thread 'NerinPreload' (%s): %d queued load%s failed, nothing loaded", std::strerror(error),
                       int(abandoned.size()), abandoned.size() == 1 ? "" : "s")
                    .c_str());
    for (PreloadManagerOperation* operation : abandoned)
        operation->Abandon();
    // Their coroutines resume as those of finished operations do.
    Mutex::AutoLock lock(m_QueueMutex);
    m_Completed.insert(m_Completed.end(), abandoned.begin(), abandoned.end());
}

void PreloadManager::InvokeCoroutineCallbacks()
{
    std::vector<PreloadManagerOperation*> completed;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        completed.swap(m_Completed);
    }
    for (PreloadManagerOperation* operation : completed)
    {
        operation->InvokeCoroutine();
        operation->Release();
    }
}

void PreloadManager::WaitForLoadingThread(double longestSeconds)
{
    if (!m_MainThreadSignal.WaitForSignal(longestSeconds * m_MainThreadWaitScale))
        ++m_MainThreadWaitsRunOut;
}

bool PreloadManager::HasMainThreadWork()
{
    if (m_AwaitingIntegration.load(std::memory_order_acquire) != nullptr)
        return true;
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    return persistentManager != nullptr && persistentManager->HasThreadedObjectsReadyToIntegrate();
}

bool PreloadManager::IsBusy()
{
    if (m_PreloadingMutex.IsLocked())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_CurrentOperation != nullptr || !m_Queue.empty();
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    while (IsBusy())
    {
        // Forced: an operation at the hand-over that holds its activation back would otherwise never
        // complete, since no script can allow it while the main thread waits here.
        UpdatePreloadingSingleStep(true);
        if (!HasMainThreadWork() && IsBusy() && !LevelLoadingLoop(m_MainThreadSignal, m_MainThreadWaitScale))
            ++m_MainThreadWaitsRunOut;
    }
}

bool PreloadManager::IsLoading()
{
    return m_PreloadingMutex.IsLocked();
}

bool PreloadManager::IsLoadingOrQueued()
{
    if (IsLoading())
        return true;
    Mutex::AutoLock lock(m_QueueMutex);
    return m_CurrentOperation != nullptr || !m_Queue.empty();
}

void PreloadManager::LockPreloading()
{
    while (!m_PreloadingMutex.TryLock())
    {
        UpdatePreloadingSingleStep(false);
        if (!HasMainThreadWork())
            WaitForLoadingThread(kLockPreloadingWaitSeconds);
    }
}

void PreloadManager::UnlockPreloading()
{
    m_PreloadingMutex.Unlock();
}

void PreloadManager::UnloadUnusedAssetsImmediate(bool scriptLiveness)
{
    LockPreloading();
    SendEngineEvent(EngineEvent::GarbageCollectSharedAssets, scriptLiveness);
    UnlockPreloading();
}

void PreloadManager::Stop()
{
    m_QuitRequested.store(true);
    m_QueueSignal.Signal();
    m_Stopping = true;
    while (m_Thread.IsRunning() && !m_RunEnded.load(std::memory_order_acquire))
    {
        UpdatePreloadingSingleStep(true);
        if (!HasMainThreadWork() && !m_RunEnded.load(std::memory_order_acquire))
            WaitForLoadingThread(kStopWaitSeconds);
    }
    m_Stopping = false;
    m_Thread.WaitForExit(false);
    InvokeCoroutineCallbacks();

    std::vector<PreloadManagerOperation*> discarded;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        discarded.swap(m_Queue);
        // Completed operations were all handled by InvokeCoroutineCallbacks above.
        m_Completed.clear();
    }
    for (PreloadManagerOperation* operation : discarded)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
}

void* PreloadManager::LoadingThreadEntry(void* self)
{
    static_cast<PreloadManager*>(self)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    // The loading thread awakens script assets, which looks their classes up in the script runtime.
    IScriptingRuntime* scripting = GetIScriptingRuntime();
    if (scripting != nullptr)
        scripting->AttachCurrentThread();

    while (!m_QuitRequested.load())
    {
        PreloadManagerOperation* operation = nullptr;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (!m_Queue.empty())
            {
                int index = FindTopPriorityOperation(m_Queue);
                operation = m_Queue[index];
                m_Queue.erase(m_Queue.begin() + index);
                m_CurrentOperation = operation;
            }
        }
        if (operation == nullptr)
        {
            // Idle until an operation is queued or the manager stops; both signal.
            m_QueueSignal.WaitForSignal();
            continue;
        }

        m_PreloadingMutex.Lock();
        operation->Perform();
        if (operation->HasIntegrateMainThread())
        {
            m_AwaitingIntegration.store(operation, std::memory_order_release);
            FullMemoryBarrier();
            m_PreloadingMutex.Unlock();
            m_MainThreadSignal.Signal();
            m_IntegrationSemaphore.WaitForSignal();
            m_PreloadingMutex.Lock();
        }
        {
            Mutex::AutoLock lock(m_QueueMutex);
            m_Completed.push_back(operation);
            m_CurrentOperation = nullptr;
        }
        m_PreloadingMutex.Unlock();
        m_MainThreadSignal.Signal();
    }

    if (scripting != nullptr)
        scripting->DetachCurrentThread();
    // Nothing is left for the main thread to do for this thread: Stop may join it now.
    m_RunEnded.store(true, std::memory_order_release);
    m_MainThreadSignal.Signal();
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = NERIN_NEW(PreloadManager, kMemFile)();
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager;
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void ReleasePreloadManager()
{
    if (s_PreloadManager == nullptr)
        return;
    s_PreloadManager->Stop();
    NERIN_DELETE(s_PreloadManager, kMemFile);
}
