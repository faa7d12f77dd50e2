// Texture uploads on llvmpipe, read back with glGetTexImage against bytes written out by hand: every
// uncompressed format, DXT compressed and decompressed, mip chains with the level skip and the fit
// rule, cube and volume textures, rectangles, and pixel read-back into images.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Images/Image.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class TextureUploadTest : public GLDeviceTest
{
protected:
    void TearDown() override
    {
        for (TextureID id : m_Textures)
            device->DeleteTexture(id);
        GLDeviceTest::TearDown();
    }
    TextureID NewTexture()
    {
        m_Textures.push_back(device->CreateTextureID());
        return m_Textures.back();
    }
    void Upload(TextureID id, const uint8_t* data, int size, int width, int height, TextureFormat format, int mips = 1, int limit = 0,
                uint32_t flags = 0, TextureColorSpace colorSpace = kTexColorSpaceLinear, TextureUsageMode usage = kTexUsageNone)
    {
        UploadTexture2DGL(id, kTexDim2D, data, size, width, height, format, mips, flags, limit, usage, colorSpace);
    }
    std::vector<uint8_t> Read(TextureID id, int level, int width, int height)
    {
        return gltest::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, TextureIdMapGL_Query(id), level, width, height);
    }
    int Level(TextureID id, int level, GLenum parameter)
    {
        glBindTexture(GL_TEXTURE_2D, TextureIdMapGL_Query(id));
        device->GetState().textures[0].texID = -1;
        return gltest::LevelParameter(GL_TEXTURE_2D, level, parameter);
    }
    std::vector<TextureID> m_Textures;
};

// One DXT1 block of solid red (colour 0 = 0xF800, every index 0), and the DXT5 block with opaque alpha.
const uint8_t kRedDXT1[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
const uint8_t kRedDXT5[16] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
}

TEST_F(TextureUploadTest, UncompressedFormatsArriveAsTheirBytesSay)
{
    const struct { TextureFormat format; uint8_t data[8]; int size; uint8_t expected[8]; } cases[] = {
        {kTexFormatAlpha8, {0x80, 0xFF}, 2, {0, 0, 0, 128, 0, 0, 0, 255}},
        {kTexFormatARGB4444, {0x0F, 0xF0, 0xF0, 0x0F}, 4, {0, 0, 255, 255, 255, 255, 0, 0}},
        {kTexFormatRGB24, {255, 0, 0, 0, 255, 0}, 6, {255, 0, 0, 255, 0, 255, 0, 255}},
        {kTexFormatRGBA32, {1, 2, 3, 4, 5, 6, 7, 8}, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {kTexFormatARGB32, {4, 1, 2, 3, 8, 5, 6, 7}, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {kTexFormatRGB565, {0x00, 0xF8, 0x1F, 0x00}, 4, {255, 0, 0, 255, 0, 0, 255, 255}},
        {kTexFormatBGR24, {0, 0, 255, 0, 255, 0}, 6, {255, 0, 0, 255, 0, 255, 0, 255}},
        {kTexFormatAlphaLum16, {0x00, 0x80, 0xFF, 0xFF}, 4, {0, 0, 0, 128, 0, 0, 0, 255}},
        {kTexFormatRGBA4444, {0x0F, 0xF0, 0xF0, 0x0F}, 4, {255, 0, 0, 255, 0, 255, 255, 0}},
    };
    gGraphicsCaps.gl.hasPackedPixelFormats = true;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.format));
        const TextureID id = NewTexture();
        Upload(id, c.data, c.size, 2, 1, c.format);
        const std::vector<uint8_t> pixels = Read(id, 0, 2, 1);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(pixels[size_t(i)], c.expected[i], 1) << "byte " << i;
    }
}

TEST_F(TextureUploadTest, SettingsMadeBeforeTheFirstUploadAreKept)
{
    const TextureID id = NewTexture();
    ASSERT_EQ(TextureIdMapGL_Query(id), 0u);
    device->SetTextureParams(id, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
    const GLuint name = TextureIdMapGL_Query(id);
    ASSERT_NE(name, 0u);
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    Upload(id, texels, 16, 2, 2, kTexFormatRGBA32);
    EXPECT_EQ(TextureIdMapGL_Query(id), name);
    glBindTexture(GL_TEXTURE_2D, name);
    device->GetState().textures[0].texID = -1;
    const struct { GLenum parameter; GLint expected; } cases[] = {
        {GL_TEXTURE_MIN_FILTER, GL_NEAREST}, {GL_TEXTURE_MAG_FILTER, GL_NEAREST},
        {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE}, {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
    };
    for (const auto& c : cases)
    {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, c.parameter, &value);
        EXPECT_EQ(value, c.expected) << std::hex << c.parameter;
    }
    EXPECT_EQ(Read(id, 0, 2, 2), std::vector<uint8_t>(texels, texels + 16));
}

TEST_F(TextureUploadTest, WithoutPackedFormatsTheFallbackIsUploaded)
{
    gGraphicsCaps.gl.hasPackedPixelFormats = false;
    const TextureID id = NewTexture();
    const uint8_t rgb565[4] = {0x00, 0xF8, 0x1F, 0x00};
    Upload(id, rgb565, 4, 2, 1, kTexFormatRGB565);
    const std::vector<uint8_t> pixels = Read(id, 0, 2, 1);
    // Converted to RGBA 32 bit by the blitter (five-bit channels widen to 248).
    const uint8_t expected[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(pixels[size_t(i)], expected[i], 8) << i;
    EXPECT_EQ(Level(id, 0, GL_TEXTURE_INTERNAL_FORMAT), GLint(GL_RGBA));
}

TEST_F(TextureUploadTest, MipChainIsUploadedLevelByLevelAndCounted)
{
    std::vector<uint8_t> data;
    const uint8_t colors[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int level = 0, size = 4; level < 3; ++level, size /= 2)
        for (int p = 0; p < size * size; ++p)
            data.insert(data.end(), colors[level], colors[level] + 4);
    ASSERT_EQ(data.size(), 84u);
    const TextureID id = NewTexture();
    const size_t before = MemoryManager::m_RegisteredGfxDriverMemory;
    Upload(id, data.data(), int(data.size()), 4, 4, kTexFormatRGBA32, 3);
    EXPECT_EQ(MemoryManager::m_RegisteredGfxDriverMemory - before, 84u);
    for (int level = 0, size = 4; level < 3; ++level, size /= 2)
        EXPECT_EQ(std::memcmp(Read(id, level, size, size).data(), colors[level], 4), 0) << level;
    device->DeleteTexture(id);
    EXPECT_EQ(MemoryManager::m_RegisteredGfxDriverMemory, before);
    m_Textures.clear();
}

TEST_F(TextureUploadTest, ReuploadOfAnotherSizeDefinesTheTextureAfresh)
{
    const TextureID id = NewTexture();
    std::vector<uint8_t> small(4 * 4 * 4, 10), large(8 * 8 * 4, 200);
    Upload(id, small.data(), int(small.size()), 4, 4, kTexFormatRGBA32);
    Upload(id, large.data(), int(large.size()), 8, 8, kTexFormatRGBA32);
    EXPECT_EQ(Level(id, 0, GL_TEXTURE_WIDTH), 8);
    EXPECT_EQ(Read(id, 0, 8, 8)[8 * 8 * 4 - 1], 200);
    // Same size again: the content is replaced in place.
    std::vector<uint8_t> again(8 * 8 * 4, 77);
    Upload(id, again.data(), int(again.size()), 8, 8, kTexFormatRGBA32);
    EXPECT_EQ(Read(id, 0, 8, 8)[0], 77);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureUploadTest, DXTIsUploadedCompressedOrDecompressed)
{
    const struct { const char* what; bool s3tc; TextureFormat format; const uint8_t* block; int size; TextureColorSpace space; GLint internal; } cases[] = {
        {"DXT1 compressed", true, kTexFormatDXT1, kRedDXT1, 8, kTexColorSpaceLinear, GL_COMPRESSED_RGB_S3TC_DXT1_EXT},
        {"DXT5 compressed", true, kTexFormatDXT5, kRedDXT5, 16, kTexColorSpaceLinear, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
        {"DXT1 without S3TC", false, kTexFormatDXT1, kRedDXT1, 8, kTexColorSpaceLinear, GL_RGBA},
        {"DXT5 in colour space 2", true, kTexFormatDXT5, kRedDXT5, 16, kTexColorSpaceSRGBXenon, GL_SRGB8_ALPHA8_EXT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        gGraphicsCaps.hasS3TCCompression = c.s3tc;
        const TextureID id = NewTexture();
        Upload(id, c.block, c.size, 4, 4, c.format, 1, 0, 0, c.space);
        EXPECT_EQ(Level(id, 0, GL_TEXTURE_INTERNAL_FORMAT), c.internal);
        EXPECT_EQ(Level(id, 0, GL_TEXTURE_COMPRESSED) != 0, c.internal != GL_RGBA && c.internal != GL_SRGB8_ALPHA8_EXT);
        const std::vector<uint8_t> pixels = Read(id, 0, 4, 4);
        EXPECT_EQ(pixels[0], 255);
        EXPECT_EQ(pixels[1], 0);
        EXPECT_EQ(pixels[63], 255);
    }
}

TEST_F(TextureUploadTest, CompressedUpdateDefinesItsSmallLevelsAgain)
{
    // 8x8 DXT1 with four levels: blocks of 4, 1, 1 and 1; the 2x2 and 1x1 levels take image calls.
    std::vector<uint8_t> chain;
    for (int block = 0; block < 7; ++block)
        chain.insert(chain.end(), kRedDXT1, kRedDXT1 + 8);
    gGraphicsCaps.hasS3TCCompression = true;
    const TextureID id = NewTexture();
    Upload(id, chain.data(), int(chain.size()), 8, 8, kTexFormatDXT1, 4);
    Upload(id, chain.data(), int(chain.size()), 8, 8, kTexFormatDXT1, 4);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(Level(id, 3, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(Read(id, 2, 2, 2)[0], 255);
}

TEST_F(TextureUploadTest, MasterTextureLimitSkipsTopLevels)
{
    const struct { int size; int mips; TextureFormat format; int limit; int top; int levels; } cases[] = {
        {1024, 11, kTexFormatRGBA32, 1, 512, 10},
        {8, 4, kTexFormatDXT1, 2, 4, 3},
        {64, 7, kTexFormatRGBA32, 0, 64, 7},
        {16, 1, kTexFormatRGBA32, 3, 16, 1},
    };
    gGraphicsCaps.maxTextureSize = 4096;
    gGraphicsCaps.videoMemoryMB = 512.0f;
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> pixels(size_t(c.size) * c.size * 8); // every level of the chain fits
        const uint8_t* data = pixels.data();
        const uint8_t* start = data;
        int width = c.size, height = c.size;
        MipLevelSelection levels;
        const bool compressed = c.format == kTexFormatDXT1;
        EXPECT_FALSE(SkipLevelsForMasterTextureLimit(c.limit, c.format, c.format, c.mips, compressed, data, width, height, levels));
        EXPECT_EQ(levels.uploadWidth, c.top) << c.size;
        EXPECT_EQ(levels.lastLevel - levels.firstLevel + 1, c.levels) << c.size;
        EXPECT_EQ(data - start, c.size == 1024 ? 1024 * 1024 * 4 : c.size == 8 ? 32 : 0);
    }
}

TEST_F(TextureUploadTest, TextureTooLargeForTheLimitsIsReducedOnce)
{
    gGraphicsCaps.maxTextureSize = 4096;
    gGraphicsCaps.videoMemoryMB = 512.0f;
    LogCapture log(LogCapture::kConsoleLines);
    const uint8_t* data = nullptr;
    int width = 8192, height = 8192;
    MipLevelSelection levels;
    EXPECT_TRUE(SkipLevelsForMasterTextureLimit(0, kTexFormatRGBA32, kTexFormatRGBA32, 1, false, data, width, height, levels));
    EXPECT_EQ(levels.uploadWidth, 4096);
    EXPECT_EQ(levels.uploadHeight, 4096);
    EXPECT_EQ(width, 8192);
    int reductions = 0;
    for (const std::string& line : log.Messages())
        reductions += line.rfind("Texture2D 8192x8192 won't fit, reducing size (needed mem=262144 used mem=", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reductions, 1);
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST_F(TextureUploadTest, OversizedLevelIsScaledDownOnUpload)
{
    gGraphicsCaps.maxTextureSize = 16;
    const TextureID id = NewTexture();
    std::vector<uint8_t> data(32 * 32 * 4);
    for (size_t i = 0; i < data.size(); i += 4)
    {
        data[i] = 255;
        data[i + 3] = 255;
    }
    Upload(id, data.data(), int(data.size()), 32, 32, kTexFormatRGBA32);
    EXPECT_EQ(Level(id, 0, GL_TEXTURE_WIDTH), 16);
    const std::vector<uint8_t> pixels = Read(id, 0, 16, 16);
    EXPECT_EQ(pixels[(16 * 16 - 1) * 4], 255);
    EXPECT_EQ(pixels[(16 * 16 - 1) * 4 + 1], 0);
}

TEST_F(TextureUploadTest, RGBMLightmapIsDecodedOnlyWithoutShaderDecoding)
{
    const uint8_t rgbm[4] = {128, 128, 128, 128};
    gGraphicsCaps.maxTexUnits = 4;
    gGraphicsCaps.hasRGBMLightmapDecode = true;
    const TextureID kept = NewTexture();
    Upload(kept, rgbm, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, kTexColorSpaceLinear, kTexUsageLightmapRGBM);
    EXPECT_EQ(std::memcmp(Read(kept, 0, 1, 1).data(), rgbm, 4), 0);
    gGraphicsCaps.maxTexUnits = 2;
    const TextureID decoded = NewTexture();
    Upload(decoded, rgbm, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, kTexColorSpaceLinear, kTexUsageLightmapRGBM);
    EXPECT_NE(std::memcmp(Read(decoded, 0, 1, 1).data(), rgbm, 4), 0);
}

TEST_F(TextureUploadTest, CubeFacesAndVolumeSlicesKeepTheirOrder)
{
    uint8_t faces[6][4];
    for (int f = 0; f < 6; ++f)
        for (int c = 0; c < 4; ++c)
            faces[f][c] = uint8_t(f * 40 + c);
    const TextureID cube = NewTexture();
    UploadTextureCubeGL(cube, &faces[0][0], 24, 4, 1, kTexFormatRGBA32, 1, kTexColorSpaceLinear);
    const GLenum targets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                               GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(std::memcmp(gltest::ReadTexture(targets[f], GL_TEXTURE_CUBE_MAP, TextureIdMapGL_Query(cube), 0, 1, 1).data(), faces[f], 4), 0)
            << f;

    uint8_t voxels[32];
    for (int i = 0; i < 32; ++i)
        voxels[i] = uint8_t(i * 7);
    const TextureID volume = NewTexture();
    UploadTexture3DGL(volume, voxels, 32, 2, 2, 2, kTexFormatRGBA32, 1);
    const std::vector<uint8_t> read = gltest::ReadTexture(GL_TEXTURE_3D, GL_TEXTURE_3D, TextureIdMapGL_Query(volume), 0, 2, 2, 2);
    EXPECT_EQ(std::memcmp(read.data(), voxels, 32), 0);
}

TEST_F(TextureUploadTest, RectangleReplacesPartOfALevel)
{
    const TextureID id = NewTexture();
    std::vector<uint8_t> base(4 * 4 * 4, 0);
    Upload(id, base.data(), int(base.size()), 4, 4, kTexFormatRGBA32);
    const uint8_t patch[4] = {9, 8, 7, 6};
    UploadTextureSubData2DGL(id, patch, 4, 0, 2, 1, 1, 1, kTexFormatRGBA32, kTexColorSpaceLinear);
    const std::vector<uint8_t> pixels = Read(id, 0, 4, 4);
    EXPECT_EQ(std::memcmp(&pixels[(1 * 4 + 2) * 4], patch, 4), 0);
    EXPECT_EQ(pixels[(1 * 4 + 1) * 4], 0);
    // A texture without a GL name is left alone.
    const TextureID unknown = device->CreateTextureID();
    UploadTextureSubData2DGL(unknown, patch, 4, 0, 0, 0, 1, 1, kTexFormatRGBA32, kTexColorSpaceLinear);
    EXPECT_EQ(TextureIdMapGL_Query(unknown), 0u);
}

TEST_F(TextureUploadTest, ReadbackFillsSupportedImagesAtTheirOffset)
{
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    const float green[4] = {0, 1, 0, 1};
    gltest::DrawQuad(*device, -1, -1, 0, 1, 0, green);
    Image rgb(8, 4, kTexFormatRGB24);
    std::memset(rgb.GetImageData(), 1, size_t(rgb.GetRowBytes()) * 4);
    ASSERT_TRUE(device->ReadbackImage(rgb, 30, 0, 4, 2, 2, 1));
    const uint8_t* row = rgb.GetRowPtr(1);
    const uint8_t expected[] = {1, 1, 1, 1, 1, 1, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
    EXPECT_EQ(std::memcmp(row, expected, sizeof(expected)), 0);
    EXPECT_EQ(rgb.GetRowPtr(0)[6], 1);

    Image argb(2, 1, kTexFormatARGB32);
    ASSERT_TRUE(device->ReadbackImage(argb, 0, 0, 2, 1, 0, 0));
    const uint8_t expectedARGB[8] = {255, 0, 255, 0, 255, 0, 255, 0};
    EXPECT_EQ(std::memcmp(argb.GetImageData(), expectedARGB, 8), 0);

    Image rgba(2, 2, kTexFormatRGBA32);
    EXPECT_FALSE(device->ReadbackImage(rgba, 0, 0, 2, 2, 0, 0));
    Image tooSmall(2, 2, kTexFormatRGB24);
    EXPECT_FALSE(device->ReadbackImage(tooSmall, 0, 0, 4, 4, 0, 0));
}

TEST_F(TextureUploadTest, BadRequestsAreReportedWithoutReadingPastTheData)
{
    LogCapture log(LogCapture::kConsoleLines);
    const uint8_t pixels[16] = {};
    UploadTexture2DGL(NewTexture(), kTexDimCUBE, pixels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, kTexUsageNone, kTexColorSpaceLinear);
    EXPECT_TRUE(log.Contains("Incorrect texture dimension!"));
    // Claims three levels of a 2x2 texture but holds only the first.
    const TextureID id = NewTexture();
    Upload(id, pixels, 16, 2, 2, kTexFormatRGBA32, 3);
    EXPECT_TRUE(log.Contains("pixel data is smaller"));
    EXPECT_EQ(Level(id, 0, GL_TEXTURE_WIDTH), 2);
    const TextureID unknownFormat = NewTexture();
    Upload(unknownFormat, pixels, 16, 2, 2, TextureFormat(60));
    EXPECT_TRUE(log.Contains("unsupported texture format"));
}
