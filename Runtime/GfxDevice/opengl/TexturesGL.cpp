#include "Runtime/GfxDevice/opengl/TexturesGL.h"

#include <cstring>
#include <limits>
#include <unordered_map>

#include "External/prcore/Surface.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/opengl/GLAssert.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageDecompression.h"
#include "Runtime/Images/ImageTransforms.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct TextureFormatGL
{
    GLenum linearInternal, srgbInternal, format, type;
    TextureFormat fallback;
};

const GLenum kCompressedPixels = GLenum(-1);
const TextureFormatGL kTextureFormatTable[] = {
    {0, 0, 0, 0, 0},
    {GL_ALPHA, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 1},
    {GL_RGBA, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 4},
    {GL_RGB, GL_SRGB8_EXT, GL_RGB, GL_UNSIGNED_BYTE, 3},
    {GL_RGBA, GL_SRGB8_ALPHA8_EXT, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {GL_RGBA, GL_SRGB8_ALPHA8_EXT, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8, 4},
    {0, 0, 0, 0, 0},
    {GL_RGB, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4},
    {GL_RGB, GL_SRGB8_EXT, GL_BGR, GL_UNSIGNED_BYTE, 3},
    {GL_ALPHA16, GL_ALPHA16, GL_ALPHA, GL_UNSIGNED_SHORT, 9},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, kCompressedPixels, kCompressedPixels, 10},
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, kCompressedPixels, kCompressedPixels, 11},
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, kCompressedPixels, kCompressedPixels, 12},
    {GL_RGBA, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4},
};
const int kTextureFormatTableSize = int(sizeof(kTextureFormatTable) / sizeof(kTextureFormatTable[0]));
static_assert(sizeof(kTextureFormatTable) / sizeof(kTextureFormatTable[0]) == 14, "one row per format 0 to 13");

const GLenum kCubeFaces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                              GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

// Storage defined by the last 2D upload of a texture: a sub-image upload is valid only into exactly this.
struct DefinedStorage
{
    int width, height, levels;
    GLenum internalFormat;
    bool operator==(const DefinedStorage& o) const
    {
        return width == o.width && height == o.height && levels == o.levels && internalFormat == o.internalFormat;
    }
};
std::unordered_map<TextureID, DefinedStorage>& DefinedStorages()
{
    static std::unordered_map<TextureID, DefinedStorage> storages;
    return storages;
}

bool IsCompressedFormat(TextureFormat f)
{
    return (f >= kTexFormatDXT1 && f <= kTexFormatDXT5) || (f >= 30 && f <= 36) || (f >= 38 && f <= 47);
}

bool IsDecompressedOnUpload(TextureFormat f)
{
    return (f >= 30 && f <= 36) || (f >= 38 && f <= 40) || (f >= 45 && f <= 47);
}

bool IsInTable(TextureFormat f)
{
    return f < TextureFormat(kTextureFormatTableSize) && kTextureFormatTable[f].linearInternal != 0;
}

int Half(int v)
{
    return v > 1 ? v / 2 : 1;
}

int RoundUp4(int v)
{
    return v < 4 ? 4 : (v + 3) & ~3;
}

void* RegisteredKey(GLuint name)
{
    return reinterpret_cast<void*>(uintptr_t(name));
}

GLuint BindForUpload(TextureID textureID, TextureDimension dimension)
{
    const GLuint name = TextureIdMapGL_QueryOrCreate(textureID);
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, textureID, dimension, std::numeric_limits<float>::infinity());
    GL_CHK(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
    GL_CHK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    return name;
}

// Levels of the chain that lie inside the data; logs once when the data is shorter than the chain.
int LevelsInside(int dataSize, int width, int height, int depth, TextureFormat format, int mipCount, int faces, int faceDataSize)
{
    int64_t total = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        total += int64_t(CalculateImageSize(width, height, format)) * depth;
        const int64_t end = faces > 1 ? int64_t(faces - 1) * faceDataSize + total : total;
        if (end > dataSize)
        {
            ErrorString("Texture upload: pixel data is smaller than the texture's mip chain; uploading the levels it holds");
            return level;
        }
        width = Half(width);
        height = Half(height);
        depth = Half(depth);
    }
    return mipCount;
}

// Grows a scratch buffer kept for one upload; levels get smaller, so the first size is the largest.
uint8_t* Scratch(uint8_t*& buffer, size_t& capacity, size_t size)
{
    if (size > capacity)
    {
        if (buffer != nullptr)
            NERIN_FREE(kMemTexture, buffer);
        buffer = static_cast<uint8_t*>(NERIN_MALLOC(kMemTexture, size));
        capacity = size;
    }
    return buffer;
}

void FreeScratch(uint8_t* buffer)
{
    if (buffer != nullptr)
        NERIN_FREE(kMemTexture, buffer);
}

// Expands one level into tight RGBA32 rows (width x height) in dest, which holds the rounded-up blocks.
void DecompressLevel(TextureFormat format, int width, int height, const uint8_t* source, uint8_t* dest)
{
    const int blockWidth = RoundUp4(width), blockHeight = RoundUp4(height);
    if (!DecompressNativeTextureFormat(format, width, height, source, blockWidth, blockHeight, reinterpret_cast<uint32_t*>(dest)))
    {
        std::memset(dest, 0, size_t(blockWidth) * blockHeight * 4);
        return;
    }
    for (int y = 1; y < height; ++y)
        std::memmove(dest + size_t(y) * width * 4, dest + size_t(y) * blockWidth * 4, size_t(width) * 4);
}

prcore::Surface MakeSurface(int width, int height, TextureFormat format, const void* pixels)
{
    return prcore::Surface(width, height, GetRowBytesFromWidthAndFormat(width, format), GetProphecyPixelFormat(format), const_cast<void*>(pixels));
}

// RGBM decoding or colour-space conversion into dest in the upload format; false when neither applies.
bool ConvertUncompressedTextureUpload(const prcore::Surface& source, prcore::Surface& dest, TextureFormat uploadFormat, bool rgbm,
                                      TextureColorSpace colorSpace, uint8_t*& scratch, size_t& scratchCapacity)
{
    if (!rgbm && colorSpace != kTexColorSpaceSRGBXenon)
        return false;
    const prcore::PixelFormat rgba = GetProphecyPixelFormat(kTexFormatRGBA32);
    if (uploadFormat == kTexFormatRGBA32 || uploadFormat == kTexFormatARGB32)
    {
        dest.BlitImage(source, prcore::Surface::BLIT_COPY);
        if (rgbm)
            DecodeRGBM(dest.width, dest.height, dest.image, dest.pitch, dest.format);
        return true;
    }
    uint8_t* pixels = Scratch(scratch, scratchCapacity, size_t(source.width) * source.height * 4);
    prcore::Surface temp(source.width, source.height, source.width * 4, rgba, pixels);
    temp.BlitImage(source, prcore::Surface::BLIT_COPY);
    if (rgbm)
        DecodeRGBM(temp.width, temp.height, temp.image, temp.pitch, temp.format);
    dest.BlitImage(temp, prcore::Surface::BLIT_COPY);
    return true;
}
}

unsigned int TextureIdMapGL_Query(TextureID textureID)
{
    return GLuint(TextureIdMap::QueryNativeTexture(textureID));
}

unsigned int TextureIdMapGL_QueryOrCreate(TextureID textureID)
{
    GLuint name = GLuint(TextureIdMap::QueryNativeTexture(textureID));
    if (name == 0)
    {
        GL_CHK(glGenTextures(1, &name));
        TextureIdMap::UpdateTexture(textureID, intptr_t(name));
    }
    return name;
}

bool SkipLevelsForMasterTextureLimit(int levelsToSkip, TextureFormat format, TextureFormat uploadFormat, int mipCount, bool compressed,
                                     const uint8_t*& data, int& width, int& height, MipLevelSelection& out)
{
    int skip = levelsToSkip > 0 ? levelsToSkip : 0;
    if (compressed)
        while (skip > 0 && ((width >> skip) < 4 || (height >> skip) < 4))
            --skip;
    out.lastLevel = mipCount - 1;
    out.firstLevel = skip < out.lastLevel ? skip : out.lastLevel;
    for (int level = 0; level < out.firstLevel; ++level)
    {
        if (data != nullptr) // a texture without pixels allocates its levels and stays without
            data += CalculateImageSize(width, height, format);
        width = Half(width);
        height = Half(height);
    }
    out.uploadWidth = width;
    out.uploadHeight = height;
    int64_t uploadBytes = CalculateImageSize(width, height, uploadFormat);
    if (mipCount > 1)
        uploadBytes += uploadBytes / 3;

    const int64_t videoKB = int64_t(gGraphicsCaps.videoMemoryMB * 1024.0f);
    const int64_t usedKB = int64_t(MemoryManager::m_RegisteredGfxDriverMemory / 1024);
    int64_t allowedKB = int64_t(0.4 * double(videoKB - usedKB));
    if (allowedKB < 1)
        allowedKB = 1;
    int64_t neededKB = uploadBytes / 1024;
    bool reduced = false;
    while (out.uploadWidth > gGraphicsCaps.maxTextureSize || out.uploadHeight > gGraphicsCaps.maxTextureSize ||
           (neededKB > allowedKB && format != kTexFormatAlpha8))
    {
        printf_console("Texture2D %ix%i won't fit, reducing size (needed mem=%i used mem=%i allowedmem=%i)\n", out.uploadWidth, out.uploadHeight,
                       int(neededKB), int(usedKB), int(allowedKB));
        if (out.firstLevel < out.lastLevel)
        {
            data += CalculateImageSize(width, height, format);
            width = Half(width);
            height = Half(height);
            ++out.firstLevel;
        }
        out.uploadWidth = Half(out.uploadWidth);
        out.uploadHeight = Half(out.uploadHeight);
        uploadBytes /= 4;
        neededKB /= 4;
        reduced = true;
        if (out.uploadWidth <= 4 && out.uploadHeight <= 4)
            break;
    }
    out.uploadBytes = int(uploadBytes);
    return reduced;
}

void UploadTexture2DGL(TextureID textureID, TextureDimension dimension, const uint8_t* data, int dataSize, int width, int height,
                       TextureFormat format, int mipCount, uint32_t uploadFlags, int masterTextureLimit, TextureUsageMode usageMode,
                       TextureColorSpace colorSpace)
{
    if (dimension != kTexDim2D)
    {
        ErrorString("Incorrect texture dimension!");
        return;
    }
    if (data == nullptr || width <= 0 || height <= 0)
        return;
    const bool rgbm = usageMode == kTexUsageLightmapRGBM && (gGraphicsCaps.maxTexUnits <= 2 || !gGraphicsCaps.hasRGBMLightmapDecode);
    const bool dxt = format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
    const bool decompress = dxt ? (!gGraphicsCaps.hasS3TCCompression || rgbm || colorSpace == kTexColorSpaceSRGBXenon) : IsDecompressedOnUpload(format);
    TextureFormat uploadFormat = kTexFormatRGBA32;
    bool compressed = false;
    if (!decompress)
    {
        if (!IsInTable(format))
        {
            ErrorString("Texture upload: unsupported texture format");
            return;
        }
        uploadFormat = gGraphicsCaps.gl.hasPackedPixelFormats ? format : kTextureFormatTable[format].fallback;
        compressed = IsCompressedFormat(format);
    }
    mipCount = LevelsInside(dataSize, width, height, 1, format, mipCount, 1, 0);

    const bool existed = TextureIdMapGL_Query(textureID) != 0;
    const GLuint name = BindForUpload(textureID, kTexDim2D);
    register_external_gfx_deallocation(RegisteredKey(name), __FILE__, __LINE__);

    const uint8_t* source = data;
    int dataWidth = width, dataHeight = height;
    MipLevelSelection levels;
    SkipLevelsForMasterTextureLimit(masterTextureLimit, format, uploadFormat, mipCount, compressed, source, dataWidth, dataHeight, levels);
    if (levels.lastLevel < levels.firstLevel)
    {
        register_external_gfx_allocation(RegisteredKey(name), 0, 0, __FILE__, __LINE__);
        return;
    }

    const TextureFormatGL& table = kTextureFormatTable[uploadFormat];
    const GLenum internalFormat = colorSpace == kTexColorSpaceLinear ? table.linearInternal : table.srgbInternal;
    const DefinedStorage storage = {levels.uploadWidth, levels.uploadHeight, levels.lastLevel - levels.firstLevel + 1, internalFormat};
    std::unordered_map<TextureID, DefinedStorage>& storages = DefinedStorages();
    const auto known = storages.find(textureID);
    const bool define = (uploadFlags & 1) != 0 || !existed || known == storages.end() || !(known->second == storage);
    storages[textureID] = storage;

    uint8_t* decompressed = nullptr;
    uint8_t* converted = nullptr;
    uint8_t* scaled = nullptr;
    uint8_t* convertScratch = nullptr;
    size_t decompressedCapacity = 0, convertedCapacity = 0, scaledCapacity = 0, convertScratchCapacity = 0;
    int uploadWidth = levels.uploadWidth, uploadHeight = levels.uploadHeight;
    size_t totalBytes = 0;
    for (int level = levels.firstLevel; level <= levels.lastLevel; ++level)
    {
        const uint8_t* pixels = source;
        TextureFormat pixelFormat = format;
        if (decompress)
        {
            uint8_t* dest = Scratch(decompressed, decompressedCapacity, size_t(RoundUp4(dataWidth)) * RoundUp4(dataHeight) * 4);
            DecompressLevel(format, dataWidth, dataHeight, source, dest);
            if (rgbm)
                DecodeRGBM(dataWidth, dataHeight, dest, dataWidth * 4, GetProphecyPixelFormat(kTexFormatRGBA32));
            pixels = dest;
            pixelFormat = kTexFormatRGBA32;
        }
        else if (!compressed && (rgbm || uploadFormat != format))
        {
            uint8_t* dest = Scratch(converted, convertedCapacity, size_t(dataWidth) * dataHeight * 4);
            prcore::Surface target = MakeSurface(dataWidth, dataHeight, uploadFormat, dest);
            const prcore::Surface from = MakeSurface(dataWidth, dataHeight, format, source);
            if (!ConvertUncompressedTextureUpload(from, target, uploadFormat, rgbm, colorSpace, convertScratch, convertScratchCapacity))
                target.BlitImage(from, prcore::Surface::BLIT_COPY);
            pixels = dest;
            pixelFormat = uploadFormat;
        }
        if (!compressed && (uploadWidth != dataWidth || uploadHeight != dataHeight))
        {
            uint8_t* dest = Scratch(scaled, scaledCapacity, size_t(CalculateImageSize(uploadWidth, uploadHeight, uploadFormat)));
            prcore::Surface target = MakeSurface(uploadWidth, uploadHeight, uploadFormat, dest);
            target.BlitImage(MakeSurface(dataWidth, dataHeight, pixelFormat, pixels), prcore::Surface::BLIT_SCALE);
            pixels = dest;
        }

        const int uploadLevel = level - levels.firstLevel;
        const int bytes = CalculateImageSize(uploadWidth, uploadHeight, uploadFormat);
        if (compressed)
        {
            if (define || uploadWidth < 4 || uploadHeight < 4)
                GL_CHK(NERINGL_glCompressedTexImage2DARB(GL_TEXTURE_2D, uploadLevel, internalFormat, uploadWidth, uploadHeight, 0, bytes, pixels));
            else
                NERINGL_glCompressedTexSubImage2DARB(GL_TEXTURE_2D, uploadLevel, 0, 0, uploadWidth, uploadHeight, internalFormat, bytes, pixels);
        }
        else if (define)
            GL_CHK(glTexImage2D(GL_TEXTURE_2D, uploadLevel, GLint(internalFormat), uploadWidth, uploadHeight, 0, table.format, table.type, pixels));
        else
            GL_CHK(glTexSubImage2D(GL_TEXTURE_2D, uploadLevel, 0, 0, uploadWidth, uploadHeight, table.format, table.type, pixels));
        totalBytes += size_t(bytes);

        source += CalculateImageSize(dataWidth, dataHeight, format);
        dataWidth = Half(dataWidth);
        dataHeight = Half(dataHeight);
        uploadWidth = Half(uploadWidth);
        uploadHeight = Half(uploadHeight);
    }
    FreeScratch(decompressed);
    FreeScratch(converted);
    FreeScratch(scaled);
    FreeScratch(convertScratch);
    register_external_gfx_allocation(RegisteredKey(name), totalBytes, 0, __FILE__, __LINE__);
}

void UploadTextureCubeGL(TextureID textureID, const uint8_t* data, int dataSize, int faceDataSize, int faceSize, TextureFormat format,
                         int mipCount, TextureColorSpace colorSpace)
{
    if (!gGraphicsCaps.hasCubeTextures || data == nullptr || faceSize <= 0)
        return;
    const bool decompress = IsCompressedFormat(format) && !gGraphicsCaps.hasS3TCCompression;
    if (!decompress && !IsInTable(format))
    {
        ErrorString("Texture upload: unsupported texture format");
        return;
    }
    const TextureFormat uploadFormat = decompress ? kTexFormatRGBA32 : gGraphicsCaps.gl.hasPackedPixelFormats ? format : kTextureFormatTable[format].fallback;
    const bool compressed = !decompress && IsCompressedFormat(format);
    mipCount = LevelsInside(dataSize, faceSize, faceSize, 1, format, mipCount, 6, faceDataSize);

    const GLuint name = BindForUpload(textureID, kTexDimCUBE);
    register_external_gfx_deallocation(RegisteredKey(name), __FILE__, __LINE__);
    const TextureFormatGL& table = kTextureFormatTable[uploadFormat];
    const GLenum internalFormat = colorSpace == kTexColorSpaceLinear ? table.linearInternal : table.srgbInternal;
    uint8_t* scratch = nullptr;
    size_t scratchCapacity = 0;
    size_t totalBytes = 0;
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* source = data + size_t(face) * size_t(faceDataSize);
        int size = faceSize;
        for (int level = 0; level < mipCount; ++level)
        {
            const int levelBytes = CalculateImageSize(size, size, format);
            const uint8_t* pixels = source;
            if (decompress)
            {
                uint8_t* dest = Scratch(scratch, scratchCapacity, size_t(RoundUp4(size)) * RoundUp4(size) * 4);
                DecompressLevel(format, size, size, source, dest);
                pixels = dest;
            }
            else if (uploadFormat != format)
            {
                uint8_t* dest = Scratch(scratch, scratchCapacity, size_t(size) * size * 4);
                ImageReference target(size, size, GetRowBytesFromWidthAndFormat(size, uploadFormat), uploadFormat, dest);
                target.BlitImage(ImageReference(size, size, GetRowBytesFromWidthAndFormat(size, format), format, const_cast<uint8_t*>(source)),
                                 ImageReference::BLIT_COPY);
                pixels = dest;
            }
            if (compressed)
                GL_CHK(NERINGL_glCompressedTexImage2DARB(kCubeFaces[face], level, internalFormat, size, size, 0, levelBytes, pixels));
            else
                GL_CHK(glTexImage2D(kCubeFaces[face], level, GLint(internalFormat), size, size, 0, table.format, table.type, pixels));
            totalBytes += size_t(levelBytes);
            source += levelBytes;
            size = Half(size);
        }
    }
    FreeScratch(scratch);
    register_external_gfx_allocation(RegisteredKey(name), totalBytes, 0, __FILE__, __LINE__);
}

void UploadTexture3DGL(TextureID textureID, const uint8_t* data, int dataSize, int width, int height, int depth, TextureFormat format, int mipCount)
{
    if (!gGraphicsCaps.has3DTextures || data == nullptr || width <= 0 || height <= 0 || depth <= 0)
        return;
    if (!IsInTable(format) || IsCompressedFormat(format))
    {
        ErrorString("Texture upload: unsupported texture format");
        return;
    }
    mipCount = LevelsInside(dataSize, width, height, depth, format, mipCount, 1, 0);
    const GLuint name = BindForUpload(textureID, kTexDim3D);
    register_external_gfx_deallocation(RegisteredKey(name), __FILE__, __LINE__);
    const TextureFormatGL& table = kTextureFormatTable[format];
    const uint8_t* source = data;
    size_t totalBytes = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        GL_CHK(NERINGL_glTexImage3D(GL_TEXTURE_3D, level, GLint(table.linearInternal), width, height, depth, 0, table.format, table.type, source));
        totalBytes += size_t(GetBytesFromTextureFormat(format)) * width * height * depth;
        source += size_t(depth) * CalculateImageSize(width, height, format);
        width = Half(width);
        height = Half(height);
        depth = Half(depth);
    }
    register_external_gfx_allocation(RegisteredKey(name), totalBytes, 0, __FILE__, __LINE__);
}

void UploadTextureSubData2DGL(TextureID textureID, const uint8_t* data, int dataSize, int mipLevel, int x, int y, int width, int height,
                              TextureFormat format, TextureColorSpace)
{
    if (TextureIdMapGL_Query(textureID) == 0 || data == nullptr || width <= 0 || height <= 0)
        return;
    if (!IsInTable(format) || IsCompressedFormat(format))
    {
        ErrorString("Texture upload: unsupported texture format");
        return;
    }
    if (int64_t(CalculateImageSize(width, height, format)) > dataSize)
    {
        ErrorString("Texture upload: pixel data is smaller than the rectangle");
        return;
    }
    BindForUpload(textureID, kTexDim2D);
    const TextureFormat fallback = kTextureFormatTable[format].fallback;
    const TextureFormat uploadFormat = gGraphicsCaps.gl.hasPackedPixelFormats ? format : fallback;
    const uint8_t* pixels = data;
    uint8_t* scratch = nullptr;
    if (uploadFormat != format)
    {
        scratch = static_cast<uint8_t*>(NERIN_MALLOC(kMemTexture, size_t(width) * height * 4));
        ImageReference target(width, height, GetRowBytesFromWidthAndFormat(width, uploadFormat), uploadFormat, scratch);
        target.BlitImage(ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, format), format, const_cast<uint8_t*>(data)),
                         ImageReference::BLIT_COPY);
        pixels = scratch;
    }
    const TextureFormatGL& table = kTextureFormatTable[uploadFormat];
    GL_CHK(glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, table.format, table.type, pixels));
    FreeScratch(scratch);
}

bool ReadbackTextureGL(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    const TextureFormat format = image.GetFormat();
    const int bytesPerPixel = format == kTexFormatAlpha8 ? 1 : format == kTexFormatRGB24 ? 3 : format == kTexFormatARGB32 ? 4 : 0;
    if (bytesPerPixel == 0 || image.GetImageData() == nullptr || destX < 0 || destY < 0 || width < 0 || height < 0 ||
        destX + width > image.GetWidth() || destY + height > image.GetHeight())
    {
        GL_CHK(glPixelStorei(GL_PACK_ROW_LENGTH, 0));
        return false;
    }
    GL_CHK(glPixelStorei(GL_PACK_ROW_LENGTH, image.GetRowBytes() / bytesPerPixel));
    GL_CHK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    uint8_t* dest = image.GetImageData() + size_t(destY) * image.GetRowBytes() + size_t(destX) * bytesPerPixel;
    GLReadPixelsWrapper(left, bottom, width, height, kTextureFormatTable[format].format, kTextureFormatTable[format].type, dest);
    GL_CHK(glPixelStorei(GL_PACK_ROW_LENGTH, 0));
    return true;
}
