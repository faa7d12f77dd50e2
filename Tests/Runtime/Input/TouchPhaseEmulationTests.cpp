// Touch-phase emulation: a touch begun and ended in one frame over two frames, multi-taps by time and
// radius, finger IDs moving down, single-pointer mode.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Input/TouchPhaseEmulation.h"

namespace
{
// 100 dots per inch: the multi-tap radius is 100 x 0.4 x 0.393701 = 15.75 pixels.
const float kDotsPerInch = 100.0F;

std::vector<Touch> FrameTouches(const TouchPhaseEmulation& touches)
{
    std::vector<Touch> out;
    Touch touch;
    for (int i = 0; touches.GetTouch(i, touch); ++i)
        out.push_back(touch);
    EXPECT_EQ(int(out.size()), touches.GetTouchCount());
    return out;
}

// One tap of pointer 1 at (x, y) at time t, then the frame ends and the next one starts.
int Tap(TouchPhaseEmulation& touches, float x, float y, int64_t t)
{
    touches.AddTouchEvent(1, x, y, Touch::kBegan, t);
    touches.AddTouchEvent(1, x, y, Touch::kEnded, t + 10);
    touches.PreprocessTouches();
    int tapCount = -1;
    // The frame also shows the previous tap's end.
    for (const Touch& touch : FrameTouches(touches))
        if (touch.phase == Touch::kBegan)
            tapCount = touch.tapCount;
    touches.PostprocessTouches();
    return tapCount;
}
}

TEST(TouchPhaseEmulation, ATouchBegunAndEndedInOneFrameShowsBothPhasesOverTwoFrames)
{
    TouchPhaseEmulation touches(kDotsPerInch, false);
    touches.AddTouchEvent(1, 10.0F, 20.0F, Touch::kBegan, 1000);
    touches.AddTouchEvent(1, 12.0F, 20.0F, Touch::kEnded, 1005);
    touches.PreprocessTouches();
    std::vector<Touch> frame = FrameTouches(touches);
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(Touch::kBegan, frame[0].phase);
    EXPECT_EQ(0, frame[0].id);
    EXPECT_FLOAT_EQ(12.0F, frame[0].pos.x);
    EXPECT_FLOAT_EQ(0.005F, frame[0].deltaTime);

    touches.PostprocessTouches();
    frame = FrameTouches(touches);
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(Touch::kEnded, frame[0].phase);
    EXPECT_EQ(0, touches.GetActiveTouchCount());

    touches.PostprocessTouches();
    EXPECT_TRUE(FrameTouches(touches).empty());
}

TEST(TouchPhaseEmulation, TapsCountUpWithin150MillisecondsAndTheRadius)
{
    struct Case
    {
        const char* what;
        float x;
        int64_t time;
        int tapCount;
    } cases[] = {
        {"first tap", 100.0F, 1000, 1},
        {"quick and near", 110.0F, 1100, 2},
        {"again", 105.0F, 1200, 3},
        {"too far", 130.0F, 1300, 1},
        {"too late", 130.0F, 1460, 1},
        {"near the last", 131.0F, 1550, 2},
    };
    TouchPhaseEmulation touches(kDotsPerInch, false);
    EXPECT_NEAR(15.748F, TouchPhaseEmulation::GetMultiTapRadiusPixels(kDotsPerInch), 1e-3F);
    for (const Case& c : cases)
        EXPECT_EQ(c.tapCount, Tap(touches, c.x, 50.0F, c.time)) << c.what;
}

TEST(TouchPhaseEmulation, FingerIDsMoveDownToTheLowestFreeOne)
{
    TouchPhaseEmulation touches(kDotsPerInch, false);
    touches.AddTouchEvent(1, 10.0F, 10.0F, Touch::kBegan, 1000);
    touches.AddTouchEvent(2, 300.0F, 300.0F, Touch::kBegan, 1000);
    std::vector<Touch> frame = FrameTouches(touches);
    ASSERT_EQ(2u, frame.size());
    EXPECT_EQ(0, frame[0].id);
    EXPECT_EQ(1, frame[1].id);
    touches.PostprocessTouches();

    // Pointer 1 lifts; pointer 2 moves, lifts and comes down again once finger 0 has expired.
    touches.AddTouchEvent(1, 10.0F, 10.0F, Touch::kEnded, 1020);
    touches.AddTouchEvent(2, 310.0F, 300.0F, Touch::kMoved, 1020);
    frame = FrameTouches(touches);
    ASSERT_EQ(2u, frame.size());
    EXPECT_EQ(Touch::kMoved, frame[1].phase);
    EXPECT_FLOAT_EQ(10.0F, frame[1].deltaPos.x);
    touches.AddTouchEvent(2, 310.0F, 300.0F, Touch::kEnded, 1300);
    touches.PostprocessTouches();
    touches.PostprocessTouches();
    touches.AddTouchEvent(2, 310.0F, 300.0F, Touch::kBegan, 1400);
    frame = FrameTouches(touches);
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ(0, frame[0].id) << "finger 1 moved down to the expired finger 0";
    EXPECT_EQ(2, frame[0].tapCount);
    EXPECT_EQ(1u, touches.GetAllocatedFingerIDs());
}

TEST(TouchPhaseEmulation, ASinglePointerIgnoresFurtherPointersForGood)
{
    TouchPhaseEmulation touches(kDotsPerInch, true);
    EXPECT_FALSE(touches.IsMultiTouchEnabled());
    touches.SetMultiTouchEnabled(true);
    EXPECT_FALSE(touches.IsMultiTouchEnabled());
    touches.AddTouchEvent(3, 10.0F, 10.0F, Touch::kBegan, 1000);
    EXPECT_EQ(0, touches.GetTouchCount());
    touches.AddTouchEvent(0, 10.0F, 10.0F, Touch::kBegan, 1000);
    EXPECT_EQ(1, touches.GetTouchCount());
}
