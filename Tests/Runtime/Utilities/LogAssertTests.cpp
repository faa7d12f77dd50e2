#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogRepeatBound.h"
#include "Tests/Runtime/Utilities/TestFiles.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/Engine/TestPlayerInfo.h"

using testutil::ReadFile;
using testutil::TempFolder;

namespace
{
    // What the hooks saw, for tests in this process. The log itself stays on standard output here
    // because no player settings hook is registered.
    struct Seen
    {
        std::vector<std::string> callbackMessages;
        std::vector<std::string> callbackStacks;
        std::vector<int> callbackTypes;
        std::vector<int> entryTypes;
        std::vector<std::string> entryTexts;
        std::vector<std::string> cleanTexts;
    };
    Seen* g_Seen = nullptr;
    bool g_LogFromCallback = false;

    void RecordCallback(const char* message, const char* stripped, LogType type)
    {
        g_Seen->callbackMessages.push_back(message);
        g_Seen->callbackStacks.push_back(stripped);
        g_Seen->callbackTypes.push_back(type);
        if (g_LogFromCallback)
            ErrorString("logged from inside the callback");
    }

    std::string FormatArgs(const char* format, va_list args)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, args);
        return buffer;
    }

    void RecordEntry(LogType type, const char* format, va_list args)
    {
        g_Seen->entryTypes.push_back(type);
        g_Seen->entryTexts.push_back(FormatArgs(format, args));
    }

    void RecordClean(LogType type, const char* format, va_list args)
    {
        g_Seen->cleanTexts.push_back(FormatArgs(format, args));
    }

    class LogHooksTest : public ::testing::Test
    {
    protected:
        Seen seen;
        void SetUp() override
        {
            g_Seen = &seen;
            g_LogFromCallback = false;
            RegisterLogCallback(RecordCallback, false);
            SetLogEntryHandler(RecordEntry);
            AddCleanLogEntryHandler(RecordClean);
        }
        void TearDown() override
        {
            RegisterLogCallback(nullptr, false);
            SetLogEntryHandler(nullptr);
            RegisterLogPreprocessor(nullptr);
            ReleaseLogHandlers();
            g_Seen = nullptr;
        }
    };
}

TEST_F(LogHooksTest, ModeBitsGiveCallbackTypeAndWriterType)
{
    struct Case { int mode; LogType callbackType; LogType writerType; };
    const Case cases[] = {
        { kError, LogType_Error, LogType_Error },
        { kAssert, LogType_Assert, LogType_Assert },
        { kLog, LogType_Log, LogType_Log },
        { kError | kFatal | kReportBug, LogType_Error, LogType_Error },
        { kAssetImportError | kLog, LogType_Error, LogType_Log },
        { kAssetImportWarning, LogType_Warning, LogType_Warning },
        { kScriptingError, LogType_Error, LogType_Error },
        { kScriptingWarning, LogType_Warning, LogType_Warning },
        { kScriptingLog | kMayIgnoreLineNumber, LogType_Log, LogType_Log },
        { kScriptCompileError | kLog, LogType_Error, LogType_Log },
        { kScriptCompileWarning, LogType_Warning, LogType_Error },
        { kStickyError, LogType_Error, LogType_Error },
        { kScriptingException | kScriptingError | kLog, LogType_Exception, LogType_Log },
        { kGraphCompileError, LogType_Error, LogType_Error },
        { kError | kDontExtractStacktrace, LogType_Error, LogType_Error },
        { 0, LogType_Log, LogType_Error },
    };
    for (const Case& c : cases)
    {
        seen = Seen();
        DebugStringToFile("m", 0, "F.cpp", 1, c.mode);
        ASSERT_EQ(seen.callbackTypes.size(), 1u) << "mode " << std::hex << c.mode;
        EXPECT_EQ(seen.callbackTypes[0], c.callbackType) << "mode " << std::hex << c.mode;
        ASSERT_EQ(seen.entryTypes.size(), 1u);
        EXPECT_EQ(seen.entryTypes[0], c.writerType) << "mode " << std::hex << c.mode;
    }
}

TEST_F(LogHooksTest, EntryTextsAndCleanedLogTakeTheDocumentedForms)
{
    DebugStringToFile("Boom", 0, "Foo.cpp", 12, kError);
    DebugStringToFile("Boom", 5, "Foo.cpp", 12, kError);
    DebugStringToFilePostprocessedStacktrace("One", nullptr, nullptr, 0, "Bar.cpp", 7, kLog);
    DebugStringToFilePostprocessedStacktrace("One", nullptr, nullptr, -3, "Bar.cpp", 7, kLog);
    DebugStringToFilePostprocessedStacktrace("Two\nlines", nullptr, nullptr, 0, "Bar.cpp", 8, kLog);
    DebugStringToFilePostprocessedStacktrace("Trace", "short", "at A\nat B", 0, "Baz.cpp", 9, kError);

    const std::vector<std::string> expectedEntries = {
        "Boom\n \n(Filename: Foo.cpp Line: 12)\n\n",
        "Boom\n \n(Error: 5 Filename: Foo.cpp Line: 12)\n\n",
        "One (Filename: Bar.cpp Line: 7)\n",
        "One (Error: -3 Filename: Bar.cpp Line: 7)\n",
        "Two\nlines \n(Filename: Bar.cpp Line: 8)\n\n",
        "Trace\nat A\nat B \n(Filename: Baz.cpp Line: 9)\n\n",
    };
    EXPECT_EQ(seen.entryTexts, expectedEntries);

    const std::vector<std::string> expectedClean = {
        "Boom\n\n", "Boom (Error: 5)\n\n", "One\n\n", "One (Error: -3)\n\n", "Two\nlines\n\n", "Trace\n\n",
    };
    EXPECT_EQ(seen.cleanTexts, expectedClean);

    ASSERT_EQ(seen.callbackMessages.size(), 6u);
    EXPECT_EQ(seen.callbackMessages[0], "Boom");
    EXPECT_EQ(seen.callbackStacks[0], "");
    EXPECT_EQ(seen.callbackTypes[0], LogType_Error);
    EXPECT_EQ(seen.callbackStacks[5], "short");
}

TEST_F(LogHooksTest, AnEntryRepeatedPastTheBoundIsSummedUpInOneLine)
{
    FlushRepeatedLogEntries();
    seen.entryTexts.clear();
    const int repeats = kMaxRepeatedLogEntries + 150;
    for (int i = 0; i < repeats; ++i)
    {
        DebugStringToFile("Same", 0, "Foo.cpp", 12, kError);
        if (i % 100 == 0)
            DebugStringToFile("Same", 0, "Foo.cpp", 13, kError); // another line is another entry
    }
    FlushRepeatedLogEntries();

    int same12 = 0;
    int same13 = 0;
    std::vector<std::string> summaries;
    for (const std::string& text : seen.entryTexts)
    {
        if (text.find("Line: 12)") != std::string::npos && text.rfind("Same", 0) == 0)
            ++same12;
        else if (text.find("Line: 13)") != std::string::npos)
            ++same13;
        else
            summaries.push_back(text);
    }
    EXPECT_EQ(same12, kMaxRepeatedLogEntries);
    EXPECT_EQ(same13, 3);
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_NE(summaries[0].find("The entry \"Same\" (Filename: Foo.cpp Line: 12) was logged 150 more times"),
              std::string::npos)
        << summaries[0];
    EXPECT_EQ(seen.cleanTexts.size(), size_t(kMaxRepeatedLogEntries + 3));
    // Script callbacks still hear every entry.
    EXPECT_EQ(seen.callbackMessages.size(), size_t(repeats + 3));

    // Nothing is left to sum up, and the next interval writes the entry again.
    seen.entryTexts.clear();
    FlushRepeatedLogEntries();
    DebugStringToFile("Same", 0, "Foo.cpp", 12, kError);
    ASSERT_EQ(seen.entryTexts.size(), 1u);
    EXPECT_EQ(seen.entryTexts[0].rfind("Same", 0), 0u);
}

TEST_F(LogHooksTest, EntriesFromOnePlacePastTheBoundAreSummedUpTogether)
{
    const int repeats = kMaxRepeatedLogEntries + 150;
    const struct
    {
        const char* what;
        // Logs entry i of the case.
        void (*log)(int i);
        int written;
        const char* summary;
    } cases[] = {
        {"a numbered exception from one stack",
         [](int i) {
             const std::string text = "Exception: frame " + std::to_string(i);
             DebugStringToFilePostprocessedStacktrace(text.c_str(), "Boss.Update ()", "Boss.Update () [0x0001a]", 0, "Debug.cpp", 20,
                                                      kScriptingException | kScriptingError | kLog);
         },
         kMaxRepeatedLogEntries,
         "Entries like \"Exception: frame 100\" from the same place (Filename: Debug.cpp Line: 20) were logged 150 more times"},
        {"one stack, errors without numbers",
         [](int i) {
             const std::string text = "Missing " + std::string(1, char('a' + i % 26)) + std::string(1, char('a' + i / 26));
             DebugStringToFilePostprocessedStacktrace(text.c_str(), "Boss.Update ()", "Boss.Update () [0x0001a]", 0, "Debug.cpp", 20,
                                                      kScriptingError);
         },
         kMaxRepeatedLogEntries, "from the same place (Filename: Debug.cpp Line: 20) were logged 150 more times"},
        // A game's own log lines from one place, numbered: each is a whole entry of its own.
        {"numbered log lines from one stack",
         [](int i) {
             const std::string text = "Smoke: frame " + std::to_string(i);
             DebugStringToFilePostprocessedStacktrace(text.c_str(), "Smoke.Update ()", "Smoke.Update () [0x0001a]", 0, "Debug.cpp", 20,
                                                      kScriptingLog);
         },
         kMaxRepeatedLogEntries + 100, nullptr},
        {"numbers masked, no stack",
         [](int i) { DebugStringToFile(("Tile " + std::to_string(i) + " at 0x" + std::to_string(1000 + i) + " took 1." + std::to_string(i) + " ms").c_str(),
                                       0, "Tiles.cpp", 5, kAssetImportWarning); },
         kMaxRepeatedLogEntries,
         "Entries like \"Tile 100 at 0x1100 took 1.100 ms\" from the same place (Filename: Tiles.cpp Line: 5) were logged 150 more times"},
        // Two stacks, and texts without numbers: neither place is full.
        {"two places",
         [](int i) {
             const std::string text = "Step " + std::string(1, char('a' + i % 26)) + std::string(1, char('a' + i / 26));
             DebugStringToFilePostprocessedStacktrace(text.c_str(), "", i % 2 ? "A.Update ()" : "B.Update ()", 0, "Debug.cpp", 20, kError);
         },
         kMaxRepeatedLogEntries + 100, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FlushRepeatedLogEntries();
        seen.entryTexts.clear();
        seen.callbackMessages.clear();
        const int count = c.summary ? repeats : kMaxRepeatedLogEntries + 100;
        for (int i = 0; i < count; ++i)
            c.log(i);
        FlushRepeatedLogEntries();
        std::vector<std::string> summaries;
        int written = 0;
        for (const std::string& text : seen.entryTexts)
        {
            if (text.find("left out of the log") != std::string::npos)
                summaries.push_back(text);
            else
                ++written;
        }
        EXPECT_EQ(c.written, written);
        EXPECT_EQ(size_t(count), seen.callbackMessages.size());
        if (c.summary == nullptr)
        {
            EXPECT_TRUE(summaries.empty());
            continue;
        }
        ASSERT_EQ(summaries.size(), 1u);
        EXPECT_NE(summaries[0].find(c.summary), std::string::npos) << summaries[0];
    }
}

namespace
{
    void FillStacks(const char*, std::string& stripped, std::string& stack, int, std::string& file, int* line, int, int)
    {
        stripped = "stripped";
        stack = "full stack";
        file = "Changed.cpp";
        *line = 99;
    }

    std::string g_ConsoleText;
    void RecordConsole(const char* text, int, const char*, int, int, int, int) { g_ConsoleText = text; }
}

TEST_F(LogHooksTest, PreprocessorSuppliesStacksFileAndLine)
{
    RegisterLogPreprocessor(FillStacks);
    RegisterLogToConsole(RecordConsole);
    DebugStringToFile("Msg", 0, "Orig.cpp", 1, kError);
    RegisterLogToConsole(nullptr);
    ASSERT_EQ(seen.entryTexts.size(), 1u);
    EXPECT_EQ(seen.entryTexts[0], "Msg\nfull stack \n(Filename: Changed.cpp Line: 99)\n\n");
    EXPECT_EQ(seen.callbackStacks[0], "stripped");
    EXPECT_EQ(g_ConsoleText, "Msg\nstripped");
}

TEST_F(LogHooksTest, MessageLoggedFromInsideTheCallbackIsDropped)
{
    g_LogFromCallback = true;
    ErrorString("outer");
    EXPECT_EQ(seen.callbackMessages, std::vector<std::string>{ "outer" });
    EXPECT_EQ(seen.entryTexts.size(), 1u);
    // The guard is released afterwards.
    g_LogFromCallback = false;
    ErrorString("next");
    EXPECT_EQ(seen.callbackMessages.size(), 2u);
}

TEST_F(LogHooksTest, CallbackNotThreadSafeIsSkippedOnWorkerButEntryIsWritten)
{
    std::thread worker([] { ErrorString("from worker"); });
    worker.join();
    EXPECT_TRUE(seen.callbackMessages.empty());
    ASSERT_EQ(seen.entryTexts.size(), 1u);
    EXPECT_NE(seen.entryTexts[0].find("from worker"), std::string::npos);

    RegisterLogCallback(RecordCallback, true);
    std::thread worker2([] { ErrorString("again"); });
    worker2.join();
    EXPECT_EQ(seen.callbackMessages, std::vector<std::string>{ "again" });
}

TEST_F(LogHooksTest, DebugTextLineByLineSplitsAndSkipsBreaks)
{
    struct Case { const char* text; int maxLength; std::vector<std::string> lines; };
    const std::string longLine(1030, 'x');
    const Case cases[] = {
        { "\r\n\nfirst\r\nsecond\n\n\nthird", -1, { "first\n", "second\n", "third\n" } },
        { "abcdefg", 3, { "abc\n", "def\n", "g\n" } },
        { "", -1, {} },
        { "\n\n", -1, {} },
        { longLine.c_str(), -1, { std::string(1023, 'x') + "\n", "xxxxxxx\n" } },
    };
    for (const Case& c : cases)
    {
        seen.entryTexts.clear();
        seen.entryTypes.clear();
        DebugTextLineByLine(c.text, c.maxLength);
        EXPECT_EQ(seen.entryTexts, c.lines) << c.text;
        for (int type : seen.entryTypes)
            EXPECT_EQ(type, LogType_Debug);
    }
}

TEST(LogCleanedFile, DefaultHandlerWritesBareMessagesAndNullStreamWritesNothing)
{
    TempFolder tmp;
    FILE* f = fopen((tmp / "clean.log").c_str(), "w");
    InitializeCleanedLogFile(f);
    ErrorString("first");
    DebugStringToFile("second", 2, "X.cpp", 3, kLog);
    ReleaseLogHandlers();
    fclose(f);
    EXPECT_EQ(ReadFile(tmp / "clean.log"), "first\n\nsecond (Error: 2)\n\n");

    InitializeCleanedLogFile(nullptr);
    ErrorString("nowhere");
    ReleaseLogHandlers();
}

TEST(LogEnvironment, EmptyValuesCountAsUnset)
{
    setenv("NERIN_TEST_ENV_VALUE", "", 1);
    EXPECT_EQ(GetStringFromEnv("NERIN_TEST_ENV_VALUE"), "");
    setenv("NERIN_TEST_ENV_VALUE", "v", 1);
    EXPECT_EQ(GetStringFromEnv("NERIN_TEST_ENV_VALUE"), "v");
    unsetenv("NERIN_TEST_ENV_VALUE");
    EXPECT_EQ(GetStringFromEnv("NERIN_TEST_ENV_VALUE"), "");
}

// The tests below change the standard streams, so each runs in a child process.
namespace
{
    PlayerLogSetting g_Setting = kPlayerLogUnknown;
    PlayerLogSetting CurrentSetting() { return g_Setting; }

    // Points the child's standard output and error at `path`.
    void CaptureStandardStreams(const std::string& path)
    {
        FILE* f = fopen(path.c_str(), "w");
        dup2(fileno(f), 1);
        dup2(fileno(f), 2);
        fclose(f);
    }

    bool Exists(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
}

TEST(LogFile, SpecificFileReceivesEntriesAndRedirectedStreams)
{
    TempFolder tmp;
    const std::string log = tmp / "specific.log";
    int status = RunInChild([&] {
        CaptureStandardStreams(tmp / "stdout.txt");
        LogOutputToSpecificFile(log.c_str());
        DebugStringToFile("Broken", 0, "Log.cpp", 21, kError);
        printf("plain stdout\n");
        fflush(stdout);
        fprintf(stderr, "plain stderr\n");
        printf_console("console %d\n", 42);
        DebugStringToFilePostprocessedStacktrace("Short", nullptr, nullptr, 7, "S.cpp", 3, kScriptingWarning);
        return GetConsoleLogPath().empty() ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    const std::string expected = "Broken\n \n(Filename: Log.cpp Line: 21)\n\n"
                                 "plain stdout\nplain stderr\nconsole 42\n"
                                 "Short (Error: 7 Filename: S.cpp Line: 3)\n";
    EXPECT_EQ(ReadFile(log), expected);
    EXPECT_EQ(ReadFile(tmp / "stdout.txt"), "");
}

TEST(LogFile, EmptySpecificFileKeepsStandardOutput)
{
    TempFolder tmp;
    int status = RunInChild([&] {
        setenv("XDG_STATE_HOME", tmp.path.c_str(), 1);
        CaptureStandardStreams(tmp / "stdout.txt");
        LogOutputToSpecificFile("");
        g_Setting = kPlayerLogEnabled;
        SetTestPlayerInfo(nullptr, nullptr, CurrentSetting);
        printf_console("to stdout\n");
        return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(tmp / "stdout.txt"), "to stdout\n");
    EXPECT_FALSE(Exists(tmp / "Nerin"));
}

TEST(LogFile, PlayerLogFollowsSettingsAndEnvironment)
{
    struct Case
    {
        PlayerLogSetting setting;
        bool setLogFileVariable;
        bool expectFolder;
        const char* expectedLogName;  // below the state folder, null: nothing opened
        bool expectOnStdout;
    };
    const Case cases[] = {
        { kPlayerLogUnknown, false, false, nullptr, true },
        { kPlayerLogDisabled, false, false, nullptr, true },
        { kPlayerLogEnabled, false, true, "Nerin/Player.log", false },
        { kPlayerLogEnabled, true, true, "custom.log", false },
    };
    for (const Case& c : cases)
    {
        TempFolder tmp;
        int status = RunInChild([&] {
            setenv("XDG_STATE_HOME", tmp.path.c_str(), 1);
            if (c.setLogFileVariable)
                setenv("NERIN_LOG_FILE", (tmp / "custom.log").c_str(), 1);
            else
                unsetenv("NERIN_LOG_FILE");
            CaptureStandardStreams(tmp / "stdout.txt");
            g_Setting = c.setting;
            SetTestPlayerInfo(nullptr, nullptr, CurrentSetting);
            printf_console("hello\n");
            printf("direct\n");
            fflush(stdout);
            std::string expectedPath = c.expectedLogName ? tmp / c.expectedLogName : std::string();
            return GetConsoleLogPath() == expectedPath ? 0 : 1;
        });
        ASSERT_EQ(status, 0) << c.setting;
        EXPECT_EQ(Exists(tmp / "Nerin"), c.expectFolder) << c.setting;
        const std::string stdoutText = ReadFile(tmp / "stdout.txt");
        if (c.expectOnStdout)
            EXPECT_EQ(stdoutText, "hello\ndirect\n") << c.setting;
        else
        {
            EXPECT_EQ(stdoutText, "") << c.setting;
            EXPECT_EQ(ReadFile(tmp / c.expectedLogName), "hello\ndirect\n") << c.setting;
        }
    }
}

TEST(LogFile, UnknownSettingsDecideAgainOnTheNextMessage)
{
    TempFolder tmp;
    int status = RunInChild([&] {
        setenv("XDG_STATE_HOME", tmp.path.c_str(), 1);
        unsetenv("NERIN_LOG_FILE");
        CaptureStandardStreams(tmp / "stdout.txt");
        g_Setting = kPlayerLogUnknown;
        SetTestPlayerInfo(nullptr, nullptr, CurrentSetting);
        printf_console("early\n");
        g_Setting = kPlayerLogEnabled;
        printf_console("late\n");
        return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(tmp / "stdout.txt"), "early\n");
    EXPECT_EQ(ReadFile(tmp / "Nerin/Player.log"), "late\n");
}

TEST(LogFile, NoHomeOpensNothing)
{
    TempFolder tmp;
    int status = RunInChild([&] {
        unsetenv("XDG_STATE_HOME");
        setenv("HOME", "", 1);
        CaptureStandardStreams(tmp / "stdout.txt");
        g_Setting = kPlayerLogEnabled;
        SetTestPlayerInfo(nullptr, nullptr, CurrentSetting);
        printf_console("dropped\n");
        return GetConsoleLogPath().empty() ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(tmp / "stdout.txt"), "");
}

TEST(LogFile, ResetStdoutRestoresTheOriginalOutput)
{
    TempFolder tmp;
    int status = RunInChild([&] {
        CaptureStandardStreams(tmp / "stdout.txt");
        printf("before\n");
        LogOutputToSpecificFile((tmp / "log.txt").c_str());
        printf("while redirected\n");
        ResetStdout();
        printf("after\n");
        return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(tmp / "stdout.txt"), "before\nafter\n");
    EXPECT_EQ(ReadFile(tmp / "log.txt"), "while redirected\n");
}

TEST(LogFile, UnopenableSpecificFileKeepsStandardOutput)
{
    TempFolder tmp;
    int status = RunInChild([&] {
        CaptureStandardStreams(tmp / "stdout.txt");
        LogOutputToSpecificFile((tmp / "missing/dir/log.txt").c_str());
        printf_console("kept\n");
        return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_NE(ReadFile(tmp / "stdout.txt").find("kept\n"), std::string::npos);
}
