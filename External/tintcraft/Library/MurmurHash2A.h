#pragma once
// The published 32-bit MurmurHash2A (the incremental variant of MurmurHash2) over a byte range.

#include <cstddef>
#include <cstdint>

uint32_t MurmurHash2A(const void* key, size_t length, uint32_t seed);
