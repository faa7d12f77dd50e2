#pragma once
// Hash128: a 128-bit hash value as sixteen bytes; its text form is 32 lowercase hex digits, bytes in order.

#include <cstdint>
#include <string>

struct Hash128
{
    uint8_t bytes[16];

    Hash128() : bytes{} {}
    bool operator==(const Hash128& o) const;
    bool operator!=(const Hash128& o) const { return !(*this == o); }
};

std::string Hash128ToString(const Hash128& hash);
// Reads half the text length in bytes, at most 16; unread bytes stay 0, characters other than hex count 0.
Hash128 StringToHash128(const std::string& text);
