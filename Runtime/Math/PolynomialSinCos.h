#pragma once
// Sine and cosine without the library call, for loops that turn many quads a frame. The angle is reduced
// by multiples of pi/2 in three parts and the polynomials cover [-pi/4, pi/4]; results are within about
// 1e-7 of the exact values for angles below 8192 in size.

#include <bit>
#include <cmath>
#include <cstdint>

// The reduction's and the polynomials' constants, shared with the many-lane forms of the particle
// renderers so that every form gives the same bits.
namespace polynomialsincos
{
constexpr float kLimit = 8192.0F;
constexpr float kTwoOverPi = 0.63661977F;
// 1.5 * 2^23: adding it rounds to a whole number of quadrants.
constexpr float kRound = 12582912.0F;
constexpr float kPiOver2Hi = 1.5703125F, kPiOver2Mid = 4.8375129699707031e-4F, kPiOver2Lo = 7.5497899548918822e-8F;
constexpr float kSin3 = -1.6666654611e-1F, kSin5 = 8.3321608736e-3F, kSin7 = -1.9515295891e-4F;
constexpr float kCos4 = 4.166664568298827e-2F, kCos6 = -1.388731625493765e-3F, kCos8 = 2.443315711809948e-5F;
}

// No branches, so that a loop over many angles runs four at a time. Angles of 8192 or more in size (and
// NaNs) come back with inRange 0 and a result for angle 0, for the caller to redo by the library.
inline void PolynomialSinCos(float angle, float& sine, float& cosine, uint32_t& inRange)
{
    using namespace polynomialsincos;
    inRange = std::fabs(angle) < kLimit ? ~0U : 0U;
    const float x = std::bit_cast<float>(std::bit_cast<uint32_t>(angle) & inRange);
    // Rounded to the nearest quadrant by the float adder itself.
    const float shifted = x * kTwoOverPi + kRound;
    const uint32_t q = std::bit_cast<uint32_t>(shifted) - std::bit_cast<uint32_t>(kRound);
    const float fq = shifted - kRound;
    const float r = ((x - fq * kPiOver2Hi) - fq * kPiOver2Mid) - fq * kPiOver2Lo;
    const float z = r * r;
    const uint32_t sr = std::bit_cast<uint32_t>(((kSin7 * z + kSin5) * z + kSin3) * z * r + r);
    const uint32_t cr = std::bit_cast<uint32_t>(((kCos8 * z + kCos6) * z + kCos4) * z * z - 0.5F * z + 1.0F);
    const uint32_t odd = 0U - (q & 1U);
    sine = std::bit_cast<float>(((sr & ~odd) | (cr & odd)) ^ ((q & 2U) << 30));
    cosine = std::bit_cast<float>(((cr & ~odd) | (sr & odd)) ^ (((q + 1U) & 2U) << 30));
}

// Any angle: out-of-range ones take the library's path.
inline void FastSinCos(float angle, float& sine, float& cosine)
{
    uint32_t inRange;
    PolynomialSinCos(angle, sine, cosine, inRange);
    if (inRange == 0U)
    {
        sine = std::sin(angle);
        cosine = std::cos(angle);
    }
}
