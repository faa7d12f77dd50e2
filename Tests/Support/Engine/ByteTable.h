#pragma once
// Expected bytes of a layout, written by hand: each value at its position, little- or big-endian, the
// gaps zero. Byte layouts are checked against such tables rather than against our own writers.

#include <cstdint>
#include <cstring>
#include <vector>

struct ByteTable
{
    bool big = false;
    std::vector<uint8_t> out;

    ByteTable& At(size_t position, uint64_t v, int n)
    {
        if (out.size() < position + n)
            out.resize(position + n, 0);
        for (int i = 0; i < n; ++i)
            out[position + i] = uint8_t(v >> (8 * (big ? n - 1 - i : i)));
        return *this;
    }
    ByteTable& F32(size_t position, float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return At(position, u, 4);
    }
    // Pads (or cuts) the table to n bytes.
    ByteTable& Size(size_t n)
    {
        out.resize(n, 0);
        return *this;
    }
};
