#pragma once
// Image files decoded for the writer: PNG and JPEG through the player's own decoders, TGA and BMP through
// stb_image, and 16-bit grey PNG and RAW files for heightmaps. Every decoder is handed the file's bytes and
// answers with the pixels or with why it cannot (a damaged or truncated file, a size beyond the player's
// textures, a kind it does not know); none reads past the bytes it is given.

#include <cstdint>
#include <string>
#include <vector>

// The texture sides the writer makes: the player reads up to 10000, devices draw up to 8192.
inline constexpr int kLargestImageSide = 8192;

// RGBA8 pixels, row 0 at the bottom of the image (as texture rows run).
struct DecodedImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Whether the file had an alpha channel (or a transparent colour).
    bool hasAlpha = false;

    const uint8_t* Pixel(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// A file's bytes; false, with why, when it cannot be read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& reason);

// The image in `bytes`, its kind told by its first bytes (PNG, JPEG, BMP) or else by `nameForKind`'s
// extension (".tga"). False, with the reason, for anything else.
bool DecodeImage(const uint8_t* bytes, size_t size, const std::string& nameForKind, DecodedImage& out, std::string& reason);
// The same for a file; the reason names the file.
bool DecodeImageFile(const std::string& path, DecodedImage& out, std::string& reason);

// 16-bit samples, row 0 at the bottom, values 0..65535.
struct HeightImage
{
    int width = 0;
    int height = 0;
    std::vector<uint16_t> samples;
};

// A grey PNG of 16 bits a sample (8-bit grey, RGB and palette images are taken by their first channel,
// scaled to 16 bits); false, with the reason, otherwise.
bool DecodeHeightPng(const uint8_t* bytes, size_t size, HeightImage& out, std::string& reason);
// A RAW heightmap: `width` x `height` 16-bit samples, the top row first, little- or big-endian; the file's
// size must be exactly that.
bool DecodeHeightRaw(const uint8_t* bytes, size_t size, int width, int height, bool bigEndian, HeightImage& out, std::string& reason);
