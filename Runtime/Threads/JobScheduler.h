#pragma once
// Runs short independent jobs on a pool of worker threads. A caller reserves a group with BeginGroup,
// submits up to the announced number of jobs from the same thread, then calls WaitForGroup exactly
// once; the waiting thread runs the group's unclaimed jobs itself before it blocks. Without worker
// threads (a one-core machine, or none could be created) SubmitJob runs the job at once. Once every job
// of its group is claimed, the waiting thread runs queued jobs of other groups while its own still run,
// and sleeps only when nothing is queued. Claiming a job is lock-free; a semaphore-backed lock covers
// only group reservation and the choice of the group idle workers serve.
// A job must not wait for its own group. Results are stored in the job's result slot before the group
// counts the job as finished.

#include <cstdint>

#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array.h"

class Thread;

typedef void* (*JobFunc)(void* userData);

struct JobInfo
{
    JobFunc func;
    void* userData;
    void** result;
};

class JobScheduler
{
public:
    typedef int JobGroupID;
    enum { kMaxWorkerThreads = 128, kDefaultJobGroups = 4 };

    // Worker i is numbered processor firstProcessor + i (-1 for all when firstProcessor < 0); the number
    // binds no CPU. Workers that cannot be created are logged once and left out.
    JobScheduler(int workerThreads, int jobGroups, int firstProcessor = -1);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // A free group for up to jobCount jobs, or -1 (logged) when every group is reserved.
    JobGroupID BeginGroup(int jobCount);
    // False (logged) for a bad group or beyond the announced job count; nothing is queued then.
    bool SubmitJob(JobGroupID group, JobFunc func, void* userData, void** result);
    // Helps with the group's jobs, waits for the rest, and frees the group.
    void WaitForGroup(JobGroupID group);
    // True when every submitted job of the reserved group has finished.
    bool IsGroupFinished(JobGroupID group);
    void AwakeIdleWorkerThreads(int count);

    int GetThreadCount() const { return m_ThreadCount; }
    int GetGroupCount() const { return m_GroupCount; }

private:
    struct JobGroup
    {
        JobGroup() : pending(-1), attachedWorkers(0), nextJob(0), jobCount(0), jobs(kMemDynamicArray) {}
        AtomicInt32 pending;
        AtomicInt32 attachedWorkers;
        AtomicInt32 nextJob;
        AtomicInt32 jobCount;
        dynamic_array<JobInfo, 8> jobs;
        Semaphore doneSemaphore;
    };

    const JobInfo* FetchNextJob(int& group);
    const JobInfo* FetchJobInGroup(int group);
    void ProcessJob(const JobInfo& job, int group);
    int BeginGroupInternal(int jobCount, bool acceptAttached);
    static void* WorkLoop(void* data);
    void AcquireLock();
    void ReleaseLock();
    bool IsValidGroup(JobGroupID group) const { return group >= 0 && group < m_GroupCount; }

    JobGroup* m_Groups;
    int m_GroupCount;
    int m_ThreadCount;
    Thread* m_Threads;
    std::atomic<bool> m_Quit;
    AtomicInt32 m_LockCount;
    Semaphore m_LockSemaphore;
    Semaphore m_WorkerSemaphore;
    AtomicInt32 m_IdleCount;
    AtomicInt32 m_ActiveGroup;
};

// The process's scheduler: one worker per physical core the process may run on (its affinity mask) but
// one, at most 128, and 4 groups. No thread is bound to a CPU.
void CreateJobScheduler();
// The process's scheduler with a chosen number of workers (tests, tools).
void CreateJobScheduler(int workerThreads);
void DestroyJobScheduler();
// Null outside CreateJobScheduler .. DestroyJobScheduler.
JobScheduler* GetJobScheduler();

// Worker count for a machine with the given number of cores.
int JobSchedulerWorkerCount(int cores);
