#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Input/InputEvent.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
InputEvent ClipEvent(int type, float x, float y, float dx = 0.0F, float dy = 0.0F)
{
    InputEvent event;
    event.Init();
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(dx, dy);
    return event;
}

Matrix4x4f ClipScale(float s)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(s, s, 1.0F));
    return m;
}

TEST(GUIClipState, TheBaseClipIsTheIdentity)
{
    GUIClipState clip;
    InputEvent event = ClipEvent(InputEvent::kMouseDown, 12, 34);
    clip.BeginOnGUI(event);
    EXPECT_EQ(event.mousePosition.x, 12.0F);
    EXPECT_EQ(event.mousePosition.y, 34.0F);
    EXPECT_EQ(clip.Clip(Vector2f(3, 4)).x, 3.0F);
    EXPECT_EQ(clip.Unclip(Vector2f(3, 4)).y, 4.0F);
    EXPECT_EQ(clip.Clip(Rectf(1, 2, 3, 4)), Rectf(1, 2, 3, 4));
    EXPECT_EQ(clip.Unclip(Rectf(1, 2, 3, 4)), Rectf(1, 2, 3, 4));
    EXPECT_TRUE(clip.GetEnabled());
    EXPECT_EQ(clip.GetVisibleRect(), Rectf(-10000, -10000, 40000, 40000));
}

TEST(GUIClipState, AChildCutAtItsParentKeepsItsContentInPlace)
{
    GUIClipState clip;
    InputEvent event = ClipEvent(InputEvent::kMouseDown, 0, 0);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(100, 100, 200, 200), Vector2f(0, 0), Vector2f(0, 0), false);
    const Vector2f inner(30, 40);
    const Vector2f screenBefore(100 - 20 + 30 + 0, 100 - 10 + 40);
    clip.Push(event, Rectf(-20, -10, 50, 60), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(clip.GetTopMostPhysicalRect(), Rectf(100, 100, 30, 50));
    EXPECT_EQ(clip.m_GUIClips.back().m_ScrollOffset.x, -20.0F);
    EXPECT_EQ(clip.m_GUIClips.back().m_ScrollOffset.y, -10.0F);
    EXPECT_EQ(clip.Unclip(inner).x, screenBefore.x);
    EXPECT_EQ(clip.Unclip(inner).y, screenBefore.y);
    EXPECT_EQ(clip.GetTopRect(), Rectf(-20, -10, 50, 60));

    // Entirely outside: no width.
    clip.Pop(event);
    clip.Push(event, Rectf(500, 10, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(clip.GetTopMostPhysicalRect().width, 0.0F);
    EXPECT_FALSE(clip.GetEnabled());
}

TEST(GUIClipState, MousePositionsFollowTheTopClipAndTheMatrix)
{
    GUIClipState clip;
    InputEvent event = ClipEvent(InputEvent::kMouseDrag, 100, 100, 10, 4);
    clip.BeginOnGUI(event);
    clip.SetMatrix(event, ClipScale(2.0F));
    EXPECT_EQ(event.mousePosition.x, 50.0F);
    EXPECT_EQ(event.mousePosition.y, 50.0F);
    EXPECT_EQ(event.delta.x, 5.0F);
    EXPECT_EQ(event.delta.y, 2.0F);
    clip.Push(event, Rectf(40, 45, 20, 20), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(event.mousePosition.x, 10.0F);
    EXPECT_EQ(event.mousePosition.y, 5.0F);
    EXPECT_TRUE(clip.GetEnabled());
    clip.Pop(event);
    clip.EndOnGUI(event);
    EXPECT_EQ(event.mousePosition.x, 100.0F);
    EXPECT_EQ(event.delta.x, 10.0F);
}

TEST(GUIClipState, AScrollWheelKeepsItsDeltaThroughPushAndPop)
{
    GUIClipState clip;
    InputEvent event = ClipEvent(InputEvent::kScrollWheel, 50, 50, 0, 3);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(10, 10, 100, 100), Vector2f(0, -30), Vector2f(0, 0), false);
    EXPECT_EQ(event.delta.y, 3.0F);
    clip.Pop(event);
    EXPECT_EQ(event.delta.y, 3.0F);
}

TEST(GUIClipState, MisuseIsLoggedAndIgnored)
{
    LogCapture log;
    GUIClipState clip;
    InputEvent event = ClipEvent(InputEvent::kRepaint, 100, 100);
    clip.Push(event, Rectf(0, 0, 1, 1), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(log.Count("GUIClip pushing empty stack not allowed."), 1);
    clip.BeginOnGUI(event);
    clip.Pop(event);
    EXPECT_EQ(log.Count("Invalid GUIClip stack popping"), 1);
    EXPECT_EQ(clip.GetCount(), 1u);

    Matrix4x4f singular = ClipScale(2.0F);
    singular.Get(2, 2) = 0.0F;
    clip.SetMatrix(event, ClipScale(2.0F));
    clip.SetMatrix(event, singular);
    EXPECT_EQ(log.Count("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?"), 1);
    EXPECT_EQ(clip.GetMatrix().Get(0, 0), 2.0F);
    EXPECT_EQ(event.mousePosition.x, 50.0F);

    clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    clip.EndOnGUI(event);
    EXPECT_EQ(log.Count("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"), 1);
    clip.m_GUIClips.clear();
    clip.EndOnGUI(event);
    EXPECT_EQ(log.Count("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)"), 1);
}

TEST(GUIClipState, UnbalancedClipsAreNotReportedForUsedOrIgnoredEvents)
{
    LogCapture log;
    for (int type : {InputEvent::kUsed, InputEvent::kIgnore})
    {
        GUIClipState clip;
        InputEvent event = ClipEvent(InputEvent::kMouseDown, 1, 1);
        clip.BeginOnGUI(event);
        clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
        event.type = type;
        clip.EndOnGUI(event);
    }
    EXPECT_TRUE(log.Messages().empty());
}

TEST(GUIClipState, ResetOffsetStartsTheRenderOffsetAtTheClip)
{
    GUIClipState clip;
    InputEvent event = ClipEvent(InputEvent::kMouseDown, 1, 1);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(10, 20, 100, 100), Vector2f(0, 0), Vector2f(1, 2), false);
    EXPECT_EQ(clip.m_GUIClips.back().m_RenderOffset.x, 1.0F);
    clip.Push(event, Rectf(5, 5, 50, 50), Vector2f(-3, 0), Vector2f(1, 2), true);
    const GUIClip& top = clip.m_GUIClips.back();
    EXPECT_EQ(top.m_RenderOffset.x, 15.0F - 3.0F + 1.0F);
    EXPECT_EQ(top.m_RenderOffset.y, 25.0F + 0.0F + 2.0F);
}

// The projection of a clip against the reference of gui_clip_reference.py.
TEST(GUIClipState, ProjectionsPutLocalPointsWhereTheReferenceDoes)
{
    struct Case
    {
        GUIClip clip;
        Matrix4x4f matrix;
        float width, height;
    };
    auto makeClip = [](Rectf physical, Vector2f scroll, Vector2f render) {
        GUIClip c;
        c.m_PhysicalRect = physical;
        c.m_Rect = physical;
        c.m_ScrollOffset = scroll;
        c.m_RenderOffset = render;
        return c;
    };
    Matrix4x4f rotated;
    rotated.SetTRS(Vector3f(40, -12, 0), Quaternionf(0.0F, 0.0F, std::sin(0.3F), std::cos(0.3F)), Vector3f(1.5F, 0.75F, 1.0F));
    const std::vector<Case> cases = {
        {makeClip(Rectf(-10000, -10000, 40000, 40000), Vector2f(10000, 10000), Vector2f(0, 0)), Matrix4x4f::identity, 640, 480},
        {makeClip(Rectf(100, 50, 200, 100), Vector2f(0, 0), Vector2f(0, 0)), Matrix4x4f::identity, 640, 480},
        {makeClip(Rectf(100.4F, 50.6F, 200, 100), Vector2f(-15, 7), Vector2f(3, 1)), Matrix4x4f::identity, 320, 200},
        {makeClip(Rectf(100, 50, 200, 100), Vector2f(-15, 7), Vector2f(0, 0)), ClipScale(2.0F), 640, 480},
        {makeClip(Rectf(60, 30, 120, 90), Vector2f(4, -8), Vector2f(0, 0)), rotated, 512, 256},
    };
    const std::vector<Vector2f> points = {Vector2f(0, 0), Vector2f(10, 20), Vector2f(-7.5F, 33), Vector2f(150, 80)};

    PythonScriptRun run;
    const std::string input = run.Path("gui_clip_cases.txt");
    const std::string output = run.Path("gui_clip_expected.txt");
    {
        std::ofstream file(input);
        file.precision(9);
        for (const Case& c : cases)
        {
            const float cx = std::floor(c.clip.m_PhysicalRect.x - c.clip.m_RenderOffset.x + 0.5F);
            const float cy = std::floor(c.clip.m_PhysicalRect.y - c.clip.m_RenderOffset.y + 0.5F);
            file << cx << ' ' << cy << ' ' << c.clip.m_ScrollOffset.x << ' ' << c.clip.m_ScrollOffset.y << ' ' << c.width << ' ' << c.height;
            for (int r = 0; r < 4; ++r)
                for (int col = 0; col < 4; ++col)
                    file << ' ' << c.matrix.Get(r, col);
            file << ' ' << points.size();
            for (const Vector2f& p : points)
                file << ' ' << p.x << ' ' << p.y;
            file << '\n';
        }
    }
    ASSERT_TRUE(run.Run(std::string(NERIN_IMGUI_TEST_SCRIPTS) + "/gui_clip_reference.py", ShellQuote(input) + " " + ShellQuote(output)));
    std::ifstream expected(output);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Matrix4x4f projection = CalculateGUIClipProjection(cases[i].clip, cases[i].matrix, cases[i].width, cases[i].height);
        for (const Vector2f& p : points)
        {
            float ex = 0, ey = 0;
            ASSERT_TRUE(expected >> ex >> ey);
            const Vector4f h = projection.MultiplyVector4(Vector4f(p.x, p.y, 0.0F, 1.0F));
            EXPECT_NEAR(h.x / h.w, ex, 2e-4) << "case " << i << " point " << p.x << "," << p.y;
            EXPECT_NEAR(h.y / h.w, ey, 2e-4) << "case " << i << " point " << p.x << "," << p.y;
        }
    }
}
}

namespace
{
// The clip texture's matrix maps the clip rectangle onto texels 1 to 14 of 16; the ring is transparent.
TEST(GUIClipTexture, TheClipRectangleCoversTheOpaqueInterior)
{
    const Rectf r(10, 20, 40, 80);
    const Matrix4x4f m = CalculateGUIClipTextureMatrix(r);
    struct
    {
        float x, y, u, v;
    } cases[] = {{10, 20, 0.0625F, 0.0625F}, {50, 100, 0.9375F, 0.9375F}, {30, 60, 0.5F, 0.5F}, {9, 19, 0.0625F - 0.875F / 40, 0.0625F - 0.875F / 80}};
    for (const auto& c : cases)
    {
        const Vector4f uv = m.MultiplyVector4(Vector4f(c.x, c.y, 5.0F, 1.0F));
        EXPECT_FLOAT_EQ(uv.x, c.u);
        EXPECT_FLOAT_EQ(uv.y, c.v);
        EXPECT_FLOAT_EQ(uv.z, 1.0F);
        EXPECT_FLOAT_EQ(uv.w, 1.0F);
    }
    EXPECT_TRUE(std::isinf(CalculateGUIClipTextureMatrix(Rectf(0, 0, 0, 10)).Get(0, 0)));

    const int expected[4][4] = {{0, 0, 0, 0}, {0, 255, 255, 0}, {0, 255, 255, 0}, {0, 0, 0, 0}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GUIClipTexturePixel(x, y, 4, 4), expected[y][x]) << x << "," << y;
    EXPECT_EQ(GUIClipTexturePixel(1, 14, 16, 16), 255);
    EXPECT_EQ(GUIClipTexturePixel(15, 3, 16, 16), 0);
}
}
