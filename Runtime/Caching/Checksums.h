#pragma once
// The two checksums of downloaded bundles. CRC-32 is the standard reflected CRC (polynomial 0x04C11DB7,
// the one of zlib and PNG), computed incrementally: CRCDone(CRCFeed(CRCBegin(), bytes)) over a sequence
// fed in any number of pieces equals the CRC of the whole; the CRC of nothing is 0. GenerateHash names
// cache folders: the SHA-1 of the bytes as 40 lowercase hexadecimal digits. Both are pure and callable
// from any thread.

#include <cstddef>
#include <cstdint>
#include <string>

inline uint32_t CRCBegin() { return 0xFFFFFFFFu; }
uint32_t CRCFeed(uint32_t state, const void* bytes, size_t length);
inline uint32_t CRCDone(uint32_t state) { return ~state; }

std::string GenerateHash(const void* bytes, size_t length);
