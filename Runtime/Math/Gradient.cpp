#include "Runtime/Math/Gradient.h"

#include <utility>

static uint16_t QuantizeTime(float t)
{
    if (t > 1.0F)
        return 65535;
    return uint16_t(unsigned(Clamp01(t) * 65535.0F + 0.5F));
}

GradientNEW::GradientNEW()
    : m_NumColorKeys(2)
    , m_NumAlphaKeys(2)
{
    for (int i = 0; i < kMaxNumKeys; ++i)
    {
        m_Keys[i] = ColorRGBA32(0, 0, 0, 0);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    m_Keys[1] = ColorRGBA32(255, 255, 255, 255);
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
}

void GradientNEW::SetKeys(const ColorKey* colorKeys, unsigned colorCount, const AlphaKey* alphaKeys, unsigned alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

void GradientNEW::SwapColorKeys(int i, int j)
{
    std::swap(m_Keys[i].r, m_Keys[j].r);
    std::swap(m_Keys[i].g, m_Keys[j].g);
    std::swap(m_Keys[i].b, m_Keys[j].b);
    std::swap(m_ColorTimes[i], m_ColorTimes[j]);
}

void GradientNEW::SwapAlphaKeys(int i, int j)
{
    std::swap(m_Keys[i].a, m_Keys[j].a);
    std::swap(m_AlphaTimes[i], m_AlphaTimes[j]);
}

// Stable exchange sort: walking upward, an out-of-order pair is exchanged and the walk steps back.
template<class SwapFunction>
static void SortByTime(const uint16_t* times, int count, SwapFunction swapKeys)
{
    int i = 0;
    while (i < count - 1)
    {
        if (times[i + 1] < times[i])
        {
            swapKeys(i, i + 1);
            if (i > 0)
                --i;
        }
        else
        {
            ++i;
        }
    }
}

void GradientNEW::SetColorKeys(const ColorKey* keys, unsigned count)
{
    unsigned n = Min<unsigned>(count, kMaxNumKeys);
    for (unsigned i = 0; i < n; ++i)
    {
        m_Keys[i].r = NormalizedToByte(keys[i].m_Color.r);
        m_Keys[i].g = NormalizedToByte(keys[i].m_Color.g);
        m_Keys[i].b = NormalizedToByte(keys[i].m_Color.b);
        m_ColorTimes[i] = QuantizeTime(keys[i].m_Time);
    }
    m_NumColorKeys = uint8_t(n);
    if (n > 1)
        SortByTime(m_ColorTimes, int(n), [this](int i, int j) { SwapColorKeys(i, j); });
    else
        ValidateColorKeys();
}

void GradientNEW::SetAlphaKeys(const AlphaKey* keys, unsigned count)
{
    unsigned n = Min<unsigned>(count, kMaxNumKeys);
    for (unsigned i = 0; i < n; ++i)
    {
        m_Keys[i].a = NormalizedToByte(keys[i].m_Alpha);
        m_AlphaTimes[i] = QuantizeTime(keys[i].m_Time);
    }
    m_NumAlphaKeys = uint8_t(n);
    if (n > 1)
        SortByTime(m_AlphaTimes, int(n), [this](int i, int j) { SwapAlphaKeys(i, j); });
    else
        ValidateAlphaKeys();
}

void GradientNEW::SetConstantColor(ColorRGBA32 color)
{
    m_Keys[0] = color;
    m_NumColorKeys = 1;
    m_NumAlphaKeys = 1;
}

void GradientNEW::ValidateColorKeys()
{
    if (m_NumColorKeys > 1)
        return;
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
}

void GradientNEW::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys > 1)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
}

// Interpolation fraction 0..256 of time between t0 and t1.
static inline uint32_t Fraction(uint32_t time, uint32_t t0, uint32_t t1)
{
    uint32_t span = t1 - t0;
    if (span == 0)
        span = 1;
    return (((time - t0) << 16) / span) >> 8;
}

ColorRGBA32 GradientNEW::Evaluate(float t) const
{
    const uint32_t time = QuantizeTime(t);
    const int numColorKeys = Min<int>(m_NumColorKeys, kMaxNumKeys);
    const int numAlphaKeys = Min<int>(m_NumAlphaKeys, kMaxNumKeys);

    uint32_t red = 0xFF;
    uint32_t green = 0xFF00;
    uint32_t blue = 0xFF0000;
    uint32_t alpha = 0xFF;

    if (numColorKeys > 0)
    {
        uint32_t tc = Clamp<uint32_t>(time, m_ColorTimes[0], m_ColorTimes[numColorKeys - 1]);
        for (int i = 1; i < numColorKeys; ++i)
        {
            if (m_ColorTimes[i] < tc)
                continue;
            uint32_t k0 = m_Keys[i - 1].GetPacked();
            uint32_t k1 = m_Keys[i].GetPacked();
            uint32_t f = Fraction(tc, m_ColorTimes[i - 1], m_ColorTimes[i]);
            uint32_t d = (((k1 & 0x00FF00FFU) - (k0 & 0x00FF00FFU)) * f) >> 8;
            red = (k0 + d) & 0xFFU;
            blue = ((k0 & 0x00FF00FFU) + d) & 0x00FF0000U;
            uint32_t g = (k0 & 0xFF00FF00U) + (((k1 >> 8) & 0x00FF00FFU) - ((k0 & 0xFF00FF00U) >> 8)) * f;
            green = g & 0x0000FF00U;
            alpha = g >> 24;
            break;
        }
    }

    if (numAlphaKeys > 0)
    {
        uint32_t ta = Clamp<uint32_t>(time, m_AlphaTimes[0], m_AlphaTimes[numAlphaKeys - 1]);
        for (int j = 1; j < numAlphaKeys; ++j)
        {
            if (m_AlphaTimes[j] < ta)
                continue;
            uint32_t a0 = m_Keys[j - 1].a;
            uint32_t a1 = m_Keys[j].a;
            uint32_t f = Fraction(ta, m_AlphaTimes[j - 1], m_AlphaTimes[j]);
            alpha = (a0 + (((a1 - a0) * f) >> 8)) & 0xFFU;
            break;
        }
    }

    return ColorRGBA32(red | green | blue | (alpha << 24));
}

void GradientNEW::InitializeOptimized(OptimizedGradient& out) const
{
    const int numColorKeys = Min<int>(m_NumColorKeys, kMaxNumKeys);
    const int numAlphaKeys = Min<int>(m_NumAlphaKeys, kMaxNumKeys);

    int n = 0;
    for (int i = 0; i < numColorKeys; ++i)
        out.times[n++] = m_ColorTimes[i];
    for (int i = 0; i < numAlphaKeys; ++i)
        out.times[n++] = m_AlphaTimes[i];

    // Duplicates: a later equal time is replaced by the last entry and the list shortened.
    for (int i = 0; i < n; ++i)
    {
        int j = i + 1;
        while (j < n)
        {
            if (out.times[j] == out.times[i])
                out.times[j] = out.times[--n];
            else
                ++j;
        }
    }

    int i = 0;
    while (i < n - 1)
    {
        if (out.times[i + 1] < out.times[i])
        {
            std::swap(out.times[i], out.times[i + 1]);
            if (i > 0)
                --i;
        }
        else
        {
            ++i;
        }
    }

    for (int k = 0; k < n; ++k)
        out.colors[k] = Evaluate(float(out.times[k]) / 65535.0F);

    out.keyCount = uint32_t(n);
    for (int k = 1; k < n; ++k)
    {
        uint32_t span = out.times[k] - out.times[k - 1];
        out.rcp[k] = 0x1000000U / (span == 0 ? 1 : span) + 1;
    }
}
