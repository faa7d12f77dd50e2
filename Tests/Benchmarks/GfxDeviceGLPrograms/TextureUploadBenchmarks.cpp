// Upload throughput of 1024x1024 textures through the device (MB/s of source data): RGBA 32 bit with
// its full mip chain, DXT5 uploaded compressed, and DXT5 on a device without S3TC (decompressed on
// the CPU first). Each iteration re-uploads into the same texture and waits for the driver.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Images/Image.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kSize = 1024;

GfxDeviceGL* GetDevice()
{
    static GfxDeviceGL* device = nullptr;
    if (device != nullptr)
        return device;
    SetGLContextBackend(kGLContextBackendEGL);
    device = CreateGLGfxDevice();
    if (device == nullptr)
        return nullptr;
    SetGfxDevice(device);
    int antiAlias = 0;
    GraphicsContextHandle target = MakeNewContext(64, 64, 0, false, true, kDepthFormat24, &antiAlias, false);
    if (!target.IsValid())
        return nullptr;
    SetMainGraphicsContext(target);
    ActivateGraphicsContext(target, false, 0);
    return device;
}

int MipCount(int size)
{
    int count = 1;
    while (size > 1)
    {
        size /= 2;
        ++count;
    }
    return count;
}

void Upload(benchmark::State& state, TextureFormat format, bool s3tc)
{
    GfxDeviceGL* device = GetDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const int mips = MipCount(kSize);
    std::vector<uint8_t> data(size_t(CalculateImageMipMapSize(kSize, kSize, format)));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 2654435761u >> 24);
    const bool savedS3TC = gGraphicsCaps.hasS3TCCompression;
    gGraphicsCaps.hasS3TCCompression = s3tc;
    const TextureID id = device->CreateTextureID();
    for (auto _ : state)
    {
        device->UploadTexture2D(id, kTexDim2D, data.data(), int(data.size()), kSize, kSize, format, mips, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
        glFinish();
    }
    device->DeleteTexture(id);
    gGraphicsCaps.hasS3TCCompression = savedS3TC;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_UploadRGBA32(benchmark::State& state) { Upload(state, kTexFormatRGBA32, true); }
void BM_UploadDXT5(benchmark::State& state) { Upload(state, kTexFormatDXT5, true); }
void BM_UploadDXT5Decompressed(benchmark::State& state) { Upload(state, kTexFormatDXT5, false); }
}

BENCHMARK(BM_UploadRGBA32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadDXT5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadDXT5Decompressed)->Unit(benchmark::kMillisecond);
NERIN_BENCHMARK_MAIN()
