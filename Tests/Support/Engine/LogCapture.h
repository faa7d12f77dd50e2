#pragma once
// Collects what the code under test logs while it lives: every message that reaches the log callback
// (errors, warnings, logs, exceptions, with their log type), and optionally the plain console lines of
// printf_console and the full console entries (file, line, mode, instance ID). Captures nest: the
// innermost collects, and the outer one again once it ends. Messages logged on other threads are
// collected too.

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

struct CapturedLogEntry
{
    std::string message;
    std::string file;
    int line = -2;
    int mode = 0;
    int instanceID = 0;
    int identifier = 0;
};

class LogCapture
{
public:
    enum Options
    {
        kMessages = 0,
        // Also the plain lines of printf_console (through the log-entry handler).
        kConsoleLines = 1,
        // Every entry through the console writer, with its file, line, mode and instance ID; the entries
        // then do not reach the log file.
        kConsoleEntries = 2
    };

    explicit LogCapture(int options = kMessages);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Messages() const;
    std::vector<LogType> Types() const;
    std::vector<CapturedLogEntry> Entries() const;
    // Messages (and captured lines) that contain the text.
    int Count(const std::string& text) const;
    bool Contains(const std::string& text) const { return Count(text) > 0; }
    // The first entry containing the text; line -2 when there is none.
    CapturedLogEntry Find(const std::string& text) const;
    void Clear();

private:
    static void OnMessage(const char* message, const char* stack, LogType type);
    static void OnEntry(LogType type, const char* format, va_list args);
    static void OnConsole(const char* text, int errorNum, const char* file, int line, int mode, int instanceID, int identifier);

    int m_Options;
    LogCapture* m_Previous = nullptr;
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Messages;
    std::vector<LogType> m_Types;
    std::vector<CapturedLogEntry> m_Entries;
};
