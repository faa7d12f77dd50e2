#include "External/tintcraft/Library/MurmurHash2A.h"

#include <cstring>

namespace
{
const uint32_t kM = 0x5bd1e995;
const int kR = 24;

inline void Mix(uint32_t& h, uint32_t& k)
{
    k *= kM;
    k ^= k >> kR;
    k *= kM;
    h *= kM;
    h ^= k;
}
}  // namespace

uint32_t MurmurHash2A(const void* key, size_t length, uint32_t seed)
{
    const uint8_t* data = static_cast<const uint8_t*>(key);
    uint32_t l = uint32_t(length);
    uint32_t h = seed;
    size_t len = length;
    while (len >= 4)
    {
        uint32_t k;
        std::memcpy(&k, data, 4);  // little-endian host
        Mix(h, k);
        data += 4;
        len -= 4;
    }
    uint32_t t = 0;
    switch (len)
    {
        case 3: t ^= uint32_t(data[2]) << 16; [[fallthrough]];
        case 2: t ^= uint32_t(data[1]) << 8; [[fallthrough]];
        case 1: t ^= uint32_t(data[0]);
    }
    Mix(h, t);
    Mix(h, l);
    h ^= h >> 13;
    h *= kM;
    h ^= h >> 15;
    return h;
}
