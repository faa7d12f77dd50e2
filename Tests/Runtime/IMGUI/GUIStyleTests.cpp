// Style state selection and measuring, with the box font of the GUI element tests (advance 10, "." 5,
// space 4, line spacing 15).

#include <gtest/gtest.h>

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Text/Font.h"
#include "Tests/Runtime/Camera/RenderLayers/GUITestSupport.h"

namespace
{
class GUIStyleTest : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        InitGUIState();
        font = MakeBoxFont(*world, nullptr);
        style.m_Font = font->GetInstanceID();
        style.m_Padding = RectOffset(3, 5, 2, 4);
    }
    void TearDown() override
    {
        CleanupGUIState();
        GUITest::TearDown();
    }
    Texture2D& MakeImage(int width, int height)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        world->Track(*texture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
        return *texture;
    }
    GUIContent Text(const char* text, Texture2D* image = nullptr)
    {
        GUIContent content;
        content.m_Text = UTF16String(text);
        content.m_Image = image ? image->GetInstanceID() : 0;
        return content;
    }
    Font* font = nullptr;
    GUIStyle style;
};

TEST_F(GUIStyleTest, AnImageBesideTextIsScaledDownToFit)
{
    Rectf imageRect(-1, -1, -1, -1), textRect(-1, -1, -1, -1);
    Vector2f size;
    GUIStyle::CalcContentRects(Rectf(0, 0, 60, 32), Vector2f(64, 64), Vector2f(40, 10), kImageLeft, 0, Vector2f(0, 0), imageRect, textRect, size);
    EXPECT_EQ(imageRect, Rectf(0, 0, 20, 20));
    EXPECT_EQ(textRect, Rectf(21, 5, 40, 10));  // one pixel after the image, centred on its height
    EXPECT_EQ(size.x, 60.0F);
    EXPECT_EQ(size.y, 20.0F);
}

struct PlacementCase
{
    int imagePosition, alignment;
    Rectf image, text;
};

class GUIContentPlacementTest : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(GUIContentPlacementTest, ImageAndTextPlacement)
{
    const PlacementCase& c = GetParam();
    Rectf imageRect(-1, -1, -1, -1), textRect(-1, -1, -1, -1);
    Vector2f size;
    GUIStyle::CalcContentRects(Rectf(10, 20, 100, 50), Vector2f(16, 8), Vector2f(30, 12), c.imagePosition, c.alignment, Vector2f(1, 2), imageRect,
                               textRect, size);
    EXPECT_EQ(imageRect, c.image);
    EXPECT_EQ(textRect, c.text);
}

// Content (W, H): left 46 x 12, above 30 x 20, image only 16 x 8, text only 30 x 12; offset (1, 2).
INSTANTIATE_TEST_SUITE_P(Cases, GUIContentPlacementTest,
                         ::testing::Values(PlacementCase{kImageLeft, 0, Rectf(11, 24, 16, 8), Rectf(28, 22, 30, 12)},
                                           PlacementCase{kImageLeft, 8, Rectf(65, 62, 16, 8), Rectf(82, 60, 30, 12)},
                                           PlacementCase{kImageAbove, 4, Rectf(53, 37, 16, 8), Rectf(46, 45, 30, 12)},
                                           PlacementCase{kImageOnly, 2, Rectf(95, 22, 16, 8), Rectf(-1, -1, -1, -1)},
                                           PlacementCase{kTextOnly, 5, Rectf(-1, -1, -1, -1), Rectf(81, 41, 30, 12)},
                                           PlacementCase{7, 0, Rectf(-1, -1, -1, -1), Rectf(-1, -1, -1, -1)}));

TEST_F(GUIStyleTest, EmptyContentMeasuresTheLineHeightPlusPadding)
{
    const Vector2f size = style.CalcSize(GetGUIState(), GUIContent());
    EXPECT_EQ(size.x, 8.0F);
    EXPECT_EQ(size.y, 15.0F + 6.0F);
}

TEST_F(GUIStyleTest, TextAndImageSizes)
{
    Texture2D& image = MakeImage(12, 30);
    EXPECT_EQ(style.CalcSize(GetGUIState(), Text("abc")).x, 30.0F + 8.0F);
    style.m_ImagePosition = kImageLeft;
    const Vector2f left = style.CalcSize(GetGUIState(), Text("abc", &image));
    EXPECT_EQ(left.x, 12.0F + 30.0F + 8.0F);
    EXPECT_EQ(left.y, 30.0F + 6.0F);
    style.m_ImagePosition = kImageAbove;
    EXPECT_EQ(style.CalcSize(GetGUIState(), Text("abc", &image)).x, 30.0F + 8.0F);
    style.m_FixedWidth = 77;
    style.m_FixedHeight = 33;
    const Vector2f fixedSize = style.CalcSize(GetGUIState(), Text("abc", &image));
    EXPECT_EQ(fixedSize.x, 77.0F);
    EXPECT_EQ(fixedSize.y, 33.0F);
    EXPECT_EQ(style.CalcHeight(GetGUIState(), Text("abc", &image), 5), 33.0F);
    float minWidth = 0, maxWidth = 0;
    style.CalcMinMaxWidth(Text("abc", &image), minWidth, maxWidth);
    EXPECT_EQ(minWidth, 77.0F);
    EXPECT_EQ(maxWidth, 77.0F);
}

TEST_F(GUIStyleTest, WrappedTextHasAMinimumWidthOfAtMost32)
{
    float minWidth = 0, maxWidth = 0;
    style.m_WordWrap = true;
    style.CalcMinMaxWidth(Text("aaaaaaaaaa"), minWidth, maxWidth);
    EXPECT_EQ(minWidth, 32.0F + 8.0F);
    EXPECT_EQ(maxWidth, 100.0F + 8.0F);
    style.m_WordWrap = false;
    style.CalcMinMaxWidth(Text("aaaaaaaaaa"), minWidth, maxWidth);
    EXPECT_EQ(minWidth, 108.0F);
}

TEST_F(GUIStyleTest, CharactersThatFit)
{
    style.m_Padding = RectOffset(2, 2, 0, 0);
    struct
    {
        const char* text;
        float width;
        int expected;
    } cases[] = {
        {"abcd", 9.0F + 4.0F, 0},    // narrower than the first character
        {"abcd", 25.0F + 4.0F, 2},   // the third would pass the width
        {"abcd", 40.0F + 4.0F, 4},   // all fit exactly
        {"a.b", 15.0F + 4.0F, 2},    // "." advances 5
        {"a\xc3\xa9", 100.0F, -1},  // the font lacks the second character
    };
    for (const auto& c : cases)
        EXPECT_EQ(style.GetNumCharactersThatFitWithinWidth(UTF16String(c.text), c.width), c.expected) << c.text << " " << c.width;
}

// Which state draws, with the states that have a background marked.
struct StateCase
{
    const char* name;
    unsigned backgrounds;  // bit i: state i has a background
    bool hover, active, on, focus, enabled;
    int expected;  // state index
};

class GUIStyleStateTest : public GUIStyleTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(GUIStyleStateTest, ChoosesTheState)
{
    const StateCase& c = GetParam();
    Texture2D& background = MakeImage(2, 2);
    for (int i = 0; i < 8; ++i)
        style.SetStyleState(i, ColorRGBAf(0.1F * float(i), 0, 0, 1), (c.backgrounds >> i) & 1 ? &background : nullptr);
    GetGUIState().m_OnGUIState.m_Enabled = c.enabled ? 1 : 0;
    const GUIStyleState& chosen = style.GetGUIStyleState(GetGUIState(), c.hover, c.active, c.on, c.focus);
    EXPECT_EQ(&chosen, &style.GetStyleState(c.expected)) << c.name;
}

// Indices: 0 normal, 1 hover, 2 active, 3 focused, 4 on normal, 5 on hover, 6 on active, 7 on focused.
INSTANTIATE_TEST_SUITE_P(Cases, GUIStyleStateTest,
                         ::testing::Values(StateCase{"hover", 0x03, true, false, false, false, true, 1},
                                           StateCase{"hover colour without background", 0x01, true, false, false, false, true, 0},
                                           StateCase{"active needs hover", 0x07, false, true, false, false, true, 0},
                                           StateCase{"active", 0x07, true, true, false, false, true, 2},
                                           StateCase{"focus falls back to hover", 0x03, false, false, false, true, true, 1},
                                           StateCase{"focus", 0x0B, true, false, false, true, true, 3},
                                           StateCase{"disabled", 0x0F, true, true, false, true, false, 0},
                                           StateCase{"on without on backgrounds", 0x0F, true, false, true, false, true, 0},
                                           StateCase{"on normal", 0x10, false, false, true, false, true, 4},
                                           StateCase{"on hover", 0x30, true, false, true, false, true, 5},
                                           StateCase{"on disabled", 0x30, true, false, true, false, false, 4}));
}
