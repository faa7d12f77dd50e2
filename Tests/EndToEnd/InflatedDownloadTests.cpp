// A download whose transfer coding inflates two mebibytes of gzip into two gibibytes, fetched by a game's
// script in a player under an 8 GB address space, which makes the shared decompression budget an eighth of
// that: the download stops at the budget with an error naming the URL, the player's peak memory stays near
// the budget, and the game plays on to its quit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/types.h>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Runtime/Export/DownloadTestSupport.h"

namespace
{
// The process's peak resident size (VmHWM) in bytes; 0 once it is gone.
size_t PeakResidentBytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return size_t(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
    return 0;
}
} // namespace

TEST(InflatedDownload, AGzipTransferCodingStopsAtTheDecompressionBudgetWithAnErrorNamingTheURL)
{
    // The budget follows from the address-space limit; WWWTest checks it with a budget of its own.
    if (IsBuiltWithAddressSanitizer())
        GTEST_SKIP() << "the address sanitizer's shadow memory does not fit an address-space limit";
    downloadtest::NoProxyEnvironment noProxy;
    downloadtest::LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    PlayerSandbox sandbox;
    const std::string scene = sandbox.Root() + "/download.scene";
    WriteTextFile(scene, "gameobject Fetcher\n  script EndToEndScripts.dll InflatedDownload\n");
    std::string output;
    ASSERT_TRUE(sandbox.WriteDataFolder("Data", { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--scene", "mainData=" + scene,
                                                  "sharedassets0.assets=" },
                                        &output))
        << output;
    ASSERT_TRUE(AddAssemblies(sandbox));

    const std::string url = server.URL("/inflate/te/2147483648");
    const std::string logFile = sandbox.Root() + "/run.log";
    size_t peak = 0;
    ChildResult run = sandbox.Run({ "/usr/bin/prlimit", "--as=8589934592", "--", sandbox.AppFolder() + "/NerinPlayer", "-batchmode",
                                    "-logfile", logFile },
                                  180, { "NERIN_TEST_URL=" + url }, [&](pid_t pid) { peak = std::max(peak, PeakResidentBytes(pid)); });
    const std::string log = ReadTextFile(logFile);
    EXPECT_FALSE(run.timedOut) << log;
    EXPECT_EQ(0, run.exitStatus) << run.output << log;
    const std::string refusal = "Not enough memory to inflate the download from '" + url + "'";
    EXPECT_NE(std::string::npos, log.find("InflatedDownload: error " + refusal)) << log;
    // The budget is 1 GiB: the buffer stops there, and the player holds little more.
    EXPECT_EQ(std::string::npos, log.find(", 2147483648 bytes")) << log;
    EXPECT_GT(peak, size_t(0));
    EXPECT_LT(peak, (size_t(3) << 30) / 2) << "peak resident size " << peak;
}
