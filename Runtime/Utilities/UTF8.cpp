#include "Runtime/Utilities/UTF8.h"

namespace
{
    const UTF32 kReplacementChar = 0xFFFD;
    const UTF32 kMaxBMP = 0xFFFF;
    const UTF32 kMaxUTF16 = 0x10FFFF;
    const UTF32 kSurHighStart = 0xD800;
    const UTF32 kSurHighEnd = 0xDBFF;
    const UTF32 kSurLowStart = 0xDC00;
    const UTF32 kSurLowEnd = 0xDFFF;
    const int kHalfShift = 10;
    const UTF32 kHalfBase = 0x10000;
    const UTF32 kHalfMask = 0x3FF;

    const char trailingBytesForUTF8[256] = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
        2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5
    };

    const UTF32 offsetsFromUTF8[6] = { 0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                       0x03C82080UL, 0xFA082080UL, 0x82082080UL };

    const UTF8 firstByteMark[7] = { 0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC };

    // `length` bytes starting at source form a well-formed sequence.
    bool IsLegalUTF8(const UTF8* source, int length)
    {
        UTF8 a;
        const UTF8* srcptr = source + length;
        switch (length)
        {
            default:
                return false;
            case 4:
                if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
                    return false;
                [[fallthrough]];
            case 3:
                if ((a = (*--srcptr)) < 0x80 || a > 0xBF)
                    return false;
                [[fallthrough]];
            case 2:
                if ((a = (*--srcptr)) > 0xBF)
                    return false;
                switch (*source)
                {
                    case 0xE0: if (a < 0xA0) return false; break;
                    case 0xED: if (a > 0x9F) return false; break;
                    case 0xF0: if (a < 0x90) return false; break;
                    case 0xF4: if (a > 0x8F) return false; break;
                    default: if (a < 0x80) return false;
                }
                [[fallthrough]];
            case 1:
                if (*source >= 0x80 && *source < 0xC2)
                    return false;
        }
        if (*source > 0xF4)
            return false;
        return true;
    }
}

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd)
    {
        UTF32 ch = 0;
        const int extraBytesToRead = trailingBytesForUTF8[*source];
        if (extraBytesToRead >= sourceEnd - source)
        {
            result = sourceExhausted;
            break;
        }
        if (extraBytesToRead > 3 || !IsLegalUTF8(source, extraBytesToRead + 1))
        {
            result = sourceIllegal;
            break;
        }
        const UTF8* lead = source;
        for (int i = 0; i < extraBytesToRead; ++i)
        {
            ch += *source++;
            ch <<= 6;
        }
        ch += *source++;
        ch -= offsetsFromUTF8[extraBytesToRead];

        if (target >= targetEnd)
        {
            source = lead;
            result = targetExhausted;
            break;
        }
        if (ch <= kMaxBMP)
        {
            if (ch >= kSurHighStart && ch <= kSurLowEnd)
            {
                if (flags == strictConversion)
                {
                    source = lead;
                    result = sourceIllegal;
                    break;
                }
                *target++ = UTF16(kReplacementChar);
            }
            else
                *target++ = UTF16(ch);
        }
        else if (ch > kMaxUTF16)
        {
            if (flags == strictConversion)
            {
                source = lead;
                result = sourceIllegal;
                break;
            }
            *target++ = UTF16(kReplacementChar);
        }
        else
        {
            if (target + 1 >= targetEnd)
            {
                source = lead;
                result = targetExhausted;
                break;
            }
            ch -= kHalfBase;
            *target++ = UTF16((ch >> kHalfShift) + kSurHighStart);
            *target++ = UTF16((ch & kHalfMask) + kSurLowStart);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd)
    {
        const UTF16* oldSource = source;
        UTF32 ch = *source++;
        if (ch >= kSurHighStart && ch <= kSurHighEnd)
        {
            if (source < sourceEnd)
            {
                UTF32 ch2 = *source;
                if (ch2 >= kSurLowStart && ch2 <= kSurLowEnd)
                {
                    ch = ((ch - kSurHighStart) << kHalfShift) + (ch2 - kSurLowStart) + kHalfBase;
                    ++source;
                }
                else if (flags == strictConversion)
                {
                    source = oldSource;
                    result = sourceIllegal;
                    break;
                }
            }
        }
        else if (flags == strictConversion && ch >= kSurLowStart && ch <= kSurLowEnd)
        {
            source = oldSource;
            result = sourceIllegal;
            break;
        }

        int bytesToWrite;
        if (ch < 0x80)
            bytesToWrite = 1;
        else if (ch < 0x800)
            bytesToWrite = 2;
        else if (ch < 0x10000)
            bytesToWrite = 3;
        else
            bytesToWrite = 4;

        if (targetEnd - target < bytesToWrite)
        {
            source = oldSource;
            result = targetExhausted;
            break;
        }
        target += bytesToWrite;
        UTF8* p = target;
        switch (bytesToWrite)
        {
            case 4: *--p = UTF8((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
            case 3: *--p = UTF8((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
            case 2: *--p = UTF8((ch | 0x80) & 0xBF); ch >>= 6; [[fallthrough]];
            case 1: *--p = UTF8(ch | firstByteMark[bytesToWrite]);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool ConvertUTF8toUTF16(const char* bytes, int byteCount, UTF16* out, int& outLength)
{
    if (byteCount <= 0)
    {
        outLength = 0;
        return true;
    }
    const UTF8* source = reinterpret_cast<const UTF8*>(bytes);
    UTF16* target = out;
    ConversionResult r = ConvertUTF8toUTF16(&source, source + byteCount, &target, out + byteCount, lenientConversion);
    if (r == sourceIllegal)
    {
        outLength = 0;
        return false;
    }
    outLength = int(target - out);
    return true;
}

bool ConvertUTF16toUTF8(const UTF16* units, int unitCount, char* out, int& outLength)
{
    if (unitCount <= 0)
    {
        outLength = 0;
        return true;
    }
    const UTF16* source = units;
    UTF8* start = reinterpret_cast<UTF8*>(out);
    UTF8* target = start;
    ConversionResult r = ConvertUTF16toUTF8(&source, units + unitCount, &target, start + 4 * size_t(unitCount), lenientConversion);
    if (r == sourceIllegal)
    {
        outLength = 0;
        return false;
    }
    outLength = int(target - start);
    return true;
}
