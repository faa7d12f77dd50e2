#pragma once
// The two colour types. ColorRGBAf holds four floats, nominally 0..1 but never clamped by the type.
// ColorRGBA32 holds four bytes r, g, b, a in that memory order; read as one little-endian 32-bit word,
// r is the low byte and a the high byte, which the packed gradient arithmetic relies on.

#include "Runtime/Math/MathUtility.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"
#include <cstdint>
#include <cstring>

class ColorRGBAf
{
public:
    float r, g, b, a;

    constexpr ColorRGBAf() : r(0.0F), g(0.0F), b(0.0F), a(0.0F) {}
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0F) : r(inR), g(inG), b(inB), a(inA) {}

    void Set(float inR, float inG, float inB, float inA) { r = inR; g = inG; b = inB; a = inA; }

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    ColorRGBAf& operator+=(const ColorRGBAf& c) { r += c.r; g += c.g; b += c.b; a += c.a; return *this; }
    ColorRGBAf& operator*=(const ColorRGBAf& c) { r *= c.r; g *= c.g; b *= c.b; a *= c.a; return *this; }
    ColorRGBAf& operator*=(float s) { r *= s; g *= s; b *= s; a *= s; return *this; }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    float GreyScaleValue() const { return r * 0.3F + g * 0.59F + b * 0.11F; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(r, "r", kHideInEditorMask);
        transfer.Transfer(g, "g", kHideInEditorMask);
        transfer.Transfer(b, "b", kHideInEditorMask);
        transfer.Transfer(a, "a", kHideInEditorMask);
    }
    static const char* GetTypeString() { return "ColorRGBA"; }
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a); }
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
inline ColorRGBAf operator*(const ColorRGBAf& c, float s) { return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s); }
inline ColorRGBAf operator*(float s, const ColorRGBAf& c) { return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s); }
inline ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t) { return from + (to - from) * t; }
inline bool CompareApproximately(const ColorRGBAf& x, const ColorRGBAf& y, float epsilon = 0.00001F)
{
    return CompareApproximately(x.r, y.r, epsilon) && CompareApproximately(x.g, y.g, epsilon) &&
           CompareApproximately(x.b, y.b, epsilon) && CompareApproximately(x.a, y.a, epsilon);
}

// A float channel as a byte: clamped to 0..1, then (unsigned)(c * 255 + 0.5).
inline uint8_t NormalizedToByte(float c)
{
    return uint8_t(unsigned(Clamp01(c) * 255.0F + 0.5F));
}

class ColorRGBA32
{
public:
    uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    // From the packed word: r in the low byte, a in the high byte.
    explicit ColorRGBA32(uint32_t packed) { SetPacked(packed); }
    // Each channel clamped to 0..1 and rounded to the nearest byte.
    explicit ColorRGBA32(const ColorRGBAf& c)
        : r(NormalizedToByte(c.r)), g(NormalizedToByte(c.g)), b(NormalizedToByte(c.b)), a(NormalizedToByte(c.a)) {}

    void Set(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) { r = inR; g = inG; b = inB; a = inA; }

    // The four bytes as one word, r in the low byte (independent of the host's byte order).
    uint32_t GetPacked() const { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24); }
    void SetPacked(uint32_t packed)
    {
        r = uint8_t(packed);
        g = uint8_t(packed >> 8);
        b = uint8_t(packed >> 16);
        a = uint8_t(packed >> 24);
    }

    uint8_t& operator[](int i) { return (&r)[i]; }
    const uint8_t& operator[](int i) const { return (&r)[i]; }

    // Bytes back to floats as byte / 255.
    operator ColorRGBAf() const { return ColorRGBAf(r / 255.0F, g / 255.0F, b / 255.0F, a / 255.0F); }

    bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    // One "rgba" UInt32 word whose four file bytes are r, g, b, a in files of either byte order: the
    // word is taken in memory order, and a visitor that swaps basic values has its swap undone around
    // the call so the bytes pass through unchanged.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t word;
        std::memcpy(&word, &r, sizeof(word));
        const bool swaps = transfer.ConvertEndianess();
        if (swaps)
            word = __builtin_bswap32(word);
        transfer.Transfer(word, "rgba", kHideInEditorMask);
        if (swaps)
            word = __builtin_bswap32(word);
        std::memcpy(&r, &word, sizeof(word));
    }
    static const char* GetTypeString() { return "ColorRGBA"; }
};
static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is one 32-bit word");
static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four floats");
