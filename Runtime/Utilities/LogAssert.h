#pragma once
// The single logging entry point and its convenience macros. Every report names the caller's file and
// line; the mode bits decide the log type handed to callbacks and the writer used.

#include <cstdarg>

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

#define NERIN_LOG_AT(message, mode, instanceID) DebugStringToFile(message, 0, __FILE__, __LINE__, mode, instanceID)

// Message arguments are anything with .c_str() or a const char*.
namespace LogAssertDetail
{
    inline const char* CStr(const char* s) { return s; }
    template<class S> inline const char* CStr(const S& s) { return s.c_str(); }
}

#define ErrorString(message) NERIN_LOG_AT(LogAssertDetail::CStr(message), kError, 0)
#define WarningString(message) NERIN_LOG_AT(LogAssertDetail::CStr(message), kScriptingWarning, 0)
#define LogString(message) NERIN_LOG_AT(LogAssertDetail::CStr(message), kLog, 0)
#define AssertString(message) NERIN_LOG_AT(LogAssertDetail::CStr(message), kAssert, 0)
#define FatalErrorString(message) NERIN_LOG_AT(LogAssertDetail::CStr(message), kError | kFatal | kReportBug, 0)
#define ErrorStringObject(message, object) NERIN_LOG_AT(LogAssertDetail::CStr(message), kError, (object) ? (object)->GetInstanceID() : 0)
#define WarningStringObject(message, object) NERIN_LOG_AT(LogAssertDetail::CStr(message), kScriptingWarning, (object) ? (object)->GetInstanceID() : 0)
#define ErrorStringWithID(message, instanceID) NERIN_LOG_AT(LogAssertDetail::CStr(message), kError, instanceID)

// Our own broken invariants. Release builds keep the check and log it; they never stop the process.
#define AssertIf(expr) do { if (expr) AssertString("Assertion failed on expression: '" #expr "'"); } while (0)
#define Assert(expr) do { if (!(expr)) AssertString("Assertion failed on expression: '" #expr "'"); } while (0)
#define AssertMsg(expr, message) do { if (!(expr)) AssertString(message); } while (0)
#define ErrorIf(expr) do { if (expr) ErrorString("Error: '" #expr "'"); } while (0)
