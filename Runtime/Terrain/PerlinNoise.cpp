#include "Runtime/Terrain/PerlinNoise.h"

#include <algorithm>
#include <cmath>

namespace
{
// The reference permutation of 0..255; read modulo 256 below instead of repeating it to 512 entries.
const unsigned char kPermutation[256] = {
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225, 140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23,
    190, 6, 148, 247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32, 57, 177, 33, 88, 237, 149, 56, 87, 174, 20,
    125, 136, 171, 168, 68, 175, 74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122, 60, 211, 133, 230, 220,
    105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54, 65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169, 200, 196,
    135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64, 52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255,
    82, 85, 212, 207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213, 119, 248, 152, 2, 44, 154, 163, 70, 221,
    153, 101, 155, 167, 43, 172, 9, 129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104, 218, 246, 97, 228,
    251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241, 81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106,
    157, 184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93, 222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78,
    66, 215, 61, 156, 180};

inline int NoisePermutation(int i) { return kPermutation[i & 255]; }

inline float NoiseFade(float s) { return s * s * s * (s * (s * 6.0F - 15.0F) + 10.0F); }
inline float NoiseLerp(float s, float a, float b) { return a + s * (b - a); }

float NoiseGrad(int hash, float x, float y)
{
    const int h = hash & 15;
    const float a = h < 8 ? x : y;
    const float b = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0F);
    return ((h & 1) != 0 ? -a : a) + ((h & 2) != 0 ? -b : b);
}
} // namespace

float PerlinNoise::Noise(float x, float y)
{
    x = std::fabs(x);
    y = std::fabs(y);
    // Coordinates beyond the int range (and NaN) have no cell: the field is flat there.
    if (!(x < 2147483520.0F) || !(y < 2147483520.0F))
        return 0.0F;
    int cellX = int(x);
    int cellY = int(y);
    x -= float(cellX);
    y -= float(cellY);
    cellX &= 255;
    cellY &= 255;
    const float u = NoiseFade(std::min(x, 1.0F));
    const float v = NoiseFade(std::min(y, 1.0F));
    // The 512-entry table's p[i] for i < 512 equals the 256-entry one at i & 255.
    const int a = NoisePermutation(cellX) + cellY;
    const int b = NoisePermutation(cellX + 1) + cellY;
    return NoiseLerp(v, NoiseLerp(u, NoiseGrad(NoisePermutation(NoisePermutation(a)), x, y), NoiseGrad(NoisePermutation(NoisePermutation(b)), x - 1.0F, y)),
                NoiseLerp(u, NoiseGrad(NoisePermutation(NoisePermutation(a + 1)), x, y - 1.0F), NoiseGrad(NoisePermutation(NoisePermutation(b + 1)), x - 1.0F, y - 1.0F)));
}
