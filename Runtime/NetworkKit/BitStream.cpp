#include "Runtime/NetworkKit/BitStream.h"

#include <cstring>

#include "Runtime/NetworkKit/PeerTypes.h"

namespace
{
uint64_t LoadBigEndian(const uint8_t* in)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | in[i];
    return v;
}

void StoreBigEndian(uint8_t* out, uint64_t v)
{
    for (int i = 7; i >= 0; --i, v >>= 8)
        out[i] = static_cast<uint8_t>(v);
}

// `count` (0..64) bits of the byteCount bytes at `data` from bit `bit` on, the first of them the most
// significant of the result; the caller has checked that they exist. One word load where the bits
// lie in eight whole bytes, else the runs within each byte.
uint64_t PeekBits(const uint8_t* data, size_t byteCount, size_t bit, unsigned count)
{
    if (count == 0)
        return 0;
    const size_t first = bit / 8;
    const unsigned shift = static_cast<unsigned>(bit % 8);
    if (first + 8 <= byteCount && shift + count <= 64)
        return (LoadBigEndian(data + first) << shift) >> (64 - count);
    uint64_t v = 0;
    while (count > 0)
    {
        const unsigned inByte = static_cast<unsigned>(bit % 8);
        const unsigned take = count < 8 - inByte ? count : 8 - inByte;
        const unsigned bits = (data[bit / 8] >> (8 - inByte - take)) & ((1u << take) - 1u);
        v = (v << take) | bits;
        bit += take;
        count -= take;
    }
    return v;
}
}

BitStream::BitStream(const uint8_t* data, size_t byteCount)
    : m_Data(data, data + byteCount), m_BitsWritten(byteCount * 8)
{
}

void BitStream::Reset()
{
    m_Data.clear();
    m_BitsWritten = 0;
    m_ReadOffset = 0;
}

bool BitStream::SetReadOffset(size_t bit)
{
    if (bit > m_BitsWritten)
        return false;
    m_ReadOffset = bit;
    return true;
}

void BitStream::SetWriteOffset(size_t bits)
{
    if (bits >= m_BitsWritten)
        return;
    m_BitsWritten = bits;
    m_Data.resize((bits + 7) / 8);
    if (bits % 8)
        m_Data.back() &= static_cast<uint8_t>(0xFF00u >> (bits % 8));
    if (m_ReadOffset > bits)
        m_ReadOffset = bits;
}

void BitStream::WriteBit(bool bit)
{
    if (m_BitsWritten % 8 == 0)
        m_Data.push_back(0);
    if (bit)
        m_Data.back() |= static_cast<uint8_t>(0x80u >> (m_BitsWritten % 8));
    ++m_BitsWritten;
}

void BitStream::WriteBits(uint64_t value, unsigned bitCount)
{
    if (bitCount > 64)
        bitCount = 64;
    // Top up the partly written last byte, then whole bytes, then the rest in a new byte's high bits.
    const unsigned used = static_cast<unsigned>(m_BitsWritten % 8);
    m_BitsWritten += bitCount;
    if (used != 0 && bitCount > 0)
    {
        const unsigned take = bitCount < 8 - used ? bitCount : 8 - used;
        bitCount -= take;
        const unsigned bits = static_cast<unsigned>(value >> bitCount) & ((1u << take) - 1u);
        m_Data.back() |= static_cast<uint8_t>(bits << (8 - used - take));
    }
    while (bitCount >= 8)
    {
        bitCount -= 8;
        m_Data.push_back(static_cast<uint8_t>(value >> bitCount));
    }
    if (bitCount > 0)
        m_Data.push_back(static_cast<uint8_t>(value << (8 - bitCount)));
}

void BitStream::WriteBits(const uint8_t* data, size_t bitCount, bool rightAligned)
{
    const size_t whole = bitCount / 8;
    const unsigned rest = static_cast<unsigned>(bitCount % 8);
    if (m_BitsWritten % 8 == 0)
    {
        m_Data.insert(m_Data.end(), data, data + whole);
        m_BitsWritten += whole * 8;
    }
    else
    {
        // Each byte ends the partly written one and starts the next; eight at a time while they last.
        const unsigned used = static_cast<unsigned>(m_BitsWritten % 8);
        const size_t partial = m_Data.size() - 1;
        m_Data.resize(m_Data.size() + whole);
        uint8_t* out = m_Data.data() + partial;
        uint8_t carry = *out;
        size_t i = 0;
        for (; i + 8 <= whole; i += 8)
        {
            const uint64_t word = LoadBigEndian(data + i);
            StoreBigEndian(out + i, (static_cast<uint64_t>(carry) << 56) | (word >> used));
            carry = static_cast<uint8_t>(word << (8 - used));
        }
        for (; i < whole; ++i)
        {
            out[i] = static_cast<uint8_t>(carry | (data[i] >> used));
            carry = static_cast<uint8_t>(data[i] << (8 - used));
        }
        out[whole] = carry;
        m_BitsWritten += whole * 8;
    }
    if (rest)
    {
        const uint8_t last = data[whole];
        WriteBits(rightAligned ? last : static_cast<uint64_t>(last >> (8 - rest)), rest);
    }
}

void BitStream::WriteBytes(const void* data, size_t byteCount)
{
    WriteBits(static_cast<const uint8_t*>(data), byteCount * 8);
}

void BitStream::WriteStream(const BitStream& other)
{
    WriteBits(other.m_Data.data(), other.m_BitsWritten, false);
}

void BitStream::WriteUnread(const BitStream& other)
{
    size_t bit = other.m_ReadOffset;
    for (; other.m_BitsWritten - bit >= 64; bit += 64)
        WriteBits(PeekBits(other.m_Data.data(), other.m_Data.size(), bit, 64), 64);
    const unsigned rest = static_cast<unsigned>(other.m_BitsWritten - bit);
    WriteBits(PeekBits(other.m_Data.data(), other.m_Data.size(), bit, rest), rest);
}

void BitStream::Write(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Write(bits);
}

void BitStream::Write(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Write(bits);
}

void BitStream::Write(const SystemAddress& address)
{
    // binaryAddress holds the address bytes in address order in memory (network order).
    uint8_t bytes[4];
    std::memcpy(bytes, &address.binaryAddress, 4);
    for (uint8_t b : bytes)
        Write(static_cast<uint8_t>(~b));
    Write(address.port);
}

bool BitStream::ReadBit(bool& bit)
{
    if (m_ReadOffset >= m_BitsWritten)
        return false;
    bit = (m_Data[m_ReadOffset / 8] & (0x80u >> (m_ReadOffset % 8))) != 0;
    ++m_ReadOffset;
    return true;
}

bool BitStream::ReadBits(uint64_t& value, unsigned bitCount)
{
    if (bitCount > 64 || GetNumberOfUnreadBits() < bitCount)
        return false;
    value = PeekBits(m_Data.data(), m_Data.size(), m_ReadOffset, bitCount);
    m_ReadOffset += bitCount;
    return true;
}

bool BitStream::ReadBits(uint8_t* data, size_t bitCount, bool rightAligned)
{
    if (GetNumberOfUnreadBits() < bitCount)
        return false;
    const size_t whole = bitCount / 8;
    const unsigned rest = static_cast<unsigned>(bitCount % 8);
    if (m_ReadOffset % 8 == 0)
    {
        std::memcpy(data, m_Data.data() + m_ReadOffset / 8, whole);
        m_ReadOffset += whole * 8;
    }
    else
    {
        // Each byte is the end of one stored byte and the start of the next, which exists since the
        // bits were checked.
        const unsigned shift = static_cast<unsigned>(m_ReadOffset % 8);
        const uint8_t* from = m_Data.data() + m_ReadOffset / 8;
        size_t i = 0;
        for (; i + 8 <= whole; i += 8)
            StoreBigEndian(data + i, (LoadBigEndian(from + i) << shift) | (from[i + 8] >> (8 - shift)));
        for (; i < whole; ++i)
            data[i] = static_cast<uint8_t>((from[i] << shift) | (from[i + 1] >> (8 - shift)));
        m_ReadOffset += whole * 8;
    }
    if (rest)
    {
        uint64_t b = 0;
        (void)ReadBits(b, rest);
        data[whole] = static_cast<uint8_t>(rightAligned ? b : b << (8 - rest));
    }
    return true;
}

bool BitStream::ReadBytes(void* data, size_t byteCount)
{
    return ReadBits(static_cast<uint8_t*>(data), byteCount * 8);
}

bool BitStream::Read(float& v)
{
    uint32_t bits;
    if (!Read(bits))
        return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

bool BitStream::Read(double& v)
{
    uint64_t bits;
    if (!Read(bits))
        return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
}

bool BitStream::Read(SystemAddress& address)
{
    if (GetNumberOfUnreadBits() < 48)
        return false;
    uint8_t bytes[4];
    for (uint8_t& b : bytes)
    {
        (void)Read(b);
        b = static_cast<uint8_t>(~b);
    }
    std::memcpy(&address.binaryAddress, bytes, 4);
    return Read(address.port);
}
