#pragma once
// Software decoders from block-compressed data to RGBA32 pixels (bytes R, G, B, A): S3TC DXT1, DXT3,
// DXT5 and ETC2 RGB8, RGB8 with punch-through alpha and RGBA8 with EAC alpha. Blocks of 4×4 pixels
// are stored row after row of blocks from the first image row, ⌈width/4⌉ per row. DXT decoders write
// every pixel of every block (the destination must hold whole blocks); ETC2 decoders write only the
// pixels inside the destination size. Pure functions on caller memory; any thread; no allocation.

#include <cstdint>

#include "Runtime/Images/TextureFormat.h"

struct Color8888
{
    uint8_t r, g, b, a;
};

struct DXTColBlock
{
    uint16_t col0;
    uint16_t col1;
    uint8_t row[4];
};

struct DXTAlphaBlock3BitLinear
{
    uint8_t alpha0;
    uint8_t alpha1;
    uint8_t stuff[6];
};

// Decodes one image of format 10-12 or 45-47 into destWidth × destHeight RGBA32 pixels; false and
// nothing written for any other format.
bool DecompressNativeTextureFormat(TextureFormat format, int width, int height, const void* source,
                                   int destWidth, int destHeight, uint32_t* dest);
bool DecompressNativeTextureFormatWithMipLevel(TextureFormat format, int width, int height, int mipLevel,
                                               const void* source, int destWidth, int destHeight, uint32_t* dest);

// destPitch in pixels.
void DecompressDXT1(int blocksX, int blocksY, int destPitch, const uint32_t* source, uint32_t* dest);
void DecompressDXT3(int blocksX, int blocksY, int destPitch, const uint32_t* source, uint32_t* dest);
void DecompressDXT5(int blocksX, int blocksY, int destPitch, const uint32_t* source, uint32_t* dest);
// The four palette colours of a colour block; colour 3 is transparent black in three-colour mode.
void GetColorBlockColors(const DXTColBlock& block, Color8888 colors[4]);
// Writes the alpha byte of the 4×4 pixels at dest (pitch in pixels); the colour bytes are kept.
void DecodeAlpha3BitLinear(uint32_t* dest, const DXTAlphaBlock3BitLinear& block, int destPitch, uint32_t keepMask);

void DecompressETC2_RGB8(uint8_t* dest, const uint8_t* source, int width, int height);
void DecompressETC2_RGB8_A1(uint8_t* dest, const uint8_t* source, int width, int height);
void DecompressETC2_RGBA8(uint8_t* dest, const uint8_t* source, int width, int height);
// One block read as a big-endian 64-bit value: rgb gets 16 × 3 bytes row-major, alpha 16 bytes.
void DecompressETC2Block(uint64_t block, uint8_t* rgb, uint8_t* alpha, bool punchThrough);
