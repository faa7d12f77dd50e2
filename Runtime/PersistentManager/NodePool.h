#pragma once
// NodePool: the nodes of one owner's node-based containers (lists, maps, sets), carved from 64 KB blocks
// under one memory label instead of one heap allocation per node. A batch load creates and drops one
// activation entry and one index node per object, so this takes two heap round trips per object off the
// loading thread. Blocks go back to the heap only through ReleaseIfUnused, once no node is in use.
// No lock of its own: every call happens under the lock that guards the containers using it.

#include <cstddef>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/AllocatorLabels.h"

class MemoryPool;

class NodePool
{
public:
    explicit NodePool(MemLabelId label) : m_Label(label) {}
    ~NodePool();
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // One node of the given size; sizes above kMaxNodeSize come from the heap.
    void* Allocate(size_t size);
    // size must be the one given to Allocate.
    void Deallocate(void* node, size_t size);
    // Gives every block back to the heap when no node of any size is in use.
    void ReleaseIfUnused();
    size_t GetNodesInUse() const;

    static const size_t kMaxNodeSize = 256;

private:
    static const int kMaxSizes = 4;
    MemoryPool* FindPool(size_t size);

    MemLabelId m_Label;
    MemoryPool* m_Pools[kMaxSizes] = {};
    size_t m_Sizes[kMaxSizes] = {};
};

// Allocator for standard containers whose nodes come from a NodePool. Arrays (n > 1) come from the heap.
template<class T>
class NodePoolAllocator
{
public:
    typedef T value_type;

    explicit NodePoolAllocator(NodePool& pool) noexcept : m_Pool(&pool) {}
    template<class U>
    NodePoolAllocator(const NodePoolAllocator<U>& other) noexcept : m_Pool(other.GetPool()) {}

    T* allocate(size_t n) { return static_cast<T*>(m_Pool->Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { m_Pool->Deallocate(p, n * sizeof(T)); }

    NodePool* GetPool() const noexcept { return m_Pool; }
    template<class U>
    bool operator==(const NodePoolAllocator<U>& other) const noexcept { return m_Pool == other.GetPool(); }
    template<class U>
    bool operator!=(const NodePoolAllocator<U>& other) const noexcept { return m_Pool != other.GetPool(); }

private:
    NodePool* m_Pool;
};
