#include "Tools/SerializedFileWriter/Images/ImageFiles.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>

#include <png.h>
#include <zlib.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Images/ImageConversion.h"
#include "Tools/SerializedFileWriter/Images/StbImage.h"


namespace
{
std::string LowerExtension(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

// The player's loaders fill a texture; this one keeps the pixels they decode.
class DecodeTarget : public ImageLoadTarget
{
public:
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    TextureFormat GetTextureFormat() const override { return m_Format; }
    bool HasMipMap() const override { return false; }
    int CountDataMipmaps() const override { return 1; }
    bool InitTexture(int width, int height, TextureFormat format, bool, int) override
    {
        m_Width = width;
        m_Height = height;
        m_Format = format;
        return true;
    }
    uint8_t* GetRawImageData() override { return nullptr; }
    bool SupportsDXTCompression() const override { return true; }
    void MarkNonReadable() override {}
    void UpdateImageData(bool) override {}

private:
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_Format = 0;
};

// The player's PNG or JPEG loader into RGBA8 rows, bottom first: asked to compress, it hands the decoded
// pixels back in a buffer of their own.
bool DecodeWithPlayerLoader(bool png, const uint8_t* bytes, size_t size, DecodedImage& out)
{
    DecodeTarget target;
    uint8_t* pixels = nullptr;
    const bool decoded = png ? LoadPngIntoTexture(target, bytes, size, true, pixels) : LoadJpegIntoTexture(target, bytes, size, true, pixels);
    if (decoded && pixels != nullptr && target.GetDataWidth() > 0 && target.GetDataHeight() > 0)
    {
        out.width = target.GetDataWidth();
        out.height = target.GetDataHeight();
        out.rgba.assign(pixels, pixels + size_t(out.width) * size_t(out.height) * 4);
    }
    if (pixels != nullptr)
        NERIN_FREE(kMemTexture, pixels);
    return decoded && !out.rgba.empty();
}

// The PNG without its gamma chunk: the player's decoder corrects a file's gamma towards its display, and a
// texture keeps the texels the file holds. The chunk is renamed to one no decoder knows (its check
// recomputed), so nothing else moves.
std::vector<uint8_t> WithoutGamma(const uint8_t* bytes, size_t size)
{
    std::vector<uint8_t> copy(bytes, bytes + size);
    for (size_t at = 8; at + 12 <= size;)
    {
        const uint32_t length = (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length > size - at - 12)
            break;
        if (std::memcmp(bytes + at + 4, "gAMA", 4) == 0)
        {
            copy[at + 7] = 'x';
            const uint32_t check = uint32_t(crc32(0, copy.data() + at + 4, uInt(4 + length)));
            for (int i = 0; i < 4; ++i)
                copy[at + 8 + length + size_t(i)] = uint8_t(check >> (24 - 8 * i));
        }
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0)
            break;
        at += 12 + size_t(length);
    }
    return copy;
}

bool PngHasAlpha(const uint8_t* bytes, size_t size)
{
    // IHDR's colour type at byte 25; a tRNS chunk anywhere before the image data.
    if (size < 26)
        return false;
    const uint8_t colorType = bytes[25];
    if ((colorType & 4) != 0)
        return true;
    for (size_t at = 8; at + 8 <= size;)
    {
        const uint32_t length = (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
        if (std::memcmp(bytes + at + 4, "tRNS", 4) == 0)
            return true;
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0 || length > size)
            return false;
        at += 12 + size_t(length);
    }
    return false;
}

// libpng's errors end the decode through its jump buffer, with the library's message kept.
struct PngFailure
{
    std::string message;
};

extern "C" void HeightPngError(png_structp png, png_const_charp message)
{
    static_cast<PngFailure*>(png_get_error_ptr(png))->message = message != nullptr ? message : "";
    png_longjmp(png, 1);
}

extern "C" void HeightPngWarning(png_structp, png_const_charp) {}

struct PngInput
{
    const uint8_t* data;
    size_t left;
};

extern "C" void HeightPngRead(png_structp png, png_bytep out, png_size_t count)
{
    PngInput* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (count > input->left)
        png_error(png, "the file ends early");
    std::memcpy(out, input->data, count);
    input->data += count;
    input->left -= count;
}
uint32_t Little(const uint8_t* at, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

// The decoder of TGA and BMP files reads zeros past the end of a short file: an uncompressed one must
// hold all its pixels.
bool HoldsItsPixels(bool tga, const uint8_t* bytes, size_t size, int width, int height)
{
    if (tga)
    {
        if (size < 18)
            return false;
        const uint8_t type = bytes[2];
        if (type != 1 && type != 2 && type != 3)
            return true;
        const uint64_t colorMap = bytes[1] != 0 ? uint64_t(Little(bytes + 5, 2)) * ((bytes[7] + 7u) / 8u) : 0;
        const uint64_t pixels = uint64_t(width) * uint64_t(height) * ((bytes[16] + 7u) / 8u);
        return size >= 18 + uint64_t(bytes[0]) + colorMap + pixels;
    }
    if (size < 54 || Little(bytes + 30, 4) != 0)
        return true;
    const uint64_t bits = Little(bytes + 28, 2);
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    return size >= uint64_t(Little(bytes + 10, 4)) + rowBytes * uint64_t(height);
}
} // namespace

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& reason)
{
    std::ifstream input(path, std::ios::binary);
    if (!input)
        return reason = path + " cannot be read", false;
    input.seekg(0, std::ios::end);
    const std::streamoff size = input.tellg();
    input.seekg(0, std::ios::beg);
    if (size < 0)
        return reason = path + " cannot be read", false;
    out.resize(size_t(size));
    if (size > 0 && !input.read(reinterpret_cast<char*>(out.data()), size))
        return reason = path + " cannot be read", false;
    return true;
}

bool DecodeImage(const uint8_t* bytes, size_t size, const std::string& nameForKind, DecodedImage& out, std::string& reason)
{
    out = DecodedImage();
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool png = size >= 8 && std::memcmp(bytes, kPng, 8) == 0;
    const bool jpeg = size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    const bool bmp = size >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    const bool tga = !png && !jpeg && !bmp && LowerExtension(nameForKind) == "tga";
    if (!png && !jpeg && !bmp && !tga)
        return reason = "it is not a PNG, JPEG, TGA or BMP image", false;
    const char* kind = png ? "PNG" : jpeg ? "JPEG" : bmp ? "BMP" : "TGA";
    // The size first, from the header alone: nothing is allocated for a size no texture takes.
    int width = 0, height = 0, channels = 0;
    std::string why;
    if (png && size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0)
    {
        // The header reader refuses sizes it would not decode before telling them.
        width = int(std::min<uint32_t>((uint32_t(bytes[16]) << 24) | (uint32_t(bytes[17]) << 16) | (uint32_t(bytes[18]) << 8) | bytes[19], 1u << 30));
        height = int(std::min<uint32_t>((uint32_t(bytes[20]) << 24) | (uint32_t(bytes[21]) << 16) | (uint32_t(bytes[22]) << 8) | bytes[23], 1u << 30));
    }
    else if (!ReadStbImageHeader(bytes, size, width, height, channels, why))
        return reason = std::string("the ") + kind + " image is damaged or truncated (" + why + ")", false;
    if (width < 1 || height < 1 || width > kLargestImageSide || height > kLargestImageSide)
        return reason = std::string("the ") + kind + " image is " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels; textures are 1 to " + std::to_string(kLargestImageSide) + " pixels a side",
               false;

    if (png || jpeg)
    {
        const std::vector<uint8_t> plain = png ? WithoutGamma(bytes, size) : std::vector<uint8_t>();
        if (!DecodeWithPlayerLoader(png, png ? plain.data() : bytes, size, out))
            return reason = std::string("the ") + kind + " image is damaged or truncated", false;
        out.hasAlpha = png && PngHasAlpha(bytes, size);
        return true;
    }
    if (!HoldsItsPixels(tga, bytes, size, width, height))
        return reason = std::string("the ") + kind + " image is damaged or truncated (it ends before its last pixel)", false;
    int decodedChannels = 0;
    if (!DecodeStbImage(bytes, size, out.width, out.height, decodedChannels, out.rgba, why))
    {
        out = DecodedImage();
        return reason = std::string("the ") + kind + " image is damaged or truncated (" + why + ")", false;
    }
    out.hasAlpha = decodedChannels == 2 || decodedChannels == 4;
    return true;
}

bool DecodeImageFile(const std::string& path, DecodedImage& out, std::string& reason)
{
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes, reason))
        return false;
    if (!DecodeImage(bytes.data(), bytes.size(), path, out, reason))
        return reason = path + ": " + reason, false;
    return true;
}

bool DecodeHeightPng(const uint8_t* bytes, size_t size, HeightImage& out, std::string& reason)
{
    out = HeightImage();
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0)
        return reason = "it is not a PNG image", false;
    PngFailure failure;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, HeightPngError, HeightPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return reason = "no memory to decode the PNG image", false;
    }
    PngInput input = {bytes, size};
    std::vector<png_bytep> rows;
    std::vector<uint8_t> pixels;
    // Only these live across the jump; the library's state is dropped on either path.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return reason = "the PNG image is damaged or truncated (" + failure.message + ")", false;
    }
    png_set_read_fn(png, &input, HeightPngRead);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (width < 1 || height < 1 || width > png_uint_32(kLargestImageSide) || height > png_uint_32(kLargestImageSide))
        png_error(png, "its size is beyond the heightmaps the writer takes");
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) != 0)
        png_set_strip_alpha(png);
    // Samples as stored: 16-bit ones big-endian, as PNG keeps them.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    const int channels = png_get_channels(png, info);
    const int sampleBytes = png_get_bit_depth(png, info) == 16 ? 2 : 1;
    if (channels < 1 || rowBytes != size_t(width) * size_t(channels) * size_t(sampleBytes))
        png_error(png, "an unexpected row layout");
    pixels.resize(rowBytes * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + size_t(y) * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    out.width = int(width);
    out.height = int(height);
    out.samples.resize(size_t(width) * height);
    for (png_uint_32 y = 0; y < height; ++y)
    {
        // The file's top row is the heightmap's last.
        const uint8_t* row = pixels.data() + size_t(height - 1 - y) * rowBytes;
        for (png_uint_32 x = 0; x < width; ++x)
        {
            const uint8_t* sample = row + size_t(x) * size_t(channels) * size_t(sampleBytes);
            out.samples[size_t(y) * width + x] = sampleBytes == 2 ? uint16_t((sample[0] << 8) | sample[1]) : uint16_t(sample[0] * 257);
        }
    }
    return true;
}

bool DecodeHeightRaw(const uint8_t* bytes, size_t size, int width, int height, bool bigEndian, HeightImage& out, std::string& reason)
{
    out = HeightImage();
    if (width < 1 || height < 1 || width > kLargestImageSide || height > kLargestImageSide)
        return reason = "a RAW heightmap is 1 to " + std::to_string(kLargestImageSide) + " samples a side", false;
    const size_t expected = size_t(width) * size_t(height) * 2;
    if (size != expected)
        return reason = "the RAW heightmap holds " + std::to_string(size) + " bytes; " + std::to_string(width) + " x " + std::to_string(height) +
                        " 16-bit samples take " + std::to_string(expected),
               false;
    out.width = width;
    out.height = height;
    out.samples.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* sample = bytes + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 2;
            out.samples[size_t(y) * size_t(width) + size_t(x)] = bigEndian ? uint16_t((sample[0] << 8) | sample[1]) : uint16_t(sample[0] | (sample[1] << 8));
        }
    return true;
}
