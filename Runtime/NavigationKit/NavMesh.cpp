#include "Runtime/NavigationKit/NavMesh.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/NavigationKit/NavAlloc.h"
#include "Runtime/NavigationKit/NavGeometry.h"

namespace
{
const int kMaxTilesPerCell = 32;
const int kMaxPortalTargets = 4;
const int kMaxNearestCandidates = 128;

inline float Sqr(float a) { return a * a; }
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline void Copy3(float* d, const float* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}
inline float DistSqr3(const float* a, const float* b) { return Sqr(a[0] - b[0]) + Sqr(a[1] - b[1]) + Sqr(a[2] - b[2]); }


inline int ComputeTileHash(int x, int y, int mask)
{
    const unsigned int h1 = 0x8da6b343u;
    const unsigned int h2 = 0xd8163841u;
    const unsigned int n = h1 * (unsigned int)x + h2 * (unsigned int)y;
    return (int)(n & (unsigned int)mask);
}

inline int OppositeTile(int side) { return (side + 4) & 0x7; }

// A fraction of 0..1 as a byte; NaN (a degenerate edge) gives 0.
inline unsigned char FractionByte(float f)
{
    if (!(f >= 0.0f))
        return 0;
    if (f > 1.0f)
        return 255;
    return (unsigned char)(f * 255.0f);
}

// A tree coordinate, clamped to the 16-bit range first.
inline unsigned short Quantise(float v)
{
    if (!(v >= 0.0f))
        return 0;
    if (v > 65535.0f)
        return 65535;
    return (unsigned short)v;
}

void CalcSlabEndPoints(const float* va, const float* vb, float* bmin, float* bmax, int side)
{
    if (side == 0 || side == 4)
    {
        if (va[2] < vb[2])
        {
            bmin[0] = va[2], bmin[1] = va[1];
            bmax[0] = vb[2], bmax[1] = vb[1];
        }
        else
        {
            bmin[0] = vb[2], bmin[1] = vb[1];
            bmax[0] = va[2], bmax[1] = va[1];
        }
    }
    else if (side == 2 || side == 6)
    {
        if (va[0] < vb[0])
        {
            bmin[0] = va[0], bmin[1] = va[1];
            bmax[0] = vb[0], bmax[1] = vb[1];
        }
        else
        {
            bmin[0] = vb[0], bmin[1] = vb[1];
            bmax[0] = va[0], bmax[1] = va[1];
        }
    }
}

float GetSlabCoord(const float* va, int side)
{
    if (side == 0 || side == 4)
        return va[0];
    if (side == 2 || side == 6)
        return va[2];
    return 0;
}

bool OverlapSlabs(const float* amin, const float* amax, const float* bmin, const float* bmax, float px, float py)
{
    const float minx = Max(amin[0] + px, bmin[0] + px);
    const float maxx = Min(amax[0] - px, bmax[0] - px);
    if (minx > maxx)
        return false;
    const float ad = (amax[1] - amin[1]) / (amax[0] - amin[0]);
    const float ak = amin[1] - ad * amin[0];
    const float bd = (bmax[1] - bmin[1]) / (bmax[0] - bmin[0]);
    const float bk = bmin[1] - bd * bmin[0];
    const float aminy = ad * minx + ak;
    const float amaxy = ad * maxx + ak;
    const float bminy = bd * minx + bk;
    const float bmaxy = bd * maxx + bk;
    const float dmin = bminy - aminy;
    const float dmax = bmaxy - amaxy;
    if (dmin * dmax < 0)
        return true;
    const float thr = Sqr(py * 2);
    return dmin * dmin <= thr || dmax * dmax <= thr;
}

inline bool OverlapQuantBounds(const unsigned short* amin, const unsigned short* amax, const unsigned short* bmin,
                               const unsigned short* bmax)
{
    bool overlap = true;
    overlap = (amin[0] > bmax[0] || amax[0] < bmin[0]) ? false : overlap;
    overlap = (amin[1] > bmax[1] || amax[1] < bmin[1]) ? false : overlap;
    overlap = (amin[2] > bmax[2] || amax[2] < bmin[2]) ? false : overlap;
    return overlap;
}

inline bool OverlapBounds(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    bool overlap = true;
    for (int i = 0; i < 3; ++i)
        overlap = (amin[i] > bmax[i] || amax[i] < bmin[i]) ? false : overlap;
    return overlap;
}

// Whether a ground polygon and the detail vertices its triangles use all share one finite height other
// than -0: then the detail triangles, the fan over its corners and the interpolation along an edge all
// give exactly that height for a point on the polygon's boundary.
bool IsFlatPolygon(const dtMeshTile* tile, int ip)
{
    const dtPoly& poly = tile->polys[ip];
    const dtTileHeader* header = tile->header;
    if (poly.getType() != DT_POLYTYPE_GROUND || poly.vertCount == 0)
        return false;
    const float y = tile->verts[poly.verts[0] * 3 + 1];
    unsigned int bits;
    std::memcpy(&bits, &y, sizeof bits);
    if (!std::isfinite(y) || bits == 0x80000000u)
        return false;
    auto same = [y](const float* v) { return std::memcmp(&v[1], &y, sizeof y) == 0; };
    for (int k = 0; k < poly.vertCount; ++k)
    {
        if (poly.verts[k] >= (unsigned int)header->vertCount || !same(&tile->verts[poly.verts[k] * 3]))
            return false;
    }
    if (ip >= header->detailMeshCount)
        return true;
    const dtPolyDetail& pd = tile->detailMeshes[ip];
    if ((long long)pd.triBase + pd.triCount > header->detailTriCount)
        return false;
    for (int j = 0; j < pd.triCount; ++j)
    {
        const unsigned short* t = &tile->detailTris[(pd.triBase + j) * 4];
        for (int k = 0; k < 3; ++k)
        {
            if (t[k] < poly.vertCount)
                continue;
            const long long dv = (long long)pd.vertBase + (t[k] - poly.vertCount);
            if (dv >= header->detailVertCount || !same(&tile->detailVerts[dv * 3]))
                return false;
        }
    }
    return true;
}
} // namespace

dtNavMesh* dtAllocNavMesh()
{
    void* mem = dtAlloc(sizeof(dtNavMesh), DT_ALLOC_PERM, "dtNavMesh");
    if (mem == nullptr)
        return nullptr;
    return new (mem) dtNavMesh;
}

void dtFreeNavMesh(dtNavMesh* navmesh)
{
    if (navmesh == nullptr)
        return;
    navmesh->~dtNavMesh();
    dtFree(navmesh);
}

dtNavMesh::dtNavMesh()
    : m_params(), m_orig{0, 0, 0}, m_tileWidth(0), m_tileHeight(0), m_maxTiles(0), m_tileLutSize(0), m_tileLutMask(0),
      m_tileCount(0), m_posLookup(nullptr), m_nextFree(nullptr), m_tiles(nullptr), m_saltBits(0), m_tileBits(0), m_polyBits(0),
      m_saltShift(0), m_tileShift(0), m_saltMask(0), m_tileMask(0), m_polyMask(0), m_changeStamp(1)
{
}

dtNavMesh::~dtNavMesh()
{
    if (m_tiles != nullptr)
    {
        for (int i = 0; i < m_maxTiles; ++i)
        {
            dtFree(m_tiles[i].flatPolys);
            if (m_tiles[i].flags & DT_TILE_FREE_DATA)
                dtFree(m_tiles[i].data);
        }
    }
    dtFree(m_posLookup);
    dtFree(m_tiles);
}

dtStatus dtNavMesh::init(const dtNavMeshParams& params, int slotCount)
{
    if (slotCount < 0 || (long long)slotCount * (long long)sizeof(dtMeshTile) > 0x7fffffffLL)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    m_params = params;
    Copy3(m_orig, params.orig);
    m_tileWidth = params.tileWidth;
    m_tileHeight = params.tileHeight;
    m_maxTiles = slotCount;
    const unsigned int quarter = (unsigned int)(slotCount / 4);
    m_tileLutSize = quarter == 0 ? 1 : (int)dtNextPow2(quarter);
    m_tileLutMask = m_tileLutSize - 1;

    m_tiles = (dtMeshTile*)dtAlloc((int)sizeof(dtMeshTile) * m_maxTiles, DT_ALLOC_PERM, "dtMeshTile");
    if (m_tiles == nullptr && m_maxTiles > 0)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    m_posLookup = (dtMeshTile**)dtAlloc((int)sizeof(dtMeshTile*) * m_tileLutSize, DT_ALLOC_PERM, "dtMeshTile lookup");
    if (m_posLookup == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    if (m_maxTiles > 0)
        std::memset(m_tiles, 0, sizeof(dtMeshTile) * m_maxTiles);
    std::memset(m_posLookup, 0, sizeof(dtMeshTile*) * m_tileLutSize);
    m_nextFree = nullptr;
    for (int i = m_maxTiles - 1; i >= 0; --i)
    {
        m_tiles[i].salt = 1;
        m_tiles[i].next = m_nextFree;
        m_nextFree = &m_tiles[i];
    }

    m_tileBits = dtIlog2(dtNextPow2((unsigned int)params.maxTiles));
    m_polyBits = dtIlog2(dtNextPow2((unsigned int)params.maxPolys));
    const int saltBits = 32 - (int)m_tileBits - (int)m_polyBits;
    m_saltBits = (saltBits < 0 || saltBits > 31) ? 31 : (unsigned int)saltBits;
    const unsigned int saltShift = m_polyBits + m_tileBits;
    m_saltShift = saltShift >= 32 ? 0 : saltShift;
    m_saltMask = saltShift >= 32 ? 0 : (1u << m_saltBits) - 1;
    m_tileShift = m_polyBits >= 32 ? 0 : m_polyBits;
    m_tileMask = m_polyBits >= 32 ? 0 : (unsigned int)((1ULL << m_tileBits) - 1);
    m_polyMask = (unsigned int)((1ULL << m_polyBits) - 1);
    if (m_saltBits < 10)
        return DT_FAILURE | DT_INVALID_PARAM;
    return DT_SUCCESS;
}

dtStatus dtNavMesh::initTiles(const unsigned char* data, int)
{
    dtTileSetHeader header;
    std::memcpy(&header, data, sizeof header);
    if (header.magic != DT_NAVMESH_SET_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (header.version != DT_NAVMESH_SET_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    if (header.numTiles == 0)
    {
        m_tileCount = 0;
        return DT_SUCCESS;
    }
    const dtStatus status = init(header.params, header.numTiles);
    if (dtStatusFailed(status))
        return status;
    long long offset = sizeof header;
    for (int i = 0; i < header.numTiles; ++i)
    {
        dtTileRecordHeader record;
        std::memcpy(&record, data + offset, sizeof record);
        if (record.tileRef != 0 && record.dataSize != 0)
        {
            unsigned char* copy = (unsigned char*)dtAlloc(record.dataSize, DT_ALLOC_PERM, "tile data");
            if (copy == nullptr)
                return DT_FAILURE | DT_OUT_OF_MEMORY;
            std::memcpy(copy, data + offset + 8, record.dataSize);
            const dtStatus added = addTile(copy, record.dataSize, DT_TILE_FREE_DATA, record.tileRef, nullptr);
            if (dtStatusFailed(added))
            {
                dtFree(copy);
                return added;
            }
        }
        offset += 8 + (long long)record.dataSize;
    }
    return DT_SUCCESS;
}

dtPolyRef dtNavMesh::getPolyRefBase(const dtMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    const unsigned int it = (unsigned int)(tile - m_tiles);
    return encodePolyId(tile->salt, it, 0);
}

dtTileRef dtNavMesh::getTileRef(const dtMeshTile* tile) const { return getPolyRefBase(tile); }

void dtNavMesh::calcTileLoc(const float* pos, int* tx, int* ty) const
{
    *tx = (int)std::floor((pos[0] - m_orig[0]) / m_tileWidth);
    *ty = (int)std::floor((pos[2] - m_orig[2]) / m_tileHeight);
}

dtMeshTile* dtNavMesh::getTileByPosition(int x, int y, int layer) const
{
    dtMeshTile* tile = m_posLookup[ComputeTileHash(x, y, m_tileLutMask)];
    for (; tile != nullptr; tile = tile->next)
    {
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y && tile->header->layer == layer)
            return tile;
    }
    return nullptr;
}

const dtMeshTile* dtNavMesh::getTileAt(int x, int y, int layer) const
{
    if (m_posLookup == nullptr)
        return nullptr;
    return getTileByPosition(x, y, layer);
}

int dtNavMesh::getTilesAtInternal(int x, int y, dtMeshTile** tiles, int maxTiles) const
{
    int n = 0;
    for (dtMeshTile* tile = m_posLookup[ComputeTileHash(x, y, m_tileLutMask)]; tile != nullptr; tile = tile->next)
    {
        if (tile->header != nullptr && tile->header->x == x && tile->header->y == y)
        {
            if (n < maxTiles)
                tiles[n++] = tile;
        }
    }
    return n;
}

int dtNavMesh::getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const
{
    if (m_posLookup == nullptr)
        return 0;
    return getTilesAtInternal(x, y, const_cast<dtMeshTile**>(tiles), maxTiles);
}

int dtNavMesh::getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const
{
    static const int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    // Cells at the ends of the int range wrap around instead of overflowing.
    return getTilesAtInternal((int)((unsigned int)x + (unsigned int)kDx[side]), (int)((unsigned int)y + (unsigned int)kDy[side]), tiles,
                              maxTiles);
}

dtStatus dtNavMesh::addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result)
{
    dtTileHeader* header = (dtTileHeader*)data;
    if (header->magic != DT_NAVMESH_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (header->version != DT_NAVMESH_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    if (getTileAt(header->x, header->y, header->layer) != nullptr)
        return DT_FAILURE;

    dtMeshTile* tile = nullptr;
    if (lastRef == 0)
    {
        if (m_nextFree != nullptr)
        {
            tile = m_nextFree;
            m_nextFree = tile->next;
            tile->next = nullptr;
        }
    }
    else
    {
        const unsigned int tileIndex = decodePolyIdTile((dtPolyRef)lastRef);
        if (tileIndex >= (unsigned int)m_maxTiles)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        dtMeshTile* target = &m_tiles[tileIndex];
        dtMeshTile* prev = nullptr;
        tile = m_nextFree;
        while (tile != nullptr && tile != target)
        {
            prev = tile;
            tile = tile->next;
        }
        if (tile != target)
            return DT_FAILURE | DT_OUT_OF_MEMORY;
        if (prev == nullptr)
            m_nextFree = tile->next;
        else
            prev->next = tile->next;
        tile->salt = decodePolyIdSalt((dtPolyRef)lastRef);
    }
    if (tile == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;

    const int h = ComputeTileHash(header->x, header->y, m_tileLutMask);
    tile->next = m_posLookup[h];
    m_posLookup[h] = tile;

    unsigned char* d = data + sizeof(dtTileHeader);
    tile->verts = (float*)d;
    d += 12 * header->vertCount;
    tile->polys = (dtPoly*)d;
    d += sizeof(dtPoly) * header->polyCount;
    tile->links = (dtLink*)d;
    d += sizeof(dtLink) * header->maxLinkCount;
    tile->detailMeshes = (dtPolyDetail*)d;
    d += sizeof(dtPolyDetail) * header->detailMeshCount;
    tile->detailVerts = (float*)d;
    d += 12 * header->detailVertCount;
    tile->detailTris = (unsigned short*)d;
    d += 8 * header->detailTriCount;
    tile->bvTree = header->bvNodeCount > 0 ? (dtBVNode*)d : nullptr;
    d += sizeof(dtBVNode) * header->bvNodeCount;
    tile->offMeshCons = (dtOffMeshConnection*)d;

    tile->linksFreeList = header->maxLinkCount > 0 ? 0 : DT_NULL_LINK;
    for (int i = 0; i < header->maxLinkCount; ++i)
        tile->links[i].next = i + 1 < header->maxLinkCount ? (unsigned int)(i + 1) : DT_NULL_LINK;

    tile->header = header;
    tile->data = data;
    tile->dataSize = dataSize;
    tile->flags = flags;
    tile->flatPolys = header->polyCount > 0 ? (unsigned char*)dtAlloc(header->polyCount, DT_ALLOC_PERM, "flat polygons") : nullptr;
    if (tile->flatPolys != nullptr)
    {
        for (int i = 0; i < header->polyCount; ++i)
            tile->flatPolys[i] = IsFlatPolygon(tile, i) ? 1 : 0;
    }

    connectIntLinks(tile);
    baseOffMeshLinks(tile);

    dtMeshTile* neis[kMaxTilesPerCell];
    int nneis = getTilesAtInternal(header->x, header->y, neis, kMaxTilesPerCell);
    for (int j = 0; j < nneis; ++j)
    {
        if (neis[j] == tile)
            continue;
        connectExtLinks(tile, neis[j], -1);
        connectExtLinks(neis[j], tile, -1);
        connectExtOffMeshLinks(tile, neis[j], -1);
        connectExtOffMeshLinks(neis[j], tile, -1);
    }
    for (int i = 0; i < 8; ++i)
    {
        nneis = getNeighbourTilesAt(header->x, header->y, i, neis, kMaxTilesPerCell);
        for (int j = 0; j < nneis; ++j)
        {
            connectExtLinks(tile, neis[j], i);
            connectExtLinks(neis[j], tile, OppositeTile(i));
            connectExtOffMeshLinks(tile, neis[j], i);
            connectExtOffMeshLinks(neis[j], tile, OppositeTile(i));
        }
    }

    if (result != nullptr)
        *result = getTileRef(tile);
    ++m_tileCount;
    return DT_SUCCESS;
}

void dtNavMesh::addLink(dtMeshTile* tile, dtPoly* poly, dtPolyRef target, unsigned char edge, unsigned char side, unsigned char bmin,
                        unsigned char bmax)
{
    const unsigned int idx = tile->linksFreeList;
    if (idx == DT_NULL_LINK)
        return;
    dtLink* link = &tile->links[idx];
    tile->linksFreeList = link->next;
    link->ref = target;
    link->edge = edge;
    link->side = side;
    link->bmin = bmin;
    link->bmax = bmax;
    link->next = poly->firstLink;
    poly->firstLink = idx;
}

void dtNavMesh::connectIntLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        poly->firstLink = DT_NULL_LINK;
        if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            continue;
        for (int j = poly->vertCount - 1; j >= 0; --j)
        {
            const unsigned short nei = poly->neis[j];
            if (nei == 0 || (nei & DT_EXT_LINK))
                continue;
            addLink(tile, poly, base | (dtPolyRef)(nei - 1), (unsigned char)j, 0xff, 0, 0);
        }
    }
}

void dtNavMesh::baseOffMeshLinks(dtMeshTile* tile)
{
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* con = &tile->offMeshCons[i];
        dtPoly* poly = &tile->polys[con->poly];
        const float ext[3] = {con->rad, tile->header->walkableClimb, con->rad};
        const int ends = con->side == 0xff ? 2 : 1;
        for (int end = 0; end < ends; ++end)
        {
            const float* p = &con->pos[end * 3];
            float nearestPt[3];
            const dtPolyRef ref = findNearestPolyInTile(tile, p, ext, nearestPt);
            if (ref == 0)
                continue;
            if (Sqr(nearestPt[0] - p[0]) + Sqr(nearestPt[2] - p[2]) > Sqr(con->rad))
                continue;
            Copy3(&tile->verts[poly->verts[end] * 3], nearestPt);
            addLink(tile, poly, ref, (unsigned char)end, 0xff, 0, 0);
            if (end == 0 || (con->flags & DT_OFFMESH_CON_BIDIR))
            {
                dtPoly* landPoly = &tile->polys[decodePolyIdPoly(ref)];
                addLink(tile, landPoly, base | (dtPolyRef)con->poly, 0xff, 0xff, 0, 0);
            }
        }
    }
}

void dtNavMesh::connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        dtPoly* poly = &tile->polys[i];
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if ((poly->neis[j] & DT_EXT_LINK) == 0)
                continue;
            const int dir = poly->neis[j] & 0xff;
            if (side != -1 && dir != side)
                continue;
            const float* va = &tile->verts[poly->verts[j] * 3];
            const float* vb = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            dtPolyRef nei[kMaxPortalTargets];
            float neia[kMaxPortalTargets * 2];
            const int nnei = findConnectingPolys(va, vb, target, OppositeTile(dir), nei, neia, kMaxPortalTargets);
            for (int k = 0; k < nnei; ++k)
            {
                unsigned char bmin = 0, bmax = 0;
                if (dir == 0 || dir == 4)
                {
                    float tmin = (neia[k * 2 + 0] - va[2]) / (vb[2] - va[2]);
                    float tmax = (neia[k * 2 + 1] - va[2]) / (vb[2] - va[2]);
                    if (tmin > tmax)
                        std::swap(tmin, tmax);
                    bmin = FractionByte(Clamp(tmin, 0.0f, 1.0f));
                    bmax = FractionByte(Clamp(tmax, 0.0f, 1.0f));
                }
                else if (dir == 2 || dir == 6)
                {
                    float tmin = (neia[k * 2 + 0] - va[0]) / (vb[0] - va[0]);
                    float tmax = (neia[k * 2 + 1] - va[0]) / (vb[0] - va[0]);
                    if (tmin > tmax)
                        std::swap(tmin, tmax);
                    bmin = FractionByte(Clamp(tmin, 0.0f, 1.0f));
                    bmax = FractionByte(Clamp(tmax, 0.0f, 1.0f));
                }
                addLink(tile, poly, nei[k], (unsigned char)j, (unsigned char)dir, bmin, bmax);
            }
        }
    }
}

void dtNavMesh::connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side)
{
    const unsigned char oppositeSide = side == -1 ? 0xff : (unsigned char)OppositeTile(side);
    for (int i = 0; i < target->header->offMeshConCount; ++i)
    {
        dtOffMeshConnection* targetCon = &target->offMeshCons[i];
        if (targetCon->side != oppositeSide)
            continue;
        dtPoly* targetPoly = &target->polys[targetCon->poly];
        const float ext[3] = {targetCon->rad, target->header->walkableClimb, targetCon->rad};
        const float* p = &targetCon->pos[3];
        float nearestPt[3];
        const dtPolyRef ref = findNearestPolyInTile(tile, p, ext, nearestPt);
        if (ref == 0)
            continue;
        if (Sqr(nearestPt[0] - p[0]) + Sqr(nearestPt[2] - p[2]) > Sqr(targetCon->rad))
            continue;
        Copy3(&target->verts[targetPoly->verts[1] * 3], nearestPt);
        addLink(target, targetPoly, ref, 1, oppositeSide, 0, 0);
        if (targetCon->flags & DT_OFFMESH_CON_BIDIR)
        {
            dtPoly* landPoly = &tile->polys[decodePolyIdPoly(ref)];
            addLink(tile, landPoly, getPolyRefBase(target) | (dtPolyRef)targetCon->poly, 0xff,
                    side == -1 ? (unsigned char)0xff : (unsigned char)side, 0, 0);
        }
    }
}

int dtNavMesh::findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, dtPolyRef* con, float* conarea,
                                   int maxcon) const
{
    float amin[2] = {0, 0}, amax[2] = {0, 0};
    CalcSlabEndPoints(va, vb, amin, amax, side);
    const float apos = GetSlabCoord(va, side);
    const unsigned short m = DT_EXT_LINK | (unsigned short)side;
    int n = 0;
    const dtPolyRef base = getPolyRefBase(tile);
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtPoly* poly = &tile->polys[i];
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            if (poly->neis[j] != m)
                continue;
            const float* vc = &tile->verts[poly->verts[j] * 3];
            const float* vd = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            const float bpos = GetSlabCoord(vc, side);
            if (std::fabs(apos - bpos) > 0.01f)
                continue;
            float bmin[2] = {0, 0}, bmax[2] = {0, 0};
            CalcSlabEndPoints(vc, vd, bmin, bmax, side);
            if (!OverlapSlabs(amin, amax, bmin, bmax, 0.01f, tile->header->walkableClimb))
                continue;
            if (n < maxcon)
            {
                conarea[n * 2 + 0] = Max(amin[0], bmin[0]);
                conarea[n * 2 + 1] = Min(amax[0], bmax[0]);
                con[n] = base | (dtPolyRef)i;
                ++n;
            }
            break;
        }
    }
    return n;
}

int dtNavMesh::queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax, dtPolyRef* polys, int maxPolys) const
{
    const dtPolyRef base = getPolyRefBase(tile);
    int n = 0;
    if (tile->bvTree != nullptr)
    {
        const dtBVNode* node = &tile->bvTree[0];
        const dtBVNode* end = &tile->bvTree[tile->header->bvNodeCount];
        const float* tbmin = tile->header->bmin;
        const float* tbmax = tile->header->bmax;
        const float qfac = tile->header->bvQuantFactor;
        unsigned short bmin[3], bmax[3];
        for (int a = 0; a < 3; ++a)
        {
            const float lo = Clamp(qmin[a], tbmin[a], tbmax[a]) - tbmin[a];
            const float hi = Clamp(qmax[a], tbmin[a], tbmax[a]) - tbmin[a];
            bmin[a] = Quantise(qfac * lo) & 0xfffe;
            bmax[a] = Quantise(qfac * hi + 1) | 1;
        }
        while (node < end)
        {
            const bool overlap = OverlapQuantBounds(bmin, bmax, node->bmin, node->bmax);
            const bool isLeaf = node->i >= 0;
            if (isLeaf && overlap && n < maxPolys)
                polys[n++] = base | (dtPolyRef)node->i;
            if (overlap || isLeaf)
                ++node;
            else
                node += -node->i;
        }
        return n;
    }
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        const dtPoly* p = &tile->polys[i];
        if (p->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
            continue;
        float bmin[3], bmax[3];
        Copy3(bmin, &tile->verts[p->verts[0] * 3]);
        Copy3(bmax, bmin);
        for (int j = 1; j < p->vertCount; ++j)
        {
            const float* v = &tile->verts[p->verts[j] * 3];
            for (int a = 0; a < 3; ++a)
            {
                bmin[a] = Min(bmin[a], v[a]);
                bmax[a] = Max(bmax[a], v[a]);
            }
        }
        if (OverlapBounds(qmin, qmax, bmin, bmax) && n < maxPolys)
            polys[n++] = base | (dtPolyRef)i;
    }
    return n;
}

void dtNavMesh::closestPointOnPolyInTile(const dtMeshTile* tile, unsigned int ip, const float* pos, float* closest) const
{
    const dtPoly* poly = &tile->polys[ip];
    float best = 3.402823466e+38f;
    Copy3(closest, pos);
    const float* v0 = &tile->verts[poly->verts[0] * 3];
    for (int i = 1; i + 1 < poly->vertCount; ++i)
    {
        float pt[3];
        dtClosestPtPointTriangle(pt, pos, v0, &tile->verts[poly->verts[i] * 3], &tile->verts[poly->verts[i + 1] * 3]);
        const float d = DistSqr3(pos, pt);
        if (d < best)
        {
            best = d;
            Copy3(closest, pt);
        }
    }
}

dtPolyRef dtNavMesh::findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents, float* nearestPt) const
{
    float bmin[3], bmax[3];
    for (int a = 0; a < 3; ++a)
    {
        bmin[a] = center[a] - extents[a];
        bmax[a] = center[a] + extents[a];
    }
    dtPolyRef polys[kMaxNearestCandidates];
    const int polyCount = queryPolygonsInTile(tile, bmin, bmax, polys, kMaxNearestCandidates);
    dtPolyRef nearest = 0;
    float nearestDistanceSqr = 3.402823466e+38f;
    for (int i = 0; i < polyCount; ++i)
    {
        const unsigned int ip = decodePolyIdPoly(polys[i]);
        if (tile->polys[ip].vertCount < 3)
            continue;
        float closestPt[3];
        closestPointOnPolyInTile(tile, ip, center, closestPt);
        const float d = DistSqr3(center, closestPt);
        if (d < nearestDistanceSqr)
        {
            Copy3(nearestPt, closestPt);
            nearestDistanceSqr = d;
            nearest = polys[i];
        }
    }
    return nearest;
}

dtStatus dtNavMesh::getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos, float* endPos) const
{
    if (polyRef == 0)
        return DT_FAILURE;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(getTileAndPolyByRef(polyRef, &tile, &poly)))
        return DT_FAILURE;
    if (poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return DT_FAILURE;
    int idx0 = 0, idx1 = 1;
    for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
    {
        if (tile->links[i].edge == 0)
        {
            if (tile->links[i].ref != prevRef)
            {
                idx0 = 1;
                idx1 = 0;
            }
            break;
        }
    }
    Copy3(startPos, &tile->verts[poly->verts[idx0] * 3]);
    Copy3(endPos, &tile->verts[poly->verts[idx1] * 3]);
    return DT_SUCCESS;
}

dtPoly* dtNavMesh::checkedOffMeshPoly(dtPolyRef ref, dtMeshTile** tile) const
{
    const dtMeshTile* t;
    const dtPoly* p;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &t, &p)) || p->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return nullptr;
    *tile = const_cast<dtMeshTile*>(t);
    return const_cast<dtPoly*>(p);
}

int dtNavMesh::offMeshConnectionIndex(const dtMeshTile* tile, dtPolyRef ref) const
{
    const int index = (int)decodePolyIdPoly(ref) - tile->header->offMeshBase;
    return (index < 0 || index >= tile->header->offMeshConCount) ? -1 : index;
}

dtStatus dtNavMesh::setOffMeshPolyInstanceID(dtPolyRef ref, int instanceID)
{
    dtMeshTile* tile;
    dtPoly* poly = checkedOffMeshPoly(ref, &tile);
    if (poly == nullptr)
        return DT_FAILURE;
    const int index = offMeshConnectionIndex(tile, ref);
    if (index < 0)
        return DT_FAILURE;
    poly->verts[4] |= DT_OFFMESH_BOUND;
    tile->offMeshCons[index].instanceID = instanceID;
    return DT_SUCCESS;
}

dtStatus dtNavMesh::getOffMeshLinkInstanceIDByRef(dtPolyRef ref, int* instanceID) const
{
    dtMeshTile* tile;
    const dtPoly* poly = checkedOffMeshPoly(ref, &tile);
    if (poly == nullptr)
        return DT_FAILURE;
    const int index = offMeshConnectionIndex(tile, ref);
    if (index < 0)
        return DT_FAILURE;
    if ((poly->verts[4] & DT_OFFMESH_BOUND) == 0)
        return DT_FAILURE | DT_OFFMESH_NOT_BOUND;
    *instanceID = tile->offMeshCons[index].instanceID;
    return DT_SUCCESS;
}

dtStatus dtNavMesh::setOffMeshPolyCostOverride(dtPolyRef ref, float cost)
{
    dtMeshTile* tile;
    dtPoly* poly = checkedOffMeshPoly(ref, &tile);
    if (poly == nullptr)
        return DT_FAILURE;
    const int index = offMeshConnectionIndex(tile, ref);
    if (index < 0)
        return DT_FAILURE;
    if (cost >= 0)
    {
        poly->verts[4] |= DT_OFFMESH_COST_OVERRIDE;
        tile->offMeshCons[index].costOverride = cost;
    }
    else
    {
        poly->verts[4] &= (unsigned short)~DT_OFFMESH_COST_OVERRIDE;
        tile->offMeshCons[index].costOverride = -1.0f;
    }
    advanceChangeStamp();
    return DT_SUCCESS;
}

dtStatus dtNavMesh::activateOffMeshLink(dtPolyRef ref, bool active)
{
    dtMeshTile* tile;
    dtPoly* poly = checkedOffMeshPoly(ref, &tile);
    if (poly == nullptr)
        return DT_FAILURE;
    const bool isActive = (poly->verts[4] & DT_OFFMESH_ACTIVE) != 0;
    if (isActive == active)
        return DT_FAILURE;
    if (active)
        poly->verts[4] |= DT_OFFMESH_ACTIVE;
    else
        poly->verts[4] &= (unsigned short)~DT_OFFMESH_ACTIVE;
    advanceChangeStamp();
    return DT_SUCCESS;
}

dtStatus dtNavMesh::occupyOffMeshLink(dtPolyRef ref, bool occupied)
{
    dtMeshTile* tile;
    dtPoly* poly = checkedOffMeshPoly(ref, &tile);
    if (poly == nullptr)
        return DT_FAILURE;
    if (occupied)
        poly->verts[4] |= DT_OFFMESH_OCCUPIED;
    else
        poly->verts[4] &= (unsigned short)~DT_OFFMESH_OCCUPIED;
    return DT_SUCCESS;
}

bool dtNavMesh::canOccupyOffMeshLink(dtPolyRef ref) const
{
    dtMeshTile* tile;
    const dtPoly* poly = checkedOffMeshPoly(ref, &tile);
    if (poly == nullptr)
        return false;
    return (poly->verts[4] & DT_OFFMESH_OCCUPIED) == 0 && (poly->verts[4] & DT_OFFMESH_ACTIVE) != 0;
}

dtStatus dtNavMesh::getOffMeshPoly4thVertFlags(dtPolyRef ref, unsigned short* flags) const
{
    dtMeshTile* tile;
    const dtPoly* poly = checkedOffMeshPoly(ref, &tile);
    if (poly == nullptr)
        return DT_FAILURE;
    *flags = poly->verts[4];
    return DT_SUCCESS;
}

dtStatus dtNavMesh::getOffMeshPoly5thVertData(dtPolyRef ref, unsigned short* data) const
{
    dtMeshTile* tile;
    const dtPoly* poly = checkedOffMeshPoly(ref, &tile);
    if (poly == nullptr)
        return DT_FAILURE;
    *data = poly->verts[5];
    return DT_SUCCESS;
}

void dtNavMesh::resetMutableState()
{
    for (int i = 0; i < m_maxTiles; ++i)
    {
        dtMeshTile& tile = m_tiles[i];
        if (tile.header == nullptr)
            continue;
        for (int k = 0; k < tile.header->offMeshConCount; ++k)
            tile.polys[tile.header->offMeshBase + k].verts[4] = DT_OFFMESH_ACTIVE;
    }
}

void dtNavMesh::advanceChangeStamp()
{
    ++m_changeStamp;
    if (m_changeStamp == 0)
        m_changeStamp = 1;
}
