// Asset bundles, crash reports and Game Center from C#, and the unused-asset collection with what
// managed code holds.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/AssetBundles/GarbageCollectSharedAssets.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include <sstream>
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
class AssetBundleBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitPathNamePersistentManager();
        m_Path = m_Folder.Path("bindings.bundle");
        WriteBundle();
    }
    void TearDown() override
    {
        for (int id : m_Scripts)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
        ReleasePreloadManager();
        CleanupPersistentManager();
    }

    // One serialized file "CAB-scripts": the bundle object listing "assets/cube.prefab" (game object
    // "Cube" with its transform) and the main asset "Sphere".
    void WriteBundle(const std::vector<AssetBundleScriptInfo>& scripts = {})
    {
        Nerin::GameObject* cube = CreateGameObject("Cube", "Transform", nullptr);
        Nerin::GameObject* sphere = CreateGameObject("Sphere", "Transform", nullptr);
        AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
        AssetBundle::AssetInfo cubeInfo;
        cubeInfo.asset = PPtr<Object>(cube->GetInstanceID());
        bundle->m_PreloadTable = { PPtr<Object>(cube->GetComponentAtIndex(0).GetInstanceID()) };
        cubeInfo.preloadSize = 1;
        bundle->m_Container.insert(AssetBundle::Container::value_type("assets/cube.prefab", cubeInfo));
        bundle->m_MainAsset.asset = PPtr<Object>(sphere->GetInstanceID());
        bundle->m_ScriptCompatibility = scripts;
        SerializedFileBuilder file("CAB-scripts");
        file.AddObject(*bundle, 1);
        file.AddObject(*cube, 2);
        file.AddObject(cube->GetComponentAtIndex(0), 3);
        file.AddObject(*sphere, 4);
        file.AddObject(sphere->GetComponentAtIndex(0), 5);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(file.Write(bytes, SerializedFileWriteOptions()));
        m_Bytes = WriteUncompressedBundle({ { "CAB-scripts", bytes } });
        std::ofstream(m_Path, std::ios::binary).write(reinterpret_cast<const char*>(m_Bytes.data()), std::streamsize(m_Bytes.size()));
        DestroyObjectHighLevel(cube, true);
        DestroyObjectHighLevel(sphere, true);
        DestroySingleObject(bundle);
    }

    MonoArray* ByteArray(const std::vector<uint8_t>& bytes)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), bytes.size());
        std::memcpy(mono_array_addr_with_size(array, 1, 0), bytes.data(), bytes.size());
        return array;
    }

    template<class Condition>
    bool PumpUntil(Condition condition)
    {
        for (int i = 0; i < 2000 && !condition(); ++i)
        {
            GetPreloadManager().UpdatePreloadingSingleStep(false);
            Thread::Sleep(0.002);
        }
        return condition();
    }

    TestFolder m_Folder{"nerin-bundle-bindings"};
    std::string m_Path;
    std::vector<uint8_t> m_Bytes;
    std::vector<int> m_Scripts;
};

bool IsDone(MonoObject* operation)
{
    MonoClass* klass = mono_object_get_class(operation);
    MonoProperty* property = mono_class_get_property_from_name(mono_class_get_parent(klass), "isDone");
    MonoObject* boxed = mono_property_get_value(property, operation, nullptr, nullptr);
    return boxed != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(boxed)) != 0;
}
}

TEST_F(AssetBundleBindings, FromMemoryNullGivesNullAndJunkIsDoneAtOnce)
{
    LogCapture log;
    const std::vector<uint8_t> junk = { 'j', 'u', 'n', 'k', 0, 1, 2, 3 };
    ExpectChecks(CallScriptString("AssetBundleScripts", "FromMemory", { ByteArray(junk) }),
                 { { "null", "True" }, { "done", "True" }, { "progress", "1" }, { "bundle", "True" } });
    EXPECT_EQ(log.Count("Error parsing asset bundle"), 1);
}

TEST_F(AssetBundleBindings, FromMemoryMountsInTheBackground)
{
    MonoObject* request = CallScript("AssetBundleScripts", "StartFromMemory", { ByteArray(m_Bytes) });
    ASSERT_NE(request, nullptr);
    uint32_t handle = mono_gchandle_new(request, false);
    EXPECT_TRUE(PumpUntil([&] { return IsDone(request); }));
    EXPECT_EQ(CallScriptString("AssetBundleScripts", "ReadRequest", { request }), "Sphere");
    mono_gchandle_free(handle);
    std::vector<Object*> bundles;
    Object::FindObjectsOfType(ClassID(AssetBundle), &bundles);
    ASSERT_EQ(bundles.size(), 1u);
    UnloadAssetBundle(static_cast<AssetBundle&>(*bundles[0]), true);
}

TEST_F(AssetBundleBindings, FromFileLoadsByNameAndTypeAndUnloads)
{
    LogCapture log;
    ExpectChecks(CallScriptString("AssetBundleScripts", "FromFile", { mono_string_new(mono_domain_get(), m_Path.c_str()) }),
                 { { "missing", "True" },
                   { "main", "Sphere" },
                   { "contains", "True" },
                   { "containsNot", "False" },
                   { "load", "Cube" },
                   { "loadTransform", "Cube" },
                   { "loadOtherType", "True" },
                   { "loadNullType", "System.NullReferenceException: (null)" },
                   { "loadAllNullType", "System.NullReferenceException: (null)" },
                   { "loadAll", "1 Object" },
                   { "unloaded", "True" },
                   { "destroyedLoadNullType", "System.NullReferenceException: (null)" },
                   { "destroyedContains", "System.NullReferenceException: " } });
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-scripts"));
}

TEST_F(AssetBundleBindings, LoadAsyncReadsTheAssetsRunInTheBackground)
{
    MonoObject* request = CallScript("AssetBundleScripts", "StartLoadAsync", { mono_string_new(mono_domain_get(), m_Path.c_str()) });
    ASSERT_NE(request, nullptr);
    uint32_t handle = mono_gchandle_new(request, false);
    EXPECT_TRUE(PumpUntil([&] { return IsDone(request); }));
    EXPECT_EQ(CallScriptString("AssetBundleScripts", "FinishLoadAsync", { request }), "Cube");
    mono_gchandle_free(handle);
}

TEST_F(AssetBundleBindings, AMaterialHeldByAStaticFieldSurvivesOnlyWithScriptLiveness)
{
    Nerin::Material* material = CreateObjectFromCode<Nerin::Material>();
    const int id = material->GetInstanceID();
    CallScript("AssetBundleScripts", "HoldMaterial", { ObjectToScriptingObjectImpl(material) });
    GarbageCollectSharedAssets(true);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(id), nullptr);
    GarbageCollectSharedAssets(false);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
    CallScript("AssetBundleScripts", "DropMaterial");
}

TEST_F(AssetBundleBindings, ScriptsOfAnotherLayoutWarnEachThenFailTheMount)
{
    // The scripts as the player knows them; one more that it does not know is skipped.
    std::vector<AssetBundleScriptInfo> scripts;
    uint32_t player = 0;
    for (const char* name : { "AssetHolder", "NotLoaded", "HeldAsset" })
    {
        AssetBundleScriptInfo info;
        info.className = name;
        info.assemblyName = "GameScripts.dll";
        info.hash = 5;
        if (MonoClass* klass = GetMonoManagerPtr()->GetMonoClassWithAssemblyName(name, "", "GameScripts.dll"))
        {
            MonoScript* known = CreateMonoScriptFromScriptingType(klass);
            info.assemblyName = known->GetAssemblyName();
            info.nameSpace = known->GetNameSpace();
            player = known->GetPropertiesHash();
            m_Scripts.push_back(known->GetInstanceID());
        }
        scripts.push_back(info);
    }
    ASSERT_EQ(m_Scripts.size(), 2u);
    WriteBundle(scripts);
    LogCapture log;
    AssetBundle* mounted = ExtractAssetBundle(m_Path);
    EXPECT_EQ(mounted, nullptr);
    if (mounted != nullptr)
        UnloadAssetBundle(*mounted, true);
    char supported[16];
    std::snprintf(supported, sizeof(supported), "%08x", player);
    const std::vector<std::string> expected = {
        std::string("AssetBundle loading failed because the AssetHolder script serialization hash does not match. Supported: ") + supported +
            ", loading: 00000005\n",
        std::string("AssetBundle loading failed because the HeldAsset script serialization hash does not match. Supported: ") + supported +
            ", loading: 00000005\n",
        "The asset bundle '" + m_Path +
            "' could not be loaded because it references scripts that are not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.",
    };
    EXPECT_EQ(log.Messages(), expected);
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-scripts"));
}

TEST_F(AssetBundleBindings, AScriptableObjectARunningCoroutineHoldsSurvivesAndOthersAreDisabledFirst)
{
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    DelayedCallManager* calls = NERIN_NEW(DelayedCallManager, kMemManager)(kMemManager, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(calls);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);

    for (const char* name : { "AssetHolder", "HeldAsset" })
        if (GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(GetMonoManagerPtr()->GetMonoClassWithAssemblyName(name, "", "GameScripts.dll")) == nullptr)
            m_Scripts.push_back(CreateMonoScriptFromScriptingType(GetMonoManagerPtr()->GetMonoClassWithAssemblyName(name, "", "GameScripts.dll"))->GetInstanceID());
    std::istringstream ids(CallScriptString("CollectionScripts", "Start"));
    int kept = 0, loose = 0;
    ids >> kept >> loose;
    ASSERT_NE(Object::IDToPointerNoThreadCheck(kept), nullptr);
    ASSERT_NE(Object::IDToPointerNoThreadCheck(loose), nullptr);
    GarbageCollectSharedAssets(true);
    EXPECT_NE(Object::IDToPointerNoThreadCheck(kept), nullptr);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(loose), nullptr);
    EXPECT_EQ(CallScriptString("CollectionScripts", "Trace"), "loose ");

    CallScript("CollectionScripts", "Drop");
    if (Object* object = Object::IDToPointerNoThreadCheck(kept))
        DestroySingleObject(object);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
    DestroySingleObject(calls);
    SetIsWorldPlaying(wasPlaying);
}

TEST(CrashReportBindings, ThereAreNoReports)
{
    ExpectChecks(CallScriptString("AssetBundleScripts", "CrashReports"),
                 { { "reports", "0" }, { "last", "True" }, { "remove", "False" }, { "time", "0" }, { "text", "[]" } });
}

TEST(GameCenterBindings, AnUnavailableServiceAnswersEmptyAndDisposeReleasesOnce)
{
    ExpectChecks(CallScriptString("AssetBundleScripts", "GameCenterAnswers"),
                 { { "authenticated", "False" },
                   { "underage", "False" },
                   { "name", "[]" },
                   { "id", "[]" },
                   { "wrapper", "True" },
                   { "loading", "False" },
                   { "disposed", "True" },
                   { "disposedTwice", "True" } });
}
