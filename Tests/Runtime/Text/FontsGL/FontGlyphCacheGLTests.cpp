// The glyph cache of dynamic fonts on the OpenGL device (headless llvmpipe), its texture read back with
// glGetTexImage and compared with glyphs rendered by calling FreeType directly: where glyphs are
// packed, turned and padded, how the texture grows and where it stops, and what a full texture does to
// the glyphs, the cached layouts and the scripts.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Text/TextModule.h"
#include "Tests/Runtime/Text/FontTestSupport.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kMeshModule, &kTexturesModule, &kTextModule},
                                                                  EngineTestEnvironment::kWithMessageHandlers));

const char* const kFullMessage = "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single "
                                 "texture. Try using less text or a smaller font size.";

int s_RebuildCalls = 0;
void CountRebuild(Font&)
{
    ++s_RebuildCalls;
}

class FontGlyphCacheGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        s_RebuildCalls = 0;
        Font::SetTextureRebuiltFunction(&CountRebuild);
    }
    void TearDown() override
    {
        Font::SetTextureRebuiltFunction(nullptr);
        TextMeshGenerator2::Flush();
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointerNoThreadCheck(*it))
            {
                if (object->IsDerivedFrom(ClassID(GameObject)))
                    DestroyObjectHighLevel(object, true);
                else
                    DestroySingleObject(object);
            }
        GLDeviceTest::TearDown();
    }

    // DejaVu Sans as a dynamic font of own size 16 with its own texture, spacing and padding as given.
    Font* MakeFont(int spacing, int padding)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.push_back(texture->GetInstanceID());
        Font* font = CreateObjectFromCode<Font>();
        m_Objects.push_back(font->GetInstanceID());
        font->SetConvertCase(Font::kDynamicFont);
        const std::vector<char> bytes = ReadFileBytes(kFontFile);
        font->SetFontData(bytes.data(), bytes.size());
        font->SetFontNames({"DejaVu Sans"});
        font->SetFontSize(16);
        font->SetAscent(12.0F);
        font->SetCharacterSpacing(spacing);
        font->SetCharacterPadding(padding);
        font->SetTexture(PPtr<Texture>(texture));
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }

    // The texture's alpha values, row by row from the bottom (texture row 0).
    std::vector<uint8_t> ReadAlpha(Font& font)
    {
        Texture2D* texture = dynamic_pptr_cast<Texture2D*>(font.GetTexture());
        EXPECT_NE(nullptr, texture);
        const int width = font.GetTexWidth(), height = font.GetTexHeight();
        const std::vector<uint8_t> rgba =
            gltest::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, TextureIdMapGL_Query(texture->GetTextureID()), 0, width, height);
        std::vector<uint8_t> alpha(size_t(width) * height);
        for (size_t i = 0; i < alpha.size(); ++i)
            alpha[i] = rgba[i * 4 + 3];
        return alpha;
    }

    static ReferenceGlyph Reference(unsigned c, int size = 16) { return RenderReferenceGlyph(kFontFile, 0, c, size, FreeTypeLoadFlags("no-hinting")); }

    static const Font::CharacterInfo& Last(Font& font) { return font.GetCharacterRects().back(); }

    static std::vector<std::pair<int, int>> Positions(Font& font)
    {
        std::vector<std::pair<int, int>> positions;
        for (const Font::TexturePosition& p : font.GetFreePositions())
            positions.emplace_back(p.x, p.y);
        return positions;
    }

    static UTF16String Text(const char* utf8) { return UTF16String(utf8); }

    static constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::vector<int> m_Objects;
};
} // namespace

TEST_F(FontGlyphCacheGLTest, FirstGlyphAfterAResetSitsAtTheOriginAndLeavesTwoCandidates)
{
    Font* font = MakeFont(1, 0);
    EXPECT_EQ(256, font->GetTexWidth());
    EXPECT_EQ(256, font->GetTexHeight());
    EXPECT_EQ(128, font->GetTileSize()) << "NextPow2(8 x 16)";
    ASSERT_TRUE(font->AddCharacterToTexture('l', 16, 0));
    const ReferenceGlyph glyph = Reference('l');
    ASSERT_LE(glyph.width, glyph.height);

    const std::vector<uint8_t> alpha = ReadAlpha(*font);
    for (unsigned y = 0; y < glyph.height; ++y)
        for (unsigned x = 0; x < glyph.width; ++x)
            ASSERT_EQ(glyph.pixels[y * glyph.width + x], alpha[y * 256 + x]) << x << "," << y;
    // Nothing beyond the glyph.
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(0, alpha[size_t(glyph.height + 1) * 256 + x]) << x;

    const std::vector<std::pair<int, int>> expected = {{int(glyph.width) + 1, 0}, {0, int(glyph.height) + 1}};
    EXPECT_EQ(expected, Positions(*font));
    const Font::CharacterInfo& info = Last(*font);
    EXPECT_EQ(Rectf(0.0F, float(glyph.height) / 256.0F, float(glyph.width) / 256.0F, -float(glyph.height) / 256.0F), info.uv);
    EXPECT_EQ(Rectf(float(glyph.left), float(glyph.top) - 12.0F, float(glyph.width), -float(glyph.height)), info.vert);
    EXPECT_EQ(glyph.advance, info.width);
    EXPECT_FALSE(info.flipped);
    EXPECT_EQ(0, info.size) << "the font's own size is stored as 0";
}

TEST_F(FontGlyphCacheGLTest, AGlyphWiderThanTallIsStoredTurned)
{
    Font* font = MakeFont(1, 0);
    ASSERT_TRUE(font->AddCharacterToTexture('=', 16, 0));
    const ReferenceGlyph glyph = Reference('=');
    ASSERT_GT(glyph.width, glyph.height);
    const unsigned W = glyph.width, H = glyph.height;

    const std::vector<uint8_t> alpha = ReadAlpha(*font);
    // An H x W block: source pixel (x, y) lands at column H - 1 - y, row W - 1 - x.
    for (unsigned y = 0; y < H; ++y)
        for (unsigned x = 0; x < W; ++x)
            ASSERT_EQ(glyph.pixels[y * W + x], alpha[size_t(W - 1 - x) * 256 + (H - 1 - y)]) << x << "," << y;
    const Font::CharacterInfo& info = Last(*font);
    EXPECT_TRUE(info.flipped);
    EXPECT_EQ(float(W), info.vert.width) << "the rectangle keeps the glyph's own orientation";
    EXPECT_EQ(-float(H), info.vert.height);
    EXPECT_EQ(Rectf(0.0F, float(W) / 256.0F, float(H) / 256.0F, -float(W) / 256.0F), info.uv);
    const std::vector<std::pair<int, int>> expected = {{int(H) + 1, 0}, {0, int(W) + 1}};
    EXPECT_EQ(expected, Positions(*font));
}

TEST_F(FontGlyphCacheGLTest, PaddingSurroundsThePixelsAndWidensTheUvBox)
{
    Font* font = MakeFont(1, 2);
    ASSERT_TRUE(font->AddCharacterToTexture('l', 16, 0));
    ASSERT_TRUE(font->AddCharacterToTexture('l', 30, 0));
    const ReferenceGlyph first = Reference('l');
    const ReferenceGlyph second = Reference('l', 30);
    const std::vector<uint8_t> alpha = ReadAlpha(*font);
    // The second glyph goes to the first candidate, right of the first: x = W + 1 + 4.
    const int secondX = int(first.width) + 1 + 4;
    for (unsigned y = 0; y < second.height + 4; ++y)
        for (unsigned x = 0; x < second.width + 4; ++x)
        {
            const bool inside = x >= 2 && y >= 2 && x < second.width + 2 && y < second.height + 2;
            const uint8_t expected = inside ? second.pixels[(y - 2) * second.width + (x - 2)] : 0;
            ASSERT_EQ(expected, alpha[y * 256 + secondX + x]) << x << "," << y;
        }
    const Font::CharacterInfo& info = Last(*font);
    EXPECT_EQ(Rectf(float(secondX) / 256.0F, float(second.height + 4) / 256.0F, float(second.width + 4) / 256.0F,
                    -float(second.height + 4) / 256.0F),
              info.uv);
    EXPECT_EQ(Rectf(float(second.left - 2), float(second.top) - 12.0F + 2.0F, float(second.width + 4), -float(second.height + 4)),
              info.vert);
    EXPECT_EQ(30, info.size);
}

TEST_F(FontGlyphCacheGLTest, TextureGrowsOneSideAtATimeAndFailsPastTheLimit)
{
    Font* font = MakeFont(1, 0);
    const struct
    {
        int width, height, tile;
    } steps[] = {{256, 512, 128}, {512, 512, 128}, {512, 1024, 128}, {1024, 1024, 128}, {1024, 2048, 128},
                 {2048, 2048, 128}, {2048, 4096, 128}, {4096, 4096, 128}};
    for (const auto& step : steps)
    {
        font->GrowTexture(16);
        EXPECT_EQ(step.width, font->GetTexWidth());
        EXPECT_EQ(step.height, font->GetTexHeight());
        EXPECT_EQ(step.tile, font->GetTileSize());
        EXPECT_TRUE(font->ResetCachedTexture()) << step.width << "x" << step.height;
    }
    // A larger size asks for a larger tile.
    font->GrowTexture(100);
    EXPECT_EQ(4096, font->GetTexWidth());
    EXPECT_EQ(8192, font->GetTexHeight());
    EXPECT_EQ(512, font->GetTileSize()) << "NextPow2(4 x 100)";

    ASSERT_GE(gGraphicsCaps.maxTextureSize, 4096);
    LogCapture log;
    EXPECT_FALSE(font->ResetCachedTexture());
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ(kFullMessage, log.Messages()[0]);
    EXPECT_EQ(4096, font->GetTexWidth());
    EXPECT_EQ(4096, font->GetTexHeight());
    EXPECT_TRUE(font->GetCharacterRects().empty());
}

TEST_F(FontGlyphCacheGLTest, AFullTextureKeepsThisFramesGlyphsAndRebuildsTextsOnce)
{
    Font* font = MakeFont(1, 0);
    const TextFormatChanges none;
    // An earlier frame's glyph, then this frame's.
    ASSERT_TRUE(font->CacheFontForText(Text("Q").text, 1, 0, 0, none));
    ++Font::s_FrameCount;
    ASSERT_TRUE(font->CacheFontForText(Text("Z").text, 1, 0, 0, none));
    EXPECT_EQ(0, s_RebuildCalls) << "everything fitted";
    TextMeshGenerator2::Get(Text("cached"), font, 0, 0, 0.0F, 16.0F, 1.0F, false, true, ColorRGBA32(255, 255, 255, 255), 0, 0);
    ASSERT_EQ(1u, TextMeshGenerator2::GetCacheSize());
    EXPECT_EQ(0, s_RebuildCalls);

    // Large glyphs that a 256 x 256 texture cannot hold.
    const UTF16String big = Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    ASSERT_TRUE(font->CacheFontForText(big.text, big.length, 64, 0, none));
    EXPECT_EQ(1, s_RebuildCalls);
    EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize()) << "cached layouts are flushed";
    EXPECT_GT(font->GetTexWidth() * font->GetTexHeight(), 256 * 256);
    for (int i = 0; i < big.length; ++i)
        EXPECT_TRUE(font->HasCharacterInTexture(big.text[i], 64, 0)) << char(big.text[i]);
    EXPECT_TRUE(font->HasCharacterInTexture('Z', 0, 0)) << "stamped in this frame";
    EXPECT_FALSE(font->HasCharacterInTexture('Q', 0, 0)) << "from an earlier frame";

    // The glyphs are where their records say: a large one read back from its rectangle.
    const Font::CharacterInfo* m = nullptr;
    for (const Font::CharacterInfo& info : font->GetCharacterRects())
        if (info.index == 'M' && info.size == 64)
            m = &info;
    ASSERT_NE(nullptr, m);
    const ReferenceGlyph glyph = Reference('M', 64);
    const std::vector<uint8_t> alpha = ReadAlpha(*font);
    const int texWidth = font->GetTexWidth();
    const int x0 = int(std::lround(m->uv.x * texWidth));
    const int y0 = int(std::lround((m->uv.y + m->uv.height) * font->GetTexHeight()));
    const unsigned blockWidth = m->flipped ? glyph.height : glyph.width;
    const unsigned blockHeight = m->flipped ? glyph.width : glyph.height;
    for (unsigned y = 0; y < glyph.height; ++y)
        for (unsigned x = 0; x < glyph.width; ++x)
        {
            const unsigned column = m->flipped ? glyph.height - 1 - y : x;
            const unsigned row = m->flipped ? glyph.width - 1 - x : y;
            ASSERT_LT(column, blockWidth);
            ASSERT_LT(row, blockHeight);
            ASSERT_EQ(glyph.pixels[y * glyph.width + x], alpha[size_t(y0 + row) * texWidth + x0 + column]) << x << "," << y;
        }
}

TEST_F(FontGlyphCacheGLTest, TooManyGlyphsForTheLimitFailWithTheMessage)
{
    Font* font = MakeFont(1, 0);
    gGraphicsCaps.maxTextureSize = 512;
    const TextFormatChanges none;
    const UTF16String big = Text("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    LogCapture log;
    EXPECT_FALSE(font->CacheFontForText(big.text, big.length, 120, 0, none));
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ(kFullMessage, log.Messages()[0]);
    EXPECT_EQ(512, font->GetTexWidth());
    EXPECT_EQ(512, font->GetTexHeight());
    EXPECT_TRUE(font->GetCharacterRects().empty());
    EXPECT_EQ(0, s_RebuildCalls);
}

TEST_F(FontGlyphCacheGLTest, ControlCharactersAreNeverRenderedAndTagsAreSkipped)
{
    Font* font = MakeFont(1, 0);
    const UTF16String text = Text("\n\t\rA<b>B</b>");
    TextFormatChanges changes;
    GetFormatString(text, changes);
    ASSERT_EQ(2u, changes.size());
    ASSERT_TRUE(font->CacheFontForText(text.text, text.length, 0, 0, changes));
    std::vector<std::pair<uint32_t, uint32_t>> glyphs;
    for (const Font::CharacterInfo& info : font->GetCharacterRects())
        glyphs.emplace_back(info.index, info.style);
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{'A', 0}, {'B', kStyleFlagBold}};
    EXPECT_EQ(expected, glyphs);
}

TEST_F(FontGlyphCacheGLTest, AResetRebuildsTextMeshesWhoseGlyphsComeBack)
{
    Font* font = MakeFont(1, 0);
    // A text mesh drawn in an earlier frame (its mesh renderer left out).
    Nerin::GameObject* go = CreateGameObject("Text", "Transform", nullptr);
    m_Objects.push_back(go->GetInstanceID());
    std::string error;
    TextMesh* textMesh = static_cast<TextMesh*>(AddComponentUnchecked(*go, ClassID(TextMesh), nullptr, &error));
    ASSERT_NE(nullptr, textMesh) << error;
    textMesh->SetFont(font);
    textMesh->SetText("hey");
    textMesh->ApplyToMesh();
    ASSERT_TRUE(font->HasCharacterInTexture('y', 0, 0));
    ++Font::s_FrameCount;
    TextMeshGenerator2::Flush();

    const TextFormatChanges none;
    const UTF16String big = Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    ASSERT_TRUE(font->CacheFontForText(big.text, big.length, 64, 0, none));
    EXPECT_EQ(1, s_RebuildCalls) << "once, however many texts were prepared again";
    // The reset dropped the earlier frame's glyphs; rebuilding the text mesh brought its own back.
    EXPECT_TRUE(font->HasCharacterInTexture('h', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('y', 0, 0));
    EXPECT_EQ(1u, TextMeshGenerator2::GetCacheSize()) << "the text mesh's layout, made again";
}
