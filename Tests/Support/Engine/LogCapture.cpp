#include "Tests/Support/Engine/LogCapture.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Utilities/LogRepeatBound.h"

namespace
{
    std::mutex s_CurrentMutex;
    LogCapture* s_Current = nullptr;
}

LogCapture::LogCapture(int options) : m_Options(options)
{
    // A capture starts a fresh interval of the log's repeat bound, so that what earlier tests logged does
    // not keep this one's entries out.
    FlushRepeatedLogEntries();
    std::lock_guard<std::mutex> lock(s_CurrentMutex);
    m_Previous = s_Current;
    s_Current = this;
    RegisterLogCallback(&LogCapture::OnMessage, true);
    if (options & kConsoleLines)
        SetLogEntryHandler(&LogCapture::OnEntry);
    if (options & kConsoleEntries)
        RegisterLogToConsole(&LogCapture::OnConsole);
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(s_CurrentMutex);
    // A capture inside another hands the handlers back to the outer one, which collects again.
    s_Current = m_Previous;
    const int outer = m_Previous != nullptr ? m_Previous->m_Options : -1;
    if (outer < 0)
        RegisterLogCallback(nullptr, true);
    if ((m_Options & kConsoleLines) && !(outer >= 0 && (outer & kConsoleLines)))
        SetLogEntryHandler(nullptr);
    if ((m_Options & kConsoleEntries) && !(outer >= 0 && (outer & kConsoleEntries)))
        RegisterLogToConsole(nullptr);
}

void LogCapture::OnMessage(const char* message, const char*, LogType type)
{
    std::lock_guard<std::mutex> current(s_CurrentMutex);
    if (s_Current == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_Current->m_Mutex);
    s_Current->m_Messages.push_back(message ? message : "");
    s_Current->m_Types.push_back(type);
}

void LogCapture::OnEntry(LogType type, const char* format, va_list args)
{
    char text[4096];
    std::vsnprintf(text, sizeof(text), format, args);
    std::lock_guard<std::mutex> current(s_CurrentMutex);
    if (s_Current == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_Current->m_Mutex);
    s_Current->m_Messages.push_back(text);
    s_Current->m_Types.push_back(type);
}

void LogCapture::OnConsole(const char* text, int, const char* file, int line, int mode, int instanceID, int identifier)
{
    std::lock_guard<std::mutex> current(s_CurrentMutex);
    if (s_Current == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_Current->m_Mutex);
    CapturedLogEntry entry;
    entry.message = text ? text : "";
    entry.file = file ? file : "";
    entry.line = line;
    entry.mode = mode;
    entry.instanceID = instanceID;
    entry.identifier = identifier;
    s_Current->m_Entries.push_back(entry);
}

std::vector<std::string> LogCapture::Messages() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Messages;
}

std::vector<LogType> LogCapture::Types() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Types;
}

std::vector<CapturedLogEntry> LogCapture::Entries() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries;
}

int LogCapture::Count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    int count = 0;
    for (const std::string& message : m_Messages)
        count += message.find(text) != std::string::npos;
    return count;
}

CapturedLogEntry LogCapture::Find(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const CapturedLogEntry& entry : m_Entries)
        if (entry.message.find(text) != std::string::npos)
            return entry;
    return CapturedLogEntry();
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Messages.clear();
    m_Types.clear();
    m_Entries.clear();
}
