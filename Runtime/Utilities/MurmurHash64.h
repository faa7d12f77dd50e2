#pragma once
// The 64-bit variant of the MurmurHash2 family for 64-bit machines: fast, not cryptographic, the same
// value on every little-endian machine for the same bytes and seed. Reads the bytes unaligned.

#include <cstdint>

uint64_t MurmurHash64A(const void* key, int length, uint64_t seed);
