// What the terrain, network, procedural and joint lines of scene descriptions write, read back by the
// player's persistent manager and compared field by field with what the description asked for: painted
// splat layers in their alphamaps, detail layers by region and tree instances.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Tools/SerializedFileWriter/DescriptionReadBack.h"

// The program's engine environment is StoredObjectTests.cpp's.
namespace
{
const char* const kPaintedField =
    "texture Sand\n  size 2 2\n  color 200 180 120 255\n"
    "texture Moss\n  size 2 2\n  color 90 120 60 255\n"
    "texture Rock\n  size 2 2\n  color 120 120 120 255\n"
    "texture Snow\n  size 2 2\n  color 240 240 250 255\n"
    "texture Stone\n  size 2 2\n  color 60 60 70 255\n"
    "texture Blade\n  size 2 2\n  color 200 255 120 255\n"
    "texture Bumps\n  size 2 2\n  color 128 128 255 255\n"
    "object PhysicMaterial Slippery\n"
    "gameobject Pine\n"
    "terraindata Field\n"
    "  resolution 33\n"
    "  size 64 8 32\n"
    "  heights slope 0.1 0.2 0.3\n"
    "  alphamapresolution 16\n"
    "  basemapresolution 32\n"
    "  splat Sand 4 4\n"
    "  splat Moss 8 8 1 2\n"
    "  splat Rock\n"
    "  splat Snow\n"
    "  splat Stone\n"
    "  paint 1 rect 0.5 0 1 1\n"
    "  paint 4 circle 0.25 0.25 0.1\n"
    "  paint 2 rect 0 0.75 1 1 0.5\n"
    "  detailprototype 0.3 0.5 0.3 0.6 0 texture Blade\n"
    "  detailprototype 1 2 1 2\n"
    "  detailresolution 32 16\n"
    "  details 0 2\n"
    "  details 0 5 rect 0 0 0.5 0.5\n"
    "  details 1 9 circle 0.75 0.75 0.1\n"
    "  treeprototype 0.5 prefab Pine\n"
    "  treeprototype\n"
    "  tree 0.5 0 0.25 1 1.2 1 10 20 30 255\n"
    "  set m_SplatDatabase.m_Splats[0].normalMap Bumps\n"
    "  set m_DetailDatabase.m_WavingGrassStrength 0.25\n"
    "  set m_DetailDatabase.m_DetailPrototypes[1].healthyColor 0 1 0 1\n"
    "  set m_Heightmap.m_DefaultPhysicMaterial Slippery\n";
} // namespace

TEST(TerrainDataLines, APaintedTerrainReadsBackWithItsWeightsDetailsAndTrees)
{
    TestFolder folder("painted-terrain");
    std::vector<DescribedObject> written;
    std::string error;
    ASSERT_TRUE(WriteDescriptionToFolder(kPaintedField, folder, written, error)) << error;
    DescriptionReadBack back(folder, written);
    TerrainData* data = back.Find<TerrainData>("Field");
    ASSERT_NE(data, nullptr);

    const Heightmap& heightmap = data->GetHeightmap();
    EXPECT_EQ(33, heightmap.GetWidth());
    EXPECT_EQ(Vector3f(64, 8, 32), heightmap.GetSize());
    EXPECT_NEAR(0.1F * 8.0F, heightmap.GetInterpolatedHeight(0.0F, 0.0F), 0.001F);
    EXPECT_NEAR(0.6F * 8.0F, heightmap.GetInterpolatedHeight(1.0F, 1.0F), 0.001F);
    EXPECT_EQ("Slippery", DescriptionReadBack::NameOf(heightmap.GetDefaultPhysicMaterial().GetInstanceID()));

    SplatDatabase& splats = data->GetSplatDatabase();
    const std::vector<SplatPrototype>& layers = splats.GetSplatPrototypes();
    ASSERT_EQ(5u, layers.size());
    const char* const textures[] = {"Sand", "Moss", "Rock", "Snow", "Stone"};
    for (size_t i = 0; i < layers.size(); ++i)
        EXPECT_EQ(textures[i], DescriptionReadBack::NameOf(layers[i].texture.GetInstanceID())) << i;
    EXPECT_EQ(Vector2f(4, 4), layers[0].tileSize);
    EXPECT_EQ("Bumps", DescriptionReadBack::NameOf(layers[0].normalMap.GetInstanceID()));
    EXPECT_EQ(Vector2f(8, 8), layers[1].tileSize);
    EXPECT_EQ(Vector2f(1, 2), layers[1].tileOffset);
    EXPECT_EQ(Vector2f(15, 15), layers[2].tileSize);
    EXPECT_EQ("none", DescriptionReadBack::NameOf(layers[1].normalMap.GetInstanceID()));
    EXPECT_EQ(32, splats.GetBaseMapResolution());

    // Two alphamaps as the player makes them: layers 0-3 and layer 4, 16 x 16 ARGB 32 bit with mips.
    ASSERT_EQ(16, splats.GetAlphamapResolution());
    ASSERT_EQ(2u, splats.GetAlphaTextures().size());
    for (int k = 0; k < 2; ++k)
    {
        Texture2D* alphamap = splats.GetAlphaTexture(k);
        ASSERT_NE(alphamap, nullptr) << k;
        EXPECT_EQ("SplatAlpha " + std::to_string(k), alphamap->GetName());
        EXPECT_EQ(16, alphamap->GetDataWidth());
        EXPECT_EQ(kTexFormatARGB32, alphamap->GetTextureFormat());
        EXPECT_EQ(5, alphamap->CountDataMipmaps());
    }
    // Texel (column, row) has its centre at ((column + 0.5) / 16, (row + 0.5) / 16) of the terrain.
    const struct
    {
        int column, row;
        std::vector<float> weights;
    } texels[] = {
        {0, 0, {1, 0, 0, 0, 0}},            // left of the moss, outside the stone and the rock band
        {2, 2, {1, 0, 0, 0, 0}},            // just outside the stone's circle
        {3, 3, {0, 0, 0, 0, 1}},            // inside it
        {12, 4, {0, 1, 0, 0, 0}},           // the moss half
        {12, 14, {0, 0.5F, 0.5F, 0, 0}},    // half the moss covered by the rock band
        {1, 14, {0.5F, 0, 0.5F, 0, 0}},     // half the sand covered by it
        {7, 11, {1, 0, 0, 0, 0}},           // below the band: v = 0.71875
        {8, 12, {0, 0.5F, 0.5F, 0, 0}},     // the first texel of both
    };
    for (const auto& texel : texels)
    {
        std::vector<float> weights(5, -1.0F);
        splats.GetAlphamaps(texel.column, texel.row, 1, 1, weights.data());
        for (size_t layer = 0; layer < 5; ++layer)
            EXPECT_NEAR(texel.weights[layer], weights[layer], 0.5F / 255.0F + 1e-6F) << texel.column << " " << texel.row << " layer " << layer;
    }

    const DetailDatabase& details = data->GetDetailDatabase();
    ASSERT_EQ(2u, details.GetDetailPrototypes().size());
    const DetailPrototype& blades = details.GetDetailPrototypes()[0];
    EXPECT_EQ((std::vector<float>{0.3F, 0.5F, 0.3F, 0.6F}), (std::vector<float>{blades.minWidth, blades.maxWidth, blades.minHeight, blades.maxHeight}));
    EXPECT_EQ(0, blades.renderMode);
    EXPECT_EQ("Blade", DescriptionReadBack::NameOf(blades.prototypeTexture.GetInstanceID()));
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), details.GetDetailPrototypes()[1].healthyColor);
    EXPECT_EQ(2, details.GetDetailPrototypes()[1].renderMode);
    EXPECT_FLOAT_EQ(0.25F, details.GetWavingGrassStrength());
    ASSERT_EQ(32, details.GetResolution());
    // Sample (x, y) has its centre at ((x + 0.5) / 32, (y + 0.5) / 32).
    const struct
    {
        int x, y, layer, count;
    } samples[] = {
        {3, 3, 0, 5}, {15, 15, 0, 5}, {16, 3, 0, 2}, {3, 20, 0, 2}, {31, 31, 0, 2},
        {24, 24, 1, 9}, {24, 26, 1, 9}, {24, 27, 1, 0}, {3, 3, 1, 0},
    };
    for (const auto& sample : samples)
    {
        int count = 0;  // left alone where the layer is not
        details.GetLayer(sample.x, sample.y, 1, 1, sample.layer, &count);
        EXPECT_EQ(sample.count, count) << sample.x << " " << sample.y << " layer " << sample.layer;
    }

    TreeDatabase& trees = data->GetTreeDatabase();
    ASSERT_EQ(2u, trees.GetTreePrototypes().size());
    EXPECT_EQ("Pine", DescriptionReadBack::NameOf(trees.GetTreePrototypes()[0].prefab.GetInstanceID()));
    EXPECT_FLOAT_EQ(0.5F, trees.GetTreePrototypes()[0].bendFactor);
    EXPECT_EQ("none", DescriptionReadBack::NameOf(trees.GetTreePrototypes()[1].prefab.GetInstanceID()));
    ASSERT_EQ(1u, trees.GetInstances().size());
    const TreeInstance& tree = trees.GetInstances()[0];
    EXPECT_EQ(Vector3f(0.5F, 0, 0.25F), tree.position);
    EXPECT_EQ(1.0F, tree.widthScale);
    EXPECT_EQ(1.2F, tree.heightScale);
    EXPECT_EQ(1, tree.index);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 255), tree.color);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), tree.lightmapColor);
}

TEST(TerrainDataLines, ATerrainWithoutLayersStoresNoAlphamaps)
{
    TestFolder folder("bare-terrain");
    std::vector<DescribedObject> written;
    std::string error;
    ASSERT_TRUE(WriteDescriptionToFolder("terraindata Bare\n  size 16 4 16\n", folder, written, error)) << error;
    for (const DescribedObject& object : written)
        EXPECT_NE(ClassID(Texture2D), object.classID) << object.name;
    DescriptionReadBack back(folder, written);
    TerrainData* data = back.Find<TerrainData>("Bare");
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->GetSplatDatabase().GetAlphaTextures().empty());
}
