#pragma once
// The allocation entry points. Every engine allocation names a memory label and is freed under the same
// label; the memory manager maps the label to the calling thread's allocator. Alignment is rounded up to
// a multiple of 16. Options bit 0 (kAllocateOptionalMayFail) returns null on failure without a report.

#include <cstddef>
#include <new>

#include "Runtime/Allocator/AllocatorLabels.h"

enum AllocateOptions
{
    kAllocateOptionNone = 0,
    kAllocateOptionalMayFail = 1
};

enum { kDefaultMemoryAlignment = 16 };

void* malloc_internal(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line);
void* calloc_internal(size_t count, size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line);
void* realloc_internal(void* ptr, size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line);
void free_alloc_internal(void* ptr, MemLabelId label);
void free_internal(void* ptr);

// Labelled placement form of operator new; the flag is unused.
void* operator new(size_t size, MemLabelId label, bool unused, const char* file, int line);
void* operator new[](size_t size, MemLabelId label, bool unused, const char* file, int line);
void operator delete(void* p, MemLabelId label, bool unused, const char* file, int line) noexcept;
void operator delete[](void* p, MemLabelId label, bool unused, const char* file, int line) noexcept;

#define NERIN_MALLOC(label, size) malloc_internal(size, kDefaultMemoryAlignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define NERIN_MALLOC_ALIGNED(label, size, align) malloc_internal(size, align, label, kAllocateOptionNone, __FILE__, __LINE__)
#define NERIN_MALLOC_NULL(label, size) malloc_internal(size, kDefaultMemoryAlignment, label, kAllocateOptionalMayFail, __FILE__, __LINE__)
#define NERIN_CALLOC(label, count, size) calloc_internal(count, size, kDefaultMemoryAlignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define NERIN_REALLOC(label, ptr, size) realloc_internal(ptr, size, kDefaultMemoryAlignment, label, kAllocateOptionNone, __FILE__, __LINE__)
#define NERIN_REALLOC_ALIGNED(label, ptr, size, align) realloc_internal(ptr, size, align, label, kAllocateOptionNone, __FILE__, __LINE__)
#define NERIN_FREE(label, ptr) free_alloc_internal(ptr, label)

// Construct and destroy objects under a label: NERIN_NEW(Foo, kMemDefault)(args); NERIN_DELETE(p, kMemDefault).
#define NERIN_NEW(type, label) new (label, false, __FILE__, __LINE__) type

template<class T>
inline void delete_internal(T* ptr, MemLabelId label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    free_alloc_internal((void*)ptr, label);
}
#define NERIN_DELETE(ptr, label) do { delete_internal(ptr, label); ptr = nullptr; } while (0)
