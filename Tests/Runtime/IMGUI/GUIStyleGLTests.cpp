// Style drawing on llvmpipe: every pixel of the 128 x 128 frame buffer against an image written by hand
// from the rectangles the drawing must cover (the count of differing pixels must be 0).

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Filters/DrawUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextBatch.h"
#include "Runtime/Interfaces/IMeshRendering.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/Runtime/Camera/RenderLayers/GUITestSupport.h"
#include "Tools/SerializedFileWriter/Shaders/GUIStyleShaders.h"

namespace
{
struct RGB
{
    int r, g, b;
    bool operator==(const RGB& o) const { return r == o.r && g == o.g && b == o.b; }
};

class StyleScreen : public IScreenManager
{
public:
    bool GetShowCursor() const override { return true; }
    int GetWidth() const override { return 128; }
    int GetHeight() const override { return 128; }
};

Shader* StyleShader(const char* text)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(text);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    return shader;
}

class GUIStyleGLTest : public GUIGLTest
{
protected:
    void SetUp() override
    {
        GUIGLTest::SetUp();
        if (HasFatalFailure())
            return;
        SetIScreenManager(&screen);
        if (builtintex::GetWhiteTexture() == nullptr)
            builtintex::GenerateBuiltinTextures();
        else
            builtintex::ReinitBuiltinTextures();
        Shader* clip = StyleShader(kGUITextureClipShaderSource);
        Shader* text = StyleShader(kGUITextureClipTextShaderSource);
        ASSERT_TRUE(clip->IsSupported());
        ASSERT_TRUE(text->IsSupported());
        InitializeGUIStyleMaterialsWithShaders(clip, text, nullptr);
        InitGUIState();
        GUIState& state = GetGUIState();
        state.GetCurrentEvent().Init();
        state.GetCurrentEvent().type = InputEvent::kRepaint;
        state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
        state.BeginOnGUI(object);
    }
    void TearDown() override
    {
        if (IsGUIStateInitialized())
        {
            GetGUIState().EndOnGUI();
            CleanupGUIState();
        }
        CleanupGUIStyleResources();
        SetIScreenManager(nullptr);
        GUIGLTest::TearDown();
    }
    Texture2D& Solid(uint8_t r, uint8_t g, uint8_t b) { return MakeSolidTexture(4, 4, r, g, b, 255); }
    // The frame buffer in GUI rows (row 0 at the top) against the expected colour of every pixel.
    int CountDifferences(const std::function<RGB(int x, int y)>& expected, std::string& firstDifference)
    {
        // As the end of an OnGUI does: texts held for one draw are drawn before the frame is read.
        FlushGUITextBatch();
        int count = 0;
        for (int y = 0; y < kTarget; ++y)
            for (int x = 0; x < kTarget; ++x)
            {
                const gltest::Pixel p = Read(x, kTarget - 1 - y);
                const RGB want = expected(x, y);
                if (!(RGB{p.r, p.g, p.b} == want))
                {
                    if (count == 0)
                    {
                        std::ostringstream text;
                        text << "(" << x << ", " << y << ") is " << p.r << "," << p.g << "," << p.b << " not " << want.r << "," << want.g << ","
                             << want.b;
                        firstDifference = text.str();
                    }
                    ++count;
                }
            }
        return count;
    }
    static bool In(int x, int y, int left, int top, int width, int height)
    {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
    GUIState& State() { return GetGUIState(); }
    InputEvent& Event() { return GetGUIState().GetCurrentEvent(); }

    StyleScreen screen;
    ObjectGUIState object;
    GUIStyle style;
};

TEST_F(GUIStyleGLTest, AControlHalfOutsideAScrollViewIsCutSharp)
{
    style.m_Normal.m_Background = Solid(255, 0, 0).GetInstanceID();
    State().m_ClipState.Push(Event(), Rectf(20, 20, 40, 40), Vector2f(0, 0), Vector2f(0, 0), false);
    // Screen x 0 to 60, of which the clip keeps 20 to 60.
    style.Draw(State(), Rectf(-20, 10, 60, 20), GUIContent(), false, false, false, false);
    State().m_ClipState.Pop(Event());
    std::string first;
    EXPECT_EQ(CountDifferences([](int x, int y) { return In(x, y, 20, 30, 40, 20) ? RGB{255, 0, 0} : RGB{0, 0, 0}; }, first), 0) << first;
}

TEST_F(GUIStyleGLTest, NineSliceBackgroundKeepsItsBorders)
{
    // 4 x 4: blue corners, green edges, red centre; borders of one pixel on every side.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const int edges = (x == 0 || x == 3) + (y == 0 || y == 3);
            rgba.insert(rgba.end(), {uint8_t(edges == 0 ? 255 : 0), uint8_t(edges == 1 ? 255 : 0), uint8_t(edges == 2 ? 255 : 0), 255});
        }
    style.m_Normal.m_Background = MakeTexture(4, 4, rgba).GetInstanceID();
    style.m_Border = RectOffset(1, 1, 1, 1);
    style.m_Overflow = RectOffset(2, 0, 0, 1);
    style.Draw(State(), Rectf(12, 10, 18, 12), GUIContent(), false, false, false, false);
    // Grown by the overflow: (10, 10, 20, 13).
    auto expected = [](int x, int y) {
        if (!In(x, y, 10, 10, 20, 13))
            return RGB{0, 0, 0};
        const int edges = (x == 10 || x == 29) + (y == 10 || y == 22);
        return edges == 0 ? RGB{255, 0, 0} : edges == 1 ? RGB{0, 255, 0} : RGB{0, 0, 255};
    };
    std::string first;
    EXPECT_EQ(CountDifferences(expected, first), 0) << first;
}

TEST_F(GUIStyleGLTest, ADisabledGUIDrawsAtHalfAlpha)
{
    style.m_Normal.m_Background = Solid(255, 255, 255).GetInstanceID();
    State().m_OnGUIState.m_Enabled = 0;
    style.Draw(State(), Rectf(40, 40, 20, 20), GUIContent(), false, false, false, false);
    State().m_OnGUIState.m_Enabled = 1;
    style.Draw(State(), Rectf(70, 40, 20, 20), GUIContent(), false, false, false, false);
    std::string first;
    EXPECT_EQ(CountDifferences(
                  [](int x, int y) {
                      if (In(x, y, 40, 40, 20, 20))
                          return RGB{128, 128, 128};
                      return In(x, y, 70, 40, 20, 20) ? RGB{255, 255, 255} : RGB{0, 0, 0};
                  },
                  first),
              0)
        << first;
}

// Text layouts draw their meshes through the renderers' service, which this program's modules lack.
class StyleMeshRendering : public IMeshRendering
{
public:
    void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex) override { DrawUtil::DrawMeshRaw(channels, mesh, subMeshIndex); }
    void SetMeshRendererSharedMesh(Nerin::GameObject&, Mesh&) override {}
};
StyleMeshRendering s_StyleMeshRendering;

class GUIStyleTextGLTest : public GUIStyleGLTest
{
protected:
    void SetUp() override
    {
        GUIStyleGLTest::SetUp();
        if (HasFatalFailure())
            return;
        SetIMeshRendering(&s_StyleMeshRendering);
        font = MakeBoxFont(*world, nullptr);
        style.m_Font = font->GetInstanceID();
        // The text itself is invisible: only cursor and selection show.
        style.m_Normal.m_TextColor = ColorRGBAf(0, 0, 0, 0);
    }
    GUIContent Text(const char* text)
    {
        GUIContent content;
        content.m_Text = UTF16String(text);
        return content;
    }
    void TearDown() override
    {
        SetIMeshRendering(nullptr);
        GUIStyleGLTest::TearDown();
    }
    Font* font = nullptr;
};

TEST_F(GUIStyleTextGLTest, ACursorAtTheEndOfAFullFieldIsDrawnOnePixelIn)
{
    // "aaa" is 30 wide: the end of the text is the field's right edge, x 40.
    style.DrawTextSelection(State(), Rectf(10, 10, 30, 20), Text("aaa"), 3, 3, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 1, 1));
    // In a wider field the cursor stays at the end.
    style.DrawTextSelection(State(), Rectf(10, 60, 50, 20), Text("aaa"), 3, 3, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 1, 1));
    std::string first;
    EXPECT_EQ(CountDifferences([](int x, int y) { return In(x, y, 39, 10, 1, 15) || In(x, y, 40, 60, 1, 15) ? RGB{255, 255, 255} : RGB{0, 0, 0}; },
                               first),
              0)
        << first;
}

TEST_F(GUIStyleTextGLTest, ASelectionOverThreeLinesDrawsThreeRectangles)
{
    // Wrapped at 45: "aaaa" on each of three lines 15 apart; from index 2 (x 30) to index 12 (line 3, x 30).
    style.m_WordWrap = true;
    style.DrawTextSelection(State(), Rectf(10, 10, 45, 50), Text("aaaa aaaa aaaa"), 2, 12, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 1, 1));
    std::string first;
    EXPECT_EQ(CountDifferences(
                  [](int x, int y) {
                      const bool selected = In(x, y, 30, 10, 25, 15) || In(x, y, 10, 25, 45, 15) || In(x, y, 10, 40, 21, 15);
                      return selected ? RGB{0, 0, 255} : RGB{0, 0, 0};
                  },
                  first),
              0)
        << first;
}

TEST_F(GUIStyleTextGLTest, ASelectionEndingAtALineStartSkipsTheLastRectangle)
{
    style.m_WordWrap = true;
    // Index 10 is the start of the third line.
    style.DrawTextSelection(State(), Rectf(10, 10, 45, 50), Text("aaaa aaaa aaaa"), 2, 10, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 1, 1));
    std::string first;
    EXPECT_EQ(CountDifferences(
                  [](int x, int y) { return In(x, y, 30, 10, 25, 15) || In(x, y, 10, 25, 45, 15) ? RGB{0, 0, 255} : RGB{0, 0, 0}; }, first),
              0)
        << first;
}

// The frame buffer's pixels in GUI rows.
std::vector<RGB> GUIStyleReadFrame(GUIGLTest& test, const std::function<gltest::Pixel(int, int)>& read)
{
    FlushGUITextBatch();
    std::vector<RGB> frame;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const gltest::Pixel p = read(x, 127 - y);
            frame.push_back(RGB{p.r, p.g, p.b});
        }
    return frame;
}

TEST_F(GUIStyleTextGLTest, ClippedTextKeepsOnlyWhatLiesInsideTheClip)
{
    // Glyph boxes sampled from a white texture, in yellow.
    font->SetTexture(PPtr<Texture>(&Solid(255, 255, 255)));
    style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 0, 1);
    const GUIContent content = Text("abcdefg");
    style.Draw(State(), Rectf(10, 30, 100, 30), content, false, false, false, false);
    const std::vector<RGB> whole = GUIStyleReadFrame(*this, [this](int x, int y) { return Read(x, y); });
    int lit = 0;
    for (const RGB& p : whole)
        lit += p == RGB{255, 255, 0};
    int other = 0;
    RGB sample{0, 0, 0};
    for (const RGB& p : whole)
        if (!(p == RGB{0, 0, 0}) && !(p == RGB{255, 255, 0}))
        {
            ++other;
            sample = p;
        }
    ASSERT_GT(lit, 100) << other << " other pixels, e.g. " << sample.r << "," << sample.g << "," << sample.b;

    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    State().m_ClipState.Push(Event(), Rectf(35, 0, 30, 128), Vector2f(0, 0), Vector2f(0, 0), false);
    style.Draw(State(), Rectf(10 - 35, 30, 100, 30), content, false, false, false, false);
    State().m_ClipState.Pop(Event());
    std::string first;
    EXPECT_EQ(CountDifferences([&whole](int x, int y) { return x >= 35 && x < 65 ? whole[y * 128 + x] : RGB{0, 0, 0}; }, first), 0) << first;
}

TEST_F(GUIStyleTextGLTest, ADisabledGUIDrawsNoCursor)
{
    State().m_OnGUIState.m_Enabled = 0;
    style.DrawTextSelection(State(), Rectf(10, 10, 50, 20), Text("aaa"), 1, 1, ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 1, 1));
    style.DrawCursor(State(), Rectf(10, 10, 50, 20), Text("aaa"), 1, ColorRGBAf(1, 1, 1, 1));
    std::string first;
    EXPECT_EQ(CountDifferences([](int, int) { return RGB{0, 0, 0}; }, first), 0) << first;
}
// Consecutive texts are drawn as one; each sequence's frame must still be every draw's own picture
// painted over the earlier ones in the sequence's order: texts keep their colours, their clips and
// their places, and whatever is drawn between two texts lies over the first and under the second.
// Rectangles are in screen pixels; a text inside a clip is drawn at its screen rectangle less the
// clip's corner.
struct BatchStep
{
    enum Kind
    {
        kText,
        kClippedText,  // a style that clips its content to the rectangle
        kHiddenText,   // in a font of its own whose texture is transparent: draws nothing
        kBackground,   // a style background of a solid texture
        kOtherPass,    // a quad drawn by another pass with the device's immediate calls
        kPushClip,
        kPopClip,
        kMoveGUI,           // GUI.matrix: a translation by (rect.x, rect.y)
        kDeviceProjection,  // other code moves the device's projection by (rect.x, rect.y) pixels
        kDeviceViewport     // other code sets the device's viewport to rect (from the bottom left)
    } kind;
    Rectf rect;
    RGB color;
    int length = 3;  // of the text: "abcabc..."
};

struct BatchCase
{
    const char* name;
    std::vector<BatchStep> steps;
    int draws;  // draw calls of the whole sequence
};

class GUITextBatchGLTest : public GUIStyleTextGLTest
{
protected:
    void SetUp() override
    {
        GUIStyleTextGLTest::SetUp();
        if (HasFatalFailure())
            return;
        white = &Solid(255, 255, 255);
        font->SetTexture(PPtr<Texture>(white));
        Font* hiddenFont = MakeBoxFont(*world, nullptr);
        hiddenFont->SetTexture(PPtr<Texture>(&MakeSolidTexture(4, 4, 255, 255, 255, 0)));
        hidden.m_Font = hiddenFont->GetInstanceID();
    }
    static bool IsDraw(const BatchStep& step) { return step.kind <= BatchStep::kOtherPass; }
    // Runs the steps, drawing only the one at `only` when it is not -1: then nothing after it runs, since
    // nothing later may change it, and clips are left out (the expected picture cuts that draw itself)
    // with its rectangle in screen pixels.
    void Run(const std::vector<BatchStep>& steps, int only)
    {
        const float black[4] = {0, 0, 0, 0};
        device->Clear(kGfxClearColor, black, 1.0F, 0);
        Vector2f corner(0, 0);
        for (size_t i = 0; i < steps.size(); ++i)
        {
            const BatchStep& step = steps[i];
            if (only != -1 && int(i) > only)
                break;
            if (IsDraw(step) && only != -1 && only != int(i))
                continue;
            const Rectf r(step.rect.x - corner.x, step.rect.y - corner.y, step.rect.width, step.rect.height);
            const ColorRGBAf color(step.color.r / 255.0F, step.color.g / 255.0F, step.color.b / 255.0F, 1.0F);
            switch (step.kind)
            {
                case BatchStep::kText:
                case BatchStep::kClippedText:
                {
                    std::string text;
                    for (int c = 0; c < step.length; ++c)
                        text += char('a' + c % 3);
                    style.m_Normal.m_TextColor = color;
                    style.m_Clipping = step.kind == BatchStep::kClippedText ? 1 : 0;
                    style.Draw(State(), r, Text(text.c_str()), false, false, false, false);
                    style.m_Clipping = 0;
                    break;
                }
                case BatchStep::kHiddenText:
                    hidden.m_Normal.m_TextColor = color;
                    hidden.Draw(State(), r, Text("abc"), false, false, false, false);
                    break;
                case BatchStep::kBackground:
                {
                    GUIStyle box;
                    box.m_Normal.m_Background = Solid(uint8_t(step.color.r), uint8_t(step.color.g), uint8_t(step.color.b)).GetInstanceID();
                    box.Draw(State(), r, GUIContent(), false, false, false, false);
                    break;
                }
                case BatchStep::kOtherPass:
                {
                    Nerin::Material* material = GetGUIBlendMaterial();
                    material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), white);
                    material->SetPass(0, 0, false);
                    device->ImmediateBegin(kPrimitiveQuads);
                    const float xs[4] = {r.x, r.x + r.width, r.x + r.width, r.x};
                    const float ys[4] = {r.y, r.y, r.y + r.height, r.y + r.height};
                    for (int v = 0; v < 4; ++v)
                    {
                        device->ImmediateColor(color.r, color.g, color.b, 1.0F);
                        device->ImmediateTexCoordAll(0.5F, 0.5F, 0.0F);
                        device->ImmediateVertex(xs[v], ys[v], 0.0F);
                    }
                    device->ImmediateEnd();
                    break;
                }
                case BatchStep::kPushClip:
                    if (only == -1)
                    {
                        State().m_ClipState.Push(Event(), step.rect, Vector2f(0, 0), Vector2f(0, 0), false);
                        corner = Vector2f(step.rect.x, step.rect.y);
                    }
                    break;
                case BatchStep::kPopClip:
                    if (only == -1)
                    {
                        State().m_ClipState.Pop(Event());
                        corner = Vector2f(0, 0);
                    }
                    break;
                case BatchStep::kMoveGUI:
                {
                    Matrix4x4f move;
                    move.SetTranslate(Vector3f(step.rect.x, step.rect.y, 0.0F));
                    State().m_ClipState.SetMatrix(Event(), move);
                    break;
                }
                case BatchStep::kDeviceProjection:
                {
                    Matrix4x4f move;
                    move.SetTranslate(Vector3f(step.rect.x, step.rect.y, 0.0F));
                    device->SetProjectionMatrix(Matrix4x4f(device->GetProjectionMatrix()) * move);
                    break;
                }
                case BatchStep::kDeviceViewport:
                    device->SetViewport(int(step.rect.x), int(step.rect.y), int(step.rect.width), int(step.rect.height));
                    break;
            }
        }
        State().m_ClipState.SetMatrix(Event(), Matrix4x4f::identity);
        FlushGUITextBatch();
    }
    Texture2D* white = nullptr;
    GUIStyle hidden;
};

const BatchCase kBatchCases[] = {
    {"a background and a label over a label",
     {{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}},
      {BatchStep::kBackground, Rectf(20, 5, 30, 40), {255, 0, 0}},
      {BatchStep::kText, Rectf(15, 20, 60, 20), {0, 255, 255}}},
     3},
    {"buttons whose backgrounds keep clear of the labels before them: the backgrounds go first",
     {{BatchStep::kBackground, Rectf(10, 10, 40, 20), {255, 0, 0}},
      {BatchStep::kText, Rectf(10, 10, 40, 20), {255, 255, 0}},
      {BatchStep::kBackground, Rectf(60, 10, 40, 20), {0, 255, 0}},
      {BatchStep::kText, Rectf(60, 10, 40, 20), {0, 255, 255}},
      {BatchStep::kBackground, Rectf(10, 60, 40, 20), {0, 0, 255}},
      {BatchStep::kText, Rectf(10, 60, 40, 20), {255, 0, 255}}},
     4},
    {"a background over the first of two labels held",
     {{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}},
      {BatchStep::kText, Rectf(10, 60, 60, 20), {0, 255, 255}},
      {BatchStep::kBackground, Rectf(20, 5, 30, 20), {255, 0, 0}},
      {BatchStep::kText, Rectf(15, 90, 60, 20), {255, 0, 255}}},
     3},
    {"another pass's quad over a label held across a background",
     {{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}},
      {BatchStep::kBackground, Rectf(10, 60, 40, 20), {255, 0, 0}},
      {BatchStep::kOtherPass, Rectf(20, 5, 30, 40), {0, 0, 255}}},
     3},
    {"a background under a projection other code set, over a label held",
     {{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}},
      {BatchStep::kDeviceProjection, Rectf(20, 50, 0, 0), {0, 0, 0}},
      {BatchStep::kBackground, Rectf(-10, -40, 30, 40), {255, 0, 0}}},
     2},
    {"labels of three colours in a row",
     {{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}},
      {BatchStep::kText, Rectf(10, 40, 60, 20), {0, 255, 255}},
      {BatchStep::kText, Rectf(25, 45, 60, 20), {255, 0, 255}}},
     1},
    {"a label half outside a scroll view, then one after it",
     {{BatchStep::kPushClip, Rectf(30, 0, 40, 128), {0, 0, 0}},
      {BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}},
      {BatchStep::kPopClip, Rectf(), {0, 0, 0}},
      {BatchStep::kText, Rectf(10, 40, 60, 20), {0, 255, 255}}},
     2},
    {"a label clipped to its own rectangle, then a label",
     {{BatchStep::kClippedText, Rectf(10, 10, 25, 30), {255, 255, 0}},
      {BatchStep::kText, Rectf(10, 40, 60, 20), {0, 255, 255}}},
     2},
    {"two labels of more glyph vertices than 16-bit indices reach",
     {{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}, 9000},
      {BatchStep::kText, Rectf(15, 20, 60, 20), {0, 255, 255}, 9000}},
     2},
    {"a label of another font texture after a label",
     {{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}},
      {BatchStep::kHiddenText, Rectf(15, 12, 60, 20), {0, 255, 255}}},
     2},
    {"labels on both sides of a projection other code set",
     {{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}},
      {BatchStep::kDeviceProjection, Rectf(20, 50, 0, 0), {0, 0, 0}},
      {BatchStep::kText, Rectf(10, 10, 60, 20), {0, 255, 255}}},
     2},
    {"labels on both sides of a viewport other code set",
     {{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}},
      {BatchStep::kDeviceViewport, Rectf(0, 64, 64, 64), {0, 0, 0}},
      {BatchStep::kText, Rectf(40, 40, 60, 20), {0, 255, 255}}},
     2},
    {"labels on both sides of a moved GUI matrix",
     {{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}},
      {BatchStep::kMoveGUI, Rectf(20, 50, 0, 0), {0, 0, 0}},
      {BatchStep::kText, Rectf(10, 10, 60, 20), {0, 255, 255}}},
     2},
    {"another pass's quad between two labels",
     {{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}},
      {BatchStep::kOtherPass, Rectf(20, 5, 30, 40), {0, 0, 255}},
      {BatchStep::kText, Rectf(15, 20, 60, 20), {0, 255, 255}}},
     3},
};

TEST_F(GUITextBatchGLTest, ASequenceLooksAsIfEveryDrawWereMadeAlone)
{
    for (const BatchCase& test : kBatchCases)
    {
        SCOPED_TRACE(test.name);
        // Each draw alone, cut by the clip it lies in.
        std::vector<RGB> expected(size_t(kTarget) * kTarget, RGB{0, 0, 0});
        Rectf clip(0, 0, float(kTarget), float(kTarget));
        for (size_t i = 0; i < test.steps.size(); ++i)
        {
            const BatchStep& step = test.steps[i];
            if (step.kind == BatchStep::kPushClip)
                clip = step.rect;
            if (step.kind == BatchStep::kPopClip)
                clip = Rectf(0, 0, float(kTarget), float(kTarget));
            if (!IsDraw(step))
                continue;
            Rectf cut = clip;
            if (step.kind == BatchStep::kClippedText)
                cut.Clamp(step.rect);
            Run(test.steps, int(i));
            const std::vector<RGB> alone = GUIStyleReadFrame(*this, [this](int x, int y) { return Read(x, y); });
            int lit = 0;
            for (int y = 0; y < kTarget; ++y)
                for (int x = 0; x < kTarget; ++x)
                {
                    const RGB& p = alone[size_t(y) * kTarget + x];
                    if (p == RGB{0, 0, 0})
                        continue;
                    ++lit;
                    EXPECT_TRUE(p == step.color) << "draw " << i << " alone at (" << x << ", " << y << ") is " << p.r << "," << p.g << "," << p.b;
                    if (In(x, y, int(cut.x), int(cut.y), int(cut.width), int(cut.height)))
                        expected[size_t(y) * kTarget + x] = p;
                }
            if (step.kind == BatchStep::kHiddenText)
                EXPECT_EQ(lit, 0) << "draw " << i << " alone";
            else
                ASSERT_GT(lit, 20) << "draw " << i << " alone";
        }
        GfxDeviceStats& stats = device->GetFrameStats();
        stats.ResetFrame();
        stats.BeginFrameStats();
        Run(test.steps, -1);
        const int draws = stats.GetDrawStats().calls;
        stats.EndClientFrameStats();
        EXPECT_EQ(draws, test.draws);
        std::string first;
        EXPECT_EQ(CountDifferences([&expected](int x, int y) { return expected[size_t(y) * kTarget + x]; }, first), 0) << first;
    }
}

// A text alone lands where its layout puts it: "abc" at (10, 10) lights the glyph boxes from x 11 to 38
// (advance 10, box 1 to 9), ten rows high.
TEST_F(GUITextBatchGLTest, ALabelAloneLiesWhereItsLayoutPutsIt)
{
    Run({{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}}}, -1);
    const std::vector<RGB> frame = GUIStyleReadFrame(*this, [this](int x, int y) { return Read(x, y); });
    int left = kTarget, right = -1, top = kTarget, bottom = -1, lit = 0;
    for (int y = 0; y < kTarget; ++y)
        for (int x = 0; x < kTarget; ++x)
            if (frame[size_t(y) * kTarget + x] == RGB{255, 255, 0})
            {
                ++lit;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_EQ(left, 11);
    EXPECT_EQ(right, 38);
    EXPECT_EQ(bottom - top + 1, 10);
    EXPECT_EQ(lit, 3 * 8 * 10);
}

// A text is placed by the view matrix alone (setting it clears the world matrix): a world matrix left by
// other drawing moves neither a text drawn alone nor one drawn with others.
TEST_F(GUITextBatchGLTest, AWorldMatrixLeftOnTheDeviceDoesNotMoveALabel)
{
    Run({{BatchStep::kText, Rectf(10, 10, 60, 20), {255, 255, 0}}}, -1);
    const std::vector<RGB> plain = GUIStyleReadFrame(*this, [this](int x, int y) { return Read(x, y); });
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearColor, black, 1.0F, 0);
    Matrix4x4f move;
    move.SetTranslate(Vector3f(20.0F, 50.0F, 0.0F));
    device->SetWorldMatrix(move.GetPtr());
    style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 0, 1);
    style.Draw(State(), Rectf(10, 10, 60, 20), Text("abc"), false, false, false, false);
    FlushGUITextBatch();
    device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    std::string first;
    EXPECT_EQ(CountDifferences([&plain](int x, int y) { return plain[size_t(y) * kTarget + x]; }, first), 0) << first;
}

// The GUI manager's repaint leaves no text held: what a script's OnGUI drew is in the frame when the
// repaint returns, before whatever presents it.
GUIStyle* s_RepaintStyle = nullptr;
ObjectGUIState s_RepaintIDs;
bool RepaintUsesLayout(ListNode<RiduRerereviz>&) { return false; }
bool RepaintDoGUI(ListNode<RiduRerereviz>&, int, int)
{
    GUIState& state = GetGUIState();
    InputEvent& event = state.GetCurrentEvent();
    state.m_ClipState.BeginOnGUI(event);
    state.BeginOnGUI(s_RepaintIDs);
    GUIContent content;
    content.m_Text = UTF16String("abc");
    s_RepaintStyle->Draw(state, Rectf(10, 10, 60, 20), content, false, false, false, false);
    state.EndOnGUI();
    state.m_ClipState.EndOnGUI(event);
    return false;
}
ObjectGUIState& RepaintIDs(ListNode<RiduRerereviz>&) { return s_RepaintIDs; }
const GUIScriptAdapter kRepaintAdapter = {&RepaintUsesLayout, &RepaintDoGUI, &RepaintIDs};

TEST_F(GUITextBatchGLTest, ARepaintLeavesItsTextsInTheFrame)
{
    style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 0, 1);
    s_RepaintStyle = &style;
    ListNode<RiduRerereviz> node(nullptr);
    InitGUIManager();
    GUIManager::SetScriptAdapter(&kRepaintAdapter);
    GetGUIManager().AddGUIScript(node);
    GetGUIManager().Repaint();
    int lit = 0;
    for (int y = 0; y < kTarget; ++y)
        for (int x = 0; x < kTarget; ++x)
        {
            const gltest::Pixel p = Read(x, y);
            lit += p.r == 255 && p.g == 255 && p.b == 0;
        }
    node.RemoveFromList();
    GUIManager::SetScriptAdapter(nullptr);
    CleanupGUIManager();
    EXPECT_EQ(lit, 3 * 8 * 10);
}
}
