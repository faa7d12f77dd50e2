// Receiving 256 MiB over loopback: the download object (transfer thread, receive buffer sized from the
// declared length) against the curl tool writing the same URL to /dev/null. Figures are bytes per second
// (MB/s in the counters); the server is the same Python process for both, so its own speed bounds both.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Export/WWW.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"
#include "Tests/Runtime/Export/DownloadTestSupport.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace
{
    const size_t kBytes = size_t(256) << 20;

    downloadtest::LoopbackServer& Server()
    {
        static downloadtest::LoopbackServer s_Server;
        return s_Server;
    }

    std::string BenchmarkURL()
    {
        return Server().URL("/bytes/" + std::to_string(kBytes));
    }

    void BM_WWWDownload(benchmark::State& state)
    {
        if (!Server().IsRunning())
        {
            state.SkipWithError("the loopback server did not start");
            return;
        }
        const std::string url = BenchmarkURL();
        for (auto _ : state)
        {
            WWW* download = WWW::Create(url.c_str(), nullptr, -1, {}, true, false, 0, 0);
            download->BlockUntilDone();
            if (download->GetSize() != kBytes || download->GetError() != nullptr)
                state.SkipWithError("the download failed");
            download->Release();
        }
        state.SetBytesProcessed(int64_t(state.iterations() * kBytes));
        state.counters["MB/s"] = benchmark::Counter(double(kBytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    }
    BENCHMARK(BM_WWWDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

    void BM_CurlToolDownload(benchmark::State& state)
    {
        if (!Server().IsRunning())
        {
            state.SkipWithError("the loopback server did not start");
            return;
        }
        const ChildProgram curl = { .arguments = { "curl", "-s", "--noproxy", "*", "-o", "/dev/null", BenchmarkURL() } };
        for (auto _ : state)
        {
            if (!RunChildProgram(curl).Succeeded())
                state.SkipWithError("curl failed");
        }
        state.SetBytesProcessed(int64_t(state.iterations() * kBytes));
        state.counters["MB/s"] = benchmark::Counter(double(kBytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    }
    BENCHMARK(BM_CurlToolDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

NERIN_BENCHMARK_MAIN();
