#include "Runtime/Misc/Caching/Checksums.h"

#include <array>
#include <bit>
#include <cstring>

#include <openssl/evp.h>

#include "Runtime/Utilities/Word.h"

namespace
{
    const uint32_t kPolynomial = 0x04C11DB7u;
    // Eight bytes per step: table k holds the CRC of a byte followed by k zero bytes.
    const int kSlices = 8;

    // Entry i: reflect i, run eight steps of the MSB-first division, reflect the result back.
    constexpr uint32_t ByteTableEntry(uint32_t index)
    {
        uint32_t value = CRCReflect(index, 8) << 24;
        for (int step = 0; step < 8; ++step)
            value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
        return CRCReflect(value, 32);
    }

    constexpr std::array<std::array<uint32_t, 256>, kSlices> MakeTables()
    {
        std::array<std::array<uint32_t, 256>, kSlices> tables{};
        for (uint32_t i = 0; i < 256; ++i)
            tables[0][i] = ByteTableEntry(i);
        for (int k = 1; k < kSlices; ++k)
        {
            for (uint32_t i = 0; i < 256; ++i)
                tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
        }
        return tables;
    }

    constexpr std::array<std::array<uint32_t, 256>, kSlices> kTables = MakeTables();
    static_assert(std::endian::native == std::endian::little, "CRCFeed reads eight bytes as two little-endian words");
    static_assert(kTables[0][1] == 0x77073096u && kTables[0][255] == 0x2D02EF8Du,
                  "the byte table is the reflected table of 0xEDB88320");
}

uint32_t CRCFeed(uint32_t state, const void* bytes, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (; length >= kSlices; length -= kSlices, p += kSlices)
    {
        uint32_t low, high;
        memcpy(&low, p, 4);
        memcpy(&high, p + 4, 4);
        low ^= state;
        state = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^
                kTables[4][low >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
                kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
    }
    for (; length > 0; --length, ++p)
        state = kTables[0][(state ^ *p) & 0xFF] ^ (state >> 8);
    return state;
}

std::string GenerateHash(const void* bytes, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes, length, digest, &digestLength, EVP_sha1(), nullptr) != 1 || digestLength != 20)
        return std::string();
    return SHA1ToString(digest);
}
