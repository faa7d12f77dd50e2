#pragma once
// NerinGUID: a random 128-bit identifier as four 32-bit words; all zero is the empty GUID. Its text form is
// 32 lowercase hex digits, eight per word, each word least significant nibble first.

#include <cstdint>
#include <string>

struct NerinGUID
{
    uint32_t data[4];

    NerinGUID() : data{ 0, 0, 0, 0 } {}
    NerinGUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{ a, b, c, d } {}

    // Fills the GUID with 16 random bytes from the operating system, in memory order.
    void Init();
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

    bool operator==(const NerinGUID& o) const
    {
        return data[0] == o.data[0] && data[1] == o.data[1] && data[2] == o.data[2] && data[3] == o.data[3];
    }
    bool operator!=(const NerinGUID& o) const { return !(*this == o); }
};

enum { kGUIDStringLength = 32 };

std::string GUIDToString(const NerinGUID& guid);
// Writes the 32 characters without a terminator.
void GUIDToString(const NerinGUID& guid, char* outChars);
// The empty GUID unless the text is exactly 32 characters of 0-9 and a-f.
NerinGUID StringToGUID(const char* text, size_t length);
NerinGUID StringToGUID(const std::string& text);
// Orders GUIDs by their text form.
bool CompareGUIDStringLess(const NerinGUID& a, const NerinGUID& b);
