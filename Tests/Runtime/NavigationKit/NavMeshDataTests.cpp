// The stored tile-set format: baked fixtures pass validation, and the byte-order conversions against the
// bytes python's struct writes in the other order.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/NavigationKit/NavMesh.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"

namespace
{
const char kEmptySet[] = R"({"params": {"orig": [1, 2, 3], "tileWidth": 10, "tileHeight": 10, "maxTiles": 4, "maxPolys": 8}, "tiles": []})";

// The offset of the first tile block of a set and its size.
std::pair<size_t, int> FirstTile(const std::vector<uint8_t>& set)
{
    int size;
    std::memcpy(&size, set.data() + 44, 4);
    return {48, size};
}

TEST(NavMeshData, BakedFixturesPassValidationAndLoad)
{
    for (const std::string& description : {LinkedFixtureDescription(), GridFixtureDescription(3, 2, 3, true)})
    {
        const std::vector<uint8_t> set = BakeTileSet(description);
        ASSERT_FALSE(set.empty());
        EXPECT_EQ(dtValidateTileSet(set.data(), (int)set.size()), DT_SUCCESS);
        dtNavMesh* mesh = LoadTileSet(set);
        ASSERT_NE(mesh, nullptr);
        dtFreeNavMesh(mesh);
    }
}

TEST(NavMeshData, SetConversionMatchesTheOtherByteOrderBothWays)
{
    // An empty record in the middle is skipped but converted in place.
    std::string description = LinkedFixtureDescription();
    description.insert(description.find("\"tiles\": [") + 10, R"({"x": 9, "y": 9, "empty": true, "verts": [], "polys": []}, )");
    for (const std::string& d : {description, std::string(kEmptySet), GridFixtureDescription(2, 2, 2, false)})
    {
        const std::vector<uint8_t> little = BakeTileSet(d);
        const std::vector<uint8_t> big = BakeTileSet(d, true);
        ASSERT_EQ(little.size(), big.size());
        ASSERT_FALSE(little.empty());

        std::vector<uint8_t> converted = little;
        EXPECT_TRUE(dtNavMeshSetSwapEndian(converted.data(), (int)converted.size()));
        EXPECT_EQ(converted, big);

        converted = big;
        EXPECT_TRUE(dtNavMeshSetToMachineEndian(converted.data(), (int)converted.size()));
        EXPECT_EQ(converted, little);
        EXPECT_EQ(dtValidateTileSet(converted.data(), (int)converted.size()), DT_SUCCESS);
    }
}

TEST(NavMeshData, EmptySetIsFortyBytes)
{
    std::vector<uint8_t> set = BakeTileSet(kEmptySet);
    ASSERT_EQ(set.size(), 40U);
    const uint8_t magic[] = {0x54, 0x45, 0x53, 0x4D};
    EXPECT_EQ(std::memcmp(set.data(), magic, 4), 0);
    std::vector<uint8_t> longer = set;
    longer.resize(44);
    EXPECT_FALSE(dtNavMeshSetSwapEndian(longer.data(), 44));
    EXPECT_TRUE(dtNavMeshSetSwapEndian(set.data(), 40));
}

TEST(NavMeshData, SizeMismatchIsReportedAfterConverting)
{
    const std::vector<uint8_t> little = BakeTileSet(GridFixtureDescription(1, 1, 2, true));
    const std::vector<uint8_t> big = BakeTileSet(GridFixtureDescription(1, 1, 2, true), true);
    const auto [offset, size] = FirstTile(little);

    // A block handed over with 4 bytes more than its counts describe: sections converted, false.
    std::vector<uint8_t> tile(little.begin() + offset, little.begin() + offset + size);
    tile.resize(size + 4);
    EXPECT_FALSE(dtNavMeshDataSwapEndian(tile.data(), size + 4));
    EXPECT_EQ(std::memcmp(tile.data() + 104, big.data() + offset + 104, size - 104), 0);
    // One byte short: nothing converted.
    std::vector<uint8_t> shortTile(little.begin() + offset, little.begin() + offset + size);
    EXPECT_FALSE(dtNavMeshDataSwapEndian(shortTile.data(), size - 1));
    EXPECT_EQ(std::memcmp(shortTile.data(), little.data() + offset, size), 0);

    // The header converts on its own, both ways, and refuses anything else.
    EXPECT_TRUE(dtNavMeshHeaderSwapEndian(tile.data(), size));
    EXPECT_EQ(std::memcmp(tile.data(), big.data() + offset, 104), 0);
    EXPECT_TRUE(dtNavMeshHeaderSwapEndian(tile.data(), size));
    tile[4] = 12;
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(tile.data(), size));

    // A set with a trailing byte converts but reports the mismatch; the other order with one is refused
    // after conversion and then fails validation as a set of this order would.
    std::vector<uint8_t> set = little;
    set.push_back(0);
    EXPECT_FALSE(dtNavMeshSetSwapEndian(set.data(), (int)set.size()));
    std::vector<uint8_t> other = big;
    other.resize(other.size() - 1);
    EXPECT_FALSE(dtNavMeshSetToMachineEndian(other.data(), (int)other.size()));
}

TEST(NavMeshData, TileWithoutTreeKeepsOffMeshConnectionsAfterTriangles)
{
    std::string description = GridFixtureDescription(1, 1, 2, true);
    description.insert(description.find("\"x\": 0"), "\"tree\": false, ");
    const std::vector<uint8_t> set = BakeTileSet(description);
    dtNavMesh* mesh = LoadTileSet(set);
    ASSERT_NE(mesh, nullptr);
    const dtMeshTile* tile = mesh->getTile(0);
    ASSERT_NE(tile->header, nullptr);
    EXPECT_EQ(tile->header->bvNodeCount, 0);
    EXPECT_EQ(tile->bvTree, nullptr);
    EXPECT_EQ((const unsigned char*)tile->offMeshCons, (const unsigned char*)(tile->detailTris + 4 * tile->header->detailTriCount));
    EXPECT_EQ(tile->offMeshCons[0].pos[3], 11.0f);
    // The start still lands without a tree.
    EXPECT_NE(tile->polys[tile->header->offMeshBase].firstLink, DT_NULL_LINK);
    dtFreeNavMesh(mesh);
}

TEST(NavMeshData, ValidationRefusesBrokenInvariants)
{
    const std::vector<uint8_t> good = BakeTileSet(GridFixtureDescription(1, 1, 2, true));
    const auto [offset, size] = FirstTile(good);
    auto at = [&, offset = offset](size_t tileOffset) { return offset + tileOffset; };
    const size_t polys = 104 + 12 * 11;             // 9 grid corners and 2 off-mesh ends
    const size_t links = polys + 36 * 5;
    const int linkCount = 4 * 4 + 2 * 8 + 2;          // edges, portals, the start
    const size_t detail = links + 12 * linkCount;
    const size_t tris = detail + 12 * 4 + 0;
    const size_t tree = tris + 8 * 8;
    const size_t cons = tree + 16 * 8;
    struct Case
    {
        const char* what;
        size_t where;
        int value;
        int width;
        dtStatus status;
    };
    const Case cases[] = {
        {"set magic", 0, 0x4D534555, 4, DT_FAILURE | DT_WRONG_MAGIC},
        {"set version", 4, 2, 4, DT_FAILURE | DT_WRONG_VERSION},
        {"tile count beyond the blob", 8, 1000, 4, DT_FAILURE | DT_INVALID_PARAM},
        {"reference with salt 0", 40, 1, 4, DT_FAILURE | DT_INVALID_PARAM},
        {"record size beyond the blob", 44, size + 1, 4, DT_FAILURE | DT_INVALID_PARAM},
        {"tile magic", at(0), 0, 4, DT_FAILURE | DT_WRONG_MAGIC},
        {"tile version", at(4), 12, 4, DT_FAILURE | DT_WRONG_VERSION},
        {"vertex count", at(28), 12, 4, DT_FAILURE | DT_INVALID_PARAM},
        {"link room", at(32), linkCount - 1, 4, DT_FAILURE | DT_INVALID_PARAM},
        {"vertex index", at(polys + 4), 11, 2, DT_FAILURE | DT_INVALID_PARAM},
        {"neighbour index", at(polys + 16), 6, 2, DT_FAILURE | DT_INVALID_PARAM},
        {"portal direction", at(polys + 16), 0x8008, 2, DT_FAILURE | DT_INVALID_PARAM},
        {"ground corner count", at(polys + 32), 7, 1, DT_FAILURE | DT_INVALID_PARAM},
        {"detail triangle range", at(detail + 4), 7, 4, DT_FAILURE | DT_INVALID_PARAM},
        {"detail corner", at(tris), 4, 2, DT_FAILURE | DT_INVALID_PARAM},
        {"tree leaf", at(tree + 12), 4, 4, DT_FAILURE | DT_INVALID_PARAM},
        {"tree escape", at(tree + 12), -9, 4, DT_FAILURE | DT_INVALID_PARAM},
        {"off-mesh polygon", at(cons + 32), 3, 2, DT_FAILURE | DT_INVALID_PARAM},
        {"off-mesh side", at(cons + 35), 8, 1, DT_FAILURE | DT_INVALID_PARAM},
        {"off-mesh base", at(56), 3, 4, DT_FAILURE | DT_INVALID_PARAM},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> set = good;
        std::memcpy(set.data() + c.where, &c.value, c.width);
        EXPECT_EQ(dtValidateTileSet(set.data(), (int)set.size()), c.status) << c.what;
    }
    EXPECT_EQ(dtValidateTileSet(good.data(), (int)good.size()), DT_SUCCESS);
}
} // namespace
