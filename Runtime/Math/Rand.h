#pragma once
// The 128-bit xorshift generator behind every particle random number. Cheap to make and to seed, so code
// that needs a reproducible value per particle seeds a fresh one from the particle's stored seed plus a
// fixed offset of its own instead of storing the value. All arithmetic is modulo 2^32 with logical
// shifts; one generator is used by one thread at a time.

#include <cstdint>
#include <cstring>

class Rand
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }

    // x = seed and each following word = previous * 1812433253 + 1.
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253U + 1U;
        z = y * 1812433253U + 1U;
        w = z * 1812433253U + 1U;
    }

    // One step; the result is the new w.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // A float in [0, 1], both ends included, from one step.
    float GetFloat() { return GetFloatFromInt(Get()); }
    // A byte for colour blending from one step.
    uint8_t GetByte() { return GetByteFromInt(Get()); }

    // The low 23 bits times 1/8388607 rounded to float (bits 0x34000001): 0x7FFFFF gives exactly 1.0.
    static float GetFloatFromInt(uint32_t value)
    {
        const uint32_t bits = 0x34000001U;
        float scale;
        std::memcpy(&scale, &bits, sizeof(scale));
        return float(value & 0x7FFFFFU) * scale;
    }
    // Bits 15 to 22, the top of the 23 bits the float draw uses.
    static uint8_t GetByteFromInt(uint32_t value) { return uint8_t((value >> 15) & 0xFFU); }

    uint32_t x, y, z, w;
};

// A value of the range from one float draw u, as hi * (1 - u) + lo * u in that order.
inline float RangedRandom(Rand& rand, float lo, float hi)
{
    const float u = rand.GetFloat();
    return hi * (1.0F - u) + lo * u;
}
