// The module table: registration order, null entries, the fixed size, modules from a library, and the
// registered modules as records of the one engine-module table, after the program's own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Modules/LoadDynamicLibrary.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Tests/Runtime/Player/Settings/SettingsTestSupport.h"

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

// A module linked into the program, as the engine's libraries define theirs.
template<int N>
void AddClassesOfLinked()
{
    s_Calls.push_back("linked classes " + std::to_string(N));
}

template<int N>
void IcallsOfLinked()
{
    s_Calls.push_back("linked icalls " + std::to_string(N));
}

const EngineModule kLinkedA = {
    .name = "LinkedA", .addClasses = &AddClassesOfLinked<1>, .registerInternalCalls = &IcallsOfLinked<1>};
const EngineModule kLinkedB = {.name = "LinkedB", .addClasses = &AddClassesOfLinked<2>};

std::vector<const EngineModule*> InstalledTable()
{
    return std::vector<const EngineModule*>(GetEngineModules().begin(), GetEngineModules().end());
}

class ModuleTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetEngineModules({});
        s_Calls.clear();
    }
    void TearDown() override { SetEngineModules({}); }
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

TEST_F(ModuleTableTest, RegisteredModulesFollowTheInstalledTableAndAreWalkedWithIt)
{
    const EngineModule* const table[] = {&kLinkedA, &kLinkedB};
    SetEngineModules(table);
    ASSERT_TRUE(RegisterModuleInfo({&ClassesOf<1>, &IcallsOf<1>}));
    ASSERT_TRUE(RegisterModuleInfo({nullptr, &IcallsOf<2>}));
    ASSERT_EQ(4u, GetEngineModules().size());
    EXPECT_EQ(&kLinkedA, GetEngineModules()[0]);
    EXPECT_EQ(&kLinkedB, GetEngineModules()[1]);
    EXPECT_EQ(2, GetAvailableModuleCount());

    AddAllModuleClasses();
    RegisterAllModuleInternalCalls();
    EXPECT_EQ((std::vector<std::string>{"linked classes 1", "linked classes 2", "classes 1", "linked icalls 1",
                                        "icalls 1", "icalls 2"}),
              s_Calls);
}

TEST_F(ModuleTableTest, RegisteredModulesLeaveWithTheirTableAndFreeTheirPlaces)
{
    for (int i = 0; i < kMaxModuleCount; ++i)
        ASSERT_TRUE(RegisterModuleInfo({&ClassesOf<0>, nullptr}));
    SetEngineModules({});
    EXPECT_EQ(0, GetAvailableModuleCount());
    for (int i = 0; i < kMaxModuleCount; ++i)
        EXPECT_TRUE(RegisterModuleInfo({&ClassesOf<2>, nullptr}));
    AddAllModuleClasses();
    EXPECT_EQ(std::vector<std::string>(kMaxModuleCount, "classes 2"), s_Calls);
}

TEST_F(ModuleTableTest, AvailableModulesAreTheProgramsTableInstalledWhenNothingIsInstalled)
{
    // This program's table is written by the build from the libraries it links.
    const std::vector<const EngineModule*> program(GetProgramEngineModules().begin(), GetProgramEngineModules().end());
    ASSERT_FALSE(program.empty());
    EXPECT_TRUE(RegisterAvailableModules());
    EXPECT_EQ(program, InstalledTable());

    // An installed table stays as it is.
    const EngineModule* const table[] = {&kLinkedB};
    SetEngineModules(table);
    EXPECT_TRUE(RegisterAvailableModules());
    EXPECT_EQ(std::vector<const EngineModule*>{&kLinkedB}, InstalledTable());
}

TEST_F(ModuleTableTest, StaticallyLinkedModulesComeBeforeTheRegisteredOnes)
{
    ASSERT_TRUE(RegisterModuleInfo({&ClassesOf<1>, nullptr}));
    const EngineModule* registered = GetEngineModules()[0];
    RegisterStaticallyLinkedModules();
    std::vector<const EngineModule*> expected(GetProgramEngineModules().begin(), GetProgramEngineModules().end());
    expected.push_back(registered);
    EXPECT_EQ(expected, InstalledTable());
    EXPECT_EQ(1, GetAvailableModuleCount());
}

TEST_F(ModuleTableTest, WalkingAnEmptyTableInstallsTheProgramsTableFirst)
{
    ClassRegistrationContext context;
    RegisterAllAvailableModuleClasses(context);
    const std::vector<const EngineModule*> program(GetProgramEngineModules().begin(), GetProgramEngineModules().end());
    EXPECT_EQ(program, InstalledTable());
    SetEngineModules({});
    RegisterAllAvailableModuleICalls();
    EXPECT_EQ(program, InstalledTable());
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
} // namespace
