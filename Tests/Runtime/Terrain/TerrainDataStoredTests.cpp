// The stored form of terrain data: every record against bytes Python's struct writes
// (terrain_reference.py) in both byte orders, through the streamed readers, the writer and the safe
// reader; the type tree's names, versions, sizes and flags; the version-1 detail prototype; and damaged
// heightmaps, which load as the smallest empty heightmap with an error, or with a size that is no
// positive number along an axis, which is repaired with an error.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
// The script's bytes, one run per variant.
std::vector<uint8_t> Stored(const std::string& order, const std::string& options = "")
{
    static std::map<std::string, std::vector<uint8_t>> s_Made;
    const std::string arguments = "stored " + std::string(order == "<" ? "'<'" : "'>'") + " " + options;
    auto found = s_Made.find(arguments);
    if (found == s_Made.end())
        found = s_Made.emplace(arguments, RunTerrainReference(arguments)).first;
    return found->second;
}

const TypeTree* Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

TypeTree* MutableChild(TypeTree& node, const char* name)
{
    for (TypeTree& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

// The element node of an array field ("field" > "Array" > "data").
TypeTree* Element(TypeTree& node, const char* field)
{
    TypeTree* array = MutableChild(*MutableChild(node, field), "Array");
    return array != nullptr ? MutableChild(*array, "data") : nullptr;
}

void ExpectFixture(TerrainData& data)
{
    EXPECT_STREQ(data.GetName(), "Hills");
    SplatDatabase& splats = data.GetSplatDatabase();
    ASSERT_EQ(splats.GetSplatPrototypes().size(), 1U);
    EXPECT_EQ(splats.GetSplatPrototypes()[0].texture.GetInstanceID(), 11);
    EXPECT_EQ(splats.GetSplatPrototypes()[0].normalMap.GetInstanceID(), 0);
    EXPECT_EQ(splats.GetSplatPrototypes()[0].tileSize.y, 12.0F);
    EXPECT_EQ(splats.GetSplatPrototypes()[0].tileOffset.y, 2.0F);
    ASSERT_EQ(splats.GetAlphaTextures().size(), 1U);
    EXPECT_EQ(splats.GetAlphaTextures()[0].GetInstanceID(), 13);
    EXPECT_EQ(splats.GetAlphamapResolution(), 256);
    EXPECT_EQ(splats.GetBaseMapResolution(), 1024);

    DetailDatabase& details = data.GetDetailDatabase();
    ASSERT_EQ(details.GetPatches().size(), 1U);
    const DetailPatch& patch = details.GetPatches()[0];
    EXPECT_EQ(patch.bounds.GetExtent().z, 6.0F);
    EXPECT_EQ(patch.layerIndices.bytes, (std::vector<uint8_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(patch.numberOfObjects.bytes, (std::vector<uint8_t>{7, 9}));
    ASSERT_EQ(details.GetDetailPrototypes().size(), 1U);
    const DetailPrototype& prototype = details.GetDetailPrototypes()[0];
    EXPECT_EQ(prototype.prototypeTexture.GetInstanceID(), 17);
    EXPECT_EQ(prototype.maxHeight, 3.0F);
    EXPECT_EQ(prototype.bendFactor, 0.25F);
    EXPECT_EQ(prototype.dryColor.g, 0.5F);
    EXPECT_EQ(prototype.lightmapFactor, 0.75F);
    EXPECT_EQ(prototype.renderMode, 1);
    EXPECT_EQ(details.GetPatchCount(), 1);
    ASSERT_EQ(details.GetRandomRotations().size(), 1U);
    EXPECT_EQ(details.GetRandomRotations()[0].z, 0.125F);
    EXPECT_EQ(details.GetWavingGrassTint().a, 0.6F);
    EXPECT_EQ(details.GetWavingGrassSpeed(), 0.2F);
    ASSERT_EQ(details.GetPreloadTextureAtlasData().size(), 1U);
    EXPECT_EQ(details.GetPreloadTextureAtlasData()[0].GetInstanceID(), 21);

    TreeDatabase& trees = data.GetTreeDatabase();
    ASSERT_EQ(trees.GetInstances().size(), 1U);
    const TreeInstance& tree = trees.GetInstances()[0];
    EXPECT_EQ(tree.position.z, 0.75F);
    EXPECT_EQ(tree.heightScale, 1.5F);
    EXPECT_EQ(tree.color, ColorRGBA32(10, 20, 30, 255));
    EXPECT_EQ(tree.lightmapColor, ColorRGBA32(200, 150, 100, 50));
    ASSERT_EQ(trees.GetTreePrototypes().size(), 1U);
    EXPECT_EQ(trees.GetTreePrototypes()[0].prefab.GetInstanceID(), 19);
    EXPECT_EQ(trees.GetTreePrototypes()[0].bendFactor, 0.5F);

    const Heightmap& heightmap = data.GetHeightmap();
    EXPECT_EQ(heightmap.GetWidth(), 33);
    EXPECT_EQ(heightmap.GetMipLevels(), 1);
    EXPECT_EQ(heightmap.GetRawHeight(2, 3), (2 * 37 + 3 * 11) % 32767);
    EXPECT_EQ(heightmap.GetRawHeight(32, 31), (32 * 37 + 31 * 11) % 32767);
    EXPECT_EQ(heightmap.GetPrecomputedErrors()[4], 2.0F);
    EXPECT_EQ(heightmap.GetMinMaxPatchHeights()[9], 2.25F);
    EXPECT_EQ(heightmap.GetDefaultPhysicMaterial().GetInstanceID(), 23);
    EXPECT_EQ(heightmap.GetScale().z, 3.0F);
}
} // namespace

class TerrainDataStored : public TerrainTest
{
};

TEST_F(TerrainDataStored, BothByteOrdersReadTheFixtureAndTheWriterWritesItsBytes)
{
    const std::vector<uint8_t> little = Stored("<");
    ASSERT_FALSE(little.empty());
    // The odd sample count (33 x 33) is padded by two bytes, the five layer indices by three.
    for (const std::string order : {"<", ">"})
    {
        SCOPED_TRACE(order);
        TerrainData& data = Make<TerrainData>();
        LogCapture log;
        ASSERT_TRUE(ReadAllObjectBytes(data, Stored(order), order == ">"));
        EXPECT_TRUE(log.Messages().empty());
        ExpectFixture(data);
        EXPECT_EQ(WriteObjectBytes(data), little);
    }
}

TEST_F(TerrainDataStored, AnEmptyTerrainDataStoresOnlyItsCountsAndDefaults)
{
    TerrainData& data = Make<TerrainData>();
    EXPECT_EQ(WriteObjectBytes(data), Stored("<", "empty=1"));
}

TEST_F(TerrainDataStored, TypeTreeNamesVersionsSizesAndAlignment)
{
    TerrainData& data = Make<TerrainData>();
    TypeTree tree;
    GenerateTypeTree(data, tree, kNoTransferInstructionFlags);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "TerrainData");
    for (const char* member : {"m_SplatDatabase", "m_DetailDatabase", "m_Heightmap"})
    {
        const TypeTree* node = Child(tree, member);
        ASSERT_NE(node, nullptr) << member;
        EXPECT_TRUE(node->HasMetaFlag(1)) << member;
    }
    TypeTree& splats = *MutableChild(tree, "m_SplatDatabase");
    TypeTree& details = *MutableChild(tree, "m_DetailDatabase");
    TypeTree& heightmap = *MutableChild(tree, "m_Heightmap");
    const struct
    {
        TypeTree* node;
        const char* type;
        int byteSize;
        int version;
    } records[] = {
        {Element(splats, "m_Splats"), "SplatPrototype", 32, 1},
        {Element(details, "m_DetailPrototypes"), "DetailPrototype", 84, 2},
        {Element(details, "m_TreePrototypes"), "TreePrototype", 12, 1},
        {Element(details, "m_TreeInstances"), "TreeInstance", 32, 1},
        {Element(details, "m_Patches"), "DetailPatch", -1, 1},
        {MutableChild(*Element(details, "m_Patches"), "bounds"), "AABB", 24, 1},
        {&splats, "SplatDatabase", -1, 1},
        {&heightmap, "Heightmap", -1, 1},
    };
    for (const auto& r : records)
    {
        ASSERT_NE(r.node, nullptr) << r.type;
        EXPECT_EQ(r.node->m_Type, r.type);
        EXPECT_EQ(r.node->m_ByteSize, r.byteSize) << r.type;
        EXPECT_EQ(r.node->m_Version, r.version) << r.type;
    }
    // Float colours are version 1, the tree instances' 32-bit colours version 2 with one "rgba" word.
    const TypeTree* tint = Child(details, "WavingGrassTint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(Child(details, "m_WavingGrassTint"), nullptr);
    EXPECT_EQ(tint->m_Type, "ColorRGBA");
    EXPECT_EQ(tint->m_Version, 1);
    const TypeTree* color = Child(*Element(details, "m_TreeInstances"), "color");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->m_Version, 2);
    ASSERT_EQ(color->m_Children.size(), 1U);
    EXPECT_EQ(color->m_Children.front().m_Name, "rgba");
    EXPECT_EQ(color->m_Children.front().m_Type, "UInt32");
    // The padding after byte arrays is on their "Array" node, after the samples on m_Heights itself.
    TypeTree& patch = *Element(details, "m_Patches");
    for (const char* field : {"layerIndices", "numberOfObjects"})
    {
        const TypeTree* array = Child(*Child(patch, field), "Array");
        ASSERT_NE(array, nullptr);
        EXPECT_TRUE(array->HasMetaFlag(kMetaAlignAfter)) << field;
        EXPECT_FALSE(Child(patch, field)->HasMetaFlag(kMetaAlignAfter)) << field;
    }
    EXPECT_TRUE(Child(heightmap, "m_Heights")->HasMetaFlag(kMetaAlignAfter));
    EXPECT_EQ(Child(*Child(heightmap, "m_Heights"), "Array")->m_Children.back().m_Type, "SInt16");
    EXPECT_EQ(Child(heightmap, "m_DefaultPhysicMaterial")->m_Type, "PPtr<PhysicMaterial>");
    EXPECT_EQ(Child(*Element(details, "m_DetailPrototypes"), "prototype")->m_Type, "PPtr<GameObject>");
    EXPECT_EQ(Child(*Element(splats, "m_Splats"), "texture")->m_Type, "PPtr<Texture2D>");
}

TEST_F(TerrainDataStored, SafeReaderReadsTheFixtureInBothOrders)
{
    for (const std::string order : {"<", ">"})
    {
        SCOPED_TRACE(order);
        TerrainData& data = Make<TerrainData>();
        TypeTree tree;
        GenerateTypeTree(data, tree, kNoTransferInstructionFlags);
        ASSERT_TRUE(SafeReadObjectBytes(data, tree, Stored(order), order == ">"));
        ExpectFixture(data);
    }
}

TEST_F(TerrainDataStored, VersionOneDetailPrototypeDerivesItsMeshFlagFromThePrototype)
{
    Nerin::GameObject& prefab = MakeGameObject("Bush");
    const struct
    {
        std::string options;
        int usePrototypeMesh;
    } cases[] = {
        {"prototype=" + std::to_string(prefab.GetInstanceID()) + " usemesh=0", 1},
        {"prototype=0 usemesh=1", 0},
        {"prototype=999999 usemesh=1", 0},  // names nothing that exists
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.options);
        TerrainData& data = Make<TerrainData>();
        TypeTree tree;
        GenerateTypeTree(data, tree, kNoTransferInstructionFlags);
        Element(*MutableChild(tree, "m_DetailDatabase"), "m_DetailPrototypes")->m_Version = 1;
        ASSERT_TRUE(SafeReadObjectBytes(data, tree, Stored("<", c.options)));
        ASSERT_EQ(data.GetDetailDatabase().GetDetailPrototypes().size(), 1U);
        EXPECT_EQ(data.GetDetailDatabase().GetDetailPrototypes()[0].usePrototypeMesh, c.usePrototypeMesh);
    }
    // Version 2 is taken as stored.
    TerrainData& data = Make<TerrainData>();
    TypeTree tree;
    GenerateTypeTree(data, tree, kNoTransferInstructionFlags);
    ASSERT_TRUE(SafeReadObjectBytes(data, tree, Stored("<", "prototype=0 usemesh=1")));
    EXPECT_EQ(data.GetDetailDatabase().GetDetailPrototypes()[0].usePrototypeMesh, 1);
}

TEST_F(TerrainDataStored, StoredTreeWithoutPreloadAtlasLeavesItEmpty)
{
    TerrainData& data = Make<TerrainData>();
    TypeTree tree;
    GenerateTypeTree(data, tree, kNoTransferInstructionFlags);
    TypeTree& details = *MutableChild(tree, "m_DetailDatabase");
    for (auto it = details.m_Children.begin(); it != details.m_Children.end(); ++it)
        if (it->m_Name == "m_PreloadTextureAtlasData")
        {
            RemoveFromTypeTree(tree, it, std::next(it));
            break;
        }
    int counter = 0;
    RecalculateTypeTreeByteSize(tree, counter);
    ASSERT_TRUE(SafeReadObjectBytes(data, tree, Stored("<", "nopreload=1")));
    EXPECT_TRUE(data.GetDetailDatabase().GetPreloadTextureAtlasData().empty());
    EXPECT_EQ(data.GetHeightmap().GetRawHeight(2, 3), 2 * 37 + 3 * 11);
}

TEST_F(TerrainDataStored, DamagedHeightmapsLoadAsTheSmallestEmptyOneWithAnError)
{
    const char* damaged[] = {"width=34", "levels=0", "levels=2", "levels=40", "levels=-3", "dropsamples=1", "errors=4", "bounds=9", "bounds=0"};
    for (const char* options : damaged)
        for (int reader = 0; reader < 3; ++reader)
        {
            SCOPED_TRACE(std::string(options) + " reader " + std::to_string(reader));
            TerrainData& data = Make<TerrainData>();
            const std::vector<uint8_t> bytes = Stored(reader == 1 ? ">" : "<", options);
            LogCapture log;
            if (reader == 2)
            {
                TypeTree tree;
                GenerateTypeTree(data, tree, kNoTransferInstructionFlags);
                EXPECT_TRUE(SafeReadObjectBytes(data, tree, bytes));
            }
            else
                EXPECT_TRUE(ReadAllObjectBytes(data, bytes, reader == 1));
            EXPECT_EQ(log.Count("Terrain data \"Hills\": the stored heightmap's sizes do not agree"), 1) << ::testing::PrintToString(log.Messages());
            const Heightmap& heightmap = data.GetHeightmap();
            EXPECT_EQ(heightmap.GetWidth(), 33);
            EXPECT_EQ(heightmap.GetHeight(), 33);
            EXPECT_EQ(heightmap.GetMipLevels(), 1);
            EXPECT_EQ(heightmap.GetRawHeights(), std::vector<int16_t>(33 * 33, 0));
            EXPECT_EQ(heightmap.GetPrecomputedErrors(), std::vector<float>(5, 0.0F));
            EXPECT_EQ(heightmap.GetMinMaxPatchHeights(), std::vector<float>(10, 0.0F));
            // Everything indexes the replacement safely.
            EXPECT_EQ(heightmap.GetInterpolatedHeight(0.5F, 0.5F), 0.0F);
            // The other records still load.
            EXPECT_EQ(data.GetTreeDatabase().GetInstances().size(), 1U);
        }
}

TEST_F(TerrainDataStored, SizesThatAreNoPositiveNumbersAreRepairedWithAnError)
{
    // The fixture's sample spacings and full height are (2, 50, 3) over 33 x 33 samples: a size of
    // (64, 50, 96).
    struct Case
    {
        const char* options;
        const char* stored;
        Vector3f size;
    };
    const Case cases[] = {
        {"scale=0,50,3", "(0, 50, 96)", Vector3f(32, 50, 96)},
        {"scale=2,nan,3", "(64, nan, 96)", Vector3f(64, 1, 96)},
        {"scale=-2,50,-3", "(-64, 50, -96)", Vector3f(64, 50, 96)},
        {"scale=inf,-50,3", "(inf, -50, 96)", Vector3f(32, 50, 96)},
    };
    for (const Case& c : cases)
        for (const char* order : {"<", ">"})
        {
            SCOPED_TRACE(std::string(c.options) + " " + order);
            TerrainData& data = Make<TerrainData>();
            LogCapture log;
            EXPECT_TRUE(ReadAllObjectBytes(data, Stored(order, c.options), order[0] == '>'));
            EXPECT_EQ(log.Count(std::string("Terrain data \"Hills\": the stored size ") + c.stored +
                                " is not a positive size along every axis; it is loaded as (" + Format("%g, %g, %g", c.size.x, c.size.y, c.size.z) + ")"),
                      1)
                << ::testing::PrintToString(log.Messages());
            const Heightmap& heightmap = data.GetHeightmap();
            EXPECT_EQ(heightmap.GetSize(), c.size);
            // The stored samples stay, and every height and normal read from them is a number.
            EXPECT_EQ(heightmap.GetRawHeight(1, 2), (1 * 37 + 2 * 11) % 32767);
            for (float u : {0.0F, 0.3F, 0.77F, 1.0F})
                for (float v : {0.0F, 0.5F, 1.0F})
                {
                    const Vector3f normal = heightmap.GetInterpolatedNormal(u, v);
                    EXPECT_TRUE(std::isfinite(heightmap.GetInterpolatedHeight(u, v))) << u << " " << v;
                    EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z)) << u << " " << v;
                    EXPECT_GT(normal.y, 0.0F) << "facing up, not mirrored";
                }
            for (float error : heightmap.GetPrecomputedErrors())
                EXPECT_TRUE(std::isfinite(error));
        }
}

TEST_F(TerrainDataStored, CutAndScrambledFixturesLeaveAConsistentHeightmap)
{
    // What the fuzz target does, in a fixed sample: every reader on cut and byte-scrambled fixtures, then
    // the awakening and the queries a loaded terrain answers. Nothing may read out of bounds. The fixtures'
    // alphamap and base map are the smallest allowed, so that the awakening's base map is cheap to remake
    // for every input; the byte-swapping reader gets the big-endian fixture, so that its inputs reach as
    // deep into the records as the others'.
    const auto damaged = [](const std::vector<uint8_t>& fixture) {
        std::vector<std::vector<uint8_t>> inputs;
        for (size_t cut = 0; cut < fixture.size(); cut += 13)
            inputs.emplace_back(fixture.begin(), fixture.begin() + long(cut));
        std::mt19937 random(17);
        for (int k = 0; k < 150; ++k)
        {
            std::vector<uint8_t> scrambled = fixture;
            for (int n = 0; n < 4; ++n)
                scrambled[random() % scrambled.size()] = uint8_t(random());
            inputs.push_back(scrambled);
        }
        return inputs;
    };
    const std::vector<std::vector<uint8_t>> little = damaged(Stored("<", "alphamap=16 basemap=16"));
    const std::vector<std::vector<uint8_t>> big = damaged(Stored(">", "alphamap=16 basemap=16"));
    LogCapture log;
    for (int reader = 0; reader < 3; ++reader)
    {
        const std::vector<std::vector<uint8_t>>& inputs = reader == 1 ? big : little;
        for (size_t k = 0; k < inputs.size(); ++k)
        {
            TerrainData* data = CreateObjectFromCode<TerrainData>(kDefaultAwakeFromLoad);
            if (reader == 2)
            {
                TypeTree tree;
                GenerateTypeTree(*data, tree, kNoTransferInstructionFlags);
                SafeReadObjectBytes(*data, tree, inputs[k]);
            }
            else
                ReadObjectBytes(*data, inputs[k], reader == 1);
            data->AwakeFromLoad(kDidLoadFromDisk);
            Heightmap& heightmap = data->GetHeightmap();
            EXPECT_TRUE(heightmap.IsConsistent()) << "input " << k << " reader " << reader;
            heightmap.GetInterpolatedHeight(0.3F, 0.7F);
            heightmap.GetSteepness(1.0F, 0.0F);
            heightmap.GetBounds(0, 0, heightmap.GetMipLevels());
            std::vector<int> changed;
            heightmap.RecomputeInvalidPatches(changed);
            DestroySingleObject(data);
        }
    }
}
