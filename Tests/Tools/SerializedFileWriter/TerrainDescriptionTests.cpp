// The terrain lines of scene descriptions: terrain data with its heights formula and records, wind zones
// with their settings and defaults, and malformed lines refused with the line at fault.

#include <gtest/gtest.h>

#include <cmath>

#include "Tools/SerializedFileWriter/SceneDescription.h"

TEST(TerrainDescription, ParsesTerrainDataAndWindZones)
{
    const char* const text = "terraindata Hills\n"
                             "  resolution 129\n"
                             "  size 200 40 120\n"
                             "  heights wave 0.4 0.3 1.5 0.75\n"
                             "  alphamapresolution 256\n"
                             "  basemapresolution 1024\n"
                             "  splat Grass 10 12 1 2\n"
                             "  splat Rock\n"
                             "  detailprototype 1 2 0.5 3 1\n"
                             "  treeprototype 0.5\n"
                             "  treeprototype\n"
                             "  tree 0.5 0 0.25 1 1.2 1 10 20 30 255\n"
                             "gameobject Wind\n"
                             "  windzone mode 1 radius 50 main 2 turbulence 0.5 pulsemagnitude 0.25 pulsefrequency 0.1\n"
                             "gameobject Calm\n"
                             "  windzone\n";
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error, &assets)) << error;
    ASSERT_EQ(assets.terrainData.size(), 1u);
    const SceneTerrainDataDescription& hills = assets.terrainData[0];
    EXPECT_EQ(hills.name, "Hills");
    EXPECT_EQ(hills.resolution, 129);
    EXPECT_FLOAT_EQ(hills.size.y, 40.0F);
    EXPECT_EQ(hills.heights.kind, SceneTerrainHeights::Wave);
    EXPECT_DOUBLE_EQ(hills.heights.At(1.0 / 6.0, 0.0), 0.4 + 0.3 * std::sin(M_PI * 0.5));
    EXPECT_EQ(hills.alphamapResolution, 256);
    EXPECT_EQ(hills.basemapResolution, 1024);
    ASSERT_EQ(hills.splats.size(), 2u);
    EXPECT_EQ(hills.splats[0].texture, "Grass");
    EXPECT_FLOAT_EQ(hills.splats[0].tileSize.y, 12.0F);
    EXPECT_FLOAT_EQ(hills.splats[0].tileOffset.y, 2.0F);
    EXPECT_FLOAT_EQ(hills.splats[1].tileSize.x, 15.0F);
    ASSERT_EQ(hills.detailPrototypes.size(), 1u);
    EXPECT_FLOAT_EQ(hills.detailPrototypes[0].maxHeight, 3.0F);
    EXPECT_EQ(hills.detailPrototypes[0].renderMode, 1);
    EXPECT_EQ(hills.treePrototypeBendFactors, (std::vector<float>{0.5F, 1.0F}));
    ASSERT_EQ(hills.trees.size(), 1u);
    EXPECT_EQ(hills.trees[0].prototype, 1);
    EXPECT_EQ(hills.trees[0].color, ColorRGBA32(10, 20, 30, 255));
    ASSERT_EQ(scene.size(), 2u);
    const SceneWindZoneDescription& wind = scene[0].windZone;
    EXPECT_TRUE(wind.hasWindZone);
    EXPECT_EQ(wind.mode, 1);
    EXPECT_FLOAT_EQ(wind.radius, 50.0F);
    EXPECT_FLOAT_EQ(wind.main, 2.0F);
    EXPECT_FLOAT_EQ(wind.turbulence, 0.5F);
    EXPECT_FLOAT_EQ(wind.pulseMagnitude, 0.25F);
    EXPECT_FLOAT_EQ(wind.pulseFrequency, 0.1F);
    const SceneWindZoneDescription& calm = scene[1].windZone;
    EXPECT_TRUE(calm.hasWindZone);
    EXPECT_EQ(calm.mode, 0);
    EXPECT_FLOAT_EQ(calm.radius, 20.0F);
    EXPECT_FLOAT_EQ(calm.pulseFrequency, 0.01F);
}

TEST(TerrainDescription, RefusesMalformedLines)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"terraindata\n", "line 1: a terraindata needs a name"},
        {"terraindata A\nterraindata A\n", "line 2: the terraindata name \"A\" is used twice"},
        {"terraindata A\n  heights bumpy 1\n", "line 2: heights are flat, slope or wave"},
        {"terraindata A\n  heights slope 1 2\n", "line 2: heights slope needs 3 finite numbers"},
        {"terraindata A\n  heights flat 1 2\n", "line 2: heights flat takes 1 numbers"},
        {"terraindata A\n  resolution 0\n", "line 2: resolution needs one whole number from 1 to 4097"},
        {"terraindata A\n  size 1 2\n", "line 2: size needs three finite numbers x y z"},
        {"terraindata A\n  tree 0 0 0 1 1 0\n", "line 2: tree needs a position x y z, a width and height scale and a tree prototype listed before it"},
        {"terraindata A\n  treeprototype\n  tree 0 0 0 1 1 0 1 2 3\n", "line 3: a tree's colour is four bytes r g b a"},
        {"terraindata A\n  splat\n", "line 2: splat names a texture"},
        {"terraindata A\n  splat Grass 1\n", "line 2: splat takes a texture, then its tile size x y and its offset x y"},
        {"terraindata A\n  detailprototype 1 2 3\n", "line 2: detailprototype needs its minimum and maximum width and height"},
        {"terraindata A\n  grass 1\n", "line 2: unknown terrain data property \"grass\""},
        {"gameobject W\n  windzone mode 2\n", "line 2: a wind zone's mode is 0 (directional) or 1 (spherical)"},
        {"gameobject W\n  windzone gust 1\n", "line 2: unknown wind zone setting \"gust\""},
        {"gameobject W\n  windzone radius\n", "line 2: the wind zone setting radius needs one finite number"},
        {"gameobject W\n  windzone\n  windzone\n", "line 3: a game object has one wind zone"},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        SceneAssetsDescription assets;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error, &assets)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}
