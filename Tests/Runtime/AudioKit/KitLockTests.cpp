#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/AudioKit/KitLock.h"

namespace
{
    using audiokit::KitLock;

    // Threads add to a plain counter under the lock, taken twice over (recursion), some holding it past
    // the spin so that the others sleep and must be woken: the sum is exact and the run ends.
    TEST(KitLockTests, CountsExactlyWhetherWaitersSpinOrSleep)
    {
        struct Case
        {
            const char* name;
            int threads;
            int rounds;
            int longHoldEvery; // 0: none; else every that many rounds one holder stays past the spin
        };
        const Case cases[] = {
            {"short holds, waiters spin", 4, 20000, 0},
            {"long holds, waiters sleep", 3, 60, 10},
        };
        for (const Case& c : cases)
        {
            KitLock lock;
            uint64_t counter = 0;
            std::vector<std::thread> threads;
            for (int t = 0; t < c.threads; ++t)
                threads.emplace_back([&, t] {
                    for (int r = 0; r < c.rounds; ++r)
                    {
                        std::lock_guard<KitLock> outer(lock);
                        std::lock_guard<KitLock> inner(lock);
                        const uint64_t seen = counter;
                        if (c.longHoldEvery != 0 && (r + t) % c.longHoldEvery == 0)
                            std::this_thread::sleep_for(std::chrono::microseconds(2 * KitLock::kSpinMicroseconds));
                        counter = seen + 1;
                    }
                });
            for (std::thread& thread : threads)
                thread.join();
            EXPECT_EQ(counter, uint64_t(c.threads) * uint64_t(c.rounds)) << c.name;
        }
    }

    TEST(KitLockTests, TryLockFailsForOthersAndNestsForTheHolder)
    {
        KitLock lock;
        ASSERT_TRUE(lock.try_lock());
        EXPECT_TRUE(lock.try_lock());
        bool other = true;
        std::thread([&] { other = lock.try_lock(); }).join();
        EXPECT_FALSE(other);
        lock.unlock();
        // Still held once.
        std::thread([&] { other = lock.try_lock(); }).join();
        EXPECT_FALSE(other);
        lock.unlock();
        std::thread([&] {
            other = lock.try_lock();
            if (other)
                lock.unlock();
        }).join();
        EXPECT_TRUE(other);
    }
} // namespace
