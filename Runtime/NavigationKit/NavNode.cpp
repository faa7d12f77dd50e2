#include "Runtime/NavigationKit/NavNode.h"

#include <new>

#include "Runtime/NavigationKit/NavAlloc.h"
#include "Runtime/NavigationKit/NavGeometry.h"
#include "Runtime/NavigationKit/NavMesh.h"

dtQueryFilter::dtQueryFilter() : m_includeFlags(0xffffffffu)
{
    for (int i = 0; i < DT_MAX_AREAS; ++i)
        m_areaCost[i] = 1.0f;
}

dtQueryFilter dtQueryFilter::createFilterForIncludeFlags(unsigned int flags)
{
    dtQueryFilter filter;
    filter.m_includeFlags = flags;
    return filter;
}

float dtQueryFilter::getOverrideCostFactor(const dtMeshTile* tile, const dtPoly* poly) const
{
    const int index = (int)(poly - tile->polys) - tile->header->offMeshBase;
    if (index >= 0 && index < tile->header->offMeshConCount)
        return tile->offMeshCons[index].costOverride;
    return m_areaCost[poly->getArea() & 0x1f];
}

dtNodePool::dtNodePool(int maxNodes, int hashSize)
    : m_nodes(nullptr), m_first(nullptr), m_next(nullptr), m_direct(nullptr), m_directMask(0), m_directComplete(true),
      m_maxNodes(maxNodes), m_hashSize(0), m_nodeCount(0)
{
    if (maxNodes < 0 || maxNodes > 0xfffe + 1)
        m_maxNodes = maxNodes = 0;
    unsigned int buckets = hashSize > 0 ? dtNextPow2((unsigned int)hashSize) : 1;
    if (buckets == 0 || buckets > 0x40000000u)
        buckets = 0x40000000u;
    m_hashSize = (int)buckets;
    m_nodes = (dtNode*)dtAlloc((int)sizeof(dtNode) * (maxNodes > 0 ? maxNodes : 1), DT_ALLOC_PERM);
    m_next = (dtNodeIndex*)dtAlloc((int)sizeof(dtNodeIndex) * (maxNodes > 0 ? maxNodes : 1), DT_ALLOC_PERM);
    m_first = (dtNodeIndex*)dtAlloc((int)sizeof(dtNodeIndex) * m_hashSize, DT_ALLOC_PERM);
    // Eight slots a node keep neighbouring polygons of a tile in slots of their own; at most 65,536.
    const unsigned int directSize = dtNextPow2((unsigned int)(maxNodes > 8 ? maxNodes : 8) * 8u);
    const unsigned int directSlots = directSize > 0x10000u ? 0x10000u : directSize;
    m_directMask = directSlots - 1;
    m_direct = (dtNodeIndex*)dtAlloc((int)(sizeof(dtNodeIndex) * directSlots), DT_ALLOC_PERM);
    if (!isValid())
        return;
    for (unsigned int i = 0; i < directSlots; ++i)
        m_direct[i] = DT_NULL_IDX;
    for (int i = 0; i < m_hashSize; ++i)
        m_first[i] = DT_NULL_IDX;
    for (int i = 0; i < maxNodes; ++i)
    {
        m_next[i] = DT_NULL_IDX;
        m_nodes[i] = dtNode();
    }
}

dtNodePool::~dtNodePool()
{
    dtFree(m_nodes);
    dtFree(m_next);
    dtFree(m_first);
    dtFree(m_direct);
}

void dtNodePool::clear()
{
    for (int i = 0; i < m_hashSize; ++i)
        m_first[i] = DT_NULL_IDX;
    m_nodeCount = 0;
    m_directComplete = true;
}

dtNodeQueue::dtNodeQueue(int capacity) : m_heap(nullptr), m_capacity(capacity < 0 ? 0 : capacity), m_size(0)
{
    m_heap = (Entry*)dtAlloc((int)sizeof(Entry) * (m_capacity + 1), DT_ALLOC_PERM);
}

dtNodeQueue::~dtNodeQueue() { dtFree(m_heap); }

void dtNodeQueue::modify(dtNode* node)
{
    for (int i = 0; i < m_size; ++i)
    {
        if (m_heap[i].node == node)
        {
            bubbleUp(i, node);
            return;
        }
    }
}

void PolyQueue::UpdateCost(dtPolyRef ref, float cost, dtNode* parent, int edge)
{
    dtNode* node = pool->findNode(ref);
    if (node != nullptr)
    {
        if ((node->flags & DT_NODE_CLOSED) != 0 || cost >= node->total)
            return;
        node->total = cost;
        node->pidx = pool->getNodeIdx(parent);
        node->pos[0] = (float)edge;
        queue->modify(node);
        return;
    }
    node = pool->getNode(ref);
    if (node == nullptr)
        return;
    node->total = cost;
    node->pos[0] = (float)edge;
    node->pidx = pool->getNodeIdx(parent);
    node->flags = DT_NODE_OPEN;
    queue->push(node);
}
