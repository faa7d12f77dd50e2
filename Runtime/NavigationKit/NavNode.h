#pragma once
// The query filter every navigation query consults, and the bookkeeping of the polygon graph searches:
// search nodes drawn from a fixed pool found again by a power-of-two hash with 16-bit chains, and the
// open list, a binary min-heap of node pointers on the node's total. All of it is allocated once, with
// the query object that owns it; nothing here allocates afterwards. Main thread only.

#include "Runtime/NavigationKit/NavMeshData.h"

struct dtMeshTile;

static const int DT_MAX_AREAS = 32;

// Admission and costs of polygons; copied by value.
class dtQueryFilter
{
public:
    dtQueryFilter();
    // All 32 costs 1 and the include mask `flags`.
    static dtQueryFilter createFilterForIncludeFlags(unsigned int flags);

    float getAreaCost(int area) const { return m_areaCost[area]; }
    void setAreaCost(int area, float cost) { m_areaCost[area] = cost; }
    unsigned int getIncludeFlags() const { return m_includeFlags; }
    void setIncludeFlags(unsigned int flags) { m_includeFlags = flags; }

    // The admission rule: layer flags meet the include mask, and an off-mesh polygon must be active.
    bool passFilter(const dtPoly* poly) const
    {
        if ((m_includeFlags & poly->flags) == 0)
            return false;
        return poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION || (poly->verts[4] & DT_OFFMESH_ACTIVE) != 0;
    }
    // The cost per unit walked on the polygon: an off-mesh cost override in force, else the layer cost.
    float getCostFactor(const dtMeshTile* tile, const dtPoly* poly) const
    {
        if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION && (poly->verts[4] & DT_OFFMESH_COST_OVERRIDE) != 0)
            return getOverrideCostFactor(tile, poly);
        return m_areaCost[poly->getArea() & 0x1f];
    }

private:
    float getOverrideCostFactor(const dtMeshTile* tile, const dtPoly* poly) const;

    float m_areaCost[DT_MAX_AREAS];
    unsigned int m_includeFlags;
};

typedef unsigned short dtNodeIndex;
static const dtNodeIndex DT_NULL_IDX = 0xffff;

enum dtNodeFlags
{
    DT_NODE_OPEN = 0x01,
    DT_NODE_CLOSED = 0x02
};

struct dtNode
{
    float pos[3];
    float cost;
    float total;
    // The path search's heuristic of the node's polygon, computed once when the node is first reached.
    float heuristic;
    unsigned int pidx : 30;
    unsigned int flags : 2;
    dtPolyRef id;
};

class dtNodePool
{
public:
    // `hashSize` is a power of two (others are rounded up, 0 becomes 1); isValid is false when the
    // arrays could not be allocated.
    dtNodePool(int maxNodes, int hashSize);
    ~dtNodePool();
    dtNodePool(const dtNodePool&) = delete;
    dtNodePool& operator=(const dtNodePool&) = delete;

    bool isValid() const { return m_nodes != nullptr && m_first != nullptr && m_next != nullptr && m_direct != nullptr; }
    void clear();
    // The node of `id`, made when absent; null when absent and the pool is full.
    inline dtNode* getNode(dtPolyRef id);
    inline dtNode* findNode(dtPolyRef id) const;
    // A new node for `id`, which must have none; null when the pool is full.
    inline dtNode* addNode(dtPolyRef id);

    // Index i + 1 of node i; 0 for none.
    unsigned int getNodeIdx(const dtNode* node) const { return node ? (unsigned int)(node - m_nodes) + 1 : 0; }
    dtNode* getNodeAtIdx(unsigned int idx) const { return idx ? &m_nodes[idx - 1] : nullptr; }
    int getMaxNodes() const { return m_maxNodes; }
    int getHashSize() const { return m_hashSize; }
    int getNodeCount() const { return m_nodeCount; }

private:
    // The node of `id` recorded in its direct slot, or null.
    dtNode* findDirect(dtPolyRef id) const
    {
        const dtNodeIndex i = m_direct[id & m_directMask];
        return i < m_nodeCount && m_nodes[i].id == id ? &m_nodes[i] : nullptr;
    }
    dtNode* findInChain(dtPolyRef id, unsigned int bucket) const;

    dtNode* m_nodes;
    dtNodeIndex* m_first;
    dtNodeIndex* m_next;
    // In front of the hash: one node index per slot, the slot being the low bits of the reference.
    // A slot is believed only when it names a node of the current search holding that reference, so
    // clear never touches the table. While no node of the current search has lost its slot to another
    // (m_directComplete), a reference absent from its slot has no node at all and the chains are not
    // walked.
    dtNodeIndex* m_direct;
    unsigned int m_directMask;
    bool m_directComplete;
    int m_maxNodes;
    int m_hashSize;
    int m_nodeCount;
};

// The bucket of a polygon reference in a table of `hashSize` (a power of two) buckets.
inline unsigned int dtHashRef(dtPolyRef ref, int hashSize)
{
    unsigned int a = ref;
    a = (~(a << 15)) + a;
    a = a ^ (a >> 10);
    a = a * 9;
    a = a ^ (a >> 6);
    a = (~(a << 11)) + a;
    a = a ^ (a >> 16);
    return a & (unsigned int)(hashSize - 1);
}

// Lookups, the heap's sifting and its insert and removal are inline: the searches run them for every
// link they follow.
inline dtNode* dtNodePool::findInChain(dtPolyRef id, unsigned int bucket) const
{
    for (dtNodeIndex i = m_first[bucket]; i != DT_NULL_IDX; i = m_next[i])
    {
        if (m_nodes[i].id == id)
        {
            m_direct[id & m_directMask] = i;
            return &m_nodes[i];
        }
    }
    return nullptr;
}

inline dtNode* dtNodePool::findNode(dtPolyRef id) const
{
    if (dtNode* node = findDirect(id))
        return node;
    return m_directComplete ? nullptr : findInChain(id, dtHashRef(id, m_hashSize));
}

inline dtNode* dtNodePool::getNode(dtPolyRef id)
{
    if (dtNode* node = findDirect(id))
        return node;
    if (!m_directComplete)
    {
        if (dtNode* node = findInChain(id, dtHashRef(id, m_hashSize)))
            return node;
    }
    return addNode(id);
}

inline dtNode* dtNodePool::addNode(dtPolyRef id)
{
    if (m_nodeCount >= m_maxNodes)
        return nullptr;
    const unsigned int bucket = dtHashRef(id, m_hashSize);
    const dtNodeIndex i = (dtNodeIndex)m_nodeCount;
    m_nodeCount++;
    dtNode* node = &m_nodes[i];
    node->pidx = 0;
    node->cost = 0;
    node->total = 0;
    node->id = id;
    node->flags = 0;
    m_next[i] = m_first[bucket];
    m_first[bucket] = i;
    dtNodeIndex& slot = m_direct[id & m_directMask];
    if (slot < i && ((m_nodes[slot].id ^ id) & m_directMask) == 0)
        m_directComplete = false;
    slot = i;
    return node;
}

class dtNodeQueue
{
public:
    explicit dtNodeQueue(int capacity);
    ~dtNodeQueue();
    dtNodeQueue(const dtNodeQueue&) = delete;
    dtNodeQueue& operator=(const dtNodeQueue&) = delete;

    bool isValid() const { return m_heap != nullptr; }
    void clear() { m_size = 0; }
    bool empty() const { return m_size == 0; }
    int size() const { return m_size; }
    dtNode* top() const { return m_heap[0].node; }
    dtNode* at(int i) const { return m_heap[i].node; }
    inline dtNode* pop();
    inline void push(dtNode* node);
    // Moves a node whose total decreased up to its place; nothing when it is not in the heap.
    void modify(dtNode* node);

    inline void bubbleUp(int i, dtNode* node);
    inline void trickleDown(int i, dtNode* node);

private:
    // Each slot keeps its node's total beside the pointer, so sifting compares without visiting the
    // nodes. A node's total changes only while it is out of the heap or just before modify, which
    // takes the new total with it.
    struct Entry
    {
        float total;
        dtNode* node;
    };
    inline void place(int i, float total, dtNode* node);
    // Moves the hole at i down to the bottom along the smaller children, then places the node upwards.
    inline void sink(int i, float total, dtNode* node);

    Entry* m_heap;
    int m_capacity;
    int m_size;
};

inline void dtNodeQueue::place(int i, float total, dtNode* node)
{
    int parent = (i - 1) / 2;
    while (i > 0 && m_heap[parent].total > total)
    {
        m_heap[i] = m_heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_heap[i].total = total;
    m_heap[i].node = node;
}

inline void dtNodeQueue::bubbleUp(int i, dtNode* node) { place(i, node->total, node); }

inline void dtNodeQueue::trickleDown(int i, dtNode* node) { sink(i, node->total, node); }

inline void dtNodeQueue::sink(int i, float total, dtNode* node)
{
    // Two levels a step while all four grandchildren exist: their totals load together with the
    // children's instead of after the first choice, and the choices are those of the loop below.
    while (i * 4 + 6 < m_size)
    {
        const int left = i * 2 + 1;
        const Entry* grand = &m_heap[left * 2 + 1];
        const bool right = m_heap[left].total > m_heap[left + 1].total;
        const float g0 = grand[0].total, g1 = grand[1].total, g2 = grand[2].total, g3 = grand[3].total;
        const float first = right ? g2 : g0;
        const float second = right ? g3 : g1;
        const int child = left + (right ? 1 : 0);
        const int grandchild = child * 2 + 1 + (first > second ? 1 : 0);
        m_heap[i] = m_heap[child];
        m_heap[child] = m_heap[grandchild];
        i = grandchild;
    }
    int child = i * 2 + 1;
    while (child < m_size)
    {
        if (child + 1 < m_size && m_heap[child].total > m_heap[child + 1].total)
            child++;
        m_heap[i] = m_heap[child];
        i = child;
        child = i * 2 + 1;
    }
    place(i, total, node);
}

inline dtNode* dtNodeQueue::pop()
{
    dtNode* result = m_heap[0].node;
    m_size--;
    // The last entry's total is the one it was placed with.
    const Entry last = m_heap[m_size];
    sink(0, last.total, last.node);
    return result;
}

inline void dtNodeQueue::push(dtNode* node)
{
    // The pool never holds more nodes than the heap has room for, and every node is pushed once while
    // open; the guard keeps a misuse from writing past the array.
    if (m_size >= m_capacity + 1)
        return;
    m_size++;
    bubbleUp(m_size - 1, node);
}

// A borrowed pool and open list searched by distance (the nearest-edge search).
struct PolyQueue
{
    dtNodePool* pool;
    dtNodeQueue* queue;
    // Opens or improves the node of `ref` with total `cost`, parent and edge index (kept as a float in
    // the position's first component); closed nodes, no improvement and a full pool change nothing.
    void UpdateCost(dtPolyRef ref, float cost, dtNode* parent, int edge);
};
