// The writer's image decoders and texture building: PNG, TGA and BMP files written byte by byte by a
// reference script decoded to exactly its pixels (JPEG within its loss), 16-bit heightmaps from PNG and
// RAW to exactly their samples, damaged and hostile files refused with a reason (and, shaken at random,
// never a crash), and textures made with their mip chains and block compression.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Images/ImageDecompression.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tools/SerializedFileWriter/Images/ImageFiles.h"
#include "Tools/SerializedFileWriter/Images/TextureImages.h"

namespace
{
class TextureClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static const EngineModule* const kModules[] = {&kTexturesModule};
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelClassesOnly);
    }
    void TearDown() override { StopObjectModel(); }
};
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new TextureClassesEnvironment);

struct Fixtures
{
    PythonScriptRun run;
    // By (x, y) with y 0 the file's top row.
    std::map<std::pair<int, int>, std::vector<int>> pixels;
    std::map<std::pair<int, int>, int> heights;

    Fixtures()
    {
        EXPECT_TRUE(run.Run(NERIN_IMAGE_FIXTURES, run.Argument("")));
        std::istringstream lines(run.OutputText());
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            if (line[0] == 'h')
            {
                std::string h;
                int x, y, v;
                words >> h >> x >> y >> v;
                heights[{x, y}] = v;
            }
            else
            {
                int x, y, r, g, b, a;
                words >> x >> y >> r >> g >> b >> a;
                pixels[{x, y}] = {r, g, b, a};
            }
        }
    }
    std::vector<uint8_t> Bytes(const std::string& name) const { return run.ReadBytes(name); }
};

// A texture object of the registry's class, destroyed at the end of the test.
template<class T>
struct Made
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault));
    Made() { object->Reset(); }
    ~Made() { DestroySingleObject(object); }
};
} // namespace

TEST(ImageFiles, DecodesPngTgaAndBmpToTheFilesPixelsBottomRowFirst)
{
    Fixtures fixtures;
    for (const char* name : {"rgba.png", "rgba.tga", "rgb.bmp"})
    {
        DecodedImage image;
        std::string reason;
        ASSERT_TRUE(DecodeImageFile(fixtures.run.Path(name), image, reason)) << name << ": " << reason;
        ASSERT_EQ(5, image.width) << name;
        ASSERT_EQ(3, image.height) << name;
        const bool alpha = std::string(name) != "rgb.bmp";
        EXPECT_EQ(alpha, image.hasAlpha) << name;
        for (const auto& [at, expected] : fixtures.pixels)
        {
            const uint8_t* pixel = image.Pixel(at.first, image.height - 1 - at.second);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(expected[size_t(c)], pixel[c]) << name << " at " << at.first << "," << at.second << " channel " << c;
            EXPECT_EQ(alpha ? expected[3] : 255, pixel[3]) << name << " at " << at.first << "," << at.second;
        }
    }
}

TEST(ImageFiles, DecodesJpegThroughThePlayersDecoderWithinItsLoss)
{
    Fixtures fixtures;
    // A flat colour survives JPEG almost exactly.
    const std::string jpeg = fixtures.run.Path("flat.jpg");
    ASSERT_EQ(0, std::system(("convert -size 16x8 xc:'rgb(200,60,30)' -quality 95 " + ShellQuote(jpeg) + " 2>/dev/null").c_str()));
    DecodedImage image;
    std::string reason;
    ASSERT_TRUE(DecodeImageFile(jpeg, image, reason)) << reason;
    EXPECT_EQ(16, image.width);
    EXPECT_EQ(8, image.height);
    EXPECT_FALSE(image.hasAlpha);
    EXPECT_NEAR(200, image.Pixel(3, 4)[0], 3);
    EXPECT_NEAR(60, image.Pixel(3, 4)[1], 3);
    EXPECT_NEAR(30, image.Pixel(3, 4)[2], 3);
    EXPECT_EQ(255, image.Pixel(3, 4)[3]);
}

TEST(ImageFiles, DecodesHeightmapsToTheirSixteenBitSamples)
{
    Fixtures fixtures;
    HeightImage png16, png8, raw;
    std::string reason;
    std::vector<uint8_t> bytes = fixtures.Bytes("gray16.png");
    ASSERT_TRUE(DecodeHeightPng(bytes.data(), bytes.size(), png16, reason)) << reason;
    bytes = fixtures.Bytes("gray8.png");
    ASSERT_TRUE(DecodeHeightPng(bytes.data(), bytes.size(), png8, reason)) << reason;
    bytes = fixtures.Bytes("height.raw");
    ASSERT_TRUE(DecodeHeightRaw(bytes.data(), bytes.size(), 4, 3, false, raw, reason)) << reason;
    for (const HeightImage* image : {&png16, &png8, &raw})
    {
        ASSERT_EQ(4, image->width);
        ASSERT_EQ(3, image->height);
    }
    for (const auto& [at, value] : fixtures.heights)
    {
        const size_t sample = size_t(2 - at.second) * 4 + size_t(at.first);
        EXPECT_EQ(value, png16.samples[sample]) << at.first << "," << at.second;
        EXPECT_EQ(value, raw.samples[sample]) << at.first << "," << at.second;
        EXPECT_EQ((value >> 8) * 257, png8.samples[sample]) << at.first << "," << at.second;
    }
    // The same samples big-endian.
    std::vector<uint8_t> swapped = fixtures.Bytes("height.raw");
    for (size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    HeightImage big;
    ASSERT_TRUE(DecodeHeightRaw(swapped.data(), swapped.size(), 4, 3, true, big, reason)) << reason;
    EXPECT_EQ(raw.samples, big.samples);
}

TEST(ImageFiles, RefusesDamagedAndHostileFilesWithTheReason)
{
    Fixtures fixtures;
    const std::vector<uint8_t> png = fixtures.Bytes("rgba.png"), tga = fixtures.Bytes("rgba.tga"), bmp = fixtures.Bytes("rgb.bmp");
    std::vector<uint8_t> garbled = png;
    for (size_t i = 41; i < garbled.size() - 12; ++i)
        garbled[i] ^= 0x5A;
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* name;
        const char* reason;
    } cases[] = {
        {"empty", {}, "a.png", "it is not a PNG, JPEG, TGA or BMP image"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "a.png", "it is not a PNG, JPEG, TGA or BMP image"},
        {"truncated PNG", std::vector<uint8_t>(png.begin(), png.begin() + 60), "a.png", "the PNG image is damaged or truncated"},
        {"garbled PNG data", garbled, "a.png", "the PNG image is damaged or truncated"},
        {"PNG header alone", std::vector<uint8_t>(png.begin(), png.begin() + 12), "a.png", "the PNG image is damaged or truncated"},
        {"huge PNG", fixtures.Bytes("huge.png"), "a.png", "the PNG image is 20000 x 20000 pixels; textures are 1 to 8192 pixels a side"},
        {"truncated TGA", std::vector<uint8_t>(tga.begin(), tga.begin() + 30), "a.tga", "the TGA image is damaged or truncated"},
        {"truncated BMP", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 40), "a.bmp", "the BMP image is damaged or truncated"},
        {"JPEG start alone", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, "a.jpg", "the JPEG image is damaged or truncated"},
    };
    for (const auto& c : cases)
    {
        DecodedImage image;
        std::string reason;
        EXPECT_FALSE(DecodeImage(c.bytes.data(), c.bytes.size(), c.name, image, reason)) << c.what;
        EXPECT_EQ(0u, reason.find(c.reason)) << c.what << ": " << reason;
        EXPECT_TRUE(image.rgba.empty()) << c.what;
    }
    HeightImage heights;
    std::string reason;
    const std::vector<uint8_t> raw = fixtures.Bytes("height.raw");
    EXPECT_FALSE(DecodeHeightRaw(raw.data(), raw.size() - 1, 4, 3, false, heights, reason));
    EXPECT_EQ("the RAW heightmap holds 23 bytes; 4 x 3 16-bit samples take 24", reason);
    const std::vector<uint8_t> gray = fixtures.Bytes("gray16.png");
    EXPECT_FALSE(DecodeHeightPng(gray.data(), gray.size() - 20, heights, reason));
    EXPECT_EQ(0u, reason.find("the PNG image is damaged or truncated")) << reason;
    const std::string missing = fixtures.run.Path("missing.png");
    DecodedImage image;
    EXPECT_FALSE(DecodeImageFile(missing, image, reason));
    EXPECT_EQ(missing + " cannot be read", reason);
}

// Every file shaken at random: bytes flipped, runs dropped, cut short. Each must decode or be refused,
// never crash, read out of bounds or allocate without end (the sanitizers watch).
TEST(ImageFiles, ShakenFilesDecodeOrAreRefusedNeverCrash)
{
    Fixtures fixtures;
    const std::string jpeg = fixtures.run.Path("noise.jpg");
    ASSERT_EQ(0, std::system(("convert -size 24x16 plasma:fractal -seed 3 -quality 80 " + ShellQuote(jpeg) + " 2>/dev/null").c_str()));
    std::mt19937 random(142);
    for (const char* name : {"rgba.png", "rgba.tga", "rgb.bmp", "noise.jpg", "gray16.png"})
    {
        const std::vector<uint8_t> original = fixtures.Bytes(name);
        ASSERT_FALSE(original.empty()) << name;
        for (int round = 0; round < 300; ++round)
        {
            std::vector<uint8_t> bytes = original;
            const int kind = round % 3;
            if (kind == 0)
                for (int flips = 1 + int(random() % 4); flips > 0; --flips)
                    bytes[random() % bytes.size()] = uint8_t(random());
            else if (kind == 1 && bytes.size() > 8)
            {
                const size_t at = 8 + random() % (bytes.size() - 8);
                bytes.erase(bytes.begin() + long(at), bytes.begin() + long(std::min(bytes.size(), at + 1 + random() % 16)));
            }
            else
                bytes.resize(random() % bytes.size());
            DecodedImage image;
            HeightImage heights;
            std::string reason;
            if (DecodeImage(bytes.data(), bytes.size(), name, image, reason))
                EXPECT_EQ(size_t(image.width) * size_t(image.height) * 4, image.rgba.size()) << name;
            else
                EXPECT_FALSE(reason.empty()) << name;
            if (DecodeHeightPng(bytes.data(), bytes.size(), heights, reason))
                EXPECT_EQ(size_t(heights.width) * size_t(heights.height), heights.samples.size()) << name;
        }
    }
}

// Level 1 of a 4 x 2 image is the average of each 2 x 2 block; the chain runs down to 1 x 1, each level at
// the offset the player reads it from; DXT1 and DXT5 blocks decode back to the flat colours they hold.
TEST(TextureImages, MakesMipChainsAndCompressesEveryLevel)
{
    DecodedImage image;
    image.width = 4;
    image.height = 2;
    const uint8_t values[8][4] = {{0, 0, 0, 255},   {100, 40, 8, 255}, {200, 200, 200, 255}, {40, 80, 120, 255},
                                  {20, 60, 4, 255}, {60, 20, 0, 255},  {0, 0, 0, 255},       {20, 40, 60, 255}};
    for (const auto& v : values)
        image.rgba.insert(image.rgba.end(), v, v + 4);
    ImageTextureSettings settings;
    settings.format = ImageTextureFormat::RGBA32;
    settings.filterMode = 2;
    settings.aniso = 4;
    settings.wrapMode = 1;
    Made<Texture2D> rgba;
    std::string error;
    ASSERT_TRUE(FillTextureFromImage(*rgba.object, image, settings, error)) << error;
    EXPECT_EQ(kTexFormatRGBA32, rgba.object->GetTextureFormat());
    ASSERT_EQ(3, rgba.object->CountDataMipmaps());
    EXPECT_EQ(2, rgba.object->GetSettings().m_FilterMode);
    EXPECT_EQ(4, rgba.object->GetSettings().m_Aniso);
    EXPECT_EQ(1, rgba.object->GetSettings().m_WrapMode);
    const uint8_t* level1 = rgba.object->GetRawImageData() + 4 * 2 * 4;
    // Blocks (0,1,4,5) and (2,3,6,7).
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR((values[0][c] + values[1][c] + values[4][c] + values[5][c]) / 4.0, level1[c], 1.0) << c;
        EXPECT_NEAR((values[2][c] + values[3][c] + values[6][c] + values[7][c]) / 4.0, level1[4 + c], 1.0) << c;
    }

    DecodedImage flat;
    flat.width = flat.height = 8;
    for (int i = 0; i < 64; ++i)
        flat.rgba.insert(flat.rgba.end(), {255, 0, 255, uint8_t(i < 32 ? 255 : 0)});
    flat.hasAlpha = true;
    for (const ImageTextureFormat format : {ImageTextureFormat::Compressed, ImageTextureFormat::DXT1})
    {
        Made<Texture2D> texture;
        settings = ImageTextureSettings();
        settings.format = format;
        ASSERT_TRUE(FillTextureFromImage(*texture.object, flat, settings, error)) << error;
        const bool dxt5 = format == ImageTextureFormat::Compressed;
        EXPECT_EQ(dxt5 ? kTexFormatDXT5 : kTexFormatDXT1, texture.object->GetTextureFormat());
        ASSERT_EQ(4, texture.object->CountDataMipmaps());
        uint32_t block[16];
        const uint32_t* data = reinterpret_cast<const uint32_t*>(texture.object->GetRawImageData());
        if (dxt5)
            DecompressDXT5(1, 1, 4, data, block);
        else
            DecompressDXT1(1, 1, 4, data, block);
        const uint8_t* texel = reinterpret_cast<const uint8_t*>(block);
        EXPECT_EQ(255, texel[0]);
        EXPECT_EQ(0, texel[1]);
        EXPECT_EQ(255, texel[2]);
        EXPECT_EQ(255, texel[3]);
        // The last level (1 x 1) follows the others: 4 + 1 + 1 + 1 blocks.
        const int blockBytes = dxt5 ? 16 : 8;
        const uint32_t* last = reinterpret_cast<const uint32_t*>(texture.object->GetRawImageData() + 6 * blockBytes);
        if (dxt5)
            DecompressDXT5(1, 1, 4, last, block);
        else
            DecompressDXT1(1, 1, 4, last, block);
        EXPECT_EQ(255, texel[0]);
        EXPECT_EQ(255, texel[2]);
    }
}

TEST(TextureImages, StoresNormalMapsAsThePlayerReadsThem)
{
    DecodedImage normal;
    normal.width = normal.height = 4;
    for (int i = 0; i < 16; ++i)
        normal.rgba.insert(normal.rgba.end(), {200, 60, 250, 255});
    ImageTextureSettings settings;
    settings.normalMap = true;
    settings.mipMaps = false;
    Made<Texture2D> compressed, plain;
    std::string error;
    ASSERT_TRUE(FillTextureFromImage(*compressed.object, normal, settings, error)) << error;
    EXPECT_EQ(kTexFormatDXT5, compressed.object->GetTextureFormat());
    EXPECT_EQ(kTexUsageNormalmapDXT5nm, compressed.object->GetUsageMode());
    uint32_t block[16];
    DecompressDXT5(1, 1, 4, reinterpret_cast<const uint32_t*>(compressed.object->GetRawImageData()), block);
    const uint8_t* texel = reinterpret_cast<const uint8_t*>(block);
    EXPECT_NEAR(60, texel[1], 2);   // y in green
    EXPECT_NEAR(200, texel[3], 2);  // x in alpha
    settings.format = ImageTextureFormat::RGBA32;
    ASSERT_TRUE(FillTextureFromImage(*plain.object, normal, settings, error)) << error;
    EXPECT_EQ(kTexUsageNormalmapPlain, plain.object->GetUsageMode());
    EXPECT_EQ(200, plain.object->GetRawImageData()[0]);
    EXPECT_EQ(60, plain.object->GetRawImageData()[1]);
}

TEST(TextureImages, CubeMapsTakeSixSquareFacesOfOneSize)
{
    DecodedImage faces[6];
    for (int f = 0; f < 6; ++f)
    {
        faces[f].width = faces[f].height = 4;
        for (int i = 0; i < 16; ++i)
            // The top row (the last, bottom first) of each face is white.
            faces[f].rgba.insert(faces[f].rgba.end(), {uint8_t(i >= 12 ? 255 : f * 40), uint8_t(i >= 12 ? 255 : 0), uint8_t(i >= 12 ? 255 : 0), 255});
    }
    ImageTextureSettings settings;
    settings.format = ImageTextureFormat::RGBA32;
    Made<Cubemap> cubemap;
    std::string error;
    ASSERT_TRUE(FillCubemapFromImages(*cubemap.object, faces, settings, error)) << error;
    ASSERT_EQ(3, cubemap.object->CountDataMipmaps());
    // Face f starts at f times the size of a face's chain (16 + 4 + 1 texels); its first row is its top.
    for (int f = 0; f < 6; ++f)
    {
        const uint8_t* face = cubemap.object->GetRawImageData() + f * 21 * 4;
        EXPECT_EQ(255, face[1]) << f;
        EXPECT_EQ(f * 40, face[12 * 4]) << f;
    }
    faces[3].width = 8;
    faces[3].rgba.resize(8 * 4 * 4);
    Made<Cubemap> uneven;
    EXPECT_FALSE(FillCubemapFromImages(*uneven.object, faces, settings, error));
    EXPECT_EQ("the face -y is 8 x 4; a cube map's faces are square, a power of two a side", error);
}

TEST(TextureImages, VolumesTakePowerOfTwoSlicesOfOneSize)
{
    std::vector<DecodedImage> slices(4);
    for (size_t z = 0; z < slices.size(); ++z)
    {
        slices[z].width = 2;
        slices[z].height = 2;
        for (int i = 0; i < 4; ++i)
            slices[z].rgba.insert(slices[z].rgba.end(), {uint8_t(z * 60), uint8_t(i * 60), 7, uint8_t(100 + z)});
    }
    ImageTextureSettings settings;
    settings.format = ImageTextureFormat::RGBA32;
    settings.mipMaps = false;
    Made<Texture3D> volume;
    std::string error;
    ASSERT_TRUE(FillTexture3DFromImages(*volume.object, slices, settings, error)) << error;
    EXPECT_EQ(4, volume.object->GetDepth());
    const uint8_t* texel = volume.object->GetImageData() + (2 * 4 + 3) * 4;  // slice 2, pixel 3
    EXPECT_EQ(120, texel[0]);
    EXPECT_EQ(180, texel[1]);
    EXPECT_EQ(102, texel[3]);
    slices.pop_back();
    Made<Texture3D> three;
    EXPECT_FALSE(FillTexture3DFromImages(*three.object, slices, settings, error));
    EXPECT_EQ("a 3D texture is 2 x 2 x 3; its sides are powers of two up to 1024", error);
}
