// GUI text: where the laid-out block sits around the anchor point (all nine anchors, pixel rounding,
// viewport mode with scale and mirroring), that the drawing puts it where the screen rectangle says, the
// stored layout from hand-written bytes, and the font and material fallbacks with their log lines.

#include "Tests/Runtime/Camera/RenderLayers/GUITestSupport.h"

#include <algorithm>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Interfaces/IMeshRendering.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
// "A." in the box font: 15 pixels wide, one line of 15 pixels.
const char* const kText = "A.";
const float kW = 15.0F;
const float kH = 15.0F;

GUIText& MakeText(GUIWorld& world, Font* font, const Vector3f& position, int anchor, bool pixelCorrect)
{
    Nerin::GameObject& go = world.MakeGameObject("Text", position);
    GUIText& text = world.AddComponent<GUIText>(go);
    text.SetText(kText);
    text.SetFont(font);
    text.SetAnchor(anchor);
    text.SetPixelCorrect(pixelCorrect);
    return text;
}

void ExpectRectNear(const Rectf& actual, const Rectf& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

class GUITextTest : public GUITest
{
protected:
    void SetUp() override
    {
        GUITest::SetUp();
        font = MakeBoxFont(*world, nullptr);
        const Vector2f size = TextMeshGenerator2::Get(UTF16String(kText), font, 0, 0, 0, 4, 1, true, true, ColorRGBA32(255, 255, 255, 255))
                                  .GetSize();
        ASSERT_EQ(size.x, kW);
        ASSERT_EQ(size.y, kH);
    }
    Font* font = nullptr;
};

// The device's view and projection at each text draw.
class RecordingTextDraws : public IMeshRendering
{
public:
    struct Draw
    {
        Matrix4x4f view;
        Matrix4x4f projection;
    };
    RecordingTextDraws() : m_Previous(GetIMeshRendering()) { SetIMeshRendering(this); }
    ~RecordingTextDraws() override { SetIMeshRendering(m_Previous); }
    void DrawMeshRaw(const ChannelAssigns&, Mesh&, int) override
    {
        Draw draw;
        std::memcpy(draw.view.GetPtr(), GetGfxDevice().GetViewMatrix(), sizeof(float) * 16);
        std::memcpy(draw.projection.GetPtr(), GetGfxDevice().GetProjectionMatrix(), sizeof(float) * 16);
        draws.push_back(draw);
    }
    void SetMeshRendererSharedMesh(Nerin::GameObject&, Mesh&) override {}
    std::vector<Draw> draws;

private:
    IMeshRendering* m_Previous;
};
}

TEST_F(GUITextTest, PixelCorrectScreenRectOfAllNineAnchors)
{
    // Columns: 0, floor(-W / 2 + 0.5), -W; rows: 0, floor(H / 2 + 0.5), H, around the anchor point
    // (64, 64) of a 128 x 128 window; the block spans oy - H .. oy.
    const float columns[3] = {0.0F, -7.0F, -15.0F};
    const float rows[3] = {0.0F, 8.0F, 15.0F};
    for (int anchor = 0; anchor < 9; ++anchor)
    {
        GUIText& text = MakeText(*world, font, Vector3f(0.5F, 0.5F, 0.0F), anchor, true);
        const float ox = columns[anchor % 3], oy = rows[anchor / 3];
        EXPECT_EQ(text.GetScreenRect(Rectf(0, 0, 10, 10)), Rectf(64.0F + ox, 64.0F + oy - kH, kW, kH)) << "anchor " << anchor;
        // The pixel offset moves the anchor point before it is rounded.
        text.SetPixelOffset(Vector2f(3.4F, -2.6F));
        EXPECT_EQ(text.GetScreenRect(Rectf()), Rectf(67.0F + ox, 61.0F + oy - kH, kW, kH)) << "anchor " << anchor;
    }
    GUIText& outside = MakeText(*world, font, Vector3f(0.5F, 0.5F, 0.0F), 9, true);
    EXPECT_EQ(outside.GetScreenRect(Rectf()), Rectf(64.0F, 64.0F - kH, kW, kH));
}

TEST_F(GUITextTest, ViewportScreenRectScalesMirrorsAndIgnoresThePixelOffset)
{
    // s = pixel scale 0.1 x 0.05; the window is 128 x 128.
    struct Case
    {
        int anchor;
        Vector3f scale;
        Rectf expected;
    };
    const Case cases[] = {
        {4, Vector3f(2, 1, 1), Rectf(22.4F, 59.2F, 19.2F, 9.6F)},
        {4, Vector3f(2, -1, 1), Rectf(22.4F, 59.2F, 19.2F, 9.6F)},
        {0, Vector3f(2, 1, 1), Rectf(32.0F, 54.4F, 19.2F, 9.6F)},
        {0, Vector3f(2, -1, 1), Rectf(32.0F, 64.0F, 19.2F, 9.6F)},   // mirrored: the height stays positive
        {8, Vector3f(1, 1, 1), Rectf(22.4F, 64.0F, 9.6F, 9.6F)},
        {0, Vector3f(-1, 1, 1), Rectf(32.0F, 54.4F, -9.6F, 9.6F)},   // a negative width stays negative
    };
    for (const Case& c : cases)
    {
        GUIText& text = MakeText(*world, font, Vector3f(0.25F, 0.5F, 0.0F), c.anchor, false);
        text.QueryTransform()->SetLocalScale(c.scale);
        text.SetPixelOffset(Vector2f(10, 10));
        ExpectRectNear(text.GetScreenRect(Rectf()), c.expected, 1e-3F);
    }
}

TEST_F(GUITextTest, EmptyTextHasAnEmptyRectangle)
{
    GUIText& text = MakeText(*world, font, Vector3f(0.5F, 0.5F, 0.0F), 0, true);
    text.SetText("");
    EXPECT_EQ(text.GetScreenRect(Rectf()), Rectf(0, 0, 0, 0));
}

TEST_F(GUITextTest, ResetAndDefaults)
{
    GUIText& text = world->AddComponent<GUIText>(world->MakeGameObject("Text"));
    EXPECT_TRUE(text.GetPixelCorrect());
    EXPECT_EQ(text.GetAnchor(), 0);
    EXPECT_EQ(text.GetAlignment(), 0);
    EXPECT_EQ(text.GetLineSpacing(), 1.0F);
    EXPECT_EQ(text.GetTabSize(), 4.0F);
    EXPECT_TRUE(text.GetRichText());
    EXPECT_EQ(text.GetColor(), ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(text.GetFontSize(), 0);
    EXPECT_TRUE(text.GetText().empty());
}

TEST_F(GUITextTest, StoredLayoutReadsFromHandWrittenBytesInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "swapped" : "native");
        GUIText& text = world->AddComponent<GUIText>(world->MakeGameObject("Text"));
        Bytes b(bigEndian);
        b.I32(text.GetGameObject().GetInstanceID()).I32(0).U8(1).Align();  // m_GameObject, m_Enabled
        b.String("Hi!");                                                  // m_Text, aligned
        b.I16(7).I16(2);                                                  // m_Anchor, m_Alignment
        b.F32(1.5F).F32(-2.0F);                                           // m_PixelOffset
        b.F32(1.25F).F32(8.0F);                                           // m_LineSpacing, m_TabSize
        b.I32(font->GetInstanceID()).I32(0);                              // m_Font
        b.I32(0).I32(0);                                                  // m_Material
        b.I32(24).I32(3);                                                 // m_FontSize, m_FontStyle
        b.U8(10).U8(20).U8(30).U8(40);                                    // m_Color: r, g, b, a in this order
        b.U8(0).U8(0);                                                    // m_PixelCorrect, m_RichText
        ASSERT_TRUE(ReadObjectBytes(text, b.data(), bigEndian));
        EXPECT_EQ(text.GetText(), "Hi!");
        EXPECT_EQ(text.GetAnchor(), 7);
        EXPECT_EQ(text.GetAlignment(), 2);
        EXPECT_EQ(text.GetPixelOffset(), Vector2f(1.5F, -2.0F));
        EXPECT_EQ(text.GetLineSpacing(), 1.25F);
        EXPECT_EQ(text.GetTabSize(), 8.0F);
        EXPECT_EQ(text.GetFontPPtr().GetInstanceID(), font->GetInstanceID());
        EXPECT_TRUE(text.GetMaterialPPtr().IsNull());
        EXPECT_EQ(text.GetFontSize(), 24);
        EXPECT_EQ(text.GetFontStyle(), 3);
        EXPECT_EQ(text.GetColor(), ColorRGBA32(10, 20, 30, 40));
        EXPECT_FALSE(text.GetPixelCorrect());
        EXPECT_FALSE(text.GetRichText());
        if (!bigEndian)
        {
            EXPECT_EQ(b.data(), WriteObjectBytes(text));
        }
    }
}

TEST_F(GUITextTest, FontAndMaterialFallBackAndTheMissingDefaultFontIsLogged)
{
    Nerin::Material* own = CreateObjectFromCode<Nerin::Material>();
    Nerin::Material* fonts = CreateObjectFromCode<Nerin::Material>();
    world->Track(*own);
    world->Track(*fonts);
    Font* withMaterial = MakeBoxFont(*world, fonts);
    struct Case
    {
        Font* font;
        Nerin::Material* material;
        Font* expectedFont;
        Nerin::Material* expectedMaterial;
        int defaultFontLogs;
    };
    // This program has no built-in resources, so there is no default font.
    const Case cases[] = {
        {withMaterial, own, withMaterial, own, 0},
        {withMaterial, nullptr, withMaterial, fonts, 0},
        {font, own, font, own, 0},
        {font, nullptr, nullptr, nullptr, 1},  // the default font is needed and missing
        {nullptr, own, nullptr, nullptr, 1},
    };
    for (const Case& c : cases)
    {
        GUIText& text = world->AddComponent<GUIText>(world->MakeGameObject("Text"));
        text.SetFont(c.font);
        text.SetMaterial(c.material);
        LogCapture log;
        const std::pair<Font*, Nerin::Material*> found = text.GetFontAndMaterial();
        EXPECT_EQ(found.first, c.expectedFont);
        EXPECT_EQ(found.second, c.expectedMaterial);
        EXPECT_EQ(log.Count("Couldn't load default font!"), c.defaultFontLogs);
    }
    // Drawing without a font draws nothing and logs once per attempt.
    GUIText& noFont = world->AddComponent<GUIText>(world->MakeGameObject("No font"));
    noFont.SetText("text");
    LogCapture log;
    noFont.RenderGUIElement(Rectf(0, 0, 128, 128));
    noFont.RenderGUIElement(Rectf(0, 0, 128, 128));
    EXPECT_EQ(log.Count("Couldn't load default font!"), 2);
    EXPECT_EQ(noFont.GetScreenRect(Rectf()), Rectf(0, 0, 0, 0));
}

namespace
{
class GUITextGLTest : public GUIGLTest
{
protected:
    void SetUp() override
    {
        GUIGLTest::SetUp();
        if (HasFatalFailure())
            return;
        font = MakeBoxFont(*world, GetGUI2DMaterial());
    }
    // The text block of the last draw in window pixels: the layout's block (x from 0, centred on 0 or
    // ending at 0 by the alignment, y from 0 downwards to H) through the drawn view and projection.
    Rectf DrawnBlock(const RecordingTextDraws& draws, int alignment)
    {
        const RecordingTextDraws::Draw& draw = draws.draws.back();
        const float left = alignment == 0 ? 0.0F : alignment == 1 ? -kW / 2.0F : -kW;
        const Matrix4x4f clip = draw.projection * draw.view;
        float xs[2], ys[2];
        for (int i = 0; i < 2; ++i)
        {
            const Vector3f corner(left + i * kW, i * kH, 0.0F);
            const Vector3f c = clip.MultiplyPoint3(corner);
            xs[i] = (c.x + 1.0F) * 0.5F * kTarget;
            ys[i] = (c.y + 1.0F) * 0.5F * kTarget;
        }
        return Rectf(std::min(xs[0], xs[1]), std::min(ys[0], ys[1]), std::fabs(xs[1] - xs[0]), std::fabs(ys[1] - ys[0]));
    }
    Font* font = nullptr;
};
}

TEST_F(GUITextGLTest, PixelCorrectDrawingPutsTheBlockWhereTheScreenRectangleSays)
{
    const Rectf window(0, 0, float(kTarget), float(kTarget));
    for (int alignment = 0; alignment < 3; ++alignment)
        for (int anchor = 0; anchor < 9; ++anchor)
        {
            SCOPED_TRACE("anchor " + std::to_string(anchor) + ", alignment " + std::to_string(alignment));
            GUIText& text = MakeText(*world, font, Vector3f(0.3F, 0.6F, 0.0F), anchor, true);
            text.SetAlignment(alignment);
            text.SetPixelOffset(Vector2f(2.0F, -3.0F));
            RecordingTextDraws draws;
            text.RenderGUIElement(window);
            ASSERT_EQ(draws.draws.size(), 1u);
            // Centred lines of an odd width lie half a pixel off the whole-pixel block.
            ExpectRectNear(DrawnBlock(draws, alignment), text.GetScreenRect(window), alignment == 1 ? 0.5F : 1e-4F);
            text.SetEnabled(false);
        }
}

TEST_F(GUITextGLTest, ViewportDrawingScalesAndMirrorsLikeTheScreenRectangle)
{
    const Rectf window(0, 0, float(kTarget), float(kTarget));
    const Vector3f scales[] = {Vector3f(2, 1, 1), Vector3f(2, -1, 1), Vector3f(1, 3, 1)};
    for (const Vector3f& scale : scales)
        for (int anchor : {0, 4, 8})
        {
            SCOPED_TRACE("anchor " + std::to_string(anchor) + ", scale y " + std::to_string(scale.y));
            GUIText& text = MakeText(*world, font, Vector3f(0.25F, 0.5F, 0.0F), anchor, false);
            text.QueryTransform()->SetLocalScale(scale);
            text.SetPixelOffset(Vector2f(10.0F, 10.0F));
            RecordingTextDraws draws;
            text.RenderGUIElement(window);
            ASSERT_EQ(draws.draws.size(), 1u);
            ExpectRectNear(DrawnBlock(draws, 0), text.GetScreenRect(window), 1e-3F);
            text.SetEnabled(false);
        }
}

TEST_F(GUITextGLTest, DrawingRestoresTheDeviceMatrices)
{
    float view[16], projection[16];
    std::memcpy(view, device->GetViewMatrix(), sizeof(view));
    std::memcpy(projection, device->GetProjectionMatrix(), sizeof(projection));
    GUIText& text = MakeText(*world, font, Vector3f(0.5F, 0.5F, 0.0F), 4, true);
    RecordingTextDraws draws;
    text.RenderGUIElement(Rectf(0, 0, 64, 64));
    ASSERT_EQ(draws.draws.size(), 1u);
    // Drawn in the camera's pixels: a 64 x 64 camera puts the anchor point at (32, 32).
    Matrix4x4f expectedProjection;
    CalcPixelMatrix(Rectf(0, 0, 64, 64), expectedProjection);
    EXPECT_EQ(0, std::memcmp(draws.draws[0].projection.GetPtr(), expectedProjection.GetPtr(), sizeof(projection)));
    EXPECT_EQ(draws.draws[0].view.Get(0, 3), 32.0F - 7.0F);
    EXPECT_EQ(draws.draws[0].view.Get(1, 3), 32.0F + 8.0F);
    EXPECT_EQ(0, std::memcmp(device->GetViewMatrix(), view, sizeof(view)));
    EXPECT_EQ(0, std::memcmp(device->GetProjectionMatrix(), projection, sizeof(projection)));
}
