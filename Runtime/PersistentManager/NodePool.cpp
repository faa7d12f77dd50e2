#include "Runtime/PersistentManager/NodePool.h"

#include "Runtime/Utilities/MemoryPool.h"

namespace
{
    const int kBlockBytes = 64 * 1024;

    // Nodes stay 8-byte aligned whatever their size.
    size_t RoundedNodeSize(size_t size) { return (size + 7) & ~size_t(7); }
}

NodePool::~NodePool()
{
    for (MemoryPool*& pool : m_Pools)
        if (pool != nullptr)
            NERIN_DELETE(pool, m_Label);
}

MemoryPool* NodePool::FindPool(size_t size)
{
    for (int i = 0; i < kMaxSizes; ++i)
    {
        if (m_Pools[i] == nullptr)
        {
            m_Pools[i] = NERIN_NEW(MemoryPool, m_Label)(false, "NodePool", int(size), kBlockBytes, m_Label);
            m_Sizes[i] = size;
            return m_Pools[i];
        }
        if (m_Sizes[i] == size)
            return m_Pools[i];
    }
    return nullptr;
}

void* NodePool::Allocate(size_t size)
{
    size = RoundedNodeSize(size);
    if (size <= kMaxNodeSize)
        if (MemoryPool* pool = FindPool(size))
            return pool->Allocate(size);
    return NERIN_MALLOC(m_Label, size);
}

void NodePool::Deallocate(void* node, size_t size)
{
    if (node == nullptr)
        return;
    size = RoundedNodeSize(size);
    if (size <= kMaxNodeSize)
        for (int i = 0; i < kMaxSizes && m_Pools[i] != nullptr; ++i)
            if (m_Sizes[i] == size)
            {
                m_Pools[i]->Deallocate(node);
                return;
            }
    NERIN_FREE(m_Label, node);
}

size_t NodePool::GetNodesInUse() const
{
    size_t inUse = 0;
    for (const MemoryPool* pool : m_Pools)
        if (pool != nullptr)
            inUse += size_t(pool->GetAllocatedObjectsCount());
    return inUse;
}

void NodePool::ReleaseIfUnused()
{
    if (GetNodesInUse() != 0)
        return;
    for (MemoryPool* pool : m_Pools)
        if (pool != nullptr)
            pool->DeallocateAll();
}
