// Conversion plus upload of one 1920x1080 frame, in megapixels per second (the "MP/s" counter): the video
// texture's table converter into its buffer and the sub-image upload through the OpenGL device on a
// headless context, waiting for the driver each frame; the converter alone; and libyuv's I420ToARGB
// followed by the same upload, for reference. A 1080p movie at 30 frames per second needs 62.2 MP/s.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <libyuv/convert_argb.h>

#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Movies/MovieTexture.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const int kWidth = 1920;
const int kHeight = 1080;

GfxDeviceGL* GetDevice()
{
    static GfxDeviceGL* device = nullptr;
    static bool tried = false;
    if (tried)
        return device;
    tried = true;
    BaseObjectManager::StaticInitialize();
    EventManager::StaticInitialize();
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_Texture();
    RegisterClass_MovieTexture();
    Object::InitializeAllClasses();
    Object::CallInitializeClass();

    SetGLContextBackend(kGLContextBackendEGL);
    GfxDeviceGL* created = CreateGLGfxDevice();
    if (created == nullptr)
        return nullptr;
    SetGfxDevice(created);
    int antiAlias = 0;
    GraphicsContextHandle target = MakeNewContext(64, 64, 0, false, true, kDepthFormat24, &antiAlias, false);
    if (!target.IsValid())
        return nullptr;
    SetMainGraphicsContext(target);
    ActivateGraphicsContext(target, false, 0);
    device = created;
    return device;
}

// A decoded frame as the codec hands it out: planes of the picture size with a moving pattern.
struct Planes
{
    std::vector<uint8_t> y = std::vector<uint8_t>(size_t(kWidth) * kHeight);
    std::vector<uint8_t> u = std::vector<uint8_t>(size_t(kWidth / 2) * (kHeight / 2));
    std::vector<uint8_t> v = std::vector<uint8_t>(size_t(kWidth / 2) * (kHeight / 2));
    Planes()
    {
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = uint8_t(i * 2654435761u >> 24);
        for (size_t i = 0; i < u.size(); ++i)
        {
            u[i] = uint8_t(i * 40503u >> 8);
            v[i] = uint8_t(i * 2246822519u >> 24);
        }
    }
    YuvFrame Frame() const
    {
        YuvFrame frame;
        frame.y = y.data();
        frame.u = u.data();
        frame.v = v.data();
        frame.width = kWidth;
        frame.height = kHeight;
        frame.yStride = kWidth;
        frame.uvStride = kWidth / 2;
        return frame;
    }
};

void SetMegapixels(benchmark::State& state)
{
    state.counters["MP/s"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}

void Run(benchmark::State& state, bool upload)
{
    if (GetDevice() == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    gGraphicsCaps.npotSupport = kNPOTFull;
    MovieTexture* texture = CreateObjectFromCode<MovieTexture>();
    texture->InitVideoMemory(kWidth, kHeight);
    const Planes planes;
    const YuvFrame frame = planes.Frame();
    for (auto _ : state)
    {
        texture->YuvToRgb(frame);
        if (upload)
        {
            texture->UploadTextureData();
            glFinish();
        }
        benchmark::DoNotOptimize(texture->GetImageBuffer());
    }
    SetMegapixels(state);
    DestroySingleObject(texture);
}

void BM_ConvertAndUpload1080p(benchmark::State& state) { Run(state, true); }
void BM_Convert1080p(benchmark::State& state) { Run(state, false); }

// libyuv's converter into a buffer of the same size (its bytes are B, G, R, A rather than A, R, G, B, which
// costs the same to write and upload), then the same sub-image upload.
void BM_ReferenceConvertAndUpload1080p(benchmark::State& state)
{
    GfxDeviceGL* device = GetDevice();
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const Planes planes;
    std::vector<uint8_t> argb(size_t(kWidth) * kHeight * 4, 255);
    const TextureID id = device->CreateTextureID();
    device->UploadTexture2D(id, kTexDim2D, argb.data(), int(argb.size()), kWidth, kHeight, kTexFormatARGB32, 1, 1, 0,
                            kTexUsageNone, kTexColorSpaceLinear);
    for (auto _ : state)
    {
        libyuv::I420ToARGB(planes.y.data(), kWidth, planes.u.data(), kWidth / 2, planes.v.data(), kWidth / 2,
                           argb.data(), kWidth * 4, kWidth, kHeight);
        device->UploadTextureSubData2D(id, argb.data(), int(argb.size()), 0, 0, 0, kWidth, kHeight, kTexFormatARGB32,
                                       kTexColorSpaceLinear);
        glFinish();
    }
    device->DeleteTexture(id);
    SetMegapixels(state);
}

void BM_ReferenceConvert1080p(benchmark::State& state)
{
    const Planes planes;
    std::vector<uint8_t> argb(size_t(kWidth) * kHeight * 4, 255);
    for (auto _ : state)
    {
        libyuv::I420ToARGB(planes.y.data(), kWidth, planes.u.data(), kWidth / 2, planes.v.data(), kWidth / 2,
                           argb.data(), kWidth * 4, kWidth, kHeight);
        benchmark::DoNotOptimize(argb.data());
    }
    SetMegapixels(state);
}
} // namespace

BENCHMARK(BM_ConvertAndUpload1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceConvertAndUpload1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceConvert1080p)->Unit(benchmark::kMillisecond);
NERIN_BENCHMARK_MAIN()
