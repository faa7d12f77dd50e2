#include "Tools/SerializedFileWriter/Images/TextureImages.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Images/DXTCompression.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
bool IsPowerOfTwoSide(int side) { return side > 0 && (side & (side - 1)) == 0; }

int LevelCount(int width, int height, bool mipMaps)
{
    int levels = 1;
    while (mipMaps && (width > 1 || height > 1))
    {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++levels;
    }
    return levels;
}

// The image's RGBA8 pixels as the texture keeps them: a normal map's x moved to alpha for DXT5nm.
std::vector<uint8_t> StoredPixels(const DecodedImage& image, bool normalMapCompressed)
{
    std::vector<uint8_t> pixels = image.rgba;
    if (normalMapCompressed)
        for (size_t i = 0; i < pixels.size(); i += 4)
        {
            const uint8_t x = pixels[i], y = pixels[i + 1];
            pixels[i] = pixels[i + 1] = pixels[i + 2] = y;
            pixels[i + 3] = x;
        }
    return pixels;
}

TextureFormat StoredFormat(ImageTextureFormat format, bool hasAlpha, bool normalMap)
{
    switch (format)
    {
        case ImageTextureFormat::Compressed: return hasAlpha || normalMap ? kTexFormatDXT5 : kTexFormatDXT1;
        case ImageTextureFormat::DXT1: return kTexFormatDXT1;
        case ImageTextureFormat::DXT5: return kTexFormatDXT5;
        case ImageTextureFormat::RGBA32: return kTexFormatRGBA32;
        case ImageTextureFormat::RGB24: return kTexFormatRGB24;
        case ImageTextureFormat::Alpha8: return kTexFormatAlpha8;
    }
    return kTexFormatRGBA32;
}

// Every level of one image in `format` at `out` (the complete image's bytes): the RGBA8 chain the
// player's box filter makes from level 0, each level converted or compressed.
void WriteImageLevels(const std::vector<uint8_t>& level0, int width, int height, int levels, TextureFormat format, uint8_t* out)
{
    const int chainBytes = CalculateImageMipMapSize(width, height, kTexFormatRGBA32);
    std::vector<uint8_t> chain(size_t(chainBytes) + 16, 0);
    std::memcpy(chain.data(), level0.data(), level0.size());
    if (levels > 1)
        CreateMipMap(chain.data(), width, height, 1, kTexFormatRGBA32);
    for (int level = 0; level < levels; ++level)
    {
        const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
        const uint8_t* rgba = chain.data() + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level);
        uint8_t* dest = out + CalculateMipMapOffset(width, height, format, level);
        if (format == kTexFormatDXT1 || format == kTexFormatDXT5)
            FastCompressImage(w, h, rgba, dest, format == kTexFormatDXT5, false);
        else
            for (int i = 0; i < w * h; ++i)
                if (format == kTexFormatRGBA32)
                    std::memcpy(dest + 4 * i, rgba + 4 * i, 4);
                else if (format == kTexFormatRGB24)
                    std::memcpy(dest + 3 * i, rgba + 4 * i, 3);
                else
                    dest[i] = rgba[4 * i + 3];
    }
}

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }
} // namespace

bool ParseImageTextureFormat(const std::string& word, ImageTextureFormat& out)
{
    static const struct
    {
        const char* word;
        ImageTextureFormat format;
    } kFormats[] = {{"compressed", ImageTextureFormat::Compressed}, {"dxt1", ImageTextureFormat::DXT1}, {"dxt5", ImageTextureFormat::DXT5},
                    {"rgba32", ImageTextureFormat::RGBA32},         {"rgb24", ImageTextureFormat::RGB24}, {"alpha8", ImageTextureFormat::Alpha8}};
    for (const auto& entry : kFormats)
        if (word == entry.word)
            return out = entry.format, true;
    return false;
}

void ApplyImageTextureSettings(Texture& texture, const ImageTextureSettings& settings)
{
    TextureSettings& stored = texture.GetSettings();
    stored.m_FilterMode = settings.filterMode;
    stored.m_Aniso = settings.aniso;
    stored.m_WrapMode = settings.wrapMode;
    stored.m_MipBias = settings.mipBias;
}

bool FillTextureFromImage(Texture2D& texture, const DecodedImage& image, const ImageTextureSettings& settings, std::string& error)
{
    const TextureFormat format = StoredFormat(settings.format, image.hasAlpha, settings.normalMap);
    const int levels = LevelCount(image.width, image.height, settings.mipMaps);
    if (!texture.InitTexture(image.width, image.height, format, settings.mipMaps ? Texture2D::kInitMipMaps : 0, 1) ||
        texture.GetRawImageData() == nullptr)
        return error = "a texture of " + SizeText(image.width, image.height) + " cannot be made", false;
    const bool compressed = format == kTexFormatDXT1 || format == kTexFormatDXT5;
    WriteImageLevels(StoredPixels(image, settings.normalMap && compressed), image.width, image.height, levels, format, texture.GetRawImageData());
    if (settings.normalMap)
        texture.SetUsageMode(compressed ? kTexUsageNormalmapDXT5nm : kTexUsageNormalmapPlain);
    ApplyImageTextureSettings(texture, settings);
    return true;
}

bool FillCubemapFromImages(Cubemap& cubemap, const DecodedImage (&faces)[6], const ImageTextureSettings& settings, std::string& error)
{
    static const char* const kFaceNames[6] = {"+x", "-x", "+y", "-y", "+z", "-z"};
    const int side = faces[0].width;
    bool alpha = false;
    for (int f = 0; f < 6; ++f)
    {
        if (faces[f].width != faces[f].height || !IsPowerOfTwoSide(faces[f].width))
            return error = std::string("the face ") + kFaceNames[f] + " is " + SizeText(faces[f].width, faces[f].height) +
                           "; a cube map's faces are square, a power of two a side",
                   false;
        if (faces[f].width != side)
            return error = std::string("the face ") + kFaceNames[f] + " is " + SizeText(faces[f].width, faces[f].height) + ", the face +x " +
                           SizeText(side, side) + "; a cube map's faces are of one size",
                   false;
        alpha = alpha || faces[f].hasAlpha;
    }
    const TextureFormat format = StoredFormat(settings.format, alpha, false);
    if (!cubemap.InitTexture(side, side, format, settings.mipMaps ? Texture2D::kInitMipMaps : 0, 6, 0) || cubemap.GetRawImageData() == nullptr)
        return error = "a cube map of " + SizeText(side, side) + " faces cannot be made", false;
    const int levels = LevelCount(side, side, settings.mipMaps);
    const int imageBytes = levels > 1 ? CalculateImageMipMapSize(side, side, format) : CalculateImageSize(side, side, format);
    for (int f = 0; f < 6; ++f)
    {
        // A face is read by the device from its top row (the viewer's up, seen from inside) down.
        DecodedImage flipped = faces[f];
        const size_t rowBytes = size_t(side) * 4;
        for (int y = 0; y < side / 2; ++y)
            std::swap_ranges(flipped.rgba.begin() + long(size_t(y) * rowBytes), flipped.rgba.begin() + long(size_t(y + 1) * rowBytes),
                             flipped.rgba.begin() + long(size_t(side - 1 - y) * rowBytes));
        WriteImageLevels(flipped.rgba, side, side, levels, format, cubemap.GetRawImageData() + size_t(imageBytes) * size_t(f));
    }
    ApplyImageTextureSettings(cubemap, settings);
    return true;
}

bool FillTexture3DFromImages(Texture3D& texture, const std::vector<DecodedImage>& slices, const ImageTextureSettings& settings,
                             std::string& error)
{
    const int depth = int(slices.size());
    const int width = depth > 0 ? slices[0].width : 0, height = depth > 0 ? slices[0].height : 0;
    auto side = [](int value) { return IsPowerOfTwoSide(value) && value <= 1024; };
    if (!side(width) || !side(height) || !side(depth))
        return error = "a 3D texture is " + SizeText(width, height) + " x " + std::to_string(depth) +
                       "; its sides are powers of two up to 1024",
               false;
    for (int z = 0; z < depth; ++z)
        if (slices[size_t(z)].width != width || slices[size_t(z)].height != height)
            return error = "slice " + std::to_string(z) + " is " + SizeText(slices[size_t(z)].width, slices[size_t(z)].height) + ", slice 0 " +
                           SizeText(width, height) + "; a 3D texture's slices are of one size",
                   false;
    const bool alphaOnly = settings.format == ImageTextureFormat::Alpha8;
    if (!alphaOnly && settings.format != ImageTextureFormat::RGBA32)
        return error = "a 3D texture is rgba32 or alpha8", false;
    const TextureFormat format = alphaOnly ? kTexFormatAlpha8 : kTexFormatRGBA32;
    if (!texture.InitTexture(width, height, depth, format, settings.mipMaps) || texture.GetImageData() == nullptr)
        return error = "a 3D texture of " + SizeText(width, height) + " x " + std::to_string(depth) + " cannot be made", false;
    uint8_t* out = texture.GetImageData();
    const size_t pixelBytes = alphaOnly ? 1 : 4;
    for (int z = 0; z < depth; ++z)
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        {
            const uint8_t* pixel = &slices[size_t(z)].rgba[4 * i];
            uint8_t* dest = out + (size_t(z) * size_t(width) * size_t(height) + i) * pixelBytes;
            if (alphaOnly)
                dest[0] = pixel[3];
            else
                std::memcpy(dest, pixel, 4);
        }
    if (settings.mipMaps)
        texture.RebuildMipMap();
    ApplyImageTextureSettings(texture, settings);
    return true;
}
