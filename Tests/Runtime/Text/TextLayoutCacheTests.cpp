#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Tests/Runtime/Text/TextTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{

class TextLayoutCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextMeshGenerator2::Flush();
        m_Font = MakeBoxFont(m_Objects);
    }

    TextMeshGenerator2* Get(const char* text, int anchor = kUpperLeft, int alignment = kLeft, ColorRGBA32 color = kWhite, int fontSize = 0,
                            int fontStyle = 0)
    {
        return &TextMeshGenerator2::Get(UTF16String(text), m_Font, anchor, alignment, 0.0F, 16.0F, 1.0F, false, false, color, fontSize,
                                        fontStyle);
    }

    TextObjects m_Objects;
    Font* m_Font = nullptr;
};
} // namespace

TEST_F(TextLayoutCache, EqualRequestsShareOneLayout)
{
    TextMeshGenerator2* first = Get("Hello");
    EXPECT_EQ(first, Get("Hello"));
    EXPECT_NE(first, Get("Hello", kUpperLeft, kLeft, ColorRGBA32(255, 255, 255, 254)));
    EXPECT_NE(first, Get("Hellp"));
    EXPECT_NE(first, Get("Hell"));
    EXPECT_NE(first, Get("Hello", kUpperCenter, kLeft));
    EXPECT_NE(first, &TextMeshGenerator2::Get(UTF16String("Hello"), m_Font, kUpperLeft, kLeft, 0.0F, 16.0F, 1.0F, true, false, kWhite));
    // 0 and -0 are equal settings.
    TextMeshGenerator2* wrapped = &TextMeshGenerator2::Get(UTF16String("Hello"), m_Font, kUpperLeft, kLeft, -0.0F, 16.0F, 1.0F, false, false, kWhite);
    EXPECT_EQ(first, wrapped);
    EXPECT_EQ(6u, TextMeshGenerator2::GetCacheSize());
}

TEST_F(TextLayoutCache, MeasuringWithAnyAnchorReusesAnyLayout)
{
    TextMeshGenerator2* centred = Get("Hi", kMiddleCenter, kCenter);
    TextMeshGenerator2* right = Get("Hi", kLowerRight, kRight);
    EXPECT_EQ(centred, Get("Hi", kDontCare, kAuto));
    EXPECT_EQ(2u, TextMeshGenerator2::GetCacheSize());

    // Made for measuring, a layout is stored for the upper left anchor.
    TextMeshGenerator2* measured = Get("Other", kDontCare, kAuto);
    EXPECT_EQ(kUpperLeft, measured->GetAnchor());
    EXPECT_EQ(measured, Get("Other", kUpperLeft, kLeft));
    EXPECT_NE(right, centred);
}

TEST_F(TextLayoutCache, OverridesOnATextureFontWarnWhenALayoutIsMade)
{
    LogCapture log;
    TextMeshGenerator2* overridden = Get("Hi", kUpperLeft, kLeft, kWhite, 14, kStyleFlagBold);
    EXPECT_EQ(1, log.Count("Font size and style overrides are only supported for dynamic fonts."));
    EXPECT_EQ(std::vector<LogType>{LogType_Warning}, log.Types());
    EXPECT_EQ(overridden, Get("Hi", kUpperLeft, kLeft, kWhite, 14, kStyleFlagBold));
    // Laid out at the font's own size: the same layout as without the overrides.
    EXPECT_EQ(overridden, Get("Hi"));
    EXPECT_EQ(1, log.Count("overrides"));
    EXPECT_EQ(Rectf(0, 0, 20, 16), overridden->GetRect());
}

TEST_F(TextLayoutCache, LayoutsUnusedForMoreThanFiveFramesGo)
{
    TestTime time;
    TextMeshGenerator2* untouched = Get("untouched");
    time.Advance(5);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(1u, TextMeshGenerator2::GetCacheSize());
    time.Advance(1);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize());

    // A new layout counts as used in frame 0 until it is returned again or drawn.
    const int freshMeshID = Get("fresh")->GetMesh()->GetInstanceID();
    TextMeshGenerator2* returned = Get("returned", kUpperCenter, kCenter);
    EXPECT_EQ(0, returned->GetLastUsedFrame());
    Get("returned", kUpperCenter, kCenter);
    TextMeshGenerator2* drawn = Get("drawn");
    ChannelAssigns channels;
    drawn->RenderRaw(channels);
    EXPECT_EQ(time.Frame(), returned->GetLastUsedFrame());
    EXPECT_EQ(time.Frame(), drawn->GetLastUsedFrame());
    TextMeshGenerator2* second = Get("returned", kUpperRight, kRight);
    second->RenderRaw(channels);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(3u, TextMeshGenerator2::GetCacheSize());
    // A collected layout's mesh goes with it.
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(freshMeshID));
    // The survivors keep their order: measuring finds the earlier of the two "returned" layouts.
    EXPECT_EQ(returned, Get("returned", kDontCare, kAuto));

    time.Advance(5);
    Get("returned", kUpperCenter, kCenter);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(3u, TextMeshGenerator2::GetCacheSize());
    time.Advance(1);
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(1u, TextMeshGenerator2::GetCacheSize());
    EXPECT_EQ(returned, Get("returned", kUpperCenter, kCenter));
    (void)untouched;
}

TEST_F(TextLayoutCache, LoopStepsAndEventsReachTheCacheAndTheFontClock)
{
    TestTime time;
    Get("a");
    time.Advance(6);
    PlayerLoopStepFunction collect = GetModuleLoopStep(PlayerLoopAction::TextMeshGarbageCollect);
    ASSERT_NE(nullptr, collect);
    collect();
    EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize());

    const uint32_t before = Font::s_FrameCount;
    PlayerLoopStepFunction frameCount = GetModuleLoopStep(PlayerLoopAction::FontFrameCount);
    ASSERT_NE(nullptr, frameCount);
    frameCount();
    EXPECT_EQ(before + 1, Font::s_FrameCount);

    const int meshID = Get("b")->GetMesh()->GetInstanceID();
    SendEngineEvent(EngineEvent::FlushTextMeshes);
    EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize());
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(meshID));
}

TEST(TextLayoutWithoutFont, IsAnEmptyLayoutAfterAMessage)
{
    TextMeshGenerator2::Flush();
    LogCapture log;
    TextMeshGenerator2& layout = TextMeshGenerator2::Get(UTF16String("abc"), nullptr, kMiddleCenter, kAuto, 0.0F, 16.0F, 1.0F, false,
                                                         false, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(1, log.Count("Couldn't load default font or font material!"));
    EXPECT_EQ(std::vector<Vector2f>{Vector2f(0, 0)}, layout.GetCursorPositions());
    EXPECT_EQ(Rectf(), layout.GetRect());
    EXPECT_EQ(0, layout.GetMesh()->GetVertexCount());
    EXPECT_EQ(Vector2f(5, 5), layout.GetCursorPosition(Rectf(0, 0, 10, 10), 3));
    EXPECT_EQ(0, layout.GetCursorIndexAtPosition(Rectf(0, 0, 10, 10), Vector2f(50, 50)));
    TextMeshGenerator2::Flush();
}

TEST_F(TextLayoutCache, ManyLayoutsStayFoundWhileOthersAreCollected)
{
    TestTime time;
    // Enough layouts for the lookup table to grow several times; the kept half is used again later.
    std::vector<TextMeshGenerator2*> made;
    for (int i = 0; i < 600; ++i)
        made.push_back(Get(std::to_string(i).c_str()));
    ASSERT_EQ(600u, TextMeshGenerator2::GetCacheSize());
    time.Advance(6);
    for (int i = 0; i < 600; i += 2)
        EXPECT_EQ(made[size_t(i)], Get(std::to_string(i).c_str()));
    TextMeshGenerator2::GarbageCollect();
    EXPECT_EQ(300u, TextMeshGenerator2::GetCacheSize());
    for (int i = 0; i < 600; i += 2)
        EXPECT_EQ(made[size_t(i)], Get(std::to_string(i).c_str())) << i;
    EXPECT_EQ(300u, TextMeshGenerator2::GetCacheSize());
    // The collected ones are laid out again, once each.
    for (int i = 1; i < 600; i += 2)
        Get(std::to_string(i).c_str());
    for (int i = 1; i < 600; i += 2)
        Get(std::to_string(i).c_str());
    EXPECT_EQ(600u, TextMeshGenerator2::GetCacheSize());
    TextMeshGenerator2::Flush();
    EXPECT_EQ(0u, TextMeshGenerator2::GetCacheSize());
    EXPECT_NE(nullptr, Get("after a flush"));
}
