#include "Runtime/NavigationKit/NavAlloc.h"

#include "Runtime/Allocator/MemoryMacros.h"

void* dtAlloc(int size, dtAllocHint, const char*)
{
    if (size < 0)
        return nullptr;
    return malloc_internal(static_cast<size_t>(size), kDefaultMemoryAlignment, kMemNavigation, kAllocateOptionalMayFail, __FILE__,
                           __LINE__);
}

void dtFree(void* ptr)
{
    if (ptr == nullptr)
        return;
    free_alloc_internal(ptr, kMemNavigation);
}
