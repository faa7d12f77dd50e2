// The module table: registration order, null entries, the fixed size, and modules from a library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/LoadDynamicLibrary.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Tests/Runtime/Misc/Settings/SettingsTestSupport.h"

namespace
{
std::vector<std::string> s_Calls;

template<int N>
void ClassesOf(ClassRegistrationContext&)
{
    s_Calls.push_back("classes " + std::to_string(N));
}

template<int N>
void IcallsOf()
{
    s_Calls.push_back("icalls " + std::to_string(N));
}

class ModuleTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearAvailableModules();
        s_Calls.clear();
    }
    void TearDown() override { ClearAvailableModules(); }
};

TEST_F(ModuleTableTest, WalksModulesInRegistrationOrderSkippingNullFunctions)
{
    RegisterModuleInfo({&ClassesOf<1>, &IcallsOf<1>});
    RegisterModuleInfo({nullptr, &IcallsOf<2>});
    RegisterModuleInfo({&ClassesOf<3>, nullptr});
    ClassRegistrationContext context;
    RegisterAllAvailableModuleClasses(context);
    RegisterAllAvailableModuleICalls();
    EXPECT_EQ((std::vector<std::string>{"classes 1", "classes 3", "icalls 1", "icalls 2"}), s_Calls);
}

TEST_F(ModuleTableTest, AnEleventhModuleIsRefusedAndTheTableStaysIntact)
{
    for (int i = 0; i < kMaxModuleCount; ++i)
        EXPECT_TRUE(RegisterModuleInfo({&ClassesOf<0>, nullptr}));
    LogCapture log;
    EXPECT_FALSE(RegisterModuleInfo({&ClassesOf<11>, &IcallsOf<11>}));
    EXPECT_EQ(1, log.Count("Too many engine modules"));
    EXPECT_EQ(kMaxModuleCount, GetAvailableModuleCount());

    ClassRegistrationContext context;
    RegisterAllAvailableModuleClasses(context);
    RegisterAllAvailableModuleICalls();
    EXPECT_EQ(std::vector<std::string>(kMaxModuleCount, "classes 0"), s_Calls);
}

TEST_F(ModuleTableTest, ModuleFromALibraryRegistersThroughItsEntry)
{
    // The library counts its registrations for as long as it stays loaded in this process.
    typedef int (*CountFunction)();
    CountFunction classes = (CountFunction)LoadAndLookupSymbol(MODULE_TEST_LIBRARY, "ModulesTestClassRegistrations");
    CountFunction icalls = (CountFunction)LoadAndLookupSymbol(MODULE_TEST_LIBRARY, "ModulesTestIcallRegistrations");
    ASSERT_NE(nullptr, classes);
    ASSERT_NE(nullptr, icalls);
    const int classesBefore = classes(), icallsBefore = icalls();

    RegisterModuleInDynamicLibrary("ModuleTest", "ModuleTest");
    ASSERT_EQ(1, GetAvailableModuleCount());
    ClassRegistrationContext context;
    RegisterAllAvailableModuleClasses(context);
    RegisterAllAvailableModuleICalls();
    EXPECT_EQ(classesBefore + 1, classes());
    EXPECT_EQ(icallsBefore + 1, icalls());
}

TEST_F(ModuleTableTest, MissingModuleLibraryOrEntryRegistersNothing)
{
    LogCapture log;
    RegisterModuleInDynamicLibrary("NoSuchLibrary", "ModuleTest");
    EXPECT_EQ(1, log.Count("ERROR: LoadDynamicLibrary(): "));
    RegisterModuleInDynamicLibrary("ModuleTest", "NoSuchModule");
    EXPECT_EQ(1, log.Count("Could not load symbol RegisterModule_NoSuchModule : "));
    EXPECT_EQ(0, GetAvailableModuleCount());
}
}
