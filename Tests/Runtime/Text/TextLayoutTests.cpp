// Layouts of the box font (Tests/Runtime/Text/TextTestSupport.h) against values computed by hand: every
// glyph advances 10 ("W" 14, the space 4) and draws the box (pen x + 1, pen y - 8) to (pen x + 9,
// pen y + 2); lines are 16 apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Tests/Runtime/Text/TextTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{

struct LayoutRequest
{
    const char* text;
    int alignment = kLeft;
    float wrap = 0.0F;
    float tabSize = 16.0F;
    bool richText = false;
    int anchor = kUpperLeft;
    bool pixelCorrect = false;
    float lineSpacing = 1.0F;
};

class TextLayout : public ::testing::Test
{
protected:
    void SetUp() override { m_Font = MakeBoxFont(m_Objects); }

    TextMeshGenerator2& Layout(const LayoutRequest& r, ColorRGBA32 color = kWhite)
    {
        return TextMeshGenerator2::Get(UTF16String(r.text), m_Font, r.anchor, r.alignment, r.wrap, r.tabSize, r.lineSpacing, r.richText,
                                       r.pixelCorrect, color);
    }
    TextMeshGenerator2& Layout(const char* text) { return Layout(LayoutRequest{text}); }

    TextObjects m_Objects;
    Font* m_Font = nullptr;
};

std::vector<Vector2f> Cursors(std::initializer_list<std::pair<float, float>> points)
{
    std::vector<Vector2f> out;
    for (const auto& p : points)
        out.push_back(Vector2f(p.first, p.second));
    return out;
}

::testing::AssertionResult GlyphAt(const Mesh& mesh, int slot, float penX, float penY, float width = 8.0F)
{
    const Vector3f expected[4] = {{penX + 1, penY - 8, 0}, {penX + 1 + width, penY - 8, 0}, {penX + 1 + width, penY + 2, 0}, {penX + 1, penY + 2, 0}};
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f got = MeshPosition(mesh, slot * 4 + k);
        if (!(got == expected[k]))
            return ::testing::AssertionFailure() << "slot " << slot << " vertex " << k << ": (" << got.x << ", " << got.y << ", " << got.z
                                                 << ") instead of (" << expected[k].x << ", " << expected[k].y << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult EmptySlotAt(const Mesh& mesh, int slot, float penX, float penY)
{
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f got = MeshPosition(mesh, slot * 4 + k);
        if (!(got == Vector3f(penX, penY, 0)))
            return ::testing::AssertionFailure() << "slot " << slot << " vertex " << k << ": (" << got.x << ", " << got.y << ")";
    }
    return ::testing::AssertionSuccess();
}

std::vector<uint16_t> Triangles(std::initializer_list<int> slots)
{
    std::vector<uint16_t> out;
    for (int s : slots)
        for (int k : {1, 2, 0, 2, 3, 0})
            out.push_back(uint16_t(s * 4 + k));
    return out;
}
} // namespace

TEST_F(TextLayout, QuadsCursorsAndBoundsOfOneLine)
{
    const ColorRGBA32 color(10, 20, 30, 40);
    TextMeshGenerator2& layout = Layout(LayoutRequest{"AW"}, color);
    const Mesh& mesh = *layout.GetMesh();
    ASSERT_EQ(12, mesh.GetVertexCount());
    EXPECT_TRUE(GlyphAt(mesh, 0, 0, 0));
    EXPECT_TRUE(EmptySlotAt(mesh, 2, 24, 0));
    // "W": box (0, 8, 14, -10) at pen 10, its texture rectangle stored rotated.
    const Vector3f w[4] = {{10, -8, 0}, {24, -8, 0}, {24, 2, 0}, {10, 2, 0}};
    const Vector2f wUV[4] = {{0.75F, 0.25F}, {0.75F, 0.375F}, {0.5F, 0.375F}, {0.5F, 0.25F}};
    const Vector2f aUV[4] = {{0.25F, 0.75F}, {0.375F, 0.75F}, {0.375F, 0.5F}, {0.25F, 0.5F}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(w[k], MeshPosition(mesh, 4 + k)) << k;
        EXPECT_EQ(wUV[k], MeshUV(mesh, 4 + k)) << k;
        EXPECT_EQ(aUV[k], MeshUV(mesh, k)) << k;
        EXPECT_EQ(color, MeshColor(mesh, k));
    }
    ASSERT_EQ(1, mesh.GetSubMeshCount());
    EXPECT_EQ(Triangles({0, 1}), MeshIndices(mesh, 0));
    EXPECT_EQ(Cursors({{0, 0}, {10, 0}, {24, 0}}), layout.GetCursorPositions());
    EXPECT_EQ(Rectf(0, 0, 24, 16), layout.GetRect());
    EXPECT_EQ(Vector3f(12, 8, 0), mesh.GetBounds().GetCenter());
    EXPECT_EQ(Vector3f(12, 8, 0), mesh.GetBounds().GetExtent());
}

TEST_F(TextLayout, KerningPairsApplyAcrossSpaces)
{
    const Mesh& adjacent = *Layout("AV").GetMesh();
    EXPECT_TRUE(GlyphAt(adjacent, 1, 8, 0));
    TextMeshGenerator2& spaced = Layout("A V");
    EXPECT_TRUE(GlyphAt(*spaced.GetMesh(), 2, 12, 0));
    EXPECT_EQ(Cursors({{0, 0}, {10, 0}, {14, 0}, {22, 0}}), spaced.GetCursorPositions());
}

TEST_F(TextLayout, LinesAndWrapping)
{
    const struct
    {
        const char* what;
        LayoutRequest request;
        std::vector<Vector2f> cursors;
        Rectf bounds;
    } cases[] = {
        {"wraps before the word that crosses 100",
         {"AAAA AAAA AAAA", kLeft, 100.0F},
         Cursors({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {44, 0}, {54, 0}, {64, 0}, {74, 0}, {84, 0},
                  {0, 16}, {10, 16}, {20, 16}, {30, 16}, {40, 16}}),
         Rectf(0, 0, 84, 32)},
        {"centres each wrapped line on its own width",
         {"AAAA AAAA AAAA", kCenter, 100.0F},
         Cursors({{-42, 0}, {-32, 0}, {-22, 0}, {-12, 0}, {-2, 0}, {2, 0}, {12, 0}, {22, 0}, {32, 0}, {42, 0},
                  {-20, 16}, {-10, 16}, {0, 16}, {10, 16}, {20, 16}}),
         Rectf(-42, 0, 84, 32)},
        {"breaks an over-long word at the character that crosses 100",
         {"AAAAAAAAAAAA", kLeft, 100.0F},
         Cursors({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}, {80, 0}, {90, 0},
                  {0, 16}, {10, 16}, {20, 16}}),
         Rectf(0, 0, 100, 32)},
        {"keeps a glyph wider than the wrap width on the line it starts",
         {"AA", kLeft, 5.0F},
         Cursors({{0, 0}, {0, 16}, {10, 16}}),
         Rectf(0, 0, 10, 32)},
        {"leaves trailing spaces out of a centred line",
         {"AB  \nA", kCenter},
         Cursors({{-10, 0}, {0, 0}, {10, 0}, {14, 0}, {18, 0}, {-5, 16}, {5, 16}}),
         Rectf(-10, 0, 20, 32)},
        {"leaves trailing spaces out of a right-aligned line",
         {"AB  \nA", kRight},
         Cursors({{-20, 0}, {-10, 0}, {0, 0}, {4, 0}, {8, 0}, {-10, 16}, {0, 16}}),
         Rectf(-20, 0, 20, 32)},
        {"counts a space between words in a centred line's width",
         {"AB A", kCenter},
         Cursors({{-17, 0}, {-7, 0}, {3, 0}, {7, 0}, {17, 0}}),
         Rectf(-17, 0, 34, 16)},
        {"counts a space between words in a right-aligned line's width",
         {"AB A", kRight},
         Cursors({{-34, 0}, {-24, 0}, {-14, 0}, {-10, 0}, {0, 0}}),
         Rectf(-34, 0, 34, 16)},
        {"counts every space of a run between words in a centred line's width",
         {"AB  A", kCenter},
         Cursors({{-19, 0}, {-9, 0}, {1, 0}, {5, 0}, {9, 0}, {19, 0}}),
         Rectf(-19, 0, 38, 16)},
        {"moves tabs to the next stop: 10 to 16, 16 to 32",
         {"A\t\tB"},
         Cursors({{0, 0}, {10, 0}, {16, 0}, {32, 0}, {42, 0}}),
         Rectf(0, 0, 42, 16)},
        {"wraps at a tab stop beyond the width, keeping the finished line's width",
         {"AAAAAAAAA\tB", kLeft, 100.0F, 40.0F},
         Cursors({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {60, 0}, {70, 0}, {80, 0}, {90, 0}, {40, 16}, {50, 16}}),
         Rectf(0, 0, 90, 32)},
        {"lays out an empty text as one empty line", {""}, Cursors({{0, 0}}), Rectf(0, 0, 0, 16)},
        {"rounds the line height when pixel correct",
         {"A\nA", kLeft, 0.0F, 16.0F, false, kUpperLeft, true, 1.3F},
         Cursors({{0, 0}, {10, 0}, {0, 21}, {10, 21}}),
         Rectf(0, 0, 10, 42)},
        {"keeps a fractional line height otherwise",
         {"A\nA", kLeft, 0.0F, 16.0F, false, kUpperLeft, false, 1.5F},
         Cursors({{0, 0}, {10, 0}, {0, 24}, {10, 24}}),
         Rectf(0, 0, 10, 48)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TextMeshGenerator2& layout = Layout(c.request);
        EXPECT_EQ(c.cursors, layout.GetCursorPositions());
        EXPECT_EQ(c.bounds, layout.GetRect());
        // Every glyph box sits at its cursor position; everything else is an empty slot there.
        const UTF16String& text = layout.GetText();
        for (int i = 0; i <= text.length && size_t(i) < c.cursors.size(); ++i)
        {
            const Vector2f pen = c.cursors[size_t(i)];
            const bool glyph = i < text.length && text.text[i] > ' ';
            // A tab's empty slot sits at the stop it moved the pen to.
            const Vector2f slot = i < text.length && text.text[i] == '\t' ? c.cursors[size_t(i) + 1] : pen;
            EXPECT_TRUE(glyph ? GlyphAt(*layout.GetMesh(), i, pen.x, pen.y) : EmptySlotAt(*layout.GetMesh(), i, slot.x, slot.y));
        }
    }
}

TEST_F(TextLayout, LongTextsLayOutTheirFirst16382Characters)
{
    const std::string text(16383, 'A');
    TextMeshGenerator2& layout = Layout(text.c_str());
    EXPECT_EQ(16382 * 4 + 4, layout.GetMesh()->GetVertexCount());
    EXPECT_EQ(16383u, layout.GetCursorPositions().size());
    const Rectf origin(0, 0, 0, 0);
    EXPECT_EQ(Vector2f(163820, 0), layout.GetCursorPosition(origin, 16382));
    EXPECT_EQ(Vector2f(163820, 0), layout.GetCursorPosition(origin, 16383));
    EXPECT_EQ(Vector2f(163820, 0), layout.GetCursorPosition(origin, 1 << 30));
    EXPECT_EQ(Vector2f(0, 0), layout.GetCursorPosition(origin, -5));
    EXPECT_EQ(Rectf(0, 0, 163820, 16), layout.GetRect());
}

TEST_F(TextLayout, AnchorsPlaceTheBlockInARectangle)
{
    const struct
    {
        int anchor;
        bool pixelCorrect;
        Rectf rect;
        Vector2f offset;
    } cases[] = {
        {kUpperLeft, false, {100, 200, 50, 40}, {100, 200}},      {kUpperCenter, false, {100, 200, 50, 40}, {125, 200}},
        {kUpperRight, false, {100, 200, 50, 40}, {150, 200}},     {kMiddleLeft, false, {100, 200, 50, 40}, {100, 212}},
        {kMiddleCenter, false, {100, 200, 50, 40}, {125, 212}},   {kMiddleRight, false, {100, 200, 50, 40}, {150, 212}},
        {kLowerLeft, false, {100, 200, 50, 40}, {100, 224}},      {kLowerCenter, false, {100, 200, 50, 40}, {125, 224}},
        {kLowerRight, false, {100, 200, 50, 40}, {150, 224}},     {kMiddleCenter, false, {100.25F, 200.25F, 50, 41}, {125.25F, 212.75F}},
        {kMiddleCenter, true, {100.25F, 200.25F, 50, 41}, {125, 213}}, {kLowerRight, true, {0.5F, 0.5F, 0, 0}, {1, -15}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.anchor) + (c.pixelCorrect ? " pixel correct" : ""));
        LayoutRequest request{"AB"};
        request.anchor = c.anchor;
        request.alignment = kAuto;
        request.pixelCorrect = c.pixelCorrect;
        TextMeshGenerator2& layout = Layout(request);
        EXPECT_EQ(c.offset, layout.GetTextOffset(c.rect));
        // The line starts at 0, -10 or -20 for left, centre and right alignment.
        EXPECT_EQ(c.offset + Vector2f(-10.0F * float(c.anchor % 3), 0), layout.GetCursorPosition(c.rect, 0));
        // Alignment 3 follows the anchor's column.
        EXPECT_EQ(c.anchor % 3, layout.GetAlignment());
    }
}

TEST_F(TextLayout, CursorIndexAtAPoint)
{
    TextMeshGenerator2& layout = Layout("AB\nAB");
    const Rectf rect(100, 100, 0, 0);
    const struct
    {
        const char* what;
        Vector2f point;
        int index;
    } cases[] = {
        {"nearest cursor of the first line", {12, 5}, 1},   {"left of the text", {-50, 5}, 0},
        {"above the text", {5, -5}, 0},                     {"below the text: its end", {5, 40}, 5},
        {"past the last line's end", {25, 20}, 5},          {"start of the second line", {2, 20}, 3},
        {"between two cursors, nearer the right", {16, 2}, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.index, layout.GetCursorIndexAtPosition(rect, Vector2f(100 + c.point.x, 100 + c.point.y)));
    }
}

TEST_F(TextLayout, MaterialsSplitSubMeshesAndTagsDrawNothing)
{
    LayoutRequest request{"A<material=2>B</material>"};
    request.richText = true;
    TextMeshGenerator2& layout = Layout(request);
    const Mesh& mesh = *layout.GetMesh();
    ASSERT_EQ(3, mesh.GetSubMeshCount());
    EXPECT_EQ(Triangles({0}), MeshIndices(mesh, 0));
    EXPECT_TRUE(MeshIndices(mesh, 1).empty());
    EXPECT_EQ(Triangles({13}), MeshIndices(mesh, 2));
    for (int slot = 1; slot <= 12; ++slot)
        EXPECT_TRUE(EmptySlotAt(mesh, slot, 10, 0));
    EXPECT_TRUE(GlyphAt(mesh, 13, 10, 0));
    EXPECT_EQ(Vector2f(10, 0), layout.GetCursorPositions()[5]);
    EXPECT_EQ(Vector2f(20, 0), layout.GetCursorPositions().back());

    LogCapture log;
    request.text = "<material=9>A</material>B";
    TextMeshGenerator2& clamped = Layout(request);
    EXPECT_EQ(1, log.Count("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(std::vector<LogType>{LogType_Warning}, log.Types());
    ASSERT_EQ(1, clamped.GetMesh()->GetSubMeshCount());
    EXPECT_EQ(Triangles({12, 24}), MeshIndices(*clamped.GetMesh(), 0));
}

TEST_F(TextLayout, QuadsDrawTheirImageInTheTagsLastSlot)
{
    LayoutRequest request{"A<quad x=0.5 y=0.25 width=0.25 height=0.5>B"};
    request.richText = true;
    TextMeshGenerator2& layout = Layout(request);
    const Mesh& mesh = *layout.GetMesh();
    // A texture font's image is ascent-sized (12) and stands on the pen's line.
    const Vector3f quad[4] = {{10, 0, 0}, {22, 0, 0}, {22, 12, 0}, {10, 12, 0}};
    const Vector2f uv[4] = {{0.5F, 0.75F}, {0.75F, 0.75F}, {0.75F, 0.25F}, {0.5F, 0.25F}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(quad[k], MeshPosition(mesh, 41 * 4 + k)) << k;
        EXPECT_EQ(uv[k], MeshUV(mesh, 41 * 4 + k)) << k;
    }
    EXPECT_TRUE(EmptySlotAt(mesh, 40, 10, 0));
    EXPECT_TRUE(GlyphAt(mesh, 42, 22, 0));
    EXPECT_EQ(Triangles({0, 41, 42}), MeshIndices(mesh, 0));
}

TEST_F(TextLayout, ColourTagsColourTheirCharacters)
{
    LayoutRequest request{"A<color=#ff0000>B</color>C"};
    request.richText = true;
    const Mesh& mesh = *Layout(request, ColorRGBA32(1, 2, 3, 4)).GetMesh();
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), MeshColor(mesh, 0));
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), MeshColor(mesh, 16 * 4));
    EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), MeshColor(mesh, 25 * 4 + 3));
    // Without rich text the tags are characters.
    request.richText = false;
    EXPECT_EQ(27u, Layout(request).GetCursorPositions().size());
    EXPECT_EQ(Vector2f(260, 0), Layout(request).GetCursorPositions().back());
}

TEST_F(TextLayout, RenderDrawsSubMeshZeroPlacedInTheRectangleAndRestoresTheMatrices)
{
    SetGfxDevice(NERIN_NEW(RecordingGfxDevice, kMemGfxDevice)());
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view, world;
    view.SetTranslate(Vector3f(1, 2, 3));
    world.SetTranslate(Vector3f(-4, -5, -6));
    device.SetViewMatrix(view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    RecordingMeshRendering rendering;
    TestTime time;
    time.Advance(3);

    // "AB" is 20 by 16; lower right in (10, 20, 100, 50) puts its origin at (110, 54).
    TextMeshGenerator2& layout = Layout(LayoutRequest{"AB", kAuto, 0.0F, 16.0F, false, kLowerRight});
    EXPECT_EQ(0, layout.GetLastUsedFrame());
    ChannelAssigns channels;
    layout.Render(Rectf(10, 20, 100, 50), channels);
    ASSERT_EQ(1u, rendering.draws.size());
    EXPECT_EQ(layout.GetMesh()->GetInstanceID(), rendering.draws[0].meshID);
    EXPECT_EQ(0, rendering.draws[0].subMesh);
    Matrix4x4f placed;
    placed.SetTranslate(Vector3f(110, 54, 0));
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ(placed.GetPtr()[k], rendering.draws[0].view[k]) << k;
        EXPECT_EQ(view.GetPtr()[k], device.GetViewMatrix()[k]) << k;
        EXPECT_EQ(world.GetPtr()[k], device.GetWorldMatrix()[k]) << k;
    }
    EXPECT_EQ(time.Frame(), layout.GetLastUsedFrame());

    // The raw form draws with the device's matrices as they are.
    time.Advance(1);
    layout.RenderRaw(channels);
    ASSERT_EQ(2u, rendering.draws.size());
    EXPECT_EQ(view.GetPtr()[12], rendering.draws[1].view[12]);
    EXPECT_EQ(time.Frame(), layout.GetLastUsedFrame());
    DestroyGfxDevice();
}

TEST_F(TextLayout, TagsThatDoNotNestAreDrawnAsCharacters)
{
    LayoutRequest request{"<b><i>x</b></i>"};
    request.richText = true;
    TextMeshGenerator2& layout = Layout(request);
    EXPECT_EQ(Triangles({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}), MeshIndices(*layout.GetMesh(), 0));
    EXPECT_EQ(Vector2f(150, 0), layout.GetCursorPositions().back());
}

TEST_F(TextLayout, VertexColoursFollowTheDevicesByteOrder)
{
    for (bool swizzled : {false, true})
    {
        SCOPED_TRACE(swizzled);
        gGraphicsCaps.needsToSwizzleVertexColors = swizzled;
        const Mesh& mesh = *Layout(LayoutRequest{swizzled ? "BGRA" : "RGBA"}, ColorRGBA32(10, 20, 30, 40)).GetMesh();
        EXPECT_EQ(swizzled, mesh.GetVertexColorsSwizzled());
        const ColorRGBA32 stored = MeshColor(mesh, 5);
        EXPECT_EQ(swizzled ? ColorRGBA32(30, 20, 10, 40) : ColorRGBA32(10, 20, 30, 40), stored);
    }
    gGraphicsCaps.needsToSwizzleVertexColors = false;
}
