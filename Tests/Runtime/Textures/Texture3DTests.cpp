// Volume textures: InitTexture's limits and sizes, pixel order and levels, mip rebuilding, uploads on
// devices with and without 3D textures, and the stored layout against bytes from a python script in
// both byte orders, including damaged files that must be refused.

#include <gtest/gtest.h>

#include <cstdio>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Texture3D.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
std::vector<uint8_t> ScriptBytes(const std::string& order, const std::string& variant)
{
    return RunPythonScript(std::string(NERIN_TEXTURE_TEST_SCRIPTS) + "/texture3d_bytes.py", order + " " + variant);
}

void SetUpVolumeDevice(bool has3D)
{
    gGraphicsCaps.has3DTextures = has3D;
}
} // namespace

TEST(Texture3D, InitTextureSizesAndLimits)
{
    struct Case
    {
        int width, height, depth;
        TextureFormat format;
        bool mipMap;
        const char* message; // null: succeeds
        uint32_t dataSize;
        int levels;
    };
    const Case cases[] = {
        {16, 16, 16, kTexFormatARGB32, false, nullptr, 16384, 1},
        {16, 16, 16, kTexFormatARGB32, true, nullptr, 18724, 5},
        {4, 4, 16, kTexFormatAlpha8, false, nullptr, 256, 1},
        {1024, 1, 1, kTexFormatAlpha8, true, nullptr, 2047, 11},
        {0, 4, 4, kTexFormatAlpha8, false, nullptr, 16, 1},
        {12, 4, 4, kTexFormatARGB32, false, "Texture3D has non-power of two size", 0, 0},
        {-4, 4, 4, kTexFormatARGB32, false, "Texture3D has non-power of two size", 0, 0},
        {2048, 4, 4, kTexFormatARGB32, false, "Texture3D has out of range widht / height / depth", 0, 0},
        {4, 4, 2048, kTexFormatARGB32, false, "Texture3D has out of range widht / height / depth", 0, 0},
        {4, 4, 4, kTexFormatDXT1, false, "Invalid texture foramt for Texture3D", 0, 0},
        {4, 4, 4, TextureFormat(13), false, "Invalid texture foramt for Texture3D", 0, 0},
        {4, 4, 4, 0, false, "Invalid texture foramt for Texture3D", 0, 0},
    };
    DeviceScope scope;
    TextureScope objects;
    for (const Case& c : cases)
    {
        Texture3D* texture = objects.Make<Texture3D>();
        // An existing 2×2×2 block stays when the new sizes are refused.
        ASSERT_TRUE(texture->InitTexture(2, 2, 2, kTexFormatRGB24, false));
        const uint8_t* oldData = texture->GetImageData();
        LogCapture log;
        const bool ok = texture->InitTexture(c.width, c.height, c.depth, c.format, c.mipMap);
        EXPECT_EQ(c.message == nullptr, ok) << c.width << "x" << c.height << "x" << c.depth;
        if (ok)
        {
            EXPECT_TRUE(log.Messages().empty());
            EXPECT_EQ(c.dataSize, texture->GetDataSize()) << c.width << "x" << c.height << "x" << c.depth;
            EXPECT_EQ(c.levels, texture->CountMipmaps()) << c.width << "x" << c.height << "x" << c.depth;
            EXPECT_EQ(int(c.dataSize), texture->GetRuntimeMemorySize());
            EXPECT_EQ(0u, uintptr_t(texture->GetImageData()) % 32);
        }
        else
        {
            ASSERT_EQ(1u, log.Messages().size());
            EXPECT_EQ(c.message, log.Messages()[0]);
            EXPECT_EQ(oldData, texture->GetImageData());
            EXPECT_EQ(2, texture->GetDataWidth());
            EXPECT_EQ(kTexFormatRGB24, texture->GetTextureFormat());
            EXPECT_EQ(24u, texture->GetDataSize());
        }
    }
}

TEST(Texture3D, PixelsRunAlongXThenYThenSlices)
{
    DeviceScope scope;
    TextureScope objects;
    Texture3D* texture = objects.Make<Texture3D>();
    ASSERT_TRUE(texture->InitTexture(2, 2, 2, kTexFormatARGB32, true));
    EXPECT_EQ(2, texture->CountMipmaps());
    EXPECT_EQ(size_t(32), texture->GetLevelOffset(1));
    // ARGB32 stores alpha first: pixel i gets A 255, R 10i, G 20i, B 30i.
    for (int i = 0; i < 8; ++i)
    {
        const uint8_t argb[4] = {255, uint8_t(10 * i), uint8_t(20 * i), uint8_t(30 * i)};
        std::memcpy(texture->GetImageData() + 4 * i, argb, 4);
    }
    ColorRGBAf colors[8];
    ASSERT_TRUE(texture->GetPixels(colors, 0));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ColorRGBA32(uint8_t(10 * i), uint8_t(20 * i), uint8_t(30 * i), 255), ColorRGBA32(colors[i])) << i;

    // The single pixel of level 1 is the average of the eight.
    texture->RebuildMipMap();
    ColorRGBAf average;
    ASSERT_TRUE(texture->GetPixels(&average, 1));
    EXPECT_NEAR(35.0F / 255.0F, average.r, 1.0F / 255.0F);
    EXPECT_NEAR(105.0F / 255.0F, average.b, 1.0F / 255.0F);

    const ColorRGBAf red(1, 0, 0, 1);
    texture->SetPixels(1, &red, 1);
    ASSERT_TRUE(texture->GetPixels(&average, 1));
    EXPECT_EQ(red, average);

    LogCapture log;
    EXPECT_FALSE(texture->GetPixels(colors, -1));
    EXPECT_FALSE(texture->GetPixels(colors, 2));
    texture->SetPixels(1, &red, 2);
    EXPECT_EQ(3, log.Count("Invalid mip level"));
    EXPECT_TRUE(texture->GetPixels(nullptr, 7));
    texture->SetPixels(0, &red, 0);
    texture->SetPixels(8, nullptr, 0);
    EXPECT_EQ(3u, log.Messages().size());

    Texture3D* empty = objects.Make<Texture3D>();
    EXPECT_FALSE(empty->GetPixels(colors, 0));
    empty->SetPixels(1, &red, 0);
    EXPECT_EQ(2, log.Count("Texture has no data"));
}

TEST(Texture3D, UploadsOnlyWithVolumeTextureSupport)
{
    for (bool has3D : {true, false})
    {
        DeviceScope scope;
        SetUpVolumeDevice(has3D);
        TextureScope objects;
        Texture3D* texture = objects.Make<Texture3D>();
        // Awakening a texture made in code without data does nothing.
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        EXPECT_TRUE(scope.device().volumeUploads.empty());
        ASSERT_TRUE(texture->InitTexture(4, 4, 4, kTexFormatAlpha8, true));
        texture->UpdateImageData(false);
        texture->UpdateImageData(true);
        if (!has3D)
        {
            EXPECT_TRUE(scope.device().volumeUploads.empty());
            EXPECT_FALSE(texture->IsUploaded());
            continue;
        }
        ASSERT_EQ(2u, scope.device().volumeUploads.size());
        const UploadCall& first = scope.device().volumeUploads[0];
        EXPECT_EQ(texture->GetTextureID(), first.texture);
        EXPECT_EQ(64 + 8 + 1, int(first.data.size()));
        EXPECT_EQ(4, first.depth);
        EXPECT_EQ(3, first.mipCount);
        EXPECT_EQ(1u, first.uploadFlags);
        EXPECT_EQ(0u, scope.device().volumeUploads[1].uploadFlags);
        EXPECT_TRUE(texture->IsUploaded());
        // The settings are applied as a volume texture.
        ASSERT_FALSE(scope.device().params.empty());
        EXPECT_EQ(kTexDim3D, scope.device().params.back().dimension);

        // A new InitTexture drops the device texture.
        ASSERT_TRUE(texture->InitTexture(2, 2, 2, kTexFormatAlpha8, false));
        EXPECT_FALSE(texture->IsUploaded());
        EXPECT_EQ(std::vector<TextureID>{texture->GetTextureID()}, scope.device().deleted);
    }
}

TEST(Texture3D, StoredLayoutMatchesTheScriptInBothByteOrders)
{
    DeviceScope scope;
    TextureScope objects;
    for (const char* order : {"le", "be"})
    {
        SCOPED_TRACE(order);
        const bool swap = std::string(order) == "be";
        const std::vector<uint8_t> bytes = ScriptBytes(order, "good");
        ASSERT_FALSE(bytes.empty());
        Texture3D* texture = objects.Make<Texture3D>();
        LogCapture log;
        ASSERT_TRUE(ReadObjectBytes(*texture, bytes, swap));
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_STREQ("volume", texture->GetName());
        EXPECT_EQ(4, texture->GetDataWidth());
        EXPECT_EQ(2, texture->GetDataHeight());
        EXPECT_EQ(2, texture->GetDepth());
        EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
        EXPECT_TRUE(texture->HasMipMap());
        EXPECT_EQ(3, texture->CountMipmaps());
        EXPECT_EQ(76u, texture->GetDataSize());
        EXPECT_EQ(1, texture->GetSettings().m_FilterMode);
        EXPECT_EQ(2, texture->GetSettings().m_Aniso);
        EXPECT_EQ(0.25F, texture->GetSettings().m_MipBias);
        EXPECT_EQ(1, texture->GetSettings().m_WrapMode);
        EXPECT_FLOAT_EQ(0.25F, texture->GetTexelSizeX());
        EXPECT_FLOAT_EQ(0.5F, texture->GetTexelSizeY());
        // Pixel bytes are never swapped.
        for (int i = 0; i < 76; ++i)
            ASSERT_EQ(uint8_t((i * 7 + 3) % 251), texture->GetImageData()[i]) << i;
        if (!swap)
        {
            EXPECT_EQ(bytes, WriteObjectBytes(*texture));
        }
    }
}

TEST(Texture3D, DamagedFilesAreRefused)
{
    struct Case
    {
        const char* variant;
        const char* message; // null: accepted
        uint32_t dataSize;
    };
    const Case cases[] = {
        {"format", "texture format 10 is invalid", 0},
        {"side", "size 2048x2x2 is out of range", 0},
        {"negative", "size -4x2x2 is out of range", 0},
        {"short", "takes 76 bytes, 72 are stored", 0},
        // More bytes than the levels need are kept; a stored size that disagrees with them is replaced.
        {"extra", nullptr, 80},
        {"datasize", nullptr, 76},
    };
    DeviceScope scope;
    SetUpVolumeDevice(true);
    TextureScope objects;
    for (const Case& c : cases)
    {
        for (const char* order : {"le", "be"})
        {
            SCOPED_TRACE(std::string(c.variant) + " " + order);
            Texture3D* texture = objects.Make<Texture3D>();
            LogCapture log;
            ASSERT_TRUE(ReadObjectBytes(*texture, ScriptBytes(order, c.variant), std::string(order) == "be"));
            EXPECT_EQ(c.dataSize, texture->GetDataSize());
            if (c.message != nullptr)
            {
                ASSERT_EQ(1u, log.Messages().size());
                EXPECT_NE(std::string::npos, log.Messages()[0].find(c.message)) << log.Messages()[0];
                EXPECT_EQ(nullptr, texture->GetImageData());
                EXPECT_EQ(0, texture->GetDataWidth());
                ColorRGBAf colors[16];
                EXPECT_FALSE(texture->GetPixels(colors, 0));
            }
            else
            {
                EXPECT_TRUE(log.Messages().empty());
                ASSERT_NE(nullptr, texture->GetImageData());
            }
            // Awakening uploads only what is there.
            scope.device().Clear();
            texture->AwakeFromLoad(kDefaultAwakeFromLoad);
            EXPECT_EQ(c.message == nullptr ? 1u : 0u, scope.device().volumeUploads.size());
        }
    }
}
