#pragma once
// String helpers over C strings and std::string: ASCII case-insensitive comparison, number and hex
// conversion, trimming and splitting, byte counts for people, printf-style formatting and the packed form
// of engine version texts. All pure apart from allocating results; callable from any thread.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Comparisons return the difference of the first differing characters (as signed char), 0 when equal.
int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);       // folds only ASCII A-Z
int StrNICmp(const char* a, const char* b, size_t count);
bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const std::string& text, const std::string& prefix);

inline char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }
inline char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c; }
std::string ToLower(const std::string& s);
std::string ToUpper(const std::string& s);

bool IsStringNumber(const char* s);
bool IsStringNumber(const std::string& s);
// Sign, digits, optional "." and digits; no exponent, no blanks. outLength receives the characters consumed.
float SimpleStringToFloat(const char* s, int* outLength = nullptr);
int StringToInt(const char* s);
std::string IntToString(int value);
std::string UnsignedIntToString(unsigned int value);
std::string DoubleToString(double value);
std::string FloatToString(float value, const char* format = "%f");

// Two characters per byte, high nibble first, lowercase; no terminator is written.
void BytesToHexString(const void* bytes, size_t count, char* outChars);
void HexStringToBytes(const char* chars, size_t byteCount, void* outBytes);
std::string MD5ToString(const unsigned char hash[16]);
std::string SHA1ToString(const unsigned char hash[20]);

std::string Trim(const std::string& text, const std::string& characters = " ");
std::string Append(const std::string& a, const char* b);
std::string Append(const char* a, const char* b);
std::string Append(const char* a, const std::string& b);
// Appends every non-empty piece between separators; the vector is not cleared first.
void Split(const std::string& text, const char* separators, std::vector<std::string>& outPieces);
void Split(const std::string& text, char separator, std::vector<std::string>& outPieces);

enum { kFormatBufferSize = 10240 };
// printf-style; results longer than kFormatBufferSize - 1 characters are cut.
std::string Format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string VFormat(const char* format, va_list args);
void VFormatBuffer(char* buffer, int size, const char* format, va_list args);

// "512 B", "0.5 KB", "1.5 MB", "0.50 GB"; "Unknown" for a negative count.
std::string FormatBytes(int64_t bytes);

// "4.2.0f4" -> 0x04208004: major (two digits), minor, patch, release type, release number.
uint32_t GetNumericVersion(const char* versionText);
