// Costs of the text layout cache: a lookup on a warm cache of 1,000 layouts (ns per call) beside hashing
// the same text alone, and a layout made from nothing (items are characters).

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Text/UTF16String.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const ColorRGBA32 kWhite(255, 255, 255, 255);

// A texture font whose printable characters all advance 10 pixels (the space 4).
Font& BenchmarkFont()
{
    static Font* s_Font = nullptr;
    if (s_Font != nullptr)
        return *s_Font;
    static EngineTestEnvironment s_Engine({&kMeshModule, &kTexturesModule, &kTextModule});
    s_Engine.SetUp();
    s_Font = CreateObjectFromCode<Font>();
    s_Font->SetFontSize(16);
    s_Font->SetLineSpacing(16.0F);
    Font::CharacterInfos glyphs;
    for (unsigned c = 32; c <= 126; ++c)
    {
        Font::CharacterInfo glyph;
        glyph.index = c;
        glyph.uv = Rectf(0.25F, 0.5F, 0.125F, 0.25F);
        glyph.vert = Rectf(1.0F, 8.0F, 8.0F, -10.0F);
        glyph.width = c == ' ' ? 4.0F : 10.0F;
        glyphs.push_back(glyph);
    }
    s_Font->SetCharacterRects(glyphs);
    return *s_Font;
}

// The GUI's kind of text: short labels that differ near their end.
std::vector<UTF16String> Labels(int count)
{
    std::vector<UTF16String> labels;
    labels.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        labels.emplace_back(("Score of player number " + std::to_string(i)).c_str());
    return labels;
}

TextMeshGenerator2& Measure(const UTF16String& text, Font& font)
{
    return TextMeshGenerator2::Get(text, &font, kDontCare, kAuto, 0.0F, 16.0F, 1.0F, false, true, kWhite);
}

void BM_GetOnAWarmCacheOf1000(benchmark::State& state)
{
    Font& font = BenchmarkFont();
    TextMeshGenerator2::Flush();
    const std::vector<UTF16String> labels = Labels(1000);
    for (const UTF16String& label : labels)
        Measure(label, font);
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&Measure(labels[i], font));
        i = i + 1 == labels.size() ? 0 : i + 1;
    }
    if (TextMeshGenerator2::GetCacheSize() != labels.size())
        state.SkipWithError("the cache made new layouts");
    TextMeshGenerator2::Flush();
}
BENCHMARK(BM_GetOnAWarmCacheOf1000);

// The floor of any lookup keyed by the text: one pass of the standard hash over the same code units.
void BM_HashTheTextAlone(benchmark::State& state)
{
    const std::vector<UTF16String> labels = Labels(1000);
    size_t i = 0;
    for (auto _ : state)
    {
        const UTF16String& label = labels[i];
        benchmark::DoNotOptimize(std::hash<std::u16string_view>()(
            std::u16string_view(reinterpret_cast<const char16_t*>(label.text), size_t(label.length))));
        i = i + 1 == labels.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_HashTheTextAlone);

// A paragraph of 2,000 characters wrapped at 400 pixels, laid out afresh each time.
void BM_ColdLayout(benchmark::State& state)
{
    Font& font = BenchmarkFont();
    std::string paragraph;
    while (paragraph.size() < 2000)
        paragraph += "The quick brown fox jumps over the lazy dog. ";
    paragraph.resize(2000);
    const UTF16String text(paragraph.c_str());
    TextMeshGenerator2::Flush();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&TextMeshGenerator2::Get(text, &font, kUpperLeft, kLeft, 400.0F, 16.0F, 1.0F, false, true, kWhite));
        state.PauseTiming();
        TextMeshGenerator2::Flush();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(text.length));
}
BENCHMARK(BM_ColdLayout)->Unit(benchmark::kMicrosecond);
} // namespace

NERIN_BENCHMARK_MAIN()
