#pragma once
// The 128-bit xorshift generator of the terrain's scattering: grass placement seeds it anew for every
// sample, so a sample's instances never depend on what was drawn before. All arithmetic is modulo 2^32
// with logical shifts; one generator belongs to one thread at a time.

#include <cstdint>
#include <cstring>

class XorShiftRandom
{
public:
    explicit XorShiftRandom(uint32_t seed = 0) { SetSeed(seed); }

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

    // The low 23 bits of one step times the float with bits 0x34000001 (1/8388607): [0, 1], both ends in.
    float GetFloat()
    {
        const uint32_t scaleBits = 0x34000001U;
        float scale;
        std::memcpy(&scale, &scaleBits, sizeof(scale));
        return float(Get() & 0x7FFFFFU) * scale;
    }

    // The state words, for tests and for code that saves a generator.
    uint32_t x, y, z, w;
};
