#pragma once
// Colour gradient of up to eight colour keys and eight alpha keys over a normalised time. Colour key i
// keeps its red, green and blue in slot i and alpha key i its alpha in the same slot's a byte; times are
// 16-bit fractions (0 is 0.0, 65535 is 1.0). Both counts 1 is the constant-colour form (slot 0 holds the
// colour); otherwise both counts are 2..8 and each kind of key is sorted by time. Evaluate works in
// integer arithmetic on the packed colours and may run on any thread.

#include "Runtime/Math/Color.h"
#include <cstdint>

// Flattened gradient: colours sampled at every key time of either kind, for per-particle interpolation.
struct OptimizedGradient
{
    ColorRGBA32 colors[16];
    uint32_t times[16];
    // Entry k (k >= 1) is 0x1000000 / (times[k] - times[k - 1]) + 1; entry 0 is not set.
    uint32_t rcp[16];
    uint32_t keyCount;
};

class GradientNEW
{
public:
    enum { kMaxNumKeys = 8 };

    struct ColorKey
    {
        ColorKey() : m_Color(), m_Time(0.0F) {}
        ColorKey(const ColorRGBAf& color, float time) : m_Color(color), m_Time(time) {}
        ColorRGBAf m_Color;
        float m_Time;
    };
    struct AlphaKey
    {
        AlphaKey() : m_Alpha(0.0F), m_Time(0.0F) {}
        AlphaKey(float alpha, float time) : m_Alpha(alpha), m_Time(time) {}
        float m_Alpha;
        float m_Time;
    };

    // Two opaque white keys of each kind at times 0 and 1.
    GradientNEW();

    // At most eight keys of each kind are kept; fewer than two are repaired to two.
    void SetKeys(const ColorKey* colorKeys, unsigned colorCount, const AlphaKey* alphaKeys, unsigned alphaCount);
    void SetColorKeys(const ColorKey* keys, unsigned count);
    void SetAlphaKeys(const AlphaKey* keys, unsigned count);

    // The constant-colour form: slot 0 becomes color, both counts 1.
    void SetConstantColor(ColorRGBA32 color);
    ColorRGBA32 GetConstantColor() const { return m_Keys[0]; }

    // A count of at most 1 becomes 2: slot 1 takes slot 0's colour (alpha), times 0 and 65535.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    void SwapColorKeys(int i, int j);
    void SwapAlphaKeys(int i, int j);

    // The colour at time t (clamped to 0..1).
    ColorRGBA32 Evaluate(float t) const;
    void InitializeOptimized(OptimizedGradient& out) const;

    ColorRGBA32& GetKey(int i) { return m_Keys[i]; }
    const ColorRGBA32& GetKey(int i) const { return m_Keys[i]; }
    uint16_t& GetColorTime(int i) { return m_ColorTimes[i]; }
    uint16_t GetColorTime(int i) const { return m_ColorTimes[i]; }
    uint16_t& GetAlphaTime(int i) { return m_AlphaTimes[i]; }
    uint16_t GetAlphaTime(int i) const { return m_AlphaTimes[i]; }
    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kKeyNames[kMaxNumKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimeNames[kMaxNumKeys] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimeNames[kMaxNumKeys] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i]);
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
        for (int i = 0; i < kMaxNumKeys; ++i)
            transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
        transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
        transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
        transfer.Align();
        if (transfer.IsReading())
        {
            // Stored counts are repaired to the 2..8 the evaluation relies on.
            if (m_NumColorKeys > kMaxNumKeys)
                m_NumColorKeys = kMaxNumKeys;
            if (m_NumAlphaKeys > kMaxNumKeys)
                m_NumAlphaKeys = kMaxNumKeys;
            ValidateColorKeys();
            ValidateAlphaKeys();
        }
    }
    static const char* GetTypeString() { return "GradientNEW"; }
    static bool MightContainPPtr() { return false; }

private:
    ColorRGBA32 m_Keys[kMaxNumKeys];
    uint16_t m_ColorTimes[kMaxNumKeys];
    uint16_t m_AlphaTimes[kMaxNumKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};
