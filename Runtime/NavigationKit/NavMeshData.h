#pragma once
// The stored navigation mesh: a tile set (a 40-byte header, then one record per tile) whose tile blocks
// hold a header and their sections back to back, without padding, in the byte order of the machine that
// reads them. The structures below are those records byte for byte; the mesh (NavMesh.h) points into the
// tile blocks and works on them in place.
//
// Stored data is hostile until dtValidateTileSet accepted it: the byte-order routines bound every access
// by the size they are given, and the validator checks every size, count, offset and index the mesh
// relies on.

#include <cstddef>

#include "Runtime/NavigationKit/NavStatus.h"

typedef unsigned int dtPolyRef;
typedef unsigned int dtTileRef;

static const int DT_VERTS_PER_POLYGON = 6;
static const int DT_NAVMESH_MAGIC = 'D' << 24 | 'N' << 16 | 'A' << 8 | 'V';
static const int DT_NAVMESH_VERSION = 13;
static const int DT_NAVMESH_SET_MAGIC = 'M' << 24 | 'S' << 16 | 'E' << 8 | 'T';
static const int DT_NAVMESH_SET_VERSION = 1;

static const unsigned short DT_EXT_LINK = 0x8000;
static const unsigned int DT_NULL_LINK = 0xffffffff;
static const unsigned char DT_OFFMESH_CON_BIDIR = 1;

// Bits of an off-mesh polygon's link state word (its vertex slot 4).
static const unsigned short DT_OFFMESH_ACTIVE = 1;
static const unsigned short DT_OFFMESH_OCCUPIED = 2;
static const unsigned short DT_OFFMESH_BOUND = 4;
static const unsigned short DT_OFFMESH_COST_OVERRIDE = 8;

enum dtPolyTypes
{
    DT_POLYTYPE_GROUND = 0,
    DT_POLYTYPE_OFFMESH_CONNECTION = 1
};

// Bit 0 of a tile header's flags: the detail triangles give the surface's exact heights.
static const int DT_TILE_HEIGHT_MESH = 1;

struct dtNavMeshParams
{
    float orig[3];
    float tileWidth;
    float tileHeight;
    int maxTiles;
    int maxPolys;
};

struct dtTileSetHeader
{
    int magic;
    int version;
    int numTiles;
    dtNavMeshParams params;
};

struct dtTileRecordHeader
{
    dtTileRef tileRef;
    int dataSize;
};

struct dtTileHeader
{
    int magic;
    int version;
    int x;
    int y;
    int layer;
    unsigned int userId;
    int polyCount;
    int vertCount;
    int maxLinkCount;
    int detailMeshCount;
    int detailVertCount;
    int detailTriCount;
    int bvNodeCount;
    int offMeshConCount;
    int offMeshBase;
    int flags;
    float walkableHeight;
    float walkableRadius;
    float walkableClimb;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

struct dtPoly
{
    unsigned int firstLink;
    unsigned short verts[DT_VERTS_PER_POLYGON];
    unsigned short neis[DT_VERTS_PER_POLYGON];
    unsigned int flags;
    unsigned char vertCount;
    unsigned char areaAndtype;
    unsigned char unused[2];

    void setArea(unsigned char a) { areaAndtype = (areaAndtype & 0xc0) | (a & 0x3f); }
    void setType(unsigned char t) { areaAndtype = (areaAndtype & 0x3f) | (t << 6); }
    unsigned char getArea() const { return areaAndtype & 0x3f; }
    unsigned char getType() const { return areaAndtype >> 6; }
};

struct dtLink
{
    dtPolyRef ref;
    unsigned int next;
    unsigned char edge;
    unsigned char side;
    unsigned char bmin;
    unsigned char bmax;
};

struct dtPolyDetail
{
    unsigned int vertBase;
    unsigned int triBase;
    unsigned short vertCount;
    unsigned short triCount;
};

struct dtBVNode
{
    unsigned short bmin[3];
    unsigned short bmax[3];
    int i;
};

struct dtOffMeshConnection
{
    float pos[6];
    float rad;
    float costOverride;
    unsigned short poly;
    unsigned char flags;
    unsigned char side;
    int instanceID;
};

static_assert(sizeof(dtNavMeshParams) == 28);
static_assert(sizeof(dtTileSetHeader) == 40);
static_assert(sizeof(dtTileRecordHeader) == 8);
static_assert(sizeof(dtTileHeader) == 104);
static_assert(sizeof(dtPoly) == 36);
static_assert(sizeof(dtLink) == 12);
static_assert(sizeof(dtPolyDetail) == 12);
static_assert(sizeof(dtBVNode) == 16);
static_assert(sizeof(dtOffMeshConnection) == 40);

// The size of the tile block the header's counts describe, or -1 when a count is negative; computed
// without overflow.
long long dtTileDataSize(const dtTileHeader& header);

// Converts a 104-byte tile header in place, from either byte order into the other; false without a change
// when the magic and version are neither both in the machine's order nor both in the other one.
bool dtNavMeshHeaderSwapEndian(unsigned char* data, int dataSize);
// Converts the sections of a tile block in place, reading the counts from its header, which must be in
// the machine's order. False when the block the counts describe is larger than dataSize (nothing is
// converted then) or smaller (the sections are converted first).
bool dtNavMeshDataSwapEndian(unsigned char* data, int dataSize);
// Converts a whole tile set from the machine's byte order into the other one; true when the walk over
// the records ended exactly at dataSize. Stops with false at the first record that does not fit.
bool dtNavMeshSetSwapEndian(unsigned char* data, int dataSize);
// The reverse: converts a tile set stored in the other byte order into the machine's order (counts read
// after swapping, each tile's header before its sections). False when it is not such a set or a record
// does not fit; what was converted by then stays converted.
bool dtNavMeshSetToMachineEndian(unsigned char* data, int dataSize);

// Checks a whole tile set in the machine's byte order before any of it is loaded: the header and every
// record inside the blob, each tile's sections summing to its data size, vertex, neighbour, detail and
// tree indices, link room, off-mesh polygons and sides, and reference fields wide enough for the tiles
// and polygons. Success, or failure with a detail (wrong magic, wrong version, invalid parameter).
dtStatus dtValidateTileSet(const unsigned char* data, int dataSize);
// The same checks for one tile block against the set's parameters.
dtStatus dtValidateTileData(const unsigned char* data, int dataSize, const dtNavMeshParams& params);
