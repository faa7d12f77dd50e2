#include "Runtime/Utilities/GUID.h"

#include <cerrno>
#include <cstring>

#include <sys/random.h>

#include "Runtime/Utilities/LogAssert.h"

void NerinGUID::Init()
{
    unsigned char bytes[16];
    size_t filled = 0;
    while (filled < sizeof(bytes))
    {
        ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            ErrorString("Failed to generate a GUID: getrandom failed");
            data[0] = data[1] = data[2] = data[3] = 0;
            return;
        }
        filled += size_t(got);
    }
    memcpy(data, bytes, sizeof(bytes));
}

static const char kGUIDHex[] = "0123456789abcdef";

void GUIDToString(const NerinGUID& guid, char* outChars)
{
    for (int i = 0; i < 4; ++i)
    {
        for (int k = 0; k < 8; ++k)
            outChars[i * 8 + k] = kGUIDHex[(guid.data[i] >> (4 * k)) & 0xF];
    }
}

std::string GUIDToString(const NerinGUID& guid)
{
    std::string r(kGUIDStringLength, '0');
    GUIDToString(guid, r.data());
    return r;
}

namespace
{
    struct GUIDDigitTable
    {
        signed char value[256];
        GUIDDigitTable()
        {
            memset(value, -1, sizeof(value));
            for (int c = '0'; c <= '9'; ++c)
                value[c] = (signed char)(c - '0');
            for (int c = 'a'; c <= 'f'; ++c)
                value[c] = (signed char)(c - 'a' + 10);
        }
    };
}

NerinGUID StringToGUID(const char* text, size_t length)
{
    static const GUIDDigitTable s_Table;
    if (text == nullptr || length != kGUIDStringLength)
        return NerinGUID();
    NerinGUID guid;
    for (int i = 0; i < 4; ++i)
    {
        uint32_t word = 0;
        for (int k = 0; k < 8; ++k)
        {
            int v = s_Table.value[(unsigned char)text[i * 8 + k]];
            if (v < 0)
                return NerinGUID();
            word |= uint32_t(v) << (4 * k);
        }
        guid.data[i] = word;
    }
    return guid;
}

NerinGUID StringToGUID(const std::string& text)
{
    return StringToGUID(text.data(), text.size());
}

bool CompareGUIDStringLess(const NerinGUID& a, const NerinGUID& b)
{
    char ta[kGUIDStringLength], tb[kGUIDStringLength];
    GUIDToString(a, ta);
    GUIDToString(b, tb);
    return memcmp(ta, tb, kGUIDStringLength) < 0;
}
