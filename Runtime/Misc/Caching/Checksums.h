#pragma once
// The two checksums of downloaded bundles. CRC-32 is the standard reflected CRC (polynomial 0x04C11DB7,
// the one of zlib and PNG), computed incrementally: CRCDone(CRCFeed(CRCBegin(), bytes)) over a sequence
// fed in any number of pieces equals the CRC of the whole. GenerateHash names cache folders: the SHA-1
// of the bytes as 40 lowercase hexadecimal digits. Both are pure and callable from any thread; the CRC
// tables are constants, built by the compiler.

#include <cstddef>
#include <cstdint>
#include <string>

inline uint32_t CRCBegin() { return 0xFFFFFFFFu; }
uint32_t CRCFeed(uint32_t state, const void* bytes, size_t length);
inline uint32_t CRCDone(uint32_t state) { return ~state; }
// The low bitCount bits of value in reverse order.
constexpr uint32_t CRCReflect(uint32_t value, int bitCount)
{
    uint32_t reflected = 0;
    for (int bit = 0; bit < bitCount; ++bit)
    {
        if (value & (1u << bit))
            reflected |= 1u << (bitCount - 1 - bit);
    }
    return reflected;
}

std::string GenerateHash(const void* bytes, size_t length);
