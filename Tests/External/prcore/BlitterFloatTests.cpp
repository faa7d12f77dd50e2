#include <gtest/gtest.h>

#include <cstring>

#include <Imath/half.h>

#include "External/prcore/Surface.h"
#include "Tests/External/prcore/PixelRows.h"
#include "Tests/Support/Engine/LogCapture.h"

using namespace prcore;
using Imath::half;

namespace
{
template<class T, int Elements>
struct FloatRows
{
    FloatRows(int width, int height, const PixelFormat& format) : values(size_t(width) * height * Elements, T(-7.0f))
    {
        surface.width = width;
        surface.height = height;
        surface.pitch = width * Elements * int(sizeof(T));
        surface.format = format;
        surface.image = reinterpret_cast<uint8_t*>(values.data());
    }
    T& At(int x, int y, int e) { return values[(size_t(y) * surface.width + x) * Elements + e]; }
    std::vector<T> values;
    Surface surface;
};

uint16_t Bits(half h)
{
    return h.bits();
}
} // namespace

TEST(FloatBlitter, StagedIntegerToFloatPutsRedInElementOne)
{
    // Byte-order R, G, B, A is not read directly and goes through the staging layout.
    PixelRows src(1, 1, fmt::RGBA32Bytes());
    src.Set(0, 0, 0x80402AFF); // bytes 255, 42, 64, 128
    FloatRows<float, 4> dst(1, 1, fmt::ARGBFloat());
    dst.surface.BlitImage(src.surface, Surface::BLIT_COPY);
    EXPECT_EQ(255 * 0.003921569f, dst.At(0, 0, 1));
    EXPECT_EQ(42 * 0.003921569f, dst.At(0, 0, 2));
    EXPECT_EQ(64 * 0.003921569f, dst.At(0, 0, 3));
    EXPECT_EQ(128 * 0.003921569f, dst.At(0, 0, 0));
}

TEST(FloatBlitter, FloatToIntegerClampsAndRounds)
{
    FloatRows<float, 4> src(3, 1, fmt::ARGBFloat());
    const float values[3] = {1.5f, -0.25f, 0.5f};
    for (int x = 0; x < 3; ++x)
        for (int e = 0; e < 4; ++e)
            src.At(x, 0, e) = values[x];
    PixelRows dst(3, 1, fmt::RGBA32Bytes()); // staged on the way out
    dst.surface.BlitImage(src.surface, Surface::BLIT_COPY);
    EXPECT_EQ(0xFFFFFFFFu, dst.Get(0, 0));
    EXPECT_EQ(0x00000000u, dst.Get(1, 0));
    EXPECT_EQ(0x80808080u, dst.Get(2, 0));

    FloatRows<float, 1> grey(1, 1, fmt::IFloat());
    grey.At(0, 0, 0) = 2.0f;
    PixelRows rgba(1, 1, fmt::ARGB8888());
    rgba.surface.BlitImage(grey.surface, Surface::BLIT_COPY);
    EXPECT_EQ(0xFFFFFFFFu, rgba.Get(0, 0)); // intensity into R, G, B; no alpha gives 255
}

TEST(FloatBlitter, IntensitySourceFillsEveryColourChannel)
{
    // The integer blitter replicates an intensity into red, green and blue; the float path does too.
    PixelRows src(1, 1, fmt::I8());
    src.Set(0, 0, 51);
    FloatRows<float, 4> dst(1, 1, fmt::ARGBFloat());
    dst.surface.BlitImage(src.surface, Surface::BLIT_COPY);
    const float i = 51 * 0.003921569f;
    EXPECT_EQ(i, dst.At(0, 0, 1));
    EXPECT_EQ(i, dst.At(0, 0, 2));
    EXPECT_EQ(i, dst.At(0, 0, 3));
    EXPECT_EQ(1.0f, dst.At(0, 0, 0));
}

TEST(FloatBlitter, RGBAToIntensityUsesTheLuminanceOrder)
{
    FloatRows<float, 4> src(1, 1, PixelFormat(128, 2, 4, 8, 0, PIXELFORMAT_FLOAT32));
    src.At(0, 0, 1) = 0.2f;
    src.At(0, 0, 2) = 0.6f;
    src.At(0, 0, 3) = 0.9f;
    FloatRows<float, 2> dst(1, 1, fmt::IAFloat());
    dst.surface.BlitImage(src.surface, Surface::BLIT_COPY);
    EXPECT_EQ((0.9f * 0.114f + 0.6f * 0.587f) + 0.2f * 0.299f, dst.At(0, 0, 0));
    EXPECT_EQ(1.0f, dst.At(0, 0, 1)); // the source has no alpha
}

TEST(FloatBlitter, HalfConversionsAreExactAgainstHalf)
{
    PixelRows src(256, 1, fmt::ARGB8888());
    for (int x = 0; x < 256; ++x)
        src.Set(x, 0, uint32_t(x) * 0x01010101u);
    FloatRows<half, 4> halves(256, 1, fmt::ARGBHalf());
    halves.surface.BlitImage(src.surface, Surface::BLIT_COPY);
    for (int x = 0; x < 256; ++x)
        for (int e = 0; e < 4; ++e)
            ASSERT_EQ(Bits(half(float(x) * 0.003921569f)), Bits(halves.At(x, 0, e))) << x;

    FloatRows<float, 4> floats(256, 1, fmt::ARGBFloat());
    floats.surface.BlitImage(halves.surface, Surface::BLIT_COPY);
    for (int x = 0; x < 256; ++x)
        ASSERT_EQ(float(halves.At(x, 0, 1)), floats.At(x, 0, 1));

    FloatRows<float, 4> f(2, 1, fmt::ARGBFloat());
    f.At(0, 0, 1) = 0.1f;
    f.At(1, 0, 1) = 65504.0f;
    FloatRows<half, 4> h(2, 1, fmt::ARGBHalf());
    h.surface.BlitImage(f.surface, Surface::BLIT_COPY);
    EXPECT_EQ(Bits(half(0.1f)), Bits(h.At(0, 0, 1)));
    EXPECT_EQ(Bits(half(65504.0f)), Bits(h.At(1, 0, 1)));

    // Back to bytes from halves.
    PixelRows back(256, 1, fmt::ARGB8888());
    back.surface.BlitImage(halves.surface, Surface::BLIT_COPY);
    for (int x = 0; x < 256; ++x)
    {
        const float v = float(half(float(x) * 0.003921569f));
        const uint32_t b = v > 1.0f ? 255u : uint32_t(v * 255.0f + 0.5f);
        ASSERT_EQ(b * 0x01010101u, back.Get(x, 0)) << x;
    }
}

TEST(FloatBlitter, ScalingIsBilinearAndHalfScalingIsRefused)
{
    FloatRows<float, 4> src(2, 1, fmt::ARGBFloat()), dst(3, 1, fmt::ARGBFloat());
    for (int e = 0; e < 4; ++e)
    {
        src.At(0, 0, e) = 0.0f;
        src.At(1, 0, e) = 1.0f;
    }
    dst.surface.BlitImage(src.surface, Surface::BLIT_SCALE);
    EXPECT_EQ(0.0f, dst.At(0, 0, 1));
    EXPECT_EQ(0.5f, dst.At(1, 0, 1));
    EXPECT_EQ(1.0f, dst.At(2, 0, 1));

    LogCapture log;
    FloatRows<half, 4> hs(2, 1, fmt::ARGBHalf()), hd(3, 1, fmt::ARGBHalf());
    hd.surface.BlitImage(hs.surface, Surface::BLIT_BILINEAR_SCALE);
    EXPECT_TRUE(log.Contains("Bilinear floating-point blitter is only supported for RGBA float formats"));
    EXPECT_EQ(-7.0f, float(hd.At(1, 0, 1)));

    FloatRows<float, 4> fd(3, 1, fmt::ARGBFloat());
    fd.surface.BlitImage(hs.surface, Surface::BLIT_SCALE);
    EXPECT_TRUE(log.Contains("Bilinear floating-point blitter is not supported for different pixel formats"));
    EXPECT_EQ(-7.0f, fd.At(0, 0, 0));
}

TEST(FloatBlitter, IntegerScaledIntoFloatConvertsFirst)
{
    PixelRows src(2, 1, fmt::ARGB8888());
    src.Set(0, 0, 0x00000000);
    src.Set(1, 0, 0xFFFFFFFF);
    FloatRows<float, 4> dst(3, 1, fmt::ARGBFloat());
    dst.surface.BlitImage(src.surface, Surface::BLIT_BILINEAR_SCALE);
    EXPECT_EQ(0.5f * (255 * 0.003921569f), dst.At(1, 0, 2));

    FloatRows<float, 4> fsrc(2, 1, fmt::ARGBFloat());
    for (int e = 0; e < 4; ++e)
    {
        fsrc.At(0, 0, e) = 0.0f;
        fsrc.At(1, 0, e) = 1.0f;
    }
    PixelRows idst(3, 1, fmt::ARGB8888());
    idst.surface.BlitImage(fsrc.surface, Surface::BLIT_BILINEAR_SCALE);
    EXPECT_EQ(0x80808080u, idst.Get(1, 0));
}

TEST(FloatBlitter, ClearWritesOnlyTheSelectedElements)
{
    FloatRows<float, 4> f(2, 2, fmt::ARGBFloat());
    f.surface.ClearImage(color32(255, 0, 51, 102), Surface::CLEAR_ALPHA);
    EXPECT_EQ(102 / 255.0f, f.At(1, 1, 0));
    EXPECT_EQ(-7.0f, f.At(1, 1, 1));
    f.surface.ClearImage(color32(255, 0, 51, 102), Surface::CLEAR_ALL);
    EXPECT_EQ(1.0f, f.At(0, 1, 1));
    EXPECT_EQ(0.0f, f.At(0, 1, 2));
    EXPECT_EQ(51 / 255.0f, f.At(0, 1, 3));

    FloatRows<half, 2> ih(1, 1, PixelFormat(32, 1, 2, PIXELFORMAT_FLOAT16));
    ih.surface.ClearImage(color32(255, 255, 255, 255), Surface::CLEAR_COLOR);
    const float one = float(half(1.0f));
    EXPECT_EQ(Bits(half(one * 0.299f + (one * 0.114f + one * 0.587f))), Bits(ih.At(0, 0, 0)));
    EXPECT_EQ(-7.0f, float(ih.At(0, 0, 1)));
}
