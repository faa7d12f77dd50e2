#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/PathNameUtility.h"

TEST(PathNameUtility, AppendPathNameTable)
{
    struct Case { const char* path; const char* component; const char* joined; };
    const Case cases[] = {
        { "a/", "/b", "a/b" }, { "a", "b", "a/b" }, { "", "b", "b" }, { "a/", "", "a/" },
        { "a/", "b", "a/b" }, { "a", "/b", "a/b" }, { "/", "/", "/" }, { "", "", "" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AppendPathName(c.path, c.component), c.joined) << c.path << " + " << c.component;
        EXPECT_EQ(PlatformAppendPathName(c.path, c.component), c.joined);
    }
    EXPECT_EQ(AppendPathNameExtension("file", "txt"), "file.txt");
    EXPECT_EQ(AppendPathNameExtension("file", ""), "file");
}

TEST(PathNameUtility, ComponentsAndExtensionsTable)
{
    struct Case { const char* path; const char* last; const char* withoutLast; const char* withoutFirst;
                  const char* extension; const char* withoutExtension; };
    const Case cases[] = {
        { "dir.x/file", "file", "dir.x", "file", "", "dir.x/file" },
        { "file.", "file.", "", "", "", "file" },
        { ".hidden", ".hidden", "", "", "hidden", "" },
        { "a/b/c.tar.gz", "c.tar.gz", "a/b", "b/c.tar.gz", "gz", "a/b/c.tar" },
        { "/top", "top", "", "top", "", "/top" },
        { "", "", "", "", "", "" },
    };
    for (const Case& c : cases)
    {
        std::string p = c.path;
        EXPECT_EQ(GetLastPathNameComponent(p), c.last) << p;
        EXPECT_STREQ(GetLastPathNameComponent(p.c_str(), p.size()), c.last) << p;
        EXPECT_EQ(DeleteLastPathNameComponent(p), c.withoutLast) << p;
        EXPECT_EQ(DeleteFirstPathNameComponent(p), c.withoutFirst) << p;
        EXPECT_EQ(GetPathNameExtension(p), c.extension) << p;
        EXPECT_STREQ(GetPathNameExtension(p.c_str(), p.size()), c.extension) << p;
        EXPECT_EQ(DeletePathNameExtension(p), c.withoutExtension) << p;
    }
}

TEST(PathNameUtility, StandardizeStartsWithAndVisibility)
{
    EXPECT_EQ(StandardizePathName("/a"), "a");
    EXPECT_EQ(StandardizePathName("//a"), "//a");
    EXPECT_EQ(StandardizePathName("/"), "/");
    EXPECT_EQ(StandardizePathName("a/b"), "a/b");

    struct Case { const char* path; const char* prefix; bool starts; };
    const Case cases[] = {
        { "Assets/Foo", "assets", true }, { "AssetsFoo", "Assets", false }, { "Assets", "Assets/", false },
        { "Assets", "ASSETS", true }, { "Assets/Foo", "Assets/", true }, { "x", "", true },
        { "Assets/Foo", "Assets/F", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartsWithPath(c.path, c.prefix), c.starts) << c.path << " / " << c.prefix;

    EXPECT_FALSE(IsPathNameVisible(""));
    EXPECT_FALSE(IsPathNameVisible(".git/config"));
    EXPECT_FALSE(IsPathNameVisible("a/.b/c"));
    EXPECT_TRUE(IsPathNameVisible("a/b.c/d"));
}

TEST(PathNameUtility, SeparatorsAndComponents)
{
    char path[] = "a\\b\\c";
    ConvertSeparatorsToNerin(path);
    EXPECT_STREQ(path, "a/b/c");
    const char text[] = "//a/bb//c/";
    EXPECT_EQ(FindSeparatedPathComponents(text, sizeof(text) - 1, '/'), (std::vector<std::string>{ "a", "bb", "c" }));
}

TEST(PathNameUtility, EncodePathTable)
{
    struct Case { const char* text; const char* encoded; };
    const Case cases[] = {
        { "a:b//c.d/e f?g", "a_3ab-c_2ed-e f" },
        { "ABC", "abc" },
        { "%41%2f%2E%20", "a-_2e " },
        { "%4", "_254" },
        { "%zz", "_00" },
        { "http://Host/x?query", "http_3a-host-x" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodePath(c.text), c.encoded) << c.text;
    // Bytes from 0x80 up escape as their byte value and decode back.
    EXPECT_EQ(EncodePath("\xc3\xa9"), "_c3_a9");
    EXPECT_EQ(DecodePath("_c3_a9"), "\xc3\xa9");
}

TEST(PathNameUtility, DecodePathTable)
{
    struct Case { const char* text; const char* decoded; };
    const Case cases[] = {
        { "a_3ab-c_2ed-e f", "a:b-c.d-e f" }, { "_zz", " " }, { "plain", "plain" }, { "x_4", "x\x04" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodePath(c.text), c.decoded) << c.text;
}
