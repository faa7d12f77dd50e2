// Forward sampling of a streamed clip: 150 curves keyed at 30 frames per second for 10 seconds, sampled
// at 60 frames per second and looped; the figure is curve samples per second (items). Beside it the
// floor: the same 150 cubics evaluated from a flat array, with no stream to read.

#include <benchmark/benchmark.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

using namespace gaitrix;
using namespace gaitrix::animation;

namespace
{
const uint32_t kCurves = 150;
const int kFrames = 300;
const float kFrameTime = 1.0F / 30.0F;
const float kStep = 1.0F / 60.0F;

void Append(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

// The stream the clip builder writes for curves keyed on every frame.
std::vector<uint8_t> BuildStream()
{
    std::mt19937 random(150);
    std::uniform_real_distribution<float> coefficient(-1.0F, 1.0F);
    std::vector<uint8_t> bytes;
    for (int f = -1; f <= kFrames; ++f)
    {
        const float time = f < 0 ? -3.4028235e38F : float(f) * kFrameTime;
        const int32_t keys = int32_t(kCurves);
        Append(bytes, &time, 4);
        Append(bytes, &keys, 4);
        for (uint32_t c = 0; c < kCurves; ++c)
        {
            const int32_t curve = int32_t(c);
            float coeff[4] = { coefficient(random), coefficient(random), coefficient(random), coefficient(random) };
            if (f < 0 || f == kFrames)
                coeff[0] = coeff[1] = coeff[2] = 0.0F;
            Append(bytes, &curve, 4);
            Append(bytes, coeff, 16);
        }
    }
    const float end = std::numeric_limits<float>::infinity();
    const int32_t none = 0;
    Append(bytes, &end, 4);
    Append(bytes, &none, 4);
    return bytes;
}

void BM_SampleStreamedClipForward(benchmark::State& state)
{
    memory::ChainedAllocator allocator(4096);
    Clip* clip = CreateClipSimple(kCurves, allocator);
    std::vector<uint8_t> bytes = BuildStream();
    clip->m_StreamedClip.dataSize = uint32_t(bytes.size() / 4);
    clip->m_StreamedClip.data = allocator.ConstructArray<uint32_t>(clip->m_StreamedClip.dataSize);
    std::memcpy(clip->m_StreamedClip.data.Get(), bytes.data(), bytes.size());
    clip->m_StreamedClip.curveCount = kCurves;
    if (ValidateClip(*clip).fault != ClipFault::None)
    {
        state.SkipWithError("the benchmark clip is malformed");
        return;
    }
    ClipMemory* memory = CreateClipMemory(clip, allocator);
    ClipOutput* output = CreateClipOutput(clip, allocator);
    ClipInput input;
    const float length = float(kFrames) * kFrameTime;
    for (auto _ : state)
    {
        input.m_Time += kStep;
        if (input.m_Time > length)
            input.m_Time = 0.0F;
        EvaluateClip(clip, &input, memory, output);
        benchmark::DoNotOptimize(output->m_Values->m_FloatValues.Get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCurves);
}
BENCHMARK(BM_SampleStreamedClipForward);

void BM_EvaluateCubicsFromAFlatArray(benchmark::State& state)
{
    // One array per coefficient, so that the loop vectorises as far as the compiler can take it.
    std::mt19937 random(150);
    std::uniform_real_distribution<float> coefficient(-1.0F, 1.0F);
    std::vector<float> start(kCurves, 0.0F), c0(kCurves), c1(kCurves), c2(kCurves), c3(kCurves), out(kCurves);
    for (uint32_t c = 0; c < kCurves; ++c)
    {
        c0[c] = coefficient(random);
        c1[c] = coefficient(random);
        c2[c] = coefficient(random);
        c3[c] = coefficient(random);
    }
    float time = 0.0F;
    for (auto _ : state)
    {
        time += kStep;
        if (time > 10.0F)
            time = 0.0F;
        for (uint32_t c = 0; c < kCurves; ++c)
        {
            const float d = time - start[c];
            out[c] = ((c0[c] * d + c1[c]) * d + c2[c]) * d + c3[c];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCurves);
}
BENCHMARK(BM_EvaluateCubicsFromAFlatArray);
}

NERIN_BENCHMARK_MAIN();
