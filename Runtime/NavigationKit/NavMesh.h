#pragma once
// dtNavMesh: the run-time navigation mesh, a fixed number of tile slots holding tile blocks of the stored
// format (NavMeshData.h), found again by grid cell through a small hash table, and linked polygon to
// polygon inside tiles, across tile borders, between layers of one cell and through off-mesh
// connections. Polygons are named by dtPolyRef (salt | tile index | polygon index), which goes stale
// when its slot is reused. The mesh also keeps every off-mesh connection's run-time state and a change
// stamp that moves whenever that state changes route costs or availability.
//
// Main thread only. addTile trusts its block; initTiles validates the whole set first.

#include "Runtime/NavigationKit/NavMeshData.h"

struct dtMeshTile
{
    unsigned int salt;
    unsigned int linksFreeList;
    dtTileHeader* header;
    dtPoly* polys;
    float* verts;
    dtLink* links;
    dtPolyDetail* detailMeshes;
    float* detailVerts;
    unsigned short* detailTris;
    dtBVNode* bvTree;
    dtOffMeshConnection* offMeshCons;
    // Built when the tile is added, one byte per polygon (null when it could not be allocated): 1 for a
    // ground polygon whose corners and detail vertices all lie at one height (finite, not -0), so that
    // every height lookup of a point on its boundary gives that height back.
    unsigned char* flatPolys;
    unsigned char* data;
    int dataSize;
    int flags;
    dtMeshTile* next;
};

// Bit 0 of dtMeshTile::flags: the slot owns its block and frees it.
static const int DT_TILE_FREE_DATA = 1;

// A mesh's reference decoding copied out, for loops that resolve many references while the mesh does
// not change: the same answers as dtNavMesh's lookups of the same names.
struct dtPolyRefDecoder
{
    const dtMeshTile* tiles;
    unsigned int maxTiles;
    unsigned int saltShift, saltMask;
    unsigned int tileShift, tileMask;
    unsigned int polyMask;

    dtStatus getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
    {
        if (ref == 0)
            return DT_FAILURE;
        const unsigned int it = (ref >> tileShift) & tileMask;
        if (it >= maxTiles)
            return DT_FAILURE | DT_INVALID_PARAM;
        const dtMeshTile* t = &tiles[it];
        if (t->salt != ((ref >> saltShift) & saltMask) || t->header == nullptr)
            return DT_FAILURE | DT_INVALID_PARAM;
        const unsigned int ip = ref & polyMask;
        if (ip >= (unsigned int)t->header->polyCount)
            return DT_FAILURE | DT_INVALID_PARAM;
        *tile = t;
        *poly = &t->polys[ip];
        return DT_SUCCESS;
    }
    void getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
    {
        const dtMeshTile* t = &tiles[(ref >> tileShift) & tileMask];
        *tile = t;
        *poly = &t->polys[ref & polyMask];
    }
};

class dtNavMesh
{
public:
    dtNavMesh();
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    // Sets up `slotCount` empty slots; fails with DT_INVALID_PARAM when fewer than 10 salt bits remain.
    dtStatus init(const dtNavMeshParams& params, int slotCount);
    // Loads a whole stored tile set. The blob must have passed dtValidateTileSet; the size is not used.
    dtStatus initTiles(const unsigned char* data, int dataSize);
    // Adds one tile block (kept by pointer; owned with DT_TILE_FREE_DATA) and links it.
    dtStatus addTile(unsigned char* data, int dataSize, int flags, dtTileRef lastRef, dtTileRef* result);

    int getTilesAt(int x, int y, const dtMeshTile** tiles, int maxTiles) const;
    const dtMeshTile* getTileAt(int x, int y, int layer) const;
    void calcTileLoc(const float* pos, int* tx, int* ty) const;
    const dtMeshTile* getTile(int i) const { return &m_tiles[i]; }
    int getMaxTiles() const { return m_maxTiles; }
    int getTileCount() const { return m_tileCount; }
    int getLookupSize() const { return m_tileLutSize; }
    const dtNavMeshParams& getParams() const { return m_params; }
    unsigned int getSaltBits() const { return m_saltBits; }
    unsigned int getTileBits() const { return m_tileBits; }
    unsigned int getPolyBits() const { return m_polyBits; }
    dtPolyRef getPolyRefBase(const dtMeshTile* tile) const;
    dtTileRef getTileRef(const dtMeshTile* tile) const;

    // Every query resolves references, so these are inline: a reference of a stale salt, a slot past the
    // mesh or a polygon past its tile fails; the unsafe form trusts a reference taken from a link.
    dtStatus getTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
    {
        return getRefDecoder().getTileAndPolyByRef(ref, tile, poly);
    }
    void getTileAndPolyByRefUnsafe(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
    {
        getRefDecoder().getTileAndPolyByRefUnsafe(ref, tile, poly);
    }
    dtPolyRefDecoder getRefDecoder() const
    {
        return dtPolyRefDecoder{m_tiles, (unsigned int)m_maxTiles, m_saltShift, m_saltMask, m_tileShift, m_tileMask, m_polyMask};
    }
    bool isValidPolyRef(dtPolyRef ref) const
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        return dtStatusSucceed(getTileAndPolyByRef(ref, &tile, &poly));
    }
    dtStatus getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef polyRef, float* startPos, float* endPos) const;

    dtPolyRef encodePolyId(unsigned int salt, unsigned int it, unsigned int ip) const
    {
        return (salt << (m_polyBits + m_tileBits)) | (it << m_polyBits) | ip;
    }
    void decodePolyId(dtPolyRef ref, unsigned int& salt, unsigned int& it, unsigned int& ip) const
    {
        salt = decodePolyIdSalt(ref);
        it = decodePolyIdTile(ref);
        ip = decodePolyIdPoly(ref);
    }
    // A field whose shift reaches 32 bits decodes as 0 (its mask is 0).
    unsigned int decodePolyIdSalt(dtPolyRef ref) const { return (ref >> m_saltShift) & m_saltMask; }
    unsigned int decodePolyIdTile(dtPolyRef ref) const { return (ref >> m_tileShift) & m_tileMask; }
    unsigned int decodePolyIdPoly(dtPolyRef ref) const { return ref & m_polyMask; }

    // Off-mesh connection state; success or plain failure unless noted.
    dtStatus setOffMeshPolyInstanceID(dtPolyRef ref, int instanceID);
    dtStatus getOffMeshLinkInstanceIDByRef(dtPolyRef ref, int* instanceID) const; // DT_OFFMESH_NOT_BOUND when unbound
    dtStatus setOffMeshPolyCostOverride(dtPolyRef ref, float cost);
    dtStatus activateOffMeshLink(dtPolyRef ref, bool active);
    dtStatus occupyOffMeshLink(dtPolyRef ref, bool occupied);
    bool canOccupyOffMeshLink(dtPolyRef ref) const;
    dtStatus getOffMeshPoly4thVertFlags(dtPolyRef ref, unsigned short* flags) const;
    dtStatus getOffMeshPoly5thVertData(dtPolyRef ref, unsigned short* data) const;
    // Every off-mesh polygon of every tile becomes active, free, unbound and without override.
    void resetMutableState();

    // Never 0; paths recorded under another stamp are stale.
    unsigned int getChangeStamp() const { return m_changeStamp; }
    void advanceChangeStamp();
    void setChangeStampForTest(unsigned int stamp) { m_changeStamp = stamp; }

private:
    dtMeshTile* getTileByPosition(int x, int y, int layer) const;
    int getTilesAtInternal(int x, int y, dtMeshTile** tiles, int maxTiles) const;
    int getNeighbourTilesAt(int x, int y, int side, dtMeshTile** tiles, int maxTiles) const;
    dtPoly* checkedOffMeshPoly(dtPolyRef ref, dtMeshTile** tile) const;
    int offMeshConnectionIndex(const dtMeshTile* tile, dtPolyRef ref) const;

    void connectIntLinks(dtMeshTile* tile);
    void baseOffMeshLinks(dtMeshTile* tile);
    void connectExtLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    void connectExtOffMeshLinks(dtMeshTile* tile, dtMeshTile* target, int side);
    int findConnectingPolys(const float* va, const float* vb, const dtMeshTile* tile, int side, dtPolyRef* con, float* conarea,
                            int maxcon) const;
    int queryPolygonsInTile(const dtMeshTile* tile, const float* qmin, const float* qmax, dtPolyRef* polys, int maxPolys) const;
    dtPolyRef findNearestPolyInTile(const dtMeshTile* tile, const float* center, const float* extents, float* nearestPt) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, unsigned int ip, const float* pos, float* closest) const;
    void addLink(dtMeshTile* tile, dtPoly* poly, dtPolyRef target, unsigned char edge, unsigned char side, unsigned char bmin,
                 unsigned char bmax);

    dtNavMeshParams m_params;
    float m_orig[3];
    float m_tileWidth, m_tileHeight;
    int m_maxTiles;
    int m_tileLutSize;
    int m_tileLutMask;
    int m_tileCount;
    dtMeshTile** m_posLookup;
    dtMeshTile* m_nextFree;
    dtMeshTile* m_tiles;
    unsigned int m_saltBits;
    unsigned int m_tileBits;
    unsigned int m_polyBits;
    unsigned int m_saltShift, m_tileShift;
    unsigned int m_saltMask, m_tileMask, m_polyMask;
    unsigned int m_changeStamp;
};

// A zeroed mesh with change stamp 1, or null when memory is exhausted.
dtNavMesh* dtAllocNavMesh();
// Frees the mesh and every block its slots own; null is ignored.
void dtFreeNavMesh(dtNavMesh* navmesh);
