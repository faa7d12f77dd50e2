// 2D textures and cube maps uploaded through the OpenGL device (headless llvmpipe context) and read back
// with glGetTexImage, against pixel bytes written out by hand: every mip level of an uncompressed
// texture, the master texture limit, the padded copy of a texture the device cannot take at its size,
// the six faces of a cube map, and DXT-compressed textures decoded by the driver.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kTexturesModule}));

const GLenum kCubeTargets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                                GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

// Solid DXT1 blocks (colour 0 in RGB565, colour 1 black, every index 0) and their decoded texels.
struct SolidBlock
{
    uint8_t bytes[8];
    uint8_t rgba[4];
};
const SolidBlock kRed = {{0x00, 0xF8, 0, 0, 0, 0, 0, 0}, {255, 0, 0, 255}};
const SolidBlock kGreen = {{0xE0, 0x07, 0, 0, 0, 0, 0, 0}, {0, 255, 0, 255}};
const SolidBlock kBlue = {{0x1F, 0x00, 0, 0, 0, 0, 0, 0}, {0, 0, 255, 255}};
const SolidBlock kWhite = {{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, {255, 255, 255, 255}};

class TextureReadBackTest : public GLDeviceTest
{
protected:
    void TearDown() override
    {
        // The objects give their device textures back while the device is still there.
        for (int id : m_Objects)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
        Texture::SetMasterTextureLimit(0, false);
        GLDeviceTest::TearDown();
    }
    template <class T> T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    static GLuint Name(TextureID id) { return TextureIdMapGL_Query(id); }
    std::vector<uint8_t> Read2D(TextureID id, int level, int width, int height)
    {
        return gltest::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, Name(id), level, width, height);
    }
    int Level2D(TextureID id, int level, GLenum parameter)
    {
        glBindTexture(GL_TEXTURE_2D, Name(id));
        device->GetState().textures[0].texID = -1;
        return gltest::LevelParameter(GL_TEXTURE_2D, level, parameter);
    }
    std::vector<int> m_Objects;
};

// Level bytes of a mip-mapped RGBA32 image: texel i of level l holds (l * 64 + i * 4 + channel).
std::vector<uint8_t> LevelBytes(int level, int texels)
{
    std::vector<uint8_t> bytes(size_t(texels) * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(level * 64 + i);
    return bytes;
}

Texture2D* FillMipMapped4x4(Texture2D* texture)
{
    EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kInitMipMaps, 1));
    uint8_t* data = texture->GetRawImageData();
    const int texels[3] = {16, 4, 1};
    for (int level = 0; level < 3; ++level)
    {
        const std::vector<uint8_t> bytes = LevelBytes(level, texels[level]);
        std::memcpy(data, bytes.data(), bytes.size());
        data += bytes.size();
    }
    return texture;
}
} // namespace

TEST_F(TextureReadBackTest, EveryMipLevelArrivesAsWritten)
{
    Texture2D* texture = FillMipMapped4x4(Make<Texture2D>());
    ASSERT_EQ(texture->GetCompleteImageSize(), 84);
    texture->Apply(false, false);
    ASSERT_TRUE(texture->IsUploaded());
    ASSERT_NE(Name(texture->GetTextureID()), 0u);

    for (int level = 0, size = 4; level < 3; ++level, size /= 2)
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(Level2D(texture->GetTextureID(), level, GL_TEXTURE_WIDTH), size);
        EXPECT_EQ(Read2D(texture->GetTextureID(), level, size, size), LevelBytes(level, size * size));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureReadBackTest, NonReadableTextureKeepsItsDevicePixels)
{
    Texture2D* texture = FillMipMapped4x4(Make<Texture2D>());
    texture->Apply(false, true);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(Read2D(texture->GetTextureID(), 0, 4, 4), LevelBytes(0, 16));
}

TEST_F(TextureReadBackTest, MasterTextureLimitDropsTheTopLevel)
{
    Texture::SetMasterTextureLimit(1, false);
    Texture2D* texture = FillMipMapped4x4(Make<Texture2D>());
    texture->Apply(false, false);
    EXPECT_EQ(Level2D(texture->GetTextureID(), 0, GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(Read2D(texture->GetTextureID(), 0, 2, 2), LevelBytes(1, 4));
    EXPECT_EQ(Read2D(texture->GetTextureID(), 1, 1, 1), LevelBytes(2, 1));
}

TEST_F(TextureReadBackTest, SizeTheDeviceCannotTakeIsUploadedScaledAndPadded)
{
    gGraphicsCaps.npotSupport = kNPOTNone;
    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(3, 3, kTexFormatRGBA32, 0, 1));
    const std::vector<uint8_t> source = LevelBytes(0, 9);
    std::memcpy(texture->GetRawImageData(), source.data(), source.size());
    texture->Apply(false, false);

    ASSERT_EQ(texture->GetGLWidth(), 4);
    ASSERT_EQ(texture->GetGLHeight(), 4);
    ASSERT_TRUE(texture->IsUnscaledUploaded());
    ASSERT_NE(texture->GetUnscaledTextureID(), texture->GetTextureID());
    EXPECT_EQ(Level2D(texture->GetTextureID(), 0, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(Level2D(texture->GetTextureID(), 0, GL_TEXTURE_HEIGHT), 4);

    // The padded copy holds the texels unchanged in its top-left corner.
    const std::vector<uint8_t> padded = Read2D(texture->GetUnscaledTextureID(), 0, 4, 4);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(&padded[size_t(y) * 16], &source[size_t(y) * 12], 12), 0) << "row " << y;
}

TEST_F(TextureReadBackTest, CubemapFacesKeepTheirOrderAtEveryLevel)
{
    Cubemap* cubemap = Make<Cubemap>();
    ASSERT_TRUE(cubemap->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kInitMipMaps, 6, 0));
    ASSERT_EQ(cubemap->GetCompleteImageSize(), 84);
    // Face f, level l, texel i holds (f * 40 + l * 16 + i * 4 + channel) modulo 256.
    auto expected = [](int face, int level, int texels) {
        std::vector<uint8_t> bytes(size_t(texels) * 4);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(face * 40 + level * 16 + i);
        return bytes;
    };
    const int texels[3] = {16, 4, 1};
    uint8_t* data = cubemap->GetRawImageData();
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < 3; ++level)
        {
            const std::vector<uint8_t> bytes = expected(face, level, texels[level]);
            std::memcpy(data, bytes.data(), bytes.size());
            data += bytes.size();
        }
    cubemap->Apply(false, false);
    ASSERT_TRUE(cubemap->IsUploaded());

    const GLuint name = Name(cubemap->GetTextureID());
    ASSERT_NE(name, 0u);
    for (int face = 0; face < 6; ++face)
        for (int level = 0, size = 4; level < 3; ++level, size /= 2)
        {
            SCOPED_TRACE(::testing::Message() << "face " << face << " level " << level);
            EXPECT_EQ(gltest::ReadTexture(kCubeTargets[face], GL_TEXTURE_CUBE_MAP, name, level, size, size),
                      expected(face, level, size * size));
        }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureReadBackTest, DXTTexturesDecodeToTheirBlocks)
{
    // DXT1 8x8 with four levels: the 2x2 blocks of level 0 red, green, blue, white (row by row), then a
    // green, a blue and a white block for the smaller levels. DXT5 4x4: alpha block of 0x80 before a
    // blue colour block.
    std::vector<uint8_t> dxt1;
    for (const SolidBlock* block : {&kRed, &kGreen, &kBlue, &kWhite, &kGreen, &kBlue, &kWhite})
        dxt1.insert(dxt1.end(), block->bytes, block->bytes + 8);
    std::vector<uint8_t> dxt5 = {0x80, 0x00, 0, 0, 0, 0, 0, 0};
    dxt5.insert(dxt5.end(), kBlue.bytes, kBlue.bytes + 8);

    const bool s3tc = gGraphicsCaps.hasS3TCCompression;
    const struct
    {
        const char* what;
        TextureFormat format;
        int size;
        bool mipMaps;
        const std::vector<uint8_t>* data;
        GLint internalFormat;
    } cases[] = {
        {"DXT1", kTexFormatDXT1, 8, true, &dxt1, s3tc ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT : GL_RGBA},
        {"DXT5", kTexFormatDXT5, 4, false, &dxt5, s3tc ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : GL_RGBA},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* texture = Make<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(c.size, c.size, c.format, c.mipMaps ? Texture2D::kInitMipMaps : 0, 1));
        ASSERT_EQ(size_t(texture->GetCompleteImageSize()), c.data->size());
        std::memcpy(texture->GetRawImageData(), c.data->data(), c.data->size());
        texture->Apply(false, false);
        const TextureID id = texture->GetTextureID();
        EXPECT_EQ(Level2D(id, 0, GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);
        EXPECT_EQ(Level2D(id, 0, GL_TEXTURE_WIDTH), c.size);

        if (c.format == kTexFormatDXT5)
        {
            const std::vector<uint8_t> pixels = Read2D(id, 0, 4, 4);
            for (int i = 0; i < 16; ++i)
            {
                const uint8_t want[4] = {0, 0, 255, 0x80};
                EXPECT_EQ(std::memcmp(&pixels[size_t(i) * 4], want, 4), 0) << "texel " << i;
            }
            continue;
        }
        const std::vector<uint8_t> level0 = Read2D(id, 0, 8, 8);
        const SolidBlock* quadrants[4] = {&kRed, &kGreen, &kBlue, &kWhite};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(std::memcmp(&level0[size_t(y * 8 + x) * 4], quadrants[(y / 4) * 2 + x / 4]->rgba, 4), 0)
                    << "texel " << x << "," << y;
        const SolidBlock* small[3] = {&kGreen, &kBlue, &kWhite};
        for (int level = 1, size = 4; level < 4; ++level, size /= 2)
        {
            const std::vector<uint8_t> pixels = Read2D(id, level, size, size);
            for (int i = 0; i < size * size; ++i)
                EXPECT_EQ(std::memcmp(&pixels[size_t(i) * 4], small[level - 1]->rgba, 4), 0)
                    << "level " << level << " texel " << i;
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
