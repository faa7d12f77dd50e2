#pragma once
// UTF-8 <-> UTF-16 conversion. The cursor forms convert in strict or lenient mode and stop at the start
// of the character that ended the conversion; the convenience forms are lenient and fail only on illegal
// input (a UTF-8 sequence cut off at the end of the input is dropped silently).

#include <cstddef>
#include <cstdint>
#include <string>


typedef uint8_t UTF8;
typedef uint16_t UTF16;
typedef uint32_t UTF32;

enum ConversionResult
{
    conversionOK = 0,
    sourceExhausted = 1,
    targetExhausted = 2,
    sourceIllegal = 3
};

enum ConversionFlags
{
    strictConversion = 0,
    lenientConversion = 1
};

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags);

// `out` must hold byteCount units.
bool ConvertUTF8toUTF16(const char* bytes, int byteCount, UTF16* out, int& outLength);
// `out` must hold 4 bytes per unit.
bool ConvertUTF16toUTF8(const UTF16* units, int unitCount, char* out, int& outLength);
