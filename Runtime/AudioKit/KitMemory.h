#pragma once
// The kit's own allocations go through the installed memory hooks (AudioKitSetMemoryHooks), each block
// with a 16-byte header that keeps its size for the figure AudioKitGetMemoryAllocated reports.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

void* KitAllocate(size_t size);
void KitFree(void* pointer);

template <typename T>
struct KitAllocator
{
    typedef T value_type;
    KitAllocator() = default;
    template <typename U>
    KitAllocator(const KitAllocator<U>&)
    {
    }
    T* allocate(size_t n)
    {
        void* p = KitAllocate(n * sizeof(T));
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { KitFree(p); }
    template <typename U>
    bool operator==(const KitAllocator<U>&) const
    {
        return true;
    }
};

template <typename T>
using KitVector = std::vector<T, KitAllocator<T>>;

template <typename T, typename... Args>
std::shared_ptr<T> KitMakeShared(Args&&... args)
{
    return std::allocate_shared<T>(KitAllocator<T>(), std::forward<Args>(args)...);
}

// Failures are printed on standard error from debug level 1.
void KitLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// What the kit does instead of what it could not (a thread it could not make): standard error, always.
void KitNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
