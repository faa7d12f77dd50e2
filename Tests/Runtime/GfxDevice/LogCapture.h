#pragma once
// Collects what the code under test logs: error entries through the log callback and plain console
// lines through the log-entry handler. One capture at a time.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

class LogCapture
{
public:
    LogCapture()
    {
        s_Current = this;
        RegisterLogCallback(&OnLog, true);
        SetLogEntryHandler(&OnEntry);
    }
    ~LogCapture()
    {
        RegisterLogCallback(nullptr, true);
        SetLogEntryHandler(nullptr);
        s_Current = nullptr;
    }

    bool Contains(const std::string& text) const
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> lines;

private:
    static void OnLog(const char* message, const char*, LogType) { if (s_Current) s_Current->lines.push_back(message); }
    static void OnEntry(LogType, const char* format, va_list args)
    {
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, args);
        if (s_Current)
            s_Current->lines.push_back(text);
    }
    static inline LogCapture* s_Current = nullptr;
};
