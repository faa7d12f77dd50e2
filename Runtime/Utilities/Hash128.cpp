#include "Runtime/Utilities/Hash128.h"

#include <cstdio>
#include <cstring>

bool Hash128::operator==(const Hash128& o) const
{
    return memcmp(bytes, o.bytes, sizeof(bytes)) == 0;
}

std::string Hash128ToString(const Hash128& hash)
{
    char buffer[33];
    for (int i = 0; i < 16; ++i)
        snprintf(buffer + 2 * i, 3, "%02hhx", hash.bytes[i]);
    return std::string(buffer, 32);
}

static int HashHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

Hash128 StringToHash128(const std::string& text)
{
    Hash128 hash;
    size_t count = text.size() / 2;
    if (count > 16)
        count = 16;
    for (size_t n = 0; n < count; ++n)
        hash.bytes[n] = uint8_t(HashHexValue(text[2 * n]) * 16 + HashHexValue(text[2 * n + 1]));
    return hash;
}
