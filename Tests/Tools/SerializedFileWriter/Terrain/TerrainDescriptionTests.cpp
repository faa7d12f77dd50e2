// The terrain and cloth lines of scene descriptions: terrain data with its heights formula, records, grass
// and scattered forests, wind zones, terrain components and colliders, cloth, malformed lines refused
// with the line at fault, and the writer refusing scenes whose lines name what is not there.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tools/SerializedFileWriter/Physics/ClothDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"
#include "Tools/SerializedFileWriter/Terrain/TerrainDescription.h"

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
                             "  paint 1 circle 0.5 0.5 0.25\n"
                             "  paint 0 rect 0 0.1 0.5 1 0.5\n"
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
    ASSERT_EQ(assets.Part<SceneTerrainDataListDescription>().terrains.size(), 1u);
    const SceneTerrainDataDescription& hills = assets.Part<SceneTerrainDataListDescription>().terrains[0];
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
    ASSERT_EQ(hills.paints.size(), 2u);
    EXPECT_EQ(hills.paints[0].layer, 1);
    EXPECT_FLOAT_EQ(hills.paints[0].weight, 1.0F);
    EXPECT_TRUE(hills.paints[0].region.Contains(0.5, 0.7));
    EXPECT_FALSE(hills.paints[0].region.Contains(0.5, 0.76));
    EXPECT_EQ(hills.paints[1].layer, 0);
    EXPECT_FLOAT_EQ(hills.paints[1].weight, 0.5F);
    EXPECT_TRUE(hills.paints[1].region.Contains(0.0, 0.2));
    EXPECT_FALSE(hills.paints[1].region.Contains(0.5, 0.5));
    ASSERT_EQ(hills.detailPrototypes.size(), 1u);
    EXPECT_FLOAT_EQ(hills.detailPrototypes[0].maxHeight, 3.0F);
    EXPECT_EQ(hills.detailPrototypes[0].renderMode, 1);
    EXPECT_EQ(hills.treePrototypeBendFactors, (std::vector<float>{0.5F, 1.0F}));
    ASSERT_EQ(hills.trees.size(), 1u);
    EXPECT_EQ(hills.trees[0].prototype, 1);
    EXPECT_EQ(hills.trees[0].color, ColorRGBA32(10, 20, 30, 255));
    ASSERT_EQ(scene.size(), 2u);
    const SceneWindZoneDescription& wind = scene[0].Part<SceneWindZoneDescription>();
    EXPECT_TRUE(wind.hasWindZone);
    EXPECT_EQ(wind.mode, 1);
    EXPECT_FLOAT_EQ(wind.radius, 50.0F);
    EXPECT_FLOAT_EQ(wind.main, 2.0F);
    EXPECT_FLOAT_EQ(wind.turbulence, 0.5F);
    EXPECT_FLOAT_EQ(wind.pulseMagnitude, 0.25F);
    EXPECT_FLOAT_EQ(wind.pulseFrequency, 0.1F);
    const SceneWindZoneDescription& calm = scene[1].Part<SceneWindZoneDescription>();
    EXPECT_TRUE(calm.hasWindZone);
    EXPECT_EQ(calm.mode, 0);
    EXPECT_FLOAT_EQ(calm.radius, 20.0F);
    EXPECT_FLOAT_EQ(calm.pulseFrequency, 0.01F);
}

TEST(TerrainDescription, ParsesGrassForestsTerrainComponentsAndCloth)
{
    const char* const text = "gameobject Pine\n"
                             "terraindata Forest\n"
                             "  detailprototype 1 2 0.5 1 0 texture Blades\n"
                             "  detailresolution 64 16\n"
                             "  details 0 7\n"
                             "  details 0 3 rect 0 0 0.5 0.25\n"
                             "  details 0 0 circle 0.5 0.5 0.1\n"
                             "  treeprototype 0.25 prefab Pine\n"
                             "  treeprototype prefab Pine\n"
                             "  trees 300 9\n"
                             "gameobject Ground\n"
                             "  terrain Forest treedistance 400 billboarddistance 30 maxmeshtrees 12 castshadows 0 lightmapindex 3\n"
                             "  terraincollider Forest\n"
                             "gameobject Flag\n"
                             "  interactivecloth attach Pole attach Top density 2 damping 0.25\n"
                             "  clothrenderer Banner\n";
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(text, scene, error, &assets)) << error;
    ASSERT_EQ(assets.Part<SceneTerrainDataListDescription>().terrains.size(), 1u);
    const SceneTerrainDataDescription& forest = assets.Part<SceneTerrainDataListDescription>().terrains[0];
    ASSERT_EQ(forest.detailPrototypes.size(), 1u);
    EXPECT_EQ(forest.detailPrototypes[0].renderMode, 0);
    EXPECT_EQ(forest.detailPrototypes[0].texture, "Blades");
    EXPECT_EQ(forest.detailResolution, 64);
    EXPECT_EQ(forest.detailResolutionPerPatch, 16);
    ASSERT_EQ(forest.detailCounts.size(), 3u);
    EXPECT_EQ(forest.detailCounts[0].count, 7);
    EXPECT_EQ(forest.detailCounts[0].region.shape, SceneTerrainRegion::All);
    EXPECT_EQ(forest.detailCounts[1].count, 3);
    EXPECT_EQ(forest.detailCounts[1].region.shape, SceneTerrainRegion::Rect);
    EXPECT_FLOAT_EQ(forest.detailCounts[1].region.values[2], 0.5F);
    EXPECT_EQ(forest.detailCounts[2].region.shape, SceneTerrainRegion::Circle);
    EXPECT_FLOAT_EQ(forest.detailCounts[2].region.values[2], 0.1F);
    EXPECT_EQ(forest.treePrototypeBendFactors, (std::vector<float>{0.25F, 1.0F}));
    EXPECT_EQ(forest.treePrototypePrefabs, (std::vector<std::string>{"Pine", "Pine"}));
    ASSERT_EQ(forest.trees.size(), 300u);
    for (const SceneTreeDescription& tree : forest.trees)
    {
        EXPECT_TRUE(tree.onGround);
        EXPECT_GE(tree.position.x, 0.0F);
        EXPECT_LE(tree.position.x, 1.0F);
        EXPECT_GE(tree.widthScale, 0.8F);
        EXPECT_LE(tree.widthScale, 1.2F);
    }
    EXPECT_EQ(forest.trees[0].prototype, 0);
    EXPECT_EQ(forest.trees[1].prototype, 1);
    EXPECT_NE(forest.trees[0].position.x, forest.trees[1].position.x);

    ASSERT_EQ(scene.size(), 3u);
    const SceneTerrainComponentDescription& ground = scene[1].Part<SceneTerrainComponentDescription>();
    EXPECT_EQ(ground.terrainData, "Forest");
    EXPECT_EQ(ground.colliderData, "Forest");
    EXPECT_FLOAT_EQ(ground.treeDistance, 400.0F);
    EXPECT_FLOAT_EQ(ground.billboardDistance, 30.0F);
    EXPECT_FLOAT_EQ(ground.crossFadeLength, 5.0F);
    EXPECT_EQ(ground.maxMeshTrees, 12);
    EXPECT_EQ(ground.castShadows, 0);
    EXPECT_EQ(ground.lightmapIndex, 3);
    EXPECT_TRUE(scene[0].Part<SceneTerrainComponentDescription>().terrainData.empty());
    const SceneClothDescription& flag = scene[2].Part<SceneClothDescription>();
    EXPECT_TRUE(flag.hasCloth);
    ASSERT_EQ(flag.attachedTo.size(), 2u);
    EXPECT_EQ(flag.attachedTo[0].gameObject, "Pole");
    EXPECT_EQ(flag.attachedTo[1].gameObject, "Top");
    EXPECT_FLOAT_EQ(flag.density, 2.0F);
    EXPECT_FLOAT_EQ(flag.damping, 0.25F);
    EXPECT_FLOAT_EQ(flag.stretchingStiffness, 1.0F);
    EXPECT_EQ(flag.rendererMaterial, "Banner");
    EXPECT_FALSE(scene[1].Part<SceneClothDescription>().hasCloth);

    // The same seed scatters the same forest.
    std::vector<SceneObjectDescription> again;
    SceneAssetsDescription assetsAgain;
    ASSERT_TRUE(ParseSceneDescription(text, again, error, &assetsAgain)) << error;
    EXPECT_EQ(assetsAgain.Part<SceneTerrainDataListDescription>().terrains[0].trees[299].position.z, forest.trees[299].position.z);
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
        {"terraindata A\n  heights bumpy 1\n", "line 2: heights are flat, slope, wave or file"},
        {"terraindata A\n  heights slope 1 2\n", "line 2: heights slope needs 3 finite numbers"},
        {"terraindata A\n  heights flat 1 2\n", "line 2: heights flat takes 1 numbers"},
        {"terraindata A\n  resolution 0\n", "line 2: resolution needs one whole number from 1 to 4097"},
        {"terraindata A\n  size 1 2\n", "line 2: size needs three finite numbers x y z"},
        {"terraindata A\n  tree 0 0 0 1 1 0\n",
         "line 2: tree needs a position x [y] z (without y on the ground), a width and height scale and a tree prototype listed before it"},
        {"terraindata A\n  treeprototype\n  tree 0 0 0 1 1 0 1 2\n", "line 3: a tree's colour is four bytes r g b a"},
        // Nine numbers are a tree on the ground with its colour: here of a prototype not listed.
        {"terraindata A\n  treeprototype\n  tree 0 0 0 1 1 0 1 2 3\n",
         "line 3: tree needs a position x [y] z (without y on the ground), a width and height scale and a tree prototype listed before it"},
        {"terraindata A\n  splat\n", "line 2: splat names a texture"},
        {"terraindata A\n  splat Grass 1\n", "line 2: splat takes a texture, then its tile size x y and its offset x y"},
        {"terraindata A\n  detailprototype 1 2 3\n", "line 2: detailprototype needs its minimum and maximum width and height"},
        {"terraindata A\n  grass 1\n", "line 2: unknown terraindata property \"grass\""},
        {"gameobject W\n  windzone mode 2\n", "line 2: a wind zone's mode is 0 (directional) or 1 (spherical)"},
        {"gameobject W\n  windzone gust 1\n", "line 2: unknown wind zone setting \"gust\""},
        {"gameobject W\n  windzone radius\n", "line 2: the wind zone setting radius needs one finite number"},
        {"gameobject W\n  windzone\n  windzone\n", "line 3: a game object has one wind zone"},
        {"terraindata A\n  detailprototype 1 2 1 2 texture\n", "line 2: a detail prototype's texture needs a name"},
        {"terraindata A\n  treeprototype tall\n", "line 2: treeprototype takes one bend factor"},
        {"terraindata A\n  treeprototype 1 2\n", "line 2: treeprototype takes a bend factor and prefab <game object>"},
        {"terraindata A\n  treeprototype prefab\n", "line 2: a tree prototype's prefab needs a game object name"},
        {"terraindata A\n  detailresolution 64 4\n", "line 2: detailresolution needs the samples per side (0 to 4048) and per patch (8 to 128)"},
        {"terraindata A\n  details 0 1\n", "line 2: details needs a detail prototype listed before it and a count from 0 to 255"},
        {"terraindata A\n  detailprototype 1 2 1 2\n  details 0 256\n", "line 3: details needs a detail prototype listed before it and a count from 0 to 255"},
        {"terraindata A\n  trees 10 1\n", "line 2: trees needs a count (0 to 100000) and a seed, after a tree prototype"},
        {"terraindata A\n  detailprototype 1 2 1 2\n  details 0 1 square 0 0 1\n",
         "line 3: details takes a prototype, a count and a region: all, rect <u0> <v0> <u1> <v1> or circle <u> <v> <radius>"},
        {"terraindata A\n  detailprototype 1 2 1 2\n  details 0 1 rect 0 0 1\n", "line 3: details takes a prototype, a count and a region: all, rect <u0> <v0> <u1> <v1> or circle <u> <v> <radius>"},
        {"terraindata A\n  paint 0 all\n", "line 2: paint needs a splat layer listed before it (0 for the first)"},
        {"terraindata A\n  splat G\n  paint 1 all\n", "line 3: paint needs a splat layer listed before it (0 for the first)"},
        {"terraindata A\n  splat G\n  paint 0\n", "line 3: paint takes a layer, then a region: all, rect <u0> <v0> <u1> <v1> or circle <u> <v> <radius>"},
        {"terraindata A\n  splat G\n  paint 0 circle 0.5 0.5 -1\n", "line 3: paint takes a layer, then a region: all, rect <u0> <v0> <u1> <v1> or circle <u> <v> <radius>"},
        {"terraindata A\n  splat G\n  paint 0 all 1.5\n", "line 3: a paint stroke's weight is one number from 0 to 1"},
        {"terraindata A\n  splat G\n  paint 0 all 0.5 2\n", "line 3: a paint stroke's weight is one number from 0 to 1"},
        {"gameobject G\n  terrain\n", "line 2: terrain names a terrain data"},
        {"gameobject G\n  terrain A fog 1\n", "line 2: unknown terrain setting \"fog\""},
        {"gameobject G\n  terrain A castshadows 2\n", "line 2: castshadows is 0 or 1"},
        {"gameobject G\n  terrain A maxlod 1.5\n", "line 2: the terrain setting maxlod needs one whole number"},
        {"gameobject G\n  terrain A pixelerror\n", "line 2: the terrain setting pixelerror needs one finite number"},
        {"gameobject G\n  terrain A\n  terrain A\n", "line 3: a game object has one terrain component"},
        {"gameobject G\n  terraincollider A B\n", "line 2: terraincollider names one terrain data"},
        {"gameobject G\n  terraincollider A\n  terraincollider A\n", "line 3: a game object has one terrain collider"},
        {"gameobject G\n  interactivecloth attach\n", "line 2: attach names a game object with a collider"},
        {"gameobject G\n  interactivecloth wind 1\n", "line 2: unknown cloth setting \"wind\""},
        {"gameobject G\n  interactivecloth damping x\n", "line 2: the cloth setting damping needs one finite number"},
        {"gameobject G\n  interactivecloth\n  interactivecloth\n", "line 3: a game object has one cloth"},
        {"gameobject G\n  clothrenderer\n", "line 2: clothrenderer names one material"},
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

// Lines that parse but name what the description does not hold: the writer tool refuses the scene with
// the description's path and the fault, and exits with 1.
TEST(TerrainDescription, TheWriterRefusesTerrainsAndClothNamingWhatIsNotThere)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"gameobject Ground\n  terrain Nowhere\n", "the terrain of \"Ground\" names \"Nowhere\", which is not a terraindata of the description"},
        {"terraindata A\ngameobject Ground\n  terraincollider B\n",
         "the terrain collider of \"Ground\" names \"B\", which is not a terraindata of the description"},
        {"terraindata A\n  treeprototype prefab Ghost\ngameobject Ground\n  terrain A\n",
         "the tree prefab \"Ghost\" of the terrain data \"A\" is not a game object of the description"},
        {"terraindata A\n  detailprototype 1 2 1 2 texture Missing\n",
         "the detail texture \"Missing\" of the terrain data \"A\" is not a texture of the description"},
        {"gameobject Flag\n  interactivecloth\n", "the cloth of \"Flag\" needs a mesh filter with a mesh on its game object"},
        {"gameobject Post\ngameobject Flag\n  meshfilter plane\n  interactivecloth attach Post\n",
         "the cloth of \"Flag\" is attached to \"Post\", which is not a game object with a collider"},
        {"gameobject Flag\n  meshfilter plane\n  interactivecloth\n  clothrenderer Silk\n",
         "the cloth renderer of \"Flag\" names \"Silk\", which is not a material of the description"},
    };
    PersistentTest::TempFolder folder;
    for (const auto& c : cases)
    {
        const std::string description = folder.Path("level.scene");
        std::ofstream(description, std::ios::binary) << c.text;
        const ChildResult written = RunChildProgram({ .arguments = { NERIN_WRITER_TOOL, folder.Path("Data"), "--scene", "level0=" + description } });
        const std::string& said = written.output;
        EXPECT_EQ(1, written.exitStatus) << c.text << said;
        EXPECT_NE(said.find(description + ": " + c.error), std::string::npos) << c.text << said;
    }
}
