// Cost of the dynamic-font glyph cache: CacheFontForText of 1,000 glyphs the texture does not hold yet
// (items are glyphs), beside FreeType's own load-and-render loop over the same glyphs with the same
// flags. Without a graphics device, so the cache's cost is rendering, copying and packing.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"

namespace
{
const char* const kBenchmarkFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kGlyphCount = 1000;
const int kGlyphSize = 16;

std::vector<char> BenchmarkFontBytes()
{
    std::ifstream input(kBenchmarkFontFile, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

// The first 1,000 characters from "!" on that the face has.
const std::vector<UTF16>& BenchmarkCharacters()
{
    static std::vector<UTF16> s_Characters;
    if (!s_Characters.empty())
        return s_Characters;
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Face(library, kBenchmarkFontFile, 0, &face);
    for (unsigned c = 33; face != nullptr && c < 0xFFFF && s_Characters.size() < size_t(kGlyphCount); ++c)
        if (FT_Get_Char_Index(face, c) != 0)
            s_Characters.push_back(UTF16(c));
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return s_Characters;
}

// A dynamic font whose texture already has room for all of them, so no pass is repeated.
Font& BenchmarkDynamicFont()
{
    static Font* s_Font = nullptr;
    if (s_Font != nullptr)
        return *s_Font;
    static EngineTestEnvironment s_Engine({&kMeshModule, &kTexturesModule, &kTextModule});
    s_Engine.SetUp();
    gGraphicsCaps.maxTextureSize = 4096;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    s_Font = CreateObjectFromCode<Font>();
    s_Font->SetConvertCase(Font::kDynamicFont);
    const std::vector<char> bytes = BenchmarkFontBytes();
    s_Font->SetFontData(bytes.data(), bytes.size());
    s_Font->SetFontNames({"DejaVu Sans"});
    s_Font->SetFontSize(kGlyphSize);
    s_Font->SetTexture(PPtr<Texture>(texture));
    s_Font->AwakeFromLoad(kDidLoadFromDisk);
    for (int i = 0; i < 4; ++i)
        s_Font->GrowTexture(kGlyphSize);
    s_Font->ResetCachedTexture();
    return *s_Font;
}

void BM_CacheFontForTextNewGlyphs(benchmark::State& state)
{
    Font& font = BenchmarkDynamicFont();
    const std::vector<UTF16>& characters = BenchmarkCharacters();
    const TextFormatChanges none;
    for (auto _ : state)
    {
        state.PauseTiming();
        font.ResetCachedTexture();
        state.ResumeTiming();
        benchmark::DoNotOptimize(font.CacheFontForText(characters.data(), int(characters.size()), 0, 0, none));
    }
    if (font.GetCharacterRects().size() != characters.size())
        state.SkipWithError("not every glyph was cached");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(characters.size()));
}
BENCHMARK(BM_CacheFontForTextNewGlyphs)->Unit(benchmark::kMillisecond);

void BM_FreeTypeLoadAndRender(benchmark::State& state)
{
    const std::vector<UTF16>& characters = BenchmarkCharacters();
    const std::vector<char> bytes = BenchmarkFontBytes();
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face);
    FT_Set_Char_Size(face, 0, kGlyphSize * 64, 72, 72);
    for (auto _ : state)
        for (UTF16 c : characters)
        {
            FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(characters.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeLoadAndRender)->Unit(benchmark::kMillisecond);
} // namespace

NERIN_BENCHMARK_MAIN()
