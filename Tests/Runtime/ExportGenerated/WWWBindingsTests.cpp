// Downloads, the bundle cache, text assets and the log writer from C#, against the download tests'
// loopback server.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tests/Runtime/Export/DownloadTestSupport.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Runtime/Utilities/TestFiles.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/StepClock.h"

using downloadtest::LoopbackServer;

namespace
{
    const char kNotFinished[] = "You are trying to load data from a www stream which has not completed the download yet.";

    class WWWBindings : public ::testing::Test
    {
    protected:
        // A started download's holder, done when it comes back unless asked not to wait.
        MonoObject* Start(const std::string& url, bool wait = true)
        {
            MonoObject* www = CallScript("WWWScripts", "Start", { MonoStringNew(url) });
            EXPECT_NE(www, nullptr);
            if (www != nullptr && wait)
            {
                EXPECT_TRUE(WaitFor(www));
            }
            return www;
        }
        static bool WaitFor(MonoObject* www)
        {
            WWW* download = static_cast<WWW*>(GetNativeRecordFromHolder(www));
            return download != nullptr && downloadtest::WaitUntilDone(*download);
        }
        static std::string Bytes(MonoObject* www, bool* isNull = nullptr)
        {
            MonoArray* array = reinterpret_cast<MonoArray*>(CallScript("WWWScripts", "Bytes", { www }));
            if (isNull != nullptr)
                *isNull = array == nullptr;
            if (array == nullptr)
                return std::string();
            return std::string(mono_array_addr_with_size(array, 1, 0), mono_array_length(array));
        }
        static void Dispose(MonoObject* www) { CallScript("WWWScripts", "DisposeTwice", { www }); }

        downloadtest::NoProxyEnvironment noProxy;
        LoopbackServer server;
    };
}

// Bytes, size and text of a finished download; the error of a failed one; the URL as given.
TEST_F(WWWBindings, ReadsBytesTextAndErrors)
{
    ASSERT_TRUE(server.IsRunning());
    MonoObject* www = Start(server.URL("/bytes/1000"));
    EXPECT_EQ(Bytes(www), downloadtest::Pattern(1000));
    EXPECT_EQ(CallScriptInt("WWWScripts", "Size", { www }), 1000);
    EXPECT_EQ(CallScriptString("WWWScripts", "Error", { www }), "<null>");
    EXPECT_EQ(CallScriptString("WWWScripts", "Url", { www }), server.URL("/bytes/1000"));
    Dispose(www);

    testutil::WriteFile(server.GetFolder() + "/text.txt", "gr\xC3\xBC\xC3\x9F" "e\n");
    MonoObject* text = Start(server.URL("/file/text.txt"));
    EXPECT_EQ(CallScriptString("WWWScripts", "Text", { text }), "gr\xC3\xBC\xC3\x9F" "e\n");
    Dispose(text);

    MonoObject* missing = Start(server.URL("/status/404"));
    EXPECT_EQ(CallScriptString("WWWScripts", "Error", { missing }), "404 Not Found\r");
    LogCapture log;
    bool isNull = true;
    EXPECT_EQ(Bytes(missing, &isNull), "");
    EXPECT_FALSE(isNull);
    EXPECT_EQ(log.Count("had the following error when downloading.\n404 Not Found"), 1) << ::testing::PrintToString(log.Messages());
    Dispose(missing);
}

// A download still arriving gives an empty array (not null) after the not-finished message, and size 0.
TEST_F(WWWBindings, UnfinishedDownloadsGiveEmptyBytes)
{
    ASSERT_TRUE(server.IsRunning());
    MonoObject* www = Start(server.URL("/drip/100000/200"), false);
    LogCapture log;
    bool isNull = true;
    EXPECT_EQ(Bytes(www, &isNull), "");
    EXPECT_FALSE(isNull);
    EXPECT_EQ(CallScriptInt("WWWScripts", "Size", { www }), 0);
    EXPECT_EQ(log.Count(kNotFinished), 2) << ::testing::PrintToString(log.Messages());
    Dispose(www);
}

// The second Dispose finds nothing; every member afterwards raises the disposed exception.
TEST_F(WWWBindings, DisposingTwiceLeavesEveryMemberRaising)
{
    ASSERT_TRUE(server.IsRunning());
    MonoObject* www = Start(server.URL("/bytes/1"));
    const std::string disposed = "NullReferenceException: WWW class has already been disposed.";
    EXPECT_EQ(CallScriptString("WWWScripts", "DisposeTwice", { www }), disposed + "|" + disposed + "|" + disposed + "|" + disposed);
    EXPECT_EQ(GetNativeRecordFromHolder(www), nullptr);
}

// Names and values alternate: a trailing name without its value is not sent.
TEST_F(WWWBindings, SendsOnlyHeadersWithAValue)
{
    ASSERT_TRUE(server.IsRunning());
    MonoArray* headers = mono_array_new(mono_domain_get(), mono_get_string_class(), 3);
    const char* const names[] = { "A", "1", "B" };
    for (int i = 0; i < 3; ++i)
        mono_array_setref(headers, i, MonoStringNew(names[i]));
    MonoObject* www = CallScript("WWWScripts", "StartWithHeaderArray", { MonoStringNew(server.URL("/headers")), headers });
    ASSERT_TRUE(WaitFor(www));
    const std::string received = CallScriptString("WWWScripts", "Text", { www });
    EXPECT_NE(received.find("A: 1"), std::string::npos) << received;
    EXPECT_EQ(received.find("\nB:"), std::string::npos) << received;
    EXPECT_EQ(received.find("B: "), std::string::npos) << received;
    Dispose(www);
}

// A downloaded PNG becomes a texture with its pixels (the PNG's top row is the texture's last). The PNG
// was written by Python's zlib and struct: 2x2 RGBA, rows red, green / blue, white at alpha 128.
TEST_F(WWWBindings, GetTextureDecodesADownloadedPNG)
{
    ASSERT_TRUE(server.IsRunning());
    const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
        0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x13, 0x49,
        0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81, 0x34, 0x08, 0x34, 0x00, 0x00, 0x49,
        0x49, 0x09, 0x78, 0x28, 0xa0, 0xdb, 0x77, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82
    };
    testutil::WriteFile(server.GetFolder() + "/image.png", std::string(reinterpret_cast<const char*>(png), sizeof(png)));
    MonoObject* www = Start(server.URL("/file/image.png"));
    EXPECT_EQ(CallScriptString("WWWScripts", "TexturePixels", { www }), "2x2 0,0,255,255 255,255,255,128 255,0,0,255 0,255,0,255");
    Dispose(www);
}

// GetAudioClip makes a clip of a download whose URL names an audio type, streamed or not (its sound waits
// for the audio manager, which this program does not start); an unknown type or MPEG gives null with the
// clip's message.
TEST_F(WWWBindings, GetAudioClipMakesAClipOfAKnownTypeOnly)
{
    ASSERT_TRUE(server.IsRunning());
    testutil::WriteFile(server.GetFolder() + "/tone.ogg", "OggS and more");
    testutil::WriteFile(server.GetFolder() + "/tone.mp3", "ID3 and more");
    testutil::WriteFile(server.GetFolder() + "/tone", "no extension");
    bool sample = false, stream = true;
    MonoObject* ogg = Start(server.URL("/file/tone.ogg"));
    EXPECT_EQ(CallScriptString("WWWScripts", "AudioClipOf", { ogg, &sample }), "clip");
    EXPECT_EQ(CallScriptString("WWWScripts", "AudioClipOf", { ogg, &stream }), "clip");
    Dispose(ogg);
    LogCapture log;
    MonoObject* mp3 = Start(server.URL("/file/tone.mp3"));
    EXPECT_EQ(CallScriptString("WWWScripts", "AudioClipOf", { mp3, &sample }), "null");
    EXPECT_TRUE(log.Contains("Streaming of 'mp3' on this platform is not supported")) << ::testing::PrintToString(log.Messages());
    Dispose(mp3);
    MonoObject* bare = Start(server.URL("/file/tone"));
    EXPECT_EQ(CallScriptString("WWWScripts", "AudioClipOf", { bare, &sample }), "null");
    EXPECT_TRUE(log.Contains("Unable to determine the audio type from the URL (" + server.URL("/file/tone") + ") . Please specify the type."));
    Dispose(bare);
}

// A file URL in any letter case is read at once; a network URL gives the empty string after the
// not-finished message.
TEST_F(WWWBindings, GetURLReadsFileURLsOnly)
{
    ASSERT_TRUE(server.IsRunning());
    const std::string path = server.GetFolder() + "/page.txt";
    testutil::WriteFile(path, std::string("page\n"));
    EXPECT_EQ(CallScriptString("WWWScripts", "GetURL", { MonoStringNew("FiLe://" + path) }), "page\n");
    LogCapture log;
    EXPECT_EQ(CallScriptString("WWWScripts", "GetURL", { MonoStringNew(server.URL("/bytes/10")) }), "");
    EXPECT_EQ(log.Count(kNotFinished), 1);
}

// The text stops at the first zero byte; the bytes keep everything. A missing asset raises.
TEST_F(WWWBindings, TextAssetTextStopsAtAZeroByteAndBytesKeepAll)
{
    TextAsset* asset = CreateObjectFromCode<TextAsset>();
    const char content[] = { 'a', 'b', '\0', 'c', 'd' };
    asset->SetScript(TextAsset::ScriptString(content, sizeof(content)), true);
    MonoObject* wrapper = ObjectToScriptingObjectImpl(asset);
    EXPECT_EQ(CallScriptString("WWWScripts", "TextAssetText", { wrapper }), "ab");
    MonoArray* bytes = reinterpret_cast<MonoArray*>(CallScript("WWWScripts", "TextAssetBytes", { wrapper }));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(mono_array_addr_with_size(bytes, 1, 0), mono_array_length(bytes)), std::string(content, sizeof(content)));
    DestroySingleObject(asset);
    EXPECT_EQ(CallScriptString("WWWScripts", "TextAssetTextOutcome", { wrapper }), "NullReferenceException: ");
}

// The log writer writes the text as it is, and nothing for null.
TEST_F(WWWBindings, LogWriterWritesTextAsItIsAndNothingForNull)
{
    LogCapture log(LogCapture::kConsoleLines);
    CallScript("WWWScripts", "WriteToLog", { MonoStringNew("written by a script") });
    EXPECT_EQ(log.Count("written by a script"), 1) << ::testing::PrintToString(log.Messages());
    log.Clear();
    CallScript("WWWScripts", "WriteToLog", { nullptr });
    EXPECT_TRUE(log.Messages().empty()) << ::testing::PrintToString(log.Messages());
}

// The caching manager's flag and figures as the script sees them.
TEST_F(WWWBindings, CachingMembersReachTheCachingManager)
{
    EXPECT_EQ(CallScriptString("WWWScripts", "CachingState"), "False True False -1 False True True True");
}

// A coroutine that yields a download resumes once the download is done, on a pass of the delayed calls.
TEST_F(WWWBindings, ACoroutineYieldingADownloadResumesWhenItIsDone)
{
    ASSERT_TRUE(server.IsRunning());
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);
    DelayedCallManager* calls = NERIN_NEW(DelayedCallManager, kMemManager)(kMemManager, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(calls);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, calls);
    int script = 0;
    MonoClass* klass = GetMonoManagerPtr()->GetMonoClassWithAssemblyName("WWWWaiter", "", "GameScripts.dll");
    if (GetScriptingManager().GetMonoScriptManager().FindRuntimeScript(klass) == nullptr)
        script = CreateMonoScriptFromScriptingType(klass)->GetInstanceID();

    StepClock clock(0.02, 1);
    IDelayedCallClock* previousClock = GetDelayedCallClock();
    SetDelayedCallClock(&clock);

    testutil::WriteFile(server.GetFolder() + "/waited.txt", std::string("waited for\n"));
    LogCapture log;
    CallScript("WWWWaiter", "Start", { MonoStringNew(server.URL("/file/waited.txt")) });
    EXPECT_EQ(CallScriptString("WWWWaiter", "GetResult"), "");
    for (int pass = 0; pass < 2000 && CallScriptString("WWWWaiter", "GetResult").empty(); ++pass)
    {
        calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        clock.Step();
        NerinWebStream::UpdateAllNerinWebStreams();
        Thread::Sleep(0.005);
    }
    EXPECT_EQ(CallScriptString("WWWWaiter", "GetResult"), "True waited for\n") << ::testing::PrintToString(log.Messages());

    CallScript("WWWWaiter", "Drop");
    if (Object* object = Object::IDToPointerNoThreadCheck(script))
        DestroySingleObject(object);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
    DestroySingleObject(calls);
    SetDelayedCallClock(previousClock);
    SetIsWorldPlaying(wasPlaying);
}
