#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/Mono/MonoTestEnvironment.h"

namespace
{
MonoScript* MakeScript(const char* className, const char* nameSpace, const char* assembly,
                       AwakeFromLoadMode mode = kDefaultAwakeFromLoad)
{
    MonoScript* script = NERIN_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(script);
    script->Reset();
    script->Init(NerinStr(), className, nameSpace, assembly, false);
    script->AwakeFromLoad(mode);
    return script;
}

typedef std::vector<uint8_t> Bytes;
void PutString(Bytes& out, const std::string& text)
{
    uint32_t length = (uint32_t)text.size();
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(length >> (8 * i)));
    out.insert(out.end(), text.begin(), text.end());
    while (out.size() % 4)
        out.push_back(0);
}
void PutInt(Bytes& out, int32_t value)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)((uint32_t)value >> (8 * i)));
}
}

TEST(MonoScript, AwakeResolvesTheClassAndBuildsItsCache)
{
    LoadedMonoManager();
    MonoScript* player = MakeScript("Player", "Game.Logic", "GameScripts.dll");
    EXPECT_EQ(player->GetClass(), GameClass("Player", "Game.Logic"));
    EXPECT_EQ(player->GetScriptType(), kScriptTypeRiduRererevizDerived);

    MonoScript* wrongAssembly = MakeScript("Player", "Game.Logic", "NerinEngine.dll");
    EXPECT_EQ(wrongAssembly->GetClass(), nullptr);
    EXPECT_EQ(wrongAssembly->GetScriptType(), kScriptTypeClassNotFound);

    MonoScript* base = MakeScript("BaseScript", "", "GameScripts.dll");
    EXPECT_NE(base->FindMethod("Update"), nullptr);
    EXPECT_EQ(base->FindMethod("LateUpdate"), nullptr);

    // With the threaded-load bit the cache built by the threaded awake is kept.
    const MonoScriptCache* before = base->GetScriptCache();
    base->AwakeFromLoad((AwakeFromLoadMode)2);
    EXPECT_EQ(base->GetScriptCache(), before);
    base->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(base->GetScriptCache(), nullptr);

    for (MonoScript* script : { player, wrongAssembly, base })
        DestroySingleObject(script);
}

TEST(MonoScript, ThreadedAwakeBuildsTheCacheOnTheLoadingThread)
{
    LoadedMonoManager();
    MonoScript* script = MakeScript("DerivedScript", "", "GameScripts.dll", (AwakeFromLoadMode)2);
    EXPECT_EQ(script->GetScriptCache(), nullptr);
    std::thread([&] {
        MonoThread* thread = AttachMonoThread(GetScriptingRootDomain());
        script->AwakeFromLoadThreaded();
        DetachMonoThread(thread);
    }).join();
    EXPECT_EQ(script->GetClass(), GameClass("DerivedScript"));
    DestroySingleObject(script);
}

TEST(MonoScript, LoadedFromStoredBytes)
{
    LoadedMonoManager();
    Bytes bytes;
    PutString(bytes, "Player");
    PutInt(bytes, 5);
    PutInt(bytes, 0);
    PutString(bytes, "Player");
    PutString(bytes, "Game.Logic");
    PutString(bytes, "GameScripts.dll");
    bytes.push_back(0);

    MonoScript* script = NERIN_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(script);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    script->VirtualRedirectTransfer(reader);
    EXPECT_EQ(cache.End(), bytes.size());
    script->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(script->GetExecutionOrder(), 5);
    EXPECT_EQ(script->GetClass(), GameClass("Player", "Game.Logic"));
    DestroySingleObject(script);
}

TEST(MonoScript, CreatedFromAManagedClass)
{
    MonoManager& manager = LoadedMonoManager();
    MonoScript* script = CreateMonoScriptFromScriptingType(GameClass("Player", "Game.Logic"));
    EXPECT_EQ(script->GetScriptClassName(), "Player");
    EXPECT_EQ(script->GetNameSpace(), "Game.Logic");
    EXPECT_EQ(std::string(script->GetAssemblyName().c_str()).rfind("GameScripts, Version=", 0), 0u)
        << script->GetAssemblyName().c_str();
    // The full assembly name resolves through the runtime.
    EXPECT_EQ(script->GetClass(), GameClass("Player", "Game.Logic"));
    EXPECT_EQ(manager.GetMonoScriptManager().FindRuntimeScript(GameClass("Player", "Game.Logic")), script);
    DestroySingleObject(script);
}

TEST(MonoScriptManager, FindsScriptsAndDropsDeadReferences)
{
    MonoManager& manager = LoadedMonoManager();
    MonoScriptManager& registry = manager.GetMonoScriptManager();
    registry.GetScripts().clear();
    MonoScript* dead = MakeScript("PlainClass", "", "GameScripts.dll");
    MonoScript* base = MakeScript("BaseScript", "", "GameScripts.dll");
    MonoScript* player = MakeScript("Player", "Game.Logic", "GameScripts.dll");
    registry.RegisterRuntimeScript(dead);
    registry.RegisterRuntimeScript(base);
    registry.RegisterRuntimeScript(player);
    registry.RegisterRuntimeScript(player);
    registry.RegisterRuntimeScript(nullptr);
    EXPECT_EQ(registry.GetScripts().size(), 4u);
    DestroySingleObject(dead);

    EXPECT_EQ(registry.FindRuntimeScript(std::string("Base")), nullptr);
    EXPECT_EQ(registry.FindRuntimeScript(std::string("BaseScript")), base);
    // The walk dropped the destroyed asset and the null reference.
    EXPECT_EQ(registry.GetScripts().size(), 2u);
    EXPECT_EQ(registry.FindRuntimeScript("Player", "Game.Logic", "GameScripts.dll"), player);
    EXPECT_EQ(registry.FindRuntimeScript("Player", "", "GameScripts.dll"), nullptr);
    EXPECT_EQ(registry.FindRuntimeScript(GameClass("BaseScript")), base);
    EXPECT_EQ(registry.GetAllRuntimeScripts().size(), 2u);
    DestroySingleObject(base);
    DestroySingleObject(player);
    EXPECT_TRUE(registry.GetAllRuntimeScripts().empty());
}

TEST(TextAsset, ScriptsReadTextUpToTheFirstZeroAndEveryByte)
{
    LoadedMonoManager();
    TextAsset* asset = CreateObjectFromCode<TextAsset>();
    asset->SetScript(NerinStr("ab\0cd", 5), true);
    EXPECT_EQ(MonoStringToCpp(asset->GetTextForScripting()), "ab");
    MonoArray* bytes = asset->GetBytesForScripting();
    ASSERT_EQ(mono_array_length_safe(bytes), 5);
    EXPECT_EQ(std::string(mono_array_addr(bytes, char, 0), 5), std::string("ab\0cd", 5));
    DestroySingleObject(asset);
}

TEST(ScriptingRegistries, LookupsFromTwoThreadsWhileTheCacheIsInvalidated)
{
    MonoManager& manager = LoadedMonoManager();
    ScriptingMethodRegistry& methods = manager.GetScriptingMethodRegistry();
    MonoClass* derived = GameClass("DerivedScript");
    std::atomic<bool> failed{ false };
    std::thread loader([&] {
        MonoThread* thread = AttachMonoThread(GetScriptingRootDomain());
        for (int i = 0; i < 300; i++)
        {
            MonoScriptCache* cache = CreateMonoScriptCache(derived, false, nullptr);
            if (cache->scriptType != kScriptTypeRiduRererevizDerived)
                failed = true;
            cache->Release();
        }
        DetachMonoThread(thread);
    });
    for (int i = 0; i < 300; i++)
    {
        if (methods.GetMethod(derived, "OnEnable") == nullptr)
            failed = true;
        if (i % 10 == 0)
        {
            methods.InvalidateCache();
            manager.GetScriptingTypeRegistry().InvalidateCache();
        }
    }
    loader.join();
    EXPECT_FALSE(failed.load());
}
