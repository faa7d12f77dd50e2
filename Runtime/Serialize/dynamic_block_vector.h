#pragma once
// A vector whose elements live in separately allocated blocks of fixed capacity, so appending never
// moves an element that is already there (references and pointers to elements stay valid). Blocks are
// allocated under the Serialization label. Unlike dynamic_array it constructs and destroys elements.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/STLAllocator.h"

template<class T, size_t kBlockSize = 1024>
class dynamic_block_vector
{
public:
    dynamic_block_vector() : m_Size(0) {}
    ~dynamic_block_vector() { clear(); }
    dynamic_block_vector(const dynamic_block_vector&) = delete;
    dynamic_block_vector& operator=(const dynamic_block_vector&) = delete;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t block_count() const { return m_Blocks.size(); }

    T& operator[](size_t i) { return Block(i / kBlockSize)[i % kBlockSize]; }
    const T& operator[](size_t i) const { return Block(i / kBlockSize)[i % kBlockSize]; }
    T& back() { return (*this)[m_Size - 1]; }

    void push_back(const T& value) { new (Slot()) T(value); ++m_Size; }
    void push_back(T&& value) { new (Slot()) T(std::move(value)); ++m_Size; }

    void pop_back()
    {
        (*this)[m_Size - 1].~T();
        --m_Size;
        // Keeps one spare block so alternating push and pop does not churn the allocator.
        if (m_Blocks.size() > m_Size / kBlockSize + 1)
        {
            NERIN_FREE(kMemSerialization, m_Blocks.back());
            m_Blocks.pop_back();
        }
    }

    // Grows with default-constructed elements or shrinks from the end.
    void resize(size_t n)
    {
        while (m_Size > n)
            pop_back();
        while (m_Size < n)
        {
            new (Slot()) T();
            ++m_Size;
        }
    }

    void clear()
    {
        for (size_t i = 0; i < m_Size; ++i)
            (*this)[i].~T();
        m_Size = 0;
        for (void* block : m_Blocks)
            NERIN_FREE(kMemSerialization, block);
        m_Blocks.clear();
    }

private:
    T* Block(size_t b) const { return static_cast<T*>(m_Blocks[b]); }
    void* Slot()
    {
        if (m_Size / kBlockSize >= m_Blocks.size())
            m_Blocks.push_back(NERIN_MALLOC_ALIGNED(kMemSerialization, sizeof(T) * kBlockSize, alignof(T) < 16 ? 16 : alignof(T)));
        return Block(m_Size / kBlockSize) + m_Size % kBlockSize;
    }

    std::vector<void*, stl_allocator<void*, kMemSerializationId>> m_Blocks;
    size_t m_Size;
};
