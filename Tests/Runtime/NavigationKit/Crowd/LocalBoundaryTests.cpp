// The local boundary and the proximity grid: walls within range and the 8 nearest kept, portals into
// refused layers as walls; grid queries against a numpy brute force over the cells of every box.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "Runtime/NavigationKit/Crowd/LocalBoundary.h"
#include "Runtime/NavigationKit/Crowd/ProximityGrid.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Tests/Runtime/NavigationKit/NavQueryTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const float kFltMax = 3.402823466e+38f;

TEST(NavLocalBoundary, WallsWithinRangeNearestFirst)
{
    // A single tile of 5 x 5 squares of 2: the walls are the 20 border edges.
    NavQueryFixture f = MakeQueryFixture(HoledGridDescription(1, 1, 5, 1, 0.0f, 0));
    ASSERT_TRUE(f.query);
    const dtQueryFilter filter;
    const float ext[3] = {0.5f, 1, 0.5f};
    dtLocalBoundary boundary;
    EXPECT_EQ(boundary.getCenter()[0], kFltMax);
    EXPECT_EQ(boundary.getSegmentCount(), 0);

    // At (1, 3): the x = 0 wall lies exactly 1 away; with range 1 it is kept (edges z 2..4 and the
    // touching ones at the range's end), with range 0.99 nothing is.
    const float p[3] = {1, 0, 3};
    dtPolyRef ref;
    f.query->findNearestPoly(p, ext, &filter, &ref, nullptr);
    boundary.update(ref, p, 1.0f, f.query.get(), &filter);
    ASSERT_EQ(boundary.getSegmentCount(), 1);
    EXPECT_EQ(boundary.getSegment(0)[0], 0.0f);
    EXPECT_EQ(boundary.getSegment(0)[3], 0.0f);
    EXPECT_FLOAT_EQ(boundary.getSegmentDistanceSqr(0), 1.0f);
    EXPECT_EQ(boundary.getCenter()[2], 3.0f);
    boundary.update(ref, p, 0.99f, f.query.get(), &filter);
    EXPECT_EQ(boundary.getSegmentCount(), 0);

    // In a corner with a wide range more than 8 walls are in range: the 8 nearest, sorted.
    const float corner[3] = {0.5f, 0, 0.7f};
    f.query->findNearestPoly(corner, ext, &filter, &ref, nullptr);
    boundary.update(ref, corner, 9.0f, f.query.get(), &filter);
    ASSERT_EQ(boundary.getSegmentCount(), 8);
    std::vector<float> all;
    for (int x = 0; x < 5; ++x)
    {
        const float px = std::clamp(corner[0], x * 2.0f, x * 2.0f + 2), pz = std::clamp(corner[2], x * 2.0f, x * 2.0f + 2);
        all.push_back(corner[2] * corner[2] + (px - corner[0]) * (px - corner[0]));
        all.push_back(corner[0] * corner[0] + (pz - corner[2]) * (pz - corner[2]));
        all.push_back((10 - corner[2]) * (10 - corner[2]) + (px - corner[0]) * (px - corner[0]));
        all.push_back((10 - corner[0]) * (10 - corner[0]) + (pz - corner[2]) * (pz - corner[2]));
    }
    all.erase(std::remove_if(all.begin(), all.end(), [](float d) { return d > 81.0f; }), all.end());
    std::sort(all.begin(), all.end());
    ASSERT_GT(all.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(boundary.getSegmentDistanceSqr(i), all[i], 1e-4) << i;

    boundary.update(0, corner, 9.0f, f.query.get(), &filter);
    EXPECT_EQ(boundary.getSegmentCount(), 0);
    EXPECT_EQ(boundary.getCenter()[0], kFltMax);
}

TEST(NavLocalBoundary, PortalIntoARefusedLayerIsAWall)
{
    // Two squares of one tile, the second of layer flags 2; a filter for flags 1 sees a wall between.
    const std::string d =
        "{\"params\": {\"orig\": [0, 0, 0], \"tileWidth\": 10, \"tileHeight\": 10, \"maxTiles\": 1, \"maxPolys\": 2}, \"tiles\": ["
        "{\"x\": 0, \"y\": 0, \"verts\": [[0, 0, 0], [0, 0, 2], [2, 0, 2], [2, 0, 0], [4, 0, 2], [4, 0, 0]],"
        " \"polys\": [{\"v\": [0, 1, 2, 3]}, {\"v\": [3, 2, 4, 5], \"flags\": 2}]}]}";
    NavQueryFixture f = MakeQueryFixture(d);
    ASSERT_TRUE(f.query);
    const std::vector<dtPolyRef> polys = AllPolys(*f.mesh, true);
    const float p[3] = {1.5f, 0, 1};
    dtLocalBoundary boundary;
    const dtQueryFilter only1 = dtQueryFilter::createFilterForIncludeFlags(1), both = dtQueryFilter::createFilterForIncludeFlags(3);
    boundary.update(polys[0], p, 0.6f, f.query.get(), &only1);
    ASSERT_EQ(boundary.getSegmentCount(), 1);
    EXPECT_EQ(boundary.getSegment(0)[0], 2.0f);
    boundary.update(polys[0], p, 0.6f, f.query.get(), &both);
    EXPECT_EQ(boundary.getSegmentCount(), 0);
}

TEST(NavProximityGrid, QueriesEqualABruteForce)
{
    dtProximityGrid* grid = dtAllocProximityGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->init(4 * 64));
    unsigned short ids[64];
    // Nothing inserted: no cell range, nothing walked.
    EXPECT_EQ(grid->queryItems(-5, -5, 5, 5, ids, 64), 0);

    std::mt19937 rng(6);
    std::uniform_real_distribution<float> pos(-20, 20), size(0.1f, 1.5f);
    grid->resetCellSize(1.5f, 1.2f);
    std::ostringstream in;
    in << "cell 1.5 1.2\n";
    for (int id = 0; id < 60; ++id)
    {
        const float x = pos(rng), z = pos(rng), r = size(rng) / 2;
        grid->addItem((unsigned short)id, x - r, z - r, x + r, z + r);
        in << "item " << id << " " << NavNum(x - r) << " " << NavNum(z - r) << " " << NavNum(x + r) << " " << NavNum(z + r) << "\n";
    }
    std::vector<std::vector<unsigned short>> ours;
    for (int q = 0; q < 100; ++q)
    {
        const float x = pos(rng), z = pos(rng), r = size(rng) * 2;
        in << "query " << NavNum(x - r) << " " << NavNum(z - r) << " " << NavNum(x + r) << " " << NavNum(z + r) << "\n";
        const int n = grid->queryItems(x - r, z - r, x + r, z + r, ids, 64);
        std::vector<unsigned short> found(ids, ids + n);
        std::vector<unsigned short> unique = found;
        std::sort(unique.begin(), unique.end());
        EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
        ours.push_back(unique);
    }
    const std::string text = in.str();
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(std::string(NERIN_NAV_TEST_SCRIPTS) + "/Crowd/proximity_oracle.py", "", std::vector<uint8_t>(text.begin(), text.end())));
    std::istringstream lines(run.OutputText());
    int nonEmpty = 0;
    for (size_t q = 0; q < ours.size(); ++q)
    {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream words(line);
        std::vector<unsigned short> expected;
        for (int id; words >> id;)
            expected.push_back((unsigned short)id);
        EXPECT_EQ(ours[q], expected) << q;
        nonEmpty += !expected.empty();
    }
    EXPECT_GT(nonEmpty, 10);
    dtFreeProximityGrid(grid);
    dtFreeProximityGrid(nullptr);
}

TEST(NavProximityGrid, OneIdPerBoxAndAFullPool)
{
    dtProximityGrid grid;
    ASSERT_TRUE(grid.init(5));
    grid.resetCellSize(1, 1);
    // A box over 2 x 2 cells is stored as four items and returned once.
    grid.addItem(7, 0.5f, 0.5f, 1.5f, 1.5f);
    EXPECT_EQ(grid.getItemCount(), 4);
    unsigned short ids[8];
    ASSERT_EQ(grid.queryItems(0, 0, 2, 2, ids, 8), 1);
    EXPECT_EQ(ids[0], 7);
    // The pool holds one more item: the next box's first cell only.
    grid.addItem(8, 3.5f, 0.5f, 4.5f, 1.5f);
    EXPECT_EQ(grid.getItemCount(), 5);
    EXPECT_EQ(grid.getItemCountAt(3, 0), 1);
    EXPECT_EQ(grid.getItemCountAt(4, 0), 0);
    grid.addItem(9, 0, 0, 0.1f, 0.1f);
    EXPECT_EQ(grid.queryItems(-1, -1, 10, 10, ids, 8), 2);
    // The output's maximum ends the query.
    EXPECT_EQ(grid.queryItems(-1, -1, 10, 10, ids, 1), 1);
    // Outside the bounds of every item.
    EXPECT_EQ(grid.queryItems(20, 20, 30, 30, ids, 8), 0);
    EXPECT_FALSE(grid.init(0));
    EXPECT_FALSE(grid.init(65535));
}
} // namespace
