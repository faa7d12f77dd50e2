#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GraphicsDevicesDB.h"

TEST(GraphicsPixelFillrate, KnownRowsAndUnknownCards)
{
    struct Case
    {
        int vendor;
        int device;
        int fillrate;
    };
    const Case cases[] = {
        {0x10de, 0x1188, 45000},
        {0x1002, 0x6799, 40000},
        {0x8086, 0x0166, 3600},
        {0x8086, 0x1132, 150},
        {0x1039, 0x6330, 268},
        {0x1106, 0x3371, 502},
        {0x15ad, 0x0405, 1000},
        {0x10de, 0x084a, -1},   // a row that holds -1
        {0x10de, 0x1132, -1},   // a known vendor with another vendor's device
        {0x8086, 0x0000, -1},   // 0 ends a list and never matches
        {0x1234, 0x1188, -1},   // an unknown vendor
        {0x0000, 0x0000, -1},   // a software rasteriser reports no PCI IDs
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetGraphicsPixelFillrate(c.vendor, c.device), c.fillrate) << std::hex << c.vendor << " " << c.device;
}
