#pragma once
// The kit's package format: one graph of generator nodes with typed inputs and named outputs. Every
// field is little-endian and the file is read front to back:
//
//   header  "NPRK", uint32 version (1), uint32 inputCount, uint32 nodeCount, uint32 outputCount,
//           Param width, Param height (base-2 logarithms of the output size), Param seed (added to
//           every noise node's seed)
//   input   uint32 uid, uint32 type (PkitInputType), uint32 value[4] (the default: float bits for the
//           float types, int32 for the integer types, value[0] the wanted PkitPixelFormat of an image),
//           String identifier
//   node    uint8 op (PackageOp), uint8 sourceCount, uint8 paramCount, uint8 0,
//           uint32 source[sourceCount] (earlier nodes), Param param[paramCount]
//   output  uint32 uid, uint32 node, uint32 pixelFormat (RGBA8 or DXT5), uint32 usage, String identifier
//
//   Param   uint16 input (kPackageConstant: the constant value), uint16 component, float value
//   String  uint16 length, that many bytes (no terminator)
//
// Node definitions, at pixel (x, y) of a W x H image, with u = (x + 0.5) / W and v = (y + 0.5) / H;
// every node gives RGBA values, the generators grey ones (r = g = b, a = 1):
//   uniform r g b a      that colour
//   noise seed frequency octaves
//                        gradient noise tiled over the image: for octave o (0 <= o < octaves, 1 to 8),
//                        f = frequency << o (1 to 256), n += 0.5^o * perlin(u f, v f) with the lattice
//                        wrapping at f and the corner gradients picked by PackageHash(ix, iy, seed + o);
//                        grey = clamp(0.5 + 0.5 * sqrt(2) * n / sum(0.5^o), 0, 1)
//   linear x0 y0 x1 y1   grey = clamp(dot(p - p0, p1 - p0) / |p1 - p0|^2, 0, 1), 0 when p0 = p1
//   radial cx cy radius  grey = clamp(1 - |p - c| / radius, 0, 1), 0 when radius <= 0
//   add a b              min(a + b, 1) per channel
//   multiply a b         a * b per channel
//   lerp a b mask        a + (b - a) * mask.r per channel
//   levels src inLow inHigh gamma outLow outHigh
//                        per colour channel: t = clamp((c - inLow) / (inHigh - inLow), 0, 1) (a step at
//                        inLow when inHigh = inLow), t = t^(1 / gamma) (gamma <= 0 counts as 1),
//                        outLow + t * (outHigh - outLow); alpha unchanged
//   normal src intensity the normal of the height src.r, neighbours wrapping: dx = (h(x+1) - h(x-1)) *
//                        intensity / 2, dy likewise, n = normalize(-dx, -dy, 1), rgb = n / 2 + 1 / 2, a = 1
//   image input          the image input's pixel (floor(u iw), floor(v ih)), rows top first
// Outputs are converted to bytes as floor(clamp(c, 0, 1) * 255 + 0.5).

#include <stdint.h>

enum PackageLimits
{
    kPackageVersion = 1,
    kPackageMaxInputs = 256,
    kPackageMaxNodes = 1024,
    kPackageMaxOutputs = 256,
    kPackageMaxSources = 3,
    kPackageMaxParams = 5,
    kPackageConstant = 0xFFFF,
    // Output sizes are 1 to 4096 pixels a side.
    kPackageMaxLog2Size = 12,
    kPackageMaxFrequency = 256,
    kPackageMaxOctaves = 8,
};

enum PackageOp
{
    kPackageOpUniform = 1,
    kPackageOpNoise = 2,
    kPackageOpLinearGradient = 3,
    kPackageOpRadialGradient = 4,
    kPackageOpBlendAdd = 5,
    kPackageOpBlendMultiply = 6,
    kPackageOpBlendLerp = 7,
    kPackageOpLevels = 8,
    kPackageOpNormal = 9,
    kPackageOpImage = 10,
    kPackageOpCount
};

#define PACKAGE_MAGIC "NPRK"

// The integer hash that picks the noise lattice's gradients (the low three bits index the table
// (1, 0), (-1, 0), (0, 1), (0, -1) and the four diagonals of length 1).
static inline uint32_t PackageHash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 0x8da6b343u + y * 0xd8163841u + seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}
