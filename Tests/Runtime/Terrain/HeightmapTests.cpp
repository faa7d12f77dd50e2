// The heightmap: the resolution table, SetHeights' rounding and clamps, the level-of-detail errors and
// bounds of random grids against numpy on every level (terrain_reference.py), the inclusive affected-patch
// test, postponed errors, interpolated heights against numpy's two triangles, the Sobel normal of
// planes sloping along both axes and the steepness of one, and reads across neighbouring terrains.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>
#include <deque>

#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// Random samples 0..1 over the whole grid, with a few spikes.
void FillRandom(Heightmap& heightmap, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0.0F, 1.0F);
    const int side = heightmap.GetWidth();
    std::vector<float> values(size_t(side) * size_t(side));
    for (float& v : values)
        v = value(random) < 0.02F ? 1.0F : value(random) * 0.3F;
    heightmap.SetHeights(0, 0, side, side, values.data(), false);
}

std::vector<uint8_t> AsBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

void ExpectLevelOfDetailMatchesNumpy(const Heightmap& heightmap)
{
    const std::vector<std::vector<float>> rows = ParseRows(RunTerrainReference(
        "heightmap " + std::to_string(heightmap.GetMipLevels()) + " " + std::to_string(heightmap.GetScale().y), AsBytes(SampleBytes(heightmap))));
    ASSERT_EQ(rows.size(), size_t(heightmap.GetTotalPatchCount()));
    int index = 0;
    for (int level = 0; level <= heightmap.GetMipLevels(); ++level)
    {
        const int patches = 1 << (heightmap.GetMipLevels() - level);
        for (int j = 0; j < patches; ++j)
            for (int i = 0; i < patches; ++i, ++index)
            {
                ASSERT_EQ(heightmap.GetPatchIndex(i, j, level), index);
                const std::vector<float>& row = rows[size_t(index)];
                ASSERT_EQ(row.size(), 3U);
                EXPECT_FLOAT_EQ(heightmap.GetMaximumHeightError(i, j, level), row[0]) << i << "," << j << " level " << level;
                EXPECT_FLOAT_EQ(heightmap.GetMinMaxPatchHeights()[size_t(index) * 2], row[1]) << index;
                EXPECT_FLOAT_EQ(heightmap.GetMinMaxPatchHeights()[size_t(index) * 2 + 1], row[2]) << index;
            }
    }
}
} // namespace

class HeightmapTest : public TerrainTest
{
protected:
    Heightmap& Grid(int resolution)
    {
        TerrainData& data = Make<TerrainData>();
        data.GetHeightmap().SetResolution(resolution);
        return data.GetHeightmap();
    }
};

TEST_F(HeightmapTest, ResolutionTable)
{
    const int cases[][2] = {{0, 33}, {50, 33}, {51, 65}, {84, 65}, {85, 129}, {288, 257}, {289, 513}, {513, 513}, {560, 513}, {561, 1025},
                            {600, 1025}, {-40, 33}};
    for (const auto& c : cases)
        EXPECT_EQ(Heightmap::GetAdjustedSize(c[0]), c[1]) << c[0];
    Heightmap& heightmap = Grid(513);
    EXPECT_EQ(heightmap.GetMipLevels(), 5);
    EXPECT_EQ(heightmap.GetWidth(), 513);
    EXPECT_EQ(heightmap.GetHeight(), 513);
    EXPECT_EQ(heightmap.GetRawHeights(), std::vector<int16_t>(513 * 513, 0));
    EXPECT_EQ(heightmap.GetPrecomputedErrors(), std::vector<float>(1365, 0.0F));
    EXPECT_EQ(heightmap.GetMinMaxPatchHeights(), std::vector<float>(2730, 0.0F));
}

TEST_F(HeightmapTest, AResolutionAboveTheLargestIsRefusedAndChangesNothing)
{
    // Sizes past an int are bounded, not wrapped.
    EXPECT_EQ(Heightmap::GetAdjustedSize(INT32_MAX), INT32_MAX);
    EXPECT_EQ(Heightmap::GetAdjustedSize(100000), 131073);
    Heightmap& heightmap = Grid(65);
    const float one = 1.0F;
    heightmap.SetHeights(1, 1, 1, 1, &one, false);
    for (int requested : {100000, 4369, INT32_MAX})
    {
        EXPECT_FALSE(heightmap.SetResolution(requested)) << requested;
        EXPECT_EQ(heightmap.GetResolution(), 65);
        EXPECT_EQ(heightmap.GetRawHeight(1, 1), 32766);
    }
    EXPECT_TRUE(heightmap.SetResolution(4368));
    EXPECT_EQ(heightmap.GetResolution(), Heightmap::kMaxResolution);
}

TEST_F(HeightmapTest, SetHeightsRoundsAndClampsAndGetHeightsReadsTheBlockBack)
{
    Heightmap& heightmap = Grid(0);
    const float values[] = {1.0F, 0.5F, -0.2F, 2.0F, 0.0F, 1.0F / 32766.0F * 0.49F, 1.0F / 32766.0F * 0.51F, -1e30F};
    const int expected[] = {32766, 16383, 0, 32766, 0, 0, 1, 0};
    // Four columns, two rows: values[b * 4 + a] goes to (3 + a, 5 + b).
    heightmap.SetHeights(3, 5, 4, 2, values, false);
    for (int b = 0; b < 2; ++b)
        for (int a = 0; a < 4; ++a)
            EXPECT_EQ(heightmap.GetRawHeight(3 + a, 5 + b), expected[b * 4 + a]) << a << "," << b;
    float back[8];
    heightmap.GetHeights(3, 5, 4, 2, back);
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(back[k], float(expected[k]) / 32766.0F);
    // The world height scales with the full height.
    heightmap.SetSize(Vector3f(64.0F, 200.0F, 32.0F));
    EXPECT_FLOAT_EQ(heightmap.GetHeight(4, 5), 100.0F);
    EXPECT_FLOAT_EQ(heightmap.GetSize().x, 64.0F);
    EXPECT_FLOAT_EQ(heightmap.GetScale().z, 1.0F);
}

TEST_F(HeightmapTest, ErrorsAndBoundsEqualNumpyOnEveryLevel)
{
    const struct
    {
        int resolution;
        Vector3f size;
        unsigned seed;
    } cases[] = {{33, Vector3f(32.0F, 60.0F, 32.0F), 1}, {129, Vector3f(500.0F, 37.5F, 300.0F), 2}, {513, Vector3f(1000.0F, 600.0F, 1000.0F), 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.resolution);
        Heightmap& heightmap = Grid(c.resolution);
        heightmap.SetSize(c.size);
        FillRandom(heightmap, c.seed);
        ExpectLevelOfDetailMatchesNumpy(heightmap);
    }
}

TEST_F(HeightmapTest, OneRaisedOddSampleIsTheErrorOfEveryCoarsePatchHoldingIt)
{
    Heightmap& heightmap = Grid(129);
    const float one = 0.75F;
    heightmap.SetHeights(21, 40, 1, 1, &one, false);
    const float height = heightmap.GetHeight(21, 40);
    for (int level = 0; level <= heightmap.GetMipLevels(); ++level)
    {
        const int span = 16 << level;
        EXPECT_FLOAT_EQ(heightmap.GetMaximumHeightError(21 / span, 40 / span, level), level == 0 ? 0.0F : height) << level;
    }
}

TEST_F(HeightmapTest, AffectedPatchesAreFoundByTheInclusiveTest)
{
    Heightmap& heightmap = Grid(257);
    FillRandom(heightmap, 7);
    for (int level = 1; level <= 3; ++level)
    {
        SCOPED_TRACE(level);
        // Every patch marked stale, then a change at x = 17 * 2^l (z = 0) postponed: the patches it
        // affects become +infinity again; the others keep a computed error.
        std::vector<int> changed;
        const float value = 0.5F;
        const int x = 17 << level;
        heightmap.SetHeights(x, 0, 1, 1, &value, true);
        heightmap.RecomputeInvalidPatches(changed);
        heightmap.SetHeights(x, 0, 1, 1, &value, true);
        EXPECT_EQ(heightmap.GetMaximumHeightError(0, 0, level), kInfinity);
        EXPECT_EQ(heightmap.GetMaximumHeightError(1, 0, level), kInfinity);
        if (2 < (1 << (heightmap.GetMipLevels() - level)))
        {
            EXPECT_NE(heightmap.GetMaximumHeightError(2, 0, level), kInfinity);
        }
        EXPECT_NE(heightmap.GetMaximumHeightError(0, 1, level), kInfinity);
        heightmap.RecomputeInvalidPatches(changed);
        EXPECT_FALSE(changed.empty());
        EXPECT_NE(heightmap.GetMaximumHeightError(0, 0, level), kInfinity);
    }
    // Once every postponed patch is computed, the errors are those of an immediate refresh.
    ExpectLevelOfDetailMatchesNumpy(heightmap);
}

TEST_F(HeightmapTest, PostponedErrorsAreComputedByRecomputeInvalidPatches)
{
    TerrainData& data = Make<TerrainData>();
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(65);
    Nerin::GameObject& user = MakeGameObject("User");
    data.AddUser(&user);
    ReceivedTerrainChanges().clear();
    std::vector<float> block(9, 0.8F);
    heightmap.SetHeights(30, 30, 3, 3, block.data(), true);
    ASSERT_EQ(ReceivedTerrainChanges().size(), 1U);
    EXPECT_EQ(ReceivedTerrainChanges()[0].flags, TerrainData::kChangedHeightmapDelayedLod);
    // The bounds are refreshed at once, the errors later.
    const int top = heightmap.GetPatchIndex(0, 0, heightmap.GetMipLevels());
    EXPECT_EQ(heightmap.GetPrecomputedErrors()[size_t(top)], kInfinity);
    EXPECT_FLOAT_EQ(heightmap.GetMinMaxPatchHeights()[size_t(top) * 2 + 1], heightmap.GetHeight(32, 32));
    std::vector<int> changed = {42};
    heightmap.RecomputeInvalidPatches(changed);
    for (int index : changed)
        EXPECT_NE(heightmap.GetPrecomputedErrors()[size_t(index)], kInfinity);
    EXPECT_EQ(std::count(changed.begin(), changed.end(), top), 1);
    EXPECT_EQ(changed.front(), heightmap.GetPatchIndex(1, 1, 0));
    ExpectLevelOfDetailMatchesNumpy(heightmap);
}

TEST_F(HeightmapTest, BoundsSpanThePatchInLocalSpace)
{
    Heightmap& heightmap = Grid(65);
    heightmap.SetSize(Vector3f(128.0F, 10.0F, 64.0F));
    const float values[] = {0.2F, 0.6F};
    heightmap.SetHeights(16, 16, 1, 2, values, false);
    const AABB box = heightmap.GetBounds(1, 1, 0);
    EXPECT_FLOAT_EQ(box.GetMin().x, 32.0F);
    EXPECT_FLOAT_EQ(box.GetMax().x, 64.0F);
    EXPECT_FLOAT_EQ(box.GetMin().z, 16.0F);
    EXPECT_FLOAT_EQ(box.GetMax().z, 32.0F);
    EXPECT_FLOAT_EQ(box.GetMin().y, 0.0F);
    EXPECT_NEAR(box.GetMax().y, 6.0F, 1e-3);
}

TEST_F(HeightmapTest, InterpolatedHeightsEqualNumpysTwoTriangles)
{
    Heightmap& heightmap = Grid(65);
    heightmap.SetSize(Vector3f(64.0F, 80.0F, 64.0F));
    FillRandom(heightmap, 11);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> position(0.0F, 1.0F);
    std::vector<float> points;
    for (int k = 0; k < 300; ++k)
    {
        points.push_back(position(random));
        points.push_back(position(random));
    }
    // Sample positions, the far corner, beyond the grid, and cells crossed on and near their diagonal.
    const float extra[] = {0.0F, 0.0F, 1.0F, 1.0F, 1.5F, 0.25F, -0.5F, 0.5F, 10.25F / 64, 3.25F / 64, 3.25F / 64, 10.25F / 64,
                           7.5F / 64, 7.5F / 64, 7.75F / 64, 7.25F / 64, 7.25F / 64, 7.75F / 64};
    points.insert(points.end(), std::begin(extra), std::end(extra));
    PythonScriptRun run;
    run.Write("points.bin", std::string(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(float)));
    ASSERT_TRUE(run.Run(NERIN_TERRAIN_REFERENCE, "interp 65 80 " + run.Argument("points.bin"), AsBytes(SampleBytes(heightmap))));
    const std::vector<std::vector<float>> rows = ParseRows(run.Output());
    ASSERT_EQ(rows.size(), points.size() / 2);
    for (size_t k = 0; k < rows.size(); ++k)
        EXPECT_FLOAT_EQ(heightmap.GetInterpolatedHeight(points[2 * k], points[2 * k + 1]), rows[k][0]) << points[2 * k] << "," << points[2 * k + 1];
    EXPECT_EQ(heightmap.GetInterpolatedHeight(1.0F, 1.0F), heightmap.GetHeight(64, 64));
    EXPECT_EQ(heightmap.GetInterpolatedHeight(3.0F, 0.5F), heightmap.GetInterpolatedHeight(1.0F, 0.5F));
    EXPECT_EQ(heightmap.GetInterpolatedHeight(10.0F / 64, 20.0F / 64), heightmap.GetHeight(10, 20));
}

TEST_F(HeightmapTest, SlopeOnePlaneHasTheSteeperSobelNormal)
{
    // Rising 1 unit per unit along x: sample x holds height x (one sample step is one world unit).
    Heightmap& heightmap = Grid(0);
    heightmap.SetSize(Vector3f(32.0F, 32766.0F, 32.0F));
    std::vector<float> values(33 * 33);
    for (int z = 0; z < 33; ++z)
        for (int x = 0; x < 33; ++x)
            values[size_t(z) * 33 + size_t(x)] = float(x) / 32766.0F;
    heightmap.SetHeights(0, 0, 33, 33, values.data(), false);
    const float root = std::sqrt(89.0F);
    const Vector3f n = heightmap.CalculateNormalSobel(10, 10);
    EXPECT_NEAR(n.x, -8.0F / root, 1e-4);
    EXPECT_NEAR(n.y, 5.0F / root, 1e-4);
    EXPECT_NEAR(n.z, 0.0F, 1e-6);
    const Vector3f blended = heightmap.GetInterpolatedNormal(0.3F, 0.6F);
    EXPECT_NEAR(blended.x, -8.0F / root, 1e-4);
    EXPECT_NEAR(heightmap.GetSteepness(0.3F, 0.6F), std::acos(5.0F / root) * 180.0F / 3.14159265F, 1e-3);
    EXPECT_NEAR(heightmap.GetSteepness(0.3F, 0.6F), 58.0F, 0.1);
}

TEST_F(HeightmapTest, TheSobelNormalLeansAgainstTheSlopeAlongBothAxes)
{
    // Planes of whole-unit slopes (a sample step is one world unit, a height unit one sample): the kernel
    // sees 8 times each slope, so the normal is (-8 sx, 5, -8 sz) normalised.
    const struct
    {
        int slopeX, slopeZ;
    } cases[] = {{1, 0}, {0, 1}, {0, -1}, {2, 1}, {-1, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slope " << c.slopeX << ", " << c.slopeZ);
        Heightmap& heightmap = Grid(0);
        heightmap.SetSize(Vector3f(32.0F, 32766.0F, 32.0F));
        std::vector<float> values(33 * 33);
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                values[size_t(z) * 33 + size_t(x)] = float(100 + c.slopeX * x + c.slopeZ * z) / 32766.0F;
        heightmap.SetHeights(0, 0, 33, 33, values.data(), false);
        const Vector3f expected = Vector3f(-8.0F * float(c.slopeX), 5.0F, -8.0F * float(c.slopeZ)) *
                                  (1.0F / std::sqrt(64.0F * float(c.slopeX * c.slopeX + c.slopeZ * c.slopeZ) + 25.0F));
        for (const Vector3f& n : {heightmap.CalculateNormalSobel(10, 20), heightmap.GetInterpolatedNormal(0.4F, 0.55F)})
        {
            EXPECT_NEAR(n.x, expected.x, 1e-4);
            EXPECT_NEAR(n.y, expected.y, 1e-4);
            EXPECT_NEAR(n.z, expected.z, 1e-4);
        }
    }
}

TEST_F(HeightmapTest, NeighbourReadsCrossToTheTerrainsBeside)
{
    // A 3 x 3 block of terrains; each sample of terrain t holds t + x / 64 (its heights tell them apart).
    TerrainData* data[9];
    std::deque<TerrainRenderer> renderers;
    for (int t = 0; t < 9; ++t)
    {
        data[t] = &Make<TerrainData>();
        Heightmap& heightmap = data[t]->GetHeightmap();
        heightmap.SetResolution(0);
        heightmap.SetSize(Vector3f(32.0F, 32766.0F, 32.0F));
        std::vector<float> values(33 * 33);
        for (int z = 0; z < 33; ++z)
            for (int x = 0; x < 33; ++x)
                values[size_t(z) * 33 + size_t(x)] = float(t * 100 + x) / 32766.0F;
        heightmap.SetHeights(0, 0, 33, 33, values.data(), false);
        renderers.emplace_back(0, PPtr<TerrainData>(data[t]), Vector3f(0, 0, 0), -1);
    }
    // Terrain (col, row) is t = row * 3 + col; left is -X, bottom is -Z.
    auto at = [&](int col, int row) { return col < 0 || col > 2 || row < 0 || row > 2 ? nullptr : &renderers[size_t(row * 3 + col)]; };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            renderers[size_t(row * 3 + col)].SetNeighbors(at(col - 1, row), at(col, row + 1), at(col + 1, row), at(col, row - 1));
    const Heightmap& centre = data[4]->GetHeightmap();
    const TerrainRenderer* r = &renderers[4];
    const struct
    {
        int x, z;
        float height;
    } cases[] = {
        {5, 5, 405.0F},
        {-1, 5, 331.0F},   // the left neighbour's sample width - 2
        {33, 5, 501.0F},   // the right neighbour's sample 1
        {5, -1, 105.0F},   // the bottom neighbour
        {5, 33, 705.0F},   // the top neighbour
        {-1, -1, 31.0F},   // left, then its bottom neighbour
        {33, 33, 801.0F},  // right, then its top neighbour
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(centre.GetHeightRespectingNeighbors(c.x, c.z, r), c.height) << c.x << "," << c.z;
    // A corner terrain without a left neighbour clamps; a null renderer clamps too.
    EXPECT_FLOAT_EQ(data[0]->GetHeightmap().GetHeightRespectingNeighbors(-1, 5, &renderers[0]), 0.0F);
    EXPECT_FLOAT_EQ(centre.GetHeightRespectingNeighbors(-1, 5, nullptr), 400.0F);
    // A diagonal reached through the right neighbour, whose top is missing, clamps there.
    renderers[5].SetNeighbors(at(1, 1), nullptr, nullptr, at(2, 0));
    EXPECT_FLOAT_EQ(centre.GetHeightRespectingNeighbors(33, 33, r), 501.0F);
    // The normal at the left border takes x = -1 from the left neighbour: dX = 4 (401 - 331), dZ = 0.
    const Vector3f n = centre.CalculateNormalSobelRespectingNeighbors(0, 5, r);
    EXPECT_NEAR(n.x, -280.0F / std::sqrt(280.0F * 280.0F + 25.0F), 1e-6);
    EXPECT_NEAR(n.z, 0.0F, 1e-6);
}
