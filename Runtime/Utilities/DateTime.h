#pragma once
// An 8-byte time stamp stored as its most significant 16 bits, its least significant 16 bits and then the
// middle 32 bits. Ordering and equality compare most significant, middle, then least significant part.

#include <cstdint>

struct DateTime
{
    uint16_t highBits;
    uint16_t lowBits;
    uint32_t middleBits;

    DateTime() : highBits(0), lowBits(0), middleBits(0) {}

    bool operator<(const DateTime& o) const
    {
        if (highBits != o.highBits)
            return highBits < o.highBits;
        if (middleBits != o.middleBits)
            return middleBits < o.middleBits;
        return lowBits < o.lowBits;
    }
    bool operator==(const DateTime& o) const
    {
        return highBits == o.highBits && middleBits == o.middleBits && lowBits == o.lowBits;
    }
    bool operator!=(const DateTime& o) const { return !(*this == o); }
};

static_assert(sizeof(DateTime) == 8, "DateTime is an 8-byte stamp");

// Swaps the bytes of each field on its own.
inline void ByteSwapDateTime(DateTime& t)
{
    t.highBits = uint16_t((t.highBits >> 8) | (t.highBits << 8));
    t.lowBits = uint16_t((t.lowBits >> 8) | (t.lowBits << 8));
    t.middleBits = __builtin_bswap32(t.middleBits);
}
