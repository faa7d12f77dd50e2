// The mapping of playback times into a clip's range, for every wrap mode, worked by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/AnimationWrapTime.h"

TEST(AnimationWrapTime, EveryModeMapsTimesOutsideTheRange)
{
    struct Case
    {
        int mode;
        float time;
        float expected;
    };
    // Range (1, 3): length 2, one ping-pong cycle lasts 4.
    const Case cases[] = {
        {kWrapModeDefault, 5.0F, 5.0F}, {kWrapModeDefault, -1.0F, -1.0F}, {kWrapModeDefault, 2.0F, 2.0F},
        {kWrapModeOnce, 5.0F, 3.0F}, {kWrapModeOnce, 3.0F, 3.0F}, {kWrapModeOnce, 0.0F, 1.0F}, {kWrapModeOnce, 2.5F, 2.5F},
        {kWrapModeClampForever, 9.0F, 3.0F}, {kWrapModeClampForever, -4.0F, 1.0F}, {kWrapModeClampForever, 1.0F, 1.0F},
        {kWrapModeLoop, 3.0F, 1.0F}, {kWrapModeLoop, 4.5F, 2.5F}, {kWrapModeLoop, 7.25F, 1.25F},
        {kWrapModeLoop, 0.5F, 2.5F}, {kWrapModeLoop, -3.0F, 1.0F}, {kWrapModeLoop, 1.5F, 1.5F},
        {kWrapModePingPong, 3.0F, 3.0F}, {kWrapModePingPong, 4.0F, 2.0F}, {kWrapModePingPong, 5.0F, 1.0F},
        {kWrapModePingPong, 6.0F, 2.0F}, {kWrapModePingPong, 9.5F, 1.5F}, {kWrapModePingPong, 0.0F, 2.0F},
        {kWrapModePingPong, -2.0F, 2.0F}, {kWrapModePingPong, 2.25F, 2.25F},
        // Unknown modes leave the time alone.
        {3, 5.0F, 5.0F}, {7, -1.0F, -1.0F}, {-1, 4.0F, 4.0F}, {16, 4.0F, 4.0F},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(WrapTime(c.time, {1.0F, 3.0F}, c.mode), c.expected) << "mode " << c.mode << " time " << c.time;
}

TEST(AnimationWrapTime, AnEmptyRangeRepeatsToItsStartInsteadOfNaN)
{
    for (int mode : {kWrapModeLoop, kWrapModePingPong})
        for (float time : {0.0F, 2.0F, -1.0F})
        {
            const float wrapped = WrapTime(time, {0.5F, 0.5F}, mode);
            EXPECT_FALSE(std::isnan(wrapped)) << mode;
            EXPECT_EQ(wrapped, 0.5F) << "mode " << mode << " time " << time;
        }
    EXPECT_EQ(WrapTime(2.0F, {0.5F, 0.5F}, kWrapModeOnce), 0.5F);
    EXPECT_EQ(WrapTime(2.0F, {0.5F, 0.5F}, kWrapModeDefault), 2.0F);
}
