// The kit's worker pool: every index runs once, on the workers the system lets it start and on the
// calling thread.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/ProceduralKit/WorkerPool.h"
#include "Tests/Support/Engine/NoDefaultStackThreads.h"

TEST(WorkerPool, EveryIndexRunsOnceAlsoWhenNoWorkerCanStart)
{
    pkit::WorkerPool pool;
    const std::thread::id caller = std::this_thread::get_id();
    for (bool workersStart : { false, true })
    {
        std::vector<std::atomic<int>> runs(200);
        std::atomic<int> offCaller{0};
        auto body = [&](int index) {
            runs[size_t(index)]++;
            if (std::this_thread::get_id() != caller)
                offCaller++;
        };
        if (workersStart)
        {
            pool.ParallelFor(int(runs.size()), 4, body);
        }
        else
        {
            NoDefaultStackThreads noThreads;
            pool.ParallelFor(int(runs.size()), 4, body);
        }
        for (size_t i = 0; i < runs.size(); ++i)
        {
            ASSERT_EQ(runs[i].load(), 1) << "index " << i << (workersStart ? " with workers" : " without workers");
        }
        if (!workersStart)
        {
            EXPECT_EQ(offCaller.load(), 0);
        }
    }
}
