#include "External/NetPeer/StringCompressor.h"

#include <cstdint>
#include <cstring>

#include "External/NetPeer/BitStream.h"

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
    const unsigned width = sevenBit ? 7 : 8;
    for (size_t i = 0; i < count; ++i)
        out.WriteBits(static_cast<uint8_t>(text[i]), width);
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
    for (size_t i = 0; i < count; ++i)
    {
        uint64_t c = 0;
        (void)in.ReadBits(c, sevenBit ? 7 : 8);
        output[i] = static_cast<char>(c);
    }
    output[count] = 0;
    return true;
}
}
