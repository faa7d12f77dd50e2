#include "Tests/Runtime/Export/DownloadTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/Threads/Thread.h"

namespace downloadtest
{
    LoopbackServer::LoopbackServer(int options)
    {
        m_TLS = (options & kTLS) != 0;
        ChildProgram program;
        program.arguments = { "/usr/bin/python3", NERIN_DOWNLOAD_TEST_SERVER, m_Folder.path };
        if (m_TLS)
            program.arguments.push_back("--tls");
        if (options & kProxy)
            program.arguments.push_back("--proxy");
        program.inputPipe = true;
        program.separateErrors = true;
        program.timeoutSeconds = 300;
        if (!m_Server.Start(program) || !m_Server.WaitForOutput("ready\n", 30.0))
            return;
        int port = 0;
        std::istringstream lines(m_Server.Output());
        for (std::string line; std::getline(lines, line) && line != "ready";)
        {
            if (line.rfind("port ", 0) == 0)
                port = std::atoi(line.c_str() + 5);
            else if (line.rfind("proxy ", 0) == 0)
                m_ProxyPort = std::atoi(line.c_str() + 6);
            else if (line.rfind("ca ", 0) == 0)
                m_Certificate = line.substr(3);
        }
        m_Port = port;
    }

    LoopbackServer::~LoopbackServer()
    {
        m_Server.CloseInput();
        m_Server.Wait();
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
