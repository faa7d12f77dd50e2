// The dynamic-batching vertex transform over a 65,000-vertex mesh with every channel, in vertices per
// second, next to a plain copy of the same bytes (the transform is memory-bound).

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Filters/Mesh/MeshUtility.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

namespace
{
const size_t kVertices = 65000;
const size_t kStride = 60;

std::vector<uint8_t>& SourceVertices()
{
    static std::vector<uint8_t> s_Vertices = [] {
        std::vector<uint8_t> bytes(kVertices * kStride);
        std::mt19937 engine(1);
        std::uniform_real_distribution<float> r(-1.0F, 1.0F);
        for (size_t i = 0; i < bytes.size() / 4; ++i)
        {
            const float f = r(engine);
            std::memcpy(&bytes[i * 4], &f, 4);
        }
        return bytes;
    }();
    return s_Vertices;
}

void BM_TransformVerticesStridedREF(benchmark::State& state)
{
    uint8_t* base = SourceVertices().data();
    std::vector<uint8_t> out(kVertices * kStride);
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), NormalizeSafe(Quaternionf(0.2F, 0.3F, 0.1F, 0.9F)), Vector3f(1.5F, 1.5F, 1.5F));
    for (auto _ : state)
    {
        TransformVerticesStridedREF(StrideIterator<Vector3f>(base, kStride), StrideIterator<Vector3f>(base + 12, kStride),
                                    StrideIterator<ColorRGBA32>(base + 24, kStride), StrideIterator<Vector2f>(base + 28, kStride),
                                    StrideIterator<Vector2f>(base + 36, kStride), StrideIterator<Vector4f>(base + 44, kStride), out.data(), m,
                                    kVertices);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices/s"] = benchmark::Counter(double(kVertices), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVertices * kStride));
}
BENCHMARK(BM_TransformVerticesStridedREF);

void BM_MemcpySameBytes(benchmark::State& state)
{
    const uint8_t* base = SourceVertices().data();
    std::vector<uint8_t> out(kVertices * kStride);
    for (auto _ : state)
    {
        std::memcpy(out.data(), base, out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices/s"] = benchmark::Counter(double(kVertices), benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kVertices * kStride));
}
BENCHMARK(BM_MemcpySameBytes);
} // namespace

BENCHMARK_MAIN();
