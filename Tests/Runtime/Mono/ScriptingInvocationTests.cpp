#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingMethodRegistry.h"
#include "Tests/Runtime/Mono/MonoTestEnvironment.h"

namespace
{
ScriptingMethodPtr CallsMethod(const char* name)
{
    return LoadedMonoManager().GetScriptingMethodRegistry().GetMethod(GameClass("Calls"), name);
}

// 1-based line of the first line of the script that contains the text.
int LineOf(const char* script, const char* text)
{
    std::ifstream file(TestDataFolder() + "/Assets/" + script);
    std::string line;
    for (int number = 1; std::getline(file, line); number++)
        if (line.find(text) != std::string::npos)
            return number;
    return -1;
}
}

TEST(ScriptingInvocation, PassesTenTypedArguments)
{
    LoadedMonoManager();
    ScriptingInvocation invocation(CallsMethod("Describe"));
    ASSERT_NE(invocation.method, nullptr);
    struct Point3 { float x, y, z; } point = { 1.5f, -2.0f, 0.25f };
    MonoArray* array = CreateScriptingArray(mono_get_int32_class(), 4);
    MonoObject* box = mono_value_box(mono_domain_get(), mono_get_int32_class(), &point);

    ScriptingArguments& args = invocation.arguments;
    EXPECT_TRUE(args.AddBoolean(true));
    EXPECT_TRUE(args.AddInt(-17));
    EXPECT_TRUE(args.AddFloat(0.5f));
    EXPECT_TRUE(args.AddString("h\xC3\xA9llo"));
    EXPECT_TRUE(args.AddObject(box));
    EXPECT_TRUE(args.AddStruct(&point));
    EXPECT_TRUE(args.AddArray(array));
    EXPECT_TRUE(args.AddEnum(7));
    EXPECT_TRUE(args.AddInt(9));
    EXPECT_TRUE(args.AddInt(10));
    ASSERT_EQ(args.GetCount(), 10);
    EXPECT_TRUE(args.GetBooleanAt(0));
    EXPECT_EQ(args.GetIntAt(1), -17);
    EXPECT_EQ(args.GetFloatAt(2), 0.5f);
    EXPECT_EQ(args.GetTypeAt(3), ScriptingArguments::ARGTYPE_STRING);
    EXPECT_EQ(MonoStringToCpp(args.GetStringAt(3)), "h\xC3\xA9llo");
    EXPECT_EQ(args.GetObjectAt(4), box);
    EXPECT_EQ(args.GetTypeAt(7), ScriptingArguments::ARGTYPE_ENUM);

    EXPECT_TRUE(invocation.Check());
    MonoObject* result = invocation.Invoke();
    EXPECT_EQ(MonoStringToCpp((MonoString*)result), "True|-17|0.5|h\xC3\xA9llo|Int32|1.5,-2,0.25|4|Angry|9|10");
}

TEST(ScriptingInvocation, EleventhArgumentIsRefused)
{
    LoadedMonoManager();
    LogCapture log(LogCapture::kConsoleEntries);
    ScriptingArguments args;
    for (int i = 0; i < ScriptingArguments::kMaxArgs; i++)
        ASSERT_TRUE(args.AddInt(i));
    EXPECT_FALSE(args.AddInt(10));
    EXPECT_FALSE(args.AddString("eleven"));
    EXPECT_FALSE(args.AddObject(nullptr));
    EXPECT_EQ(args.GetCount(), 10);
    EXPECT_EQ(args.GetIntAt(9), 9);
    EXPECT_EQ(log.Count("at most 10 arguments"), 3);
}

TEST(ScriptingInvocation, AdjustAndCheckArgumentCounts)
{
    LoadedMonoManager();
    ScriptingInvocation extra(CallsMethod("Echo"));
    extra.arguments.AddString("a");
    extra.arguments.AddString("b");
    extra.arguments.AddInt(3);
    extra.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(extra.arguments.GetCount(), 1);
    EXPECT_TRUE(extra.Check());
    EXPECT_EQ(MonoStringToCpp((MonoString*)extra.Invoke()), "a");

    ScriptingInvocation missing(CallsMethod("Add"));
    missing.arguments.AddInt(1);
    missing.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(missing.arguments.GetCount(), 1);
    EXPECT_FALSE(missing.Check());
}

TEST(ScriptingInvocation, ObjectArgumentsMustDeriveFromTheParameterClass)
{
    MonoManager& manager = LoadedMonoManager();
    ScriptingInvocation derived(CallsMethod("TakesObject"));
    derived.arguments.AddObject(manager.InstantiateScriptingWrapperForClassID(ClassID(RiduRerereviz)));
    EXPECT_TRUE(derived.Check());

    ScriptingInvocation unrelated(CallsMethod("TakesObject"));
    unrelated.arguments.AddObject(scripting_object_new(GameClass("Greeter")));
    EXPECT_FALSE(unrelated.Check());

    ScriptingInvocation null(CallsMethod("TakesObject"));
    null.arguments.AddObject(nullptr);
    EXPECT_TRUE(null.Check());
}

TEST(ScriptingInvocation, CheckReportsWhyACallCannotBeMade)
{
    LoadedMonoManager();
    LogCapture log(LogCapture::kConsoleEntries);
    ScriptingInvocationNoArgs none;
    EXPECT_FALSE(none.Check());
    EXPECT_EQ(none.InvokeChecked(), nullptr);
    EXPECT_EQ(log.Count("Failed to call function because it was null"), 2);
    // An unchecked call without a method is refused the same way instead of crashing.
    EXPECT_EQ(none.Invoke(), nullptr);
    EXPECT_EQ(log.Count("Failed to call function because it was null"), 3);

    ScriptingInvocation instance(GameClass("Greeter"), "Next");
    EXPECT_FALSE(instance.Check());
    EXPECT_TRUE(log.Contains("Failed to call instance function Next because the no object was provided"));

    ScriptingInvocation staticCall(GameClass("Calls"), "Nothing");
    staticCall.object = scripting_object_new(GameClass("Greeter"));
    EXPECT_FALSE(staticCall.Check());
    EXPECT_TRUE(log.Contains("Failed to call static function Nothing because an object was provided"));
}

TEST(ScriptingInvocation, InstanceCallWithRegistryLookupByName)
{
    LoadedMonoManager();
    MonoObject* greeter = scripting_object_new(GameClass("Greeter"));
    mono_runtime_object_init_log_exception(greeter);
    ScriptingInvocation invocation("", "Greeter", "Next");
    invocation.object = greeter;
    EXPECT_EQ(*(int*)mono_object_unbox(invocation.InvokeChecked()), 6);
    EXPECT_EQ(*(int*)mono_object_unbox(invocation.InvokeChecked()), 7);
}

TEST(ScriptingInvocation, ExceptionIsLoggedWithTheScriptFileAndLine)
{
    LoadedMonoManager();
    LogCapture log(LogCapture::kConsoleEntries);
    ScriptingInvocation invocation(CallsMethod("Throw"));
    MonoObject* exception = nullptr;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(invocation.exception, exception);

    ASSERT_TRUE(log.Contains("InvalidOperationException: boom"));
    CapturedLogEntry entry = log.Find("InvalidOperationException: boom");
    EXPECT_EQ(entry.file, "Assets/Calls.cs");
    EXPECT_EQ(entry.line, LineOf("Calls.cs", "throw new InvalidOperationException(\"boom\")"));
    EXPECT_EQ(entry.mode, 0x20104);
    EXPECT_NE(entry.message.find("Calls:Throw() (at Assets/Calls.cs:"), std::string::npos) << entry.message;
}

TEST(ScriptingInvocation, ExceptionWithLoggingOffIsOnlyStored)
{
    LoadedMonoManager();
    LogCapture log(LogCapture::kConsoleEntries);
    ScriptingInvocation invocation(CallsMethod("Throw"));
    invocation.logException = false;
    invocation.Invoke();
    EXPECT_NE(invocation.exception, nullptr);
    EXPECT_EQ(log.Entries().size(), 0u);
}

TEST(ScriptingInvocation, BooleanResults)
{
    LoadedMonoManager();
    MonoObject* exception = nullptr;
    ScriptingInvocation positive(CallsMethod("IsPositive"));
    positive.arguments.AddInt(5);
    EXPECT_TRUE(positive.InvokeBool(&exception));
    ScriptingInvocation negative(CallsMethod("IsPositive"));
    negative.arguments.AddInt(-5);
    EXPECT_FALSE(negative.InvokeBool(&exception));

    LogCapture log(LogCapture::kConsoleEntries);
    ScriptingInvocation throws(CallsMethod("ThrowBool"));
    EXPECT_FALSE(throws.InvokeBool(&exception));
    EXPECT_NE(exception, nullptr);
    EXPECT_TRUE(log.Contains("no answer"));
}

TEST(ScriptingInvocation, ExceptionWithoutStackTraceHasNoFile)
{
    LoadedMonoManager();
    LogCapture log(LogCapture::kConsoleEntries);
    MonoException* neverThrown = mono_exception_from_name_msg(mono_get_corlib(), "System", "ArgumentException", "quiet");
    LogException((MonoObject*)neverThrown, 42, "Prefix: ");
    CapturedLogEntry entry = log.Find("Prefix: ArgumentException: quiet");
    EXPECT_EQ(entry.file, "");
    EXPECT_EQ(entry.line, -1);
    EXPECT_EQ(entry.instanceID, 42);
    EXPECT_NE(SimpleGetExceptionString((MonoObject*)neverThrown).find("quiet"), std::string::npos);
}

TEST(ScriptingInvocation, StaticCallsByName)
{
    LoadedMonoManager();
    LogCapture log(LogCapture::kConsoleEntries);
    void* parameters[] = { MonoStringNew("x") };
    EXPECT_EQ(CallStaticMonoMethod("NoSuchClass", "Run", parameters), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't call method Run because the class NoSuchClass couldn't be found."));
    EXPECT_EQ(CallStaticMonoMethod(GameClass("Calls"), "NoSuchMethod"), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't call method NoSuchMethod in class Calls because it wasn't found."));

    MonoObject* result = CallStaticMonoMethod(GameClass("Calls"), "Echo", parameters);
    EXPECT_EQ(MonoStringToCpp((MonoString*)result), "x");
    MonoObject* exception = nullptr;
    EXPECT_EQ(CallStaticMonoMethod(GameClass("Calls"), "Throw", nullptr, &exception), nullptr);
    EXPECT_NE(exception, nullptr);
    std::string processed;
    PostprocessStacktrace("  at Foo.Bar () [0x00001] in /elsewhere/Foo.cs:12 \n", processed);
    EXPECT_EQ(processed, "Foo:Bar() (at /elsewhere/Foo.cs:12)\n");
}

TEST(ScriptingInvocation, UnattachedThreadIsRefused)
{
    LoadedMonoManager();
    LogCapture log(LogCapture::kConsoleEntries);
    ScriptingInvocation invocation(CallsMethod("Nothing"));
    MonoObject* result = reinterpret_cast<MonoObject*>(1);
    std::thread([&] { result = invocation.Invoke(); }).join();
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(log.Contains("Thread is not attached to scripting runtime"));
}

TEST(ExceptionToLineAndPath, PicksTheFirstScriptFrame)
{
    // The current directory is the test data folder.
    std::string inside = TestDataFolder() + "/Assets/A.cs";
    struct Case
    {
        std::string trace;
        bool result;
        int line;
        std::string path;
    } cases[] = {
        { "Engine:Run() (at /engine/src/Run.cs:10)\nGame:Go() (at Assets/Go.cs:33)\n", true, 33, "Assets/Go.cs" },
        { "Engine:Run() (at /engine/src/Run.cs:10)\nMore:Run() (at /engine/More.cs:2)\n", true, 10, "/engine/src/Run.cs" },
        { "Game:Go() (at Assets\\Go.cs:7)\nOther:Go() (at Assets/Other.cs:9)\n", false, 7, "Assets/Go.cs" },
        { "Game:Go() (at " + inside + ":5)\n", false, 5, inside },
        { "Game:Go()\nOther:Go()\n", false, -7, "untouched" },
        { "Game:Go() (at nocolon)\n", false, -7, "untouched" },
    };
    for (const Case& c : cases)
    {
        int line = -7;
        std::string path = "untouched";
        EXPECT_EQ(ExceptionToLineAndPath(c.trace, line, path), c.result) << c.trace;
        EXPECT_EQ(line, c.line) << c.trace;
        EXPECT_EQ(path, c.path) << c.trace;
    }
}
