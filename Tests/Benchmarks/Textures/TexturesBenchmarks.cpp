// Costs on the texture load path: uploading a texture that needs device-sized copies, reading a
// stored texture, and smoothing the edges of a cube map; and the scripts' whole-level pixel reads and
// writes of a 2048² ARGB32 texture against a plain copy of the same bytes. Items are texels.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
void SetUpTextures()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    BaseObjectManager::StaticInitialize();
    EventManager::StaticInitialize();
    RegisterClass_EditorExtension();
    RegisterClass_NamedObject();
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_Cubemap();
    Object::InitializeAllClasses();
    Object::CallInitializeClass();
    SetGfxDevice(new RecordingGfxDevice());
}

// A 1000x600 mip-mapped texture on a device without non-power-of-two sizes: scaled and padded copies.
void BM_UploadWithDeviceCopies(benchmark::State& state)
{
    SetUpTextures();
    gGraphicsCaps.npotSupport = kNPOTNone;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(1000, 600, kTexFormatRGBA32, Texture2D::kInitMipMaps, 1);
    for (auto _ : state)
    {
        texture->UploadTexture(false);
        static_cast<RecordingGfxDevice&>(GetGfxDevice()).ClearCalls();
    }
    state.SetItemsProcessed(state.iterations() * 1000 * 600);
    DestroySingleObject(texture);
}
BENCHMARK(BM_UploadWithDeviceCopies)->Unit(benchmark::kMillisecond);

void BM_ReadStoredTexture(benchmark::State& state)
{
    SetUpTextures();
    Texture2D* source = CreateObjectFromCode<Texture2D>();
    source->InitTexture(1024, 1024, kTexFormatRGBA32, Texture2D::kInitMipMaps, 1);
    SerializationByteArray bytes;
    WriteObjectToVector(*source, bytes);
    Texture2D* target = CreateObjectFromCode<Texture2D>();
    for (auto _ : state)
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader;
        reader.Init(kNoTransferInstructionFlags).InitRead(cacher, 0, bytes.size());
        target->VirtualRedirectTransfer(reader);
        reader.GetCachedReader().End();
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
    DestroySingleObject(target);
    DestroySingleObject(source);
}
BENCHMARK(BM_ReadStoredTexture)->Unit(benchmark::kMillisecond);

void BM_FixupCubeEdges(benchmark::State& state)
{
    const int n = 256;
    std::vector<float> data[6];
    CImageSurface faces[6];
    for (int f = 0; f < 6; ++f)
    {
        data[f].assign(size_t(n) * n * 4, 0.5F);
        faces[f] = CImageSurface{n, n, 4, data[f].data()};
    }
    for (auto _ : state)
    {
        FixupCubeEdges(faces, kCubeEdgeFixupAverageHermite, 16);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 12 * n * 16);
}
BENCHMARK(BM_FixupCubeEdges);
const int kPixelSide = 2048;

Texture2D* MakePixelTexture()
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(kPixelSide, kPixelSide, kTexFormatARGB32, 0, 1);
    std::memset(texture->GetRawImageData(), 0x5A, size_t(kPixelSide) * kPixelSide * 4);
    return texture;
}

void BM_GetPixels32(benchmark::State& state)
{
    SetUpTextures();
    Texture2D* texture = MakePixelTexture();
    std::vector<ColorRGBA32> colors(size_t(kPixelSide) * kPixelSide);
    for (auto _ : state)
    {
        texture->GetPixels32(0, colors.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixelSide * kPixelSide);
    DestroySingleObject(texture);
}
BENCHMARK(BM_GetPixels32)->Unit(benchmark::kMillisecond);

void BM_SetPixels32(benchmark::State& state)
{
    SetUpTextures();
    Texture2D* texture = MakePixelTexture();
    const std::vector<ColorRGBA32> colors(size_t(kPixelSide) * kPixelSide, ColorRGBA32(1, 2, 3, 4));
    for (auto _ : state)
    {
        texture->SetPixels32(0, colors.data(), int(colors.size()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixelSide * kPixelSide);
    DestroySingleObject(texture);
}
BENCHMARK(BM_SetPixels32)->Unit(benchmark::kMillisecond);

// The floor both are measured against: the level's bytes copied as they are.
void BM_PixelLevelMemcpy(benchmark::State& state)
{
    const size_t bytes = size_t(kPixelSide) * kPixelSide * 4;
    std::vector<uint8_t> source(bytes, 0x5A), destination(bytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixelSide * kPixelSide);
}
BENCHMARK(BM_PixelLevelMemcpy)->Unit(benchmark::kMillisecond);
} // namespace

NERIN_BENCHMARK_MAIN()
