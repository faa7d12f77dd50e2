// Texture2D's pixel operations on the CPU copy: the checks of image index and mip level (a table of
// undefined images and levels), rectangles, whole levels of 32-bit colours (a DXT5 2×2 level, one colour
// short), run-time compression checked with libsquish, PNG encoding decoded with libpng, resizing, and
// ReadPixels' refusals on the recording device.

#include <gtest/gtest.h>

#include <png.h>
#include <squish.h>

#include <functional>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Math/Color.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace
{
const ColorRGBAf kWhite(1, 1, 1, 1);

// An RGBA32 texture whose pixel i (all levels, all images, one after the other) has the bytes
// (i, 2i, 3i, 255) modulo 256.
Texture2D* MakeCounting(TextureScope& objects, int width, int height, bool mipMaps, int images = 1,
                        TextureFormat format = kTexFormatRGBA32)
{
    Texture2D* texture = objects.Make<Texture2D>();
    EXPECT_TRUE(texture->InitTexture(width, height, format, mipMaps ? Texture2D::kInitMipMaps : 0, images));
    texture->SetIsReadable(true);
    uint8_t* data = texture->GetRawImageData();
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    const int pixels = texture->GetCompleteImageSize() * texture->GetImageCount() / bytesPerPixel;
    for (int i = 0; i < pixels; ++i)
    {
        const uint8_t value[4] = {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255};
        std::memcpy(data + i * bytesPerPixel, value, bytesPerPixel);
    }
    return texture;
}

// A 4×4 DXT5 block of one opaque colour (RGB 5-6-5, both end points equal, every index 0).
void SolidDXT5Block(uint8_t* block, uint16_t rgb565)
{
    const uint8_t bytes[16] = {255, 255, 0, 0, 0, 0, 0, 0, uint8_t(rgb565), uint8_t(rgb565 >> 8),
                               uint8_t(rgb565), uint8_t(rgb565 >> 8), 0, 0, 0, 0};
    std::memcpy(block, bytes, 16);
}
} // namespace

TEST(Texture2DPixels, UndefinedImagesAndLevelsAreReportedAndChangeNothing)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* texture = MakeCounting(objects, 4, 4, true);
    const std::vector<uint8_t> before(texture->GetRawImageData(), texture->GetRawImageData() + texture->GetCompleteImageSize());
    ColorRGBAf colors[16];
    const ColorRGBAf red[16] = {ColorRGBAf(1, 0, 0, 1)};
    struct Case
    {
        const char* what;
        std::function<bool(Texture2D&)> call; // false when the result says it failed
        const char* message;                  // null: nothing logged
    };
    const Case cases[] = {
        {"GetPixel image 1", [](Texture2D& t) { return !(t.GetPixel(1, 0, 0) == kWhite); },
         "GetPixel called on an undefined image (valid values are 0 - 0"},
        {"GetPixel image -1", [](Texture2D& t) { return !(t.GetPixel(-1, 0, 0) == kWhite); },
         "GetPixel called on an undefined image (valid values are 0 - 0"},
        {"GetPixelBilinear image 1", [](Texture2D& t) { return !(t.GetPixelBilinear(1, 0.5F, 0.5F) == kWhite); },
         "GetPixelBilinear called on an undefined image (valid values are 0 - 0"},
        {"SetPixel image 1",
         [](Texture2D& t) {
             t.SetPixel(1, 0, 0, ColorRGBAf(0, 0, 0, 0));
             return false;
         },
         "SetPixel called on an undefined image (valid values are 0 - 0"},
        {"GetPixels image 1", [&](Texture2D& t) { return t.GetPixels(0, 0, 2, 2, 0, colors, 1); },
         "GetPixels called on an undefined image (valid values are 0 - 0"},
        {"GetPixels image -1", [&](Texture2D& t) { return t.GetPixels(0, 0, 2, 2, 0, colors, -1); },
         "GetPixels called on an undefined image (valid values are 0 - 0"},
        {"SetPixels image 1",
         [&](Texture2D& t) {
             t.SetPixels(0, 0, 1, 1, 1, red, 0, 1);
             return false;
         },
         "SetPixels called on an undefined image (valid values are 0 - 0"},
        {"GetPixels level 3", [&](Texture2D& t) { return t.GetPixels(0, 0, 1, 1, 3, colors); }, "Invalid mip level"},
        {"GetPixels level -1", [&](Texture2D& t) { return t.GetPixels(0, 0, 1, 1, -1, colors); }, "Invalid mip level"},
        {"SetPixels level 3",
         [&](Texture2D& t) {
             t.SetPixels(0, 0, 1, 1, 1, red, 3);
             return false;
         },
         "Invalid mip level"},
        {"GetPixels32 level 3",
         [](Texture2D& t) {
             ColorRGBA32 out[16];
             return t.GetPixels32(3, out);
         },
         nullptr},
        {"SetPixels32 level 3",
         [](Texture2D& t) {
             const ColorRGBA32 in[16];
             t.SetPixels32(3, in, 1);
             return false;
         },
         nullptr},
        {"SetPixels32 one colour short",
         [](Texture2D& t) {
             const ColorRGBA32 in[16];
             t.SetPixels32(0, in, 15);
             return false;
         },
         nullptr},
        {"SetPixels one colour short",
         [&](Texture2D& t) {
             t.SetPixels(0, 0, 4, 4, 15, red, 0);
             return false;
         },
         ""},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(c.call(*texture)) << c.what;
        if (c.message == nullptr)
            EXPECT_TRUE(log.Messages().empty()) << c.what;
        else
        {
            ASSERT_EQ(1u, log.Messages().size()) << c.what;
            EXPECT_EQ(0u, log.Messages()[0].find(c.message)) << c.what << ": " << log.Messages()[0];
        }
        EXPECT_EQ(before, std::vector<uint8_t>(texture->GetRawImageData(),
                                               texture->GetRawImageData() + texture->GetCompleteImageSize()))
            << c.what;
    }

    // An empty rectangle is fine even without pixel data; the last image of a cube face set is valid.
    Texture2D* empty = objects.Make<Texture2D>();
    EXPECT_TRUE(empty->GetPixels(0, 0, 0, 5, 0, nullptr));
    Texture2D* faces = MakeCounting(objects, 2, 2, false, 6);
    LogCapture log;
    EXPECT_TRUE(faces->GetPixels(0, 0, 2, 2, 0, colors, 5));
    EXPECT_EQ(ColorRGBA32(20, 40, 60, 255), ColorRGBA32(colors[0]));
    EXPECT_FALSE(faces->GetPixels(0, 0, 2, 2, 0, colors, 6));
    EXPECT_EQ(1, log.Count("GetPixels called on an undefined image (valid values are 0 - 5"));
}

TEST(Texture2DPixels, RectanglesAndSinglePixelsOfALevel)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* texture = MakeCounting(objects, 4, 4, true);
    // Level 1 (2×2) follows the 16 pixels of level 0.
    ColorRGBAf colors[4];
    ASSERT_TRUE(texture->GetPixels(0, 0, 2, 2, 1, colors));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ColorRGBA32(uint8_t(16 + i), uint8_t(2 * (16 + i)), uint8_t(3 * (16 + i)), 255), ColorRGBA32(colors[i]));

    // A rectangle of level 0 runs row-major upward from its origin.
    const ColorRGBAf written[2] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1)};
    texture->SetPixels(1, 2, 2, 1, 2, written, 0);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(texture->GetPixel(0, 1, 2)));
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), ColorRGBA32(texture->GetPixel(0, 2, 2)));
    EXPECT_EQ(ColorRGBA32(11, 22, 33, 255), ColorRGBA32(texture->GetPixel(0, 3, 2)));

    texture->SetPixel(0, 3, 3, ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), ColorRGBA32(texture->GetPixel(0, 3, 3)));
}

TEST(Texture2DPixels, WholeLevelsOf32BitColours)
{
    DeviceScope scope;
    TextureScope objects;

    // Uncompressed: converted from the stored format; written back the same way.
    Texture2D* rgb = MakeCounting(objects, 4, 2, true, 1, kTexFormatRGB24);
    ColorRGBA32 level0[8];
    ASSERT_TRUE(rgb->GetPixels32(0, level0));
    EXPECT_EQ(ColorRGBA32(5, 10, 15, 255), level0[5]);
    ColorRGBA32 level1[2];
    ASSERT_TRUE(rgb->GetPixels32(1, level1));
    EXPECT_EQ(ColorRGBA32(9, 18, 27, 255), level1[1]);
    const ColorRGBA32 grey[2] = {ColorRGBA32(7, 7, 7, 7), ColorRGBA32(9, 9, 9, 9)};
    rgb->SetPixels32(1, grey, 2);
    EXPECT_EQ(9, rgb->GetRawImageData()[(8 + 1) * 3]);

    // The two 32-bit layouts: RGBA32 as stored, ARGB32 with alpha first.
    for (TextureFormat format : {kTexFormatRGBA32, kTexFormatARGB32})
    {
        Texture2D* texture = MakeCounting(objects, 2, 2, false, 1, format);
        ColorRGBA32 read[4];
        ASSERT_TRUE(texture->GetPixels32(0, read));
        const uint8_t* raw = texture->GetRawImageData() + 4;
        EXPECT_EQ(format == kTexFormatRGBA32 ? ColorRGBA32(raw[0], raw[1], raw[2], raw[3])
                                             : ColorRGBA32(raw[1], raw[2], raw[3], raw[0]),
                  read[1])
            << format;
        const ColorRGBA32 written[4] = {ColorRGBA32(10, 20, 30, 40), ColorRGBA32(50, 60, 70, 80),
                                        ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8)};
        texture->SetPixels32(0, written, 4);
        const uint8_t expected[2][4] = {{50, 60, 70, 80}, {80, 50, 60, 70}};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(expected[format == kTexFormatARGB32][k], raw[k]) << format << " byte " << k;
        EXPECT_EQ(ColorRGBA32(5, 6, 7, 8), ColorRGBA32(texture->GetPixel(0, 1, 1)));
    }

    // The 2×2 level of a DXT5 texture is decoded through a whole block: exactly 4 colours come out.
    Texture2D* dxt = objects.Make<Texture2D>();
    ASSERT_TRUE(dxt->InitTexture(4, 4, kTexFormatDXT5, Texture2D::kInitMipMaps, 1));
    ASSERT_EQ(3, dxt->CountDataMipmaps());
    SolidDXT5Block(dxt->GetRawImageData(), 0x001F);      // level 0: blue
    SolidDXT5Block(dxt->GetRawImageData() + 16, 0xF800); // level 1: red
    SolidDXT5Block(dxt->GetRawImageData() + 32, 0x07E0); // level 2: green
    ColorRGBA32 out[5];
    const ColorRGBA32 sentinel(1, 2, 3, 4);
    std::fill(std::begin(out), std::end(out), sentinel);
    ASSERT_TRUE(dxt->GetPixels32(1, out));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), out[i]) << i;
    EXPECT_EQ(sentinel, out[4]);
    ColorRGBA32 whole[16];
    ASSERT_TRUE(dxt->GetPixels32(0, whole));
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), whole[15]);
    // A compressed level cannot be written.
    dxt->SetPixels32(1, grey, 4);
    ASSERT_TRUE(dxt->GetPixels32(1, out));
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), out[0]);
}

TEST(Texture2DPixels, CompressMatchesTheReferenceDecoder)
{
    struct Case
    {
        TextureFormat from;
        bool mipMaps;
        TextureFormat to;
        int squishFlags;
    };
    const Case cases[] = {
        {kTexFormatRGB24, true, kTexFormatDXT1, squish::kDxt1},
        {kTexFormatARGB32, false, kTexFormatDXT5, squish::kDxt5},
        {kTexFormatRGBA32, true, kTexFormatDXT5, squish::kDxt5},
    };
    for (const Case& c : cases)
    {
        DeviceScope scope;
        TextureScope objects;
        Texture2D* texture = objects.Make<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(8, 8, c.from, c.mipMaps ? Texture2D::kInitMipMaps : 0, 1));
        texture->SetIsReadable(true);
        // Two flat halves: left dark red, right light blue (alpha 128 where there is alpha).
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                texture->SetPixel(0, x, y, x < 4 ? ColorRGBAf(0.5F, 0, 0, 0.5F) : ColorRGBAf(0.5F, 0.75F, 1, 0.5F));
        const int levels = texture->CountDataMipmaps();
        texture->Compress(false);
        ASSERT_EQ(c.to, texture->GetTextureFormat()) << c.from;
        EXPECT_EQ(levels, texture->CountDataMipmaps()) << c.from;

        uint8_t decoded[8 * 8 * 4];
        squish::DecompressImage(decoded, 8, 8, texture->GetRawImageData(), c.squishFlags);
        for (int i = 0; i < 64; ++i)
        {
            const bool left = (i % 8) < 4;
            const int expected[4] = {128, left ? 0 : 191, left ? 0 : 255, HasAlphaTextureFormat(c.from) ? 128 : 255};
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR(expected[k], decoded[i * 4 + k], 8) << "format " << c.from << " pixel " << i << " channel " << k;
        }
    }

    // Already compressed: nothing happens.
    DeviceScope scope;
    TextureScope objects;
    Texture2D* dxt = objects.Make<Texture2D>();
    ASSERT_TRUE(dxt->InitTexture(4, 4, kTexFormatDXT1, 0, 1));
    dxt->SetIsReadable(true);
    SolidDXT5Block(dxt->GetRawImageData(), 0);
    const std::vector<uint8_t> before(dxt->GetRawImageData(), dxt->GetRawImageData() + 8);
    dxt->Compress(true);
    EXPECT_EQ(kTexFormatDXT1, dxt->GetTextureFormat());
    EXPECT_EQ(before, std::vector<uint8_t>(dxt->GetRawImageData(), dxt->GetRawImageData() + 8));

    // Not readable: reported with the name.
    Texture2D* locked = MakeCounting(objects, 4, 4, false);
    locked->SetName("Locked");
    locked->SetIsReadable(false);
    LogCapture log;
    locked->Compress(false);
    EXPECT_EQ(1, log.Count("Texture 'Locked' is not readable, Compress will not work."));
    EXPECT_EQ(kTexFormatRGBA32, locked->GetTextureFormat());
}

TEST(Texture2DPixels, EncodeToPNGDecodesWithLibpng)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* texture = MakeCounting(objects, 5, 3, false, 1, kTexFormatARGB32);
    dynamic_array<uint8_t> png;
    ASSERT_TRUE(texture->EncodeToPNG(png));

    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    EXPECT_EQ(5u, image.width);
    EXPECT_EQ(3u, image.height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    // The file's top row is the texture's last row; ARGB32 stores alpha first.
    ColorRGBA32 pixels[15];
    ASSERT_TRUE(texture->GetPixels32(0, pixels));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
        {
            const ColorRGBA32& p = pixels[(2 - y) * 5 + x];
            const uint8_t* q = &rgba[(y * 5 + x) * 4];
            EXPECT_EQ(ColorRGBA32(q[0], q[1], q[2], q[3]), p) << x << "," << y;
        }

    Texture2D* dxt = objects.Make<Texture2D>();
    ASSERT_TRUE(dxt->InitTexture(4, 4, kTexFormatDXT1, 0, 1));
    LogCapture log;
    EXPECT_FALSE(dxt->EncodeToPNG(png));
    EXPECT_EQ(1, log.Count("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"));
}

TEST(Texture2DPixels, ResizeWithFormat)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* texture = MakeCounting(objects, 4, 4, false);
    LogCapture log;
    EXPECT_FALSE(texture->ResizeWithFormat(8, 8, kTexFormatDXT5, false));
    EXPECT_EQ(1, log.Count("Can't resize to a compressed texture format"));
    EXPECT_EQ(4, texture->GetDataWidth());
    EXPECT_TRUE(texture->ResizeWithFormat(8, 2, kTexFormatRGB24, true));
    EXPECT_EQ(8, texture->GetDataWidth());
    EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
    EXPECT_EQ(4, texture->CountDataMipmaps());
    texture->SetIsReadable(false);
    EXPECT_FALSE(texture->ResizeWithFormat(4, 4, kTexFormatRGB24, false));
    EXPECT_EQ(1, log.Count("Texture is not readable."));
}

TEST(Texture2DPixels, ReadPixelsRefusals)
{
    DeviceScope scope;
    TextureScope objects;
    struct Case
    {
        TextureFormat format;
        int image;
        const char* message;
    };
    const Case cases[] = {
        {kTexFormatRGBA32, 0, "Unsupported image format - the texture needs to be ARGB32 or RGB24"},
        {kTexFormatAlpha8, 0, "Unsupported image format - the texture needs to be ARGB32 or RGB24"},
        {kTexFormatRGB24, 1, "ReadPixels called on undefined image 1 (valid values are 0 - 0"},
        {kTexFormatARGB32, -1, "ReadPixels called on undefined image -1 (valid values are 0 - 0"},
    };
    scope.device().BeginFrame();
    for (const Case& c : cases)
    {
        Texture2D* texture = MakeCounting(objects, 4, 4, false, 1, c.format);
        LogCapture log;
        texture->ReadPixels(c.image, 0, 0, 4, 4, 0, 0, false, false);
        ASSERT_EQ(1u, log.Messages().size()) << c.message;
        EXPECT_EQ(c.message, log.Messages()[0]);
    }
    scope.device().EndFrame();

    // Outside a frame, reading the back buffer is reported and goes on.
    Texture2D* texture = MakeCounting(objects, 4, 4, false, 1, kTexFormatARGB32);
    LogCapture log;
    texture->ReadPixels(0, 0, 0, 4, 4, 0, 0, false, false);
    EXPECT_EQ(1, log.Count("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame."));
    EXPECT_EQ(1u, log.Messages().size());
}
