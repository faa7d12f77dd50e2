#pragma once
// Run-time DXT compression of RGBA32 images (bytes R, G, B, A, rows tightly packed, row 0 first) into
// standard S3TC blocks, stored row after row of blocks. Partial blocks at the right and top edges are
// filled by repeating the valid columns and rows. Every colour block written has color0 >= color1.
// No allocation; safe on any thread.

#include <cstdint>

// Writes ⌈width/4⌉ × ⌈height/4⌉ blocks: DXT5 (16 bytes) with alpha, DXT1 (8 bytes) without. Nothing
// is written when width or height is below 1.
void FastCompressImage(int width, int height, const uint8_t* source, uint8_t* dest, bool alpha, bool dither);
// One 4×4 RGBA block of 16-byte rows into 8 (DXT1) or 16 (DXT5) bytes.
void FastCompressDXTBlock(uint8_t* dest, const uint8_t* block, bool alpha, bool dither);
