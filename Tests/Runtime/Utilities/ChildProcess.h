#pragma once
// Runs a function in a forked child so that process-wide state (standard streams, the open log, the
// environment) starts fresh and dies with it. The child's exit status is the function's result.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace testutil
{
    // -1 when the child did not exit normally.
    inline int RunInChild(const std::function<int()>& body)
    {
        fflush(stdout);
        fflush(stderr);
        pid_t pid = fork();
        if (pid == 0)
        {
            int status = body();
            fflush(nullptr);
            _exit(status);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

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
            if (!path.empty())
                std::system(("rm -rf '" + path + "'").c_str());
        }
        std::string operator/(const std::string& name) const { return path + "/" + name; }
    };
}
