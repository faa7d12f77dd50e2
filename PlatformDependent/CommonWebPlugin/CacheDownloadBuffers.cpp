#include "PlatformDependent/CommonWebPlugin/CacheDownloadBuffers.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace
{
    const double kWaitSeconds = 0.05;

    Mutex s_PoolMutex;
    uint8_t* s_FreeBuffers[CacheDownloadBuffers::kMaxFreeBuffers] = {};
    int s_FreeCount = 0;

    RegisterRuntimeInitializeAndCleanup s_PoolCallbacks(nullptr, &CacheDownloadBuffers::StaticDestroy);
}

void CacheDownloadBuffers::StaticDestroy()
{
    Mutex::AutoLock lock(s_PoolMutex);
    for (int i = 0; i < s_FreeCount; ++i)
        NERIN_FREE(kMemFile, s_FreeBuffers[i]);
    s_FreeCount = 0;
}

uint8_t* CacheDownloadBuffers::AllocateBuffer(std::atomic<int>& buffersInUse, const std::atomic<bool>& giveUp,
                                              Semaphore* bufferReturned)
{
    while (buffersInUse.fetch_add(1, std::memory_order_seq_cst) + 1 > kMaxBuffersPerStream)
    {
        buffersInUse.fetch_sub(1, std::memory_order_seq_cst);
        if (giveUp.load(std::memory_order_acquire))
            return nullptr;
        if (bufferReturned != nullptr)
            bufferReturned->WaitForSignal(kWaitSeconds);
        else
            Thread::Sleep(kWaitSeconds);
    }
    {
        Mutex::AutoLock lock(s_PoolMutex);
        if (s_FreeCount > 0)
            return s_FreeBuffers[--s_FreeCount];
    }
    void* buffer = malloc_internal(kBufferSize, 16, kMemFile, kAllocateOptionalMayFail, __FILE__, __LINE__);
    if (buffer == nullptr)
        buffersInUse.fetch_sub(1, std::memory_order_seq_cst);
    return static_cast<uint8_t*>(buffer);
}

void CacheDownloadBuffers::DeallocateBuffer(std::atomic<int>& buffersInUse, uint8_t* buffer)
{
    buffersInUse.fetch_sub(1, std::memory_order_seq_cst);
    {
        Mutex::AutoLock lock(s_PoolMutex);
        if (s_FreeCount < kMaxFreeBuffers)
        {
            s_FreeBuffers[s_FreeCount++] = buffer;
            return;
        }
    }
    NERIN_FREE(kMemFile, buffer);
}

int CacheDownloadBuffers::GetFreeBufferCount()
{
    Mutex::AutoLock lock(s_PoolMutex);
    return s_FreeCount;
}
