#include "Runtime/NetworkKit/StringCompressor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/NetworkKit/BitStream.h"

namespace StringCompressor
{
void EncodeString(const char* text, size_t maxChars, BitStream& out)
{
    size_t count = text ? std::strlen(text) : 0;
    if (maxChars == 0)
        count = 0;
    else if (count > maxChars - 1)
        count = maxChars - 1;
    if (count > 0xFFFF)
        count = 0xFFFF;
    bool sevenBit = true;
    for (size_t i = 0; i < count; ++i)
        sevenBit = sevenBit && static_cast<uint8_t>(text[i]) < 0x80;
    out.Write(static_cast<uint16_t>(count));
    out.WriteBit(sevenBit);
    // As many characters a write as fit in 64 bits.
    const unsigned width = sevenBit ? 7 : 8;
    const size_t perWrite = 64 / width;
    for (size_t i = 0; i < count; i += perWrite)
    {
        const size_t n = std::min(perWrite, count - i);
        uint64_t bits = 0;
        for (size_t k = 0; k < n; ++k)
            bits = (bits << width) | static_cast<uint8_t>(text[i + k]);
        out.WriteBits(bits, static_cast<unsigned>(n * width));
    }
}

bool DecodeString(char* output, size_t maxChars, BitStream& in)
{
    if (maxChars == 0)
        return false;
    output[0] = 0;
    const size_t start = in.GetReadOffset();
    uint16_t count = 0;
    bool sevenBit = false;
    if (!in.Read(count) || !in.ReadBit(sevenBit) || count >= maxChars ||
        in.GetNumberOfUnreadBits() < static_cast<size_t>(count) * (sevenBit ? 7 : 8))
    {
        (void)in.SetReadOffset(start);
        return false;
    }
    const unsigned width = sevenBit ? 7 : 8;
    const size_t perRead = 64 / width;
    for (size_t i = 0; i < count; i += perRead)
    {
        const size_t n = std::min<size_t>(perRead, count - i);
        uint64_t bits = 0;
        (void)in.ReadBits(bits, static_cast<unsigned>(n * width));
        for (size_t k = n; k-- > 0; bits >>= width)
            output[i + k] = static_cast<char>(bits & ((1u << width) - 1u));
    }
    output[count] = 0;
    return true;
}
}
