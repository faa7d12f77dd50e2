// The video texture base: colour conversion, buffer and device-texture sizes, the edge copies of the
// upload, odd sizes (the address sanitizer watches every plane and the buffer), and the size overflow.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Images/Image.h"
#include "Runtime/Movies/MovieTexture.h"
#include "Tests/Runtime/Movies/MovieTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
struct RGB
{
    int r, g, b;
    bool operator==(const RGB& o) const { return r == o.r && g == o.g && b == o.b; }
};

RGB PixelRGB(uint32_t pixel)
{
    return {int((pixel >> 8) & 255), int((pixel >> 16) & 255), int(pixel >> 24)};
}

// The picture planes of a w × h 4:2:0 frame, each allocated to its exact size, optionally stored bottom
// row first (negative strides) as some decoders hand them out.
struct Planes
{
    int width, height, chromaWidth, chromaHeight;
    std::vector<uint8_t> y, u, v;
    Planes(int w, int h) : width(w), height(h), chromaWidth((w + 1) / 2), chromaHeight((h + 1) / 2)
    {
        y.resize(size_t(w) * h);
        u.resize(size_t(chromaWidth) * chromaHeight);
        v.resize(u.size());
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = uint8_t(16 + (i * 37) % 220);
        for (size_t i = 0; i < u.size(); ++i)
        {
            u[i] = uint8_t((i * 53 + 20) % 256);
            v[i] = uint8_t((i * 91 + 200) % 256);
        }
    }
    YuvFrame Frame(bool bottomUp) const
    {
        YuvFrame f;
        f.width = width;
        f.height = height;
        f.yStride = bottomUp ? -width : width;
        f.uvStride = bottomUp ? -chromaWidth : chromaWidth;
        f.y = bottomUp ? y.data() + size_t(height - 1) * width : y.data();
        f.u = bottomUp ? u.data() + size_t(chromaHeight - 1) * chromaWidth : u.data();
        f.v = bottomUp ? v.data() + size_t(chromaHeight - 1) * chromaWidth : v.data();
        return f;
    }
    // Picture row `row` counted from the top, in the order the frame presents it.
    uint8_t Y(int x, int row, bool bottomUp) const { return y[size_t(bottomUp ? height - 1 - row : row) * width + x]; }
    uint8_t U(int x, int row, bool bottomUp) const
    {
        return u[size_t(bottomUp ? chromaHeight - 1 - row / 2 : row / 2) * chromaWidth + x / 2];
    }
    uint8_t V(int x, int row, bool bottomUp) const
    {
        return v[size_t(bottomUp ? chromaHeight - 1 - row / 2 : row / 2) * chromaWidth + x / 2];
    }
};

// The studio-swing conversion written out per pixel.
RGB Convert(int y, int cb, int cr)
{
    auto clamp = [](int v) { return std::min(255, std::max(0, v)); };
    const int l = (298 * y - 4768) >> 8;
    return {clamp(l + ((409 * cr - 52224) >> 8)), clamp(l - (((100 * cb - 12672) >> 8) + ((208 * cr - 26496) >> 8))),
            clamp(l + ((516 * cb - 65920) >> 8))};
}
} // namespace

TEST(VideoTexture, ConvertsTheStudioSwingCases)
{
    struct Case
    {
        int y, cb, cr;
        RGB expected;
    };
    const Case cases[] = {
        {16, 128, 128, {0, 0, 0}},   {235, 128, 128, {254, 254, 254}}, {255, 128, 128, {255, 255, 255}},
        {81, 90, 240, {254, 0, 0}}, {0, 0, 0, {0, 135, 0}},
    };
    MovieDeviceScope device;
    MovieObjectScope objects;
    MovieTexture* texture = objects.Make<MovieTexture>();
    texture->InitVideoMemory(2, 2);
    for (const Case& c : cases)
    {
        const uint8_t y[4] = {uint8_t(c.y), uint8_t(c.y), uint8_t(c.y), uint8_t(c.y)};
        const uint8_t cb = uint8_t(c.cb), cr = uint8_t(c.cr);
        YuvFrame frame;
        frame.y = y;
        frame.u = &cb;
        frame.v = &cr;
        frame.width = frame.height = 2;
        frame.yStride = 2;
        frame.uvStride = 1;
        texture->YuvToRgb(frame);
        // The packed form: Y'0 Cb Y'1 Cr per two pixels, rows padded-width × 2 bytes apart.
        const uint8_t packed[8] = {y[0], cb, y[1], cr, y[0], cb, y[1], cr};
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
            {
                const uint32_t pixel = texture->GetImageBuffer()[row * texture->GetPaddedWidth() + col];
                EXPECT_EQ(c.expected, PixelRGB(pixel)) << c.y << " " << c.cb << " " << c.cr;
                EXPECT_EQ(255u, pixel & 255u) << "alpha stays";
            }
        texture->YUYVToRGBA(packed);
        for (int col = 0; col < 2; ++col)
        {
            const uint32_t pixel = texture->GetImageBuffer()[col];
            EXPECT_EQ(c.expected, PixelRGB(pixel)) << "packed " << c.y;
            EXPECT_EQ(255u, pixel & 255u);
        }
    }
}

TEST(VideoTexture, SizesPaddingAndUVScaleFollowTheDevice)
{
    struct Case
    {
        int width, height, npot;
        int textureWidth, textureHeight, paddedWidth, paddedHeight;
        float scaleX, scaleY;
    };
    const Case cases[] = {
        {320, 240, 0, 512, 256, 321, 241, 0.625F, 0.9375F}, {320, 240, 2, 320, 240, 320, 240, 1.0F, 1.0F},
        {33, 17, 0, 64, 32, 34, 18, 33.0F / 64, 17.0F / 32},  {33, 17, 2, 33, 17, 33, 17, 1.0F, 1.0F},
        {1, 1, 0, 1, 1, 1, 1, 1.0F, 1.0F},                    {512, 256, 0, 512, 256, 512, 256, 1.0F, 1.0F},
    };
    for (const Case& c : cases)
    {
        MovieDeviceScope device(c.npot);
        MovieObjectScope objects;
        MovieTexture* texture = objects.Make<MovieTexture>();
        texture->InitVideoMemory(c.width, c.height);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " npot " << c.npot);
        EXPECT_EQ(c.textureWidth, texture->GetTextureWidth());
        EXPECT_EQ(c.textureHeight, texture->GetTextureHeight());
        EXPECT_EQ(c.paddedWidth, texture->GetPaddedWidth());
        EXPECT_EQ(c.paddedHeight, texture->GetPaddedHeight());
        EXPECT_FLOAT_EQ(c.scaleX, texture->GetUVScaleX());
        EXPECT_FLOAT_EQ(c.scaleY, texture->GetUVScaleY());
        EXPECT_EQ(c.textureWidth * c.textureHeight * 4, texture->GetRuntimeMemorySize());
        EXPECT_TRUE(texture->DidUpdateThisFrame());

        // One opaque black picture of the device size, then bilinear clamped sampling without mips.
        ASSERT_EQ(1u, device.device().uploads.size());
        const FullUpload& upload = device.device().uploads[0];
        EXPECT_EQ(texture->GetTextureID(), upload.texture);
        EXPECT_EQ(c.textureWidth, upload.width);
        EXPECT_EQ(c.textureHeight, upload.height);
        EXPECT_EQ(c.textureWidth * c.textureHeight * 4, upload.size);
        EXPECT_EQ(uint32_t(kTexFormatARGB32), upload.format);
        EXPECT_EQ(1, upload.mipCount);
        EXPECT_EQ(1u, upload.flags);
        EXPECT_TRUE(upload.opaqueBlack);
        EXPECT_EQ(int(kTexFilterBilinear), device.device().filter);
        EXPECT_EQ(int(kTexWrapClamp), device.device().wrap);
        const uint32_t* buffer = texture->GetImageBuffer();
        ASSERT_NE(nullptr, buffer);
        EXPECT_TRUE(std::all_of(buffer, buffer + size_t(c.paddedWidth) * c.paddedHeight,
                                [](uint32_t p) { return p == 255u; }));
    }
}

TEST(VideoTexture, OddPicturesConvertInsideThePictureOnly)
{
    struct Case
    {
        int width, height, npot;
    };
    // With non-power-of-two textures the buffer is exactly the picture: a write past the last column of
    // an odd width lands in the next row, or past the allocation in the top row.
    const Case cases[] = {{33, 17, 2}, {33, 17, 0}, {1, 1, 2}, {1, 1, 0}, {3, 5, 2}, {64, 48, 2}};
    for (const Case& c : cases)
    {
        for (const bool bottomUp : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " npot " << c.npot << " bottom-up "
                                            << bottomUp);
            MovieDeviceScope device(c.npot);
            MovieObjectScope objects;
            MovieTexture* texture = objects.Make<MovieTexture>();
            texture->InitVideoMemory(c.width, c.height);
            const Planes planes(c.width, c.height);
            texture->YuvToRgb(planes.Frame(bottomUp));

            const uint32_t* buffer = texture->GetImageBuffer();
            const int padded = texture->GetPaddedWidth();
            for (int row = 0; row < c.height; ++row)
                for (int x = 0; x < c.width; ++x)
                {
                    // Picture row 0 is the top; buffer row 0 the bottom.
                    const uint32_t pixel = buffer[size_t(c.height - 1 - row) * padded + x];
                    ASSERT_EQ(Convert(planes.Y(x, row, bottomUp), planes.U(x, row, bottomUp),
                                      planes.V(x, row, bottomUp)),
                              PixelRGB(pixel))
                        << x << "," << row;
                }
            // The spare column and row are the upload's business and still opaque black.
            for (int row = 0; row < texture->GetPaddedHeight(); ++row)
                for (int x = c.width; x < padded; ++x)
                    EXPECT_EQ(255u, buffer[size_t(row) * padded + x]);
            for (int x = 0; x < padded && texture->GetPaddedHeight() > c.height; ++x)
                EXPECT_EQ(255u, buffer[size_t(c.height) * padded + x]);
        }
    }
}

TEST(VideoTexture, UploadRepeatsTheLastColumnAndRowIntoTheSpareOnes)
{
    MovieDeviceScope device(0);
    MovieObjectScope objects;
    MovieTexture* texture = objects.Make<MovieTexture>();
    texture->InitVideoMemory(3, 3);
    ASSERT_EQ(4, texture->GetPaddedWidth());
    ASSERT_EQ(4, texture->GetPaddedHeight());
    const Planes planes(3, 3);
    texture->YuvToRgb(planes.Frame(false));
    texture->UploadTextureData();

    ASSERT_EQ(1u, device.device().subUploads.size());
    const SubUpload& upload = device.device().subUploads[0];
    EXPECT_EQ(texture->GetTextureID(), upload.texture);
    EXPECT_EQ(4, upload.width);
    EXPECT_EQ(4, upload.height);
    EXPECT_EQ(uint32_t(kTexFormatARGB32), upload.format);
    ASSERT_EQ(16u, upload.pixels.size());
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(upload.pixels[row * 4 + 2], upload.pixels[row * 4 + 3]) << row;
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(upload.pixels[2 * 4 + x], upload.pixels[3 * 4 + x]) << x;
    EXPECT_NE(upload.pixels[0], upload.pixels[2 * 4]) << "rows differ, so the row copy is seen";

    // Without spare texels nothing is copied: the last column keeps its own value.
    MovieDeviceScope exact(2);
    MovieTexture* tight = objects.Make<MovieTexture>();
    tight->InitVideoMemory(3, 3);
    tight->YuvToRgb(planes.Frame(false));
    const std::vector<uint32_t> before(tight->GetImageBuffer(), tight->GetImageBuffer() + 9);
    tight->UploadTextureData();
    ASSERT_EQ(1u, exact.device().subUploads.size());
    EXPECT_EQ(before, exact.device().subUploads[0].pixels);
}

TEST(VideoTexture, OverflowingBufferSizeLeavesNoBuffer)
{
    MovieDeviceScope device(2);
    MovieObjectScope objects;
    MovieTexture* texture = objects.Make<MovieTexture>();
    LogCapture log;
    texture->InitVideoMemory(70000, 70000);
    EXPECT_EQ(1, log.Count("integer overflow in multiplication"));
    EXPECT_EQ(nullptr, texture->GetImageBuffer());
    EXPECT_TRUE(device.device().uploads.empty());
    // Conversions and uploads without a buffer do nothing.
    const Planes planes(2, 2);
    texture->YuvToRgb(planes.Frame(false));
    texture->UploadTextureData();
    EXPECT_TRUE(device.device().subUploads.empty());
    ImageReference image(2, 2, kTexFormatARGB32);
    EXPECT_FALSE(texture->ExtractImage(&image));
}

TEST(VideoTexture, ExtractImageCopiesThePicture)
{
    MovieDeviceScope device(0);
    MovieObjectScope objects;
    MovieTexture* texture = objects.Make<MovieTexture>();
    texture->InitVideoMemory(5, 3);
    const Planes planes(5, 3);
    texture->YuvToRgb(planes.Frame(false));
    std::vector<uint32_t> pixels(15, 0);
    ImageReference image(5, 3, 20, kTexFormatARGB32, pixels.data());
    ASSERT_TRUE(texture->ExtractImage(&image));
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(texture->GetImageBuffer()[row * texture->GetPaddedWidth() + x], pixels[row * 5 + x]);
}

TEST(VideoTexture, OnlyReadableIsAccepted)
{
    MovieObjectScope objects;
    MovieTexture* texture = objects.Make<MovieTexture>();
    texture->SetReadable(false);
    EXPECT_TRUE(texture->IsReadable());
}

TEST(VideoTexture, UpdateClearsTheUpdatedFlagOfPausedTextures)
{
    MovieDeviceScope device;
    MovieObjectScope objects;
    MovieTexture* texture = objects.Make<MovieTexture>();
    texture->InitVideoMemory(4, 4);
    ASSERT_TRUE(texture->DidUpdateThisFrame());
    ASSERT_FALSE(texture->IsPlaying());
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame());
    EXPECT_TRUE(device.device().subUploads.empty());
}
