#include "Runtime/Particles/RandAdvance.h"

#include <emmintrin.h>

#include <mutex>

namespace
{
    // Below this many steps, stepping is cheaper than the matrices.
    constexpr uint64_t kSteppedJump = 1024;
    constexpr int kPowers = 64;

    // Column i is the state that the matrix makes of the state with only bit i set (bit i of word i / 32,
    // words x, y, z, w).
    struct RandStepMatrix
    {
        __m128i columns[128];
    };

    __m128i LoadState(const Rand& rand) { return _mm_set_epi32(int(rand.w), int(rand.z), int(rand.y), int(rand.x)); }

    void StoreState(__m128i state, Rand& rand)
    {
        alignas(16) uint32_t words[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(words), state);
        rand.x = words[0];
        rand.y = words[1];
        rand.z = words[2];
        rand.w = words[3];
    }

    __m128i Apply(const RandStepMatrix& m, __m128i state)
    {
        alignas(16) uint32_t words[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(words), state);
        __m128i out = _mm_setzero_si128();
        for (int word = 0; word < 4; ++word)
            for (int bit = 0; bit < 32; ++bit)
            {
                const __m128i mask = _mm_set1_epi32(-int((words[word] >> bit) & 1U));
                out = _mm_xor_si128(out, _mm_and_si128(mask, m.columns[word * 32 + bit]));
            }
        return out;
    }

    // The matrices of 1, 2, 4, ... 2^63 steps, built up to the largest power asked for so far.
    RandStepMatrix s_Powers[kPowers];
    int s_BuiltPowers = 0;
    std::mutex s_PowersMutex;

    const RandStepMatrix* StepPowers(int needed)
    {
        std::lock_guard<std::mutex> lock(s_PowersMutex);
        if (s_BuiltPowers == 0)
        {
            for (int i = 0; i < 128; ++i)
            {
                uint32_t words[4] = {0, 0, 0, 0};
                words[i / 32] = 1U << (i % 32);
                Rand basis;
                basis.x = words[0];
                basis.y = words[1];
                basis.z = words[2];
                basis.w = words[3];
                basis.Get();
                s_Powers[0].columns[i] = LoadState(basis);
            }
            s_BuiltPowers = 1;
        }
        for (; s_BuiltPowers < needed; ++s_BuiltPowers)
            for (int i = 0; i < 128; ++i)
                s_Powers[s_BuiltPowers].columns[i] = Apply(s_Powers[s_BuiltPowers - 1], s_Powers[s_BuiltPowers - 1].columns[i]);
        return s_Powers;
    }
}

void AdvanceRand(Rand& rand, uint64_t steps)
{
    if (steps < kSteppedJump)
    {
        for (uint64_t i = 0; i < steps; ++i)
            rand.Get();
        return;
    }
    int needed = 0;
    while (needed < kPowers && (steps >> needed) != 0)
        ++needed;
    const RandStepMatrix* powers = StepPowers(needed);
    __m128i state = LoadState(rand);
    for (int p = 0; p < needed; ++p)
        if ((steps >> p) & 1U)
            state = Apply(powers[p], state);
    StoreState(state, rand);
}
