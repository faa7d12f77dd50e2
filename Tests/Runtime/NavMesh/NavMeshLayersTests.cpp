// The navigation layers: defaults, name lookup, costs and their hand-over, and the stored form against
// hand-made bytes.

#include <gtest/gtest.h>

#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Tests/Runtime/NavigationKit/NavFixtures.h"
#include "Tests/Runtime/NavMesh/NavigationTestSupport.h"
#include "Tests/Support/Engine/ByteTable.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
class NavMeshLayersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layers = &MakeNavObject<NavMeshLayers>(made);
        layers->Reset();
    }
    void TearDown() override
    {
        DestroyNavObjects(made);
        GetNavMeshManager().Initialize(nullptr, nullptr, 0);
        dtFreeNavMesh(mesh);
    }
    // The navigation manager's crowd over a small mesh, so that costs have slots to reach.
    const dtCrowd& Crowd()
    {
        mesh = LoadTileSet(BakeTileSet(GridFixtureDescription(1, 1, 2, false)));
        GetNavMeshManager().Initialize(mesh, nullptr, 0);
        return *GetNavMeshManager().GetCrowdSystem();
    }
    dtNavMesh* mesh = nullptr;
    std::vector<int> made;
    NavMeshLayers* layers = nullptr;
};
} // namespace

TEST_F(NavMeshLayersTest, ResetNamesAndLookup)
{
    struct Case
    {
        int layer;
        const char* name;
        float cost;
        int editType;
    };
    const Case cases[] = {{0, "Default", 1, 2}, {1, "Not Walkable", 1, 0}, {2, "Jump", 2, 2}, {3, "", 1, 3}, {31, "", 1, 3}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(layers->GetLayer(c.layer).name, c.name) << c.layer;
        EXPECT_EQ(layers->GetLayer(c.layer).cost, c.cost) << c.layer;
        EXPECT_EQ(layers->GetLayer(c.layer).editType, c.editType) << c.layer;
    }
    EXPECT_EQ(layers->GetNavMeshLayerFromName(""), 3U);
    EXPECT_EQ(layers->GetNavMeshLayerFromName("jump"), 0xFFFFFFFFU);
    EXPECT_EQ(layers->GetNavMeshLayerFromName("Jump"), 2U);
    EXPECT_EQ(NavMeshLayerFieldName(0), "Built-in Layer 0");
    EXPECT_EQ(NavMeshLayerFieldName(2), "Built-in Layer 2");
    EXPECT_EQ(NavMeshLayerFieldName(3), "User Layer 0");
    EXPECT_EQ(NavMeshLayerFieldName(31), "User Layer 28");
}

TEST_F(NavMeshLayersTest, CostsInRangeOnly)
{
    const dtCrowd& crowd = Crowd();
    ASSERT_GT(crowd.getAgentCapacity(), 0);
    const dtQueryFilter& filter = *crowd.getFilterForAgent(crowd.getAgent(0));
    layers->SetLayerCost(5, 4.5F);
    EXPECT_EQ(layers->GetLayerCost(5), 4.5F);
    EXPECT_EQ(filter.getAreaCost(5), 4.5F) << "the manager's crowd takes the cost";

    LogCapture log;
    EXPECT_EQ(layers->GetLayerCost(32), 0.0F);
    layers->SetLayerCost(32, 9.0F);
    EXPECT_EQ(log.Count("Index out of bounds"), 2);
    for (unsigned int i = 0; i < 32; ++i)
    {
        EXPECT_NE(layers->GetLayerCost(i), 9.0F);
        EXPECT_NE(filter.getAreaCost(int(i)), 9.0F) << i;
    }
}

TEST_F(NavMeshLayersTest, StoredFormKeepsNamesAndResetKeepsUserNames)
{
    // 32 entries: name (length, bytes, aligned), cost, edit type.
    ByteTable t;
    size_t at = 0;
    for (int i = 0; i < 32; ++i)
    {
        const std::string name = i == 4 ? "Water" : (i == 0 ? "Ground" : "");
        t.At(at, name.size(), 4);
        for (size_t k = 0; k < name.size(); ++k)
            t.At(at + 4 + k, uint8_t(name[k]), 1);
        at = (at + 4 + name.size() + 3) & ~size_t(3);
        t.Size(at);
        t.F32(at, 1.0F + i).At(at + 4, i % 4, 4);
        at += 8;
    }
    ASSERT_TRUE(ReadAllObjectBytes(*layers, t.out, false));
    EXPECT_EQ(layers->GetLayer(4).name, "Water");
    EXPECT_EQ(layers->GetLayerCost(4), 5.0F);
    EXPECT_EQ(layers->GetLayer(0).name, "Ground");
    EXPECT_EQ(WriteObjectBytes(*layers), t.out);

    std::vector<uint8_t> swapped = t.out;
    ByteTable big;
    big.big = true;
    // The swapped reader reads the same entries from big-endian words.
    at = 0;
    for (int i = 0; i < 32; ++i)
    {
        const std::string name = i == 4 ? "Water" : (i == 0 ? "Ground" : "");
        big.At(at, name.size(), 4);
        for (size_t k = 0; k < name.size(); ++k)
            big.At(at + 4 + k, uint8_t(name[k]), 1);
        at = (at + 4 + name.size() + 3) & ~size_t(3);
        big.Size(at);
        big.F32(at, 1.0F + i).At(at + 4, i % 4, 4);
        at += 8;
    }
    NavMeshLayers& other = MakeNavObject<NavMeshLayers>(made);
    ASSERT_TRUE(ReadAllObjectBytes(other, big.out, true));
    EXPECT_EQ(other.GetLayer(4).name, "Water");
    EXPECT_EQ(other.GetLayerCost(7), 8.0F);
    EXPECT_EQ(other.GetLayer(7).editType, 3);

    layers->Reset();
    EXPECT_EQ(layers->GetLayer(0).name, "Default");
    EXPECT_EQ(layers->GetLayer(4).name, "Water");
    EXPECT_EQ(layers->GetLayerCost(4), 1.0F);
    EXPECT_EQ(layers->GetLayer(4).editType, 3);
}
