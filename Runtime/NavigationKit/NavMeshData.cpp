#include "Runtime/NavigationKit/NavMeshData.h"

#include "Runtime/NavigationKit/NavGeometry.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
uint32_t Load32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

int32_t LoadInt(const unsigned char* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t Swapped32(uint32_t v) { return __builtin_bswap32(v); }

void Swap32(unsigned char* p, int count = 1)
{
    for (int i = 0; i < count; ++i, p += 4)
    {
        const uint32_t v = Swapped32(Load32(p));
        std::memcpy(p, &v, 4);
    }
}

void Swap16(unsigned char* p, int count = 1)
{
    for (int i = 0; i < count; ++i, p += 2)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        v = __builtin_bswap16(v);
        std::memcpy(p, &v, 2);
    }
}

const int kSetHeaderWords = sizeof(dtTileSetHeader) / 4;
const int kTileHeaderWords = sizeof(dtTileHeader) / 4;

// Byte offsets of the sections of a tile block with the given header.
struct TileLayout
{
    long long verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons, end;
};

TileLayout LayoutOf(const dtTileHeader& h)
{
    TileLayout l;
    l.verts = sizeof(dtTileHeader);
    l.polys = l.verts + 12LL * h.vertCount;
    l.links = l.polys + (long long)sizeof(dtPoly) * h.polyCount;
    l.detailMeshes = l.links + (long long)sizeof(dtLink) * h.maxLinkCount;
    l.detailVerts = l.detailMeshes + (long long)sizeof(dtPolyDetail) * h.detailMeshCount;
    l.detailTris = l.detailVerts + 12LL * h.detailVertCount;
    l.bvTree = l.detailTris + 8LL * h.detailTriCount;
    l.offMeshCons = l.bvTree + (long long)sizeof(dtBVNode) * h.bvNodeCount;
    l.end = l.offMeshCons + (long long)sizeof(dtOffMeshConnection) * h.offMeshConCount;
    return l;
}


bool IsFinite(float v) { return std::isfinite(v); }
} // namespace

long long dtTileDataSize(const dtTileHeader& h)
{
    const int counts[] = {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                          h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
    for (int c : counts)
        if (c < 0)
            return -1;
    return LayoutOf(h).end;
}

bool dtNavMeshHeaderSwapEndian(unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < (int)sizeof(dtTileHeader))
        return false;
    const uint32_t magic = Load32(data);
    const uint32_t version = Load32(data + 4);
    const bool machineOrder = magic == (uint32_t)DT_NAVMESH_MAGIC && version == (uint32_t)DT_NAVMESH_VERSION;
    const bool otherOrder = Swapped32(magic) == (uint32_t)DT_NAVMESH_MAGIC && Swapped32(version) == (uint32_t)DT_NAVMESH_VERSION;
    if (!machineOrder && !otherOrder)
        return false;
    Swap32(data, kTileHeaderWords);
    return true;
}

bool dtNavMeshDataSwapEndian(unsigned char* data, int dataSize)
{
    if (data == nullptr || dataSize < (int)sizeof(dtTileHeader))
        return false;
    dtTileHeader h;
    std::memcpy(&h, data, sizeof h);
    const long long size = dtTileDataSize(h);
    if (size < 0 || size > dataSize)
        return false;
    const TileLayout l = LayoutOf(h);
    Swap32(data + l.verts, h.vertCount * 3);
    for (int i = 0; i < h.polyCount; ++i)
    {
        unsigned char* p = data + l.polys + i * (long long)sizeof(dtPoly);
        Swap16(p + offsetof(dtPoly, verts), DT_VERTS_PER_POLYGON);
        Swap16(p + offsetof(dtPoly, neis), DT_VERTS_PER_POLYGON);
        Swap32(p + offsetof(dtPoly, flags));
    }
    for (int i = 0; i < h.detailMeshCount; ++i)
    {
        unsigned char* p = data + l.detailMeshes + i * (long long)sizeof(dtPolyDetail);
        Swap32(p + offsetof(dtPolyDetail, vertBase), 2);
        Swap16(p + offsetof(dtPolyDetail, vertCount), 2);
    }
    Swap32(data + l.detailVerts, h.detailVertCount * 3);
    Swap16(data + l.detailTris, h.detailTriCount * 4);
    for (int i = 0; i < h.bvNodeCount; ++i)
    {
        unsigned char* p = data + l.bvTree + i * (long long)sizeof(dtBVNode);
        Swap16(p, 6);
        Swap32(p + offsetof(dtBVNode, i));
    }
    for (int i = 0; i < h.offMeshConCount; ++i)
    {
        unsigned char* p = data + l.offMeshCons + i * (long long)sizeof(dtOffMeshConnection);
        Swap32(p, 8);
        Swap16(p + offsetof(dtOffMeshConnection, poly));
        Swap32(p + offsetof(dtOffMeshConnection, instanceID));
    }
    return size == dataSize;
}

namespace
{
bool SetMagicAndVersionRecognised(const unsigned char* data)
{
    const uint32_t magic = Load32(data);
    const uint32_t version = Load32(data + 4);
    const bool magicOk = magic == (uint32_t)DT_NAVMESH_SET_MAGIC || Swapped32(magic) == (uint32_t)DT_NAVMESH_SET_MAGIC;
    const bool versionOk = version == (uint32_t)DT_NAVMESH_SET_VERSION || Swapped32(version) == (uint32_t)DT_NAVMESH_SET_VERSION;
    return magicOk && versionOk;
}

// Walks the records of a set. toMachine: the records are in the other byte order and are read after
// swapping; else they are read before.
bool ConvertSet(unsigned char* data, int dataSize, bool toMachine)
{
    if (data == nullptr || dataSize < (int)sizeof(dtTileSetHeader) || !SetMagicAndVersionRecognised(data))
        return false;
    if (toMachine)
        Swap32(data, kSetHeaderWords);
    const int numTiles = LoadInt(data + offsetof(dtTileSetHeader, numTiles));
    if (!toMachine)
        Swap32(data, kSetHeaderWords);
    if (numTiles < 0)
        return false;
    long long offset = sizeof(dtTileSetHeader);
    for (int i = 0; i < numTiles; ++i)
    {
        if (offset + (long long)sizeof(dtTileRecordHeader) > dataSize)
            return false;
        unsigned char* record = data + offset;
        if (toMachine)
            Swap32(record, 2);
        const int tileSize = LoadInt(record + 4);
        if (!toMachine)
            Swap32(record, 2);
        if (tileSize < 0 || offset + 8 + (long long)tileSize > dataSize)
            return false;
        unsigned char* tile = record + 8;
        if (tileSize > 0)
        {
            if (toMachine)
            {
                if (!dtNavMeshHeaderSwapEndian(tile, tileSize) || !dtNavMeshDataSwapEndian(tile, tileSize))
                    return false;
            }
            else if (!dtNavMeshDataSwapEndian(tile, tileSize) || !dtNavMeshHeaderSwapEndian(tile, tileSize))
                return false;
        }
        offset += 8 + (long long)tileSize;
    }
    return offset == dataSize;
}
} // namespace

bool dtNavMeshSetSwapEndian(unsigned char* data, int dataSize) { return ConvertSet(data, dataSize, false); }

bool dtNavMeshSetToMachineEndian(unsigned char* data, int dataSize) { return ConvertSet(data, dataSize, true); }

dtStatus dtValidateTileData(const unsigned char* data, int dataSize, const dtNavMeshParams& params)
{
    const dtStatus bad = DT_FAILURE | DT_INVALID_PARAM;
    if (data == nullptr || dataSize < (int)sizeof(dtTileHeader))
        return bad;
    dtTileHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (h.version != DT_NAVMESH_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    if (dtTileDataSize(h) != dataSize)
        return bad;
    const float reals[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bmin[0], h.bmin[1], h.bmin[2],
                           h.bmax[0], h.bmax[1], h.bmax[2], h.bvQuantFactor};
    for (float r : reals)
        if (!IsFinite(r))
            return bad;
    // Polygon indices must fit the polygon field of references.
    const unsigned int polyBits = dtIlog2(dtNextPow2((unsigned int)params.maxPolys));
    if (params.maxPolys < 0 || (unsigned long long)h.polyCount > (1ULL << polyBits))
        return bad;
    const int groundCount = h.offMeshBase;
    if (groundCount < 0 || groundCount > h.polyCount || h.offMeshConCount != h.polyCount - groundCount)
        return bad;
    if (h.detailMeshCount != groundCount)
        return bad;

    const TileLayout l = LayoutOf(h);
    long long linksNeeded = 0;
    for (int i = 0; i < h.polyCount; ++i)
    {
        dtPoly p;
        std::memcpy(&p, data + l.polys + i * (long long)sizeof(dtPoly), sizeof p);
        const bool ground = i < groundCount;
        if (ground)
        {
            if (p.getType() != DT_POLYTYPE_GROUND || p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)
                return bad;
        }
        else if (p.getType() != DT_POLYTYPE_OFFMESH_CONNECTION || p.vertCount != 2)
            return bad;
        for (int j = 0; j < p.vertCount; ++j)
        {
            if (p.verts[j] >= h.vertCount)
                return bad;
            const unsigned short nei = p.neis[j];
            if (nei & DT_EXT_LINK)
            {
                if ((nei & 0x7f00) != 0 || (nei & 0xff) > 7)
                    return bad;
                linksNeeded += 2;
            }
            else if (nei != 0 && nei - 1 >= h.polyCount)
                return bad;
        }
        if (ground)
            linksNeeded += p.vertCount;
    }

    for (int i = 0; i < h.detailMeshCount; ++i)
    {
        dtPolyDetail d;
        std::memcpy(&d, data + l.detailMeshes + i * (long long)sizeof(dtPolyDetail), sizeof d);
        if ((long long)d.vertBase + d.vertCount > h.detailVertCount || (long long)d.triBase + d.triCount > h.detailTriCount)
            return bad;
        dtPoly p;
        std::memcpy(&p, data + l.polys + i * (long long)sizeof(dtPoly), sizeof p);
        const int cornerLimit = p.vertCount + d.vertCount;
        for (int t = 0; t < d.triCount; ++t)
        {
            unsigned short tri[4];
            std::memcpy(tri, data + l.detailTris + ((long long)d.triBase + t) * 8, sizeof tri);
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= cornerLimit)
                    return bad;
        }
    }

    for (int i = 0; i < h.bvNodeCount; ++i)
    {
        dtBVNode n;
        std::memcpy(&n, data + l.bvTree + i * (long long)sizeof(dtBVNode), sizeof n);
        if (n.i >= 0)
        {
            if (n.i >= groundCount)
                return bad;
        }
        else if (n.i == INT32_MIN || (long long)i - n.i > h.bvNodeCount)
            return bad;
    }

    for (int k = 0; k < h.offMeshConCount; ++k)
    {
        dtOffMeshConnection c;
        std::memcpy(&c, data + l.offMeshCons + k * (long long)sizeof(dtOffMeshConnection), sizeof c);
        if (c.poly != groundCount + k)
            return bad;
        if (c.side != 0xff && c.side > 7)
            return bad;
        for (float r : c.pos)
            if (!IsFinite(r))
                return bad;
        if (!IsFinite(c.rad))
            return bad;
        linksNeeded += c.side == 0xff ? 4 : 2;
    }
    if (linksNeeded > h.maxLinkCount)
        return bad;
    return DT_SUCCESS;
}

dtStatus dtValidateTileSet(const unsigned char* data, int dataSize)
{
    const dtStatus bad = DT_FAILURE | DT_INVALID_PARAM;
    if (data == nullptr || dataSize < (int)sizeof(dtTileSetHeader))
        return bad;
    dtTileSetHeader header;
    std::memcpy(&header, data, sizeof header);
    if (header.magic != DT_NAVMESH_SET_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (header.version != DT_NAVMESH_SET_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    if (header.numTiles < 0 || (long long)header.numTiles * 8 > dataSize - (long long)sizeof header)
        return bad;
    const dtNavMeshParams& params = header.params;
    const float reals[] = {params.orig[0], params.orig[1], params.orig[2], params.tileWidth, params.tileHeight};
    for (float r : reals)
        if (!IsFinite(r))
            return bad;
    // The tile field of references must name every slot.
    const unsigned int tileBits = dtIlog2(dtNextPow2((unsigned int)params.maxTiles));
    if (header.numTiles > 0 && (params.maxTiles < 0 || (unsigned long long)header.numTiles > (1ULL << tileBits)))
        return bad;
    const unsigned int polyBits = dtIlog2(dtNextPow2((unsigned int)params.maxPolys));
    const unsigned int refBits = tileBits + polyBits;
    // Wider fields would leave the salt no room (the mesh would shift references by 32 or more).
    if (header.numTiles > 0 && refBits > 32)
        return bad;
    const unsigned int saltBits = refBits == 0 ? 31 : 32 - refBits;
    long long offset = sizeof header;
    for (int i = 0; i < header.numTiles; ++i)
    {
        if (offset + 8 > dataSize)
            return bad;
        dtTileRecordHeader record;
        std::memcpy(&record, data + offset, sizeof record);
        if (record.dataSize < 0 || offset + 8 + record.dataSize > dataSize)
            return bad;
        if (record.tileRef != 0 && record.dataSize != 0)
        {
            // The slot must exist, and a salt of 0 would give the tile's polygon 0 the reference 0 (none).
            const unsigned long long tileIndex = polyBits >= 32 ? 0 : ((unsigned long long)record.tileRef >> polyBits) & ((1ULL << tileBits) - 1);
            const unsigned long long salt = refBits >= 32 ? 0 : ((unsigned long long)record.tileRef >> refBits) & ((1ULL << saltBits) - 1);
            if (tileIndex >= (unsigned long long)header.numTiles || salt == 0)
                return bad;
            const dtStatus status = dtValidateTileData(data + offset + 8, record.dataSize, params);
            if (dtStatusFailed(status))
                return status;
        }
        offset += 8 + (long long)record.dataSize;
    }
    return DT_SUCCESS;
}
