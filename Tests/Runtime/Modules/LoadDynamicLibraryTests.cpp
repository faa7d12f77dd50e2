// The dynamic-library cache against a small library built with the tests.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Modules/LoadDynamicLibrary.h"
#include "Tests/Runtime/Player/Settings/SettingsTestSupport.h"

namespace
{
const std::string kLibrary = MODULE_TEST_LIBRARY;

// The same file under another spelling: its folder, "/./", its name.
std::string OtherSpelling()
{
    size_t slash = kLibrary.rfind('/');
    return kLibrary.substr(0, slash) + "/." + kLibrary.substr(slash);
}

class DynamicLibraryTest : public ::testing::Test
{
protected:
    // Each test starts and ends with the library closed, whatever ran before it in this process.
    void SetUp() override { TearDown(); }
    void TearDown() override
    {
        UnloadDynamicLibrary(kLibrary);
        UnloadDynamicLibrary(OtherSpelling());
    }
};

TEST_F(DynamicLibraryTest, OnePathOpensOnceTwoSpellingsOpenTwice)
{
    int before = GetLoadedDynamicLibraryCount();
    void* first = LoadDynamicLibrary(kLibrary);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, LoadDynamicLibrary(kLibrary));
    EXPECT_EQ(before + 1, GetLoadedDynamicLibraryCount());
    EXPECT_NE(nullptr, LoadDynamicLibrary(OtherSpelling()));
    EXPECT_EQ(before + 2, GetLoadedDynamicLibraryCount());

    UnloadDynamicLibrary(kLibrary);
    EXPECT_EQ(before + 1, GetLoadedDynamicLibraryCount());
}

TEST_F(DynamicLibraryTest, SymbolsAreFilledInOrderUntilTheFirstMissingOne)
{
    void* first = nullptr;
    void* second = nullptr;
    void* third = reinterpret_cast<void*>(0x1234);
    LogCapture log;
    EXPECT_FALSE(LoadAndLookupSymbols(kLibrary.c_str(), "ModulesTestFirst", &first, "ModulesTestSecond", &second,
                                      "ModulesTestThird", &third, (const char*)nullptr));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, reinterpret_cast<int (*)()>(first)());
    EXPECT_EQ(nullptr, second);
    EXPECT_EQ(reinterpret_cast<void*>(0x1234), third);
    EXPECT_EQ(1, log.Count("Could not load symbol ModulesTestSecond : "));

    EXPECT_TRUE(LoadAndLookupSymbols(kLibrary.c_str(), "ModulesTestFirst", &first, "ModulesTestThird", &third,
                                     (const char*)nullptr));
    EXPECT_EQ(3, reinterpret_cast<int (*)()>(third)());
}

TEST_F(DynamicLibraryTest, MissingLibraryIsLoggedAndNotCached)
{
    int before = GetLoadedDynamicLibraryCount();
    LogCapture log;
    const std::string missing = kLibrary + ".missing";
    EXPECT_EQ(nullptr, LoadDynamicLibrary(missing));
    EXPECT_EQ(nullptr, LoadAndLookupSymbol(missing, "ModulesTestFirst"));
    EXPECT_EQ(2, log.Count("ERROR: LoadDynamicLibrary(): "));
    EXPECT_EQ(before, GetLoadedDynamicLibraryCount());
}

TEST_F(DynamicLibraryTest, UnloadByHandleRemovesOnlyTheFirstEntryWithIt)
{
    int before = GetLoadedDynamicLibraryCount();
    void* handle = LoadDynamicLibrary(kLibrary);
    ASSERT_NE(nullptr, handle);
    UnloadDynamicLibrary(reinterpret_cast<void*>(0x10));
    EXPECT_EQ(before + 1, GetLoadedDynamicLibraryCount());
    UnloadDynamicLibrary(handle);
    EXPECT_EQ(before, GetLoadedDynamicLibraryCount());
}

TEST(DynamicLibraryPath, AppendsThePlatformExtension)
{
    EXPECT_EQ("/a/libfoo.so", GetPathWithPlatformSpecificDllExtension("/a/libfoo"));
}
}
