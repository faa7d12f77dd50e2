#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogRepeatBound.h"

#include "Runtime/Utilities/IPlayerInfo.h"

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <string>
#include <vector>

#include <unistd.h>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/MurmurHash64.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformFolders.h"

namespace
{
    LogCallback gLogCallbackFunc = nullptr;
    bool gLogCallbackFuncThreadSafe = false;
    LogPreprocessor gPreprocessor = nullptr;
    LogToConsoleFunc gLogToConsoleFunc = nullptr;
    RemoveLogFunc gRemoveLog = nullptr;
    ShowLogFunc gShowLogWithMode = nullptr;
    LogEntryHandler gCurrentLogEntryHandler = nullptr;

    std::vector<CleanLogEntryHandler>* gCleanLogEntryHandlers = nullptr;
    FILE* gReproductionLogFile = nullptr;

    // Written under the open lock, read by every writer without it.
    std::atomic<FILE*> gConsoleFile{ nullptr };
    std::string* gConsolePath = nullptr;
    int gStdoutFd = -1;
    fpos_t gStdOutPosition;
    bool gStdoutSaved = false;
    bool gStdOutPositionValid = false;

    // Serialises opening the log and redirecting the standard descriptors; writing takes no lock (each
    // entry is one formatted write on one stdio stream).
    Mutex& ConsoleOpenMutex()
    {
        static Mutex s_Mutex;
        return s_Mutex;
    }

    // Set while this thread is inside the log: anything logged meanwhile on the same thread is dropped.
    thread_local int gRecursionLock = 0;
    thread_local bool gOpeningConsole = false;

    bool IsMainThread()
    {
        return Thread::EqualsCurrentThreadID(Thread::mainThreadId);
    }

    std::string& ConsolePath()
    {
        if (gConsolePath == nullptr)
            gConsolePath = new std::string();
        return *gConsolePath;
    }

    LogType LogTypeFromMode(int mode)
    {
        if (mode & kScriptingException)
            return LogType_Exception;
        if (mode & 0x102951)
            return LogType_Error;
        if (mode & kAssert)
            return LogType_Assert;
        if (mode & 0x1280)
            return LogType_Warning;
        return LogType_Log;
    }

    void CallCleanLogHandlers(LogType logType, const char* format, ...)
    {
        if (gCleanLogEntryHandlers == nullptr)
            return;
        for (CleanLogEntryHandler handler : *gCleanLogEntryHandlers)
        {
            va_list args;
            va_start(args, format);
            handler(logType, format, args);
            va_end(args);
        }
    }

    void WriteToConsole(LogType logType, const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        printf_consolev(logType, format, args);
        va_end(args);
    }

    // The repeat bound: entries seen in the current interval, counted under three keys: the whole entry,
    // and for errors, warnings, asserts and exceptions also their place: their stack trace (with file,
    // line and mode) when they have one, and their text with the numbers masked (with file, line, mode and
    // error number) when it holds a number. Plain log lines are the game's own account of its frames and
    // count as whole entries only. An entry is written while each of its keys has been written fewer than
    // kMaxRepeatedLogEntries times; one left out is counted under the first key that is full.
    enum class RepeatKey
    {
        Entry,
        Place,
        Masked,
        Count
    };

    struct RepeatedEntry
    {
        int written = 0;
        uint32_t leftOut = 0;
        RepeatKey key = RepeatKey::Entry;
        LogType writerType = LogType_Log;
        std::string preview;
        std::string file;
        long line = 0;
    };

    struct RepeatTable
    {
        Mutex mutex;
        // One map per key, so that many distinct entries do not crowd out the places they come from.
        std::unordered_map<uint64_t, RepeatedEntry> entries[int(RepeatKey::Count)];
        std::chrono::steady_clock::time_point intervalStart = std::chrono::steady_clock::now();
        bool anyLeftOut = false;
    };

    // Each map tracks at most this many keys an interval; an entry whose key finds no room is not bounded
    // by that key.
    constexpr size_t kMaxTrackedLogEntries = 512;

    RepeatTable& Repeats()
    {
        static RepeatTable* s_Table = new RepeatTable();
        return *s_Table;
    }

    uint64_t EntryHash(const std::string& text, const char* file, long line, int mode, int errorNum, uint64_t seed)
    {
        const int64_t numbers[3] = { line, mode, errorNum };
        uint64_t hash = MurmurHash64A(text.data(), int(text.size()), seed);
        hash = MurmurHash64A(file, int(strlen(file)), hash);
        return MurmurHash64A(numbers, int(sizeof(numbers)), hash);
    }

    bool IsMaskedDigit(char c) { return c >= '0' && c <= '9'; }
    bool IsMaskedHexDigit(char c) { return IsMaskedDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    // The text with every decimal number (and 0x-prefixed hexadecimal one) replaced by '#'; false when it
    // holds none.
    bool MaskNumbers(const std::string& text, std::string& masked)
    {
        masked.clear();
        masked.reserve(text.size());
        bool any = false;
        for (size_t i = 0; i < text.size();)
        {
            if (!IsMaskedDigit(text[i]))
            {
                masked += text[i++];
                continue;
            }
            any = true;
            if (text[i] == '0' && i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && IsMaskedHexDigit(text[i + 2]))
                for (i += 2; i < text.size() && IsMaskedHexDigit(text[i]); ++i) {}
            else
                while (i < text.size() && (IsMaskedDigit(text[i]) || (text[i] == '.' && i + 1 < text.size() && IsMaskedDigit(text[i + 1]))))
                    ++i;
            masked += '#';
        }
        return any;
    }

    // Takes the pending summaries out of the table (under its lock) and starts a new interval.
    std::vector<RepeatedEntry> TakeLeftOut(RepeatTable& table, std::chrono::steady_clock::time_point now)
    {
        std::vector<RepeatedEntry> leftOut;
        for (auto& entries : table.entries)
        {
            if (table.anyLeftOut)
                for (auto& [hash, entry] : entries)
                    if (entry.leftOut != 0)
                        leftOut.push_back(std::move(entry));
            entries.clear();
        }
        table.anyLeftOut = false;
        table.intervalStart = now;
        return leftOut;
    }

    void WriteLeftOut(const std::vector<RepeatedEntry>& leftOut, double seconds)
    {
        for (const RepeatedEntry& entry : leftOut)
        {
            if (entry.key == RepeatKey::Entry)
                WriteToConsole(entry.writerType,
                               "The entry \"%s\" (Filename: %s Line: %li) was logged %u more times in the last %.0f s, "
                               "left out of the log\n",
                               entry.preview.c_str(), entry.file.c_str(), entry.line, entry.leftOut, seconds);
            else
                WriteToConsole(entry.writerType,
                               "Entries like \"%s\" from the same place (Filename: %s Line: %li) were logged %u more times "
                               "in the last %.0f s, left out of the log\n",
                               entry.preview.c_str(), entry.file.c_str(), entry.line, entry.leftOut, seconds);
        }
    }

    // True when this entry goes into the log; false when the repeat bound leaves it out.
    bool PassesRepeatBound(const std::string& text, const char* stacktrace, const char* file, long line, int mode, int errorNum,
                           LogType writerType, bool boundPlaces)
    {
        RepeatTable& table = Repeats();
        const auto now = std::chrono::steady_clock::now();
        uint64_t hashes[int(RepeatKey::Count)];
        bool hasKey[int(RepeatKey::Count)] = { true, false, false };
        hashes[int(RepeatKey::Entry)] = EntryHash(text, file, line, mode, errorNum, 0);
        if (boundPlaces && stacktrace != nullptr && stacktrace[0] != '\0')
        {
            hashes[int(RepeatKey::Place)] = EntryHash(stacktrace, file, line, mode, 0, 1);
            hasKey[int(RepeatKey::Place)] = true;
        }
        std::string masked;
        if (boundPlaces && MaskNumbers(text, masked))
        {
            hashes[int(RepeatKey::Masked)] = EntryHash(masked, file, line, mode, errorNum, 2);
            hasKey[int(RepeatKey::Masked)] = true;
        }

        std::vector<RepeatedEntry> leftOut;
        double seconds = 0.0;
        bool pass = true;
        {
            Mutex::AutoLock lock(table.mutex);
            seconds = std::chrono::duration<double>(now - table.intervalStart).count();
            if (seconds >= kRepeatedLogInterval)
                leftOut = TakeLeftOut(table, now);
            RepeatedEntry* tracked[int(RepeatKey::Count)] = {};
            RepeatedEntry* full = nullptr;
            for (int k = 0; k < int(RepeatKey::Count); ++k)
            {
                if (!hasKey[k])
                    continue;
                auto& entries = table.entries[k];
                auto it = entries.find(hashes[k]);
                if (it == entries.end() && entries.size() < kMaxTrackedLogEntries)
                {
                    it = entries.emplace(hashes[k], RepeatedEntry()).first;
                    it->second.key = RepeatKey(k);
                }
                if (it == entries.end())
                    continue;
                tracked[k] = &it->second;
                if (full == nullptr && it->second.written >= kMaxRepeatedLogEntries)
                    full = &it->second;
            }
            if (full == nullptr)
            {
                for (RepeatedEntry* entry : tracked)
                    if (entry != nullptr)
                        ++entry->written;
            }
            else
            {
                if (full->leftOut++ == 0)
                {
                    const size_t end = std::min(text.find('\n'), size_t(160));
                    full->preview.assign(text, 0, end);
                    full->file = file;
                    full->line = line;
                    full->writerType = writerType;
                }
                table.anyLeftOut = true;
                pass = false;
            }
        }
        WriteLeftOut(leftOut, seconds);
        return pass;
    }

    void SaveStdout()
    {
        if (gStdoutSaved)
            return;
        fflush(stdout);
        gStdOutPositionValid = fgetpos(stdout, &gStdOutPosition) == 0;
        gStdoutFd = dup(fileno(stdout));
        gStdoutSaved = true;
    }

    void RedirectStandardStreams(FILE* file, const char* path)
    {
        fflush(stdout);
        fflush(stderr);
        if (dup2(fileno(file), STDOUT_FILENO) < 0)
            fprintf(stderr, "Failed to redirect stdout to the console file %s.\n", path);
        if (dup2(fileno(file), STDERR_FILENO) < 0)
            fprintf(stderr, "Failed to redirect stderr to the console file %s.\n", path);
    }
}

void RegisterLogCallback(LogCallback callback, bool threadSafe)
{
    gLogCallbackFunc = callback;
    gLogCallbackFuncThreadSafe = threadSafe;
}

void RegisterLogPreprocessor(LogPreprocessor preprocessor) { gPreprocessor = preprocessor; }
void RegisterLogToConsole(LogToConsoleFunc func) { gLogToConsoleFunc = func; }
void RegisterRemoveImportErrorFromConsole(RemoveLogFunc func) { gRemoveLog = func; }
void RegisterShowErrorWithMode(ShowLogFunc func) { gShowLogWithMode = func; }
void SetLogEntryHandler(LogEntryHandler handler) { gCurrentLogEntryHandler = handler; }

void RemoveErrorWithIdentifierFromConsole(int identifier)
{
    if (gRemoveLog)
        gRemoveLog(identifier);
}

void ShowErrorWithMode(int identifier)
{
    if (gShowLogWithMode)
        gShowLogWithMode(identifier);
}

void AddCleanLogEntryHandler(CleanLogEntryHandler handler)
{
    if (gCleanLogEntryHandlers == nullptr)
        gCleanLogEntryHandlers = new std::vector<CleanLogEntryHandler>();
    gCleanLogEntryHandlers->push_back(handler);
}

void DefaultCleanLogHandlerv(LogType logType, const char* format, va_list args)
{
    if (gReproductionLogFile == nullptr)
        return;
    vfprintf(gReproductionLogFile, format, args);
    fflush(gReproductionLogFile);
}

void InitializeCleanedLogFile(FILE* file)
{
    gReproductionLogFile = file;
    AddCleanLogEntryHandler(DefaultCleanLogHandlerv);
}

void FlushRepeatedLogEntries()
{
    RepeatTable& table = Repeats();
    const auto now = std::chrono::steady_clock::now();
    std::vector<RepeatedEntry> leftOut;
    double seconds = 0.0;
    {
        Mutex::AutoLock lock(table.mutex);
        seconds = std::chrono::duration<double>(now - table.intervalStart).count();
        leftOut = TakeLeftOut(table, now);
    }
    WriteLeftOut(leftOut, seconds);
}

void ReleaseLogHandlers()
{
    FlushRepeatedLogEntries();
    delete gCleanLogEntryHandlers;
    gCleanLogEntryHandlers = nullptr;
}

std::string GetStringFromEnv(const char* name)
{
    const char* value = getenv(name);
    if (value == nullptr || value[0] == '\0')
        return std::string();
    return value;
}

std::string GetCustomLogFile() { return GetStringFromEnv("NERIN_LOG_FILE"); }
std::string GetCleanedLogFile() { return GetStringFromEnv("NERIN_CLEANED_LOG_FILE"); }

std::string GetConsoleLogPath()
{
    Mutex::AutoLock lock(ConsoleOpenMutex());
    return gConsolePath ? *gConsolePath : std::string();
}

FILE* OpenConsole()
{
    Mutex::AutoLock lock(ConsoleOpenMutex());
    if (gConsoleFile != nullptr)
        return gConsoleFile;
    // Text written while the log is being opened (by the settings hook, say) goes to standard output.
    if (gOpeningConsole)
        return stdout;
    struct OpeningScope
    {
        OpeningScope() { gOpeningConsole = true; }
        ~OpeningScope() { gOpeningConsole = false; }
    } opening;

    IPlayerInfo* player = GetIPlayerInfo();
    PlayerLogSetting setting = player ? player->GetPlayerLogSetting() : kPlayerLogUnknown;
    if (setting == kPlayerLogUnknown)
        return stdout;
    if (setting == kPlayerLogDisabled)
    {
        gConsoleFile = stdout;
        return gConsoleFile;
    }

    std::string folder = GetUserLogFolder();
    std::string path;
    if (!folder.empty())
    {
        CreateDirectoryRecursive(folder);
        path = GetCustomLogFile();
        if (path.empty())
            path = AppendPathName(folder, "Player.log");
    }
    ConsolePath() = path;

    if (!path.empty())
    {
        gConsoleFile = fopen(path.c_str(), "w+");
        SaveStdout();
        if (gConsoleFile != nullptr)
            RedirectStandardStreams(gConsoleFile, path.c_str());
    }
    return gConsoleFile;
}

void LogOutputToSpecificFile(const char* path)
{
    Mutex::AutoLock lock(ConsoleOpenMutex());
    SaveStdout();
    if (path == nullptr || path[0] == '\0')
    {
        gConsoleFile = stdout;
        return;
    }
    FILE* file = fopen(path, "w");
    if (file == nullptr)
    {
        // Keep the text rather than losing every later message.
        fprintf(stderr, "Failed to open the log file %s: %s.\n", path, strerror(errno));
        gConsoleFile = stdout;
        return;
    }
    gConsoleFile = file;
    RedirectStandardStreams(file, path);
}

void ResetStdout()
{
    Mutex::AutoLock lock(ConsoleOpenMutex());
    if (!gStdoutSaved || gStdoutFd < 0)
        return;
    fflush(stdout);
    dup2(gStdoutFd, STDOUT_FILENO);
    close(gStdoutFd);
    gStdoutFd = -1;
    gStdoutSaved = false;
    clearerr(stdout);
    if (gStdOutPositionValid)
        fsetpos(stdout, &gStdOutPosition);
}

void printf_consolev(LogType logType, const char* format, va_list args)
{
    FILE* stream = gConsoleFile;
    if (stream == nullptr)
    {
        stream = OpenConsole();
        if (stream == nullptr)
            return;
    }

    if (gCurrentLogEntryHandler)
    {
        va_list copy;
        va_copy(copy, args);
        gCurrentLogEntryHandler(logType, format, copy);
        va_end(copy);
    }

    vfprintf(stream, format, args);
    fflush(stream);
}

void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(LogType_Debug, format, args);
    va_end(args);
}

void printf_console_log(const char* format, va_list args)
{
    printf_consolev(LogType_Log, format, args);
}

void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStacktrace,
                                              const char* stacktrace, int errorNum, const char* file, int line,
                                              int mode, int instanceID, int identifier)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";
    if (strippedStacktrace == nullptr)
        strippedStacktrace = "";

    LogType logType = LogTypeFromMode(mode);

    if (gRecursionLock == 1)
        return;
    gRecursionLock = 1;

    if (gLogCallbackFunc && (gLogCallbackFuncThreadSafe || IsMainThread()))
        gLogCallbackFunc(message, strippedStacktrace, logType);

    std::string fullText = message;
    std::string consoleText = message;
    if (stacktrace != nullptr)
    {
        fullText += '\n';
        fullText += stacktrace;
        consoleText += '\n';
        consoleText += strippedStacktrace;
    }

    LogType writerType;
    if (mode & 0x404)
        writerType = LogType_Log;
    else if (mode & 0x280)
        writerType = LogType_Warning;
    else if (mode & kAssert)
        writerType = LogType_Assert;
    else
        writerType = LogType_Error;

    if (!PassesRepeatBound(fullText, stacktrace, file, line, mode, errorNum, writerType, logType != LogType_Log))
    {
        gRecursionLock = 0;
        return;
    }

    if (errorNum != 0)
        CallCleanLogHandlers(logType, "%s (Error: %d)\n\n", message, errorNum);
    else
        CallCleanLogHandlers(logType, "%s\n\n", message);

    const bool multiLine = fullText.find('\n') != std::string::npos;
    const long lineNumber = line;
    const long errorNumber = errorNum;
    if (!multiLine)
    {
        if (errorNum != 0)
            WriteToConsole(writerType, "%s (Error: %li Filename: %s Line: %li)\n", fullText.c_str(), errorNumber, file, lineNumber);
        else
            WriteToConsole(writerType, "%s (Filename: %s Line: %li)\n", fullText.c_str(), file, lineNumber);
    }
    else
    {
        if (errorNum != 0)
            WriteToConsole(writerType, "%s \n(Error: %li Filename: %s Line: %li)\n\n", fullText.c_str(), errorNumber, file, lineNumber);
        else
            WriteToConsole(writerType, "%s \n(Filename: %s Line: %li)\n\n", fullText.c_str(), file, lineNumber);
    }

    if (gLogToConsoleFunc)
        gLogToConsoleFunc(consoleText.c_str(), errorNum, file, line, mode, instanceID, identifier);

    gRecursionLock = 0;
}

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, int instanceID,
                       int identifier)
{
    std::string strippedStacktrace;
    std::string stacktrace;
    std::string fileString;
    const char* fileToUse = file;
    if (gPreprocessor)
    {
        fileString = file ? file : "";
        gPreprocessor(message, strippedStacktrace, stacktrace, errorNum, fileString, &line, mode, instanceID);
        fileToUse = fileString.c_str();
    }
    DebugStringToFilePostprocessedStacktrace(message, strippedStacktrace.c_str(), stacktrace.c_str(), errorNum,
                                             fileToUse, line, mode, instanceID, identifier);
}

void DebugTextLineByLine(const char* text, int maxLength)
{
    if (text == nullptr)
        return;
    if (maxLength <= 0)
        maxLength = 1023;

    auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
    const char* p = text;
    while (isBreak(*p))
        ++p;
    std::string piece;
    while (*p != '\0')
    {
        const char* end = p;
        while (*end != '\0' && !isBreak(*end))
            ++end;
        for (const char* start = p; start < end; start += maxLength)
        {
            size_t length = std::min<size_t>(maxLength, end - start);
            piece.assign(start, length);
            printf_console("%s\n", piece.c_str());
        }
        p = end;
        while (isBreak(*p))
            ++p;
    }
}

void DumpCallstackConsole(const char* prefix, const char* file, int line)
{
}

extern "C" void __msl_assertion_failed(const char* expression, const char* file, const char* function, int line)
{
    DebugStringToFile(expression, 0, file, line, kAssert);
}
