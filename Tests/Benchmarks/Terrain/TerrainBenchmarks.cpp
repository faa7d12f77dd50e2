// The level-of-detail refresh of a whole 513 x 513 heightmap (PrecomputeError: every patch of every
// level, about 1.6 million bilinear interpolations), beside a bare loop making the same interpolations
// over the same world heights with nothing else: the limit the refresh can approach.
//   TerrainBenchmarks --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Graphics/Heightmap/Heightmap.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kSide = 513;

Heightmap& RandomHeightmap()
{
    static Heightmap* s_Heightmap = [] {
        Heightmap* heightmap = new Heightmap(nullptr);
        heightmap->SetResolution(kSide);
        heightmap->SetSize(Vector3f(1000.0F, 600.0F, 1000.0F));
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(0.0F, 1.0F);
        std::vector<float> values(size_t(kSide) * kSide);
        for (float& v : values)
            v = value(random);
        heightmap->SetHeights(0, 0, kSide, kSide, values.data(), false);
        return heightmap;
    }();
    return *s_Heightmap;
}

// Interpolations of one full refresh: (16 x 2^l + 1)^2 per patch of every level above 0.
double Interpolations(int levels)
{
    double total = 0.0;
    for (int level = 1; level <= levels; ++level)
    {
        const double side = 16.0 * (1 << level) + 1.0;
        total += side * side * double(1 << (2 * (levels - level)));
    }
    return total;
}

void BM_PrecomputeError(benchmark::State& state)
{
    Heightmap& heightmap = RandomHeightmap();
    for (auto _ : state)
    {
        heightmap.PrecomputeError(0, 0, kSide, kSide, false);
        benchmark::DoNotOptimize(heightmap.GetPrecomputedErrors().data());
    }
    state.counters["interpolations"] = Interpolations(heightmap.GetMipLevels());
}
BENCHMARK(BM_PrecomputeError)->Unit(benchmark::kMillisecond);

// The same interpolations and differences over a plain array of world heights.
void BM_BareBilinearLoop(benchmark::State& state)
{
    Heightmap& heightmap = RandomHeightmap();
    const int levels = heightmap.GetMipLevels();
    std::vector<float> world(size_t(kSide) * kSide);
    for (int x = 0; x < kSide; ++x)
        for (int z = 0; z < kSide; ++z)
            world[size_t(x) * kSide + size_t(z)] = heightmap.GetHeight(x, z);
    for (auto _ : state)
    {
        float total = 0.0F;
        for (int level = 1; level <= levels; ++level)
        {
            const int s = 1 << level, patches = 1 << (levels - level), steps = 16 * s + 1;
            for (int j = 0; j < patches; ++j)
                for (int i = 0; i < patches; ++i)
                {
                    float grid[17][17];
                    for (int a = 0; a < 17; ++a)
                        for (int b = 0; b < 17; ++b)
                            grid[a][b] = world[size_t(16 * i * s + a * s) * kSide + size_t(16 * j * s + b * s)];
                    float worst = 0.0F;
                    for (int a = 0; a < steps; ++a)
                    {
                        const int a0 = a >> level, a1 = std::min(a0 + 1, 16);
                        const float fa = float(a & (s - 1)) / float(s);
                        const float* column = &world[size_t(16 * i * s + a) * kSide + size_t(16 * j * s)];
                        for (int b = 0; b < steps; ++b)
                        {
                            const int b0 = b >> level, b1 = std::min(b0 + 1, 16);
                            const float fb = float(b & (s - 1)) / float(s);
                            const float approximated = (grid[a0][b0] * (1.0F - fa) + grid[a1][b0] * fa) * (1.0F - fb) +
                                                       (grid[a0][b1] * (1.0F - fa) + grid[a1][b1] * fa) * fb;
                            worst = std::max(worst, std::fabs(column[b] - approximated));
                        }
                    }
                    total += worst;
                }
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["interpolations"] = Interpolations(levels);
}
BENCHMARK(BM_BareBilinearLoop)->Unit(benchmark::kMillisecond);
} // namespace

NERIN_BENCHMARK_MAIN();
