// What the terrain, network, procedural and joint lines of scene descriptions write, read back by the
// player's persistent manager and compared field by field with what the description asked for: painted
// splat layers in their alphamaps, detail layers by region and tree instances; the network manager's
// prefab table and the resources table, from the tool over several files; the global managers of object lines at
// their slots; the baked pixels of a procedural material's outputs; mesh colliders on their mesh filters' meshes; light
// probes with the mesh the player interpolates their lighting in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Network/NetworkDescription.h"

// The program's engine environment is StoredObjectTests.cpp's.
namespace
{
// The description written into <folder>/Data/<file>, its file names read from the folder.
bool WriteDescriptionToFolder(const std::string& text, const TestFolder& folder, std::vector<WrittenObject>& written, std::string& error,
                              const std::string& file = "level0")
{
    return WriteLevel({.text = text, .dataFolder = folder.Path("Data"), .descriptionFolder = folder.Folder(), .level = file, .written = &written},
                      error);
}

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
    "  tree 0.25 0.5 1 1 0\n"
    "  set m_SplatDatabase.m_Splats[0].normalMap Bumps\n"
    "  set m_DetailDatabase.m_WavingGrassStrength 0.25\n"
    "  set m_DetailDatabase.m_DetailPrototypes[1].healthyColor 0 1 0 1\n"
    "  set m_Heightmap.m_DefaultPhysicMaterial Slippery\n";
} // namespace

TEST(TerrainDataLines, APaintedTerrainReadsBackWithItsWeightsDetailsAndTrees)
{
    TestFolder folder("painted-terrain");
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(WriteDescriptionToFolder(kPaintedField, folder, written, error)) << error;
    ReadBackLevel back(folder.Path("Data"), written);
    TerrainData* data = back.Find<TerrainData>("Field");
    ASSERT_NE(data, nullptr);

    const Heightmap& heightmap = data->GetHeightmap();
    EXPECT_EQ(33, heightmap.GetWidth());
    EXPECT_EQ(Vector3f(64, 8, 32), heightmap.GetSize());
    EXPECT_NEAR(0.1F * 8.0F, heightmap.GetInterpolatedHeight(0.0F, 0.0F), 0.001F);
    EXPECT_NEAR(0.6F * 8.0F, heightmap.GetInterpolatedHeight(1.0F, 1.0F), 0.001F);
    EXPECT_EQ("Slippery", ReadBackLevel::NameOf(heightmap.GetDefaultPhysicMaterial().GetInstanceID()));

    SplatDatabase& splats = data->GetSplatDatabase();
    const std::vector<SplatPrototype>& layers = splats.GetSplatPrototypes();
    ASSERT_EQ(5u, layers.size());
    const char* const textures[] = {"Sand", "Moss", "Rock", "Snow", "Stone"};
    for (size_t i = 0; i < layers.size(); ++i)
        EXPECT_EQ(textures[i], ReadBackLevel::NameOf(layers[i].texture.GetInstanceID())) << i;
    EXPECT_EQ(Vector2f(4, 4), layers[0].tileSize);
    EXPECT_EQ("Bumps", ReadBackLevel::NameOf(layers[0].normalMap.GetInstanceID()));
    EXPECT_EQ(Vector2f(8, 8), layers[1].tileSize);
    EXPECT_EQ(Vector2f(1, 2), layers[1].tileOffset);
    EXPECT_EQ(Vector2f(15, 15), layers[2].tileSize);
    EXPECT_EQ("none", ReadBackLevel::NameOf(layers[1].normalMap.GetInstanceID()));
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
    EXPECT_EQ("Blade", ReadBackLevel::NameOf(blades.prototypeTexture.GetInstanceID()));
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
    EXPECT_EQ("Pine", ReadBackLevel::NameOf(trees.GetTreePrototypes()[0].prefab.GetInstanceID()));
    EXPECT_FLOAT_EQ(0.5F, trees.GetTreePrototypes()[0].bendFactor);
    EXPECT_EQ("none", ReadBackLevel::NameOf(trees.GetTreePrototypes()[1].prefab.GetInstanceID()));
    ASSERT_EQ(2u, trees.GetInstances().size());
    const TreeInstance& tree = trees.GetInstances()[0];
    EXPECT_EQ(Vector3f(0.5F, 0, 0.25F), tree.position);
    EXPECT_EQ(1.0F, tree.widthScale);
    EXPECT_EQ(1.2F, tree.heightScale);
    EXPECT_EQ(1, tree.index);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 255), tree.color);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), tree.lightmapColor);
    // A tree line without its height stands on the ground: 0.1 + 0.2 u + 0.3 v of the full height there.
    const TreeInstance& standing = trees.GetInstances()[1];
    EXPECT_FLOAT_EQ(0.25F, standing.position.x);
    EXPECT_FLOAT_EQ(0.5F, standing.position.z);
    EXPECT_NEAR(0.3F, standing.position.y, 0.001F);
    EXPECT_EQ(0, standing.index);
}

TEST(TerrainDataLines, ATerrainWithoutLayersStoresNoAlphamaps)
{
    TestFolder folder("bare-terrain");
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(WriteDescriptionToFolder("terraindata Bare\n  size 16 4 16\n", folder, written, error)) << error;
    for (const WrittenObject& object : written)
        EXPECT_NE(ClassID(Texture2D), object.classID) << object.name;
    ReadBackLevel back(folder.Path("Data"), written);
    TerrainData* data = back.Find<TerrainData>("Bare");
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->GetSplatDatabase().GetAlphaTextures().empty());
}

namespace
{
// The prefab table of the network manager at mainData's local ID 15: GUID and the referenced object's name.
std::map<std::vector<uint32_t>, std::string> PrefabTable(const NetworkManager& manager)
{
    std::map<std::vector<uint32_t>, std::string> table;
    for (const auto& [guid, prefab] : manager.GetAssetToPrefab())
        table[{guid.data[0], guid.data[1], guid.data[2], guid.data[3]}] = ReadBackLevel::NameOf(prefab.GetInstanceID());
    return table;
}

// The writer tool on the folder's Data, its output in writer.log.
bool RunWriter(const TestFolder& folder, const std::vector<std::string>& arguments)
{
    ChildProgram writer{ .arguments = { NERIN_WRITER_TOOL, folder.Path("Data") } };
    writer.arguments.insert(writer.arguments.end(), arguments.begin(), arguments.end());
    const ChildResult result = RunChildProgram(writer);
    std::ofstream(folder.Path("writer.log")) << result.output << (result.Succeeded() ? "" : "\nThe writer " + result.Describe() + "\n");
    return result.Succeeded();
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

// Prefabs of the shared assets are listed in mainData's network manager and resources table, made at
// their slots when mainData's class list has none, under GUIDs made from "<file>/<name>" (FNV-1a, word w
// seeded with w x 0x9E3779B9).
TEST(NetworkPrefabLines, PrefabsOfTheSharedAssetsAreListedInManagersMadeAtTheirSlots)
{
    TestFolder folder("network-prefabs");
    std::ofstream(folder.Path("level.scene")) << "gameobject Spawner\n";
    std::ofstream(folder.Path("prefabs.scene")) << "gameobject Ball\n  networkprefab\n  resource Prefabs/Ball\n  networkview 1\n"
                                                   "gameobject Crate\n  networkprefab\n"
                                                   "gameobject Shell\n  parent Crate\n";
    ASSERT_TRUE(RunWriter(folder, { "mainData=129@1,13@2,78@3", "--scene", "mainData=" + folder.Path("level.scene"), "--scene",
                                      "sharedassets0.assets=" + folder.Path("prefabs.scene") }))
        << ReadWhole(folder.Path("writer.log"));
    ReadBackLevel back(folder.Path("Data"), {{ClassID(NetworkManager), "", 15}, {ClassID(ResourceManager), "", 14}}, "mainData");
    NetworkManager* manager = back.Find<NetworkManager>();
    ASSERT_NE(manager, nullptr);
    const NerinGUID crate = SceneNetworkPrefabGUID("sharedassets0.assets", "Crate");
    const std::map<std::vector<uint32_t>, std::string> expected = {
        {{0x32a3a122u, 0xb3e6a9e1u, 0x1266988cu, 0x035cedcbu}, "Ball"},
        {{crate.data[0], crate.data[1], crate.data[2], crate.data[3]}, "Crate"},
    };
    EXPECT_EQ(expected, PrefabTable(*manager));
    EXPECT_FLOAT_EQ(15.0F, manager->GetSendRate());
    // The crate is read from the shared assets, with its child.
    Nerin::GameObject* prefab = manager->GetAssetToPrefab().at(crate);
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(1, prefab->GetComponent<Transform>().GetChildrenCount());

    ResourceManager* resources = back.Find<ResourceManager>();
    ASSERT_NE(resources, nullptr);
    ASSERT_EQ(1u, resources->GetContainer().size());
    EXPECT_EQ("prefabs/ball", std::string(resources->GetContainer().begin()->first.c_str()));
    EXPECT_EQ("Ball", ReadBackLevel::NameOf(resources->GetContainer().begin()->second.GetInstanceID()));
}

// The manager mainData's class list made takes the prefabs and a level's set lines, and stays the only one.
TEST(NetworkPrefabLines, TheListedManagerTakesThePrefabsAndSetLines)
{
    TestFolder folder("network-prefab-files");
    std::ofstream(folder.Path("level.scene")) << "object NetworkManager\n  set m_Sendrate 30\ngameobject Spawner\n";
    std::ofstream(folder.Path("prefabs.scene")) << "gameobject Rocket\n  networkprefab\n";
    ASSERT_TRUE(RunWriter(folder, { "mainData=129@1,13@2,78@3,149@15", "--scene", "mainData=" + folder.Path("level.scene"), "--scene",
                                      "sharedassets0.assets=" + folder.Path("prefabs.scene") }))
        << ReadWhole(folder.Path("writer.log"));
    ReadBackLevel back(folder.Path("Data"), {{ClassID(NetworkManager), "", 15}, {ClassID(NetworkManager), "second", 16}}, "mainData");
    NetworkManager* manager = back.Find<NetworkManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_FLOAT_EQ(30.0F, manager->GetSendRate());
    const NerinGUID rocket = SceneNetworkPrefabGUID("sharedassets0.assets", "Rocket");
    EXPECT_EQ((std::map<std::vector<uint32_t>, std::string>{{{rocket.data[0], rocket.data[1], rocket.data[2], rocket.data[3]}, "Rocket"}}),
              PrefabTable(*manager));
    // Local ID 16 is the level's game object, not a second manager.
    EXPECT_EQ(nullptr, back.Find<NetworkManager>("second"));
}

TEST(NetworkPrefabLines, PrefabsWithoutAManagersFileOrInALevelAreRefused)
{
    const struct
    {
        const char* description;
        const char* file;
        const char* error;
    } cases[] = {
        {"gameobject Ball\n  networkprefab\n", "sharedassets0.assets",
         "the network prefabs are listed in the network manager: the NetworkManager is one of mainData's global managers, and this data "
         "folder has no mainData before this description"},
        {"gameobject Ball\n  networkprefab\n", "mainData",
         "line 2: the network prefab \"Ball\" is written into mainData, a level, whose objects the player makes anew each time it loads "
         "it: describe network prefabs in the shared assets (--scene sharedassets0.assets=<description>)"},
        {"gameobject Ball\n  resource Ball\n", "mainData",
         "line 2: the resource \"Ball\" is written into mainData, a level, whose objects the player makes anew each time it loads it: "
         "describe resources in the shared assets (--scene sharedassets0.assets=<description>)"},
        {"gameobject Ball\n  networkprefab now\n", "mainData", "line 2: networkprefab takes nothing after it"},
        {"gameobject Ball\n  networkprefab\n  networkprefab\n", "mainData", "line 3: a game object is listed as a network prefab once"},
        {"gameobject Ball\n  resource\n", "mainData", "line 2: resource needs the path scripts load it by"},
        {"object TimeManager\n", "level0",
         "line 1: the TimeManager is one of mainData's global managers, and this data folder has no mainData before this description"},
    };
    for (const auto& c : cases)
    {
        TestFolder folder("network-prefab-errors");
        std::vector<WrittenObject> written;
        std::string error;
        EXPECT_FALSE(WriteDescriptionToFolder(c.description, folder, written, error, c.file)) << c.description;
        EXPECT_EQ(c.error, error) << c.description;
    }
    // mainData's slot already taken by a level written before: the tool names the fix.
    TestFolder folder("network-prefab-slot");
    std::ofstream(folder.Path("first.scene")) << "gameobject A\ngameobject B\ngameobject C\ngameobject D\ngameobject E\ngameobject F\n";
    std::ofstream(folder.Path("second.scene")) << "gameobject Ball\n  networkprefab\n";
    EXPECT_FALSE(RunWriter(folder, { "mainData=129@1,13@2,78@3", "--scene", "mainData=" + folder.Path("first.scene"), "--scene",
                                       "sharedassets0.assets=" + folder.Path("second.scene") }));
    EXPECT_NE(std::string::npos, ReadWhole(folder.Path("writer.log"))
                                     .find("the NetworkManager is loaded from mainData's local ID 15, which holds another object: list 149@15 "
                                           "among mainData's managers or write this description before the ones that fill mainData"))
        << ReadWhole(folder.Path("writer.log"));
}

// A procedural material of the player's kit is stored with the pixels the kit renders of each output: the
// raw output's whole chain of RGBA32 levels, the compressed output's DXT5 blocks, with their shape.
TEST(ProceduralMaterialLines, EachOutputIsReadBackWithItsBakedPixels)
{
    TestFolder folder("procedural-baked");
    std::ofstream(folder.Path("Lit.shader")) << "Shader \"Sample/Lit\" { SubShader { Pass { } } }";
    std::ofstream(folder.Path("Stripes.procedural")) << "size 3 2\n"
                                                        "node ramp linear 0 0 1 0\n"
                                                        "node flat uniform 1 0.5 0 1\n"
                                                        "output ramp uid 10 ramp type diffuse\n"
                                                        "output flat uid 11 flat compressed\n";
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(WriteDescriptionToFolder("material Stripes\n  shader Lit.shader\n  procedural Stripes.procedural\n  output _MainTex ramp\n",
                                         folder, written, error))
        << error;
    ReadBackLevel back(folder.Path("Data"), written);
    PythonScriptRun reference;
    ASSERT_TRUE(reference.Run(NERIN_PROCEDURAL_KIT_REFERENCE, "description " + ShellQuote(folder.Path("Stripes.procedural")) + " " +
                                                                  ShellQuote(reference.Folder())));
    ASSERT_TRUE(reference.Run(NERIN_PROCEDURAL_KIT_REFERENCE, "mips " + ShellQuote(reference.Folder()) + " output0.rgba 8 4"));
    const std::vector<uint8_t> ramp = reference.ReadBytes("output0.rgba.chain");
    // 8 x 4 in four levels: 128 + 32 + 8 + 4 texels of four bytes, or four DXT5 blocks of 16 bytes.
    const struct
    {
        const char* name;
        int format;
        size_t bytes;
    } outputs[] = {{"ramp", 4, 4 * (32 + 8 + 2 + 1)}, {"flat", 12, 16 * (2 + 1 + 1 + 1)}};
    for (const auto& output : outputs)
    {
        ProceduralTexture* texture = back.Find<ProceduralTexture>(output.name);
        ASSERT_NE(texture, nullptr) << output.name;
        const TextureParameters& baked = texture->GetBakedParameters();
        EXPECT_EQ(8, baked.width) << output.name;
        EXPECT_EQ(4, baked.height) << output.name;
        EXPECT_EQ(4, baked.mipLevels) << output.name;
        EXPECT_EQ(output.format, baked.textureFormat) << output.name;
        EXPECT_EQ(output.bytes, texture->GetBakedData().size()) << output.name;
    }
    const dynamic_array<uint8_t>& stored = back.Find<ProceduralTexture>("ramp")->GetBakedData();
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), stored.begin(), stored.end()));
}

// A meshcollider line takes the mesh of its game object's meshfilter line, with its words.
TEST(MeshColliderLines, AMeshColliderReadsBackOnItsMeshFiltersMeshWithItsWords)
{
    const struct
    {
        const char* line;
        bool convex, smooth, trigger;
        const char* material;
    } cases[] = {
        {"meshcollider", false, false, false, "none"},
        {"meshcollider convex smooth trigger material Slick", true, true, true, "Slick"},
        {"meshcollider smooth", false, true, false, "none"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        TestFolder folder("mesh-collider");
        std::vector<WrittenObject> written;
        std::string error;
        ASSERT_TRUE(WriteDescriptionToFolder(std::string("physicmaterial Slick\ngameobject Floor\n  meshfilter cylinder\n  ") + c.line + "\n",
                                             folder, written, error))
            << error;
        ReadBackLevel back(folder.Path("Data"), written);
        MeshCollider* collider = back.Find<MeshCollider>("Floor");
        ASSERT_NE(collider, nullptr);
        const MeshFilter* filter = back.Find<MeshFilter>("Floor");
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->GetSharedMesh().GetInstanceID(), collider->GetSharedMesh().GetInstanceID());
        EXPECT_EQ("Cylinder", ReadBackLevel::NameOf(collider->GetSharedMesh().GetInstanceID()));
        EXPECT_EQ(c.convex, collider->GetConvex());
        EXPECT_EQ(c.smooth, collider->GetSmoothSphereCollisions());
        EXPECT_EQ(c.trigger, collider->GetIsTrigger());
        EXPECT_EQ(c.material, ReadBackLevel::NameOf(collider->GetMaterial().GetInstanceID()));
    }
    const struct
    {
        const char* description;
        const char* error;
    } refused[] = {
        {"gameobject Floor\n  meshcollider\n", "the mesh collider of \"Floor\" takes the mesh of its game object's meshfilter line, and it has none"},
        {"gameobject Floor\n  meshfilter cube\n  meshcollider center 0 1 0\n", "line 3: unknown collider setting \"center\""},
        {"gameobject Floor\n  meshfilter cube\n  meshcollider material Ice\n", "line 3: the physic material \"Ice\" is not a physicmaterial of the description"},
    };
    for (const auto& c : refused)
    {
        TestFolder folder("mesh-collider-errors");
        std::vector<WrittenObject> written;
        std::string error;
        EXPECT_FALSE(WriteDescriptionToFolder(c.description, folder, written, error)) << c.description;
        EXPECT_EQ(c.error, error) << c.description;
    }
}

namespace
{
// Six times the volume of the inner cell, from its corners.
double CellVolume(const LightProbeData& data, const Tetrahedron& cell)
{
    const Vector3f& p3 = data.positions[size_t(cell.indices[3])];
    const Vector3f a = data.positions[size_t(cell.indices[0])] - p3, b = data.positions[size_t(cell.indices[1])] - p3,
                   c = data.positions[size_t(cell.indices[2])] - p3;
    return std::fabs(double(Dot(a, Cross(b, c)))) / 6.0;
}

// A colour that changes linearly with the position, which the cells' weights interpolate exactly.
Vector3f LinearColour(const Vector3f& p)
{
    return Vector3f(0.1F + 0.05F * p.x, 0.2F + 0.03F * p.y, 0.3F + 0.02F * p.z);
}
} // namespace

// A lightprobes block stores its probes and the mesh over them: the inner cells fill the probes' hull
// (their volumes add up to it), neighbours see each other across their faces, the player's walk finds
// a cell for positions inside and outside the hull, and inside it the interpolated lighting is what
// the probes' lighting makes there.
TEST(LightProbesLines, TheProbesReadBackWithAMeshThePlayerInterpolatesIn)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> probes;
        double hullVolume;
        std::vector<Vector3f> inside;
    };
    std::vector<Case> cases;
    // The corners of a box: all on one sphere, which the cells must not leave flat.
    cases.push_back({"box", {}, 4.0 * 2.0 * 3.0, {Vector3f(1, 1, 1.5F), Vector3f(0.1F, 1.9F, 2.9F), Vector3f(3.9F, 0.2F, 0.1F)}});
    for (float x : {0.0F, 4.0F})
        for (float y : {0.0F, 2.0F})
            for (float z : {0.0F, 3.0F})
                cases.back().probes.push_back(Vector3f(x, y, z));
    // A grid of 3 x 3 x 3 probes: whole planes of them on the hull's faces.
    cases.push_back({"grid", {}, 8.0, {Vector3f(0.5F, 0.5F, 0.5F), Vector3f(1.2F, 1.7F, 0.3F), Vector3f(1.99F, 1, 1)}});
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 3; ++z)
                cases.back().probes.push_back(Vector3f(float(x), float(y), float(z)));
    // A tetrahedron with a probe inside it and sharp corners, beyond which the outer cells must still meet.
    cases.push_back({"tetrahedron", {Vector3f(0, 0, 0), Vector3f(6, 0, 0), Vector3f(0, 6, 0), Vector3f(0, 0, 6), Vector3f(1, 1, 1)}, 36.0,
                     {Vector3f(0.5F, 0.5F, 0.5F), Vector3f(3, 1, 1), Vector3f(1, 1, 3.5F)}});

    // A level's grid, wide and low: 100 m by 100 m in cells of 10 m, 4 m high.
    cases.push_back({"level", {}, 100.0 * 4.0 * 100.0, {Vector3f(3, 1, 3), Vector3f(55.5F, 3.5F, 42), Vector3f(99, 0.5F, 1)}});
    for (int x = 0; x <= 100; x += 10)
        for (int y = 0; y <= 4; y += 2)
            for (int z = 0; z <= 100; z += 10)
                cases.back().probes.push_back(Vector3f(float(x), float(y), float(z)));
    // A cloud inside a cube's corners: cells of every shape, the hull the cube's.
    cases.push_back({"cloud", {}, 64.0, {Vector3f(2, 2, 2), Vector3f(0.3F, 3.1F, 1.7F), Vector3f(3.8F, 3.8F, 0.2F), Vector3f(1.1F, 0.4F, 3.3F)}});
    for (float x : {0.0F, 4.0F})
        for (float y : {0.0F, 4.0F})
            for (float z : {0.0F, 4.0F})
                cases.back().probes.push_back(Vector3f(x, y, z));
    uint32_t seed = 12345;
    auto next = [&seed] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1u << 24); };
    for (int i = 0; i < 40; ++i)
    {
        const float x = 0.2F + 3.6F * next(), y = 0.2F + 3.6F * next(), z = 0.2F + 3.6F * next();
        cases.back().probes.push_back(Vector3f(x, y, z));
    }

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string text = "lightprobes Probes\n";
        for (const Vector3f& p : c.probes)
        {
            const Vector3f colour = LinearColour(p);
            text += Format("  probe %.9g %.9g %.9g %.9g %.9g %.9g\n", p.x, p.y, p.z, colour.x, colour.y, colour.z);
        }
        TestFolder folder("light-probes");
        std::vector<WrittenObject> written;
        std::string error;
        ASSERT_TRUE(WriteDescriptionToFolder(text, folder, written, error)) << error;
        ReadBackLevel back(folder.Path("Data"), written);
        const LightProbes* probes = back.Find<LightProbes>("Probes");
        ASSERT_NE(probes, nullptr);
        const LightProbeData& data = probes->GetData();
        ASSERT_EQ(c.probes.size(), data.positions.size());
        ASSERT_GT(probes->GetCellCount(), 0) << "the player refused the mesh";
        for (size_t i = 0; i < c.probes.size(); ++i)
        {
            EXPECT_EQ(c.probes[i], data.positions[i]);
            // A colour lights alike from every side: only the constant term, 0.28209478 of which is the colour.
            const Vector3f colour = LinearColour(c.probes[i]);
            EXPECT_NEAR(colour.x, data.coefficients[i].sh[0] * 0.28209478F, 1e-5F);
            EXPECT_NEAR(colour.z, data.coefficients[i].sh[2] * 0.28209478F, 1e-5F);
            EXPECT_EQ(0.0F, data.coefficients[i].sh[3]);
        }
        double volume = 0;
        int innerCells = 0;
        for (int id = 0; id < probes->GetCellCount(); ++id)
        {
            const Tetrahedron& cell = data.tetrahedra[size_t(id)];
            if (cell.indices[3] >= 0)
            {
                ++innerCells;
                volume += CellVolume(data, cell);
            }
            for (int i = 0; i < 4; ++i)
            {
                const int other = cell.neighbors[i];
                ASSERT_GE(other, 0);
                ASSERT_LT(other, probes->GetCellCount());
                const Tetrahedron& across = data.tetrahedra[size_t(other)];
                EXPECT_TRUE(std::count(std::begin(across.neighbors), std::end(across.neighbors), id) == 1)
                    << "cell " << id << " face " << i;
            }
        }
        EXPECT_NEAR(c.hullVolume, volume, 1e-4 * c.hullVolume);

        for (const Vector3f& p : c.inside)
        {
            float sh[27];
            int cell = -1;
            Vector4f weights;
            float t = 0;
            probes->GetInterpolatedLightProbe(p, nullptr, sh, cell, weights, t);
            ASSERT_GE(cell, 0) << p.x << " " << p.y << " " << p.z;
            EXPECT_LT(cell, innerCells);
            const Vector3f colour = LinearColour(p);
            EXPECT_NEAR(colour.x, sh[0] * 0.28209478F, 1e-4F);
            EXPECT_NEAR(colour.y, sh[1] * 0.28209478F, 1e-4F);
            EXPECT_NEAR(colour.z, sh[2] * 0.28209478F, 1e-4F);
        }
        // Outside the hull, on every side and near it, an outer cell takes the position with weights of its face.
        const Vector3f centre = std::accumulate(c.probes.begin(), c.probes.end(), Vector3f(0, 0, 0)) / float(c.probes.size());
        float reach = 0;
        for (const Vector3f& p : c.probes)
            reach = std::max(reach, Magnitude(p - centre));
        for (const Vector3f& direction : {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1),
                                          Vector3f(0, 0, -1), Vector3f(0.6F, 0.48F, -0.64F)})
            for (const float beyond : {0.5F, 20.0F})
            {
                const Vector3f away = direction * (reach + beyond);
                float sh[27];
                int cell = -1;
                Vector4f weights;
                float t = 0;
                probes->GetInterpolatedLightProbe(centre + away, nullptr, sh, cell, weights, t);
                ASSERT_GE(cell, innerCells) << away.x << " " << away.y << " " << away.z;
                EXPECT_NEAR(1.0F, weights.x + weights.y + weights.z, 1e-4F);
                EXPECT_GE(std::min({weights.x, weights.y, weights.z}), -1e-4F);
                EXPECT_GT(t, 0.0F);
            }
    }
}

// Nine coefficients per channel are stored as written, and the lightmap settings reach the set by its
// name; probe sets the mesh cannot be made over, and probe lines of the wrong form, are refused with the
// reason.
TEST(LightProbesLines, CoefficientsAreStoredAsWrittenAndUnmeshableSetsAreRefused)
{
    std::string sh;
    for (int k = 0; k < 27; ++k)
        sh += Format(" %g", 0.5F + float(k));
    TestFolder folder("light-probe-sh");
    std::vector<WrittenObject> written;
    std::string error;
    ASSERT_TRUE(WriteDescriptionToFolder("lightprobes Lit\n  probe 0 0 0 sh" + sh + "\n  probe 1 0 0\n  probe 0 1 0\n  probe 0 0 1 1 1 1\n"
                                         "object LightmapSettings\n  set m_LightProbes Lit\n", folder,
                                         written, error))
        << error;
    {
        ReadBackLevel back(folder.Path("Data"), written);
        const LightProbes* probes = back.Find<LightProbes>("Lit");
        ASSERT_NE(probes, nullptr);
        for (int k = 0; k < 27; ++k)
        {
            EXPECT_EQ(0.5F + float(k), probes->GetData().coefficients[0].sh[k]) << k;
            EXPECT_EQ(0.0F, probes->GetData().coefficients[1].sh[k]) << k;
        }
        EXPECT_EQ(5, probes->GetCellCount()); // one inner cell and an outer cell on each of its faces
        const LightmapSettings* settings = back.Find<LightmapSettings>();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(probes, settings->GetLightProbes());
    }

    const struct
    {
        const char* description;
        const char* error;
    } refused[] = {
        {"lightprobes P\n  probe 0 0 0\n  probe 1 0 0\n  probe 0 1 0\n",
         "the light probes \"P\": light probes need at least four probes, not all in one plane"},
        {"lightprobes P\n  probe 0 0 0\n  probe 1 0 0\n  probe 0 1 0\n  probe 1 1 0\n",
         "the light probes \"P\": light probes need at least four probes, not all in one plane"},
        {"lightprobes P\n  probe 0 0 0\n  probe 1 0 0\n  probe 0 1 0\n  probe 0 0 1\n  probe 1 0 0\n",
         "the light probes \"P\": the probes of lines 3 and 6 are at one position"},
        {"lightprobes P\n  probe 0 0\n", "line 2: probe needs a position of three finite numbers"},
        {"lightprobes P\n  probe 0 0 0 1 1\n", "line 2: probe takes a position, then a colour (r g b) or sh and 27 coefficients"},
        {"lightprobes P\n  probe 0 0 0 sh 1 2 3\n", "line 2: a probe's sh is 27 finite numbers"},
        {"lightprobes P\n  probe 0 0 0 1 nan 1\n", "line 2: a probe's colour is three finite numbers"},
    };
    for (const auto& c : refused)
    {
        TestFolder errors("light-probe-errors");
        std::vector<WrittenObject> none;
        EXPECT_FALSE(WriteDescriptionToFolder(c.description, errors, none, error)) << c.description;
        EXPECT_EQ(c.error, error) << c.description;
    }
}
