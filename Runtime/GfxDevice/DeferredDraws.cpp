#include "Runtime/GfxDevice/DeferredDraws.h"

#include <atomic>

#include "Runtime/Threads/Thread.h"

namespace
{
// Written on the main thread only; other threads may read it on their way through a pass.
std::atomic<DeferredDrawsFlush> s_ArmedFlush{nullptr};
}

void DeferDraws(DeferredDrawsFlush flush)
{
    if (s_ArmedFlush.load(std::memory_order_relaxed) == flush)
        return;
    FlushDeferredDraws();
    s_ArmedFlush.store(flush, std::memory_order_relaxed);
}

void FlushDeferredDraws()
{
    const DeferredDrawsFlush flush = s_ArmedFlush.load(std::memory_order_relaxed);
    if (flush == nullptr || !CurrentThreadIsMainThread())
        return;
    s_ArmedFlush.store(nullptr, std::memory_order_relaxed);
    flush();
}

void CancelDeferredDraws(DeferredDrawsFlush flush)
{
    if (s_ArmedFlush.load(std::memory_order_relaxed) == flush)
        s_ArmedFlush.store(nullptr, std::memory_order_relaxed);
}
