// Render textures and volume textures on the OpenGL device (headless llvmpipe): every colour format
// the device maps created, cleared and read back (the rest refused), their storage in the driver memory
// the texture-upload fit rule reads, ReadPixels from a render texture with its clamping, and every mip
// level of a volume texture read back with glGetTexImage. The program's environment (in
// TexturesGLReadBackTests.cpp) installs the textures module.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class RenderTexturesGLTest : public GLDeviceTest
{
protected:
    void TearDown() override
    {
        if (device != nullptr)
            RenderTexture::SetActive(nullptr);
        for (int id : m_Objects)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
        GLDeviceTest::TearDown();
    }
    template <class T> T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    RenderTexture* MakeTarget(int width, int height, RenderTextureFormat format)
    {
        RenderTexture* texture = Make<RenderTexture>();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(format);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return texture;
    }
    static GLuint Name(TextureID id) { return TextureIdMapGL_Query(id); }
    std::vector<int> m_Objects;
};

} // namespace

TEST_F(RenderTexturesGLTest, EveryMappedFormatIsCreatedClearedAndReadBack)
{
    if (device == nullptr)
        GTEST_SKIP() << "no OpenGL context";
    const float clear[4] = {0.25F, 0.5F, 0.75F, 1.0F};
    struct Case
    {
        RenderTextureFormat format;
        bool mapped;
        uint8_t expected[4]; // read back as RGBA bytes
        int tolerance;
    };
    const Case cases[] = {
        {kRTFormatARGB32, true, {64, 128, 191, 255}, 1},
        {kRTFormatARGBHalf, true, {64, 128, 191, 255}, 1},
        {kRTFormatRGB565, true, {66, 130, 189, 255}, 5},
        {kRTFormatARGB4444, true, {68, 136, 187, 255}, 10},
        {kRTFormatARGB1555, true, {66, 132, 189, 255}, 5},
        {kRTFormatARGBFloat, true, {64, 128, 191, 255}, 1},
        {kRTFormatRGFloat, true, {64, 128, 0, 255}, 1},
        {kRTFormatRGHalf, true, {64, 128, 0, 255}, 1},
        {kRTFormatRFloat, true, {64, 0, 0, 255}, 1},
        {kRTFormatRHalf, true, {64, 0, 0, 255}, 1},
        {kRTFormatR8, true, {64, 0, 0, 255}, 1},
        {kRTFormatA2R10G10B10, false, {}, 0},
        {kRTFormatARGB64, false, {}, 0},
        {kRTFormatARGBInt, false, {}, 0},
        {kRTFormatRGInt, false, {}, 0},
        {kRTFormatRInt, false, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.format));
        RenderTexture* texture = MakeTarget(16, 16, c.format);
        if (!c.mapped)
        {
            LogCapture log;
            EXPECT_FALSE(texture->Create());
            ASSERT_EQ(1u, log.Messages().size());
            EXPECT_EQ("RenderTexture.Create failed: format unsupported.", log.Messages()[0]);
            continue;
        }
        if (!gGraphicsCaps.supportsRenderTextureFormat[c.format])
            continue;
        const size_t driverBefore = MemoryManager::m_RegisteredGfxDriverMemory;
        ASSERT_TRUE(RenderTexture::SetActive(texture));
        EXPECT_GT(MemoryManager::m_RegisteredGfxDriverMemory, driverBefore);
        EXPECT_EQ(texture->GetRuntimeMemorySize64(), device->GetRenderTextureBytes());
        device->Clear(kGfxClearAll, clear, 1.0F, 0);
        RenderTexture::SetActive(nullptr);
        const std::vector<uint8_t> pixels =
            gltest::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, Name(texture->GetTextureID()), 0, 16, 16);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(c.expected[k], pixels[(16 * 5 + 7) * 4 + k], c.tolerance) << "channel " << k;
        texture->Release();
        EXPECT_EQ(driverBefore, MemoryManager::m_RegisteredGfxDriverMemory);
        EXPECT_EQ(0, device->GetRenderTextureBytes());
    }

    // The depth formats render depth only.
    for (RenderTextureFormat depthFormat : {kRTFormatDepth, kRTFormatShadowMap})
    {
        if (!gGraphicsCaps.supportsRenderTextureFormat[depthFormat])
            continue;
        RenderTexture* texture = MakeTarget(16, 16, depthFormat);
        ASSERT_TRUE(RenderTexture::SetActive(texture)) << int(depthFormat);
        EXPECT_TRUE(texture->GetDepthSurfaceHandle().IsValid());
        device->Clear(kGfxClearDepth, clear, 0.5F, 0);
        RenderTexture::SetActive(nullptr);
    }
}

TEST_F(RenderTexturesGLTest, ReadPixelsFromARenderTextureIsClampedToTheImage)
{
    if (device == nullptr)
        GTEST_SKIP() << "no OpenGL context";
    RenderTexture* target = MakeTarget(100, 100, kRTFormatARGB32);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    const float green[4] = {0, 1, 0, 1};
    device->Clear(kGfxClearAll, green, 1.0F, 0);

    Texture2D* texture = Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatARGB32, 0, 1));
    std::memset(texture->GetRawImageData(), 7, 64 * 64 * 4);
    LogCapture log;
    // 100×100 at x = -20 into (10, 0): 80 wide reduced to 64 - 10, 100 high reduced to 64.
    texture->ReadPixels(0, -20, 0, 100, 100, 10, 0, false, false);
    EXPECT_TRUE(log.Messages().empty());
    int copied = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const uint8_t* p = texture->GetRawImageData() + (y * 64 + x) * 4;
            const bool inside = x >= 10;
            if (inside)
            {
                ++copied;
                // ARGB32: alpha, red, green, blue.
                ASSERT_EQ(255, p[0]) << x << "," << y;
                ASSERT_EQ(0, p[1]) << x << "," << y;
                ASSERT_EQ(255, p[2]) << x << "," << y;
            }
            else
                ASSERT_EQ(7, p[1]) << x << "," << y;
        }
    EXPECT_EQ(54 * 64, copied);

    // A destination outside the image writes nothing.
    std::memset(texture->GetRawImageData(), 7, 64 * 64 * 4);
    texture->ReadPixels(0, 0, 0, 10, 10, 64, 70, false, false);
    texture->ReadPixels(0, 0, 0, 10, 10, -5, 0, false, false);
    for (int i = 0; i < 64 * 64 * 4; ++i)
        ASSERT_EQ(7, texture->GetRawImageData()[i]) << i;
    RenderTexture::SetActive(nullptr);
}

// The grabbed copy lands in the texture's colour surface (not its depth surface).
TEST_F(RenderTexturesGLTest, GrabPixelsCopiesTheCurrentTarget)
{
    if (device == nullptr)
        GTEST_SKIP() << "no OpenGL context";
    RenderTexture* source = MakeTarget(32, 32, kRTFormatARGB32);
    ASSERT_TRUE(RenderTexture::SetActive(source));
    const float blue[4] = {0, 0, 1, 1};
    device->Clear(kGfxClearAll, blue, 1.0F, 0);
    RenderTexture* copy = MakeTarget(16, 16, kRTFormatARGB32);
    copy->GrabPixels(-4, -4, 100, 100);
    RenderTexture::SetActive(nullptr);
    const std::vector<uint8_t> pixels = gltest::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, Name(copy->GetTextureID()), 0, 16, 16);
    for (int i = 0; i < 16 * 16; ++i)
        ASSERT_EQ(255, pixels[i * 4 + 2]) << i;
}

TEST_F(RenderTexturesGLTest, EveryLevelOfAVolumeTextureArrives)
{
    if (device == nullptr)
        GTEST_SKIP() << "no OpenGL context";
    if (!gGraphicsCaps.has3DTextures)
        GTEST_SKIP() << "no volume textures";
    Texture3D* texture = Make<Texture3D>();
    ASSERT_TRUE(texture->InitTexture(16, 16, 16, kTexFormatARGB32, true));
    ASSERT_EQ(5, texture->CountMipmaps());
    ASSERT_EQ(18724u, texture->GetDataSize());
    for (uint32_t i = 0; i < texture->GetDataSize(); ++i)
        texture->GetImageData()[i] = uint8_t(i * 13 + (i >> 8));
    texture->UpdateImageData(false);
    ASSERT_TRUE(texture->IsUploaded());
    for (int level = 0; level < 5; ++level)
    {
        const int side = 16 >> level;
        const std::vector<uint8_t> pixels =
            gltest::ReadTexture(GL_TEXTURE_3D, GL_TEXTURE_3D, Name(texture->GetTextureID()), level, side, side, side);
        const uint8_t* stored = texture->GetImageData() + texture->GetLevelOffset(level);
        for (int p = 0; p < side * side * side; ++p)
        {
            // Stored ARGB, read RGBA.
            const uint8_t* s = stored + p * 4;
            const uint8_t* r = &pixels[size_t(p) * 4];
            ASSERT_TRUE(r[0] == s[1] && r[1] == s[2] && r[2] == s[3] && r[3] == s[0]) << "level " << level << " pixel " << p;
        }
    }
}
