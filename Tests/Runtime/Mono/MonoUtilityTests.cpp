#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Runtime/Scripting/ScriptingTypeRegistry.h"
#include "Tests/Runtime/Mono/MonoTestEnvironment.h"

namespace
{
MonoObject* CallStatic(const char* method, void** parameters = nullptr)
{
    return CallStaticMonoMethod(GameClass("Calls"), method, parameters);
}

std::string ManagedStringOf(int length, uint16_t unit)
{
    void* parameters[] = { &length, &unit };
    return MonoStringToCpp((MonoString*)CallStatic("MakeString", parameters));
}

__attribute__((no_sanitize_address)) void RaiseLongOutOfRange()
{
    static const std::string s_Message(6000, 'm');
    RaiseOutOfRangeException("%s", s_Message.c_str());
}

std::atomic<int> s_CountedCalls{ 0 };
int CountedCall(int value)
{
    s_CountedCalls++;
    return value;
}

}

void RegisterTestInternalCalls()
{
    RegisterInternalCall("Calls::RaiseLongOutOfRange", (const void*)&RaiseLongOutOfRange);
    RegisterRawInternalCall("Calls::CountedCall", (const void*)&CountedCall);
}

TEST(MonoUtility, StringsRoundTripThroughBothConversions)
{
    LoadedMonoManager();
    // 256 ASCII units take the copy, 257 units and non-ASCII text the runtime's conversion: same text.
    EXPECT_EQ(ManagedStringOf(256, 'a'), std::string(256, 'a'));
    EXPECT_EQ(ManagedStringOf(257, 'b'), std::string(257, 'b'));
    EXPECT_EQ(ManagedStringOf(3, 0xE9), "\xC3\xA9\xC3\xA9\xC3\xA9");
    EXPECT_EQ(MonoStringToCpp(nullptr), "");

    EXPECT_EQ(MonoStringToCpp(MonoStringNew("caf\xC3\xA9")), "caf\xC3\xA9");
    EXPECT_EQ(MonoStringToCpp(MonoStringNewLength("abcdef", 3)), "abc");
    const uint16_t utf16[] = { 'h', 0x00E9, 0 };
    EXPECT_EQ(MonoStringToCpp(MonoStringNewUTF16(utf16)), "h\xC3\xA9");
    EXPECT_EQ(MonoStringToCpp(MonoStringFormat("%d-%s", 7, "x")), "7-x");
    // Bytes that are not UTF-8 cannot become a managed string: the empty string is made instead.
    MonoString* invalid = MonoStringNew("\xFF\xFE");
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(MonoStringToCpp(invalid), "");

    EXPECT_EQ(MonoStringToCppChecked((MonoObject*)MonoStringNew("s")), "s");
    EXPECT_EQ(MonoStringToCppChecked(CallStatic("BoxInt")), "");
}

TEST(MonoUtility, StringArraysToVectors)
{
    LoadedMonoManager();
    std::vector<std::string> strings = { "stale" };
    StringMonoArrayToVector((MonoArray*)CallStatic("MakeStrings"), strings);
    EXPECT_EQ(strings, (std::vector<std::string>{ "alpha", "", "\xC3\xA9t\xC3\xA9" }));
    std::vector<NerinStr> engineStrings = { "stale" };
    StringMonoArrayToVector(nullptr, engineStrings);
    EXPECT_TRUE(engineStrings.empty());
}

TEST(MonoUtility, AsciiHelpers)
{
    const uint16_t units[] = { 'a', 'b', 0x100, 'c' };
    char out[4] = {};
    EXPECT_TRUE(IsUtf16InAsciiRange(units, 2));
    EXPECT_FALSE(IsUtf16InAsciiRange(units, 4));
    EXPECT_FALSE(FastTestAndConvertUtf16ToAscii(out, units, 4));
    EXPECT_EQ(std::string(out, 2), "ab");
    fastUtf16ToAscii(out, units, 4);
    EXPECT_EQ(out[2], '\0');
    EXPECT_EQ(out[3], 'c');
}

TEST(MonoUtility, BoxedValues)
{
    LoadedMonoManager();
    EXPECT_EQ(MonoObjectToInt(CallStatic("BoxInt")), 42);
    EXPECT_EQ(MonoObjectToInt(CallStatic("BoxFloat")), -1);
    EXPECT_EQ(MonoObjectToInt(nullptr), -1);
    EXPECT_TRUE(MonoObjectToBool(CallStatic("BoxBool")));
    EXPECT_FALSE(MonoObjectToBool(CallStatic("BoxInt")));
}

TEST(MonoUtility, Arrays)
{
    LoadedMonoManager();
    MonoArray* one = CreateScriptingArray(mono_get_single_class(), 5);
    EXPECT_EQ(mono_array_length_safe(one), 5);
    EXPECT_EQ(mono_array_length_safe(nullptr), 0);
    MonoArray* two = mono_array_new_2d(3, 4, mono_get_int32_class());
    EXPECT_EQ(mono_class_get_rank(mono_object_get_class((MonoObject*)two)), 2);
    EXPECT_EQ(mono_array_length(two), 12u);
    MonoArray* three = mono_array_new_3d(2, 3, 4, mono_get_byte_class());
    EXPECT_EQ(mono_class_get_rank(mono_object_get_class((MonoObject*)three)), 3);
    EXPECT_EQ(mono_array_length(three), 24u);
}

TEST(MonoUtility, ObjectsFieldsAndConstructors)
{
    LoadedMonoManager();
    MonoClass* greeterClass = GameClass("Greeter");
    MonoObject* greeter = mono_object_new(mono_domain_get(), greeterClass);
    MonoClassField* count = mono_class_get_field_from_name(greeterClass, "count");
    int value = -1;
    mono_field_get_value(greeter, count, &value);
    EXPECT_EQ(value, 0);
    mono_runtime_object_init_log_exception(greeter);
    mono_field_get_value(greeter, count, &value);
    EXPECT_EQ(value, 5);
    mono_runtime_object_init_log_exception(nullptr);

    EXPECT_FALSE(MonoSetObjectField(greeter, "missing", nullptr));
    MonoObject* type = mono_class_get_object(greeterClass);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(LoadedMonoManager().GetScriptingTypeRegistry().GetType((MonoReflectionType*)type), greeterClass);
    EXPECT_EQ(mono_class_get_object(nullptr), nullptr);

    EXPECT_TRUE(IsNonRiduRererevizNerinEngineType(LoadedMonoManager().GetBuiltinMonoClass("Camera")));
    EXPECT_FALSE(IsNonRiduRererevizNerinEngineType(LoadedMonoManager().GetBuiltinMonoClass("RiduRerereviz")));
    EXPECT_FALSE(IsNonRiduRererevizNerinEngineType(greeterClass));
}

TEST(MonoUtility, WrapperReferenceDataIsWhereTheManagedObjectKeepsIt)
{
    MonoManager& manager = LoadedMonoManager();
    MonoObject* wrapper = manager.InstantiateScriptingWrapperForClassID(ClassID(RiduRerereviz));
    ASSERT_NE(wrapper, nullptr);
    int marker = 0;
    SetReferenceDataOnScriptingWrapper(wrapper, { 1234, &marker });

    MonoClass* engineObject = manager.GetBuiltinMonoClass("Object");
    MonoClassField* instanceID = mono_class_get_field_from_name(engineObject, "m_InstanceID");
    MonoClassField* cachedPtr = mono_class_get_field_from_name(engineObject, "m_CachedPtr");
    int id = 0;
    void* pointer = nullptr;
    mono_field_get_value(wrapper, instanceID, &id);
    mono_field_get_value(wrapper, cachedPtr, &pointer);
    EXPECT_EQ(id, 1234);
    EXPECT_EQ(pointer, &marker);

    GetMonoScriptingObjectBinding().SetCachedPtrOnScriptingWrapper(wrapper, nullptr);
    mono_field_get_value(wrapper, cachedPtr, &pointer);
    EXPECT_EQ(pointer, nullptr);
}

TEST(MonoUtility, RaisedExceptionMessageIsCut)
{
    LoadedMonoManager();
    MonoObject* length = CallStatic("CatchOutOfRangeMessageLength");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(*(int*)mono_object_unbox(length), 5119);
}

TEST(MonoUtility, RawInternalCallsAreCalledFromScripts)
{
    LoadedMonoManager();
    s_CountedCalls = 0;
    int times = 10;
    void* parameters[] = { &times };
    MonoObject* sum = CallStatic("CallCountedCall", parameters);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(*(int*)mono_object_unbox(sum), 45);
    EXPECT_EQ(s_CountedCalls.load(), 10);
}

TEST(MonoUtility, AttachedThreadsCanCallManagedCode)
{
    LoadedMonoManager();
    ScriptingMethodPtr add = LoadedMonoManager().GetScriptingMethodRegistry().GetMethod(GameClass("Calls"), "Add");
    int result = 0;
    bool attachedBetween = false;
    bool attachedAfter = true;
    std::thread([&] {
        MonoThread* first = AttachMonoThread(GetScriptingRootDomain());
        MonoThread* second = AttachMonoThread(GetScriptingRootDomain());
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        ScriptingInvocation invocation(add);
        invocation.arguments.AddInt(20);
        invocation.arguments.AddInt(22);
        MonoObject* boxed = invocation.Invoke();
        result = boxed ? *(int*)mono_object_unbox(boxed) : -1;
        EXPECT_TRUE(DetachMonoThread(second));
        attachedBetween = IsCurrentThreadAttachedToScriptingRuntime();
        EXPECT_TRUE(DetachMonoThread(first));
        attachedAfter = IsCurrentThreadAttachedToScriptingRuntime();
        EXPECT_FALSE(DetachMonoThread(first));
    }).join();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(attachedBetween);
    EXPECT_FALSE(attachedAfter);
}

TEST(MonoUtility, CollectionStopsAThreadAttachedAndBlockedInNativeCode)
{
    LoadedMonoManager();
    std::mutex mutex;
    std::condition_variable changed;
    bool attached = false, release = false;
    std::thread blocked([&] {
        MonoThread* thread = AttachMonoThread(GetScriptingRootDomain());
        std::unique_lock<std::mutex> lock(mutex);
        attached = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        lock.unlock();
        DetachMonoThread(thread);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return attached; });
    }
    // A collection that waits for the blocked thread never returns: stop the test instead of hanging.
    std::atomic<bool> collected{ false };
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !collected.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!collected.load())
        {
            std::fprintf(stderr, "the collection did not stop the blocked thread\n");
            std::_Exit(1);
        }
    });
    scripting_gc_collect(scripting_gc_maxgeneration());
    collected = true;
    watchdog.join();
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    blocked.join();
}

TEST(MonoUtility, AFifthThreadCannotAttach)
{
    LoadedMonoManager();
    std::mutex mutex;
    std::condition_variable changed;
    int attached = 0;
    bool release = false;
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; i++)
    {
        holders.emplace_back([&] {
            MonoThread* thread = AttachMonoThread(GetScriptingRootDomain());
            std::unique_lock<std::mutex> lock(mutex);
            attached += thread != nullptr;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            lock.unlock();
            DetachMonoThread(thread);
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return attached == 4; });
    }
    MonoThread* fifth = reinterpret_cast<MonoThread*>(1);
    std::thread([&] { fifth = AttachMonoThread(GetScriptingRootDomain()); }).join();
    EXPECT_EQ(fifth, nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    for (std::thread& t : holders)
        t.join();

    MonoThread* later = nullptr;
    std::thread([&] {
        later = AttachMonoThread(GetScriptingRootDomain());
        DetachMonoThread(later);
    }).join();
    EXPECT_NE(later, nullptr);
}

TEST(MonoUtility, AssemblyLookupAlongTheAssemblyFolders)
{
    LoadedMonoManager();
    EXPECT_NE(mono_load_assembly_from_any_monopath("GameScripts.dll"), nullptr);
    EXPECT_EQ(mono_load_assembly_from_any_monopath("Absent.dll"), nullptr);
    EXPECT_NE(mono_nerin_find_method("GameScripts.dll", "", "Calls", "Add"), nullptr);
    EXPECT_EQ(mono_nerin_find_method("GameScripts.dll", "", "Calls", "Missing"), nullptr);
}

TEST(MonoUtility, DomainIdCounter)
{
    int before = MonoDomainGetUniqueId();
    MonoDomainIncrementUniqueId();
    EXPECT_EQ(MonoDomainGetUniqueId(), before + 1);
}

namespace
{
std::vector<std::string> s_PluginRequests;
void* FindTestPlugin(const char* name)
{
    s_PluginRequests.push_back(name);
    return std::string(name).find("nerin_test_plugin") != std::string::npos ? dlopen("libm.so.6", RTLD_NOW) : nullptr;
}
}

TEST(MonoUtility, NativeLibrariesOfScriptsAreFoundThroughThePluginLookup)
{
    LoadedMonoManager();
    s_PluginRequests.clear();
    SetScriptPluginFinder(&FindTestPlugin);
    MonoObject* result = CallStaticMonoMethod(GameClass("PluginCalls"), "CosineOfZero");
    SetScriptPluginFinder(nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(*(double*)mono_object_unbox(result), 1.0);
    EXPECT_FALSE(s_PluginRequests.empty());
}
