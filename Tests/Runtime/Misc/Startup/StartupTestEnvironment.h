#pragma once
// Shared helpers of the start-up tests: the class registry built once per process and a capture of the
// messages logged while a test runs.

#include <string>
#include <vector>

namespace StartupTest
{
    class LogCapture
    {
    public:
        LogCapture();
        ~LogCapture();
        const std::vector<std::string>& Messages() const;
        int Count(const std::string& text) const;
    };
}
