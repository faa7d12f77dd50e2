#pragma once
// The download tests' loopback server (DownloadTestServer.py, see its paths there), started per test at a
// free port on 127.0.0.1, over TLS with a fresh self-signed certificate or with a tinyproxy of its own in
// front on request. The server ends when this object closes its standard input, and by itself after 300 s.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Export/WWW.h"
#include "Tests/Runtime/Utilities/TestFiles.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace downloadtest
{
    class LoopbackServer
    {
    public:
        enum Options
        {
            kPlain = 0,
            kTLS = 1,
            kProxy = 2
        };
        explicit LoopbackServer(int options = kPlain);
        ~LoopbackServer();
        LoopbackServer(const LoopbackServer&) = delete;
        LoopbackServer& operator=(const LoopbackServer&) = delete;

        bool IsRunning() const { return m_Port != 0; }
        // "http://127.0.0.1:PORT" + path (or "https://...").
        std::string URL(const std::string& path) const;
        int GetProxyPort() const { return m_ProxyPort; }
        // The self-signed certificate of a TLS server.
        const std::string& GetCertificate() const { return m_Certificate; }
        // The folder /file/ serves from.
        const std::string& GetFolder() const { return m_Folder.path; }
        // "METHOD PATH" of every request the server has received so far, in arrival order.
        std::vector<std::string> Requests() const;

    private:
        testutil::TempFolder m_Folder;
        int m_Port = 0;
        int m_ProxyPort = 0;
        bool m_TLS = false;
        std::string m_Certificate;
        ChildProcess m_Server;
    };

    // byte i = i % 251, as the server's /bytes/N.
    std::string Pattern(size_t count);

    // Waits until the download is done, for at most `seconds`, advancing the web streams as the player
    // loop would; false when it is not done.
    bool WaitUntilDone(WWW& download, double seconds = 30.0);

    // Releases a download at the end of a scope.
    struct DownloadHandle
    {
        WWW* download = nullptr;
        explicit DownloadHandle(WWW* www) : download(www) {}
        ~DownloadHandle()
        {
            if (download != nullptr)
                download->Release();
        }
        DownloadHandle(const DownloadHandle&) = delete;
        DownloadHandle& operator=(const DownloadHandle&) = delete;
        WWW* operator->() const { return download; }
        WWW& operator*() const { return *download; }
    };

    // Unsets the proxy variables for its lifetime and restores them afterwards.
    class NoProxyEnvironment
    {
    public:
        NoProxyEnvironment();
        ~NoProxyEnvironment();

    private:
        std::vector<std::pair<std::string, std::string>> m_Saved;
    };
}
