#pragma once
// Allocator of the engine's standard containers: every element block comes from the memory manager
// under the label given as template argument. Stateless: any two instances compare equal, and a block
// may be freed through any copy.

#include <cstddef>

#include "Runtime/Allocator/MemoryMacros.h"

template<class T, MemLabelIdentifier LabelId = kMemSTLId, int Align = kDefaultMemoryAlignment>
class stl_allocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template<class U>
    struct rebind
    {
        typedef stl_allocator<U, LabelId, Align> other;
    };

    stl_allocator() noexcept = default;
    template<class U>
    stl_allocator(const stl_allocator<U, LabelId, Align>&) noexcept {}

    static MemLabelId GetLabel() { return MemLabelId(LabelId); }

    // Blocks of n elements; null only when the memory manager could not serve the request.
    T* allocate(size_t n)
    {
        return static_cast<T*>(malloc_internal(n * sizeof(T), Align, MemLabelId(LabelId), kAllocateOptionNone, "", 64));
    }
    void deallocate(T* p, size_t) { free_alloc_internal(p, MemLabelId(LabelId)); }

    size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }

    template<class U>
    bool operator==(const stl_allocator<U, LabelId, Align>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const stl_allocator<U, LabelId, Align>&) const noexcept { return false; }
};
