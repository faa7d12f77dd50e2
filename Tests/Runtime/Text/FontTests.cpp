#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Tests/Runtime/Text/TextTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
std::vector<uint8_t> ScriptFont(const std::string& arguments)
{
    return RunTextScript("font_layout_bytes.py", arguments);
}

// The fixed font of font_layout_bytes.py, field by field.
void ExpectScriptFont(Font& font)
{
    EXPECT_STREQ("Test", font.GetName());
    EXPECT_EQ(32, font.GetAsciiStartOffset());
    EXPECT_EQ(1.25F, font.GetKerning());
    EXPECT_EQ(18.0F, font.GetLineSpacingSetting());
    EXPECT_EQ(1, font.GetCharacterSpacing());
    EXPECT_EQ(2, font.GetCharacterPadding());
    EXPECT_EQ(Font::kUpperCase, font.GetConvertCase());
    EXPECT_EQ(1234, font.GetMaterial().GetInstanceID());
    ASSERT_EQ(2u, font.GetCharacterRects().size());
    const Font::CharacterInfo& first = font.GetCharacterRects()[0];
    EXPECT_EQ(33u, first.index);
    EXPECT_EQ(Rectf(0.5F, 0.25F, 0.125F, 0.0625F), first.uv);
    EXPECT_EQ(Rectf(1.0F, -2.0F, 8.0F, -10.0F), first.vert);
    EXPECT_EQ(9.5F, first.width);
    EXPECT_TRUE(first.flipped);
    EXPECT_EQ(300u, font.GetCharacterRects()[1].index);
    EXPECT_FALSE(font.GetCharacterRects()[1].flipped);
    EXPECT_EQ(5678, font.GetTexture().GetInstanceID());
    ASSERT_EQ(2u, font.GetKerningValues().size());
    const auto& kerning = *font.GetKerningValues().begin();
    EXPECT_EQ(0x00E9, kerning.first.first);
    EXPECT_EQ('a', kerning.first.second);
    EXPECT_EQ(0.5F, kerning.second);
    EXPECT_EQ(0.05F, font.GetPixelScale());
    EXPECT_EQ((std::vector<char>{0, 1, 2, 3, 4}), std::vector<char>(font.GetFontData().begin(), font.GetFontData().end()));
    EXPECT_EQ(12, font.GetFontSize());
    EXPECT_EQ(10.5F, font.GetAscent());
    EXPECT_EQ(3u, font.GetDefaultStyle());
    EXPECT_EQ((std::vector<std::string>{"Sans", "Serif Bold"}), font.GetFontNames());
    ASSERT_EQ(2u, font.GetFallbackFonts().size());
    EXPECT_EQ(44, font.GetFallbackFonts()[1].GetInstanceID());
    EXPECT_EQ(2, font.GetFontRenderingMode());
}

// The version-3 layout of a grid font, as an older build described it.
struct StoredGridFont
{
    std::string name;
    int32_t asciiStartOffset = 0;
    float kerning = 0.0F;
    float lineSpacing = 0.0F;
    int32_t characterSpacing = 0;
    int32_t characterPadding = 0;
    int32_t convertCase = 0;
    PPtr<Nerin::Material> material;
    std::vector<Font::CharacterInfo> rects;
    PPtr<Texture> texture;
    FontKerningTable kerningValues;
    float pixelScale = 0.0F;
    bool gridFont = false;
    int32_t countX = 0;
    int32_t countY = 0;
    std::vector<std::pair<int32_t, float>> perCharacterKerning;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(kerning, "m_Kerning");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(characterSpacing, "m_CharacterSpacing");
        transfer.Transfer(characterPadding, "m_CharacterPadding");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(material, "m_DefaultMaterial");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(kerningValues, "m_KerningValues");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Transfer(gridFont, "m_GridFont");
        transfer.Align();
        transfer.Transfer(countX, "m_FontCountX");
        transfer.Transfer(countY, "m_FontCountY");
        transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    }
};

bool SafeRead(Object& object, const TypeTree& stored, const std::vector<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(stored, 0, bytes.size(), kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    const bool outOfBounds = cache.IsOutOfBounds();
    cache.End();
    return !outOfBounds;
}

Font::CharacterInfo Glyph(uint32_t index, float width, int size = 0, unsigned style = 0)
{
    Font::CharacterInfo glyph;
    glyph.index = index;
    glyph.width = width;
    glyph.size = size;
    glyph.style = style;
    glyph.vert = Rectf(0.0F, 0.0F, width, -width);
    return glyph;
}
} // namespace

TEST(FontStorage, ReadsAndWritesTheIndependentlyWrittenBytesInBothByteOrders)
{
    const std::vector<uint8_t> little = ScriptFont("v4 le");
    const std::vector<uint8_t> big = ScriptFont("v4 be");
    ASSERT_EQ(little.size(), big.size());
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        TextObjects objects;
        Font* font = objects.Track(CreateObjectFromCode<Font>());
        ASSERT_TRUE(ReadAllObjectBytes(*font, bigEndian ? big : little, bigEndian));
        ExpectScriptFont(*font);
        EXPECT_EQ(little, WriteFontBytes(*font, false));
        EXPECT_EQ(big, WriteFontBytes(*font, true));
    }
}

TEST(FontStorage, StoredSizeIsTruncatedTowardZero)
{
    const struct
    {
        const char* stored;
        int size;
    } cases[] = {{"12.7", 12}, {"-3.9", -3}, {"0.99", 0}, {"nan", 0}, {"1e20", std::numeric_limits<int>::max()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        TextObjects objects;
        Font* font = objects.Track(CreateObjectFromCode<Font>());
        ASSERT_TRUE(ReadAllObjectBytes(*font, ScriptFont(std::string("v4 le ") + c.stored), false));
        EXPECT_EQ(c.size, font->GetFontSize());
    }
}

TEST(FontStorage, DynamicFontsNeitherWriteNorKeepGlyphs)
{
    TextObjects objects;
    Font* font = objects.Track(CreateObjectFromCode<Font>());
    ASSERT_TRUE(ReadAllObjectBytes(*font, ScriptFont("v4 le 12 dynamic"), false));
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_TRUE(font->GetCharacterRects().empty());

    // Glyphs made at run time are not written either.
    font->SetCharacterRects({Glyph(33, 5.0F)});
    EXPECT_EQ(ScriptFont("v4 le 12 dynamic-empty"), WriteFontBytes(*font, false));
    EXPECT_EQ(ScriptFont("v4 be 12 dynamic-empty"), WriteFontBytes(*font, true));
}

TEST(FontStorage, VersionThreeGridFontBecomesOneGlyphPerCell)
{
    TextObjects objects;
    Texture2D* texture = objects.Track(CreateObjectFromCode<Texture2D>());
    ASSERT_TRUE(texture->InitTexture(128, 64, kTexFormatAlpha8, 0, 1, 0));
    StoredGridFont layout;
    TypeTree stored;
    ProxyTransfer proxy(stored, kNoTransferInstructionFlags, &layout, int(sizeof(layout)));
    SerializeDetail::TransferRootProxy(layout, proxy, "Font");

    Font* font = objects.Track(CreateObjectFromCode<Font>());
    ASSERT_TRUE(SafeRead(*font, stored, ScriptFont("v3grid " + std::to_string(texture->GetInstanceID()))));
    EXPECT_EQ(-4.0F, font->GetPixelScale());
    const Font::CharacterInfos& cells = font->GetCharacterRects();
    ASSERT_EQ(8u, cells.size());
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(uint32_t(i), cells[size_t(i)].index);
        const float column = float(i % 4), row = float(i / 4);
        EXPECT_EQ(Rectf(column * 0.25F, 1.0F - row * 0.5F - 0.5F, 0.25F, 0.5F), cells[size_t(i)].uv);
        EXPECT_EQ(Rectf(0.0F, 0.0F, 1.0F, -1.0F), cells[size_t(i)].vert);
        // The last kerning entry of character 33 (cell 1) wins; cells without one advance by 1.
        EXPECT_EQ(i == 1 ? 0.25F : i == 2 ? 0.75F : 1.0F, cells[size_t(i)].width);
        EXPECT_FALSE(cells[size_t(i)].flipped);
    }

    // Awakening scales the grid by the texture's width: 4 cells over 128 pixels.
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    const float scale = 4.0F / 128.0F;
    EXPECT_EQ(scale, font->GetPixelScale());
    EXPECT_EQ(Rectf(0.0F, 0.0F, 1.0F / scale, -1.0F / scale), font->GetCharacterRects()[1].vert);
    EXPECT_EQ(0.25F / scale, font->GetCharacterRects()[1].width);
    EXPECT_EQ(0.5F / scale, font->GetLineSpacingSetting());
    EXPECT_EQ(0.25F / scale, font->GetCharacterWidth('!'));
}

TEST(FontStorage, DamagedGridCountsAreRefused)
{
    StoredGridFont layout;
    TypeTree stored;
    ProxyTransfer proxy(stored, kNoTransferInstructionFlags, &layout, int(sizeof(layout)));
    SerializeDetail::TransferRootProxy(layout, proxy, "Font");
    std::vector<uint8_t> bytes = ScriptFont("v3grid 0");
    // The data ends with m_FontCountX, m_FontCountY, the kerning count and three 8-byte kerning entries.
    const size_t countX = bytes.size() - 4 * 2 - 3 * 8 - 4;
    for (int32_t damaged : {0, -4, 1 << 20})
    {
        SCOPED_TRACE(damaged);
        std::memcpy(&bytes[countX], &damaged, 4);
        TextObjects objects;
        Font* font = objects.Track(CreateObjectFromCode<Font>());
        LogCapture log;
        ASSERT_TRUE(SafeRead(*font, stored, bytes));
        EXPECT_TRUE(font->GetCharacterRects().empty());
        EXPECT_EQ(1, log.Count("the grid is ignored"));
    }
}

TEST(FontStorage, VersionOneLineSpacingGainsOne)
{
    TextObjects objects;
    Font* source = objects.Track(CreateObjectFromCode<Font>());
    ASSERT_TRUE(ReadAllObjectBytes(*source, ScriptFont("v4 le"), false));
    TypeTree stored;
    GenerateTypeTree(*source, stored, kNoTransferInstructionFlags);
    stored.m_Version = 1;
    Font* font = objects.Track(CreateObjectFromCode<Font>());
    ASSERT_TRUE(SafeRead(*font, stored, ScriptFont("v4 le")));
    EXPECT_EQ(19.0F, font->GetLineSpacingSetting());
}

TEST(FontQueries, CaseConversionWorksOnTheLowByteAsASignedByte)
{
    TextObjects objects;
    Font* font = objects.Track(CreateObjectFromCode<Font>());
    font->SetAsciiStartOffset(32);
    // Glyphs of "A" (33), "a" (65) and of the character 0xE9 (201), each with its own advance.
    font->SetCharacterRects({Glyph('A' - 32, 7.0F), Glyph('a' - 32, 5.0F), Glyph(0xE9 - 32, 9.0F)});
    const struct
    {
        int convertCase;
        unsigned c;
        float width;
    } cases[] = {
        {Font::kNoConversion, 'a', 5.0F},
        {Font::kNoConversion, 0xE9, 9.0F},
        {Font::kUpperCase, 'a', 7.0F},
        {Font::kUpperCase, 'A', 7.0F},
        {Font::kUpperCase, 0x141, 7.0F},  // low byte 0x41
        {Font::kUpperCase, 0xE9, 0.0F},   // -23 - 32: no glyph
        {Font::kLowerCase, 'A', 5.0F},
        {Font::kLowerCase, 0xE9, 0.0F},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.convertCase) + " " + std::to_string(c.c));
        font->SetConvertCase(c.convertCase);
        EXPECT_EQ(c.width, font->GetCharacterWidth(c.c));
        EXPECT_EQ(c.width != 0.0F, font->HasCharacter(c.c));
    }
}

TEST(FontQueries, LineSpacingScalesWithTheAskedSize)
{
    TextObjects objects;
    Font* font = objects.Track(CreateObjectFromCode<Font>());
    font->SetLineSpacing(18.0F);
    const struct
    {
        int fontSize;
        int size;
        float spacing;
    } cases[] = {{16, 32, 36.0F}, {16, 0, 18.0F}, {16, 8, 9.0F}, {0, 32, 18.0F}};
    for (const auto& c : cases)
    {
        font->SetFontSize(c.fontSize);
        EXPECT_EQ(c.spacing, font->GetLineSpacing(c.size)) << c.fontSize << " " << c.size;
    }
}

TEST(FontQueries, LaterTableEntryAndEarlierSortedEntryWin)
{
    TextObjects objects;
    Font* font = objects.Track(CreateObjectFromCode<Font>());
    font->SetCharacterRects({Glyph(40, 1.0F), Glyph(40, 2.0F), Glyph(300, 3.0F), Glyph(300, 4.0F), Glyph(0xFFFFFFFFu, 6.0F)});
    EXPECT_EQ(2.0F, font->GetCharacterWidth(40));
    EXPECT_EQ(3.0F, font->GetCharacterWidth(300));
    // An index of 0xFFFFFFFF stands for the record's position.
    EXPECT_EQ(4u, font->GetCharacterRects()[4].index);
    EXPECT_EQ(6.0F, font->GetCharacterWidth(4));
    EXPECT_EQ(0.0F, font->GetCharacterWidth(41));
}

TEST(FontQueries, KerningPairsMatchBySignedLowBytes)
{
    FontKerningTable table;
    table.insert({{0x00E9, 'a'}, 0.5F});
    table.insert({{'A', 'V'}, -1.5F});
    const struct
    {
        unsigned left, right;
        float value;
        bool found;
    } cases[] = {
        {'A', 'V', -1.5F, true},   {0x141, 'V', -1.5F, true}, {'A', 0x356, -1.5F, true},
        {0xE9, 'a', 0.5F, true},   {0x1E9, 0x161, 0.5F, true}, {'V', 'A', 0.0F, false},
        {'A', 'W', 0.0F, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.right));
        const float* value = table.Find(c.left, c.right);
        ASSERT_EQ(c.found, value != nullptr);
        if (value != nullptr)
        {
            EXPECT_EQ(c.value, *value);
        }
    }
}

TEST(FontQueries, TextureFontsAnswerOnlyTheirOwnSizeAndStyle)
{
    TextObjects objects;
    Font* font = objects.Track(CreateObjectFromCode<Font>());
    font->SetFontSize(16);
    font->SetCharacterRects({Glyph('A', 7.0F), Glyph('A', 9.0F, 14, 0)});
    LogCapture log;
    EXPECT_EQ(7.0F, font->GetCharacterWidth('A', 16, 0));
    EXPECT_EQ(0, log.Count("overrides"));
    // Another size or a style is refused with an error on every call and answered at the font's size.
    EXPECT_EQ(7.0F, font->GetCharacterWidth('A', 14, 0));
    EXPECT_EQ(7.0F, font->GetCharacterWidth('A', 0, kStyleFlagBold));
    EXPECT_EQ(2, log.Count("Font size and style overrides are only supported for dynamic fonts."));
    EXPECT_EQ(std::vector<LogType>({LogType_Error, LogType_Error}), log.Types());
}

TEST(FontQueries, PresenceStampsTheGlyphWithTheFrame)
{
    TextObjects objects;
    Font* font = objects.Track(CreateObjectFromCode<Font>());
    font->SetCharacterRects({Glyph('A', 7.0F), Glyph('B', 0.0F), Glyph(300, 2.0F)});
    Font::s_FrameCount = 41;
    EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture(300, 0, 0));
    // A table glyph without advance counts as absent.
    EXPECT_FALSE(font->HasCharacterInTexture('B', 0, 0));
    EXPECT_FALSE(font->HasCharacterInTexture('C', 0, 0));
    EXPECT_EQ(41u, font->GetCharacterRects()[0].lastUsedInFrame);
    EXPECT_EQ(0u, font->GetCharacterRects()[1].lastUsedInFrame);
    EXPECT_EQ(41u, font->GetCharacterRects()[2].lastUsedInFrame);
    Font::s_FrameCount = 0;
}

TEST(FontQueries, NamesBelongToDynamicFonts)
{
    TextObjects objects;
    Font* font = objects.Track(CreateObjectFromCode<Font>());
    LogCapture log;
    font->SetFontNames({"Sans"});
    EXPECT_EQ(1, log.Count("Font.names can only be set for dynamic fonts."));
    EXPECT_TRUE(font->GetFontNames().empty());

    font->SetConvertCase(Font::kDynamicFont);
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1, log.Count("Font does not contain font names!"));
    EXPECT_EQ(std::vector<std::string>{"Arial"}, font->GetFontNames());
    font->SetFontNames({"Sans", "Serif"});
    EXPECT_EQ((std::vector<std::string>{"Sans", "Serif"}), font->GetFontNames());
    // Dynamic fonts have every character from 32 up.
    EXPECT_TRUE(font->HasCharacter(32));
    EXPECT_FALSE(font->HasCharacter(31));
}

TEST(FontQueries, ADynamicFontWithoutAGlyphTextureSaysOnceThatItDrawsNothing)
{
    TextObjects objects;
    Font* font = objects.Track(CreateObjectFromCode<Font>());
    font->SetName("Bare");
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontNames({"DejaVu Sans"});
    const UTF16 text[] = {'H', 'i'};
    LogCapture log;
    EXPECT_FALSE(font->CacheFontForText(text, 2, 12, 0, TextFormatChanges()));
    EXPECT_FALSE(font->CacheFontForText(text, 2, 20, 0, TextFormatChanges()));
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ("Font 'Bare' is a dynamic font without a glyph texture: its text is not drawn", log.Messages()[0]);
    EXPECT_EQ(0.0F, font->GetCharacterWidth('H', 12, 0));
}

TEST(FontStorage, TypeDescriptionNamesEveryFieldWithItsFlags)
{
    TextObjects objects;
    Font* font = objects.Track(CreateObjectFromCode<Font>());
    TypeTree tree;
    GenerateTypeTree(*font, tree, kNoTransferInstructionFlags);
    EXPECT_EQ("Base", std::string(tree.m_Name.c_str()));
    EXPECT_EQ("Font", std::string(tree.m_Type.c_str()));
    EXPECT_EQ(4, tree.m_Version);
    const struct
    {
        const char* name;
        const char* type;
        uint32_t flags;
    } fields[] = {
        {"m_Name", "string", 0},          {"m_AsciiStartOffset", "SInt32", 0},  {"m_Kerning", "float", 0},
        {"m_LineSpacing", "float", 0},    {"m_CharacterSpacing", "SInt32", 0},  {"m_CharacterPadding", "SInt32", 0},
        {"m_ConvertCase", "SInt32", 0},      {"m_DefaultMaterial", "PPtr<Material>", 0},
        {"m_CharacterRects", "vector", 0}, {"m_Texture", "PPtr<Texture>", 1}, {"m_KerningValues", "map", 1},
        {"m_PixelScale", "float", 1},     {"m_FontData", "vector", 1},       {"m_FontSize", "float", 1},
        {"m_Ascent", "float", 1},         {"m_DefaultStyle", "UInt32", 1}, {"m_FontNames", "vector", 1},
        {"m_FallbackFonts", "vector", 1}, {"m_FontRenderingMode", "SInt32", 0},
    };
    ASSERT_EQ(std::size(fields), tree.m_Children.size());
    auto node = tree.m_Children.begin();
    for (const auto& field : fields)
    {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.name, std::string(node->m_Name.c_str()));
        EXPECT_EQ(field.type, std::string(node->m_Type.c_str()));
        // The name's flags are the named-object base's.
        if (node != tree.m_Children.begin())
        {
            EXPECT_EQ(field.flags, node->m_MetaFlag & ~uint32_t(kMetaAlignAfter | kMetaChildAligns));
        }
        ++node;
    }

    // A kerning entry: "data" of type "pair" holding a pair of UInt16 characters and the float offset.
    const TypeTree* kerning = nullptr;
    for (const TypeTree& child : tree.m_Children)
        if (child.m_Name == "m_KerningValues")
            kerning = &child;
    ASSERT_NE(nullptr, kerning);
    const TypeTree& array = kerning->m_Children.front();
    const TypeTree& data = array.m_Children.back();
    EXPECT_EQ("data", std::string(data.m_Name.c_str()));
    EXPECT_EQ("pair", std::string(data.m_Type.c_str()));
    const TypeTree& key = data.m_Children.front();
    EXPECT_EQ("first", std::string(key.m_Name.c_str()));
    EXPECT_EQ("pair", std::string(key.m_Type.c_str()));
    EXPECT_EQ("UInt16", std::string(key.m_Children.front().m_Type.c_str()));
    EXPECT_EQ("UInt16", std::string(key.m_Children.back().m_Type.c_str()));
    EXPECT_EQ("float", std::string(data.m_Children.back().m_Type.c_str()));

    // A glyph record, version 2.
    const TypeTree& rects = *std::next(tree.m_Children.begin(), 8);
    const TypeTree& glyph = rects.m_Children.front().m_Children.back();
    EXPECT_EQ(2, glyph.m_Version);
    std::vector<std::string> glyphFields;
    for (const TypeTree& child : glyph.m_Children)
        glyphFields.push_back(child.m_Name.c_str());
    EXPECT_EQ((std::vector<std::string>{"index", "uv", "vert", "width", "flipped"}), glyphFields);
}
