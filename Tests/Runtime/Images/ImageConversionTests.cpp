#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <squish.h>
#include <unistd.h>

#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageConversion.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
// A texture that keeps one image (with its mip chain when asked) in a plain buffer.
class FakeTexture : public ImageLoadTarget
{
public:
    FakeTexture(bool supportsDXT, bool mipMaps) : m_SupportsDXT(supportsDXT), m_MipMaps(mipMaps) {}

    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    TextureFormat GetTextureFormat() const override { return m_Format; }
    bool HasMipMap() const override { return m_MipMaps; }
    int CountDataMipmaps() const override { return m_MipMaps ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1; }
    bool InitTexture(int width, int height, TextureFormat format, bool mipMaps, int imageCount) override
    {
        ++initCount;
        m_Width = width;
        m_Height = height;
        m_Format = format;
        m_MipMaps = mipMaps;
        const int bytes = mipMaps ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
        data.assign(size_t(bytes) * imageCount, 0);
        return true;
    }
    uint8_t* GetRawImageData() override { return data.empty() ? nullptr : data.data(); }
    bool SupportsDXTCompression() const override { return m_SupportsDXT; }
    void MarkNonReadable() override
    {
        nonReadable = true;
        data.clear();
    }
    void UpdateImageData(bool dontTouchMipmap) override
    {
        ++uploads;
        uploadKeptMips = dontTouchMipmap;
    }

    std::vector<uint8_t> data;
    int initCount = 0;
    int uploads = 0;
    bool uploadKeptMips = false;
    bool nonReadable = false;

private:
    bool m_SupportsDXT;
    bool m_MipMaps;
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_Format = 0;
};

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A PNG written with libpng's own writer; rows top first.
std::vector<uint8_t> WritePng(int width, int height, int colorType, int bitDepth, const std::vector<std::vector<uint8_t>>& rows,
                              const std::vector<png_color>& palette = {}, const std::vector<uint8_t>& trns = {},
                              bool interlaced = false, double gamma = 0.0)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (gamma > 0.0)
        png_set_gAMA(png, info, gamma);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!trns.empty())
        png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    png_write_info(png, info);
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (const auto& row : rows)
            png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> WriteJpeg(int width, int height, int components, J_COLOR_SPACE space, uint8_t value)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(width) * components);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                row[size_t(x) * components + c] = uint8_t(value + 40 * c);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return out;
}

// The placeholder drawn by hand, bottom row first.
void ExpectPlaceholder(const FakeTexture& texture)
{
    const char* rows[8] = {"WWWRRWWW", "WWWRRWWW", "WWWWWWWW", "WWWRRWWW", "WWWWRRWW", "WRRWWRRW", "WRRWWRRW", "WWRRRRWW"};
    ASSERT_EQ(kTexFormatRGB24, texture.GetTextureFormat());
    ASSERT_EQ(8, texture.GetDataWidth());
    ASSERT_EQ(8, texture.GetDataHeight());
    EXPECT_FALSE(texture.HasMipMap());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const uint8_t* p = texture.data.data() + (y * 8 + x) * 3;
            const bool red = rows[y][x] == 'R';
            EXPECT_TRUE(p[0] == 255 && p[1] == (red ? 0 : 255) && p[2] == (red ? 0 : 255)) << x << "," << y;
        }
}
} // namespace

TEST(ImageConversion, UndecodableDataGivesThePlaceholderAndFails)
{
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const std::vector<std::vector<uint8_t>> inputs = {
        {}, std::vector<uint8_t>(signature, signature + 7), {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x13, 0x37, 0x00},
        std::vector<uint8_t>(300, 0x42)};
    for (const auto& input : inputs)
    {
        LogCapture log;
        FakeTexture texture(true, true);
        EXPECT_FALSE(LoadMemoryBufferIntoTexture(texture, input.data(), input.size(), kLoadImageDXTCompress, false));
        EXPECT_TRUE(log.Contains("placeholder"));
        ExpectPlaceholder(texture);
        EXPECT_EQ(1, texture.uploads);
        EXPECT_FALSE(texture.uploadKeptMips);
    }
}

TEST(ImageConversion, TruncatedPngFailsCleanly)
{
    std::vector<std::vector<uint8_t>> rows(16, std::vector<uint8_t>(16 * 3, 0x80));
    std::vector<uint8_t> png = WritePng(16, 16, PNG_COLOR_TYPE_RGB, 8, rows);
    png.resize(png.size() / 2);
    FakeTexture texture(false, false);
    uint8_t* rgba = nullptr;
    EXPECT_FALSE(LoadPngIntoTexture(texture, png.data(), png.size(), false, rgba));
    EXPECT_EQ(nullptr, rgba);
    FakeTexture viaLoader(false, false);
    LogCapture log;
    EXPECT_FALSE(LoadMemoryBufferIntoTexture(viaLoader, png.data(), png.size(), kLoadImageUncompressed, false));
    ExpectPlaceholder(viaLoader);
}

TEST(ImageConversion, GreyPngBecomesOpaqueARGB32BottomRowFirst)
{
    // PNG rows are top first: 10, 20 in the top row, 30, 40 below.
    std::vector<uint8_t> png = WritePng(2, 2, PNG_COLOR_TYPE_GRAY, 8, {{10, 20}, {30, 40}});
    FakeTexture texture(true, false);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), kLoadImageUncompressed, false));
    ASSERT_EQ(kTexFormatARGB32, texture.GetTextureFormat());
    const uint8_t expected[16] = {255, 30, 30, 30, 255, 40, 40, 40, 255, 10, 10, 10, 255, 20, 20, 20};
    EXPECT_EQ(0, std::memcmp(expected, texture.data.data(), 16));
    EXPECT_FALSE(texture.uploadKeptMips);
}

// The signature picks the decoder: a PNG never goes through the JPEG decoder (whose complaint, "Not a
// JPEG file", would reach the console before every PNG), also when the PNG is damaged.
TEST(ImageConversion, TheSignaturePicksTheDecoder)
{
    const std::vector<uint8_t> png = WritePng(2, 2, PNG_COLOR_TYPE_GRAY, 8, {{10, 20}, {30, 40}});
    testing::internal::CaptureStderr();
    FakeTexture texture(true, false);
    const bool decoded = LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), kLoadImageUncompressed, false);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(decoded);
    EXPECT_EQ(printed.find("JPEG"), std::string::npos) << printed;

    std::vector<uint8_t> damaged = png;
    damaged.resize(20);
    testing::internal::CaptureStderr();
    FakeTexture placeholder(true, false);
    LogCapture log;
    EXPECT_FALSE(LoadMemoryBufferIntoTexture(placeholder, damaged.data(), damaged.size(), kLoadImageUncompressed, false));
    const std::string damagedPrinted = testing::internal::GetCapturedStderr();
    EXPECT_EQ(damagedPrinted.find("JPEG"), std::string::npos) << damagedPrinted;
    EXPECT_TRUE(log.Contains("placeholder"));
}

TEST(ImageConversion, PalettePngWithTransparencyKeepsPerPixelAlpha)
{
    const std::vector<png_color> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const std::vector<uint8_t> trns = {0, 128};
    // 2-bit palette indices 0, 1, 2, 1 packed in one byte.
    std::vector<uint8_t> png = WritePng(4, 1, PNG_COLOR_TYPE_PALETTE, 2, {{0x19}}, palette, trns);
    FakeTexture texture(false, false);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), kLoadImageUncompressed, false));
    const uint8_t expected[16] = {0, 255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 128, 0, 255, 0};
    EXPECT_EQ(0, std::memcmp(expected, texture.data.data(), 16));
}

TEST(ImageConversion, SixteenBitPngKeepsTheHighBytes)
{
    // RGB, 16 bits per sample, big-endian samples: 0x1234, 0xABCD, 0xFF00.
    std::vector<uint8_t> png = WritePng(1, 1, PNG_COLOR_TYPE_RGB, 16, {{0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}});
    FakeTexture texture(false, false);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), kLoadImageUncompressed, false));
    const uint8_t expected[4] = {255, 0x12, 0xAB, 0xFF};
    EXPECT_EQ(0, std::memcmp(expected, texture.data.data(), 4));
}

TEST(ImageConversion, InterlacedAndGammaPngs)
{
    std::vector<std::vector<uint8_t>> rows(5, std::vector<uint8_t>(5 * 3));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 15; ++x)
            rows[y][x] = uint8_t(y * 50 + x);
    std::vector<uint8_t> png = WritePng(5, 5, PNG_COLOR_TYPE_RGB, 8, rows, {}, {}, true);
    FakeTexture texture(false, false);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), kLoadImageUncompressed, false));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const uint8_t* p = texture.data.data() + ((4 - y) * 5 + x) * 4;
            EXPECT_EQ(255, p[0]);
            EXPECT_EQ(rows[y][3 * x], p[1]) << x << "," << y;
            EXPECT_EQ(rows[y][3 * x + 2], p[3]) << x << "," << y;
        }

    // A file gamma of 1/2.0 matches the screen gamma 2.0 and leaves values alone; 1/1.0 darkens them.
    std::vector<uint8_t> same = WritePng(1, 1, PNG_COLOR_TYPE_RGB, 8, {{128, 64, 200}}, {}, {}, false, 0.5);
    FakeTexture a(false, false);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(a, same.data(), same.size(), kLoadImageUncompressed, false));
    EXPECT_EQ(128, a.data[1]);
    std::vector<uint8_t> linear = WritePng(1, 1, PNG_COLOR_TYPE_RGB, 8, {{128, 64, 200}}, {}, {}, false, 1.0);
    FakeTexture b(false, false);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(b, linear.data(), linear.size(), kLoadImageUncompressed, false));
    EXPECT_NEAR(180, b.data[1], 2); // 255 × (128 / 255)^(1 / 2)
}

TEST(ImageConversion, CompressedLoadGivesDXT5WithItsMipChain)
{
    std::vector<std::vector<uint8_t>> rows(8, std::vector<uint8_t>(8 * 3));
    for (auto& row : rows)
        for (int x = 0; x < 8; ++x)
        {
            row[3 * x] = 200;
            row[3 * x + 1] = 40;
            row[3 * x + 2] = 90;
        }
    std::vector<uint8_t> png = WritePng(8, 8, PNG_COLOR_TYPE_RGB, 8, rows);
    FakeTexture texture(true, true);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), kLoadImageDXTCompressDithered, true));
    EXPECT_EQ(kTexFormatDXT5, texture.GetTextureFormat());
    EXPECT_TRUE(texture.nonReadable);
    EXPECT_TRUE(texture.uploadKeptMips);

    FakeTexture readable(true, true);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(readable, png.data(), png.size(), kLoadImageDXTCompress, false));
    ASSERT_EQ(size_t(CalculateImageMipMapSize(8, 8, kTexFormatDXT5)), readable.data.size());
    // Every level, decoded independently, is the opaque source colour.
    for (int level = 0; level < readable.CountDataMipmaps(); ++level)
    {
        uint8_t decoded[64];
        squish::Decompress(decoded, readable.data.data() + CalculateMipMapOffset(8, 8, kTexFormatDXT5, level), squish::kDxt5);
        EXPECT_NEAR(200, decoded[0], 8) << level;
        EXPECT_NEAR(40, decoded[1], 4) << level;
        EXPECT_NEAR(90, decoded[2], 8) << level;
        EXPECT_EQ(255, decoded[3]) << level;
    }
    // Without a DXT-capable device the request is ignored.
    FakeTexture noDXT(false, false);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(noDXT, png.data(), png.size(), kLoadImageDXTCompress, false));
    EXPECT_EQ(kTexFormatARGB32, noDXT.GetTextureFormat());
}

TEST(ImageConversion, LoadIntoMatchingTextureKeepsItsStorage)
{
    std::vector<uint8_t> png = WritePng(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {{1, 2, 3, 4, 5, 6, 7, 8}});
    FakeTexture texture(false, true);
    texture.InitTexture(2, 1, kTexFormatARGB32, true, 1);
    const uint8_t* storage = texture.data.data();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, png.data(), png.size(), kLoadImageUncompressed, false));
    EXPECT_EQ(1, texture.initCount);
    EXPECT_EQ(storage, texture.data.data());
    EXPECT_TRUE(texture.HasMipMap());
    const uint8_t expected[8] = {4, 1, 2, 3, 8, 5, 6, 7};
    EXPECT_EQ(0, std::memcmp(expected, texture.data.data(), 8));
}

TEST(ImageConversion, JpegGreyAndColourButNotCMYK)
{
    std::vector<uint8_t> grey = WriteJpeg(8, 8, 1, JCS_GRAYSCALE, 100);
    FakeTexture g(false, false);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(g, grey.data(), grey.size(), kLoadImageUncompressed, false));
    ASSERT_EQ(kTexFormatRGB24, g.GetTextureFormat());
    EXPECT_NEAR(100, g.data[0], 1);
    EXPECT_EQ(g.data[0], g.data[1]);
    EXPECT_EQ(g.data[0], g.data[2]);

    std::vector<uint8_t> colour = WriteJpeg(8, 8, 3, JCS_RGB, 60);
    FakeTexture c(true, false);
    uint8_t* rgba = nullptr;
    ASSERT_TRUE(LoadJpegIntoTexture(c, colour.data(), colour.size(), true, rgba));
    EXPECT_EQ(kTexFormatDXT1, c.GetTextureFormat());
    ASSERT_NE(nullptr, rgba);
    EXPECT_NEAR(60, rgba[0], 3);
    EXPECT_NEAR(100, rgba[1], 3);
    EXPECT_NEAR(140, rgba[2], 3);
    EXPECT_EQ(255, rgba[3]);
    NERIN_FREE(kMemTexture, rgba);

    std::vector<uint8_t> cmyk = WriteJpeg(8, 8, 4, JCS_CMYK, 30);
    FakeTexture k(false, false);
    uint8_t* none = nullptr;
    EXPECT_FALSE(LoadJpegIntoTexture(k, cmyk.data(), cmyk.size(), false, none));
    EXPECT_FALSE(LoadMemoryBufferIntoTexture(k, cmyk.data(), cmyk.size(), kLoadImageUncompressed, false));
    ExpectPlaceholder(k);
}

TEST(ImageConversion, CorruptJpegReturnsThroughTheErrorExit)
{
    std::vector<uint8_t> jpeg = WriteJpeg(16, 16, 3, JCS_RGB, 60);
    // Damage the frame header's component count.
    for (size_t i = 0; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
        {
            jpeg[i + 9] = 0;
            break;
        }
    FakeTexture texture(false, false);
    uint8_t* rgba = nullptr;
    EXPECT_FALSE(LoadJpegIntoTexture(texture, jpeg.data(), jpeg.size(), false, rgba));
}

TEST(ImageConversion, DamagedFilesNeverCrash)
{
    std::vector<std::vector<uint8_t>> rows(12, std::vector<uint8_t>(12 * 4));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 48; ++x)
            rows[y][x] = uint8_t(x * 5 + y * 11);
    const std::vector<std::vector<uint8_t>> files = {WritePng(12, 12, PNG_COLOR_TYPE_RGB_ALPHA, 8, rows),
                                                     WriteJpeg(12, 12, 3, JCS_RGB, 90)};
    uint32_t seed = 12345;
    for (const std::vector<uint8_t>& file : files)
        for (int n = 0; n < 150; ++n)
        {
            std::vector<uint8_t> damaged = file;
            for (int k = 0; k < 3; ++k)
            {
                seed = seed * 1664525u + 1013904223u;
                damaged[8 + (seed >> 8) % (damaged.size() - 8)] ^= uint8_t(1 + (seed & 0x7F));
            }
            if (n % 5 == 0)
                damaged.resize(8 + (seed >> 4) % (damaged.size() - 8));
            for (LoadImageCompression c : {kLoadImageUncompressed, kLoadImageDXTCompress})
            {
                FakeTexture texture(true, n % 2 == 0);
                LoadMemoryBufferIntoTexture(texture, damaged.data(), damaged.size(), c, false);
                EXPECT_GT(texture.GetDataWidth(), 0);
            }
        }
}

namespace
{
std::vector<uint8_t> ReadBackPng(const dynamic_array<uint8_t>& bytes, png_uint_32 format, int& width, int& height)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {};
    width = int(image.width);
    height = int(image.height);
    const png_uint_32 fileFormat = image.format;
    image.format = format;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    pixels.push_back(uint8_t(fileFormat)); // the file's own colour layout, last
    return pixels;
}
} // namespace

TEST(ImageConversion, EncodedPngReadsBackTopRowFirst)
{
    // 1×2 RGBA32: row 0 (bottom) red, row 1 (top) half-transparent green.
    uint8_t rgba[8] = {255, 0, 0, 255, 0, 255, 0, 128};
    dynamic_array<uint8_t> out(kMemTexture);
    ASSERT_TRUE(ConvertImageToPNGBuffer(ImageReference(1, 2, 4, kTexFormatRGBA32, rgba), out));
    int w = 0, h = 0;
    std::vector<uint8_t> back = ReadBackPng(out, PNG_FORMAT_RGBA, w, h);
    ASSERT_EQ(9u, back.size());
    EXPECT_EQ(1, w);
    EXPECT_EQ(2, h);
    const uint8_t expected[8] = {0, 255, 0, 128, 255, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(expected, back.data(), 8));
    EXPECT_EQ(uint8_t(PNG_FORMAT_RGBA), back[8]);

    // RGB565 is written as RGB without alpha.
    uint8_t rgb565[2] = {0x00, 0xF8};
    dynamic_array<uint8_t> out565(kMemTexture);
    ASSERT_TRUE(ConvertImageToPNGBuffer(ImageReference(1, 1, 2, kTexFormatRGB565, rgb565), out565));
    back = ReadBackPng(out565, PNG_FORMAT_RGB, w, h);
    ASSERT_EQ(4u, back.size());
    EXPECT_EQ(248, back[0]);
    EXPECT_EQ(0, back[1]);
    EXPECT_EQ(uint8_t(PNG_FORMAT_RGB), back[3]);

    // ARGB32 round trip through the loader.
    uint8_t argb[8] = {200, 1, 2, 3, 100, 4, 5, 6};
    dynamic_array<uint8_t> outArgb(kMemTexture);
    ASSERT_TRUE(ConvertImageToPNGBuffer(ImageReference(2, 1, 8, kTexFormatARGB32, argb), outArgb));
    FakeTexture texture(false, false);
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(texture, outArgb.data(), outArgb.size(), kLoadImageUncompressed, false));
    EXPECT_EQ(0, std::memcmp(argb, texture.data.data(), 8));

    dynamic_array<uint8_t> none(kMemTexture);
    EXPECT_FALSE(ConvertImageToPNGBuffer(ImageReference(2, 2, kTexFormatRGBA32), none));
}

TEST(ImageConversion, PngFileHoldsTheEncodedBytes)
{
    uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    const ImageReference image(2, 1, 6, kTexFormatRGB24, rgb);
    dynamic_array<uint8_t> expected(kMemTexture);
    ASSERT_TRUE(ConvertImageToPNGBuffer(image, expected));
    const TestFolder folder("nerin-image-conversion");
    const std::string path = folder.Path("image.png");
    ASSERT_TRUE(ConvertImageToPNGFile(image, path.c_str()));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    std::vector<uint8_t> bytes(expected.size() + 16);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ASSERT_EQ(expected.size(), read);
    EXPECT_EQ(0, std::memcmp(expected.data(), bytes.data(), read));
    EXPECT_FALSE(ConvertImageToPNGFile(image, "/nonexistent-folder/x.png"));
}

TEST(ImageConversion, SizeBoundCheck)
{
    EXPECT_TRUE(ImageSizeBoundCheck(8192, 8192));
    EXPECT_TRUE(ImageSizeBoundCheck(1u << 26, 1));
    EXPECT_FALSE(ImageSizeBoundCheck(1u << 26, 2));
    EXPECT_FALSE(ImageSizeBoundCheck(1u << 27, 1));
    EXPECT_FALSE(ImageSizeBoundCheck(4294967293u, 1));
    EXPECT_FALSE(ImageSizeBoundCheck(65536, 65536));
}
