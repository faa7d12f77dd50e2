#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Tags.h"
#include "Tests/Runtime/BaseClasses/ObjectTestEnvironment.h"

namespace
{
// Installs a stored tag manager's data the way reading one does.
void Load(const std::vector<std::string>& tags, const std::map<int, std::string>& layers)
{
    std::vector<NerinStr> storedTags;
    for (const std::string& t : tags)
        storedTags.push_back(NerinStr(t.c_str()));
    NerinStr storedLayers[kNumLayers];
    for (auto& [index, name] : layers)
        storedLayers[index] = NerinStr(name.c_str());
    InstallLoadedTagsAndLayers(storedTags, storedLayers);
}

std::vector<std::string> StoredTagList()
{
    std::vector<NerinStr> tags;
    CollectUserTagsForWriting(tags);
    return std::vector<std::string>(tags.begin(), tags.end());
}

class TagsTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterDefaultTagsAndLayerMasks(); }
    void TearDown() override { RegisterDefaultTagsAndLayerMasks(); }
};
}

TEST_F(TagsTest, BuiltInTagsAndLayers)
{
    struct TagCase
    {
        uint32_t tag;
        const char* name;
    } tags[] = {{0, "Untagged"}, {1, "Respawn"}, {2, "Finish"}, {3, "EditorOnly"}, {5, "MainCamera"}, {6, "Player"}, {7, "GameController"}};
    for (const TagCase& c : tags)
    {
        EXPECT_EQ(c.name, TagToString(c.tag));
        EXPECT_EQ(c.tag, StringToTag(c.name));
    }
    EXPECT_EQ("", TagToString(4));
    EXPECT_EQ(~0u, StringToTag("Enemy"));

    EXPECT_EQ("Ignore Raycast", LayerToString(2));
    EXPECT_EQ("", LayerToString(3));
    EXPECT_EQ(4u, StringToLayerMask("Ignore Raycast"));
    EXPECT_EQ(0u, StringToLayerMask("Nowhere"));
    EXPECT_EQ("Water", LayerMaskToString(0x14));
    EXPECT_EQ("", LayerMaskToString(0));
    EXPECT_EQ(~0u, StringToLayer("")); // before loading no layer is unnamed in the map
    EXPECT_EQ(0, GetDefaultLayer());
}

TEST_F(TagsTest, LayerOutOfBoundsIsAnError)
{
    LogCapture log;
    EXPECT_EQ("", LayerToString(32));
    EXPECT_EQ(1, log.Count("Layer index out of bounds"));
}

TEST_F(TagsTest, LoadedGameTags)
{
    Load({"Enemy", ""}, {});
    EXPECT_EQ(20000u, StringToTag("Enemy"));
    EXPECT_EQ("", TagToString(20001));
    std::map<uint32_t, std::string> expected = {{0, "Untagged"}, {1, "Respawn"}, {2, "Finish"}, {3, "EditorOnly"},
                                                {5, "MainCamera"}, {6, "Player"}, {7, "GameController"}, {20000, "Enemy"}};
    EXPECT_EQ(expected, GetTags());
    // Written again: the same two entries, no second empty name.
    EXPECT_EQ((std::vector<std::string>{"Enemy", ""}), StoredTagList());
}

TEST_F(TagsTest, NoGameTagsAreStoredAsOneEmptyName)
{
    EXPECT_EQ(std::vector<std::string>{""}, StoredTagList());
    Load({"A", "B"}, {});
    EXPECT_EQ((std::vector<std::string>{"A", "B", ""}), StoredTagList());
}

TEST_F(TagsTest, AStoredBuiltInTagNameKeepsItsBuiltInNumber)
{
    LogCapture log;
    Load({"Player"}, {});
    EXPECT_EQ(6u, StringToTag("Player"));
    EXPECT_EQ(1, log.Count("Default GameObject Tag: Player already registered"));
    EXPECT_EQ("Player", TagToString(20000));
}

TEST_F(TagsTest, LoadedLayers)
{
    LogCapture log;
    Load({}, {{4, "Lava"}, {9, "Twin"}, {12, "Twin"}, {31, "Last"}});
    EXPECT_EQ("Water", LayerToString(4)); // built-in names always win
    EXPECT_EQ(9u, StringToLayer("Twin"));
    EXPECT_EQ("Twin", LayerToString(12));
    EXPECT_EQ(1, log.Count("Default GameObject BitMask: Twin already registered"));
    EXPECT_EQ(0, log.Count("BitMask for name"));
    EXPECT_EQ(8u, StringToLayer("")); // unnamed user layers enter the map under the empty name
    EXPECT_EQ("Last", LayerMaskToString(0x80000001u));
    EXPECT_EQ(1u << 31, StringToLayerMask("Last"));
}

TEST_F(TagsTest, LayerFieldNames)
{
    EXPECT_STREQ("Builtin Layer 0", GetLayerFieldName(0));
    EXPECT_STREQ("Builtin Layer 7", GetLayerFieldName(7));
    EXPECT_STREQ("User Layer 8", GetLayerFieldName(8));
    EXPECT_STREQ("User Layer 31", GetLayerFieldName(31));
}
