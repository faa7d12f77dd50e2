// Per-draw costs of runtime shaders: property lookups, applying a pass and the pass values hash.

#include <benchmark/benchmark.h>

#include <string>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/ParserShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
// A device that only swallows calls, so the pass itself is measured.
class QuietDevice : public RecordingGfxDevice
{
public:
    TextureCombinersHandle CreateTextureCombiners(int, const Tintcraft::TextureBinding*, const Tintcraft::PropertySheet*, bool, bool) override
    {
        return TextureCombinersHandle(1);
    }
    void SetTextureCombiners(TextureCombinersHandle, const Tintcraft::PropertySheet*) override {}
    void SetShadersThreadable(Tintcraft::SubProgram**, const uint8_t* const*) override {}
    void SetFFLighting(bool, bool, ColorMaterialMode) override {}
    void SetColor(const float*) override {}
    void DisableFog() override {}
};

struct World
{
    QuietDevice device;
    Tintcraft::PropertySheet sheet;
    Tintcraft::IntShader* shader = nullptr;
    World()
    {
        SetGfxDevice(&device);
        Tintcraft::InitTintcraft();
        for (int i = 0; i < 32; ++i)
            sheet.SetFloat(Tintcraft::FastPropertyName(("_F" + std::to_string(i)).c_str()), float(i));
        const std::string text = "Shader \"B\" { SubShader { Pass { Color [_Tint] AlphaTest Greater [_F3] SetTexture [_MainTex] { combine texture } } } }";
        ShaderErrors errors;
        Tintcraft::ParserShader* tree = nullptr;
        shader = Tintcraft::ParseShader(text.c_str(), text.size(), nullptr, &tree, errors, kGfxRendererOpenGL);
        delete tree;
        if (shader != nullptr)
            shader->PostLoad();
    }
};

World& GetWorld()
{
    static World* s_World = new World();
    return *s_World;
}

void BM_FloatLookupInSheet(benchmark::State& state)
{
    World& world = GetWorld();
    const Tintcraft::FastPropertyName name("_F17");
    for (auto _ : state)
        benchmark::DoNotOptimize(Tintcraft::shaderprops::GetFloat(&world.sheet, name));
}
BENCHMARK(BM_FloatLookupInSheet);

void BM_FloatLookupFallsToDefault(benchmark::State& state)
{
    World& world = GetWorld();
    const Tintcraft::FastPropertyName name("_Missing");
    for (auto _ : state)
        benchmark::DoNotOptimize(Tintcraft::shaderprops::GetFloat(&world.sheet, name));
}
BENCHMARK(BM_FloatLookupFallsToDefault);

void BM_ApplyFixedFunctionPass(benchmark::State& state)
{
    World& world = GetWorld();
    if (world.shader == nullptr)
    {
        state.SkipWithError("shader did not build");
        return;
    }
    Tintcraft::Pass* pass = world.shader->GetSubShader(0).GetPass(0);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pass->ApplyPass(&world.sheet));
        world.device.ClearCalls();
    }
}
BENCHMARK(BM_ApplyFixedFunctionPass);

void BM_PassValuesHash(benchmark::State& state)
{
    World& world = GetWorld();
    if (world.shader == nullptr)
    {
        state.SkipWithError("shader did not build");
        return;
    }
    Tintcraft::Pass* pass = world.shader->GetSubShader(0).GetPass(0);
    const ShaderKeywordSet keywords;
    for (auto _ : state)
        benchmark::DoNotOptimize(pass->ComputePassValuesHash(keywords, &world.sheet));
}
BENCHMARK(BM_PassValuesHash);
}  // namespace

NERIN_BENCHMARK_MAIN()
