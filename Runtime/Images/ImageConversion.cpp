#include "Runtime/Images/ImageConversion.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Images/DXTCompression.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{

// Allocates the RGBA32 buffer of a compressed load: one image, or the whole chain with mip maps.
uint8_t* AllocateRGBABuffer(int width, int height, bool mipMaps)
{
    if (!ImageSizeBoundCheck(unsigned(width), unsigned(height)))
        return nullptr;
    int64_t bytes = 0;
    if (mipMaps)
    {
        for (int i = 0;; ++i)
        {
            const int64_t w = std::max(width >> i, 1), h = std::max(height >> i, 1);
            bytes += w * h * 4;
            if (bytes > INT32_MAX)
                return nullptr;
            if (w == 1 && h == 1)
                break;
        }
    }
    else
        bytes = int64_t(width) * height * 4;
    return static_cast<uint8_t*>(NERIN_MALLOC_NULL(kMemTexture, size_t(bytes)));
}

bool PrepareTarget(ImageLoadTarget& texture, int width, int height, TextureFormat format)
{
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || texture.GetTextureFormat() != format)
        return texture.InitTexture(width, height, format, texture.HasMipMap(), 1);
    return true;
}

// JPEG error handling: the error exit prints the library's message and jumps back to the loader.
struct JpegErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf recovery;
};

extern "C" void nerin_jpeg_error_exit(j_common_ptr info)
{
    JpegErrorManager* err = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->output_message)(info);
    std::longjmp(err->recovery, 1);
}

struct PngReadCursor
{
    const uint8_t* data;
    size_t left;
};

extern "C" void PngReadFromMemoryFunc(png_structp png, png_bytep out, png_size_t count)
{
    PngReadCursor* cursor = static_cast<PngReadCursor*>(png_get_io_ptr(png));
    if (count > cursor->left)
    {
        // Never read past the input: a short read ends the decode with a library error.
        std::memcpy(out, cursor->data, cursor->left);
        cursor->data += cursor->left;
        cursor->left = 0;
        png_error(png, "Read past end of PNG data");
    }
    std::memcpy(out, cursor->data, count);
    cursor->data += count;
    cursor->left -= count;
}

extern "C" void PngReadWarningFunc(png_structp, png_const_charp) {}

extern "C" void PngErrorFunc(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

extern "C" void PngWriteToMemoryFunc(png_structp png, png_bytep data, png_size_t length)
{
    dynamic_array<uint8_t>* output = static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    const size_t oldSize = output->size();
    output->resize_uninitialized(oldSize + length);
    if (output->size() != oldSize + length)
        png_error(png, "Out of memory");
    std::memcpy(output->data() + oldSize, data, length);
}

extern "C" void PngWriteFlushFunc(png_structp) {}
} // namespace

const uint8_t kPlaceholderImageRGB24[8 * 8 * 3] = {
#define W 255, 255, 255
#define R 255, 0, 0
    W, W, W, R, R, W, W, W, W, W, W, R, R, W, W, W, W, W, W, W, W, W, W, W, W, W, W, R, R, W, W, W,
    W, W, W, W, R, R, W, W, W, R, R, W, W, R, R, W, W, R, R, W, W, R, R, W, W, W, R, R, R, R, W, W,
#undef W
#undef R
};

bool ImageSizeBoundCheck(unsigned width, unsigned height)
{
    if (width > 4294967292u || height > 4294967292u)
        return false;
    const uint64_t pixels = uint64_t(width) * height;
    if (pixels > 0xFFFFFFFFull)
        return false;
    return pixels * 16 <= uint64_t(INT32_MAX);
}

bool LoadJpegIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& rgbaBuffer)
{
    if (!data || size == 0)
        return false;
    jpeg_decompress_struct cinfo;
    JpegErrorManager jerr;
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = nerin_jpeg_error_exit;
    // Everything the recovery path needs lives outside the setjmp frame's registers.
    JSAMPROW volatile rowBuffer = nullptr;
    if (setjmp(jerr.recovery))
    {
        jpeg_destroy_decompress(&cinfo);
        free(rowBuffer);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);

    const unsigned width = cinfo.output_width, height = cinfo.output_height;
    const int components = cinfo.output_components;
    const uint64_t stride = uint64_t(width) * uint64_t(components);
    if (stride > uint64_t(INT32_MAX) || (components != 1 && components != 3) || !ImageSizeBoundCheck(width, height))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    const TextureFormat target = compress ? kTexFormatDXT1 : kTexFormatRGB24;
    uint8_t* dest;
    int destBytesPerPixel;
    if (!PrepareTarget(texture, int(width), int(height), target))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (compress)
    {
        rgbaBuffer = AllocateRGBABuffer(int(width), int(height), texture.HasMipMap());
        dest = rgbaBuffer;
        destBytesPerPixel = 4;
    }
    else
    {
        dest = texture.GetRawImageData();
        destBytesPerPixel = 3;
    }
    if (!dest)
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }

    rowBuffer = static_cast<JSAMPROW>(malloc(size_t(stride)));
    if (!rowBuffer)
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < height)
    {
        const unsigned i = cinfo.output_scanline;
        JSAMPROW row = rowBuffer;
        jpeg_read_scanlines(&cinfo, &row, 1);
        uint8_t* out = dest + size_t(height - 1 - i) * width * destBytesPerPixel;
        for (unsigned x = 0; x < width; ++x, out += destBytesPerPixel)
        {
            const uint8_t* in = rowBuffer + size_t(x) * components;
            out[0] = in[0];
            out[1] = components == 1 ? in[0] : in[1];
            out[2] = components == 1 ? in[0] : in[2];
            if (destBytesPerPixel == 4)
                out[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    free(rowBuffer);
    return true;
}

bool LoadPngIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& rgbaBuffer)
{
    if (!data || size <= 7 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFunc, PngReadWarningFunc);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngReadCursor cursor = {data, size};
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        free(rows);
        return false;
    }
    png_set_read_fn(png, &cursor, PngReadFromMemoryFunc);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (!ImageSizeBoundCheck(width, height))
        png_error(png, "Image too large");

    if (bitDepth == 16)
        png_set_strip_16(png);
    if (bitDepth < 8)
        png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    const bool hasTransparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparency)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    const int passes = png_set_interlace_handling(png);
    (void)passes;

    const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparency;
    if (compress)
    {
        if (!hasAlpha)
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    }
    else
    {
        if (hasAlpha)
            png_set_swap_alpha(png);
        else
            png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    }
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "Unexpected row layout");

    const TextureFormat target = compress ? kTexFormatDXT5 : kTexFormatARGB32;
    if (!PrepareTarget(texture, int(width), int(height), target))
        png_error(png, "Texture initialisation failed");
    uint8_t* dest;
    if (compress)
    {
        rgbaBuffer = AllocateRGBABuffer(int(width), int(height), texture.HasMipMap());
        dest = rgbaBuffer;
    }
    else
        dest = texture.GetRawImageData();
    if (!dest)
        png_error(png, "No destination");

    rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * height));
    if (!rows)
        png_error(png, "Out of memory");
    for (png_uint_32 i = 0; i < height; ++i)
        rows[i] = dest + size_t(height - 1 - i) * width * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    free(rows);
    return true;
}

bool LoadMemoryBufferIntoTexture(ImageLoadTarget& texture, const uint8_t* data, size_t size,
                                 LoadImageCompression compression, bool markNonReadable)
{
    const bool compress = texture.SupportsDXTCompression() && compression != kLoadImageUncompressed;
    uint8_t* rgba = nullptr;
    // The file's signature picks the decoder, so that a PNG is not first tried (and complained about) as
    // a JPEG; bytes without the PNG signature are tried as JPEG, then as PNG.
    static const uint8_t kPngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    const bool isPng = data != nullptr && size >= sizeof(kPngSignature) && std::memcmp(data, kPngSignature, sizeof(kPngSignature)) == 0;
    bool decoded = isPng ? LoadPngIntoTexture(texture, data, size, compress, rgba)
                         : LoadJpegIntoTexture(texture, data, size, compress, rgba);
    if (!decoded && !isPng)
    {
        NERIN_FREE(kMemTexture, rgba);
        rgba = nullptr;
        decoded = LoadPngIntoTexture(texture, data, size, compress, rgba);
    }
    if (!decoded)
    {
        NERIN_FREE(kMemTexture, rgba);
        rgba = nullptr;
        WarningString("Could not load image data: not a valid PNG or JPEG file. Using the placeholder image.");
        if (texture.InitTexture(8, 8, kTexFormatRGB24, false, 1) && texture.GetRawImageData())
            std::memcpy(texture.GetRawImageData(), kPlaceholderImageRGB24, sizeof(kPlaceholderImageRGB24));
    }

    const TextureFormat format = texture.GetTextureFormat();
    if (decoded && rgba && IsDXTFormat(format))
    {
        const bool alpha = format == kTexFormatDXT5;
        const bool dither = compression == kLoadImageDXTCompressDithered;
        const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
        uint8_t* blocks = texture.GetRawImageData();
        if (blocks)
        {
            FastCompressImage(width, height, rgba, blocks, alpha, dither);
            if (texture.HasMipMap())
            {
                CreateMipMap(rgba, width, height, 1, kTexFormatRGBA32);
                const int levels = texture.CountDataMipmaps();
                for (int level = 1; level < levels; ++level)
                {
                    const int lw = std::max(width >> level, 1), lh = std::max(height >> level, 1);
                    FastCompressImage(lw, lh, rgba + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level),
                                      blocks + CalculateMipMapOffset(width, height, format, level), alpha, dither);
                }
            }
        }
    }
    NERIN_FREE(kMemTexture, rgba);

    if (markNonReadable)
        texture.MarkNonReadable();
    texture.UpdateImageData(IsDXTFormat(texture.GetTextureFormat()));
    return decoded;
}

bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<uint8_t>& output)
{
    if (!image.IsValidImage())
        return false;
    const TextureFormat format = (image.GetFormat() == kTexFormatRGB24 || image.GetFormat() == kTexFormatRGB565) ? kTexFormatRGB24 : kTexFormatRGBA32;
    Image converted(image.GetWidth(), image.GetHeight(), format);
    if (!converted.GetImageData())
        return false;
    converted.BlitImage(image, ImageReference::BLIT_COPY);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFunc, PngReadWarningFunc);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    output.reserve(4096);
    png_set_write_fn(png, &output, PngWriteToMemoryFunc, PngWriteFlushFunc);
    png_set_compression_level(png, 1);
    const int height = converted.GetHeight();
    png_set_IHDR(png, info, png_uint_32(converted.GetWidth()), png_uint_32(height), 8,
                 format == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int i = 0; i < height; ++i)
        png_write_row(png, converted.GetRowPtr(height - 1 - i));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return output.size() != 0;
}

bool ConvertImageToPNGFile(const ImageReference& image, const char* path)
{
    dynamic_array<uint8_t> buffer(kMemTexture);
    if (!ConvertImageToPNGBuffer(image, buffer))
        return false;
    return WriteBytesToFile(buffer.data(), buffer.size(), std::string(path));
}
