#pragma once
// A growable array of trivially copyable elements for the animation core library. Storage comes from the
// engine heap under "Animation" at the first push_back, sized for the initial capacity; a full vector
// grows by half its capacity. A failed heap request leaves the vector unchanged and push_back returns
// false. The storage is freed with the vector.

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"

namespace gaitrix
{
namespace memory
{
    // The engine heap under "Animation".
    struct malloc_allocator
    {
        static void* allocate(size_t bytes, size_t alignment) { return malloc_internal(bytes, int(alignment), kMemAnimation, kAllocateOptionNone, "", __LINE__); }
        static void deallocate(void* p) { free_alloc_internal(p, kMemAnimation); }
    };
}

template<class T, class Alloc = memory::malloc_allocator, size_t kInitialCapacity = 16>
class vector
{
    static_assert(std::is_trivially_copyable<T>::value, "elements are moved as bytes");

public:
    vector() : m_Data(nullptr), m_Capacity(kInitialCapacity), m_Size(0) {}
    ~vector()
    {
        if (m_Data != nullptr)
            Alloc::deallocate(m_Data);
    }
    vector(const vector&) = delete;
    vector& operator=(const vector&) = delete;

    bool push_back(const T& value)
    {
        if (m_Data == nullptr || m_Size == m_Capacity)
        {
            size_t capacity = m_Data == nullptr ? m_Capacity : m_Capacity + m_Capacity / 2;
            if (capacity <= m_Size)
                capacity = m_Size + 1;
            T* data = static_cast<T*>(Alloc::allocate(capacity * sizeof(T), alignof(T)));
            if (data == nullptr)
                return false;
            if (m_Data != nullptr)
            {
                std::memcpy(static_cast<void*>(data), m_Data, m_Size * sizeof(T));
                Alloc::deallocate(m_Data);
            }
            m_Data = data;
            m_Capacity = capacity;
        }
        m_Data[m_Size++] = value;
        return true;
    }

    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Size == 0; }
    void clear() { m_Size = 0; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }

private:
    T* m_Data;
    size_t m_Capacity;
    size_t m_Size;
};
}
