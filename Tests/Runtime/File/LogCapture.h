#pragma once
// Collects the messages logged on this thread while it lives.

#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

namespace testutil
{
    struct LogCapture
    {
        static std::vector<std::string>*& Messages()
        {
            static std::vector<std::string>* s_Messages = nullptr;
            return s_Messages;
        }
        static void Record(const char* message, const char*, LogType) { Messages()->push_back(message); }

        std::vector<std::string> messages;
        LogCapture()
        {
            Messages() = &messages;
            RegisterLogCallback(Record, false);
        }
        ~LogCapture()
        {
            RegisterLogCallback(nullptr, false);
            Messages() = nullptr;
        }
    };
}
