#include "Runtime/Terrain/TerrainIndexGenerator.h"

#include <memory>

#include "Runtime/Mesh/TriStripper.h"

namespace
{
const int kSide = 17;
const unsigned kListCapacity = 1734;

struct GridPoint
{
    int a, b;
};

class TriangleList
{
public:
    explicit TriangleList(uint32_t* out) : m_Out(out) {}

    // Adds the triangle, turning it to face +Y (the winding rule of every patch triangle).
    void Add(GridPoint p0, GridPoint p1, GridPoint p2)
    {
        const int cross = (p1.b - p0.b) * (p2.a - p0.a) - (p1.a - p0.a) * (p2.b - p0.b);
        if (cross < 0)
            std::swap(p1, p2);
        m_Out[m_Count++] = Index(p0);
        m_Out[m_Count++] = Index(p1);
        m_Out[m_Count++] = Index(p2);
    }
    unsigned Count() const { return m_Count; }

private:
    static uint32_t Index(GridPoint p) { return uint32_t(p.a * kSide + p.b); }
    uint32_t* m_Out;
    unsigned m_Count = 0;
};

// The border vertex k of a side and the one a step inside it.
GridPoint Outer(int side, int k)
{
    switch (side)
    {
        case 0: return {0, k};
        case 1: return {16, k};
        case 2: return {k, 16};
        default: return {k, 0};
    }
}

GridPoint Inner(int side, int k)
{
    switch (side)
    {
        case 0: return {1, k};
        case 1: return {15, k};
        case 2: return {k, 15};
        default: return {k, 1};
    }
}

// A corner: its vertex, the directions going away from it along a and b, and the mask bits of its side
// across X (A) and across Z (B).
struct Corner
{
    int a, b, stepA, stepB, sideA, sideB;
};
const Corner kCorners[4] = {
    {0, 16, 1, -1, 0, 2},   // -X, +Z
    {16, 16, -1, -1, 1, 2}, // +X, +Z
    {0, 0, 1, 1, 0, 3},     // -X, -Z
    {16, 0, -1, 1, 1, 3},   // +X, -Z
};

void AddCorner(TriangleList& list, const Corner& corner, bool stitchA, bool stitchB)
{
    // Local (u, w): u steps away from the corner along a, w along b.
    auto at = [&corner](int u, int w) { return GridPoint{corner.a + corner.stepA * u, corner.b + corner.stepB * w}; };
    const GridPoint c = at(0, 0), d = at(1, 1);
    const GridPoint a1 = at(0, 1), a2 = at(0, 2), a2Inner = at(1, 2);
    const GridPoint b1 = at(1, 0), b2 = at(2, 0), b2Inner = at(2, 1);
    if (stitchA && stitchB)
    {
        list.Add(d, a2, a2Inner);
        list.Add(b2, d, b2Inner);
        list.Add(d, c, a2);
        list.Add(d, b2, c);
    }
    else if (stitchA)
    {
        list.Add(a2Inner, d, a2);
        list.Add(d, c, a2);
        list.Add(c, d, b1);
    }
    else
    {
        list.Add(d, c, a1);
        list.Add(b2, d, b2Inner);
        list.Add(d, b2, c);
    }
}

struct StripEntry
{
    unsigned count = 0;
    std::unique_ptr<uint16_t[]> indices;
    bool built = false;
};
StripEntry s_Strips[16];
}

uint32_t* TerrainIndexGenerator::GetIndexBuffer(int edgeMask, unsigned& count, int)
{
    edgeMask &= 15;
    uint32_t* out = new uint32_t[kListCapacity];
    TriangleList list(out);
    auto stitched = [edgeMask](int side) { return (edgeMask & (1 << side)) == 0; };

    for (int side = 0; side < 4; ++side)
    {
        if (!stitched(side))
            continue;
        for (int k = 1; k <= 6; ++k)
        {
            list.Add(Inner(side, 2 * k), Outer(side, 2 * k), Inner(side, 2 * k + 1));
            list.Add(Outer(side, 2 * k), Outer(side, 2 * k + 2), Inner(side, 2 * k + 1));
            list.Add(Outer(side, 2 * k + 2), Inner(side, 2 * k + 2), Inner(side, 2 * k + 1));
        }
    }
    for (const Corner& corner : kCorners)
        if (stitched(corner.sideA) || stitched(corner.sideB))
            AddCorner(list, corner, stitched(corner.sideA), stitched(corner.sideB));

    const int a0 = stitched(0) ? 1 : 0, a1 = stitched(1) ? 15 : 16;
    const int b0 = stitched(3) ? 1 : 0, b1 = stitched(2) ? 15 : 16;
    for (int b = b0; b < b1; ++b)
        for (int a = a0; a < a1; ++a)
        {
            list.Add({a, b}, {a, b + 1}, {a + 1, b + 1});
            list.Add({a, b}, {a + 1, b + 1}, {a + 1, b});
        }
    count = list.Count();
    return out;
}

const uint16_t* TerrainIndexGenerator::GetOptimizedIndexStrip(int edgeMask, unsigned& count)
{
    StripEntry& entry = s_Strips[edgeMask & 15];
    if (!entry.built)
    {
        unsigned listCount = 0;
        std::unique_ptr<uint32_t[]> list(GetIndexBuffer(edgeMask, listCount, 0));
        StripIndices32 strip;
        Stripify(list.get(), int(listCount), strip);
        entry.count = unsigned(strip.size());
        entry.indices.reset(new uint16_t[entry.count > 0 ? entry.count : 1]);
        for (unsigned i = 0; i < entry.count; ++i)
            entry.indices[i] = uint16_t(strip[i]);
        entry.built = true;
    }
    count = entry.count;
    return entry.indices.get();
}
