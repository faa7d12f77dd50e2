#pragma once
// Whole files read and written in one call, and a temporary folder that goes with its contents.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace testutil
{
    inline std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    inline void WriteFile(const std::string& path, const std::string& contents)
    {
        std::ofstream out(path, std::ios::binary);
        out << contents;
    }

    // A fresh folder under the system temporary folder, removed by the destructor.
    struct TempFolder
    {
        std::string path;
        TempFolder()
        {
            char pattern[] = "/tmp/nerin-test-XXXXXX";
            const char* made = mkdtemp(pattern);
            path = made ? made : "";
        }
        ~TempFolder()
        {
            std::error_code error;
            if (!path.empty())
                std::filesystem::remove_all(path, error);
        }
        std::string operator/(const std::string& name) const { return path + "/" + name; }
    };
}
