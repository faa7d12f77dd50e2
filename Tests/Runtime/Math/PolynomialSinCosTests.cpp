// The quad-turning sine and cosine against double-precision sine and cosine: every quadrant and its
// edges, negative angles, the largest angle the reduction serves, and the angles it hands back to the
// library (too large, infinite, NaN).

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Math/PolynomialSinCos.h"

namespace
{
TEST(PolynomialSinCos, AnglesOfEveryQuadrantAreWithinTwoTenthsOfAMillionth)
{
    const double kQuarter = 1.5707963267948966;
    const float cases[] = {0.0F, -0.0F, 1e-20F, 0.3F, -0.3F, float(kQuarter * 0.5), float(kQuarter * 0.5) + 1e-6F,
                           float(kQuarter), float(kQuarter * 1.5), float(kQuarter * 2.0), -float(kQuarter * 2.5),
                           float(kQuarter * 3.5), 100.0F, -1234.567F, 8191.99F, -8191.99F};
    for (float angle : cases)
    {
        float s = 0.0F, c = 0.0F;
        uint32_t inRange = 0;
        PolynomialSinCos(angle, s, c, inRange);
        EXPECT_EQ(inRange, ~0U) << angle;
        EXPECT_NEAR(s, std::sin(double(angle)), 2e-7) << angle;
        EXPECT_NEAR(c, std::cos(double(angle)), 2e-7) << angle;
    }
    // A dense sweep across many periods catches a wrong quadrant anywhere.
    double worst = 0.0;
    for (double angle = -8190.0; angle < 8190.0; angle += 0.0137)
    {
        float s = 0.0F, c = 0.0F;
        FastSinCos(float(angle), s, c);
        const double exact = double(float(angle));
        worst = std::max({worst, std::fabs(s - std::sin(exact)), std::fabs(c - std::cos(exact))});
    }
    EXPECT_LT(worst, 2e-7);
}

TEST(PolynomialSinCos, AnglesOutsideTheReductionGoToTheLibrary)
{
    const float cases[] = {8192.0F, -8192.0F, 1e7F, -3e30F, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (float angle : cases)
    {
        float s = 2.0F, c = 2.0F;
        uint32_t inRange = ~0U;
        PolynomialSinCos(angle, s, c, inRange);
        EXPECT_EQ(inRange, 0U) << angle;
        FastSinCos(angle, s, c);
        if (std::isfinite(angle))
        {
            EXPECT_FLOAT_EQ(s, std::sin(angle)) << angle;
            EXPECT_FLOAT_EQ(c, std::cos(angle)) << angle;
        }
        else
        {
            EXPECT_TRUE(std::isnan(s) && std::isnan(c)) << angle;
        }
    }
}
} // namespace
