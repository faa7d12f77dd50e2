#include <gtest/gtest.h>

#include "External/prcore/Blitter.h"
#include "External/prcore/Surface.h"
#include "Tests/External/prcore/PixelRows.h"

using namespace prcore;

namespace
{
uint32_t ConvertOne(const PixelFormat& from, const PixelFormat& to, uint32_t pixel)
{
    PixelRows src(1, 1, from), dst(1, 1, to);
    src.Set(0, 0, pixel);
    dst.surface.BlitImage(src.surface, Surface::BLIT_COPY);
    return dst.Get(0, 0);
}
} // namespace

TEST(PixelFormat, ChannelSizesAndTops)
{
    PixelFormat f = fmt::RGB565();
    EXPECT_EQ(5, f.channelsize[kSlotRed]);
    EXPECT_EQ(15, f.channeltop[kSlotRed]);
    EXPECT_EQ(6, f.channelsize[kSlotGreen]);
    EXPECT_EQ(10, f.channeltop[kSlotGreen]);
    EXPECT_EQ(5, f.channelsize[kSlotBlue]);
    EXPECT_EQ(4, f.channeltop[kSlotBlue]);
    EXPECT_EQ(0, f.channelsize[kSlotAlpha]);
    EXPECT_EQ(255, f.channeltop[kSlotAlpha]);
    EXPECT_EQ(2, f.GetBytes());

    // Intensity layouts keep 0 in the red and green slots.
    PixelFormat ia = fmt::IA88();
    EXPECT_EQ(0, ia.channeltop[kSlotRed]);
    EXPECT_EQ(0, ia.channeltop[kSlotGreen]);
    EXPECT_EQ(7, ia.channeltop[kSlotBlue]);
    EXPECT_EQ(15, ia.channeltop[kSlotAlpha]);
    EXPECT_EQ(-1, HighestBit(0));
    EXPECT_EQ(31, HighestBit(0x80000000u));
}

TEST(PixelFormat, GreyWeights)
{
    BuildPalMono();
    EXPECT_EQ(254u, Luminance(255, 255, 255));
    EXPECT_EQ(127u, Luminance(128, 128, 128));
    EXPECT_EQ(76u, palmono[255][2]);
    EXPECT_EQ(149u, palmono[255][1]);
    EXPECT_EQ(29u, palmono[255][0]);
}

TEST(Rect, IntersectTreatsFarEdgesInclusive)
{
    Rect r;
    EXPECT_FALSE(r.Intersect(Rect(0, 0, 4, 4), Rect(4, 0, 4, 4)));
    ASSERT_TRUE(r.Intersect(Rect(0, 0, 4, 4), Rect(3, 3, 4, 4)));
    EXPECT_EQ(3, r.x);
    EXPECT_EQ(3, r.y);
    EXPECT_EQ(1, r.width);
    EXPECT_EQ(1, r.height);
    EXPECT_TRUE(Rect(1, 1, 2, 2).PointInside(2, 2));
    EXPECT_FALSE(Rect(1, 1, 2, 2).PointInside(3, 1));
}

TEST(IntegerBlitter, ConversionPairs)
{
    struct Case
    {
        const char* name;
        PixelFormat from, to;
        uint32_t source, expected;
    };
    const Case cases[] = {
        {"565 white widens with zero fill and opaque alpha", fmt::RGB565(), fmt::ARGB8888(), 0xFFFF, 0xFFF8FCF8},
        {"1555 alpha replicates into 8888", fmt::ARGB1555(), fmt::ARGB8888(), 0x8000, 0xFF000000},
        {"1555 alpha replicates into 4444", fmt::ARGB1555(), fmt::ARGB4444(), 0x8000, 0xF000},
        {"4444 alpha replicates into 8888", fmt::ARGB4444(), fmt::ARGB8888(), 0x1000, 0x11000000},
        {"generic 1555 to byte ARGB zero-fills alpha", fmt::ARGB1555(), fmt::ARGB32Bytes(), 0x8000, 0x00000080},
        {"8888 narrows to 565 by dropping bits", fmt::ARGB8888(), fmt::RGB565(), 0x12345678, (0x34u >> 3) << 11 | (0x56u >> 2) << 5 | (0x78u >> 3)},
        {"8888 to 332", fmt::ARGB8888(), fmt::RGB332(), 0xFFFF8040, 0xE0 | (0x80 >> 5) << 2 | (0x40 >> 6)},
        {"888 to 8888 fills alpha", fmt::RGB888(), fmt::ARGB8888(), 0x123456, 0xFF123456},
        {"888 white to intensity", fmt::RGB888(), fmt::I8(), 0xFFFFFF, 254},
        {"565 white to intensity", fmt::RGB565(), fmt::I8(), 0xFFFF, 249},
        {"intensity to RGBA replicates into every colour channel", fmt::I8(), fmt::ARGB8888(), 0x80, 0xFF808080},
        {"intensity to 565 shifts to each width", fmt::I8(), fmt::RGB565(), 0xFF, 0xFFFF},
        {"alpha-only source gives black with its alpha", fmt::A8(), fmt::RGBA32Bytes(), 0x7F, 0x7F000000},
        {"8888 to byte RGBA swaps channels", fmt::ARGB8888(), fmt::RGBA32Bytes(), 0x80112233, 0x80332211},
        {"RGBA to intensity-alpha keeps alpha", fmt::ARGB8888(), fmt::IA88(), 0x40808080, 0x407F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, ConvertOne(c.from, c.to, c.source));
    }
}

TEST(IntegerBlitter, OddRun1555To4444KeepsEachPixelsAlpha)
{
    // Rows aligned alike and an odd count: the last pixel converts on its own.
    PixelRows src(3, 1, fmt::ARGB1555()), dst(3, 1, fmt::ARGB4444());
    src.Set(0, 0, 0x8000 | 0x7C00);
    src.Set(1, 0, 0x001F);
    src.Set(2, 0, 0x8000 | 0x03E0);
    dst.surface.BlitImage(src.surface, Surface::BLIT_COPY);
    EXPECT_EQ(0xFF00u, dst.Get(0, 0));
    EXPECT_EQ(0x000Fu, dst.Get(1, 0));
    EXPECT_EQ(0xF0F0u, dst.Get(2, 0));
}

TEST(IntegerBlitter, NearestScalingPicksCentredSamples)
{
    PixelRows src(4, 1, fmt::I8()), down(2, 1, fmt::I8()), up(8, 1, fmt::I8());
    for (int x = 0; x < 4; ++x)
        src.Set(x, 0, 10 * (x + 1));
    down.surface.BlitImage(src.surface, Surface::BLIT_SCALE);
    EXPECT_EQ(20u, down.Get(0, 0));
    EXPECT_EQ(40u, down.Get(1, 0));

    PixelRows two(2, 1, fmt::I8()), four(4, 1, fmt::I8());
    two.Set(0, 0, 7);
    two.Set(1, 0, 9);
    four.surface.BlitImage(two.surface, Surface::BLIT_SCALE);
    EXPECT_EQ(7u, four.Get(0, 0));
    EXPECT_EQ(7u, four.Get(1, 0));
    EXPECT_EQ(9u, four.Get(2, 0));
    EXPECT_EQ(9u, four.Get(3, 0));
}

TEST(IntegerBlitter, NearestScalingWithConversionKeepsAlphaTopNibble)
{
    PixelRows src(2, 1, fmt::ARGB8888()), dst(4, 1, fmt::ARGB4444());
    src.Set(0, 0, 0xA0FF0000);
    src.Set(1, 0, 0x5F00FF00);
    dst.surface.BlitImage(src.surface, Surface::BLIT_SCALE);
    EXPECT_EQ(0xAF00u, dst.Get(0, 0));
    EXPECT_EQ(0xAF00u, dst.Get(1, 0));
    EXPECT_EQ(0x50F0u, dst.Get(2, 0));
}

TEST(IntegerBlitter, BilinearDownAndUpScaling)
{
    struct Case
    {
        const char* name;
        PixelFormat format;
        uint32_t left, right;
        uint32_t mid; // the sample halfway between the two pixels
    };
    // Named layouts use coarse weights, the others 16-bit weights; halfway they agree on these values.
    const Case cases[] = {
        {"argb8888", fmt::ARGB8888(), 0x00000000, 0xFEFEFEFE, 0x7F7F7F7F},
        {"rgb888", fmt::RGB888(), 0x000000, 0x64C8FA, 0x32647D},
        {"argb4444", fmt::ARGB4444(), 0x0000, 0xEEEE, 0x7777},
        {"rgb565", fmt::RGB565(), 0x0000, (30u << 11) | (60u << 5) | 30u, (15u << 11) | (30u << 5) | 15u},
        {"generic byte RGBA", fmt::RGBA32Bytes(), 0x00000000, 0xFEFEFEFE, 0x7F7F7F7F},
        {"generic intensity-alpha", fmt::IA88(), 0x0000, 0xC8C8, 0x6464},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 2 -> 3 samples at 0, 0.5 and 1.
        PixelRows src(2, 1, c.format), dst(3, 1, c.format);
        src.Set(0, 0, c.left);
        src.Set(1, 0, c.right);
        dst.surface.BlitImage(src.surface, Surface::BLIT_BILINEAR_SCALE);
        EXPECT_EQ(c.left, dst.Get(0, 0));
        EXPECT_EQ(c.mid, dst.Get(1, 0));
        EXPECT_EQ(c.right, dst.Get(2, 0));

        // 4 -> 2 averages pixel pairs (0, 1) and (2, 3).
        PixelRows four(4, 1, c.format), two(2, 1, c.format);
        four.Set(0, 0, c.left);
        four.Set(1, 0, c.right);
        four.Set(2, 0, c.right);
        four.Set(3, 0, c.left);
        two.surface.BlitImage(four.surface, Surface::BLIT_BILINEAR_SCALE);
        EXPECT_EQ(c.mid, two.Get(0, 0));
        EXPECT_EQ(c.mid, two.Get(1, 0));
    }
}

TEST(IntegerBlitter, WeightPrecisionDiffersBetweenNamedAndGenericBilinear)
{
    // A quarter step between 0 and 255: 16-bit weights give 63; the 4444 layout works in nibbles.
    PixelRows src(2, 1, fmt::ARGB4444()), dst(5, 1, fmt::ARGB4444());
    src.Set(0, 0, 0x0000);
    src.Set(1, 0, 0xFFFF);
    dst.surface.BlitImage(src.surface, Surface::BLIT_BILINEAR_SCALE);
    EXPECT_EQ(0x3333u, dst.Get(1, 0)); // (0 × 12 + 15 × 4) / 16 = 3 per nibble

    PixelRows gsrc(2, 1, fmt::RGBA32Bytes()), gdst(5, 1, fmt::RGBA32Bytes());
    gsrc.Set(0, 0, 0x00000000);
    gsrc.Set(1, 0, 0xFFFFFFFF);
    gdst.surface.BlitImage(gsrc.surface, Surface::BLIT_BILINEAR_SCALE);
    EXPECT_EQ(0x3F3F3F3Fu, gdst.Get(1, 0));

    // argb1555 copies its alpha bit from the upper-left source pixel.
    PixelRows asrc(2, 1, fmt::ARGB1555()), adst(3, 1, fmt::ARGB1555());
    asrc.Set(0, 0, 0x8000);
    asrc.Set(1, 0, 0x7FFF);
    adst.surface.BlitImage(asrc.surface, Surface::BLIT_BILINEAR_SCALE);
    EXPECT_EQ(0x8000u | (15u << 10) | (15u << 5) | 15u, adst.Get(1, 0));
}

TEST(IntegerBlitter, BilinearBetweenFormatsSamplesNearest)
{
    PixelRows src(2, 1, fmt::ARGB8888()), dst(4, 1, fmt::RGBA32Bytes());
    src.Set(0, 0, 0xFF000000);
    src.Set(1, 0, 0xFFFFFFFF);
    dst.surface.BlitImage(src.surface, Surface::BLIT_BILINEAR_SCALE);
    EXPECT_EQ(0xFF000000u, dst.Get(1, 0));
    EXPECT_EQ(0xFFFFFFFFu, dst.Get(2, 0));
}

TEST(IntegerBlitter, Clears)
{
    PixelRows argb(2, 2, fmt::ARGB4444());
    argb.Fill(0x1234);
    argb.surface.ClearImage(color32(0xFF, 0xFF, 0xFF, 0x80), Surface::CLEAR_ALPHA);
    EXPECT_EQ(0x8234u, argb.Get(1, 1));

    PixelRows ia(2, 1, fmt::IA88());
    ia.Fill(0);
    ia.surface.ClearImage(color32(128, 128, 128, 255), Surface::CLEAR_ALL);
    EXPECT_EQ(0xFF7Fu, ia.Get(0, 0));
    EXPECT_EQ(0xFF7Fu, ia.Get(1, 0));

    PixelRows rgb(3, 1, fmt::RGB888());
    rgb.Fill(0);
    rgb.surface.ClearImage(color32(0x11, 0x22, 0x33, 0x44), Surface::CLEAR_COLOR);
    EXPECT_EQ(0x112233u, rgb.Get(2, 0));
}

TEST(IntegerBlitter, ScaleStepsAre16Dot16)
{
    int32_t start, step;
    ComputeScaleStep(4, 2, false, start, step);
    EXPECT_EQ(0x20000, step);
    EXPECT_EQ(0x10000, start);
    ComputeScaleStep(4, 2, true, start, step);
    EXPECT_EQ(0x20000, step);
    EXPECT_EQ(0x8000, start);
    ComputeScaleStep(2, 3, true, start, step);
    EXPECT_EQ(0x8000, step);
    EXPECT_EQ(0, start);
    ComputeScaleStep(2, 1, true, start, step);
    EXPECT_EQ(0x20000, step);
}

TEST(IntegerBlitter, NoRoutineLeavesDestinationUnchanged)
{
    // A 5-byte integer layout is beyond the blitter.
    PixelFormat wide(40, 0xFF, 0xFF00, 0xFF0000, 0, PIXELFORMAT_INTEGER);
    PixelRows src(1, 1, fmt::ARGB8888());
    std::vector<uint8_t> dst(8, 0xAB);
    Surface d(1, 1, 5, wide, dst.data());
    d.BlitImage(src.surface, Surface::BLIT_COPY);
    EXPECT_EQ(std::vector<uint8_t>(8, 0xAB), dst);
}
