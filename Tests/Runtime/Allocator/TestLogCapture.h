#pragma once
// Collects the messages logged while it lives (from any thread).

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

class TestLogCapture
{
public:
    TestLogCapture()
    {
        s_Current = this;
        RegisterLogCallback(&TestLogCapture::Callback, true);
    }
    ~TestLogCapture()
    {
        RegisterLogCallback(nullptr, false);
        s_Current = nullptr;
    }

    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Messages;
    }
    bool Contains(const std::string& part)
    {
        for (const std::string& m : Messages())
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    static void Callback(const char* message, const char*, LogType)
    {
        if (s_Current)
        {
            std::lock_guard<std::mutex> lock(s_Current->m_Mutex);
            s_Current->m_Messages.push_back(message);
        }
    }

    std::mutex m_Mutex;
    std::vector<std::string> m_Messages;
    static inline TestLogCapture* s_Current = nullptr;
};
