#include "Runtime/Images/DXTCompression.h"

#include <string.h>

#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include <algorithm>

void FastCompressDXTBlock(uint8_t* dest, const uint8_t* block, bool alpha, bool dither)
{
    // The compressor's tables are constant data; its normal mode is used, never the high-quality one.
    stb_compress_dxt_block(dest, block, alpha ? 1 : 0, dither ? STB_DXT_DITHER : STB_DXT_NORMAL);
}

void FastCompressImage(int width, int height, const uint8_t* source, uint8_t* dest, bool alpha, bool dither)
{
    if (width < 1 || height < 1)
        return;
    const int blockBytes = alpha ? 16 : 8;
    const size_t rowBytes = size_t(width) * 4;
    uint8_t block[64];
    for (int y = 0; y < height; y += 4)
    {
        const int rows = std::min(4, height - y);
        for (int x = 0; x < width; x += 4, dest += blockBytes)
        {
            const int columns = std::min(4, width - x);
            for (int r = 0; r < rows; ++r)
            {
                uint8_t* out = block + r * 16;
                memcpy(out, source + size_t(y + r) * rowBytes + size_t(x) * 4, size_t(columns) * 4);
                // Column 3 of a three-column block repeats column 1.
                static const int kRepeat[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}};
                for (int c = columns; c < 4; ++c)
                    memcpy(out + c * 4, out + kRepeat[columns][c] * 4, 4);
            }
            for (int r = rows; r < 4; ++r)
                memcpy(block + r * 16, block + (r - rows) * 16, 16);
            FastCompressDXTBlock(dest, block, alpha, dither);
        }
    }
}
