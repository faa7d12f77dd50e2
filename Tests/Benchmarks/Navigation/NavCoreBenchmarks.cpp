// Loading a baked tile set as the navigation asset does: the whole set validated, then every tile added
// and linked (inside, across borders and through off-mesh connections). A 32 x 32 set of 10 x 10 tiles
// of 7 x 7 squares (49 polygons a tile) written by Tools/NavTileBaker.py; items are tiles.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "External/Navigation/NavMesh.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
std::vector<uint8_t> BakeGrid(int w, int h, int k)
{
    char pattern[] = "/tmp/nerin-navbench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return {};
    const std::string folder = pattern;
    const std::string command = std::string("/usr/bin/python3 ") + NERIN_NAV_BAKER + " --grid " + std::to_string(w) + " " +
                                std::to_string(h) + " " + std::to_string(k) + " " + folder + "/grid.json && /usr/bin/python3 " +
                                NERIN_NAV_BAKER + " " + folder + "/grid.json " + folder + "/grid.bin";
    std::vector<uint8_t> bytes;
    if (std::system(command.c_str()) == 0)
    {
        std::ifstream in(folder + "/grid.bin", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::system(("rm -rf " + folder).c_str());
    return bytes;
}

void BM_LoadTileSet(benchmark::State& state)
{
    static const std::vector<uint8_t> set = BakeGrid(32, 32, 7);
    if (set.empty())
    {
        state.SkipWithError("the baker failed");
        return;
    }
    for (auto _ : state)
    {
        if (dtStatusFailed(dtValidateTileSet(set.data(), int(set.size()))))
        {
            state.SkipWithError("the set does not validate");
            return;
        }
        dtNavMesh* mesh = dtAllocNavMesh();
        const dtStatus status = mesh->initTiles(set.data(), int(set.size()));
        benchmark::DoNotOptimize(status);
        dtFreeNavMesh(mesh);
    }
    state.SetItemsProcessed(state.iterations() * 32 * 32);
}
BENCHMARK(BM_LoadTileSet)->Unit(benchmark::kMillisecond);
} // namespace

NERIN_BENCHMARK_MAIN();
