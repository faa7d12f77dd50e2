#include "Runtime/ProceduralKit/WorkerPool.h"

#include <algorithm>
#include <system_error>

namespace pkit
{
WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    for (std::thread& thread : m_Threads)
        thread.join();
}

void WorkerPool::RunIndices(const std::function<void(int)>& body, int count)
{
    for (int index = m_Next.fetch_add(1); index < count; index = m_Next.fetch_add(1))
        body(index);
}

void WorkerPool::ParallelFor(int count, int threads, const std::function<void(int)>& body)
{
    if (count <= 0)
        return;
    const int helpers = std::min(threads, count) - 1;
    if (helpers <= 0)
    {
        for (int i = 0; i < count; ++i)
            body(i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        try
        {
            while (int(m_Threads.size()) < helpers)
                m_Threads.emplace_back(&WorkerPool::WorkerMain, this);
        }
        catch (const std::system_error&)
        {
            // The workers that could be started help; the caller runs whatever is left.
        }
        m_Body = &body;
        m_Count = count;
        m_Wanted = std::min(helpers, int(m_Threads.size()));
        m_Joined = 0;
        m_Next.store(0);
        ++m_Generation;
    }
    m_Wake.notify_all();
    RunIndices(body, count);
    std::unique_lock<std::mutex> lock(m_Mutex);
    // A worker that has not joined yet finds no body and stays asleep.
    m_Done.wait(lock, [this] { return m_Running == 0; });
    m_Body = nullptr;
}

void WorkerPool::WorkerMain()
{
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Wake.wait(lock, [&] { return m_Stop || m_Generation != seen; });
        if (m_Stop)
            return;
        seen = m_Generation;
        if (m_Body == nullptr || m_Joined >= m_Wanted)
            continue;
        ++m_Joined;
        ++m_Running;
        const std::function<void(int)>& body = *m_Body;
        const int count = m_Count;
        lock.unlock();
        RunIndices(body, count);
        lock.lock();
        if (--m_Running == 0)
            m_Done.notify_all();
    }
}
} // namespace pkit
