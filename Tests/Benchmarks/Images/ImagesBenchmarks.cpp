// Pixel throughput of the common conversions and of DXT decoding and encoding; items are pixels.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Images/DXTCompression.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageDecompression.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kSize = 1024;

void FillNoise(uint8_t* p, size_t n)
{
    std::mt19937 random(42);
    for (size_t i = 0; i < n; ++i)
        p[i] = uint8_t(random());
}

void Convert(benchmark::State& state, TextureFormat from, TextureFormat to, ImageReference::BlitMode mode, int destSize)
{
    Image source(kSize, kSize, from);
    FillNoise(source.GetImageData(), size_t(source.GetRowBytes()) * kSize);
    Image dest(destSize, destSize, to);
    for (auto _ : state)
    {
        dest.BlitImage(source, mode);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(destSize) * destSize);
}

void BM_RGB24ToARGB32(benchmark::State& s) { Convert(s, kTexFormatRGB24, kTexFormatARGB32, ImageReference::BLIT_COPY, kSize); }
void BM_RGBA32ToARGB32(benchmark::State& s) { Convert(s, kTexFormatRGBA32, kTexFormatARGB32, ImageReference::BLIT_COPY, kSize); }
void BM_ARGB32ToRGBA32(benchmark::State& s) { Convert(s, kTexFormatARGB32, kTexFormatRGBA32, ImageReference::BLIT_COPY, kSize); }
void BM_RGBA32ToRGB565(benchmark::State& s) { Convert(s, kTexFormatRGBA32, kTexFormatRGB565, ImageReference::BLIT_COPY, kSize); }
void BM_BGRA32ToARGB4444(benchmark::State& s) { Convert(s, kTexFormatBGRA32, kTexFormatARGB4444, ImageReference::BLIT_COPY, kSize); }
void BM_RGBA32ToAlpha8(benchmark::State& s) { Convert(s, kTexFormatRGBA32, kTexFormatAlpha8, ImageReference::BLIT_COPY, kSize); }
void BM_RGBA32ToARGBFloat(benchmark::State& s) { Convert(s, kTexFormatRGBA32, kTexFormatARGBFloat, ImageReference::BLIT_COPY, kSize); }
void BM_RGBA32BilinearHalf(benchmark::State& s) { Convert(s, kTexFormatRGBA32, kTexFormatRGBA32, ImageReference::BLIT_BILINEAR_SCALE, kSize / 2); }
void BM_BGRA32BilinearHalf(benchmark::State& s) { Convert(s, kTexFormatBGRA32, kTexFormatBGRA32, ImageReference::BLIT_BILINEAR_SCALE, kSize / 2); }
void BM_RGBA32NearestDouble(benchmark::State& s) { Convert(s, kTexFormatRGBA32, kTexFormatRGBA32, ImageReference::BLIT_SCALE, kSize * 2); }

void Decode(benchmark::State& state, TextureFormat format)
{
    std::vector<uint8_t> blocks(CalculateImageSize(kSize, kSize, format));
    FillNoise(blocks.data(), blocks.size());
    std::vector<uint32_t> dest(size_t(kSize) * kSize);
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(format, kSize, kSize, blocks.data(), kSize, kSize, dest.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSize) * kSize);
}

void BM_DecodeDXT1(benchmark::State& s) { Decode(s, kTexFormatDXT1); }
void BM_DecodeDXT5(benchmark::State& s) { Decode(s, kTexFormatDXT5); }
void BM_DecodeETC2RGBA8(benchmark::State& s) { Decode(s, kTexFormatETC2_RGBA8); }

void Encode(benchmark::State& state, bool alpha)
{
    const int size = 512;
    std::vector<uint8_t> source(size_t(size) * size * 4);
    // A smooth gradient with some noise: closer to real textures than pure noise.
    std::mt19937 random(3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            uint8_t* p = &source[(size_t(y) * size + x) * 4];
            p[0] = uint8_t(x / 2 + random() % 8);
            p[1] = uint8_t(y / 2 + random() % 8);
            p[2] = uint8_t((x + y) / 4);
            p[3] = uint8_t(255 - x / 2);
        }
    std::vector<uint8_t> dest(size_t(size / 4) * (size / 4) * 16);
    for (auto _ : state)
    {
        FastCompressImage(size, size, source.data(), dest.data(), alpha, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(size) * size);
}

void BM_EncodeDXT1(benchmark::State& s) { Encode(s, false); }
void BM_EncodeDXT5(benchmark::State& s) { Encode(s, true); }
} // namespace

BENCHMARK(BM_RGB24ToARGB32);
BENCHMARK(BM_RGBA32ToARGB32);
BENCHMARK(BM_ARGB32ToRGBA32);
BENCHMARK(BM_RGBA32ToRGB565);
BENCHMARK(BM_BGRA32ToARGB4444);
BENCHMARK(BM_RGBA32ToAlpha8);
BENCHMARK(BM_RGBA32ToARGBFloat);
BENCHMARK(BM_RGBA32BilinearHalf);
BENCHMARK(BM_BGRA32BilinearHalf);
BENCHMARK(BM_RGBA32NearestDouble);
BENCHMARK(BM_DecodeDXT1);
BENCHMARK(BM_DecodeDXT5);
BENCHMARK(BM_DecodeETC2RGBA8);
BENCHMARK(BM_EncodeDXT1);
BENCHMARK(BM_EncodeDXT5);

NERIN_BENCHMARK_MAIN()
