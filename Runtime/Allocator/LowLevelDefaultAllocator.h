#pragma once
// System memory for the heaps' own pools and bookkeeping (with the memory manager's 16-byte size prefix).

#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"

class LowLevelAllocator
{
public:
    static void* Malloc(size_t size) { return MemoryManager::LowLevelAllocate(size); }
    static void* Realloc(void* ptr, size_t size) { return MemoryManager::LowLevelReallocate(ptr, size); }
    static void Free(void* ptr) { MemoryManager::LowLevelFree(ptr); }
};
