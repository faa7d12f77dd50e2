#pragma once
// Collects the log messages raised while it lives.

#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

class LogCapture
{
public:
    LogCapture()
    {
        Messages().clear();
        RegisterLogCallback(&LogCapture::Receive, true);
    }
    ~LogCapture() { RegisterLogCallback(nullptr, true); }

    const std::vector<std::string>& GetMessages() const { return Messages(); }
    bool Contains(const std::string& text) const
    {
        for (const std::string& m : Messages())
            if (m.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> s_Messages;
        return s_Messages;
    }
    static void Receive(const char* message, const char*, LogType) { Messages().push_back(message); }
};
