#pragma once
// Fixed-size bit sets of the animation core library (pose masks): N bits in ceil(N / 32) words, bit i
// being bit i mod 32 of word i / 32. Testing a bit at or above N is false; setting one does nothing.

#include <cstddef>
#include <cstdint>

namespace gaitrix
{
template<uint32_t N>
class bitset
{
public:
    enum : uint32_t { kWordCount = (N + 31) / 32 };

    bitset() : m_Words() {}

    bool test(uint32_t i) const { return i < N && (m_Words[i / 32] >> (i % 32)) & 1u; }
    void set(uint32_t i, bool value = true)
    {
        if (i >= N)
            return;
        if (value)
            m_Words[i / 32] |= 1u << (i % 32);
        else
            m_Words[i / 32] &= ~(1u << (i % 32));
    }
    void reset()
    {
        for (uint32_t& w : m_Words)
            w = 0;
    }
    static constexpr uint32_t size() { return N; }
    uint32_t word(uint32_t i) const { return m_Words[i]; }
    // The stored words (readers fill them); bits at or above N must stay clear.
    uint32_t& word(uint32_t i) { return m_Words[i]; }

private:
    uint32_t m_Words[kWordCount];
};
}
