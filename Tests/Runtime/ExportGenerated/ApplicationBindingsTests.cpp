// Application, AsyncOperation and Display bindings in a player without a loaded level.

#include <gtest/gtest.h>

#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "Runtime/Player/PreloadLevelOperation.h"
#include "Runtime/Player/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

TEST(ApplicationBindings, ConstantsOfThisPlayer)
{
    ExpectChecks(CallScriptString("ApplicationScripts", "Constants"),
                 { { "isEditor", "False" }, { "isWebPlayer", "False" }, { "platform", "1" }, { "streamedBytes", "0" },
                   { "nerinVersion", "4.2.0f4" }, { "webSecurityEnabled", "False" }, { "webSecurityHostUrl", "''" },
                   { "progress of a level by name", "1" }, { "progress of level -1", "0" }, { "level -1 can be loaded", "False" },
                   { "unknown level can be loaded", "False" }, { "authorized for no mode", "True" },
                   { "authorized for the web camera", "True" }, { "web camera request gives an operation", "True" },
                   { "internetReachability", "2" } });
}

TEST(ApplicationBindings, ExternalCallOnlyLogs)
{
    LogCapture log(LogCapture::kConsoleEntries);
    CallScript("ApplicationScripts", "ExternalCall", { MonoStringNew("Greet()") });
    CapturedLogEntry entry = log.Find("External Call: Greet()");
    ASSERT_NE(-2, entry.line);
    EXPECT_EQ(kLog, entry.mode);
}

TEST(ApplicationBindings, LoadingALevelTheBuildDoesNotHoldGivesNull)
{
    LogCapture log(LogCapture::kConsoleEntries);
    EXPECT_TRUE(CallScriptBool("ApplicationScripts", "LoadMissingLevelGivesNull"));
    EXPECT_NE(-2, log.Find("couldn't be loaded because it has not been added to the build settings").line);
}

TEST(ApplicationBindings, NumericVersionOfText)
{
    EXPECT_EQ(int(GetNumericVersion("4.2.0f4")), CallScriptInt("ApplicationScripts", "NumericVersion", { MonoStringNew("4.2.0f4") }));
}

TEST(ApplicationBindings, LogCallbackReceivesMessagesUntilRemoved)
{
    EXPECT_EQ("Log:first,Warning:second", CallScriptString("ApplicationScripts", "LogCallbackSeesLogs"));
}

TEST(ApplicationBindings, UserAuthorizationGrantsBothAndAnswersARequestWithAnOperation)
{
    // Both granted from the start: a request for them is done at once; one for another mode waits for
    // the reply, which the script side reads and gives.
    ExpectChecks(CallScriptString("ApplicationScripts", "Authorization"),
                 { { "microphone authorized", "True" }, { "request for both gives an operation", "True" },
                   { "request for both is done", "True" }, { "pending after the request for both", "0" },
                   { "other request is done", "False" }, { "pending after the other request", "4" },
                   { "other request is done after the reply", "True" }, { "pending after the reply", "0" },
                   { "other mode authorized after the reply", "True" } });
    GetUserAuthorizationManager().Reset();
}

TEST(AsyncOperationBindings, HolderReadsItsOperationAndReleasesItOnce)
{
    PreloadLevelOperation* operation = PreloadLevelOperation::CreateDummy();
    operation->Retain();  // the test's own reference, so the operation outlives the holder
    MonoObject* holder = CreateScriptingAsyncOperation(operation);
    ASSERT_NE(nullptr, holder);
    EXPECT_EQ(operation, GetNativeRecordFromHolder(holder));
    ExpectChecks(CallScriptString("ApplicationScripts", "Operation", { holder }),
                 { { "isDone", "True" }, { "progress", "1" }, { "priority", "0" }, { "allowSceneActivation", "True" } });

    EXPECT_EQ(2, operation->GetRetainCount());
    MonoClass* klass = mono_object_get_class(holder);
    MonoMethod* destroy = mono_class_get_method_from_name(klass, "InternalDestroy", 0);
    ASSERT_NE(nullptr, destroy);
    mono_runtime_invoke(destroy, holder, nullptr, nullptr);
    EXPECT_EQ(1, operation->GetRetainCount());
    EXPECT_EQ(nullptr, GetNativeRecordFromHolder(holder));
    mono_runtime_invoke(destroy, holder, nullptr, nullptr);
    EXPECT_EQ(1, operation->GetRetainCount());
    operation->Release();
}

TEST(AsyncOperationBindings, EmptyHolderRaisesAfterNegativePriorityIsReported)
{
    LogCapture log(LogCapture::kConsoleEntries);
    EXPECT_EQ("null reference ''", CallScriptString("ApplicationScripts", "NegativePriorityOnEmptyHolder"));
    CapturedLogEntry entry = log.Find("Priority can't be set to negative value");
    ASSERT_NE(-2, entry.line);
    EXPECT_NE(0, entry.mode & kError);
    EXPECT_EQ("null reference ''", CallScriptString("ApplicationScripts", "EmptyHolderIsDone"));
}

TEST(DisplayBindings, WithoutAScreenEverySizeIsZero)
{
    ExpectChecks(CallScriptString("ApplicationScripts", "DisplaySize"), { { "rendering size", "0x0" }, { "system size", "0x0" } });
}

TEST(DisplayBindings, BatchScreenIs640By480)
{
    InitScreenManager();
    ASSERT_TRUE(GetScreenManager().SwitchToBatchmode());
    // Setting a rendering resolution only records a request: the sizes stay those of the batch screen.
    ExpectChecks(CallScriptString("ApplicationScripts", "DisplaySize"), { { "rendering size", "640x480" }, { "system size", "640x480" } });
    EXPECT_EQ(320, GetScreenManager().GetRequestedWidth());
    ReleaseScreenManager();
}
