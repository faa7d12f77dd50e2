// Tiles and links of the run-time mesh: slot lookup, reference fields, adding tiles, the links built
// across edges, tile borders, layers and off-mesh connections against the adjacency nav_adjacency.py
// computes from the same description, and the off-mesh state words with the change stamp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "Runtime/NavigationKit/NavAlloc.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
dtNavMeshParams Params(int maxTiles, int maxPolys)
{
    dtNavMeshParams p = {};
    p.tileWidth = 10;
    p.tileHeight = 10;
    p.maxTiles = maxTiles;
    p.maxPolys = maxPolys;
    return p;
}

struct MeshDeleter
{
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
typedef std::unique_ptr<dtNavMesh, MeshDeleter> MeshPtr;

TEST(NavMeshTiles, LookupSizeAndSaltBits)
{
    struct Case
    {
        int slots, lookup;
    };
    const Case cases[] = {{1, 1}, {7, 1}, {8, 2}, {11, 2}, {12, 4}, {19, 4}, {20, 8}};
    for (const Case& c : cases)
    {
        MeshPtr mesh(dtAllocNavMesh());
        EXPECT_EQ(mesh->init(Params(c.slots, 16), c.slots), DT_SUCCESS);
        EXPECT_EQ(mesh->getLookupSize(), c.lookup) << c.slots;
        EXPECT_EQ(mesh->getChangeStamp(), 1U);
    }
    MeshPtr narrow(dtAllocNavMesh());
    EXPECT_EQ(narrow->init(Params(1 << 11, 1 << 12), 4), 0x80000008U);
    MeshPtr enough(dtAllocNavMesh());
    EXPECT_EQ(enough->init(Params(1 << 10, 1 << 12), 4), DT_SUCCESS);
    EXPECT_EQ(enough->getSaltBits(), 10U);
    EXPECT_EQ(enough->getTileBits(), 10U);
    EXPECT_EQ(enough->getPolyBits(), 12U);
    MeshPtr none(dtAllocNavMesh());
    EXPECT_EQ(none->init(Params(0, 0), 1), DT_SUCCESS);
    EXPECT_EQ(none->getSaltBits(), 31U);
}

// The first tile block of a baked set, as a copy the mesh does not own.
std::vector<uint8_t> TileBlock(const std::vector<uint8_t>& set, size_t record = 0)
{
    size_t offset = 40;
    for (;;)
    {
        int size;
        std::memcpy(&size, set.data() + offset + 4, 4);
        if (record-- == 0)
            return std::vector<uint8_t>(set.begin() + offset + 8, set.begin() + offset + 8 + size);
        offset += 8 + size;
    }
}

TEST(NavMeshTiles, AddingTilesChecksCellAndSlot)
{
    const std::vector<uint8_t> set = BakeTileSet(GridFixtureDescription(2, 1, 2, false));
    std::vector<uint8_t> first = TileBlock(set, 0), again = first, second = TileBlock(set, 1);
    MeshPtr mesh(dtAllocNavMesh());
    ASSERT_EQ(mesh->init(Params(2, 8), 2), DT_SUCCESS);
    dtTileRef ref = 0;
    ASSERT_EQ(mesh->addTile(first.data(), (int)first.size(), 0, 0, &ref), DT_SUCCESS);
    EXPECT_EQ(ref, mesh->encodePolyId(1, 0, 0));
    // The same cell and layer again: plain failure, nothing changed.
    EXPECT_EQ(mesh->addTile(again.data(), (int)again.size(), 0, 0, nullptr), DT_FAILURE);
    EXPECT_EQ(mesh->getTileCount(), 1);
    // A last reference naming the used slot 0.
    EXPECT_EQ(mesh->addTile(second.data(), (int)second.size(), 0, mesh->encodePolyId(3, 0, 0), nullptr), DT_FAILURE | DT_OUT_OF_MEMORY);
    // A last reference naming free slot 1 takes its salt.
    ASSERT_EQ(mesh->addTile(second.data(), (int)second.size(), 0, mesh->encodePolyId(5, 1, 0), &ref), DT_SUCCESS);
    EXPECT_EQ(mesh->decodePolyIdSalt(ref), 5U);
    EXPECT_EQ(mesh->getTileCount(), 2);
    const dtMeshTile* tiles[4];
    EXPECT_EQ(mesh->getTilesAt(1, 0, tiles, 4), 1);
    EXPECT_EQ(tiles[0], mesh->getTile(1));
    EXPECT_EQ(mesh->getTileAt(1, 0, 1), nullptr);

    // References: stale salt, unused slot, polygon beyond the tile, none.
    const dtMeshTile* tile;
    const dtPoly* poly;
    EXPECT_EQ(mesh->getTileAndPolyByRef(mesh->encodePolyId(5, 1, 3), &tile, &poly), DT_SUCCESS);
    EXPECT_EQ(mesh->getTileAndPolyByRef(mesh->encodePolyId(1, 1, 3), &tile, &poly), DT_FAILURE | DT_INVALID_PARAM);
    EXPECT_EQ(mesh->getTileAndPolyByRef(mesh->encodePolyId(5, 1, 4), &tile, &poly), DT_FAILURE | DT_INVALID_PARAM);
    EXPECT_EQ(mesh->getTileAndPolyByRef(0, &tile, &poly), DT_FAILURE);
    EXPECT_FALSE(mesh->isValidPolyRef(mesh->encodePolyId(5, 1, 4)));

    int tx, ty;
    const float pos[] = {-0.5f, 0, 19.9f};
    mesh->calcTileLoc(pos, &tx, &ty);
    EXPECT_EQ(tx, -1);
    EXPECT_EQ(ty, 1);
}

TEST(NavMeshTiles, LookupChainsHoldEveryTileOfTheirCells)
{
    // 4 x 4 tiles in 16 slots share 4 chains; every cell is still found, and a second layer with it.
    std::string description = GridFixtureDescription(4, 4, 1, false);
    const std::vector<uint8_t> set = BakeTileSet(description);
    MeshPtr mesh(LoadTileSet(set));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getLookupSize(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const dtMeshTile* tiles[2];
            ASSERT_EQ(mesh->getTilesAt(x, y, tiles, 2), 1) << x << " " << y;
            EXPECT_EQ(tiles[0]->header->x, x);
            EXPECT_EQ(mesh->getTileAt(x, y, 0), tiles[0]);
        }
}

std::string TileName(const dtMeshTile* t)
{
    char text[40];
    std::snprintf(text, sizeof text, "%d,%d,%d", t->header->x, t->header->y, t->header->layer);
    return text;
}

std::vector<std::string> MeshLinks(const dtNavMesh& mesh)
{
    std::vector<std::string> lines;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile->header == nullptr)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
        {
            const dtPoly& poly = tile->polys[p];
            for (unsigned int l = poly.firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
            {
                const dtLink& link = tile->links[l];
                const dtMeshTile* target;
                const dtPoly* targetPoly;
                EXPECT_EQ(mesh.getTileAndPolyByRef(link.ref, &target, &targetPoly), DT_SUCCESS);
                const int tp = (int)(targetPoly - target->polys);
                char text[160];
                if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                {
                    const float* v = &tile->verts[poly.verts[link.edge] * 3];
                    std::snprintf(text, sizeof text, "o %s %d %d %d %s %d %.2f %.2f %.2f", TileName(tile).c_str(),
                                  p - tile->header->offMeshBase, link.edge, link.side, TileName(target).c_str(), tp, v[0], v[1], v[2]);
                }
                else if (targetPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                    std::snprintf(text, sizeof text, "b %s %d %d %s %d", TileName(tile).c_str(), p, link.side, TileName(target).c_str(),
                                  tp - target->header->offMeshBase);
                else
                    std::snprintf(text, sizeof text, "g %s %d %d %d %s %d", TileName(tile).c_str(), p, link.edge, link.side,
                                  TileName(target).c_str(), tp);
                lines.push_back(text);
            }
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(NavMeshTiles, LinksMatchTheFixtureAdjacency)
{
    for (const std::string& description : {LinkedFixtureDescription(), GridFixtureDescription(3, 3, 2, true)})
    {
        const std::vector<uint8_t> set = BakeTileSet(description);
        MeshPtr mesh(LoadTileSet(set));
        ASSERT_NE(mesh, nullptr);
        PythonScriptRun run;
        ASSERT_TRUE(run.Run(std::string(NERIN_NAV_TEST_SCRIPTS) + "/nav_adjacency.py", "",
                            std::vector<uint8_t>(description.begin(), description.end())));
        std::vector<std::string> expected = run.ReadLines("stdout");
        if (expected.empty())
        {
            std::istringstream lines(run.OutputText());
            for (std::string line; std::getline(lines, line);)
                expected.push_back(line);
        }
        ASSERT_GT(expected.size(), 20U);
        EXPECT_EQ(MeshLinks(*mesh), expected);
    }
}

TEST(NavMeshTiles, PortalLimitsAndLayerLinks)
{
    const std::vector<uint8_t> set = BakeTileSet(LinkedFixtureDescription());
    MeshPtr mesh(LoadTileSet(set));
    ASSERT_NE(mesh, nullptr);
    // Polygon 1 of tile (0, 0) (x 5..10, z 0..5) links over its x = 10 edge into (1, 0) and into layer 1
    // of its own cell, each over the whole edge.
    const dtMeshTile* tile = mesh->getTileAt(0, 0, 0);
    ASSERT_NE(tile, nullptr);
    int portals = 0;
    for (unsigned int l = tile->polys[1].firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
    {
        const dtLink& link = tile->links[l];
        if (link.side != 0)
            continue;
        ++portals;
        EXPECT_EQ(link.bmin, 0);
        EXPECT_EQ(link.bmax, 255);
    }
    EXPECT_EQ(portals, 2);
    // Internal links come in ascending edge order.
    int lastEdge = -1;
    for (unsigned int l = tile->polys[0].firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
        if (tile->links[l].side == 0xff && tile->links[l].edge != 0xff)
        {
            EXPECT_GT(tile->links[l].edge, lastEdge);
            lastEdge = tile->links[l].edge;
        }
}

TEST(NavMeshTiles, OffMeshStateAndChangeStamp)
{
    const std::vector<uint8_t> set = BakeTileSet(LinkedFixtureDescription());
    MeshPtr mesh(LoadTileSet(set));
    ASSERT_NE(mesh, nullptr);
    const dtMeshTile* tile = mesh->getTileAt(0, 0, 0);
    const dtPolyRef base = mesh->getPolyRefBase(tile);
    const dtPolyRef link = base | (dtPolyRef)tile->header->offMeshBase;
    const dtPolyRef ground = base | 0;
    unsigned short word = 0, type = 0;
    ASSERT_EQ(mesh->getOffMeshPoly4thVertFlags(link, &word), DT_SUCCESS);
    EXPECT_EQ(word, DT_OFFMESH_ACTIVE);
    EXPECT_EQ(mesh->getOffMeshPoly5thVertData(link, &type), DT_SUCCESS);
    EXPECT_EQ(type, 7);

    const unsigned int stamp = mesh->getChangeStamp();
    EXPECT_EQ(mesh->activateOffMeshLink(link, true), DT_FAILURE);
    EXPECT_EQ(mesh->getChangeStamp(), stamp);
    EXPECT_EQ(mesh->activateOffMeshLink(link, false), DT_SUCCESS);
    EXPECT_EQ(mesh->getChangeStamp(), stamp + 1);
    EXPECT_FALSE(mesh->canOccupyOffMeshLink(link));
    EXPECT_EQ(mesh->activateOffMeshLink(link, true), DT_SUCCESS);
    EXPECT_TRUE(mesh->canOccupyOffMeshLink(link));
    EXPECT_EQ(mesh->occupyOffMeshLink(link, true), DT_SUCCESS);
    EXPECT_FALSE(mesh->canOccupyOffMeshLink(link));
    EXPECT_EQ(mesh->getChangeStamp(), stamp + 2);
    EXPECT_EQ(mesh->occupyOffMeshLink(ground, true), DT_FAILURE);

    EXPECT_EQ(mesh->setOffMeshPolyCostOverride(link, 0), DT_SUCCESS);
    mesh->getOffMeshPoly4thVertFlags(link, &word);
    EXPECT_TRUE(word & DT_OFFMESH_COST_OVERRIDE);
    EXPECT_EQ(tile->offMeshCons[0].costOverride, 0.0f);
    EXPECT_EQ(mesh->setOffMeshPolyCostOverride(link, -5), DT_SUCCESS);
    mesh->getOffMeshPoly4thVertFlags(link, &word);
    EXPECT_FALSE(word & DT_OFFMESH_COST_OVERRIDE);
    EXPECT_EQ(tile->offMeshCons[0].costOverride, -1.0f);
    EXPECT_EQ(mesh->getChangeStamp(), stamp + 4);

    int id = 0;
    EXPECT_EQ(mesh->getOffMeshLinkInstanceIDByRef(link, &id), 0x80000080U);
    EXPECT_EQ(mesh->setOffMeshPolyInstanceID(link, 1234), DT_SUCCESS);
    EXPECT_EQ(mesh->getOffMeshLinkInstanceIDByRef(link, &id), DT_SUCCESS);
    EXPECT_EQ(id, 1234);
    EXPECT_EQ(mesh->setOffMeshPolyInstanceID(ground, 1), DT_FAILURE);
    EXPECT_EQ(mesh->activateOffMeshLink(link + 100, false), DT_FAILURE);

    mesh->resetMutableState();
    mesh->getOffMeshPoly4thVertFlags(link, &word);
    EXPECT_EQ(word, DT_OFFMESH_ACTIVE);
    EXPECT_EQ(tile->offMeshCons[0].instanceID, 1234);

    // Travel order: from the start unless coming from the end's side.
    float start[3], end[3];
    const dtPolyRef startGround = base | 0;
    EXPECT_EQ(mesh->getOffMeshConnectionPolyEndPoints(startGround, link, start, end), DT_SUCCESS);
    EXPECT_FLOAT_EQ(start[0], 2.5f);
    EXPECT_FLOAT_EQ(end[0], 12.5f);
    EXPECT_FLOAT_EQ(start[1], 0.0f); // snapped onto the ground
    EXPECT_EQ(mesh->getOffMeshConnectionPolyEndPoints(0, link, start, end), DT_SUCCESS);
    EXPECT_FLOAT_EQ(start[0], 12.5f);
    EXPECT_EQ(mesh->getOffMeshConnectionPolyEndPoints(0, ground, start, end), DT_FAILURE);

    mesh->setChangeStampForTest(0xFFFFFFFFu);
    mesh->advanceChangeStamp();
    EXPECT_EQ(mesh->getChangeStamp(), 1U);
}

TEST(NavMeshTiles, ZeroSlotSetLoadsNoTiles)
{
    const std::vector<uint8_t> set =
        BakeTileSet(R"({"params": {"orig": [0, 0, 0], "tileWidth": 1, "tileHeight": 1, "maxTiles": 1, "maxPolys": 1}, "tiles": []})");
    MeshPtr mesh(LoadTileSet(set));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getTileCount(), 0);
    EXPECT_EQ(mesh->getMaxTiles(), 0);
}
} // namespace
