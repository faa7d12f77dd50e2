#pragma once
// The kit's workers: ParallelFor runs body(0 .. count-1) on the calling thread and up to threads - 1
// workers, each index exactly once, and returns when all are done. Which thread runs an index never
// changes its result: every body writes only what its index owns. Workers are started on first need
// and joined by the destructor; when the system cannot start one, the indices go to those there are and
// the calling thread. One ParallelFor at a time (the callers serialise).

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pkit
{
class WorkerPool
{
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void ParallelFor(int count, int threads, const std::function<void(int)>& body);

private:
    void WorkerMain();
    void RunIndices(const std::function<void(int)>& body, int count);

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    std::vector<std::thread> m_Threads;
    const std::function<void(int)>* m_Body = nullptr;
    int m_Count = 0;
    int m_Wanted = 0;
    int m_Joined = 0;
    int m_Running = 0;
    unsigned m_Generation = 0;
    bool m_Stop = false;
    std::atomic<int> m_Next{0};
};
} // namespace pkit
