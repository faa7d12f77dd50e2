#include "Runtime/ProceduralKit/Render.h"

#include "Runtime/ProceduralKit/ProceduralKit.h"

#include <cstring>

#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include <algorithm>
#include <cmath>

namespace pkit
{
namespace
{
const float kDiagonal = 0.70710678F;
const float kGradients[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal}, {kDiagonal, -kDiagonal}, {-kDiagonal, -kDiagonal}};

inline float Clamp01(float value) { return value < 0 ? 0 : (value > 1 ? 1 : value); }
inline float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
inline float Lerp(float a, float b, float t) { return a + t * (b - a); }
inline int ToInt(float value, int low, int high)
{
    if (!(value >= float(low)))
        return low;
    if (value >= float(high))
        return high;
    return int(value);
}

void Grey(float* pixel, float value)
{
    pixel[0] = pixel[1] = pixel[2] = value;
    pixel[3] = 1;
}

// floor() of a value that is not negative (and below 2^31): the integer part, without a library call.
inline float FloorPositive(float value) { return float(int32_t(value)); }

void NoiseRow(const NodeInputs& inputs, const FloatImage& out, int y)
{
    const uint32_t seed = uint32_t(int32_t(ToInt(inputs.params[0], INT32_MIN, INT32_MAX))) + inputs.graphSeed;
    const int frequency = ToInt(inputs.params[1], 1, kPackageMaxFrequency);
    const int octaves = ToInt(inputs.params[2], 1, kPackageMaxOctaves);
    float* row = out.Row(y);
    const int width = out.width;
    // The sum of the octaves, one float a pixel, kept in the row's first quarter until it is made grey
    // (from the last pixel down, so that nothing is overwritten before it is read).
    float* total = row;
    for (int x = 0; x < width; ++x)
        total[x] = 0;
    float amplitude = 1, amplitudes = 0;
    for (int octave = 0; octave < octaves; ++octave)
    {
        const int f = frequency << octave;
        const uint32_t octaveSeed = seed + uint32_t(octave);
        const float py = (float(y) + 0.5F) * (float(f) / float(out.height));
        const float cellY = FloorPositive(py);
        const float fy = py - cellY;
        const uint32_t iy0 = uint32_t(int(cellY) % f);
        const uint32_t iy1 = (iy0 + 1) % uint32_t(f);
        const float v = Fade(fy);
        const float scaleX = float(f) / float(width);
        auto cellOf = [&](int at) { return FloorPositive((float(at) + 0.5F) * scaleX); };
        // Cell by cell: the corner gradients once (the right ones become the next cell's left ones), then
        // the pixels whose centre lies in the cell.
        int x = 0;
        float cellX = cellOf(0);
        uint32_t ix0 = uint32_t(int(cellX) % f);
        const float* g00 = kGradients[PackageHash(ix0, iy0, octaveSeed) & 7];
        const float* g01 = kGradients[PackageHash(ix0, iy1, octaveSeed) & 7];
        while (x < width)
        {
            // The first pixel of the next cell, estimated, then settled with the same test.
            int end = std::clamp(int((cellX + 1.0F) / scaleX - 0.5F), x + 1, width);
            while (end > x + 1 && cellOf(end - 1) != cellX)
                --end;
            while (end < width && cellOf(end) == cellX)
                ++end;
            const uint32_t ix1 = (ix0 + 1) % uint32_t(f);
            const float* g10 = kGradients[PackageHash(ix1, iy0, octaveSeed) & 7];
            const float* g11 = kGradients[PackageHash(ix1, iy1, octaveSeed) & 7];
            const float a00 = g00[0], b00 = g00[1] * fy, a10 = g10[0], b10 = g10[1] * fy;
            const float a01 = g01[0], b01 = g01[1] * (fy - 1), a11 = g11[0], b11 = g11[1] * (fy - 1);
            for (; x < end; ++x)
            {
                const float fx = (float(x) + 0.5F) * scaleX - cellX;
                const float d00 = a00 * fx + b00;
                const float d10 = a10 * (fx - 1) + b10;
                const float d01 = a01 * fx + b01;
                const float d11 = a11 * (fx - 1) + b11;
                const float u = Fade(fx);
                total[x] += amplitude * Lerp(Lerp(d00, d10, u), Lerp(d01, d11, u), v);
            }
            if (x >= width)
                break;
            const float next = cellOf(x);
            if (next == cellX + 1.0F)
            {
                g00 = g10;
                g01 = g11;
                ix0 = ix1;
            }
            else
            {
                ix0 = uint32_t(int(next) % f);
                g00 = kGradients[PackageHash(ix0, iy0, octaveSeed) & 7];
                g01 = kGradients[PackageHash(ix0, iy1, octaveSeed) & 7];
            }
            cellX = next;
        }
        amplitudes += amplitude;
        amplitude *= 0.5F;
    }
    const float scale = 0.5F * 1.41421356F / amplitudes;
    for (int x = width - 1; x >= 0; --x)
        Grey(row + 4 * x, Clamp01(0.5F + total[x] * scale));
}

void LinearRow(const NodeInputs& inputs, const FloatImage& out, int y)
{
    const float x0 = inputs.params[0], y0 = inputs.params[1];
    const float dx = inputs.params[2] - x0, dy = inputs.params[3] - y0;
    const float length2 = dx * dx + dy * dy;
    const float v = (float(y) + 0.5F) / float(out.height);
    float* row = out.Row(y);
    for (int x = 0; x < out.width; ++x)
    {
        const float u = (float(x) + 0.5F) / float(out.width);
        Grey(row + 4 * x, length2 > 0 ? Clamp01(((u - x0) * dx + (v - y0) * dy) / length2) : 0.0F);
    }
}

void RadialRow(const NodeInputs& inputs, const FloatImage& out, int y)
{
    const float cx = inputs.params[0], cy = inputs.params[1], radius = inputs.params[2];
    const float dy = (float(y) + 0.5F) / float(out.height) - cy;
    float* row = out.Row(y);
    for (int x = 0; x < out.width; ++x)
    {
        const float dx = (float(x) + 0.5F) / float(out.width) - cx;
        Grey(row + 4 * x, radius > 0 ? Clamp01(1 - std::sqrt(dx * dx + dy * dy) / radius) : 0.0F);
    }
}

void LevelsRow(const NodeInputs& inputs, const FloatImage& out, int y)
{
    const float inLow = inputs.params[0], inHigh = inputs.params[1];
    const float gamma = inputs.params[2] > 0 ? inputs.params[2] : 1.0F;
    const float outLow = inputs.params[3], outHigh = inputs.params[4];
    const float exponent = 1.0F / gamma;
    const float* source = inputs.sources[0]->Row(y);
    float* row = out.Row(y);
    auto level = [&](float value) {
        float t = inHigh != inLow ? Clamp01((value - inLow) / (inHigh - inLow)) : (value >= inLow ? 1.0F : 0.0F);
        if (gamma != 1.0F)
            t = std::pow(t, exponent);
        return outLow + t * (outHigh - outLow);
    };
    for (int x = 0; x < out.width * 4; x += 4)
    {
        // A grey pixel (as the generators give) is levelled once.
        if (source[x] == source[x + 1] && source[x] == source[x + 2])
            row[x] = row[x + 1] = row[x + 2] = level(source[x]);
        else
            for (int c = 0; c < 3; ++c)
                row[x + c] = level(source[x + c]);
        row[x + 3] = source[x + 3];
    }
}

void NormalRow(const NodeInputs& inputs, const FloatImage& out, int y)
{
    const FloatImage& height = *inputs.sources[0];
    const float half = inputs.params[0] * 0.5F;
    const int w = height.width, h = height.height;
    const float* above = height.Row((y + h - 1) % h);
    const float* here = height.Row(y);
    const float* below = height.Row((y + 1) % h);
    float* row = out.Row(y);
    for (int x = 0; x < w; ++x)
    {
        const int right = x + 1 < w ? x + 1 : 0;
        const int left = x > 0 ? x - 1 : w - 1;
        const float dx = (here[4 * right] - here[4 * left]) * half;
        const float dy = (below[4 * x] - above[4 * x]) * half;
        const float length = std::sqrt(dx * dx + dy * dy + 1);
        row[4 * x + 0] = -dx / length * 0.5F + 0.5F;
        row[4 * x + 1] = -dy / length * 0.5F + 0.5F;
        row[4 * x + 2] = 1 / length * 0.5F + 0.5F;
        row[4 * x + 3] = 1;
    }
}

void ImageRow(const NodeInputs& inputs, const FloatImage& out, int y)
{
    const FloatImage& image = *inputs.image;
    const int64_t sy = (int64_t(2 * y + 1) * image.height) / (2 * int64_t(out.height));
    const float* source = image.Row(int(sy));
    float* row = out.Row(y);
    for (int x = 0; x < out.width; ++x)
    {
        const int64_t sx = (int64_t(2 * x + 1) * image.width) / (2 * int64_t(out.width));
        std::memcpy(row + 4 * x, source + 4 * sx, 4 * sizeof(float));
    }
}
} // namespace

void RenderNodeRow(uint8_t op, const NodeInputs& inputs, const FloatImage& out, int y)
{
    float* row = out.Row(y);
    const int count = out.width * 4;
    switch (op)
    {
        case kPackageOpUniform:
            for (int x = 0; x < count; x += 4)
                std::memcpy(row + x, inputs.params, 4 * sizeof(float));
            break;
        case kPackageOpNoise: NoiseRow(inputs, out, y); break;
        case kPackageOpLinearGradient: LinearRow(inputs, out, y); break;
        case kPackageOpRadialGradient: RadialRow(inputs, out, y); break;
        case kPackageOpBlendAdd:
        {
            const float *a = inputs.sources[0]->Row(y), *b = inputs.sources[1]->Row(y);
            for (int i = 0; i < count; ++i)
                row[i] = std::min(a[i] + b[i], 1.0F);
            break;
        }
        case kPackageOpBlendMultiply:
        {
            const float *a = inputs.sources[0]->Row(y), *b = inputs.sources[1]->Row(y);
            for (int i = 0; i < count; ++i)
                row[i] = a[i] * b[i];
            break;
        }
        case kPackageOpBlendLerp:
        {
            const float *a = inputs.sources[0]->Row(y), *b = inputs.sources[1]->Row(y), *mask = inputs.sources[2]->Row(y);
            for (int i = 0; i < count; ++i)
                row[i] = Lerp(a[i], b[i], mask[i & ~3]);
            break;
        }
        case kPackageOpLevels: LevelsRow(inputs, out, y); break;
        case kPackageOpNormal: NormalRow(inputs, out, y); break;
        case kPackageOpImage: ImageRow(inputs, out, y); break;
        default: std::memset(row, 0, size_t(count) * sizeof(float)); break;
    }
}

void ComposeOutputRow(const OutputSources& sources, uint8_t* row, int width, int y)
{
    // Channel by channel, so that each pass reads one channel of one image.
    for (int c = 0; c < 4; ++c)
    {
        const LinkedChannel& channel = sources.channels[c];
        const float* source = sources.images[c]->Row(y) + channel.channel;
        const float low = channel.levelLow, range = channel.levelHigh - channel.levelLow;
        uint8_t* destination = row + c;
        for (int x = 0; x < width; ++x)
            destination[4 * x] = uint8_t(Clamp01(low + source[4 * x] * range) * 255.0F + 0.5F);
    }
}

void DownsampleRow(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination, int y)
{
    const int width = std::max(sourceWidth >> 1, 1);
    const uint8_t* top = source + size_t(std::min(2 * y, sourceHeight - 1)) * size_t(sourceWidth) * 4;
    const uint8_t* bottom = source + size_t(std::min(2 * y + 1, sourceHeight - 1)) * size_t(sourceWidth) * 4;
    uint8_t* row = destination + size_t(y) * size_t(width) * 4;
    for (int x = 0; x < width; ++x)
    {
        const int left = 4 * std::min(2 * x, sourceWidth - 1);
        const int right = 4 * std::min(2 * x + 1, sourceWidth - 1);
        for (int c = 0; c < 4; ++c)
            row[4 * x + c] = uint8_t((top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c] + 2) >> 2);
    }
}

int MipCount(int width, int height)
{
    int count = 1;
    for (int size = std::max(width, height); size > 1; size >>= 1)
        ++count;
    return count;
}

size_t LevelBytes(uint32_t pixelFormat, int width, int height)
{
    const size_t blocks = size_t((width + 3) / 4) * size_t((height + 3) / 4);
    switch (pixelFormat)
    {
        case kPkitFormatDXT1: return blocks * 8;
        case kPkitFormatDXT5: return blocks * 16;
        default: return size_t(width) * size_t(height) * 4;
    }
}

void CompressBlockRow(const uint8_t* rgba, int width, int height, int blockRow, bool alpha, uint8_t* destination)
{
    const int blockBytes = alpha ? 16 : 8;
    uint8_t block[64];
    for (int bx = 0; bx < (width + 3) / 4; ++bx)
    {
        for (int r = 0; r < 4; ++r)
        {
            const int y = std::min(blockRow * 4 + r, height - 1);
            for (int c = 0; c < 4; ++c)
            {
                const int x = std::min(bx * 4 + c, width - 1);
                std::memcpy(block + 16 * r + 4 * c, rgba + (size_t(y) * size_t(width) + size_t(x)) * 4, 4);
            }
        }
        stb_compress_dxt_block(destination + size_t(bx) * size_t(blockBytes), block, alpha ? 1 : 0, STB_DXT_NORMAL);
    }
}
} // namespace pkit
