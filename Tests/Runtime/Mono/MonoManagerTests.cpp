#include <gtest/gtest.h>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Tests/Runtime/Mono/MonoTestEnvironment.h"

TEST(MonoManager, LoadsEngineAndGameAssemblies)
{
    LogCapture log(LogCapture::kConsoleEntries);
    EXPECT_EQ(ReloadWith({ "NerinEngine.dll", "", "GameScripts.dll" }), MonoManager::kEverythingLoaded);
    // The engine assembly has every required common class and method.
    EXPECT_EQ(log.Count("Unable to find"), 0);
    EXPECT_EQ(log.Count("couldn't be found"), 0);
    MonoManager& manager = LoadedMonoManager();

    EXPECT_NE(manager.GetEngineImage(), nullptr);
    EXPECT_NE(manager.GetAssembly(2), nullptr);
    EXPECT_EQ(manager.GetAssembly(1), nullptr);
    EXPECT_EQ(manager.GetAssembly(7), nullptr);
    EXPECT_EQ(manager.GetAssemblyIndexFromAssemblyName("GameScripts.dll"), 2);
    EXPECT_EQ(manager.GetAssemblyIndexFromAssemblyName("gamescripts.dll"), -1);
    EXPECT_EQ(manager.GetAssemblyIdentifierFromImage(manager.GetEngineImage()), "NerinEngine.dll");
    EXPECT_EQ(manager.GetAssemblyPath(2), "Managed/GameScripts.dll");
    EXPECT_TRUE(manager.IsThisFileAnAssemblyThatCouldChange("Managed/GameScripts.dll"));
    EXPECT_FALSE(manager.IsThisFileAnAssemblyThatCouldChange("Managed/NerinEngine.dll"));

    // The common classes are there after the reload.
    EXPECT_NE(manager.GetCommonClasses().riduRerereviz, nullptr);
    EXPECT_NE(manager.GetCommonClasses().extractStringFromException, nullptr);
    EXPECT_NE(manager.GetCommonClasses().iEnumerator, nullptr);
    EXPECT_NE(manager.GetCommonClasses().gcScoreData, nullptr);
    EXPECT_NE(manager.GetCommonClasses().hideInInspector, nullptr);
    EXPECT_EQ(manager.GetCommonClasses().floatSingleArray, mono_array_class_get(mono_get_single_class(), 1));
    EXPECT_NE(manager.GetCommonClasses().raycastHit, nullptr);
}

TEST(MonoManager, MaskSkipsAbsentGameAssembliesAndNeverAsksForTheReservedOne)
{
    MonoManager& manager = LoadedMonoManager();
    manager.GetAssemblyNames() = { "NerinEngine.dll", "GameScripts.dll", "GameScripts.dll", "Absent.dll" };
    AssemblyMask mask = manager.GetAvailableDllAssemblyMask();
    EXPECT_TRUE(mask.test(0));
    EXPECT_FALSE(mask.test(1));
    EXPECT_TRUE(mask.test(2));
    EXPECT_FALSE(mask.test(3));
    manager.GetAssemblyNames() = { "NerinEngine.dll" };
    AssemblyMask engineOnly = manager.GetAvailableDllAssemblyMask();
    EXPECT_EQ(engineOnly.size(), 1u);
    EXPECT_TRUE(engineOnly.test(0));
    ReloadWith({ "NerinEngine.dll", "", "GameScripts.dll" });
}

TEST(MonoManager, CorruptGameAssemblyIsReportedAndTheOthersStillWork)
{
    ASSERT_TRUE(WriteBytesToFile("MZ this is not an assembly", 26, TestDataFolder() + "/Managed/Corrupt.dll"));
    int managerID = LoadedMonoManager().GetInstanceID();
    LogCapture log(LogCapture::kConsoleEntries);
    int result = ReloadWith({ "NerinEngine.dll", "", "GameScripts.dll", "Corrupt.dll", "Absent.dll" });
    EXPECT_EQ(result, MonoManager::kFailedLoadingScriptAssemblies);

    ASSERT_TRUE(log.Contains("Loading script assembly \"Managed/Corrupt.dll\" failed!"));
    CapturedLogEntry failure = log.Find("Loading script assembly \"Managed/Corrupt.dll\" failed!");
    EXPECT_EQ(failure.mode, 0x44);
    EXPECT_EQ(failure.identifier, managerID);
    EXPECT_EQ(log.Count("Absent.dll"), 0);
    // A second reload in one process is reported but still runs.
    EXPECT_EQ(log.Count("Reload Assembly may not be called multiple times in the player"), 1);
    EXPECT_NE(GameClass("Calls"), nullptr);
    EXPECT_EQ(ReloadWith({ "NerinEngine.dll", "", "GameScripts.dll" }), MonoManager::kEverythingLoaded);
}

TEST(MonoManager, WithoutTheEngineAssemblyTheTablesAreEmptied)
{
    MonoManager& manager = LoadedMonoManager();
    ASSERT_NE(manager.InstantiateScriptingWrapperForClassID(ClassID(RiduRerereviz)), nullptr);

    EXPECT_EQ(ReloadWith({}), MonoManager::kFailedLoadingEngineOrEditorAssemblies);
    EXPECT_EQ(manager.InstantiateScriptingWrapperForClassID(ClassID(RiduRerereviz)), nullptr);
    EXPECT_EQ(gClassIDToClass, nullptr);
    EXPECT_EQ(manager.GetCommonClasses().riduRerereviz, nullptr);

    EXPECT_EQ(ReloadWith({ "Missing.dll", "", "GameScripts.dll" }), MonoManager::kFailedLoadingEngineOrEditorAssemblies);
    EXPECT_EQ(manager.GetAssembly(2), nullptr);
    LoadedMonoManager();
}

TEST(MonoManager, ClassIDTablesMapEngineClassesToTheirNearestManagedClass)
{
    MonoManager& manager = LoadedMonoManager();
    MonoClass* behaviour = manager.GetBuiltinMonoClass("RiduRerereviz");
    MonoClass* component = manager.GetBuiltinMonoClass("Component");
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID(RiduRerereviz)), behaviour);
    // MonoScript has no managed class of its own: its nearest base with one is TextAsset.
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID(MonoScript)), manager.GetBuiltinMonoClass("TextAsset"));
    EXPECT_EQ(manager.ClassIDToScriptingClass(ClassID(Transform)), manager.GetBuiltinMonoClass("Transform"));
    EXPECT_NE(manager.ClassIDToScriptingClass(ClassID(Transform)), component);
    EXPECT_EQ(manager.ClassIDForScriptingClass(behaviour), ClassID(RiduRerereviz));
    EXPECT_EQ(manager.ClassIDForScriptingClass(GameClass("BaseScript")), -1);

    MonoObject* wrapper = manager.InstantiateScriptingWrapperForClassID(ClassID(RiduRerereviz));
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(mono_object_get_class(wrapper), behaviour);
    EXPECT_NE(gClassIDToVTable, nullptr);
}

TEST(MonoManager, ClassLookups)
{
    MonoManager& manager = LoadedMonoManager();
    // The core library is searched first.
    MonoClass* string = manager.GetMonoClass("String", "System");
    EXPECT_EQ(string, mono_get_string_class());
    EXPECT_NE(manager.GetMonoClass("Player", "Game.Logic"), nullptr);
    EXPECT_EQ(manager.GetMonoClass("Player", ""), nullptr);
    EXPECT_EQ(manager.NativeTypeFor("Game.Logic", "Player"), manager.GetMonoClass("Player", "Game.Logic"));

    EXPECT_NE(manager.GetMonoClassWithAssemblyName("Calls", "", "GameScripts.dll"), nullptr);
    EXPECT_EQ(manager.GetMonoClassWithAssemblyName("Calls", "", "NerinEngine.dll"), nullptr);
    // An assembly that is not in the list but already loaded in the runtime, by its full name.
    const char* corlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
    EXPECT_EQ(manager.GetMonoClassWithAssemblyName("String", "System", corlib), string);
    EXPECT_EQ(manager.GetMonoClassWithAssemblyName("String", "System", "NotLoaded, Version=1.0.0.0"), nullptr);

    EXPECT_EQ(manager.GetMonoClassCaseInsensitiveAnyNameSpace("plainclass"), GameClass("PlainClass"));

    LogCapture log(LogCapture::kConsoleEntries);
    EXPECT_EQ(manager.GetBuiltinMonoClass("NoSuchClass", true), nullptr);
    EXPECT_EQ(log.Entries().size(), 0u);
    EXPECT_EQ(manager.GetBuiltinMonoClass("NoSuchClass", false), nullptr);
    EXPECT_EQ(log.Count("Mono Class NoSuchClass couldn't be found! This might lead to random crashes later on!"), 1);

    EXPECT_NE(manager.FindStaticMonoMethod("StackTraceUtility", "PostprocessStacktrace"), nullptr);
    EXPECT_EQ(manager.FindStaticMonoMethod("StackTraceUtility", "NoSuchMethod"), nullptr);
    EXPECT_NE(manager.FindStaticMonoMethod("NerinEngine", "ClassLibraryInitializer", "Init"), nullptr);
}

TEST(MonoManager, PlatformPathsAreTheAssemblyFolders)
{
    EXPECT_TRUE(IsPlatformPath(TestDataFolder() + "/Managed"));
    EXPECT_TRUE(IsPlatformPath(TestDataFolder() + "/Managed/"));
    EXPECT_FALSE(IsPlatformPath(TestDataFolder() + "/Assets"));
    EXPECT_FALSE(IsPlatformPath("/no/such/folder"));
}

TEST(MonoManager, DebugSymbolFileNames)
{
    EXPECT_EQ(PdbFile("Managed/Game.dll"), "Managed/Game.pdb");
    EXPECT_EQ(PdbFile("Managed/Game.dll.config"), "Managed/Game.pdb");
    EXPECT_EQ(PdbFile("Managed/Game"), "Managed/Game.pdb");
    EXPECT_EQ(MdbFile("Managed/Game.dll"), "Managed/Game.dll.mdb");
}

TEST(MonoManager, HostSettingsKeptForTheRuntime)
{
    LoadedMonoManager();
    EXPECT_STREQ(GetScriptingEmbeddingHostName(), "Nerin");
    EXPECT_FALSE(GetScriptingSocketSecurityEnabled());
    EXPECT_NE(GetScriptingRootDomain(), nullptr);
    EXPECT_EQ(MonoPathContainer::GetMonoPaths().size(), 2u);
    EXPECT_EQ(DebuggerAlertsAtStartUp(), 1);
}
