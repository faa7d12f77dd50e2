#pragma once
// The kernels of a render: one row of a node's image, the conversion of linked outputs to bytes, the
// mip chain and block compression. Images are RGBA floats, rows top first. Every function computes
// what its row or block owns from its inputs only, so splitting the work over threads changes nothing.

#include <cstddef>
#include <cstdint>

#include "Runtime/ProceduralKit/PackageData.h"

namespace pkit
{
struct FloatImage
{
    float* pixels = nullptr;
    int width = 0;
    int height = 0;
    float* Row(int y) const { return pixels + size_t(y) * size_t(width) * 4; }
};

// The values of a node's params and its sources' images.
struct NodeInputs
{
    float params[kPackageMaxParams] = {};
    const FloatImage* sources[kPackageMaxSources] = {};
    // The graph's seed, added to a noise node's own.
    uint32_t graphSeed = 0;
    // An image node's pixels.
    const FloatImage* image = nullptr;
};

void RenderNodeRow(uint8_t op, const NodeInputs& inputs, const FloatImage& out, int y);

// Bytes of one pixel per channel source image: floor(clamp(low + v * (high - low), 0, 1) * 255 + 0.5).
struct OutputSources
{
    const FloatImage* images[4] = {};
    LinkedChannel channels[4];
};
void ComposeOutputRow(const OutputSources& sources, uint8_t* row, int width, int y);

// Level l + 1 (one row) from level l of an RGBA8 chain: the rounded mean of each 2 x 2 box, the last
// column or row repeated when the level above is one pixel wide or high.
void DownsampleRow(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination, int y);

int MipCount(int width, int height);
// Bytes of a level of an output format (RGBA8, DXT1, DXT5).
size_t LevelBytes(uint32_t pixelFormat, int width, int height);
// One row of 4 x 4 blocks of an RGBA8 level, the edge texels repeated for partial blocks.
void CompressBlockRow(const uint8_t* rgba, int width, int height, int blockRow, bool alpha, uint8_t* destination);
} // namespace pkit
