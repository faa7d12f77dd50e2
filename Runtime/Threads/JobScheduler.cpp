#include "Runtime/Threads/JobScheduler.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "Runtime/Threads/PhysicalCores.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    JobScheduler* g_JobScheduler = nullptr;

    void LogJobError(const char* message)
    {
        DebugStringToFile(message, 0, "", 0, kError);
    }
}

JobScheduler::JobScheduler(int workerThreads, int jobGroups, int firstProcessor)
    : m_Groups(nullptr)
    , m_GroupCount(jobGroups > 0 ? jobGroups : 1)
    , m_ThreadCount(workerThreads > 0 ? (workerThreads > kMaxWorkerThreads ? kMaxWorkerThreads : workerThreads) : 0)
    , m_Threads(nullptr)
    , m_Quit(false)
    , m_LockCount(0)
    , m_IdleCount(0)
    , m_ActiveGroup(0)
{
    m_Groups = new JobGroup[m_GroupCount];
    // Room for the groups of a usual frame from the start, so that steady frames allocate nothing when a
    // group slot is first used or a group grows within this size.
    for (int i = 0; i < m_GroupCount; ++i)
        m_Groups[i].jobs.reserve(256);
    if (m_ThreadCount > 0)
    {
        m_Threads = new Thread[m_ThreadCount];
        int started = 0;
        for (; started < m_ThreadCount; ++started)
        {
            m_Threads[started].SetName("NerinWorker");
            const int error = m_Threads[started].TryRun(WorkLoop, this, 0, firstProcessor < 0 ? -1 : firstProcessor + started);
            if (error != 0)
            {
                // The workers that run serve; without any, jobs run where they are submitted.
                char message[256];
                snprintf(message, sizeof(message), "JobScheduler: could not create worker thread %d of %d (%s); jobs run on %d worker%s and on the threads that wait for them",
                         started + 1, m_ThreadCount, std::strerror(error), started, started == 1 ? "" : "s");
                LogJobError(message);
                break;
            }
        }
        m_ThreadCount = started;
        if (started == 0)
        {
            delete[] m_Threads;
            m_Threads = nullptr;
        }
    }
}

JobScheduler::~JobScheduler()
{
    if (m_ThreadCount > 0)
    {
        m_Quit.store(true);
        FullMemoryBarrier();
        for (int i = 0; i < m_ThreadCount; ++i)
            m_WorkerSemaphore.Signal();
        for (int i = 0; i < m_ThreadCount; ++i)
            m_Threads[i].WaitForExit(true);
        delete[] m_Threads;
    }
    delete[] m_Groups;
}

void JobScheduler::AcquireLock()
{
    if (AtomicIncrement(&m_LockCount) != 1)
        m_LockSemaphore.WaitForSignal();
}

void JobScheduler::ReleaseLock()
{
    if (AtomicDecrement(&m_LockCount) != 0)
        m_LockSemaphore.Signal();
}

const JobInfo* JobScheduler::FetchJobInGroup(int group)
{
    JobGroup& g = m_Groups[group];
    for (;;)
    {
        int32_t next = AtomicLoad(&g.nextJob);
        if (next >= AtomicLoad(&g.jobCount))
            return nullptr;
        if (AtomicCompareExchange(&g.nextJob, next + 1, next))
            return &g.jobs[next];
    }
}

const JobInfo* JobScheduler::FetchNextJob(int& group)
{
    if (group >= 0 && group == AtomicLoad(&m_ActiveGroup))
    {
        if (const JobInfo* job = FetchJobInGroup(group))
            return job;
    }
    AcquireLock();
    if (group >= 0)
        AtomicDecrement(&m_Groups[group].attachedWorkers);
    int active = AtomicLoad(&m_ActiveGroup);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        int candidate = (active + i) % m_GroupCount;
        if (const JobInfo* job = FetchJobInGroup(candidate))
        {
            AtomicIncrement(&m_Groups[candidate].attachedWorkers);
            AtomicStore(&m_ActiveGroup, candidate);
            group = candidate;
            ReleaseLock();
            return job;
        }
    }
    group = -1;
    ReleaseLock();
    return nullptr;
}

void JobScheduler::ProcessJob(const JobInfo& job, int group)
{
    void* result = job.func(job.userData);
    if (job.result != nullptr)
    {
        FullMemoryBarrier();
        *job.result = result;
    }
    JobGroup& g = m_Groups[group];
    if (AtomicDecrement(&g.pending) == 0)
        g.doneSemaphore.Signal();
}

void* JobScheduler::WorkLoop(void* data)
{
    JobScheduler* scheduler = static_cast<JobScheduler*>(data);
    int group = -1;
    while (!scheduler->m_Quit.load())
    {
        int servedGroup = group;
        const JobInfo* job = scheduler->FetchNextJob(servedGroup);
        group = servedGroup;
        if (job != nullptr)
        {
            // Copy the job: the group's array is not touched again until the group is reserved anew.
            JobInfo info = *job;
            scheduler->ProcessJob(info, group);
        }
        else
        {
            AtomicIncrement(&scheduler->m_IdleCount);
            // A job published between the search above and the count would get no wake-up: look again
            // now that submitters can see this worker as idle.
            servedGroup = group;
            job = scheduler->FetchNextJob(servedGroup);
            group = servedGroup;
            if (job == nullptr)
            {
                scheduler->m_WorkerSemaphore.WaitForSignal();
                continue;
            }
            // Leave the idle count; when a submitter already took this worker's count, take its signal.
            if (AtomicDecrement(&scheduler->m_IdleCount) < 0)
            {
                AtomicIncrement(&scheduler->m_IdleCount);
                scheduler->m_WorkerSemaphore.WaitForSignal();
            }
            JobInfo info = *job;
            scheduler->ProcessJob(info, group);
        }
    }
    return nullptr;
}

int JobScheduler::BeginGroupInternal(int jobCount, bool acceptAttached)
{
    AcquireLock();
    int found = -1;
    for (int i = 0; i < m_GroupCount; ++i)
    {
        JobGroup& g = m_Groups[i];
        if (AtomicLoad(&g.pending) == -1 && (acceptAttached || AtomicLoad(&g.attachedWorkers) == 0))
        {
            found = i;
            break;
        }
    }
    if (found < 0)
    {
        ReleaseLock();
        return -1;
    }
    JobGroup& g = m_Groups[found];
    AtomicStore(&g.pending, 1);
    // Workers still attached leave the group in FetchNextJob, which needs the lock.
    while (AtomicLoad(&g.attachedWorkers) > 0)
    {
        ReleaseLock();
        std::this_thread::yield();
        AcquireLock();
    }
    AtomicStore(&g.jobCount, 0);
    AtomicStore(&g.nextJob, 0);
    size_t wanted = jobCount > 0 ? (size_t)jobCount : 0;
    if (g.jobs.capacity() < wanted)
        g.jobs.reserve((wanted + 255) & ~size_t(255));
    g.jobs.resize_uninitialized(wanted);
    ReleaseLock();
    return found;
}

JobScheduler::JobGroupID JobScheduler::BeginGroup(int jobCount)
{
    int group = BeginGroupInternal(jobCount, false);
    if (group < 0)
        group = BeginGroupInternal(jobCount, true);
    if (group < 0)
        LogJobError("JobScheduler: too many job groups");
    return group;
}

bool JobScheduler::SubmitJob(JobGroupID group, JobFunc func, void* userData, void** result)
{
    if (m_ThreadCount <= 0)
    {
        void* value = func(userData);
        if (result != nullptr)
            *result = value;
        return true;
    }
    if (!IsValidGroup(group) || AtomicLoad(&m_Groups[group].pending) < 1)
    {
        LogJobError("Invalid job group ID");
        return false;
    }
    JobGroup& g = m_Groups[group];
    int32_t index = AtomicLoad(&g.jobCount);
    if ((size_t)index >= g.jobs.size())
    {
        LogJobError("JobScheduler: more jobs submitted than announced to BeginGroup");
        return false;
    }
    AtomicIncrement(&g.pending);
    JobInfo& job = g.jobs[index];
    job.func = func;
    job.userData = userData;
    job.result = result;
    int32_t published = AtomicIncrement(&g.jobCount);

    int32_t unclaimed = published - AtomicLoad(&g.nextJob);
    for (int32_t i = 0; i < unclaimed && AtomicLoad(&m_IdleCount) > 0; ++i)
    {
        if (AtomicDecrement(&m_IdleCount) < 0)
        {
            AtomicIncrement(&m_IdleCount);
            break;
        }
        m_WorkerSemaphore.Signal();
    }
    return true;
}

void JobScheduler::WaitForGroup(JobGroupID group)
{
    if (!IsValidGroup(group) || AtomicLoad(&m_Groups[group].pending) < 1)
    {
        LogJobError("Invalid job group ID");
        return;
    }
    JobGroup& g = m_Groups[group];
    if (AtomicDecrement(&g.pending) != 0)
    {
        AcquireLock();
        AtomicStore(&m_ActiveGroup, group);
        ReleaseLock();
        while (const JobInfo* job = FetchJobInGroup(group))
        {
            JobInfo info = *job;
            ProcessJob(info, group);
        }
        // Every job of the group is claimed. While some still run, the waiter takes queued jobs of other
        // groups as a worker would, and sleeps only when none is queued anywhere.
        int helped = -1;
        while (AtomicLoad(&g.pending) > 0)
        {
            const JobInfo* job = FetchNextJob(helped);
            if (job == nullptr)
                break;
            JobInfo info = *job;
            ProcessJob(info, helped);
        }
        if (helped >= 0)
        {
            AcquireLock();
            AtomicDecrement(&m_Groups[helped].attachedWorkers);
            ReleaseLock();
        }
        g.doneSemaphore.WaitForSignal();
    }
    AtomicDecrement(&g.pending);
}

bool JobScheduler::IsGroupFinished(JobGroupID group)
{
    if (!IsValidGroup(group))
        return false;
    return AtomicLoad(&m_Groups[group].pending) == 1;
}

void JobScheduler::AwakeIdleWorkerThreads(int count)
{
    for (int i = 0; i < count && AtomicLoad(&m_IdleCount) > 0; ++i)
    {
        if (AtomicDecrement(&m_IdleCount) < 0)
        {
            AtomicIncrement(&m_IdleCount);
            break;
        }
        m_WorkerSemaphore.Signal();
    }
}

int JobSchedulerWorkerCount(int cores)
{
    int workers = cores - 1;
    if (workers > JobScheduler::kMaxWorkerThreads)
        workers = JobScheduler::kMaxWorkerThreads;
    return workers > 0 ? workers : 0;
}

void CreateJobScheduler()
{
    if (g_JobScheduler != nullptr)
        return;
    // Workers are numbered from processor 1 after the main thread's 0; the numbers bind no CPU.
    g_JobScheduler = new JobScheduler(JobSchedulerWorkerCount(GetNumberOfPhysicalCores()), JobScheduler::kDefaultJobGroups, 1);
}

void CreateJobScheduler(int workerThreads)
{
    if (g_JobScheduler != nullptr)
        return;
    g_JobScheduler = new JobScheduler(workerThreads, JobScheduler::kDefaultJobGroups, -1);
}

void DestroyJobScheduler()
{
    if (g_JobScheduler == nullptr)
        return;
    delete g_JobScheduler;
    g_JobScheduler = nullptr;
}

JobScheduler* GetJobScheduler()
{
    return g_JobScheduler;
}
