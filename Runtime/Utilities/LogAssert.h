#pragma once
// The single logging entry point and its convenience macros. Every report names the caller's file and
// line; the mode bits decide the log type handed to callbacks and the writer used.

#include <cstdarg>
#include <cstdio>
#include <string>

enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_Debug = 5,
    LogType_NumLevels
};

enum LogMessageFlags
{
    kError = 1 << 0,
    kAssert = 1 << 1,
    kLog = 1 << 2,
    kFatal = 1 << 4,
    kAssetImportError = 1 << 6,
    kAssetImportWarning = 1 << 7,
    kScriptingError = 1 << 8,
    kScriptingWarning = 1 << 9,
    kScriptingLog = 1 << 10,
    kScriptCompileError = 1 << 11,
    kScriptCompileWarning = 1 << 12,
    kStickyError = 1 << 13,
    kMayIgnoreLineNumber = 1 << 14,
    kReportBug = 1 << 15,
    kDisplayPreviousErrorInStatusBar = 1 << 16,
    kScriptingException = 1 << 17,
    kDontExtractStacktrace = 1 << 18,
    kGraphCompileError = 1 << 20
};

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode,
                       int instanceID = 0, int identifier = 0);
void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStacktrace,
                                              const char* stacktrace, int errorNum, const char* file, int line,
                                              int mode, int instanceID = 0, int identifier = 0);

void printf_console(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void printf_consolev(LogType logType, const char* format, va_list args);
void printf_console_log(const char* format, va_list args);

// Hooks. Each is one plain pointer set on the main thread during start-up or shutdown; null unregisters.
typedef void (*LogCallback)(const char* message, const char* strippedStacktrace, LogType logType);
typedef void (*LogPreprocessor)(const char* message, std::string& strippedStacktrace, std::string& stacktrace,
                                int errorNum, std::string& file, int* line, int mode, int instanceID);
typedef void (*LogToConsoleFunc)(const char* text, int errorNum, const char* file, int line, int mode,
                                 int instanceID, int identifier);
typedef void (*RemoveLogFunc)(int identifier);
typedef void (*ShowLogFunc)(int identifier);
typedef void (*LogEntryHandler)(LogType logType, const char* format, va_list args);
typedef void (*CleanLogEntryHandler)(LogType logType, const char* format, va_list args);

// The callback runs on the main thread only, unless it was registered as thread-safe.
void RegisterLogCallback(LogCallback callback, bool threadSafe);
void RegisterLogPreprocessor(LogPreprocessor preprocessor);
void RegisterLogToConsole(LogToConsoleFunc func);
void RegisterRemoveImportErrorFromConsole(RemoveLogFunc func);
void RegisterShowErrorWithMode(ShowLogFunc func);
void SetLogEntryHandler(LogEntryHandler handler);
void RemoveErrorWithIdentifierFromConsole(int identifier);
void ShowErrorWithMode(int identifier);

// Clean-log handlers receive only the bare message text, in the order they were added.
void AddCleanLogEntryHandler(CleanLogEntryHandler handler);
// Makes `file` the cleaned log (a null stream writes nothing) and adds the default handler writing to it.
void InitializeCleanedLogFile(FILE* file);
void DefaultCleanLogHandlerv(LogType logType, const char* format, va_list args);
void ReleaseLogHandlers();

// The player's log setting, as IPlayerInfo (Runtime/Utilities/IPlayerInfo.h) answers it. kPlayerLogUnknown
// (also the answer while none is installed) means no settings yet: output goes to standard output and the
// next message decides again.
enum PlayerLogSetting
{
    kPlayerLogUnknown = 0,
    kPlayerLogDisabled = 1,
    kPlayerLogEnabled = 2
};

// Opens the player log on first use and returns the stream to write to (null: drop this message).
FILE* OpenConsole();
// Writes the log into `path` from now on (an empty path keeps standard output) and redirects stdout/stderr.
void LogOutputToSpecificFile(const char* path);
// Points standard output back at the descriptor it had before redirection.
void ResetStdout();
// The path chosen by OpenConsole; empty when the log was never opened that way.
std::string GetConsoleLogPath();
// Environment values: set and not empty, else "".
std::string GetStringFromEnv(const char* name);
std::string GetCustomLogFile();
std::string GetCleanedLogFile();

// Writes `text` as separate log lines; longer lines are split at maxLength (-1: 1023 characters).
void DebugTextLineByLine(const char* text, int maxLength = -1);
void DumpCallstackConsole(const char* prefix, const char* file, int line);
extern "C" void __msl_assertion_failed(const char* expression, const char* file, const char* function, int line);

#define NERIN_LOG_AT(message, mode, instanceID) DebugStringToFile(message, 0, __FILE__, __LINE__, mode, instanceID)

// Message arguments are anything with .c_str() or a const char*.
namespace LogAssertDetail
{
    inline const char* CStr(const char* s) { return s; }
    template<class S> inline const char* CStr(const S& s) { return s.c_str(); }
    // The object's instance ID, 0 for none (a function, so that `this` may be passed).
    template<class O> inline int InstanceIDOf(const O* object) { return object ? object->GetInstanceID() : 0; }
}

#define ErrorString(message) NERIN_LOG_AT(LogAssertDetail::CStr(message), kError, 0)
#define WarningString(message) NERIN_LOG_AT(LogAssertDetail::CStr(message), kScriptingWarning, 0)
#define LogString(message) NERIN_LOG_AT(LogAssertDetail::CStr(message), kLog, 0)
#define AssertString(message) NERIN_LOG_AT(LogAssertDetail::CStr(message), kAssert, 0)
#define FatalErrorString(message) NERIN_LOG_AT(LogAssertDetail::CStr(message), kError | kFatal | kReportBug, 0)
#define ErrorStringObject(message, object) NERIN_LOG_AT(LogAssertDetail::CStr(message), kError, LogAssertDetail::InstanceIDOf(object))
#define WarningStringObject(message, object) NERIN_LOG_AT(LogAssertDetail::CStr(message), kScriptingWarning, LogAssertDetail::InstanceIDOf(object))
#define ErrorStringWithID(message, instanceID) NERIN_LOG_AT(LogAssertDetail::CStr(message), kError, instanceID)

// Our own broken invariants. Release builds keep the check and log it; they never stop the process.
#define AssertIf(expr) do { if (expr) AssertString("Assertion failed on expression: '" #expr "'"); } while (0)
#define Assert(expr) do { if (!(expr)) AssertString("Assertion failed on expression: '" #expr "'"); } while (0)
#define AssertMsg(expr, message) do { if (!(expr)) AssertString(message); } while (0)
#define ErrorIf(expr) do { if (expr) ErrorString("Error: '" #expr "'"); } while (0)
