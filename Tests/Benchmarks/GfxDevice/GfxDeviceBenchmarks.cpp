#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceBatching.h"
#include "Runtime/GfxDevice/GfxDeviceStateCache.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
// Dynamic batching's CPU cost: transforming a small mesh (position, normal, uv) into the chunk.
void BM_TransformVertices(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    std::vector<float> source(count * 8, 0.5F);
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
    data.channels[kShaderChannelTexCoord0] = {0, 24, kChannelFormatFloat, 2};
    data.streams[0].channelMask = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTexCoord0;
    data.streams[0].stride = 32;
    data.buffer = reinterpret_cast<uint8_t*>(source.data());
    data.bufferSize = uint32_t(source.size() * sizeof(float));
    data.vertexCount = uint32_t(count);
    std::vector<uint8_t> dest(count * 32);
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    for (auto _ : state)
    {
        TransformVertices(dest.data(), m, data, 0, count, data.streams[0].channelMask);
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
BENCHMARK(BM_TransformVertices)->Arg(300)->Arg(900);

void BM_TransformIndices(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    std::vector<uint16_t> source(count);
    for (size_t i = 0; i < count; ++i)
        source[i] = uint16_t(i % 300);
    std::vector<uint16_t> dest(count + 4);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(TransformIndices(dest.data() + 1, source.data(), 0, count, 0, 1000, false));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}
BENCHMARK(BM_TransformIndices)->Arg(900)->Arg(3000);

// Creating an existing state (a lookup) and setting it again (skipped).
void BM_BlendStateCache(benchmark::State& state)
{
    GfxStateCache<GfxBlendState, DeviceBlendState> cache;
    std::vector<GfxBlendState> states(32);
    for (size_t i = 0; i < states.size(); ++i)
        states[i].alphaTest = uint32_t(i % kFuncCount), states[i].srcBlend = uint32_t(i / kFuncCount);
    for (const GfxBlendState& s : states)
        cache.Create(s);
    GfxAppliedState<DeviceBlendState> applied;
    size_t i = 0;
    for (auto _ : state)
    {
        const DeviceBlendState* s = cache.Create(states[i++ & 31]);
        benchmark::DoNotOptimize(applied.Change(s));
    }
}
BENCHMARK(BM_BlendStateCache);
} // namespace

NERIN_BENCHMARK_MAIN()
