// Glyphs of dynamic fonts against FreeType's own rendering of the same face, size, flags and transform
// (made here by calling FreeType directly), and the search for the face that shows a character: the
// font's own faces, a family named with " Bold", the fallback fonts, then the system fallback families.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Runtime/Text/DynamicFontData.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tests/Runtime/Text/FontTestSupport.h"
#include "Tests/Runtime/Text/TextTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
// Test faces, made once: fonts' own data, and a scanned folder ("system") of system faces.
struct FreeTypeFaces
{
    FontFixtureFolder data;
    std::string solo, heavy, partA, partB;
    std::string pairRegular, pairBold, lone, arial;
    std::vector<std::string> folders;

    FreeTypeFaces()
    {
        const std::vector<std::string> own = data.RenamedAll({
            {"solo.ttf", "DejaVuSans.ttf", "Nerin Solo", "Book", "AgW ="},
            {"heavy.ttf", "DejaVuSans-Bold.ttf", "Nerin Heavy", "Bold", "A"},
            {"part-a.ttf", "DejaVuSans.ttf", "Nerin Part A", "Regular", "A"},
            {"part-b.ttf", "DejaVuSerif.ttf", "Nerin Part B", "Regular", "B"},
            // In the scanned folder: a family with a bold face, one without, and a fallback family.
            {"system/pair.ttf", "DejaVuSans.ttf", "Nerin Pair", "Regular", "A"},
            {"system/pair-bold.ttf", "DejaVuSans-Bold.ttf", "Nerin Pair", "Bold", "A"},
            {"system/lone.ttf", "DejaVuSerif.ttf", "Nerin Lone", "Regular", "A"},
            {"system/arial.ttf", "DejaVuSansMono.ttf", "Arial", "Regular", "C"},
        });
        solo = own[0];
        heavy = own[1];
        partA = own[2];
        partB = own[3];
        pairRegular = own[4];
        pairBold = own[5];
        lone = own[6];
        arial = own[7];
        folders = {data / "system"};
    }
};

class FontFreeTypeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_Faces = new FreeTypeFaces();
        SetFontFolderOverride(&s_Faces->folders);
        ReadFontFiles();
    }
    static void TearDownTestSuite()
    {
        SetFontFolderOverride(nullptr);
        ReadFontFiles();
        delete s_Faces;
        s_Faces = nullptr;
    }

    Font* Make(const std::string& file, const std::vector<std::string>& names) { return m_Objects.Track(MakeDynamicFont(file, names)); }

    // The engine's bitmap of c equals the reference glyph, and its rectangle and advance follow it.
    static void ExpectGlyph(Font& font, unsigned c, int size, unsigned style, const ReferenceGlyph& expected, const std::string& what)
    {
        unsigned width = 99, height = 99, pitch = 0;
        Rectf vert;
        float advance = -1.0F;
        const uint8_t* bitmap = font.GetCharacterBitmap(width, height, pitch, vert, advance, c, size, style);
        ASSERT_TRUE(expected.rendered) << what;
        ASSERT_EQ(expected.width, width) << what;
        ASSERT_EQ(expected.height, height) << what;
        EXPECT_EQ(expected.advance, advance) << what;
        EXPECT_EQ(Rectf(float(expected.left), float(expected.top) - font.GetAscent(), float(width), -float(height)), vert) << what;
        if (width * height == 0)
        {
            EXPECT_EQ(nullptr, bitmap) << what;
            return;
        }
        ASSERT_NE(nullptr, bitmap) << what;
        EXPECT_GE(pitch, width) << what;
        EXPECT_EQ(expected.pixels, TightRows(bitmap, width, height, pitch)) << what;
    }

    static FreeTypeFaces* s_Faces;
    TextObjects m_Objects;
};
FreeTypeFaces* FontFreeTypeTest::s_Faces = nullptr;

const long kUpright = 0x10000;
const long kStretched = 0x14000;
const long kSheared = 0x4000;
} // namespace

TEST_F(FontFreeTypeTest, GlyphBitmapsEqualFreeTypesOwnRendering)
{
    Font* font = Make(s_Faces->solo, {"Nerin Solo"});
    const struct
    {
        unsigned c;
        int size;       // 0: the font's own size, 16
        unsigned style; // requested; the face has no bold or italic face of its own
        int mode;
        const char* flags;
        long xx, xy;
        bool unknownMode;
    } cases[] = {
        {'A', 16, 0, 0, "no-hinting", kUpright, 0, false},
        {'g', 0, 0, 1, "default", kUpright, 0, false},
        {'A', 24, 1, 0, "no-hinting", kStretched, 0, false},
        {'A', 24, 2, 0, "no-hinting", kUpright, kSheared, false},
        {'g', 20, 3, 1, "default", kStretched, kSheared, false},
        {'A', 12, 0, 2, "mono", kUpright, 0, false},
        {'W', 4, 0, 3, "mono", kUpright, 0, false},
        {'W', 5, 0, 3, "no-hinting", kUpright, 0, false},
        {'A', 16, 0, 7, "no-hinting", kUpright, 0, true},
        {' ', 16, 0, 0, "no-hinting", kUpright, 0, false},
    };
    for (const auto& c : cases)
    {
        font->SetFontRenderingMode(c.mode);
        const std::string what = std::string("'") + char(c.c) + "' size " + std::to_string(c.size) + " style " + std::to_string(c.style) +
                                 " mode " + std::to_string(c.mode);
        LogCapture log;
        ExpectGlyph(*font, c.c, c.size, c.style,
                    RenderReferenceGlyph(s_Faces->solo, 0, c.c, c.size != 0 ? c.size : 16, FreeTypeLoadFlags(c.flags), c.xx, c.xy), what);
        if (c.unknownMode)
        {
            ASSERT_EQ(1u, log.Messages().size()) << what;
            EXPECT_EQ("Unknown font rendering mode.", log.Messages()[0]);
        }
        else
            EXPECT_TRUE(log.Messages().empty()) << what;
    }
}

TEST_F(FontFreeTypeTest, SyntheticBoldIsUpToAQuarterWiderWithTheSameAdvance)
{
    Font* font = Make(s_Faces->solo, {"Nerin Solo"});
    unsigned regularWidth = 0, boldWidth = 0, height = 0, pitch = 0;
    Rectf vert;
    float regularAdvance = 0.0F, boldAdvance = 0.0F;
    ASSERT_NE(nullptr, font->GetCharacterBitmap(regularWidth, height, pitch, vert, regularAdvance, 'W', 40, 0));
    ASSERT_NE(nullptr, font->GetCharacterBitmap(boldWidth, height, pitch, vert, boldAdvance, 'W', 40, kStyleFlagBold));
    EXPECT_GT(boldWidth, regularWidth);
    EXPECT_LE(boldWidth, unsigned(std::ceil(regularWidth * 1.25)) + 1);
    EXPECT_EQ(regularAdvance, boldAdvance);
    EXPECT_GT(regularAdvance, 0.0F);
}

TEST_F(FontFreeTypeTest, AFaceThatIsItselfBoldIsNotStretched)
{
    Font* font = Make(s_Faces->heavy, {"Nerin Heavy"});
    ExpectGlyph(*font, 'A', 24, kStyleFlagBold, RenderReferenceGlyph(s_Faces->heavy, 0, 'A', 24, FreeTypeLoadFlags("no-hinting")), "bold");
    // Its regular style finds the same face.
    ExpectGlyph(*font, 'A', 24, 0, RenderReferenceGlyph(s_Faces->heavy, 0, 'A', 24, FreeTypeLoadFlags("no-hinting")), "regular");
}

TEST_F(FontFreeTypeTest, FamilyNamesWithBoldFindTheFamilysFaces)
{
    const struct
    {
        const char* name;
        unsigned style;
        std::string FreeTypeFaces::*file;
        long xx, xy;
    } cases[] = {
        // "F Bold" without such a family: F's bold face, drawn as it is.
        {"Nerin Pair Bold", 0, &FreeTypeFaces::pairBold, kUpright, 0},
        // Without a bold face: F's regular face, stretched only when the request itself is bold.
        {"Nerin Lone Bold", 0, &FreeTypeFaces::lone, kUpright, 0},
        {"Nerin Lone Bold", kStyleFlagBold, &FreeTypeFaces::lone, kStretched, 0},
        {"Nerin Pair", kStyleFlagBold, &FreeTypeFaces::pairBold, kUpright, 0},
        // Italic on a family with only a regular face: the regular face sheared.
        {"Nerin Pair", kStyleFlagItalic, &FreeTypeFaces::pairRegular, kUpright, kSheared},
    };
    for (const auto& c : cases)
    {
        Font* font = Make(std::string(), {c.name});
        const std::string& file = s_Faces->*c.file;
        ExpectGlyph(*font, 'A', 20, c.style, RenderReferenceGlyph(file, 0, 'A', 20, FreeTypeLoadFlags("no-hinting"), c.xx, c.xy),
                    std::string(c.name) + " style " + std::to_string(c.style));
    }
}

TEST_F(FontFreeTypeTest, MissingCharactersComeFromFallbackFontsThenFallbackFamilies)
{
    Font* fallback = Make(s_Faces->partB, {"Nerin Part B"});
    Font* font = Make(s_Faces->partA, {"Nerin Part A", "Nerin Part B"});
    font->SetFallbackFonts({PPtr<Font>(fallback)});
    const int flags = FreeTypeLoadFlags("no-hinting");
    ExpectGlyph(*font, 'A', 18, 0, RenderReferenceGlyph(s_Faces->partA, 0, 'A', 18, flags), "own face");
    ExpectGlyph(*font, 'B', 18, 0, RenderReferenceGlyph(s_Faces->partB, 0, 'B', 18, flags), "fallback font");
    ExpectGlyph(*font, 'C', 18, 0, RenderReferenceGlyph(s_Faces->arial, 0, 'C', 18, flags), "system fallback family");

    // Nobody has it (and this program has no built-in font): nothing, the outputs untouched.
    unsigned width = 7, height = 7, pitch = 7;
    Rectf vert(1, 2, 3, 4);
    float advance = 5.0F;
    EXPECT_EQ(nullptr, font->GetCharacterBitmap(width, height, pitch, vert, advance, 'D', 18, 0));
    EXPECT_EQ(7u, width);
    EXPECT_EQ(Rectf(1, 2, 3, 4), vert);
    EXPECT_EQ(5.0F, advance);
}

TEST_F(FontFreeTypeTest, OwnFamilyGoesInFrontOfTheNamesAndUnreadableDataIsReported)
{
    Font* font = Make(s_Faces->partA, {"Nerin Pair"});
    EXPECT_EQ((std::vector<std::string>{"Nerin Part A", "Nerin Pair"}), font->GetFontNames());

    LogCapture log;
    Font* broken = m_Objects.Track(CreateObjectFromCode<Font>());
    broken->SetConvertCase(Font::kDynamicFont);
    const char garbage[] = "not a font at all";
    broken->SetFontData(garbage, sizeof(garbage));
    broken->SetFontNames({"Nerin Pair"});
    broken->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ("Failed to load font from memory", log.Messages()[0]);
    // It still finds system faces by its names.
    ExpectGlyph(*broken, 'A', 20, 0, RenderReferenceGlyph(s_Faces->pairRegular, 0, 'A', 20, FreeTypeLoadFlags("no-hinting")), "by name");
}

TEST_F(FontFreeTypeTest, SizesNoFontTextureCouldHoldRenderNothing)
{
    Font* font = Make(s_Faces->solo, {"Nerin Solo"});
    // From rich text such as <size=100000>: refused at once instead of rendering gigabytes.
    for (int size : {4097, 100000, -5})
    {
        unsigned width = 0, height = 0, pitch = 0;
        Rectf vert;
        float advance = 0.0F;
        EXPECT_EQ(nullptr, font->GetCharacterBitmap(width, height, pitch, vert, advance, 'A', size, 0)) << size;
        EXPECT_EQ(0u, width * height) << size;
    }
}

TEST_F(FontFreeTypeTest, DeferredScanOfTheFontFoldersRunsAtTheFirstSystemFaceLookup)
{
    // As the class start-up leaves it: nothing scanned yet. A font naming a family of the scanned
    // folder finds its face all the same.
    gOSFontMap->clear();
    DeferReadFontFiles();
    EXPECT_TRUE(gOSFontMap->empty());
    Font* font = Make(std::string(), {"Nerin Lone"});
    ExpectGlyph(*font, 'A', 20, 0, RenderReferenceGlyph(s_Faces->lone, 0, 'A', 20, FreeTypeLoadFlags("no-hinting"), kUpright, 0),
                "family of the deferred folder");
    EXPECT_FALSE(gOSFontMap->empty());
}

TEST_F(FontFreeTypeTest, AFontWithNoDataAndNoInstalledNameSaysOnceThatItDrawsNothing)
{
    auto draw = [](Font& font, unsigned c) {
        unsigned width = 0, height = 0, pitch = 0;
        Rectf vert;
        float advance = 0.0F;
        return font.GetCharacterBitmap(width, height, pitch, vert, advance, c, 18, 0);
    };
    auto dataless = [this](const char* name, const std::vector<std::string>& names) {
        Font* font = m_Objects.Track(CreateObjectFromCode<Font>());
        font->SetName(name);
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontNames(names);
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    };
    Font* ghost = dataless("Ghost", {"No Such Family", "Nor This"});
    LogCapture log;
    EXPECT_EQ(nullptr, draw(*ghost, 'A'));
    EXPECT_EQ(nullptr, draw(*ghost, 'B'));
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ("Font 'Ghost' has no font data and the system has no font named 'No Such Family', 'Nor This': its text is not drawn",
              log.Messages()[0]);

    // A name the system has is no such fault, even for a character that family lacks.
    Font* lone = dataless("Lone", {"Nerin Lone"});
    EXPECT_EQ(nullptr, draw(*lone, 'Q'));
    EXPECT_EQ(1u, log.Messages().size());
}

TEST_F(FontFreeTypeTest, AFontMadeForAnInstalledFamilyIsADynamicFontOfThatFamily)
{
    Font* font = m_Objects.Track(CreateObjectFromCode<Font>());
    ASSERT_TRUE(font->SetupAsSystemFont("Nerin Pair"));
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(std::vector<std::string>{"Nerin Pair"}, font->GetFontNames());
    EXPECT_EQ(16, font->GetFontSize());
    // DejaVu Sans' horizontal header: ascender 1901, descender -483, no line gap, 2048 units to the em.
    EXPECT_FLOAT_EQ(1901.0F * 16 / 2048, font->GetAscent());
    EXPECT_FLOAT_EQ((1901.0F + 483.0F) * 16 / 2048, font->GetLineSpacingSetting());
    Texture2D* texture = dynamic_pptr_cast<Texture2D*>(font->GetTexture());
    ASSERT_NE(nullptr, texture);
    m_Objects.Track(texture);
    EXPECT_EQ(kTexFormatAlpha8, texture->GetTextureFormat());
    // The family's regular face, not its bold one, draws the regular style.
    ExpectGlyph(*font, 'A', 20, 0, RenderReferenceGlyph(s_Faces->pairRegular, 0, 'A', 20, FreeTypeLoadFlags("no-hinting"), kUpright, 0),
                "installed family");

    // A name no installed face has changes nothing.
    Font* empty = m_Objects.Track(CreateObjectFromCode<Font>());
    EXPECT_FALSE(empty->SetupAsSystemFont("No Such Family"));
    EXPECT_FALSE(empty->SetupAsSystemFont(""));
    EXPECT_FALSE(empty->IsDynamic());
    EXPECT_TRUE(empty->GetFontNames().empty());
    EXPECT_EQ(nullptr, static_cast<Texture*>(empty->GetTexture()));
}
