#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tests/Runtime/Mono/MonoTestEnvironment.h"

namespace
{
// A cache built for a game class, released at the end of the test.
struct Cache
{
    explicit Cache(const char* className, Object* errorContext = nullptr)
        : cache(CreateMonoScriptCache(GameClass(className), false, errorContext))
    {
    }
    ~Cache() { cache->Release(); }
    const char* Owner(int slot) const
    {
        ScriptingMethodPtr method = cache->methods[slot];
        return method ? mono_class_get_name(mono_method_get_class(method->monoMethod)) : nullptr;
    }
    MonoScriptCache* cache;
};

int MessageSlot(const char* name)
{
    return kMethodCount + Nerin::GetMessageHandler().MessageNameToID(name);
}

}

TEST(MonoScriptCache, ScriptKinds)
{
    LoadedMonoManager();
    struct Case
    {
        const char* className;
        int kind;
    } cases[] = {
        { "BaseScript", kScriptTypeRiduRererevizDerived },
        { "Settings", kScriptTypeScriptableObjectDerived },
        { "PlainClass", kScriptTypeNothingDerived },
        { "AbstractScript", kScriptTypeClassIsAbstract },
        { "GenericScript`1", kScriptTypeClassIsGeneric },
    };
    for (const Case& c : cases)
    {
        Cache cache(c.className);
        EXPECT_EQ(cache.cache->scriptType, c.kind) << c.className;
        EXPECT_STREQ(cache.cache->className, c.className);
        if (c.kind < 0)
        {
            EXPECT_EQ(cache.cache->methods.size(), 0u) << c.className;
        }
    }
    MonoScriptCache* none = CreateMonoScriptCache(nullptr, false, nullptr);
    EXPECT_EQ(none->scriptType, kScriptTypeClassNotFound);
    EXPECT_EQ(none->className, nullptr);
    none->Release();
}

TEST(MonoScriptCache, DerivedMethodsHideBaseMethods)
{
    LoadedMonoManager();
    Cache derived("DerivedScript");
    ASSERT_EQ((int)derived.cache->methods.size(), kMethodCount + Nerin::GetMessageHandler().GetMessageCount());
    EXPECT_STREQ(derived.Owner(kUpdate), "DerivedScript");
    EXPECT_STREQ(derived.Owner(kAddToManager), "BaseScript");
    Cache inherits("InheritsOnly");
    EXPECT_STREQ(inherits.Owner(kUpdate), "BaseScript");
    EXPECT_EQ(inherits.cache->methods[kLateUpdate], nullptr);
    EXPECT_EQ(FindMethod(*inherits.cache, "Update"), inherits.cache->methods[kUpdate]);
    EXPECT_EQ(FindMethod(*inherits.cache, "NoSuch"), nullptr);
}

TEST(MonoScriptCache, CoroutineStartOnlyInItsCoroutineSlot)
{
    LoadedMonoManager();
    LogCapture log(LogCapture::kConsoleEntries);
    Cache cache("CoroutineStart");
    EXPECT_EQ(cache.cache->methods[kStart], nullptr);
    EXPECT_STREQ(cache.Owner(kCoroutineStart), "CoroutineStart");
    EXPECT_STREQ(cache.Owner(kMain), "CoroutineStart");
    EXPECT_STREQ(cache.Owner(kCoroutineMain), "CoroutineStart");
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST(MonoScriptCache, RejectedMethodsAreReportedAgainstTheScript)
{
    MonoManager& manager = LoadedMonoManager();
    TextAsset* errorContext = CreateObjectFromCode<TextAsset>();
    LogCapture log(LogCapture::kConsoleEntries);
    Cache cache("BadMethods", errorContext);
    EXPECT_EQ(cache.cache->methods[kUpdate], nullptr);
    EXPECT_EQ(cache.cache->methods[kAwake], nullptr);
    EXPECT_EQ(cache.cache->methods[kRenderImageFilter], nullptr);
    EXPECT_EQ(cache.cache->methods[kAudioFilterRead], nullptr);

    const char* expected[] = {
        "Script error: Update() can not be a coroutine.",
        "Script error: Awake() can not take parameters.",
        "Script error: OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored.",
        ("Script error: OnAudioFilterRead.\nThe function parameters have to be of type: Single[] and Int32.\n"
         "The function will be ignored."),
    };
    for (const char* message : expected)
    {
        CapturedLogEntry entry = log.Find(message);
        EXPECT_EQ(entry.mode, 0x804) << message;
        EXPECT_EQ(entry.instanceID, errorContext->GetInstanceID()) << message;
        EXPECT_EQ(entry.identifier, manager.GetInstanceID()) << message;
    }
    DestroySingleObject(errorContext);
}

TEST(MonoScriptCache, SpecialSlotsAcceptTheirParameters)
{
    LoadedMonoManager();
    LogCapture log(LogCapture::kConsoleEntries);
    Cache cache("GoodFilter");
    EXPECT_STREQ(cache.Owner(kAudioFilterRead), "GoodFilter");
    EXPECT_STREQ(cache.Owner(kRenderImageFilter), "GoodFilter");
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST(MonoScriptCache, MessageParameters)
{
    LoadedMonoManager();
    LogCapture log(LogCapture::kConsoleEntries);
    Cache cache("MessageScript");
    struct Case
    {
        const char* message;
        bool accepted;
        const char* error;
    } cases[] = {
        { "OnBecameVisible", false, "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored." },
        { "OnBecameInvisible", true, nullptr },
        { "OnJointBreak", true, nullptr },
        { "OnCollisionEnter", true, nullptr },
        { "OnCollisionExit", false, "Script error: OnCollisionExit\nThe message must have 0 or 1 parameters.\nThe message will be ignored." },
        { "OnCollisionStay", true, nullptr },
        { "OnTriggerEnter", true, nullptr },
        { "OnTriggerExit", false, "Script error: OnTriggerExit\nThis message parameter has to be of type: Collider\nThe message will be ignored." },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(cache.cache->methods[MessageSlot(c.message)] != nullptr, c.accepted) << c.message;
        if (c.error)
        {
            EXPECT_TRUE(log.Contains(c.error)) << c.error;
        }
    }
    Cache wrong("WrongJointBreak");
    EXPECT_EQ(wrong.cache->methods[MessageSlot("OnJointBreak")], nullptr);
    EXPECT_TRUE(log.Contains("Script error: OnJointBreak\nThis message parameter has to be of type: \nThe message will be ignored."));
}

TEST(MonoScriptCache, RemoteProceduresAreRecordedByName)
{
    LoadedMonoManager();
    {
        Cache cache("MessageScript");
    }
    EXPECT_TRUE(IsScriptRemoteProcedure("Remote"));
    EXPECT_TRUE(IsScriptRemoteProcedure("AlsoRemote"));
    EXPECT_FALSE(IsScriptRemoteProcedure("OnJointBreak")) << "a method without the attribute";
    EXPECT_FALSE(IsScriptRemoteProcedure("Nobody"));
    EXPECT_FALSE(IsScriptRemoteProcedure(nullptr));
}

TEST(MonoScriptCache, ReferenceCount)
{
    LoadedMonoManager();
    MonoScriptCache* cache = CreateMonoScriptCache(GameClass("BaseScript"), false, nullptr);
    EXPECT_EQ(cache->refCount.load(), 1);
    cache->Retain();
    EXPECT_EQ(cache->refCount.load(), 2);
    cache->Release();
    EXPECT_EQ(cache->refCount.load(), 1);
    cache->Release();
}
