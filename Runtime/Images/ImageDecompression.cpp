#include "Runtime/Images/ImageDecompression.h"

#include <algorithm>
#include <cstring>

namespace
{
inline uint16_t ReadLE16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

inline uint32_t PackRGBA(const Color8888& c)
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

inline void ExpandColor565(uint16_t c, Color8888& out)
{
    const int r5 = (c >> 11) & 31, g6 = (c >> 5) & 63, b5 = c & 31;
    out.r = uint8_t((r5 << 3) | (r5 >> 2));
    out.g = uint8_t((g6 << 2) | (g6 >> 4));
    out.b = uint8_t((b5 << 3) | (b5 >> 2));
    out.a = 255;
}

// Colour block of a DXT3 or DXT5 block: always four colours, as the S3TC formats with explicit alpha
// define it.
void GetColorBlockColorsFourColor(const DXTColBlock& block, Color8888 colors[4])
{
    ExpandColor565(block.col0, colors[0]);
    ExpandColor565(block.col1, colors[1]);
    colors[2] = {uint8_t((2 * colors[0].r + colors[1].r) / 3), uint8_t((2 * colors[0].g + colors[1].g) / 3),
                 uint8_t((2 * colors[0].b + colors[1].b) / 3), 255};
    colors[3] = {uint8_t((colors[0].r + 2 * colors[1].r) / 3), uint8_t((colors[0].g + 2 * colors[1].g) / 3),
                 uint8_t((colors[0].b + 2 * colors[1].b) / 3), 255};
}

DXTColBlock ReadColorBlock(const uint8_t* p)
{
    DXTColBlock block;
    block.col0 = ReadLE16(p);
    block.col1 = ReadLE16(p + 2);
    std::memcpy(block.row, p + 4, 4);
    return block;
}

void WriteColorBlock(const DXTColBlock& block, const Color8888 colors[4], uint32_t* dest, int destPitch)
{
    const uint32_t packed[4] = {PackRGBA(colors[0]), PackRGBA(colors[1]), PackRGBA(colors[2]), PackRGBA(colors[3])};
    for (int y = 0; y < 4; ++y)
    {
        uint32_t* row = dest + y * destPitch;
        const uint8_t bits = block.row[y];
        for (int x = 0; x < 4; ++x)
            row[x] = packed[(bits >> (2 * x)) & 3];
    }
}

template<int Kind> // 1, 3 or 5
void DecompressDXT(int blocksX, int blocksY, int destPitch, const uint32_t* source, uint32_t* dest)
{
    const uint8_t* src = reinterpret_cast<const uint8_t*>(source);
    const int blockBytes = Kind == 1 ? 8 : 16;
    Color8888 colors[4];
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx, src += blockBytes)
        {
            uint32_t* out = dest + by * 4 * destPitch + bx * 4;
            const uint8_t* colorBytes = Kind == 1 ? src : src + 8;
            const DXTColBlock block = ReadColorBlock(colorBytes);
            if (Kind == 1)
                GetColorBlockColors(block, colors);
            else
                GetColorBlockColorsFourColor(block, colors);
            WriteColorBlock(block, colors, out, destPitch);
            if (Kind == 3)
            {
                for (int y = 0; y < 4; ++y)
                {
                    const uint16_t word = ReadLE16(src + 2 * y);
                    uint32_t* row = out + y * destPitch;
                    for (int x = 0; x < 4; ++x)
                        row[x] = (row[x] & 0x00FFFFFFu) | uint32_t(((word >> (4 * x)) & 0xF) * 17) << 24;
                }
            }
            else if (Kind == 5)
            {
                DXTAlphaBlock3BitLinear alpha;
                std::memcpy(&alpha, src, 8);
                DecodeAlpha3BitLinear(out, alpha, destPitch, 0x00FFFFFFu);
            }
        }
    }
}

const int kModifierLUT[8][4] = {
    {2, 8, -2, -8}, {5, 17, -5, -17}, {9, 29, -9, -29}, {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183}};

const int kDistTable[8] = {3, 6, 11, 16, 23, 32, 41, 64};

const int kEACModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11}, {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10}, {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9}, {-2, -4, -8, -10, 1, 3, 7, 9}, {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9}, {-1, -2, -3, -10, 0, 1, 2, 9}, {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

inline uint32_t Bits(uint64_t v, int high, int low)
{
    return uint32_t((v >> low) & ((uint64_t(1) << (high - low + 1)) - 1));
}

inline int Extend4(int c) { return (c << 4) | c; }
inline int Extend5(int c) { return (c << 3) | (c >> 2); }
inline int Extend6(int c) { return (c << 2) | (c >> 4); }
inline int Extend7(int c) { return (c << 1) | (c >> 6); }

inline int SignExtend3(uint32_t v)
{
    return (v & 4) ? int(v) - 8 : int(v);
}

// Pixel index bits: most significant at bit 16 + p, least at bit p, p = x × 4 + y.
inline int PixelIndex(uint64_t block, int p)
{
    return int((((block >> (16 + p)) & 1) << 1) | ((block >> p) & 1));
}

void StorePixel(uint8_t* rgb, uint8_t* alpha, int x, int y, int r, int g, int b, int a)
{
    uint8_t* o = rgb + 12 * y + 3 * x;
    o[0] = uint8_t(Clamp255(r));
    o[1] = uint8_t(Clamp255(g));
    o[2] = uint8_t(Clamp255(b));
    alpha[4 * y + x] = uint8_t(a);
}

void DecodePaintColors(uint64_t block, const int paint[4][3], uint8_t* rgb, uint8_t* alpha, bool transparentIndex2)
{
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int index = PixelIndex(block, x * 4 + y);
            if (transparentIndex2 && index == 2)
                StorePixel(rgb, alpha, x, y, 0, 0, 0, 0);
            else
                StorePixel(rgb, alpha, x, y, paint[index][0], paint[index][1], paint[index][2], 255);
        }
}

inline uint64_t ReadBE64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

template<int Kind> // 0 RGB8, 1 RGB8 A1, 2 RGBA8
void DecompressETC2Image(uint8_t* dest, const uint8_t* source, int width, int height)
{
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const int blockBytes = Kind == 2 ? 16 : 8;
    uint8_t rgb[48];
    uint8_t alpha[16];
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx, source += blockBytes)
        {
            const uint8_t* colorBytes = Kind == 2 ? source + 8 : source;
            DecompressETC2Block(ReadBE64(colorBytes), rgb, alpha, Kind == 1);
            if (Kind == 2)
            {
                const int base = source[0];
                const int multiplier = source[1] >> 4;
                const int* table = kEACModifiers[source[1] & 0xF];
                const uint64_t indices = ReadBE64(source) & 0xFFFFFFFFFFFFull;
                for (int p = 0; p < 16; ++p)
                {
                    const int index = int((indices >> (45 - 3 * p)) & 7);
                    const int x = p / 4, y = p % 4;
                    alpha[4 * y + x] = uint8_t(Clamp255(base + multiplier * table[index]));
                }
            }
            for (int y = 0; y < 4; ++y)
            {
                const int py = by * 4 + y;
                if (py >= height)
                    break;
                for (int x = 0; x < 4; ++x)
                {
                    const int px = bx * 4 + x;
                    if (px >= width)
                        break;
                    uint8_t* o = dest + (size_t(py) * width + px) * 4;
                    o[0] = rgb[12 * y + 3 * x];
                    o[1] = rgb[12 * y + 3 * x + 1];
                    o[2] = rgb[12 * y + 3 * x + 2];
                    o[3] = alpha[4 * y + x];
                }
            }
        }
    }
}
} // namespace

void GetColorBlockColors(const DXTColBlock& block, Color8888 colors[4])
{
    ExpandColor565(block.col0, colors[0]);
    ExpandColor565(block.col1, colors[1]);
    if (block.col0 > block.col1)
    {
        GetColorBlockColorsFourColor(block, colors);
        return;
    }
    colors[2] = {uint8_t((colors[0].r + colors[1].r) >> 1), uint8_t((colors[0].g + colors[1].g) >> 1),
                 uint8_t((colors[0].b + colors[1].b) >> 1), 255};
    colors[3] = {0, 0, 0, 0};
}

void DecodeAlpha3BitLinear(uint32_t* dest, const DXTAlphaBlock3BitLinear& block, int destPitch, uint32_t keepMask)
{
    const int a0 = block.alpha0, a1 = block.alpha1;
    int palette[8];
    palette[0] = a0;
    palette[1] = a1;
    if (a0 > a1)
    {
        for (int i = 1; i < 7; ++i)
            palette[1 + i] = ((7 - i) * a0 + i * a1 + 3) / 7;
    }
    else
    {
        for (int i = 1; i < 5; ++i)
            palette[1 + i] = ((5 - i) * a0 + i * a1 + 2) / 5;
        palette[6] = 0;
        palette[7] = 255;
    }
    const uint32_t low = uint32_t(block.stuff[0]) | uint32_t(block.stuff[1]) << 8 | uint32_t(block.stuff[2]) << 16;
    const uint32_t high = uint32_t(block.stuff[3]) | uint32_t(block.stuff[4]) << 8 | uint32_t(block.stuff[5]) << 16;
    for (int p = 0; p < 16; ++p)
    {
        const uint32_t bits = p < 8 ? low >> (3 * p) : high >> (3 * (p - 8));
        uint32_t& pixel = dest[(p / 4) * destPitch + (p % 4)];
        pixel = (pixel & keepMask) | uint32_t(palette[bits & 7]) << 24;
    }
}

void DecompressDXT1(int blocksX, int blocksY, int destPitch, const uint32_t* source, uint32_t* dest)
{
    DecompressDXT<1>(blocksX, blocksY, destPitch, source, dest);
}

void DecompressDXT3(int blocksX, int blocksY, int destPitch, const uint32_t* source, uint32_t* dest)
{
    DecompressDXT<3>(blocksX, blocksY, destPitch, source, dest);
}

void DecompressDXT5(int blocksX, int blocksY, int destPitch, const uint32_t* source, uint32_t* dest)
{
    DecompressDXT<5>(blocksX, blocksY, destPitch, source, dest);
}

void DecompressETC2Block(uint64_t block, uint8_t* rgb, uint8_t* alpha, bool punchThrough)
{
    const bool diffBit = (block >> 33) & 1;
    const bool opaque = punchThrough ? diffBit : true;
    const bool differential = punchThrough ? true : diffBit;

    if (!differential)
    {
        // Individual mode: two 4-bit base colours.
        int base[2][3] = {{Extend4(Bits(block, 63, 60)), Extend4(Bits(block, 55, 52)), Extend4(Bits(block, 47, 44))},
                          {Extend4(Bits(block, 59, 56)), Extend4(Bits(block, 51, 48)), Extend4(Bits(block, 43, 40))}};
        const int tables[2] = {int(Bits(block, 39, 37)), int(Bits(block, 36, 34))};
        const bool flip = block & (uint64_t(1) << 32);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
            {
                const int sub = flip ? (y >= 2) : (x >= 2);
                const int m = kModifierLUT[tables[sub]][PixelIndex(block, x * 4 + y)];
                StorePixel(rgb, alpha, x, y, base[sub][0] + m, base[sub][1] + m, base[sub][2] + m, 255);
            }
        return;
    }

    const int r = int(Bits(block, 63, 59)), g = int(Bits(block, 55, 51)), b = int(Bits(block, 47, 43));
    const int r2 = r + SignExtend3(Bits(block, 58, 56));
    const int g2 = g + SignExtend3(Bits(block, 50, 48));
    const int b2 = b + SignExtend3(Bits(block, 42, 40));

    if (r2 < 0 || r2 > 31)
    {
        // T mode.
        const int c1[3] = {Extend4(int(Bits(block, 60, 59) << 2 | Bits(block, 57, 56))), Extend4(int(Bits(block, 55, 52))),
                           Extend4(int(Bits(block, 51, 48)))};
        const int c2[3] = {Extend4(int(Bits(block, 47, 44))), Extend4(int(Bits(block, 43, 40))), Extend4(int(Bits(block, 39, 36)))};
        const int d = kDistTable[Bits(block, 35, 34) << 1 | Bits(block, 32, 32)];
        const int paint[4][3] = {{c1[0], c1[1], c1[2]},
                                 {Clamp255(c2[0] + d), Clamp255(c2[1] + d), Clamp255(c2[2] + d)},
                                 {c2[0], c2[1], c2[2]},
                                 {Clamp255(c2[0] - d), Clamp255(c2[1] - d), Clamp255(c2[2] - d)}};
        DecodePaintColors(block, paint, rgb, alpha, !opaque);
        return;
    }
    if (g2 < 0 || g2 > 31)
    {
        // H mode.
        const int r1 = int(Bits(block, 62, 59));
        const int g1 = int(Bits(block, 58, 56) << 1 | Bits(block, 52, 52));
        const int b1 = int(Bits(block, 51, 51) << 3 | Bits(block, 49, 47));
        const int rr2 = int(Bits(block, 46, 43)), gg2 = int(Bits(block, 42, 39)), bb2 = int(Bits(block, 38, 35));
        const int order = ((r1 << 8) | (g1 << 4) | b1) >= ((rr2 << 8) | (gg2 << 4) | bb2) ? 1 : 0;
        const int d = kDistTable[(Bits(block, 34, 34) << 2) | (Bits(block, 32, 32) << 1) | uint32_t(order)];
        const int c1[3] = {Extend4(r1), Extend4(g1), Extend4(b1)};
        const int c2[3] = {Extend4(rr2), Extend4(gg2), Extend4(bb2)};
        const int paint[4][3] = {{Clamp255(c1[0] + d), Clamp255(c1[1] + d), Clamp255(c1[2] + d)},
                                 {Clamp255(c1[0] - d), Clamp255(c1[1] - d), Clamp255(c1[2] - d)},
                                 {Clamp255(c2[0] + d), Clamp255(c2[1] + d), Clamp255(c2[2] + d)},
                                 {Clamp255(c2[0] - d), Clamp255(c2[1] - d), Clamp255(c2[2] - d)}};
        DecodePaintColors(block, paint, rgb, alpha, !opaque);
        return;
    }
    if (b2 < 0 || b2 > 31)
    {
        // Planar mode: always opaque.
        const int ro = Extend6(int(Bits(block, 62, 57)));
        const int go = Extend7(int(Bits(block, 56, 56) << 6 | Bits(block, 54, 49)));
        const int bo = Extend6(int(Bits(block, 48, 48) << 5 | Bits(block, 44, 43) << 3 | Bits(block, 41, 39)));
        const int rh = Extend6(int(Bits(block, 38, 34) << 1 | Bits(block, 32, 32)));
        const int gh = Extend7(int(Bits(block, 31, 25)));
        const int bh = Extend6(int(Bits(block, 24, 19)));
        const int rv = Extend6(int(Bits(block, 18, 13)));
        const int gv = Extend7(int(Bits(block, 12, 6)));
        const int bv = Extend6(int(Bits(block, 5, 0)));
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                StorePixel(rgb, alpha, x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                           (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                           (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
        return;
    }

    // Differential mode.
    const int base[2][3] = {{Extend5(r), Extend5(g), Extend5(b)}, {Extend5(r2), Extend5(g2), Extend5(b2)}};
    const int tables[2] = {int(Bits(block, 39, 37)), int(Bits(block, 36, 34))};
    const bool flip = block & (uint64_t(1) << 32);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
        {
            const int sub = flip ? (y >= 2) : (x >= 2);
            const int index = PixelIndex(block, x * 4 + y);
            if (!opaque && index == 2)
            {
                StorePixel(rgb, alpha, x, y, 0, 0, 0, 0);
                continue;
            }
            const int m = (!opaque && index == 0) ? 0 : kModifierLUT[tables[sub]][index];
            StorePixel(rgb, alpha, x, y, base[sub][0] + m, base[sub][1] + m, base[sub][2] + m, 255);
        }
}

void DecompressETC2_RGB8(uint8_t* dest, const uint8_t* source, int width, int height)
{
    DecompressETC2Image<0>(dest, source, width, height);
}

void DecompressETC2_RGB8_A1(uint8_t* dest, const uint8_t* source, int width, int height)
{
    DecompressETC2Image<1>(dest, source, width, height);
}

void DecompressETC2_RGBA8(uint8_t* dest, const uint8_t* source, int width, int height)
{
    DecompressETC2Image<2>(dest, source, width, height);
}

bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const void* source,
                                   int destWidth, int destHeight, uint32_t* dest)
{
    if (width <= 0 || height <= 0 || !source || !dest)
        return false;
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const uint32_t* blocks = static_cast<const uint32_t*>(source);
    switch (format)
    {
        case kTexFormatDXT1: DecompressDXT1(blocksX, blocksY, destWidth, blocks, dest); return true;
        case kTexFormatDXT3: DecompressDXT3(blocksX, blocksY, destWidth, blocks, dest); return true;
        case kTexFormatDXT5: DecompressDXT5(blocksX, blocksY, destWidth, blocks, dest); return true;
        case kTexFormatETC2_RGB:
            DecompressETC2_RGB8(reinterpret_cast<uint8_t*>(dest), static_cast<const uint8_t*>(source), destWidth, destHeight);
            return true;
        case kTexFormatETC2_RGBA1:
            DecompressETC2_RGB8_A1(reinterpret_cast<uint8_t*>(dest), static_cast<const uint8_t*>(source), destWidth, destHeight);
            return true;
        case kTexFormatETC2_RGBA8:
            DecompressETC2_RGBA8(reinterpret_cast<uint8_t*>(dest), static_cast<const uint8_t*>(source), destWidth, destHeight);
            return true;
        default:
            return false;
    }
}

bool DecompressNativeTextureFormatWithMipLevel(TextureFormat format, int width, int height, int,
                                               const void* source, int destWidth, int destHeight, uint32_t* dest)
{
    return DecompressNativeTextureFormat(format, width, height, source, destWidth, destHeight, dest);
}
