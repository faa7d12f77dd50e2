#pragma once
// Triangle reordering for the post-transform vertex cache, and vertex renumbering in order of first use.
// The kernels simulate a first-in-first-out cache of 16 vertices (a hit does not refresh an entry) and
// choose, at every step, the remaining triangle with the most (optimizer) or the fewest (de-optimizer)
// vertices in the cache; each step rescans every remaining triangle, so the work grows with the square
// of the triangle count. Output triangles keep their three indices in input order.
//
// These are offline utilities on a Mesh: nothing on the load or draw paths calls them. A kernel object
// runs once, on one list. Main thread, like every mesh edit.

#include <cstdint>

class Mesh;

// The cache both kernels simulate: 16 vertex numbers, slot 0 the oldest, empty slots all bits set.
class SimulatedVertexCache
{
public:
    enum { kCacheSize = 16 };
    static constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;

    SimulatedVertexCache();
    // A miss evicts slot 0 (clearing its vertex's flag), shifts every entry one slot older and puts v in
    // the last slot with its flag set; a hit (flag set) changes nothing.
    void Push(uint32_t v, uint8_t* inCacheFlags);
    uint32_t GetSlot(int slot) const { return m_Slots[slot]; }

private:
    uint32_t m_Slots[kCacheSize];
};

class VertexCacheOptimizer
{
public:
    // Writes the triangleCount triangles of `indices` to `outIndices` (3 * triangleCount entries, not
    // overlapping the input) in cache-friendly order. False, with the output untouched, when an index is
    // not below vertexCount.
    bool OptimizeTriangles(uint32_t* outIndices, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount);

    const SimulatedVertexCache& GetCache() const { return m_Cache; }

private:
    SimulatedVertexCache m_Cache;
};

class VertexCacheDeOptimizer
{
public:
    // As OptimizeTriangles, in cache-hostile order.
    bool DeOptimizeTriangles(uint32_t* outIndices, uint32_t vertexCount, const uint32_t* indices, uint32_t triangleCount);

private:
    SimulatedVertexCache m_Cache;
};

// Every submesh through a fresh kernel, stored back as a triangle list; nothing without submeshes.
void OptimizeIndexBuffers(Mesh& mesh);
void DeOptimizeIndexBuffers(Mesh& mesh);

// Renumbers the vertices in order of first use over the submeshes' triangle lists (submesh by submesh)
// and drops the vertices no triangle uses: channels, bone weights and blend-shape offsets move with
// their vertex, every submesh becomes a triangle list and its bounds are recomputed. Blend-shape offsets
// of dropped vertices are dropped with them. Nothing when the mesh has no CPU copy of its vertices.
void OptimizeReorderVertexBuffer(Mesh& mesh);
