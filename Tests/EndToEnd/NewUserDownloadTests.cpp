#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace fs = std::filesystem;

namespace
{
    // python3 -m http.server on 127.0.0.1 at a port it picks, serving `folder`; its request lines go to
    // `log`. It stops when this object goes, and by itself after 150 seconds.
    class StaticServer
    {
    public:
        StaticServer(const std::string& folder, const std::string& log)
        {
            // The server's log (its standard error) goes to the file, where the requests are counted.
            ChildProgram program;
            program.arguments = { "/bin/sh", "-c", "exec /usr/bin/python3 -u -m http.server 0 --bind 127.0.0.1 --directory \"$1\" 2> \"$0\"",
                                  log, folder };
            program.timeoutSeconds = 150;
            std::string line;
            // "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
            if (m_Server.Start(program) && m_Server.ReadLine(line, 30))
            {
                const char* port = std::strstr(line.c_str(), " port ");
                if (port != nullptr)
                    m_Port = std::atoi(port + 6);
            }
        }
        ~StaticServer() { m_Server.Stop(SIGTERM); }
        std::string URL() const { return "http://127.0.0.1:" + std::to_string(m_Port); }
        bool IsRunning() const { return m_Port != 0; }

    private:
        ChildProcess m_Server;
        int m_Port = 0;
    };

    int CountRequests(const std::string& log, const std::string& path)
    {
        const std::string text = ReadTextFile(log);
        const std::string needle = "\"GET " + path + " ";
        int count = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++count;
        return count;
    }
}

// A new user's first run: the game's script downloads an image and an asset bundle from a plain static
// server; the bundle is cached on the way and loaded back from the cache. The second run finds the
// bundle's version in the cache and asks the server only for the image.
TEST(NewUserDownload, TheSecondRunTakesTheBundleFromTheCache)
{
    PlayerSandbox sandbox;
    const std::string served = sandbox.Root() + "/served";
    fs::create_directories(served);
    std::error_code error;
    fs::copy_file(std::string(NERIN_SAMPLE_DATA_FOLDER) + "/StreamingAssets/sample.nerinbundle", served + "/sample.nerinbundle", error);
    ASSERT_FALSE(error) << error.message();
    // A 2 x 3 RGB PNG, written by Python's zlib apart from the engine's image code.
    const std::string png = "import struct, zlib\n"
                            "def chunk(kind, data):\n"
                            "    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))\n"
                            "rows = b''.join(b'\\x00' + b'\\x10\\x80\\xf0' * 2 for _ in range(3))\n"
                            "open('" + served + "/image.png', 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + "
                            "chunk(b'IHDR', struct.pack('>IIBBBBB', 2, 3, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))\n";
    WriteTextFile(sandbox.Root() + "/png.py", png);
    const ChildResult written = sandbox.Run({ "/usr/bin/python3", sandbox.Root() + "/png.py" });
    ASSERT_EQ(written.exitStatus, 0) << written.output;

    const std::string scene = sandbox.Root() + "/download.scene";
    WriteTextFile(scene, "gameobject Fetcher\n  script EndToEndScripts.dll DownloadFromServer\n");
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--player-names", "Nerin", "Download Game",
                                                  "--scene", "mainData=" + scene, "sharedassets0.assets=" },
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));

    const std::string requests = sandbox.Root() + "/requests.log";
    StaticServer server(served, requests);
    ASSERT_TRUE(server.IsRunning());
    const std::vector<std::string> environment = { "NERIN_TEST_SERVER=" + server.URL() };
    const std::string bundleURL = server.URL() + "/sample.nerinbundle";

    const std::string firstLog = sandbox.Root() + "/first.log";
    ChildResult first = sandbox.RunPlayer({ "-batchmode", "-logfile", firstLog }, 120, environment);
    ASSERT_FALSE(first.timedOut) << first.output;
    EXPECT_EQ(0, first.exitStatus) << first.output;
    const std::string firstText = ReadTextFile(firstLog);
    EXPECT_NE(firstText.find("DownloadFromServer: image 2x3"), std::string::npos) << firstText;
    EXPECT_NE(firstText.find("starting www download: " + bundleURL), std::string::npos) << firstText;
    EXPECT_NE(firstText.find(bundleURL + " cached to "), std::string::npos) << firstText;
    EXPECT_NE(firstText.find("loading from cache: " + bundleURL), std::string::npos) << firstText;
    EXPECT_NE(firstText.find("DownloadFromServer: bundle main asset Barrel"), std::string::npos) << firstText;
    EXPECT_EQ(CountRequests(requests, "/image.png"), 1) << ReadTextFile(requests);
    EXPECT_EQ(CountRequests(requests, "/sample.nerinbundle"), 1) << ReadTextFile(requests);

    const std::string secondLog = sandbox.Root() + "/second.log";
    ChildResult second = sandbox.RunPlayer({ "-batchmode", "-logfile", secondLog }, 120, environment);
    ASSERT_FALSE(second.timedOut) << second.output;
    EXPECT_EQ(0, second.exitStatus) << second.output;
    const std::string secondText = ReadTextFile(secondLog);
    EXPECT_NE(secondText.find("DownloadFromServer: bundle main asset Barrel"), std::string::npos) << secondText;
    EXPECT_EQ(secondText.find("starting www download"), std::string::npos) << secondText;
    EXPECT_EQ(CountRequests(requests, "/image.png"), 2) << ReadTextFile(requests);
    EXPECT_EQ(CountRequests(requests, "/sample.nerinbundle"), 1) << ReadTextFile(requests);
}
