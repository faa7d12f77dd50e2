// The navigation mesh asset and the scene settings: stored layouts against hand-made bytes, the run-time
// mesh built (or refused with one error) from baked tile sets of either byte order, the query extents,
// and the hand-over to the navigation manager.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/NavigationModule.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavMesh/NavigationTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kNavigationModule}));

const char kFailed[] = "Creating NavMesh failed";

class NavMeshAssetTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        manager.Initialize(nullptr, nullptr, 0);
        DestroyNavObjects(made);
        SetIsWorldPlaying(false);
    }
    NavMesh& Asset(const std::vector<uint8_t>& set)
    {
        NavMesh& asset = MakeNavObject<NavMesh>(made);
        asset.SetMeshData(set.data(), set.size());
        return asset;
    }
    // "Nav", then the mesh data and one heightmap, by hand, in the given byte order.
    static std::vector<uint8_t> AssetBytes(const std::vector<uint8_t>& meshData, bool big)
    {
        ByteTable t;
        t.big = big;
        t.At(0, 3, 4).At(4, 'N', 1).At(5, 'a', 1).At(6, 'v', 1).Size(8);
        t.At(8, meshData.size(), 4);
        for (size_t i = 0; i < meshData.size(); ++i)
            t.At(12 + i, meshData[i], 1);
        size_t at = (12 + meshData.size() + 3) & ~size_t(3);
        t.Size(at);
        t.At(at, 1, 4).F32(at + 4, 1.5F).F32(at + 8, -2.0F).F32(at + 12, 3.0F).At(at + 16, 0, 4).At(at + 20, 0, 4);
        return t.out;
    }

    NavMeshManager& manager = GetNavMeshManager();
    std::vector<int> made;
};
} // namespace

TEST_F(NavMeshAssetTest, StoredLayoutReadsAndWritesBothByteOrders)
{
    const std::vector<uint8_t> little = BakeTileSet(GridFixtureDescription(2, 1, 2, true));
    const std::vector<uint8_t> big = BakeTileSet(GridFixtureDescription(2, 1, 2, true), true);
    ASSERT_FALSE(little.empty());
    NavMesh& asset = MakeNavObject<NavMesh>(made);
    ASSERT_TRUE(ReadAllObjectBytes(asset, AssetBytes(little, false), false));
    EXPECT_STREQ(asset.GetName(), "Nav");
    ASSERT_EQ(asset.GetHeightmaps().size(), 1U);
    EXPECT_FLOAT_EQ(asset.GetHeightmaps()[0].position.y, -2.0F);
    EXPECT_EQ(WriteObjectBytes(asset), AssetBytes(little, false));

    // The other byte order: the stored set is brought into the machine's order, and written back as it was.
    NavMesh& swapped = MakeNavObject<NavMesh>(made);
    ASSERT_TRUE(ReadAllObjectBytes(swapped, AssetBytes(big, true), true));
    EXPECT_EQ(std::vector<uint8_t>(swapped.GetMeshData().begin(), swapped.GetMeshData().end()), little);
    EXPECT_FLOAT_EQ(swapped.GetHeightmaps()[0].position.x, 1.5F);
    swapped.AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(swapped.GetInternalNavMesh(), nullptr);
    EXPECT_EQ(swapped.GetInternalNavMesh()->getTileCount(), 2);
}

TEST_F(NavMeshAssetTest, OtherByteOrderThatDoesNotConvertLogsBothErrors)
{
    std::vector<uint8_t> big = BakeTileSet(GridFixtureDescription(1, 1, 2, false), true);
    big.resize(big.size() - 8);
    NavMesh& asset = MakeNavObject<NavMesh>(made);
    LogCapture log;
    ASSERT_TRUE(ReadAllObjectBytes(asset, AssetBytes(big, true), true));
    asset.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(log.Count("!dtNavMeshSetSwapEndian (&data[0], data.size ())"), 1);
    EXPECT_EQ(log.Count(kFailed), 1);
    EXPECT_EQ(asset.GetInternalNavMesh(), nullptr);
}

TEST_F(NavMeshAssetTest, BuildsTheRunTimeMeshOrRefusesWithOneError)
{
    {
        LogCapture log;
        NavMesh& empty = Asset({});
        empty.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(empty.GetInternalNavMesh(), nullptr);
        EXPECT_TRUE(log.Messages().empty());
    }
    {
        std::vector<uint8_t> set = BakeTileSet(GridFixtureDescription(1, 1, 2, false));
        set[0] ^= 1;
        LogCapture log;
        NavMesh& wrongMagic = Asset(set);
        wrongMagic.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(wrongMagic.GetInternalNavMesh(), nullptr);
        EXPECT_EQ(wrongMagic.GetInternalNavMeshQuery(), nullptr);
        EXPECT_EQ(log.Count(kFailed), 1);
        EXPECT_EQ(log.Messages().size(), 1U);
    }
    {
        // A tile whose link room is too small: linking would write past the block.
        std::vector<uint8_t> set = BakeTileSet(GridFixtureDescription(1, 1, 2, false));
        const int fewer = 3;
        std::memcpy(set.data() + 48 + 32, &fewer, 4);
        LogCapture log;
        NavMesh& broken = Asset(set);
        broken.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(broken.GetInternalNavMesh(), nullptr);
        EXPECT_EQ(log.Count(kFailed), 1);
    }
    {
        NavMesh& none = Asset(BakeTileSet(
            R"({"params": {"orig": [0, 0, 0], "tileWidth": 1, "tileHeight": 1, "maxTiles": 1, "maxPolys": 1}, "tiles": []})"));
        none.AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_NE(none.GetInternalNavMesh(), nullptr);
        EXPECT_EQ(none.GetInternalNavMesh()->getTileCount(), 0);
        EXPECT_EQ(none.GetQueryExtents(), Vector3f(1.0F, 1.0F, 1.0F));
    }
    NavMesh& grid = Asset(BakeTileSet(GridFixtureDescription(2, 2, 2, true)));
    grid.AwakeFromLoad(kDidLoadFromDisk);
    dtNavMesh* first = grid.GetInternalNavMesh();
    ASSERT_NE(first, nullptr);
    // The asset's query object: 2048 search nodes over its own mesh.
    ASSERT_NE(grid.GetInternalNavMeshQuery(), nullptr);
    EXPECT_EQ(grid.GetInternalNavMeshQuery()->getAttachedNavMesh(), first);
    EXPECT_EQ(grid.GetInternalNavMeshQuery()->getNodePool()->getMaxNodes(), 2048);
    EXPECT_EQ(grid.GetQueryExtents(), Vector3f(0.5F, 2.0F, 0.5F));
    // Every awake rebuilds, dropping the manager's hold on the old mesh first.
    manager.Initialize(first, nullptr, 0);
    ASSERT_EQ(manager.GetInternalNavMesh(), first);
    grid.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
    EXPECT_NE(grid.GetInternalNavMesh(), nullptr);
}

TEST_F(NavMeshAssetTest, SettingsHandTheMeshToTheManager)
{
    NavMesh& asset = Asset(BakeTileSet(GridFixtureDescription(1, 1, 2, true)));
    ASSERT_TRUE(ReadAllObjectBytes(asset, AssetBytes(BakeTileSet(GridFixtureDescription(1, 1, 2, true)), false), false));
    asset.AwakeFromLoad(kDidLoadFromDisk);
    NavMeshSettings& settings = MakeNavObject<NavMeshSettings>(made);
    EXPECT_EQ(settings.GetNavMesh(), nullptr);

    // Stored form: m_NavMesh as file ID and path ID.
    ByteTable t;
    t.At(0, 0, 4).At(4, 0, 4);
    ASSERT_TRUE(ReadAllObjectBytes(settings, t.out, false));
    EXPECT_EQ(WriteObjectBytes(settings), t.out);

    settings.SetNavMesh(&asset);
    EXPECT_EQ(settings.GetNavMesh(), &asset);
    settings.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(manager.GetInternalNavMesh(), asset.GetInternalNavMesh());
    ASSERT_NE(manager.GetHeightMeshQuery(), nullptr);
    EXPECT_EQ(manager.GetHeightMeshQuery()->GetHeightmapCount(), 1);

    // A plain awake while the world plays hands nothing over; a load does.
    manager.Initialize(nullptr, nullptr, 0);
    SetIsWorldPlaying(true);
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
    settings.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(manager.GetInternalNavMesh(), asset.GetInternalNavMesh());

    // Off-mesh operations reach the asset's mesh.
    dtNavMesh* mesh = asset.GetInternalNavMesh();
    const dtPolyRef link = mesh->getPolyRefBase(mesh->getTile(0)) | 4;
    const unsigned int stamp = mesh->getChangeStamp();
    settings.ActivateOffMeshLink(link, false);
    EXPECT_EQ(mesh->getChangeStamp(), stamp + 1);
    settings.SetOffMeshPolyInstanceID(link, 77);
    int id = 0;
    EXPECT_EQ(mesh->getOffMeshLinkInstanceIDByRef(link, &id), DT_SUCCESS);
    EXPECT_EQ(id, 77);

    // Without an asset the manager is given no mesh.
    settings.SetNavMesh(nullptr);
    settings.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(manager.GetInternalNavMesh(), nullptr);
    settings.ActivateOffMeshLink(link, true);
}
