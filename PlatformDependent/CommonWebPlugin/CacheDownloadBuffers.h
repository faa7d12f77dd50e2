#pragma once
// The pool of 128 KiB buffers (16-byte aligned) that producers fill with downloaded bytes and web streams decompress from,
// shared by every stream. It keeps at most 4 free buffers, so a steady download allocates almost nothing,
// and lets one stream hold at most 9, so a producer waits (in 0.05 s steps, or until the stream signals
// a returned buffer) while decompression is that far behind. Any thread.

#include <atomic>
#include <cstdint>

class Semaphore;

class CacheDownloadBuffers
{
public:
    enum
    {
        kBufferSize = 131072,
        kMaxBuffersPerStream = 9,
        kMaxFreeBuffers = 4
    };

    // At runtime clean-up: frees the pool's free buffers.
    static void StaticDestroy();

    // A buffer counted against the stream's buffersInUse; waits while the stream holds the most it may.
    // Null, without waiting any longer, once giveUp is set (the stream failed or stops), or when no
    // memory is left.
    static uint8_t* AllocateBuffer(std::atomic<int>& buffersInUse, const std::atomic<bool>& giveUp, Semaphore* bufferReturned);
    static void DeallocateBuffer(std::atomic<int>& buffersInUse, uint8_t* buffer);
    // Free buffers kept in the pool.
    static int GetFreeBufferCount();
};
