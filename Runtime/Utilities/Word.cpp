#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

int StrCmp(const char* a, const char* b)
{
    while (*a && *a == *b)
    {
        ++a;
        ++b;
    }
    return (signed char)*a - (signed char)*b;
}

int StrICmp(const char* a, const char* b)
{
    while (*a && ToLower(*a) == ToLower(*b))
    {
        ++a;
        ++b;
    }
    return (signed char)ToLower(*a) - (signed char)ToLower(*b);
}

int StrNICmp(const char* a, const char* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        char ca = ToLower(a[i]);
        char cb = ToLower(b[i]);
        if (ca != cb || ca == '\0')
            return (signed char)ca - (signed char)cb;
    }
    return 0;
}

bool BeginsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool BeginsWithCaseInsensitive(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    return ToLower(text.substr(0, prefix.size())) == ToLower(prefix);
}

std::string ToLower(const std::string& s)
{
    std::string r(s);
    for (char& c : r)
        c = ToLower(c);
    return r;
}

std::string ToUpper(const std::string& s)
{
    std::string r(s);
    for (char& c : r)
        c = ToUpper(c);
    return r;
}

bool IsStringNumber(const char* s)
{
    bool hasDigit = false;
    bool hasSeparator = false;
    for (size_t i = 0; s[i] != '\0'; ++i)
    {
        char c = s[i];
        if (c >= '0' && c <= '9')
            hasDigit = true;
        else if ((c == '+' || c == '-') && i == 0)
            continue;
        else if ((c == '.' || c == ',') && !hasSeparator)
            hasSeparator = true;
        else
            return false;
    }
    return hasDigit;
}

bool IsStringNumber(const std::string& s)
{
    // An embedded zero ends a C string early; it is not a digit.
    if (s.find('\0') != std::string::npos)
        return false;
    return IsStringNumber(s.c_str());
}

float SimpleStringToFloat(const char* s, int* outLength)
{
    const char* p = s;
    double sign = 1.0;
    if (*p == '+' || *p == '-')
    {
        if (*p == '-')
            sign = -1.0;
        ++p;
    }
    double value = 0.0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10.0 + (*p - '0');
        ++p;
    }
    if (*p == '.')
    {
        ++p;
        double weight = 0.1;
        while (*p >= '0' && *p <= '9')
        {
            value += (*p - '0') * weight;
            weight *= 0.1;
            ++p;
        }
    }
    if (outLength)
        *outLength = int(p - s);
    return float(sign * value);
}

int StringToInt(const char* s)
{
    return (int)atol(s);
}

std::string IntToString(int value)
{
    char buffer[255];
    snprintf(buffer, sizeof(buffer), "%i", value);
    return buffer;
}

std::string UnsignedIntToString(unsigned int value)
{
    char buffer[255];
    snprintf(buffer, sizeof(buffer), "%u", value);
    return buffer;
}

std::string DoubleToString(double value)
{
    char buffer[255];
    snprintf(buffer, sizeof(buffer), "%f", value);
    return buffer;
}

std::string FloatToString(float value, const char* format)
{
    if (std::isnan(value))
        return "NaN";
    if (value <= -std::numeric_limits<float>::infinity())
        return "-Infinity";
    if (value >= std::numeric_limits<float>::infinity())
        return "Infinity";
    char buffer[256];
    snprintf(buffer, sizeof(buffer), format, value);
    return buffer;
}

static const char kHexDigits[] = "0123456789abcdef";

void BytesToHexString(const void* bytes, size_t count, char* outChars)
{
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
    {
        outChars[2 * i] = kHexDigits[b[i] >> 4];
        outChars[2 * i + 1] = kHexDigits[b[i] & 0xF];
    }
}

static int LowerHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

void HexStringToBytes(const char* chars, size_t byteCount, void* outBytes)
{
    unsigned char* out = static_cast<unsigned char*>(outBytes);
    for (size_t i = 0; i < byteCount; ++i)
        out[i] = (unsigned char)((LowerHexValue(chars[2 * i]) << 4) | LowerHexValue(chars[2 * i + 1]));
}

static std::string BytesToHex(const unsigned char* bytes, size_t count)
{
    std::string r(count * 2, '0');
    BytesToHexString(bytes, count, r.data());
    return r;
}

std::string MD5ToString(const unsigned char hash[16]) { return BytesToHex(hash, 16); }
std::string SHA1ToString(const unsigned char hash[20]) { return BytesToHex(hash, 20); }

std::string Trim(const std::string& text, const std::string& characters)
{
    size_t first = text.find_first_not_of(characters);
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

std::string Append(const std::string& a, const char* b)
{
    std::string r;
    size_t lb = strlen(b);
    r.reserve(a.size() + lb);
    r.append(a);
    r.append(b, lb);
    return r;
}

std::string Append(const char* a, const char* b)
{
    std::string r;
    size_t la = strlen(a), lb = strlen(b);
    r.reserve(la + lb);
    r.append(a, la);
    r.append(b, lb);
    return r;
}

std::string Append(const char* a, const std::string& b)
{
    std::string r;
    size_t la = strlen(a);
    r.reserve(la + b.size());
    r.append(a, la);
    r.append(b);
    return r;
}

void Split(const std::string& text, const char* separators, std::vector<std::string>& outPieces)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find_first_of(separators, start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            outPieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void Split(const std::string& text, char separator, std::vector<std::string>& outPieces)
{
    const char separators[2] = { separator, '\0' };
    Split(text, separators, outPieces);
}

void VFormatBuffer(char* buffer, int size, const char* format, va_list args)
{
    if (size <= 0)
        return;
    vsnprintf(buffer, size_t(size), format, args);
    buffer[size - 1] = '\0';
}

std::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    VFormatBuffer(buffer, kFormatBufferSize, format, args);
    return buffer;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string r = VFormat(format, args);
    va_end(args);
    return r;
}

std::string FormatBytes(int64_t bytes)
{
    if (bytes < 0)
        return "Unknown";
    if (bytes < 512)
        return Format("%lld B", (long long)bytes);
    if (bytes < 512 * 1024)
        return Format("%01.1f KB", bytes / 1024.0);
    if (bytes < 512 * 1024 * 1024)
        return Format("%01.1f MB", (bytes / 1024) / 1024.0);
    return Format("%01.2f GB", (bytes / (1024 * 1024)) / 1024.0);
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
static uint32_t DigitField(char c) { return uint32_t((unsigned char)c - '0') % 10u; }

uint32_t GetNumericVersion(const char* versionText)
{
    if (versionText == nullptr || versionText[0] == '\0')
        return 0;

    const char* p = versionText;
    uint32_t majorTens = 0, majorUnits = 0, minor = 0, patch = 0, releaseType = 0;
    uint32_t release[3] = { 0, 0, 0 };

    if (IsDigit(p[1]))
    {
        majorTens = DigitField(p[0]);
        majorUnits = DigitField(p[1]);
        p += 2;
    }
    else
    {
        majorUnits = DigitField(p[0]);
        p += 1;
    }

    bool ended = false;
    if (*p == '.')
    {
        if (p[1] == '\0')
            ended = true;
        else
        {
            minor = DigitField(p[1]);
            p += 2;
            if (*p == '.')
            {
                if (p[1] == '\0')
                    ended = true;
                else
                {
                    patch = DigitField(p[1]);
                    p += 2;
                }
            }
        }
    }

    if (ended || *p == '\0')
        releaseType = 4;
    else
    {
        switch (*p)
        {
            case 'd': case 'D': releaseType = 1; break;
            case 'a': case 'A': releaseType = 2; break;
            case 'b': case 'B': releaseType = 3; break;
            case 'f': case 'F': case 'r': case 'R': releaseType = 4; break;
            default: releaseType = 0; break;
        }
        ++p;
        int count = 0;
        uint32_t digits[3] = { 0, 0, 0 };
        while (count < 3 && IsDigit(*p))
            digits[count++] = DigitField(*p++);
        // The digits read are the low end of the three-digit number.
        for (int i = 0; i < count; ++i)
            release[3 - count + i] = digits[i];
    }

    return (majorTens << 28) | (majorUnits << 24) | (minor << 20) | (patch << 16) | (releaseType << 13) |
           (release[0] << 8) | (release[1] << 4) | release[2];
}
