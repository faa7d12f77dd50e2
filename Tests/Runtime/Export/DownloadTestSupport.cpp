#include "Tests/Runtime/Export/DownloadTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/Threads/Thread.h"

extern char** environ;

namespace downloadtest
{
    namespace
    {
        // One line from the descriptor, waiting at most `seconds` for it; false at the end or on time-out.
        bool ReadLine(int fd, std::string& line, double seconds)
        {
            line.clear();
            for (;;)
            {
                pollfd p = { fd, POLLIN, 0 };
                if (poll(&p, 1, int(seconds * 1000)) <= 0)
                    return false;
                char c;
                if (read(fd, &c, 1) != 1)
                    return false;
                if (c == '\n')
                    return true;
                line += c;
            }
        }
    }

    LoopbackServer::LoopbackServer(int options)
    {
        m_TLS = (options & kTLS) != 0;
        int toServer[2], fromServer[2];
        // Close-on-exec, so that no other child keeps this server's input open (dup2 clears the flag on the
        // server's own copies).
        if (pipe2(toServer, O_CLOEXEC) != 0)
            return;
        if (pipe2(fromServer, O_CLOEXEC) != 0)
        {
            close(toServer[0]);
            close(toServer[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toServer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromServer[1], 1);
        posix_spawn_file_actions_addclose(&actions, toServer[1]);
        posix_spawn_file_actions_addclose(&actions, fromServer[0]);
        std::string script = std::string(NERIN_DOWNLOAD_TEST_SERVER);
        std::vector<std::string> words = { "/usr/bin/python3", script, m_Folder.path };
        if (m_TLS)
            words.push_back("--tls");
        if (options & kProxy)
            words.push_back("--proxy");
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toServer[0]);
        close(fromServer[1]);
        m_Input = toServer[1];
        if (spawned != 0)
        {
            close(fromServer[0]);
            return;
        }
        m_Pid = pid;
        std::string line;
        int port = 0;
        while (ReadLine(fromServer[0], line, 30.0) && line != "ready")
        {
            if (line.rfind("port ", 0) == 0)
                port = std::atoi(line.c_str() + 5);
            else if (line.rfind("proxy ", 0) == 0)
                m_ProxyPort = std::atoi(line.c_str() + 6);
            else if (line.rfind("ca ", 0) == 0)
                m_Certificate = line.substr(3);
        }
        close(fromServer[0]);
        if (line == "ready")
            m_Port = port;
    }

    LoopbackServer::~LoopbackServer()
    {
        if (m_Input >= 0)
            close(m_Input);
        if (m_Pid > 0)
        {
            int status = 0;
            waitpid(m_Pid, &status, 0);
        }
    }

    std::string LoopbackServer::URL(const std::string& path) const
    {
        return std::string(m_TLS ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
    }

    std::vector<std::string> LoopbackServer::Requests() const
    {
        std::vector<std::string> lines;
        std::string text = testutil::ReadFile(m_Folder.path + "/requests.log");
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    std::string Pattern(size_t count)
    {
        std::string bytes(count, '\0');
        for (size_t i = 0; i < count; ++i)
            bytes[i] = char(i % 251);
        return bytes;
    }

    bool WaitUntilDone(WWW& download, double seconds)
    {
        for (double waited = 0.0; waited < seconds; waited += 0.005)
        {
            if (download.IsDone())
                return true;
            Thread::Sleep(0.005);
            NerinWebStream::UpdateAllNerinWebStreams();
        }
        return download.IsDone();
    }

    NoProxyEnvironment::NoProxyEnvironment()
    {
        for (const char* name : { "http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY", "no_proxy",
                                  "NO_PROXY", "NERIN_PROXYSERVER", "SSL_CERT_FILE" })
        {
            if (const char* value = std::getenv(name))
                m_Saved.emplace_back(name, value);
            unsetenv(name);
        }
    }

    NoProxyEnvironment::~NoProxyEnvironment()
    {
        for (const char* name : { "http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY", "no_proxy",
                                  "NO_PROXY", "NERIN_PROXYSERVER", "SSL_CERT_FILE" })
            unsetenv(name);
        for (const auto& saved : m_Saved)
            setenv(saved.first.c_str(), saved.second.c_str(), 1);
    }
}
