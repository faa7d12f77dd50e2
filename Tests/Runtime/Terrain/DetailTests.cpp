// The grass and detail data: the generators against Marsaglia's xorshift128 and the published improved
// noise in python (detail_reference.py), the detail map's resolution, layer reads and writes with their
// clamps, errors and cut rectangles, the dirty patches seen by the users, and the patch meshes: dither
// counts, the vertex budget, per-sample seeds, heights and a billboard patch against the numpy model.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/XorShiftRandom.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
std::vector<std::vector<double>> RunDetailReference(const std::string& arguments, const std::vector<uint8_t>& input = {})
{
    const std::vector<uint8_t> output = RunPythonScript(NERIN_DETAIL_REFERENCE, arguments, input);
    std::vector<std::vector<double>> rows;
    std::istringstream lines(std::string(output.begin(), output.end()));
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream values(line);
        std::vector<double> row;
        double v;
        while (values >> v)
            row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// A grass-texture prototype's unit quad, as the prototype refresh makes it.
DetailPrototype GrassQuad()
{
    DetailPrototype p;
    p.renderMode = kDetailGrassBillboard;
    p.vertices = {Vector3f(-0.5F, 0.0F, 0.0F), Vector3f(-0.5F, 1.0F, 0.0F), Vector3f(0.5F, 1.0F, 0.0F), Vector3f(0.5F, 0.0F, 0.0F)};
    p.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
    p.uvs = {Vector2f(0.0F, 0.0F), Vector2f(0.0F, 1.0F), Vector2f(1.0F, 1.0F), Vector2f(1.0F, 0.0F)};
    p.triangles = {0, 1, 2, 2, 3, 0};
    return p;
}

std::vector<int> Filled(int count, int value) { return std::vector<int>(size_t(count), value); }
} // namespace

class DetailTest : public TerrainTest
{
protected:
    DetailDatabase& Details(int resolution, int perPatch, int prototypes = 1)
    {
        TerrainData& data = Make<TerrainData>();
        m_Data = &data;
        DetailDatabase& details = data.GetDetailDatabase();
        details.SetDetailResolution(resolution, perPatch);
        for (int i = 0; i < prototypes; ++i)
            details.GetDetailPrototypes().push_back(GrassQuad());
        return details;
    }
    TerrainData* m_Data = nullptr;
};

TEST(XorShiftRandom, StepsEqualMarsagliasXorshift128FromAStateSetDirectly)
{
    XorShiftRandom random;
    random.x = 123456789U;
    random.y = 362436069U;
    random.z = 521288629U;
    random.w = 88675123U;
    const std::vector<std::vector<double>> rows = RunDetailReference("xorshift 123456789 362436069 521288629 88675123 200");
    ASSERT_EQ(rows.size(), 200U);
    XorShiftRandom copy = random;
    for (const std::vector<double>& row : rows)
    {
        EXPECT_EQ(random.Get(), uint32_t(row[0]));
        EXPECT_EQ(copy.GetFloat(), float(row[1]));
    }
}

TEST(XorShiftRandom, SeedingAndTheFloatScaleEqualThePython)
{
    for (uint32_t seed : {0U, 1U, 1013U, 4294967295U})
    {
        XorShiftRandom random(seed);
        const std::vector<std::vector<double>> rows = RunDetailReference("seeded " + std::to_string(seed) + " 50");
        ASSERT_EQ(rows.size(), 50U);
        for (const std::vector<double>& row : rows)
            EXPECT_EQ(random.GetFloat(), float(row[1])) << seed;
    }
}

TEST(PerlinNoise, NoiseEqualsThePublishedReferenceOnAGridWithNegativeCoordinates)
{
    std::string input;
    std::vector<std::pair<float, float>> points;
    for (int j = -12; j <= 12; ++j)
        for (int i = -12; i <= 12; ++i)
            points.emplace_back(float(i) * 0.37F + 0.013F * float(j), float(j) * 0.61F - 3.0F);
    points.emplace_back(300.25F, -511.75F);
    for (const auto& p : points)
    {
        char line[64];
        std::snprintf(line, sizeof(line), "%.9g %.9g\n", double(p.first), double(p.second));
        input += line;
    }
    const std::vector<std::vector<double>> rows = RunDetailReference("noise", std::vector<uint8_t>(input.begin(), input.end()));
    ASSERT_EQ(rows.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_NEAR(PerlinNoise::Noise(points[i].first, points[i].second), rows[i][0], 1e-6) << points[i].first << "," << points[i].second;
    EXPECT_EQ(PerlinNoise::Noise(-3.2F, 1.5F), PerlinNoise::Noise(3.2F, 1.5F));
    EXPECT_EQ(PerlinNoise::Noise(4.0F, -7.0F), 0.0F);
    EXPECT_EQ(PerlinNoise::Noise(1e30F, 2.0F), 0.0F);
}

TEST_F(DetailTest, ResolutionGivesThePatchCountAndSamples)
{
    struct Case { int resolution, perPatch, count, samples; };
    const Case cases[] = {{1024, 16, 64, 16}, {100, 3, 33, 8}, {10, 100, 0, 100}, {4000, 2000, 2, 1000}};
    for (const Case& c : cases)
    {
        DetailDatabase& details = Details(c.resolution, c.perPatch);
        EXPECT_EQ(details.GetPatchCount(), c.count) << c.resolution << "/" << c.perPatch;
        EXPECT_EQ(details.GetPatchSamples(), c.samples) << c.resolution << "/" << c.perPatch;
        EXPECT_EQ(details.GetPatches().size(), size_t(c.count * c.count));
    }
    DetailDatabase& fresh = Make<TerrainData>().GetDetailDatabase();
    EXPECT_EQ(fresh.GetResolution(), 0);
    EXPECT_EQ(fresh.GetPatchSamples(), 8);
}

TEST_F(DetailTest, APerPatchResolutionOfZeroOrLessLogsAndChangesNothing)
{
    DetailDatabase& details = Details(64, 16);
    std::vector<int> ones = Filled(4, 1);
    details.SetLayer(0, 0, 2, 2, 0, ones.data());
    for (int perPatch : {0, -8})
    {
        LogCapture log;
        details.SetDetailResolution(64, perPatch);
        EXPECT_EQ(log.Count("Detail resolution per patch must be greater than 0"), 1);
    }
    EXPECT_EQ(details.GetPatchCount(), 4);
    EXPECT_EQ(details.GetPatchSamples(), 16);
    EXPECT_FALSE(details.IsPatchEmpty(0, 0));
}

TEST_F(DetailTest, AMapLargerThanTheLargestIsRefusedAndChangesNothing)
{
    DetailDatabase& details = Details(64, 16);
    std::vector<int> ones = Filled(4, 1);
    details.SetLayer(0, 0, 2, 2, 0, ones.data());
    // (resolution, per patch): 8 GB of patches, 10000 x 1000 samples, one over the side, and 4096 itself.
    const struct
    {
        int resolution, perPatch;
        bool refused;
    } cases[] = {{1 << 20, 8, true}, {INT32_MAX, 1000, true}, {4104, 8, true}, {100000, 3, true}, {4096, 8, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.resolution) + " / " + std::to_string(c.perPatch));
        EXPECT_EQ(!c.refused, details.SetDetailResolution(c.resolution, c.perPatch));
        if (c.refused)
        {
            EXPECT_EQ(details.GetPatchCount(), 4);
            EXPECT_EQ(details.GetPatchSamples(), 16);
            EXPECT_FALSE(details.IsPatchEmpty(0, 0));
        }
    }
    EXPECT_EQ(details.GetResolution(), 4096);
}

TEST_F(DetailTest, ZeroResolutionAndBadLayersLogAndChangeNothing)
{
    DetailDatabase& empty = Make<TerrainData>().GetDetailDatabase();
    empty.GetDetailPrototypes().push_back(GrassQuad());
    std::vector<int> buffer = Filled(4, 7);
    {
        LogCapture log;
        empty.GetLayer(0, 0, 2, 2, 0, buffer.data());
        empty.SetLayer(0, 0, 2, 2, 0, buffer.data());
        EXPECT_EQ(empty.GetSupportedLayers(0, 0, 2, 2, nullptr), 0);
        EXPECT_EQ(log.Count("Terrain has zero detail resolution"), 3);
    }
    EXPECT_EQ(buffer, Filled(4, 7));

    DetailDatabase& details = Details(32, 8, 2);
    for (int layer : {-1, 2})
    {
        LogCapture log;
        details.SetLayer(0, 0, 2, 2, layer, buffer.data());
        EXPECT_EQ(log.Count("Detail index out of bounds in DetailDatabase.SetLayers"), 1) << layer;
    }
    for (int py = 0; py < 4; ++py)
        for (int px = 0; px < 4; ++px)
            EXPECT_TRUE(details.IsPatchEmpty(px, py));
    LogCapture log;
    details.RemoveDetailPrototype(0);
    EXPECT_EQ(log.Count("only implemented in editor"), 1);
    EXPECT_EQ(details.GetDetailPrototypes().size(), 2U);
}

TEST_F(DetailTest, WritesClampReadBackAndAllZerosRemoveTheLayer)
{
    DetailDatabase& details = Details(32, 8, 3);
    // 10 x 6 samples from (5, 3): four patches, values -5 .. 300.
    std::vector<int> values(60);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int(i) * 6 - 5;
    values[7] = 300;
    details.SetLayer(5, 3, 10, 6, 2, values.data());
    std::vector<int> back = Filled(60, -1);
    details.GetLayer(5, 3, 10, 6, 2, back.data());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back[i], std::min(std::max(values[i], 0), 255)) << i;
    EXPECT_EQ(back[0], 0);
    EXPECT_EQ(back[7], 255);
    // Layer 1 occurs nowhere: the buffer stays as it was.
    std::vector<int> untouched = Filled(60, 9);
    details.GetLayer(5, 3, 10, 6, 1, untouched.data());
    EXPECT_EQ(untouched, Filled(60, 9));

    // Patch (1, 0) spans x 8..15, y 0..7: all zeros over it removes the layer there only.
    std::vector<int> zeros = Filled(64, 0);
    details.SetLayer(8, 0, 8, 8, 2, zeros.data());
    EXPECT_TRUE(details.IsPatchEmpty(1, 0));
    EXPECT_FALSE(details.IsPatchEmpty(0, 0));
    EXPECT_TRUE(details.GetPatches()[1].layerIndices.bytes.empty());
    EXPECT_TRUE(details.GetPatches()[1].numberOfObjects.bytes.empty());

    // A later local layer moves down when an earlier one goes.
    std::vector<int> ones = Filled(64, 1);
    details.SetLayer(0, 16, 8, 8, 0, ones.data());
    details.SetLayer(0, 16, 8, 8, 1, ones.data());
    details.SetLayer(0, 16, 8, 8, 0, zeros.data());
    const DetailPatch& patch = details.GetPatches()[8];
    EXPECT_EQ(patch.layerIndices.bytes, std::vector<uint8_t>({1}));
    EXPECT_EQ(patch.numberOfObjects.bytes, std::vector<uint8_t>(64, 1));
}

TEST_F(DetailTest, RectanglesEndingOnAPatchBorderAndOutsideTheMapTouchOnlyTheirSamples)
{
    DetailDatabase& details = Details(32, 8, 1);
    std::vector<int> ones = Filled(64, 1);
    details.SetLayer(0, 0, 8, 8, 0, ones.data());
    EXPECT_FALSE(details.IsPatchEmpty(0, 0));
    EXPECT_TRUE(details.IsPatchEmpty(1, 0));
    EXPECT_TRUE(details.IsPatchEmpty(0, 1));
    EXPECT_EQ(details.GetSupportedLayers(8, 0, 8, 8, nullptr), 0);

    // Starting at or beyond the map's end, or before its start: nothing outside the buffer is touched.
    struct Case { int x, y, w, h; };
    const Case outside[] = {{32, 0, 4, 4}, {40, 40, 3, 3}, {0, 32, 4, 4}, {-10, -10, 4, 4}, {31, 31, 0, 5}};
    for (const Case& c : outside)
    {
        std::vector<int> guard = Filled(c.w * c.h + 2, 5);
        details.GetLayer(c.x, c.y, c.w, c.h, 0, guard.data() + 1);
        EXPECT_EQ(guard, Filled(c.w * c.h + 2, 5)) << c.x << "," << c.y;
        details.SetLayer(c.x, c.y, c.w, c.h, 0, guard.data() + 1);
    }
    // Straddling the far corner: only the inside samples are written and read.
    std::vector<int> corner = Filled(16, 3);
    details.SetLayer(30, 30, 4, 4, 0, corner.data());
    std::vector<int> back = Filled(16, -1);
    details.GetLayer(30, 30, 4, 4, 0, back.data());
    const std::vector<int> expected = {3, 3, -1, -1, 3, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(back, expected);
    EXPECT_EQ(details.GetPatches()[15].numberOfObjects.bytes[6 * 8 + 6], 3);
}

TEST_F(DetailTest, SupportedLayersCountLayersPresentEvenWithZerosInsideTheRectangle)
{
    DetailDatabase& details = Details(32, 8, 4);
    std::vector<int> one = {1};
    details.SetLayer(0, 0, 1, 1, 3, one.data());
    details.SetLayer(7, 7, 1, 1, 1, one.data());
    details.SetLayer(9, 0, 1, 1, 2, one.data());
    EXPECT_EQ(details.GetSupportedLayers(2, 2, 2, 2, nullptr), 2);
    std::vector<int> found(2, -1);
    EXPECT_EQ(details.GetSupportedLayers(2, 2, 2, 2, found.data()), 2);
    EXPECT_EQ(found, std::vector<int>({1, 3}));
    std::vector<int> all(3, -1);
    EXPECT_EQ(details.GetSupportedLayers(0, 0, 32, 32, all.data()), 3);
    EXPECT_EQ(all, std::vector<int>({1, 2, 3}));
    // A layer naming a prototype that is gone is not flagged.
    details.GetDetailPrototypes().resize(2);
    EXPECT_EQ(details.GetSupportedLayers(0, 0, 32, 32, all.data()), 1);
    EXPECT_EQ(all[0], 1);
}

TEST_F(DetailTest, UsersSeeTheDirtyPatchesDuringTheNotificationAndTheFlagsAreClearedAfter)
{
    DetailDatabase& details = Details(32, 8, 1);
    Nerin::GameObject& user = MakeGameObject("User");
    m_Data->AddUser(&user);
    static std::vector<int> dirtySeen;
    static DetailDatabase* seen;
    dirtySeen.clear();
    seen = &details;
    g_OnTerrainChange = [](const TerrainChange& change) {
        EXPECT_EQ(change.flags, int(TerrainData::kChangedDetails));
        for (int py = 0; py < 4; ++py)
            for (int px = 0; px < 4; ++px)
                if (seen->IsPatchDirty(px, py))
                    dirtySeen.push_back(py * 4 + px);
    };
    std::vector<int> twos = Filled(4, 2);
    details.SetLayer(7, 7, 2, 2, 0, twos.data());
    EXPECT_EQ(dirtySeen, std::vector<int>({0, 1, 4, 5}));
    for (int i = 0; i < 16; ++i)
        EXPECT_FALSE(details.IsPatchDirty(i % 4, i / 4));
    // Writing the stored values again leaves every patch clean.
    dirtySeen.clear();
    details.SetLayer(7, 7, 2, 2, 0, twos.data());
    EXPECT_TRUE(dirtySeen.empty());
    EXPECT_EQ(ReceivedTerrainChanges().size(), 2U);
    g_OnTerrainChange = nullptr;
}

TEST(DetailInstances, DitherCountsFollowTheDensity)
{
    int half = 0;
    for (int lx = 0; lx < 8; ++lx)
        for (int ly = 0; ly < 8; ++ly)
        {
            const int dither = (lx & 7) * 8 + (ly & 7);
            (void)dither;
            const int atHalf = DetailDatabase::InstanceCount(lx, ly, 1, 0.5F);
            half += atHalf;
            EXPECT_EQ(DetailDatabase::InstanceCount(lx, ly, 200, 0.0F), 0);
            for (int n : {1, 7, 255})
                EXPECT_EQ(DetailDatabase::InstanceCount(lx, ly, n, 1.0F), n);
        }
    EXPECT_EQ(half, 32);
    // Dither values above 32 make the instance: (0, 1) holds 49, (0, 0) holds 1, (1, 0) holds 33.
    EXPECT_EQ(DetailDatabase::InstanceCount(0, 1, 1, 0.5F), 1);
    EXPECT_EQ(DetailDatabase::InstanceCount(0, 0, 1, 0.5F), 0);
    EXPECT_EQ(DetailDatabase::InstanceCount(1, 0, 1, 0.5F), 1);
    EXPECT_EQ(DetailDatabase::InstanceCount(7, 7, 1, 0.5F), 0);
}

TEST_F(DetailTest, AFullPatchIsCutAt50000VerticesAndTheCountMatchesTheGeneration)
{
    DetailDatabase& details = Details(16, 8, 2);
    std::vector<int> full = Filled(64, 255);
    details.SetLayer(0, 0, 8, 8, 0, full.data());
    details.SetLayer(0, 0, 8, 8, 1, full.data());
    int vertices = 0;
    int indices = 0;
    details.ComputeVertexAndTriangleCount(details.GetPatches()[0], kDetailGrassBillboard, 1.0F, &vertices, &indices);
    EXPECT_EQ(vertices, 50000);
    EXPECT_EQ(indices, 75000);
    DetailMeshData data;
    details.GenerateMeshData(0, 0, Vector3f(100.0F, 10.0F, 100.0F), kDetailGrassBillboard, 1.0F, vertices, indices, data);
    EXPECT_EQ(data.positions.size(), 50000U);
    EXPECT_EQ(data.indices.size(), 75000U);
    EXPECT_EQ(data.indices.back(), 49996) << "the last quad's closing index is its first vertex";

    // Below density 1 the count follows the generation sample by sample, across both layers.
    for (float density : {0.3F, 0.9F, 0.97F})
    {
        details.ComputeVertexAndTriangleCount(details.GetPatches()[0], kDetailGrassBillboard, density, &vertices, &indices);
        details.GenerateMeshData(0, 0, Vector3f(100.0F, 10.0F, 100.0F), kDetailGrassBillboard, density, vertices, indices, data);
        EXPECT_LE(vertices, 50000);
        EXPECT_EQ(data.positions.size(), size_t(vertices)) << density;
        EXPECT_EQ(data.indices.size(), size_t(indices)) << density;
    }
    // Fewer counted than generated: never past the given numbers.
    details.GenerateMeshData(0, 0, Vector3f(100.0F, 10.0F, 100.0F), kDetailGrassBillboard, 1.0F, 400, 600, data);
    EXPECT_EQ(data.positions.size(), 400U);
    EXPECT_EQ(data.indices.size(), 600U);
}

TEST_F(DetailTest, UnusablePrototypesAddNoInstances)
{
    DetailDatabase& details = Details(16, 8, 3);
    details.GetDetailPrototypes()[1] = GrassQuad();
    details.GetDetailPrototypes()[1].vertices.push_back(Vector3f(0.0F, 2.0F, 0.0F));
    details.GetDetailPrototypes()[1].colors.push_back(ColorRGBA32(255, 255, 255, 255));
    details.GetDetailPrototypes()[1].uvs.push_back(Vector2f(0.5F, 1.0F));
    details.GetDetailPrototypes()[2].renderMode = kDetailVertexLitMesh;
    std::vector<int> ones = Filled(64, 1);
    for (int layer = 0; layer < 3; ++layer)
        details.SetLayer(0, 0, 8, 8, layer, ones.data());
    // A local layer naming a prototype that is not there (replaced by fewer, or damaged data).
    DetailPatch& patch = details.GetPatches()[0];
    patch.layerIndices.bytes.push_back(9);
    patch.numberOfObjects.bytes.insert(patch.numberOfObjects.bytes.end(), 64, 1);
    int vertices = -1;
    int indices = -1;
    details.ComputeVertexAndTriangleCount(details.GetPatches()[0], kDetailGrassBillboard, 1.0F, &vertices, &indices);
    EXPECT_EQ(vertices, 64 * 4) << "only the quad of layer 0";
    DetailMeshData data;
    details.GenerateMeshData(0, 0, Vector3f(10.0F, 10.0F, 10.0F), kDetailGrassBillboard, 1.0F, vertices, indices, data);
    EXPECT_EQ(data.positions.size(), 256U);
    details.ComputeVertexAndTriangleCount(details.GetPatches()[0], kDetailVertexLitMesh, 1.0F, &vertices, &indices);
    EXPECT_EQ(vertices, 0);
    EXPECT_EQ(indices, 0);
}

TEST_F(DetailTest, InstancesStandOnTheHeightmapAndRebuildsAreIdentical)
{
    DetailDatabase& details = Details(32, 8, 1);
    Heightmap& heightmap = m_Data->GetHeightmap();
    heightmap.SetResolution(33);
    heightmap.SetSize(Vector3f(300.0F, 40.0F, 200.0F));
    const int side = heightmap.GetWidth();
    std::vector<float> heights(size_t(side * side));
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = float(i % 7) * 0.1F + float(i / size_t(side)) * 0.01F;
    heightmap.SetHeights(0, 0, side, side, heights.data(), false);
    std::vector<int> counts(64);
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] = int(i % 5);
    details.SetLayer(8, 16, 8, 8, 0, counts.data());
    details.SetLayer(16, 16, 8, 8, 0, counts.data());
    const Vector3f size = heightmap.GetSize();
    int vertices = 0;
    int indices = 0;
    details.ComputeVertexAndTriangleCount(details.GetPatches()[2 * 4 + 1], kDetailGrassBillboard, 1.0F, &vertices, &indices);
    DetailMeshData first;
    DetailMeshData again;
    DetailMeshData neighbour;
    details.GenerateMeshData(1, 2, size, kDetailGrassBillboard, 1.0F, vertices, indices, first);
    details.GenerateMeshData(2, 2, size, kDetailGrassBillboard, 1.0F, vertices, indices, neighbour);
    details.GenerateMeshData(1, 2, size, kDetailGrassBillboard, 1.0F, vertices, indices, again);
    ASSERT_EQ(first.positions.size(), size_t(vertices));
    EXPECT_EQ(std::memcmp(first.positions.data(), again.positions.data(), first.positions.size() * sizeof(Vector3f)), 0);
    EXPECT_EQ(std::memcmp(first.colors.data(), again.colors.data(), first.colors.size() * sizeof(ColorRGBA32)), 0);
    EXPECT_EQ(std::memcmp(first.tangents.data(), again.tangents.data(), first.tangents.size() * sizeof(Vector4f)), 0);
    EXPECT_NE(first.uv1[0].x + 1.0F / 4.0F, neighbour.uv1[0].x) << "equal counts in two patches are placed apart";
    for (size_t v = 0; v < first.positions.size(); ++v)
    {
        const Vector2f n = first.uv1[v];
        EXPECT_EQ(first.positions[v].y, heightmap.GetInterpolatedHeight(n.x, n.y)) << v;
        EXPECT_GT(first.positions[v].y, 0.0F) << v;
        EXPECT_EQ(first.positions[v].x, n.x * size.x);
        EXPECT_GE(n.x, 8.0F / 32.0F);
        EXPECT_LE(n.x, 16.0F / 32.0F);
    }
}

TEST_F(DetailTest, ABillboardPatchEqualsTheNumpyModel)
{
    DetailDatabase& details = Details(48, 12, 1);
    DetailPrototype& p = details.GetDetailPrototypes()[0];
    p.noiseSpread = 0.37F;
    p.minWidth = 0.5F;
    p.maxWidth = 1.5F;
    p.minHeight = 0.25F;
    p.maxHeight = 2.0F;
    std::vector<int> counts(144);
    std::vector<uint8_t> bytes(144);
    for (size_t i = 0; i < counts.size(); ++i)
    {
        counts[i] = int((i * 7) % 6);
        bytes[i] = uint8_t(counts[i]);
    }
    details.SetLayer(24, 12, 12, 12, 0, counts.data());
    const Vector3f size(200.0F, 30.0F, 150.0F);
    const float density = 0.8F;
    int vertices = 0;
    int indices = 0;
    details.ComputeVertexAndTriangleCount(details.GetPatches()[1 * 4 + 2], kDetailGrassBillboard, density, &vertices, &indices);
    DetailMeshData data;
    details.GenerateMeshData(2, 1, size, kDetailGrassBillboard, density, vertices, indices, data);

    char arguments[512];
    std::snprintf(arguments, sizeof(arguments), "billboards 4 12 2 1 %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g",
                  double(density), double(size.x), double(size.z), double(p.noiseSpread), double(p.minWidth), double(p.maxWidth),
                  double(p.minHeight), double(p.maxHeight), double(p.dryColor.r), double(p.dryColor.g), double(p.dryColor.b),
                  double(p.dryColor.a), double(p.healthyColor.r), double(p.healthyColor.g), double(p.healthyColor.b), double(p.healthyColor.a));
    const std::vector<std::vector<double>> rows = RunDetailReference(arguments, bytes);
    ASSERT_EQ(data.positions.size(), rows.size() * 4);
    ASSERT_GT(rows.size(), 100U);
    float maxHalf = 0.0F;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const std::vector<double>& row = rows[i];
        const size_t v = i * 4;
        EXPECT_EQ(data.uv1[v].x, float(row[0])) << i;
        EXPECT_EQ(data.uv1[v].y, float(row[1])) << i;
        EXPECT_NEAR(data.tangents[v + 2].x, row[2], 1e-6) << i;
        EXPECT_NEAR(data.tangents[v + 1].y, row[3], 1e-6) << i;
        EXPECT_EQ(data.tangents[v].x, -data.tangents[v + 2].x);
        EXPECT_EQ(data.tangents[v + 3].y, 0.0F);
        // Vertex 1 is white: the product keeps the tint byte; vertex 0 (160, alpha 0) scales it.
        const ColorRGBA32 c = data.colors[v + 1];
        EXPECT_EQ(int(c.r), int(row[4])) << i;
        EXPECT_EQ(int(c.g), int(row[5])) << i;
        EXPECT_EQ(int(c.b), int(row[6])) << i;
        EXPECT_EQ(int(c.a), int(row[7])) << i;
        EXPECT_EQ(int(data.colors[v].r), (160 * (int(row[4]) + 1)) >> 8);
        EXPECT_EQ(int(data.colors[v].a), 0);
        EXPECT_EQ(data.indices[i * 6 + 4], uint16_t(v + 3));
        maxHalf = std::max(maxHalf, float(row[2]));
    }
    EXPECT_NEAR(data.maxHalfWidth, maxHalf, 1e-6);
}

TEST_F(DetailTest, BuiltMeshesHoldTheGeneratedChannelsAndBillboardBoundsReachPastTheQuads)
{
    DetailDatabase& details = Details(32, 8, 1);
    DetailPrototype& p = details.GetDetailPrototypes()[0];
    p.minHeight = 3.0F;
    p.maxHeight = 4.0F;
    std::vector<int> counts = Filled(64, 2);
    details.SetLayer(0, 0, 8, 8, 0, counts.data());
    const Vector3f size(64.0F, 10.0F, 64.0F);
    EXPECT_EQ(details.BuildMesh(1, 0, size, kDetailGrassBillboard, 1.0F), nullptr) << "a patch without instances gives no mesh";
    EXPECT_EQ(details.BuildMesh(0, 0, size, kDetailGrassMesh, 1.0F), nullptr) << "no prototype of that mode";
    Mesh* mesh = details.BuildMesh(0, 0, size, kDetailGrassBillboard, 1.0F);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), 13U);
    EXPECT_EQ(mesh->GetVertexCount(), 512);
    DetailMeshData data;
    details.GenerateMeshData(0, 0, size, kDetailGrassBillboard, 1.0F, 512, 768, data);
    Vector3f lo = data.positions[0];
    Vector3f hi = data.positions[0];
    for (const Vector3f& v : data.positions)
    {
        lo = Vector3f(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = Vector3f(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    const float widen = std::max(data.maxHeight, data.maxHalfWidth);
    EXPECT_GE(data.maxHeight, 3.0F);
    const AABB& bounds = mesh->GetBounds();
    EXPECT_NEAR(bounds.GetCenter().x - bounds.GetExtent().x, lo.x - widen, 1e-4);
    EXPECT_NEAR(bounds.GetCenter().z + bounds.GetExtent().z, hi.z + widen, 1e-4);
    EXPECT_NEAR(bounds.GetCenter().y - bounds.GetExtent().y, lo.y, 1e-4) << "the bottom stays where the vertices are";
    EXPECT_NEAR(bounds.GetCenter().y + bounds.GetExtent().y, hi.y + data.maxHeight, 1e-4);
    DestroySingleObject(mesh);
}

TEST_F(DetailTest, DamagedPatchesAreClearedOrSkippedWithoutReadingPastThem)
{
    // A patch array that does not match the resolution empties the map with an error.
    DetailDatabase& details = Details(32, 8, 1);
    details.GetPatches().resize(3);
    {
        LogCapture log;
        details.CheckStoredPatches();
        EXPECT_EQ(log.Count("The stored detail patches do not match the detail resolution"), 1);
    }
    EXPECT_EQ(details.GetPatchCount(), 0);
    EXPECT_TRUE(details.GetPatches().empty());
    DetailDatabase& fine = Details(32, 8, 1);
    {
        LogCapture log;
        fine.CheckStoredPatches();
        EXPECT_TRUE(log.Messages().empty());
    }

    // Patches naming more layers than their counts hold: counts and meshes use only the counted layers,
    // and writing a layer whose counts are missing fills them in first.
    DetailPatch& patch = fine.GetPatches()[0];
    patch.layerIndices.bytes = {0, 0, 0};
    patch.numberOfObjects.bytes.assign(64 + 10, 1);
    int vertices = -1;
    int indices = -1;
    fine.ComputeVertexAndTriangleCount(patch, kDetailGrassBillboard, 1.0F, &vertices, &indices);
    EXPECT_EQ(vertices, 64 * 4);
    DetailMeshData data;
    fine.GenerateMeshData(0, 0, Vector3f(10.0F, 10.0F, 10.0F), kDetailGrassBillboard, 1.0F, vertices, indices, data);
    EXPECT_EQ(data.positions.size(), size_t(vertices));
    DetailPatch& other = fine.GetPatches()[1];
    other.layerIndices.bytes = {0};
    std::vector<int> twos = Filled(64, 2);
    fine.SetLayer(8, 0, 8, 8, 0, twos.data());
    EXPECT_EQ(other.numberOfObjects.bytes, std::vector<uint8_t>(64, 2));
    std::vector<int> back = Filled(64, 0);
    fine.GetLayer(8, 0, 8, 8, 0, back.data());
    EXPECT_EQ(back, twos);
}
