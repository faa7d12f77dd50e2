#pragma once
// Byte-order reversal of 2-, 4- and 8-byte values; single bytes and bools are left alone.

#include <cstdint>
#include <cstring>
#include <type_traits>

inline uint16_t SwapEndianBytes16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
inline uint32_t SwapEndianBytes32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t SwapEndianBytes64(uint64_t v) { return __builtin_bswap64(v); }

template<class T>
inline void SwapEndianBytes(T& value)
{
    static_assert(std::is_trivially_copyable<T>::value, "only plain values are swapped");
    if constexpr (sizeof(T) == 2)
    {
        uint16_t u; std::memcpy(&u, &value, 2); u = SwapEndianBytes16(u); std::memcpy(&value, &u, 2);
    }
    else if constexpr (sizeof(T) == 4)
    {
        uint32_t u; std::memcpy(&u, &value, 4); u = SwapEndianBytes32(u); std::memcpy(&value, &u, 4);
    }
    else if constexpr (sizeof(T) == 8)
    {
        uint64_t u; std::memcpy(&u, &value, 8); u = SwapEndianBytes64(u); std::memcpy(&value, &u, 8);
    }
}
