#pragma once
// Stored bytes built by hand, value after value, in either byte order: what a layout test reads back
// through the engine, written independently of its transfer code. Strings are stored as the serialized
// files store them (a 32-bit length, the characters, zeros up to a multiple of 4). ByteTable.h writes
// values at given positions instead.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class Bytes
{
public:
    explicit Bytes(bool bigEndian = false) : m_BigEndian(bigEndian) {}

    Bytes& U8(uint8_t v)
    {
        m_Data.push_back(v);
        return *this;
    }
    Bytes& Bool(bool v) { return U8(v ? 1 : 0); }
    Bytes& U16(uint16_t v) { return Put(v, 2); }
    Bytes& I16(int16_t v) { return Put(uint16_t(v), 2); }
    Bytes& U32(uint32_t v) { return Put(v, 4); }
    Bytes& I32(int32_t v) { return Put(uint32_t(v), 4); }
    Bytes& U64(uint64_t v) { return Put(v, 8); }
    Bytes& F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return Put(v, 4);
    }
    // The bytes as they are, in no byte order.
    Bytes& Raw(const std::vector<uint8_t>& raw)
    {
        m_Data.insert(m_Data.end(), raw.begin(), raw.end());
        return *this;
    }
    // Zeros up to the next multiple of 4.
    Bytes& Align()
    {
        while (m_Data.size() % 4 != 0)
            m_Data.push_back(0);
        return *this;
    }
    // A 32-bit length, the characters, then Align.
    Bytes& String(const std::string& s)
    {
        I32(int32_t(s.size()));
        m_Data.insert(m_Data.end(), s.begin(), s.end());
        return Align();
    }

    const std::vector<uint8_t>& data() const { return m_Data; }

private:
    Bytes& Put(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_Data.push_back(uint8_t(v >> (8 * (m_BigEndian ? n - 1 - i : i))));
        return *this;
    }

    bool m_BigEndian;
    std::vector<uint8_t> m_Data;
};
