#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "Runtime/File/File.h"
#include "Runtime/Utilities/UTF8.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

static void BM_Format(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Format("%s/%d/%f", "level", 42, 1.5));
}
BENCHMARK(BM_Format);

static void BM_AppendPathName(benchmark::State& state)
{
    const std::string base = "/home/user/game/Data";
    for (auto _ : state)
        benchmark::DoNotOptimize(AppendPathName(base, "sharedassets0.assets"));
}
BENCHMARK(BM_AppendPathName);

static void BM_EncodePath(benchmark::State& state)
{
    const std::string url = "http://example.com/some/Path/With%20Escapes/file.bundle?version=3";
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodePath(url));
}
BENCHMARK(BM_EncodePath);

static void BM_UTF8ToUTF16(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 256; ++i)
        text += "abc \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    std::vector<UTF16> out(text.size());
    for (auto _ : state)
    {
        int length = 0;
        ConvertUTF8toUTF16(text.data(), int(text.size()), out.data(), length);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_UTF8ToUTF16);

static void BM_GUIDRoundTrip(benchmark::State& state)
{
    NerinGUID guid(0x12345678, 0x9abcdef0, 0x0fedcba9, 0x87654321);
    for (auto _ : state)
        benchmark::DoNotOptimize(StringToGUID(GUIDToString(guid)));
}
BENCHMARK(BM_GUIDRoundTrip);

// Sequential reads through the cached position, the block cache's common case.
static void BM_FileSequentialRead(benchmark::State& state)
{
    char path[] = "/tmp/nerin-bench-XXXXXX";
    int fd = mkstemp(path);
    std::vector<char> data(1 << 20, 'x');
    if (fd < 0 || write(fd, data.data(), data.size()) != ssize_t(data.size()))
    {
        state.SkipWithError("could not create the data file");
        return;
    }
    close(fd);
    const size_t block = size_t(state.range(0));
    std::vector<char> buffer(block);
    File file;
    file.Open(path, File::kReadPermission);
    for (auto _ : state)
    {
        for (size_t pos = 0; pos + block <= data.size(); pos += block)
            benchmark::DoNotOptimize(file.Read(pos, buffer.data(), block));
    }
    file.Close();
    unlink(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_FileSequentialRead)->Arg(256)->Arg(4096);

NERIN_BENCHMARK_MAIN()
