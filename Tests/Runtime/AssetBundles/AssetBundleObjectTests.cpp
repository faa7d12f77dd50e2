#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Tests/Runtime/AssetBundles/AssetBundleTestSupport.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
    using BundleTest::AssetBundleTest;

    // Little-endian values written by hand, field by field.
    class Bytes
    {
    public:
        Bytes& Int(uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                m_Data.push_back(uint8_t(v >> (8 * i)));
            return *this;
        }
        Bytes& String(const std::string& s)
        {
            Int(uint32_t(s.size()));
            m_Data.insert(m_Data.end(), s.begin(), s.end());
            while (m_Data.size() % 4 != 0)
                m_Data.push_back(0);
            return *this;
        }
        // A reference as a memory transfer stores it: the instance ID, then 0.
        Bytes& Ref(int32_t instanceID) { return Int(uint32_t(instanceID)).Int(0); }
        Bytes& Info(int32_t index, int32_t size, int32_t instanceID) { return Int(uint32_t(index)).Int(uint32_t(size)).Ref(instanceID); }
        const std::vector<uint8_t>& Data() const { return m_Data; }

    private:
        std::vector<uint8_t> m_Data;
    };

    TypeTree Node(const char* name, const char* type, int byteSize, std::initializer_list<TypeTree> children = {}, uint32_t metaFlags = 0,
                  int isArray = 0)
    {
        TypeTree node;
        node.m_Name = name;
        node.m_Type = type;
        node.m_ByteSize = byteSize;
        node.m_MetaFlag = metaFlags;
        node.m_IsArray = isArray;
        for (const TypeTree& child : children)
            node.m_Children.push_back(child);
        for (TypeTree& child : node.m_Children)
            child.m_Father = &node;
        return node;
    }
    TypeTree ArrayOf(TypeTree element, uint32_t metaFlags = 0)
    {
        return Node("Array", "Array", -1, { Node("size", "SInt32", 4), element }, metaFlags, 1);
    }
    TypeTree StringNode(const char* name)
    {
        return Node(name, "string", -1, { ArrayOf(Node("data", "char", 1), kMetaAlignAfter) }, kMetaChildAligns);
    }
    TypeTree PPtrNode(const char* name)
    {
        return Node(name, "PPtr<Object>", 8, { Node("m_FileID", "SInt32", 4), Node("m_PathID", "SInt32", 4) });
    }
    TypeTree InfoNode(const char* name)
    {
        return Node(name, "AssetInfo", -1, { Node("preloadIndex", "SInt32", 4), Node("preloadSize", "SInt32", 4), PPtrNode("asset") });
    }

    // The layout of the second stored version: the current one without the run-time version.
    TypeTree Version2Tree()
    {
        TypeTree root = Node(
            "Base", "AssetBundle", -1,
            { StringNode("m_Name"), Node("m_PreloadTable", "vector", -1, { ArrayOf(PPtrNode("data")) }),
              Node("m_Container", "map", -1, { ArrayOf(Node("data", "pair", -1, { StringNode("first"), InfoNode("second") }, kMetaChildAligns)) },
                   kMetaChildAligns),
              InfoNode("m_MainAsset"),
              Node("m_ScriptCompatibility", "vector", -1,
                   { ArrayOf(Node("data", "AssetBundleScriptInfo", -1,
                                  { StringNode("className"), StringNode("nameSpace"), StringNode("assemblyName"), Node("hash", "UInt32", 4) },
                                  kMetaChildAligns)) },
                   kMetaChildAligns),
              Node("m_ClassCompatibility", "vector", -1,
                   { ArrayOf(Node("data", "pair", 8, { Node("first", "SInt32", 4), Node("second", "UInt32", 4) })) }) },
            kMetaChildAligns);
        root.m_Version = 2;
        return root;
    }

    // The first stored version: paths map to bare references and the main asset is one.
    TypeTree Version1Tree()
    {
        TypeTree root = Node("Base", "AssetBundle", -1,
                             { StringNode("m_Name"),
                               Node("m_Container", "map", -1,
                                    { ArrayOf(Node("data", "pair", -1, { StringNode("first"), PPtrNode("second") }, kMetaChildAligns)) },
                                    kMetaChildAligns),
                               PPtrNode("m_MainAsset") },
                             kMetaChildAligns);
        root.m_Version = 1;
        return root;
    }

    struct EntryView
    {
        std::string path;
        int index;
        int size;
        int asset;
        bool operator==(const EntryView&) const = default;
    };
    std::vector<EntryView> Entries(const AssetBundle& bundle)
    {
        std::vector<EntryView> out;
        for (const auto& entry : bundle.m_Container)
            out.push_back({ entry.first.c_str(), entry.second.preloadIndex, entry.second.preloadSize, entry.second.asset.GetInstanceID() });
        return out;
    }

    class AssetBundleObject : public AssetBundleTest
    {
    protected:
        void SetUp() override
        {
            AssetBundleTest::SetUp();
            m_Bundle = CreateObjectFromCode<AssetBundle>();
        }
        void TearDown() override
        {
            DestroySingleObject(m_Bundle);
            AssetBundleTest::TearDown();
        }
        AssetBundle* m_Bundle = nullptr;
    };
}

TEST_F(AssetBundleObject, ANewBundleKeepsItselfThroughItsHideFlagAndPassesTheRuntimeTest)
{
    EXPECT_EQ(m_Bundle->GetHideFlags(), 4);
    EXPECT_EQ(m_Bundle->m_RuntimeCompatibility, 1u);
    EXPECT_TRUE(m_Bundle->m_Container.empty());
    EXPECT_EQ(m_Bundle->m_MainAsset.asset.GetInstanceID(), 0);
    EXPECT_TRUE(m_Bundle->ShouldIgnoreInGarbageDependencyTracking());
}

TEST_F(AssetBundleObject, CurrentLayoutReadsAndWritesTheHandWrittenBytes)
{
    Bytes bytes;
    bytes.String("b").Int(2).Ref(7).Ref(8);
    bytes.Int(2).String("a").Info(0, 2, 7).String("a").Info(1, 1, 8);
    bytes.Info(1, 1, 8);
    bytes.Int(1).String("S").String("N").String("A").Int(0x11223344);
    bytes.Int(1).Int(28).Int(0xAABBCCDD);
    bytes.Int(1);

    ASSERT_TRUE(ReadAllObjectBytes(*m_Bundle, bytes.Data(), false));
    EXPECT_STREQ(m_Bundle->GetName(), "b");
    ASSERT_EQ(m_Bundle->m_PreloadTable.size(), 2u);
    EXPECT_EQ(m_Bundle->m_PreloadTable[1].GetInstanceID(), 8);
    EXPECT_EQ(Entries(*m_Bundle), (std::vector<EntryView>{ { "a", 0, 2, 7 }, { "a", 1, 1, 8 } }));
    EXPECT_EQ(m_Bundle->m_MainAsset.asset.GetInstanceID(), 8);
    ASSERT_EQ(m_Bundle->m_ScriptCompatibility.size(), 1u);
    EXPECT_STREQ(m_Bundle->m_ScriptCompatibility[0].assemblyName.c_str(), "A");
    EXPECT_EQ(m_Bundle->m_ScriptCompatibility[0].hash, 0x11223344u);
    EXPECT_EQ(m_Bundle->m_ClassCompatibility, (AssetBundle::ClassCompatibility{ { 28, 0xAABBCCDDu } }));
    EXPECT_EQ(m_Bundle->m_RuntimeCompatibility, 1u);

    EXPECT_EQ(WriteObjectBytes(*m_Bundle), bytes.Data());
}

TEST_F(AssetBundleObject, DataWithoutTheRuntimeVersionReadsItAsZero)
{
    // Current layout, cut before the run-time version.
    Bytes bytes;
    bytes.String("b").Int(0).Int(1).String("x").Info(0, 0, 5).Info(0, 0, 5).Int(0).Int(0);
    ASSERT_TRUE(SafeReadObjectBytes(*m_Bundle, Version2Tree(), bytes.Data()));
    EXPECT_EQ(Entries(*m_Bundle), (std::vector<EntryView>{ { "x", 0, 0, 5 } }));
    EXPECT_EQ(m_Bundle->m_RuntimeCompatibility, 0u);
}

TEST_F(AssetBundleObject, FirstVersionConvertsBareReferencesKeepingTheOrderOfEqualPaths)
{
    m_Bundle->m_PreloadTable = { PPtr<Object>(3) };
    Bytes bytes;
    bytes.String("old").Int(3).String("p").Ref(11).String("o").Ref(12).String("p").Ref(13).Ref(12);
    ASSERT_TRUE(SafeReadObjectBytes(*m_Bundle, Version1Tree(), bytes.Data()));
    EXPECT_EQ(Entries(*m_Bundle), (std::vector<EntryView>{ { "o", 0, 0, 12 }, { "p", 0, 0, 11 }, { "p", 0, 0, 13 } }));
    EXPECT_EQ(m_Bundle->m_MainAsset.asset.GetInstanceID(), 12);
    EXPECT_EQ(m_Bundle->m_MainAsset.preloadSize, 0);
    EXPECT_EQ(m_Bundle->m_RuntimeCompatibility, 0u);
}

TEST_F(AssetBundleObject, PathLookupFoldsOnlyAsciiCapitalsAndKeepsReadOrder)
{
    auto add = [&](const char* path, int asset) {
        AssetBundle::AssetInfo info;
        info.asset = PPtr<Object>(asset);
        m_Bundle->m_Container.insert(AssetBundle::Container::value_type(path, info));
    };
    add("assets/cube.prefab", 1);
    add("assets/twice", 2);
    add("assets/twice", 3);
    add("assets/\xc3\xa4x", 4);
    add("assets/\xc3\x84x", 5);

    struct Case
    {
        const char* query;
        std::vector<int> assets;
    } cases[] = {
        { "Assets/Cube.PREFAB", { 1 } },
        { "assets/cube.prefab", { 1 } },
        { "ASSETS/TWICE", { 2, 3 } },
        { "assets/\xc3\xa4x", { 4 } },
        // Bytes above 127 are compared as they are: a capital non-ASCII letter finds only itself.
        { "assets/\xc3\x84X", { 5 } },
        { "assets/cube", {} },
        { "", {} },
    };
    for (const Case& c : cases)
    {
        std::vector<int> found;
        AssetBundle::Range range = m_Bundle->GetPathRange(c.query);
        for (auto i = range.first; i != range.second; ++i)
            found.push_back(i->second.asset.GetInstanceID());
        EXPECT_EQ(found, c.assets) << c.query;
    }
}

TEST_F(AssetBundleObject, PreloadRunsAreCutToTheTable)
{
    m_Bundle->m_PreloadTable.resize(4);
    struct Case
    {
        int index, size;
        size_t first, end;
    } cases[] = {
        { 0, 4, 0, 4 }, { 1, 2, 1, 3 }, { 3, 5, 3, 4 }, { 4, 1, 4, 4 }, { 9, 1, 4, 4 }, { -2, 3, 0, 1 }, { 2, -1, 2, 2 },
        { 0x7fffffff, 0x7fffffff, 4, 4 },
    };
    for (const Case& c : cases)
    {
        AssetBundle::AssetInfo info;
        info.preloadIndex = c.index;
        info.preloadSize = c.size;
        EXPECT_EQ(m_Bundle->GetPreloadRun(info), std::make_pair(c.first, c.end)) << c.index << " " << c.size;
    }
}
