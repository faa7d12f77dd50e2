// The terrain height service through GetITerrainManager: heights of terrains placed off the origin
// against numpy (terrain_reference.py), the edges, other objects, and terrains without extent.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Wind/WindZone.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

class TerrainHeightService : public TerrainTest
{
};

TEST_F(TerrainHeightService, IsInstalledWithTheClasses)
{
    ASSERT_NE(GetITerrainManager(), nullptr);
}

TEST_F(TerrainHeightService, HeightsUnderPointsEqualNumpyForTerrainsOffTheOrigin)
{
    const struct
    {
        int resolution;
        Vector3f size;
        Vector3f corner;
    } cases[] = {{65, Vector3f(200.0F, 40.0F, 120.0F), Vector3f(100.0F, 20.0F, -300.0F)},
                 {33, Vector3f(16.0F, 500.0F, 48.0F), Vector3f(-1000.5F, -7.0F, 250.25F)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.resolution);
        TerrainData& data = Make<TerrainData>();
        Heightmap& heightmap = data.GetHeightmap();
        heightmap.SetResolution(c.resolution);
        heightmap.SetSize(c.size);
        std::mt19937 random(unsigned(c.resolution));
        std::uniform_real_distribution<float> unit(0.0F, 1.0F);
        std::vector<float> values(size_t(c.resolution) * size_t(c.resolution));
        for (float& v : values)
            v = unit(random);
        heightmap.SetHeights(0, 0, c.resolution, c.resolution, values.data(), false);

        // Points inside, on the four edges and just outside.
        std::vector<float> points;
        for (int k = 0; k < 200; ++k)
        {
            points.push_back(c.corner.x + (unit(random) * 1.2F - 0.1F) * c.size.x);
            points.push_back(c.corner.z + (unit(random) * 1.2F - 0.1F) * c.size.z);
        }
        const float edges[] = {c.corner.x, c.corner.z + 1.0F, c.corner.x + c.size.x, c.corner.z + 2.0F, c.corner.x + 3.0F, c.corner.z,
                               c.corner.x + 4.0F, c.corner.z + c.size.z, c.corner.x - 0.01F, c.corner.z + 5.0F};
        points.insert(points.end(), std::begin(edges), std::end(edges));

        PythonScriptRun run;
        run.Write("points.bin", std::string(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(float)));
        const Vector3f& scale = heightmap.GetScale();
        char arguments[256];
        std::snprintf(arguments, sizeof(arguments), "service %d %.9g %.9g %.9g %.9g %.9g %.9g ", c.resolution, scale.x, scale.y, scale.z,
                      c.corner.x, c.corner.y, c.corner.z);
        const std::string samples = SampleBytes(heightmap);
        ASSERT_TRUE(run.Run(NERIN_TERRAIN_REFERENCE, arguments + run.Argument("points.bin"), std::vector<uint8_t>(samples.begin(), samples.end())));
        const std::vector<std::vector<float>> rows = ParseRows(run.Output());
        ASSERT_EQ(rows.size(), points.size() / 2);
        int inside = 0;
        for (size_t k = 0; k < rows.size(); ++k)
        {
            float height = -12345.0F;
            const Vector3f where(points[2 * k], 1e6F, points[2 * k + 1]);
            const bool found = GetITerrainManager()->GetInterpolatedHeight(&data, c.corner, where, height);
            if (std::isnan(rows[k][0]))
            {
                EXPECT_FALSE(found) << where.x << "," << where.z;
                EXPECT_EQ(height, -12345.0F);
            }
            else
            {
                ++inside;
                EXPECT_TRUE(found) << where.x << "," << where.z;
                EXPECT_FLOAT_EQ(height, rows[k][0]) << where.x << "," << where.z;
            }
        }
        EXPECT_GT(inside, 100);
    }
}

TEST_F(TerrainHeightService, TheFlatTerrainOfTheExample)
{
    TerrainData& data = Make<TerrainData>();
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(0);
    heightmap.SetSize(Vector3f(200.0F, 10.0F, 200.0F));
    std::vector<float> half(33 * 33, 0.5F);
    heightmap.SetHeights(0, 0, 33, 33, half.data(), false);
    float height = 0.0F;
    const Vector3f corner(100.0F, 20.0F, 100.0F);
    EXPECT_TRUE(GetITerrainManager()->GetInterpolatedHeight(&data, corner, Vector3f(300.0F, -50.0F, 300.0F), height));
    EXPECT_FLOAT_EQ(height, 25.0F);
    height = 7.0F;
    EXPECT_FALSE(GetITerrainManager()->GetInterpolatedHeight(&data, corner, Vector3f(300.5F, 0.0F, 100.0F), height));
    EXPECT_EQ(height, 7.0F);
}

TEST_F(TerrainHeightService, OtherObjectsAndTerrainsWithoutExtentHaveNoHeight)
{
    WindZone& notTerrain = Make<WindZone>();
    TerrainData& flat = Make<TerrainData>();
    flat.GetHeightmap().SetResolution(0);
    flat.GetHeightmap().SetSize(Vector3f(0.0F, 10.0F, 50.0F));
    TerrainData& thin = Make<TerrainData>();
    thin.GetHeightmap().SetResolution(0);
    thin.GetHeightmap().SetSize(Vector3f(50.0F, 10.0F, 0.0F));
    const Object* objects[] = {nullptr, &notTerrain, &flat, &thin};
    for (const Object* object : objects)
    {
        float height = 3.0F;
        EXPECT_FALSE(GetITerrainManager()->GetInterpolatedHeight(object, Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F), height));
        EXPECT_EQ(height, 3.0F);
    }
}
