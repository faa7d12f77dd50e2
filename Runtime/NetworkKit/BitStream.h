#pragma once
// A growable bit stream, the body of every peer message. Bits are packed most significant bit first in
// each byte; a one-bit flag takes one bit and later fields are not realigned. Whole numbers (8 to 64
// bits) are written in network byte order, floats as their 32-bit IEEE pattern in network byte order.
// A partial write of n bits takes the low n bits of the value ("right-aligned"). Every read checks the
// bits left and fails (false, nothing consumed) instead of reading past the end, so a stream built from
// received bytes may be read field by field without separate length checks. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SystemAddress;

class BitStream
{
public:
    BitStream() = default;
    // A stream over a copy of received bytes, positioned at the first bit.
    BitStream(const uint8_t* data, size_t byteCount);

    void Reset();
    // Bits: written, and read so far; what Read* may still consume.
    size_t GetNumberOfBitsUsed() const { return m_BitsWritten; }
    size_t GetNumberOfBytesUsed() const { return (m_BitsWritten + 7) / 8; }
    size_t GetReadOffset() const { return m_ReadOffset; }
    size_t GetNumberOfUnreadBits() const { return m_BitsWritten - m_ReadOffset; }
    // Moves the read position; false (unchanged) past the end.
    bool SetReadOffset(size_t bit);
    // Cuts the written bits to `bits` (no-op when longer); the read position follows.
    void SetWriteOffset(size_t bits);
    const uint8_t* GetData() const { return m_Data.data(); }

    void Write(bool flag) { WriteBit(flag); }
    void Write(uint8_t v) { WriteNumber(v, 8); }
    void Write(int8_t v) { WriteNumber(static_cast<uint8_t>(v), 8); }
    void Write(uint16_t v) { WriteNumber(v, 16); }
    void Write(int16_t v) { WriteNumber(static_cast<uint16_t>(v), 16); }
    void Write(uint32_t v) { WriteNumber(v, 32); }
    void Write(int32_t v) { WriteNumber(static_cast<uint32_t>(v), 32); }
    void Write(uint64_t v) { WriteNumber(v, 64); }
    void Write(int64_t v) { WriteNumber(static_cast<uint64_t>(v), 64); }
    void Write(float v);
    void Write(double v);
    // Six bytes: the complement of the IPv4 address (bytes in address order), then the port.
    void Write(const SystemAddress& address);
    void WriteBit(bool bit);
    // The low `bitCount` bits (0..64) of value, most significant of them first.
    void WriteBits(uint64_t value, unsigned bitCount);
    // `bitCount` bits of `data`; with rightAligned the last byte's bits are its low ones.
    void WriteBits(const uint8_t* data, size_t bitCount, bool rightAligned = true);
    void WriteBytes(const void* data, size_t byteCount);
    // Appends every written bit of another stream.
    void WriteStream(const BitStream& other);
    // Appends the unread bits of another stream.
    void WriteUnread(const BitStream& other);

    [[nodiscard]] bool Read(bool& flag) { return ReadBit(flag); }
    [[nodiscard]] bool Read(uint8_t& v) { return ReadNumberAs(v, 8); }
    [[nodiscard]] bool Read(int8_t& v) { return ReadNumberAs(v, 8); }
    [[nodiscard]] bool Read(uint16_t& v) { return ReadNumberAs(v, 16); }
    [[nodiscard]] bool Read(int16_t& v) { return ReadNumberAs(v, 16); }
    [[nodiscard]] bool Read(uint32_t& v) { return ReadNumberAs(v, 32); }
    [[nodiscard]] bool Read(int32_t& v) { return ReadNumberAs(v, 32); }
    [[nodiscard]] bool Read(uint64_t& v) { return ReadNumberAs(v, 64); }
    [[nodiscard]] bool Read(int64_t& v) { return ReadNumberAs(v, 64); }
    [[nodiscard]] bool Read(float& v);
    [[nodiscard]] bool Read(double& v);
    [[nodiscard]] bool Read(SystemAddress& address);
    [[nodiscard]] bool ReadBit(bool& bit);
    [[nodiscard]] bool ReadBits(uint64_t& value, unsigned bitCount);
    // Fills ceil(bitCount/8) bytes; with rightAligned the last byte's bits land in its low bits.
    [[nodiscard]] bool ReadBits(uint8_t* data, size_t bitCount, bool rightAligned = true);
    [[nodiscard]] bool ReadBytes(void* data, size_t byteCount);

private:
    void WriteNumber(uint64_t value, unsigned bits) { WriteBits(value, bits); }
    template <typename T>
    bool ReadNumberAs(T& v, unsigned bits)
    {
        uint64_t raw = 0;
        if (!ReadBits(raw, bits))
            return false;
        v = static_cast<T>(raw);
        return true;
    }

    std::vector<uint8_t> m_Data;
    size_t m_BitsWritten = 0;
    size_t m_ReadOffset = 0;
};
