#pragma once
// PreloadManager: background loading. Operations queue here and are performed one at a time, highest
// priority first, on the loading thread "NerinPreload", which starts on the first step that finds work.
// The main thread drives the rest from UpdatePreloading once per frame: it integrates the objects the
// loading thread read (under a time budget chosen by the thread priority), runs an operation's
// main-thread step when the loading thread hands it over, and resumes the coroutines of finished
// operations. When the loading thread cannot be started, the operations queued then fail: each is done
// with nothing loaded, logged once with the reason, and a later operation tries the thread again.
//
// Locks: the preloading lock (held by the loading thread for a whole Perform, or by the main thread to
// keep loading out) is always taken before the queue lock. Only WaitForAllAsyncOperationsToComplete,
// LockPreloading and Stop loop on the main thread; everything else returns within the frame. Between
// passes those loops wait on the main-thread signal, which the loading thread raises whenever it has
// something for the main thread (objects to integrate, an operation at the hand-over or finished, the
// preloading lock released, the thread ending), so they never sleep while there is work.

#include <atomic>
#include <cstdint>
#include <vector>

#include "Runtime/Player/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

// An operation the preload manager runs: Perform on the loading thread, then, when it has one, its
// main-thread step at the hand-over. Progress and results are stored before done, with a barrier between.
class PreloadManagerOperation : public AsyncOperation
{
public:
    PreloadManagerOperation();
    ~PreloadManagerOperation() override;

    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    // Written by the one thread working on the operation, read by the main thread without a lock.
    float GetProgress() override { return m_Progress; }
    int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Loading thread, with the preloading lock held.
    virtual void Perform() = 0;
    // Main thread, while the loading thread waits at the hand-over.
    virtual void IntegrateMainThread() {}
    virtual bool HasIntegrateMainThread() { return false; }
    // True makes the next UpdatePreloading complete every queued operation.
    virtual bool MustCompleteNextFrame() { return false; }
    // Ends an operation that is never performed (the loading thread could not start): done, and nothing
    // loaded. Main thread.
    void Abandon()
    {
        m_Abandoned = true;
        MarkDone(1.0f);
    }
    // True once Abandon ended the operation. Main thread.
    bool WasAbandoned() const { return m_Abandoned; }

protected:
    void SetProgress(float progress) { m_Progress = progress; }
    // For the persistent manager's batch loads, which write the progress as they go.
    float* GetProgressPointer() { return &m_Progress; }
    // Final progress, full barrier, done.
    void MarkDone(float finalProgress = 1.0f);

private:
    std::atomic<int> m_Priority;
    std::atomic<bool> m_Done;
    bool m_Abandoned = false;
    float m_Progress;
};


class PreloadManager
{
public:
    // The loading thread's stack (0: the system's default stack size).
    explicit PreloadManager(uint32_t loadingThreadStackBytes = kLoadingThreadStackBytes);
    ~PreloadManager();

    static constexpr uint32_t kLoadingThreadStackBytes = 512 * 1024;

    // Retains the operation and appends it to the queue.
    void AddToQueue(PreloadManagerOperation* operation);

    // Once per frame.
    void UpdatePreloading();
    // One main-thread step; with forceIntegration an operation at the hand-over is integrated even when
    // it holds its scene activation back.
    void UpdatePreloadingSingleStep(bool forceIntegration);
    // Starts the loading thread ahead of the first operation, so that it holds its place where the
    // number of threads is limited; it then waits for operations. False (nothing logged) when it cannot
    // start; operations queued later try again. Main thread.
    bool StartLoadingThread();
    // Returns once nothing is queued, performed or awaiting integration. An operation at the hand-over
    // that holds its activation back is integrated anyway: nothing else could let it finish while the
    // main thread waits here.
    void WaitForAllAsyncOperationsToComplete();

    // The loading thread holds the preloading lock (an operation is being performed).
    bool IsLoading();
    bool IsLoadingOrQueued();

    // Main thread; integration goes on while waiting for the lock.
    void LockPreloading();
    void UnlockPreloading();

    ThreadPriority GetThreadPriority() const { return m_Thread.GetPriority(); }
    void SetThreadPriority(ThreadPriority priority) { m_Thread.SetPriority(priority); }
    // The operation with the highest priority; ties go to the earliest added. The list must not be empty.
    static int FindTopPriorityOperation(const std::vector<PreloadManagerOperation*>& operations);

    void UnloadUnusedAssetsImmediate(bool scriptLiveness);
    void InvokeCoroutineCallbacks();

    // Integrates what is at the hand-over, joins the loading thread and discards the queue without
    // performing it (waiting coroutines are cleaned up, not resumed). The thread starts again on demand.
    void Stop();

    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    // The main thread's waits for the loading thread end at its signal, or after at most this long
    // (0.02 s between passes of WaitForAllAsyncOperationsToComplete, 0.004 s in LockPreloading,
    // 0.01 s in Stop, each times the scale). Waits that ran the whole time are counted.
    void SetMainThreadWaitScale(double scale) { m_MainThreadWaitScale = scale; }
    int GetMainThreadWaitsRunOut() const { return m_MainThreadWaitsRunOut; }
    // Integration budget in milliseconds for a thread priority.
    static int GetIntegrationBudgetMilliseconds(int priority);

private:
    static void* LoadingThreadEntry(void* self);
    void Run();
    bool IsBusy();
    // True when the main thread can integrate something now without waiting.
    bool HasMainThreadWork();
    void WaitForLoadingThread(double longestSeconds);
    // The loading thread could not start (error is the system's number): fails the queued operations.
    void AbandonQueuedOperations(int error);
    // Starts the loading thread (joining one that returned): 0, else the system's error.
    int TryStartLoadingThread();

    Thread m_Thread;
    uint32_t m_LoadingThreadStackBytes;
    std::atomic<bool> m_QuitRequested;
    // Set by the loading thread as it leaves its loop, after its last signal.
    std::atomic<bool> m_RunEnded;
    // Main thread only: set while Stop waits for the loading thread, which must not be started again then.
    bool m_Stopping = false;
    Semaphore m_IntegrationSemaphore;
    // The loading thread has something for the main thread (see the top of this file).
    Semaphore m_MainThreadSignal;
    double m_MainThreadWaitScale = 1.0;
    int m_MainThreadWaitsRunOut = 0;
    // One signal per queued operation, and one when the manager stops: the loading thread's idle wait.
    Semaphore m_QueueSignal;
    Mutex m_QueueMutex;
    Mutex m_PreloadingMutex;
    std::vector<PreloadManagerOperation*> m_Queue;
    std::vector<PreloadManagerOperation*> m_Completed;
    PreloadManagerOperation* m_CurrentOperation;
    std::atomic<PreloadManagerOperation*> m_AwaitingIntegration;
};

// Created on first use.
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
// Stop, when the manager exists.
void StopPreloadManager();
// Stops and destroys the manager.
void ReleasePreloadManager();
