#include <gtest/gtest.h>

#include <cstring>

#include "External/prcore/Surface.h"
#include "Tests/External/prcore/PixelRows.h"

using namespace prcore;

TEST(Surface, CopyOfDifferentSizesCopiesTheCommonAreaOnly)
{
    PixelRows src(3, 3, fmt::ARGB8888()), dst(2, 4, fmt::ARGB8888());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            src.Set(x, y, 0x100u * y + x);
    dst.Fill(0xDEADBEEF);
    dst.surface.BlitImage(src.surface, Surface::BLIT_COPY);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(0x100u * y + x, dst.Get(x, y));
    EXPECT_EQ(0xDEADBEEFu, dst.Get(0, 3));
    EXPECT_EQ(0xDEADBEEFu, dst.Get(1, 3));
}

TEST(Surface, ScaleModesOnEqualSizesAreCopies)
{
    for (Surface::BlitMode mode : {Surface::BLIT_SCALE, Surface::BLIT_BILINEAR_SCALE})
    {
        PixelRows src(3, 2, fmt::RGB888()), dst(3, 2, fmt::RGB888());
        for (int i = 0; i < 6; ++i)
            src.Set(i % 3, i / 3, 0x10101u * (i + 1));
        dst.surface.BlitImage(src.surface, mode);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(0x10101u * (i + 1), dst.Get(i % 3, i / 3));
    }
}

TEST(Surface, PositionedBlitClipsBothSides)
{
    PixelRows src(4, 4, fmt::I8()), dst(3, 3, fmt::I8());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.Set(x, y, 10 * y + x);
    dst.Fill(0xEE);
    dst.surface.BlitImage(-2, -3, src.surface);
    EXPECT_EQ(32u, dst.Get(0, 0)); // source pixel (2, 3)
    EXPECT_EQ(33u, dst.Get(1, 0));
    EXPECT_EQ(0xEEu, dst.Get(2, 0));
    EXPECT_EQ(0xEEu, dst.Get(0, 1));

    dst.Fill(0xEE);
    dst.surface.BlitImage(3, 0, src.surface);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(0xEEu, dst.Get(i % 3, i / 3));

    // Converting positioned blit.
    PixelRows rgb(1, 1, fmt::RGB888()), argb(2, 1, fmt::ARGB8888());
    rgb.Set(0, 0, 0x123456);
    argb.Fill(0);
    argb.surface.BlitImage(1, 0, rgb.surface);
    EXPECT_EQ(0u, argb.Get(0, 0));
    EXPECT_EQ(0xFF123456u, argb.Get(1, 0));
}

TEST(Surface, FlipImageYMirrorsRowsAndKeepsTheMiddle)
{
    PixelRows three(2, 3, fmt::RGB888());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            three.Set(x, y, 0x010000u * (y + 1) + x);
    three.surface.FlipImageY();
    for (int x = 0; x < 2; ++x)
    {
        EXPECT_EQ(0x030000u + x, three.Get(x, 0));
        EXPECT_EQ(0x020000u + x, three.Get(x, 1));
        EXPECT_EQ(0x010000u + x, three.Get(x, 2));
    }
    PixelRows one(3, 1, fmt::ARGB4444());
    one.Set(0, 0, 1);
    one.Set(1, 0, 2);
    one.Set(2, 0, 3);
    one.surface.FlipImageY();
    EXPECT_EQ(1u, one.Get(0, 0));
    EXPECT_EQ(3u, one.Get(2, 0));
}

TEST(Surface, EmptyOrInvalidSurfacesAreLeftAlone)
{
    PixelRows src(2, 2, fmt::ARGB8888());
    src.Fill(0x11223344);
    Surface empty;
    empty.BlitImage(src.surface, Surface::BLIT_SCALE);
    PixelRows dst(2, 2, fmt::ARGB8888());
    dst.Fill(0x55);
    Surface noFormat = src.surface;
    noFormat.format = PixelFormat();
    dst.surface.BlitImage(noFormat, Surface::BLIT_COPY);
    EXPECT_EQ(0x55u, dst.Get(1, 1));
}

TEST(Bitmap, OwnsATightCopyAndReusesMemoryOnEqualAssignment)
{
    PixelRows src(3, 2, fmt::RGB565());
    src.Fill(0xBEEF);
    src.surface.pitch = 3 * 2; // tight rows for the comparison below
    Bitmap copy(src.surface);
    EXPECT_EQ(6, copy.pitch);
    EXPECT_EQ(0, std::memcmp(copy.image, src.bytes.data(), 12));

    Bitmap other(3, 2, fmt::RGB565());
    uint8_t* before = other.image;
    other = copy;
    EXPECT_EQ(before, other.image);
    EXPECT_EQ(0, std::memcmp(other.image, copy.image, 12));

    Bitmap bigger(10, 10, fmt::RGB565());
    bigger = copy;
    EXPECT_EQ(3, bigger.width);
    EXPECT_EQ(2, bigger.height);
    EXPECT_EQ(0, std::memcmp(bigger.image, copy.image, 12));
}
