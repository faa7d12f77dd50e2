// Procedural textures of 512 x 512 from gradient noise, levels and a normal map, with their whole mip
// chain, raw (RGBA32) or compressed (DXT5): the kit rendering one output on one processor (and on all of
// them); the same
// output made by the player's path (a material rebuilt and waited for: linked once, rendered on the
// generator thread, uploaded by the main thread) on the OpenGL device (llvmpipe); and one frame's 40
// uploads of such outputs.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/ProceduralKit/PackageData.h"
#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralMaterialsModule.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/ThreadedSubstanceSystem.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const uint32_t kBenchNormalUID = 11;

const uint32_t kBenchGammaUID = 3;

// Noise, levels (their gamma an input) and the normal of that height at 512 x 512; the normal output
// needs all three nodes.
std::vector<uint8_t> BenchPackage()
{
    pkit::Package package;
    package.graph.width.value = 9;
    package.graph.height.value = 9;
    pkit::InputDef gamma;
    gamma.uid = kBenchGammaUID;
    gamma.type = kPkitInputFloat;
    gamma.identifier = "gamma";
    const float initial = 1.2F;
    std::memcpy(&gamma.value[0], &initial, 4);
    package.inputs.push_back(gamma);
    auto constant = [](float value) {
        pkit::Param param;
        param.value = value;
        return param;
    };
    pkit::Node noise, levels, normal;
    noise.op = kPackageOpNoise;
    noise.params = {constant(17), constant(8), constant(6)};
    levels.op = kPackageOpLevels;
    levels.sources = {0};
    pkit::Param bound;
    bound.input = 0;
    levels.params = {constant(0.2F), constant(0.8F), bound, constant(0), constant(1)};
    normal.op = kPackageOpNormal;
    normal.sources = {1};
    normal.params = {constant(6)};
    package.graph.nodes = {noise, levels, normal};
    pkit::OutputDef output;
    output.uid = kBenchNormalUID;
    output.node = 2;
    output.usage = 2;
    output.identifier = "normal";
    package.outputs.push_back(output);
    return pkit::WritePackage(package);
}

// Links the package with one made output of the format (RGBA8 or DXT5) showing the normal as it is.
std::vector<uint8_t> BenchLink(unsigned pixelFormat, uint32_t& outputUID)
{
    const std::vector<uint8_t> package = BenchPackage();
    PkitLinkerContext* context = nullptr;
    PkitLinkerHandle* linker = nullptr;
    std::vector<uint8_t> linked;
    pkitLinkerContextInit(&context, kPkitLinkerApiVersion, kPkitEngineId);
    pkitLinkerHandleInit(&linker, context);
    PkitChannelShuffle shuffle{};
    for (uint32_t c = 0; c < 4; ++c)
        shuffle.channels[c] = PkitShuffleChannel{kBenchNormalUID, c, 0.0F, 1.0F};
    const void* data = nullptr;
    size_t size = 0;
    if (pkitLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()) == kPkitOk &&
        pkitLinkerHandleCreateOutput(linker, &outputUID, pixelFormat, 0, 2, &shuffle) == kPkitOk &&
        pkitLinkerHandleSelectOutputs(linker, kPkitSelectOutput, kBenchNormalUID) == kPkitOk && pkitLinkerHandleLink(linker, &data, &size) == kPkitOk)
        linked.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    pkitLinkerHandleRelease(linker);
    pkitLinkerContextRelease(context);
    return linked;
}

void BenchCompleted(PkitHandle* handle, unsigned index, size_t)
{
    PkitOutputDesc description;
    PkitTexture texture;
    if (pkitHandleGetOutputDesc(handle, index, &description) == kPkitOk &&
        pkitHandleGetOutputs(handle, kPkitGetOutputsByUID, &description.uid, 1, &texture) == kPkitOk)
        std::free(texture.buffer);
}

// The kit alone: one output rendered with its chain on one processor (or on every one), the buffer
// handed over and freed.
void BM_KitRendersOneOutput(benchmark::State& state)
{
    const unsigned format = state.range(0) == 0 ? kPkitFormatRGBA8 : kPkitFormatDXT5;
    uint32_t uid = 0;
    const std::vector<uint8_t> linked = BenchLink(format, uid);
    PkitContext* context = nullptr;
    pkitContextInitImpl(&context, nullptr, kPkitEngineApiVersion, 0);
    pkitContextSetCallback(context, kPkitCallbackOutputCompleted, reinterpret_cast<void*>(&BenchCompleted));
    PkitHardResources resources{};
    for (int i = 0; i < 32; ++i)
        resources.processorUsage[i] = i == 0 || state.range(1) == 0 ? 9 : 1;
    PkitHandle* handle = nullptr;
    if (linked.empty() || pkitHandleInit(&handle, context, linked.data(), linked.size(), &resources) != kPkitOk)
    {
        state.SkipWithError("the package did not link");
        pkitContextRelease(context);
        return;
    }
    for (auto _ : state)
    {
        pkitHandlePushOutputs(handle, kPkitPushOutputsRender, &uid, 1, 0);
        pkitHandleStart(handle, 0);
    }
    state.SetItemsProcessed(state.iterations());
    pkitHandleRelease(handle);
    pkitContextRelease(context);
}
BENCHMARK(BM_KitRendersOneOutput)->ArgNames({"dxt5", "oneProcessor"})->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

struct BenchWorld
{
    ThreadedSubstanceSystem* system = nullptr;
};

BenchWorld* GetBenchWorld()
{
    static BenchWorld* s_World = nullptr;
    static bool s_Tried = false;
    if (s_Tried)
        return s_World;
    s_Tried = true;
    static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule, &kProceduralMaterialsModule};
    SetEngineModules(kModules);
    StartObjectModel(kObjectModelWithMessageHandlers);
    SetGLContextBackend(kGLContextBackendEGL);
    GfxDeviceGL* device = CreateGLGfxDevice();
    if (device == nullptr)
        return nullptr;
    SetGfxDevice(device);
    int antiAlias = 0;
    GraphicsContextHandle context = MakeNewContext(64, 64, 0, false, true, kDepthFormat24, &antiAlias, false);
    if (!context.IsValid())
        return nullptr;
    SetMainGraphicsContext(context);
    ActivateGraphicsContext(context, false, 0);
    Tintcraft::InitTintcraft();
    s_World = new BenchWorld();
    if (GetSubstanceSystemPtr() == nullptr)
        SubstanceArchive::PostInitializeClass();
    s_World->system = dynamic_cast<ThreadedSubstanceSystem*>(GetSubstanceSystemPtr());
    return s_World;
}

template <class T> T* BenchProduce()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault));
    object->Reset();
    return object;
}

ProceduralTexture* BenchTexture(bool raw)
{
    ProceduralTexture* texture = BenchProduce<ProceduralTexture>();
    texture->SetFormat(raw ? 1 : 0);
    texture->SetSubstanceTextureUID64((uint64_t(kBenchNormalUID) << 32) | kBenchNormalUID);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    return texture;
}

// The player's path: the material of the package with its one output, its gamma set as a script sets
// it, rebuilt and waited for.
void BM_MaterialRebuiltAndUploaded(benchmark::State& state)
{
    BenchWorld* world = GetBenchWorld();
    if (world == nullptr || world->system == nullptr)
    {
        state.SkipWithError("no OpenGL context or no procedural system");
        return;
    }
    const bool raw = state.range(0) == 0;
    SubstanceArchive* package = BenchProduce<SubstanceArchive>();
    const std::vector<uint8_t> bytes = BenchPackage();
    package->GetPackageData().assign(bytes.data(), bytes.data() + bytes.size());
    ProceduralMaterial* material = BenchProduce<ProceduralMaterial>();
    material->SetSubstanceFlags(0);
    material->SetLoadingBehavior(ProceduralMaterial::kLoadingGenerate);
    material->SetSubstancePackage(package);
    material->SetSize(9, 9);
    SubstanceInput gamma;
    gamma.name = "gamma";
    gamma.type = 1;
    gamma.internalType = int32_t(kPkitInputFloat);
    gamma.internalIdentifier = kBenchGammaUID;
    gamma.value.scalar[0] = 1.2F;
    gamma.alteredTexturesUID = {kBenchNormalUID};
    material->GetSubstanceInputs().push_back(gamma);
    ProceduralTexture* texture = BenchTexture(raw);
    texture->SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial>(material->GetInstanceID()));
    material->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(texture->GetInstanceID()));
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    world->system->WaitFinished(material);
    if (material->GetSubstanceHandle() == nullptr)
        state.SkipWithError("the material did not link");
    float value = 1.0F;
    for (auto _ : state)
    {
        value = value == 1.0F ? 1.4F : 1.0F;
        material->SetSubstanceFloat("gamma", value);
        material->RebuildTextures();
        world->system->WaitFinished(material);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
    DestroySingleObject(material);
    DestroySingleObject(texture);
    DestroySingleObject(package);
}
BENCHMARK(BM_MaterialRebuiltAndUploaded)->ArgName("dxt5")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame's uploads: 40 finished outputs of the same shape, each updating its device texture in place.
// llvmpipe reports 64 MB of video memory, in which forty raw chains (55 MB) do not fit beside the
// context's own surfaces, and the device would shrink the last ones: the benchmark gives the device
// 1 GB so that every upload is whole.
void BM_FrameOfFortyUploads(benchmark::State& state)
{
    BenchWorld* world = GetBenchWorld();
    if (world == nullptr)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const float reported = gGraphicsCaps.videoMemoryMB;
    gGraphicsCaps.videoMemoryMB = 1024.0F;
    const bool raw = state.range(0) == 0;
    const TextureFormat format = raw ? kTexFormatRGBA32 : kTexFormatDXT5;
    const int mipCount = CalculateMipMapCount3D(512, 512, 1);
    std::vector<uint8_t> pixels(size_t(CalculateMipMapOffset(512, 512, format, mipCount)));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 13);
    std::vector<ProceduralTexture*> textures;
    for (int i = 0; i < ThreadedSubstanceSystem::s_maximumSubstancePerFrame; ++i)
        textures.push_back(BenchTexture(raw));
    SubstanceTexture_ result{};
    result.buffer = pixels.data();
    result.level0Width = 512;
    result.level0Height = 512;
    result.pixelFormat = raw ? kPkitFormatRGBA8 : kPkitFormatDXT5;
    result.mipmapCount = uint8_t(mipCount);
    for (ProceduralTexture* texture : textures)
        texture->UploadSubstanceTexture(result);
    glFinish();
    for (auto _ : state)
    {
        for (ProceduralTexture* texture : textures)
            texture->UploadSubstanceTexture(result);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(textures.size()));
    for (ProceduralTexture* texture : textures)
        DestroySingleObject(texture);
    gGraphicsCaps.videoMemoryMB = reported;
}
BENCHMARK(BM_FrameOfFortyUploads)->ArgName("dxt5")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

NERIN_BENCHMARK_MAIN();
