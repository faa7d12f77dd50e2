#include "Runtime/Text/TextFormatting.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{
const char* const kTagNames[kTagCount] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};

struct NamedColor
{
    const char* name;
    uint8_t r, g, b;
};
const NamedColor kColorNames[] = {
    {"red", 255, 0, 0},         {"cyan", 0, 255, 255},      {"blue", 0, 0, 255},       {"darkblue", 0, 0, 160},
    {"lightblue", 173, 216, 230}, {"purple", 128, 0, 128},  {"yellow", 255, 255, 0},   {"lime", 0, 255, 0},
    {"fuchsia", 255, 0, 255},   {"white", 255, 255, 255},   {"silver", 192, 192, 192}, {"grey", 128, 128, 128},
    {"black", 0, 0, 0},         {"orange", 255, 165, 0},    {"brown", 165, 42, 42},    {"maroon", 128, 0, 0},
    {"green", 0, 128, 0},       {"olive", 128, 128, 0},     {"navy", 0, 0, 128},       {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},      {"magenta", 255, 0, 255},
};

inline char FoldedLowByte(UTF16 unit)
{
    const char c = char(unit & 0xFF);
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

inline char FoldedAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// Whether the name stands at `position` (the end of the text is a mismatch).
bool NameAt(const UTF16* text, int length, int position, const char* name, int& end)
{
    int p = position;
    for (const char* n = name; *n != 0; ++n, ++p)
        if (p >= length || FoldedLowByte(text[p]) != *n)
            return false;
    end = p;
    return true;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Anything else counts as 0.
    return 0;
}

// The C library's reading of a decimal integer prefix, kept inside 32 bits.
int ParseInt(const std::string& value)
{
    errno = 0;
    const long parsed = std::strtol(value.c_str(), nullptr, 10);
    if (parsed > INT_MAX)
        return INT_MAX;
    if (parsed < INT_MIN)
        return INT_MIN;
    return int(parsed);
}

float ParseFloat(const std::string& value)
{
    return std::strtof(value.c_str(), nullptr);
}

bool EqualsNoCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (FoldedAscii(a[i]) != FoldedAscii(b[i]))
            return false;
    return i == a.size() && b[i] == 0;
}
} // namespace

void FormatStack::PushFormat(const TextFormatChange& change)
{
    if (change.flags & kFormatPop)
    {
        if (m_Formats.size() > 1)
            m_Formats.pop_back();
        return;
    }
    TextFormat format = m_Formats.back();
    if (change.flags & kFormatBold)
        format.style |= 1;
    if (change.flags & kFormatItalic)
        format.style |= 2;
    if (change.flags & kFormatColor)
        format.color = change.format.color;
    if (change.flags & kFormatSize)
        format.size = change.format.size;
    if (change.flags & kFormatMaterial)
        format.material = change.format.material;
    m_Formats.push_back(format);
}

int GetTag(const UTF16* text, int length, int& position, bool& closing)
{
    const int p = position;
    if (p < 0 || p >= length || text[p] != '<' || p + 1 >= length)
        return -1;
    closing = text[p + 1] == '/';
    const int nameStart = closing ? p + 2 : p + 1;
    for (int tag = 0; tag < kTagCount; ++tag)
    {
        int end = 0;
        if (!NameAt(text, length, nameStart, kTagNames[tag], end) || end >= length)
            continue;
        const UTF16 next = text[end];
        if (next == '>' || (next == '=' && !closing) || (next == ' ' && tag == kTagQuad))
        {
            position = end;
            return tag;
        }
    }
    return -1;
}

std::string GetParameter(const UTF16* text, int length, int& position, bool stopAtSpace)
{
    std::string value;
    if (position < length && text[position] == '=')
    {
        ++position;
        while (position < length && text[position] != '>' && !(stopAtSpace && text[position] == ' '))
        {
            value.push_back(char(text[position] & 0xFF));
            ++position;
        }
    }
    if (value.size() > 2 && value.front() == value.back())
        value = value.substr(1, value.size() - 2);
    return value;
}

ColorRGBA32 ParseHTMLColor(const std::string& value)
{
    ColorRGBA32 color(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        std::string digits = value;
        if (digits.size() == 4 || digits.size() == 5)
        {
            std::string doubled = "#";
            for (size_t i = 1; i < digits.size(); ++i)
                doubled.append(2, digits[i]);
            digits = doubled;
        }
        if (digits.size() == 7 || digits.size() == 9)
        {
            uint8_t bytes[4] = {255, 255, 255, 255};
            const size_t count = (digits.size() - 1) / 2;
            for (size_t i = 0; i < count; ++i)
                bytes[i] = uint8_t(HexDigit(digits[1 + 2 * i]) * 16 + HexDigit(digits[2 + 2 * i]));
            color = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        return color;
    }
    for (const NamedColor& named : kColorNames)
        if (EqualsNoCase(value, named.name))
            return ColorRGBA32(named.r, named.g, named.b, 255);
    return color;
}

int GetImageTag(const UTF16* text, int length, int& position)
{
    for (int tag = 0; tag < kTagCount; ++tag)
    {
        int end = 0;
        if (NameAt(text, length, position, kTagNames[tag], end) && end < length && text[end] == '=')
        {
            position = end;
            return tag;
        }
    }
    return -1;
}

void ParseImageParameters(const UTF16* text, int length, int& position, TextFormatChange& change)
{
    while (position < length && text[position] != '>')
    {
        const int tag = GetImageTag(text, length, position);
        if (tag < 0)
        {
            ++position;
            continue;
        }
        const std::string value = GetParameter(text, length, position, true);
        switch (tag)
        {
            case kTagColor:
                change.format.color = ParseHTMLColor(value);
                change.flags |= kFormatColor;
                break;
            case kTagSize:
                change.format.size = ParseInt(value);
                change.flags |= kFormatSize;
                break;
            case kTagMaterial:
                change.format.material = ParseInt(value);
                change.flags |= kFormatMaterial;
                break;
            case kTagX: change.format.imageRect.x = ParseFloat(value); break;
            case kTagY: change.format.imageRect.y = ParseFloat(value); break;
            case kTagWidth: change.format.imageRect.width = ParseFloat(value); break;
            case kTagHeight: change.format.imageRect.height = ParseFloat(value); break;
            default: break;  // "b", "i" and "quad" carry nothing inside a quad
        }
    }
}

bool ValidateFormat(const TextFormatChanges& changes)
{
    std::vector<int> open;
    for (const TextFormatChange& change : changes)
    {
        if ((change.flags & kFormatPop) == 0)
        {
            open.push_back(change.flags);
            continue;
        }
        if (open.empty() || open.back() != (change.flags & ~kFormatPop))
            return false;
        open.pop_back();
    }
    return open.empty();
}

void GetFormatString(const UTF16* text, int length, TextFormatChanges& out)
{
    out.clear();
    static const int kFlagsByTag[kTagCount] = {kFormatBold, kFormatItalic, kFormatColor, kFormatSize, kFormatMaterial, kFormatImage, 0, 0, 0, 0};
    for (int start = 0; start < length;)
    {
        int position = start;
        bool closing = false;
        const int tag = GetTag(text, length, position, closing);
        if (tag < 0)
        {
            ++start;
            continue;
        }
        TextFormatChange change;
        change.startPosition = start;
        // "x", "y", "width" and "height" are no tags: their change closes nothing and fails validation.
        change.flags = tag >= kTagX ? kFormatPop : kFlagsByTag[tag] | (closing ? kFormatPop : 0);
        if (!closing)
        {
            switch (tag)
            {
                case kTagColor: change.format.color = ParseHTMLColor(GetParameter(text, length, position, false)); break;
                case kTagSize: change.format.size = ParseInt(GetParameter(text, length, position, false)); break;
                case kTagMaterial: change.format.material = ParseInt(GetParameter(text, length, position, false)); break;
                case kTagQuad: ParseImageParameters(text, length, position, change); break;
                default: break;
            }
        }
        change.skipCharacters = position - start + 1;
        out.push_back(change);
        if (tag == kTagQuad && !closing)
        {
            TextFormatChange close = change;
            close.flags |= kFormatPop;
            close.skipCharacters = 0;
            out.push_back(close);
        }
        start = position + 1;
    }
    if (!ValidateFormat(out))
        out.clear();
}
