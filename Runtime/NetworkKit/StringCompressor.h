#pragma once
// Strings inside peer messages: a 16-bit character count, one bit telling whether every character is
// 7-bit ASCII, then the characters at 7 or 8 bits each. Decoding checks the count against the caller's
// buffer and the bits left before touching either.

#include <cstddef>

class BitStream;

namespace StringCompressor
{
// Writes at most maxChars - 1 characters of the NUL-terminated text (a null text as empty).
void EncodeString(const char* text, size_t maxChars, BitStream& out);
// Reads into output (maxChars bytes, NUL-terminated); false, with output empty, for a count that does
// not fit or bits missing.
[[nodiscard]] bool DecodeString(char* output, size_t maxChars, BitStream& in);
}
