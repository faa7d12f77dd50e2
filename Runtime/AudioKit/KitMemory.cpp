#include "Runtime/AudioKit/KitMemory.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/AudioKit/AudioKit.h"

namespace
{
    const size_t kHeaderSize = 16;

    void* DefaultAllocate(size_t size) { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void DefaultFree(void* p) { std::free(p); }

    std::atomic<void* (*)(size_t)> s_Allocate{&DefaultAllocate};
    std::atomic<void (*)(void*)> s_Free{&DefaultFree};
    std::atomic<size_t> s_Allocated{0};
    std::atomic<int> s_DebugLevel{0};
}

void AudioKitSetMemoryHooks(const AudioKitMemoryHooks& hooks)
{
    const bool complete = hooks.allocate != nullptr && hooks.free != nullptr;
    s_Allocate = complete ? hooks.allocate : &DefaultAllocate;
    s_Free = complete ? hooks.free : &DefaultFree;
}

void* KitAllocate(size_t size)
{
    auto* block = static_cast<unsigned char*>(s_Allocate.load()(size + kHeaderSize));
    if (block == nullptr)
        return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    // The free hook that matches the allocation is kept beside the size, so that hooks changed while
    // blocks live still free each block where it came from.
    *reinterpret_cast<void (**)(void*)>(block + sizeof(size_t)) = s_Free.load();
    s_Allocated += size;
    return block + kHeaderSize;
}

void KitFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeaderSize;
    s_Allocated -= *reinterpret_cast<size_t*>(block);
    (*reinterpret_cast<void (**)(void*)>(block + sizeof(size_t)))(block);
}

size_t AudioKitGetMemoryAllocated() { return s_Allocated.load(); }

void AudioKitSetDebugLevel(int level) { s_DebugLevel = level; }
int AudioKitGetDebugLevel() { return s_DebugLevel.load(); }

namespace
{
    void PrintLine(const char* format, va_list args)
    {
        // One write, so that the line stays whole among other threads' output.
        char line[1024];
        const int prefix = std::snprintf(line, sizeof(line), "[audio kit] ");
        std::vsnprintf(line + prefix, sizeof(line) - size_t(prefix) - 1, format, args);
        std::strcat(line, "\n");
        std::fputs(line, stderr);
    }
} // namespace

void KitLog(const char* format, ...)
{
    if (s_DebugLevel.load() <= 0)
        return;
    va_list args;
    va_start(args, format);
    PrintLine(format, args);
    va_end(args);
}

void KitNotice(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintLine(format, args);
    va_end(args);
}
