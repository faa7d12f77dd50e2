#pragma once
// While a NoDefaultStackThreads lives, no thread that takes the default stack size can be created: the
// process's default becomes larger than the system can map, as under a huge `ulimit -s`. std::thread,
// Thread::Run with stack size 0 and the threads of libraries fail alike; a thread given its own stack
// size still starts. The previous default comes back when it goes. Not for tests that run side by side
// in threads of one process.

#include <gtest/gtest.h>

#include <cstddef>

#include <pthread.h>

class NoDefaultStackThreads
{
public:
    NoDefaultStackThreads()
    {
        m_Saved = pthread_getattr_default_np(&m_Previous) == 0;
        EXPECT_TRUE(m_Saved) << "pthread_getattr_default_np";
        pthread_attr_t unmappable;
        if (pthread_getattr_default_np(&unmappable) != 0)
            return;
        pthread_attr_setstacksize(&unmappable, size_t(1) << 46);
        EXPECT_EQ(0, pthread_setattr_default_np(&unmappable)) << "pthread_setattr_default_np";
        pthread_attr_destroy(&unmappable);
    }
    ~NoDefaultStackThreads()
    {
        if (!m_Saved)
            return;
        pthread_setattr_default_np(&m_Previous);
        pthread_attr_destroy(&m_Previous);
    }
    NoDefaultStackThreads(const NoDefaultStackThreads&) = delete;
    NoDefaultStackThreads& operator=(const NoDefaultStackThreads&) = delete;

private:
    pthread_attr_t m_Previous;
    bool m_Saved = false;
};
