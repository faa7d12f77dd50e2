// Procedural outputs on the OpenGL device (headless llvmpipe context), read back with glGetTexImage: the
// waiting placeholder, the baked pixels stored with the asset, and a generated result updated in place.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralMaterialsModule.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Runtime/Procedural/ProceduralTestSupport.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/ObjectBytes.h"

namespace
{
const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kTexturesModule, &kShadersModule, &kProceduralMaterialsModule}));

class ProceduralTextureGLTest : public GLDeviceTest
{
public:
    void Track(Object* object) { m_Objects.push_back(object->GetInstanceID()); }

protected:
    void TearDown() override
    {
        for (int id : m_Objects)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
        GLDeviceTest::TearDown();
    }
    ProceduralTexture* Read(const std::string& variant)
    {
        ProceduralTexture* texture = MakeForLoading<ProceduralTexture>(*this);
        EXPECT_TRUE(ReadAllObjectBytes(*texture, ProceduralBytes(false, "texture", variant, "0"), false));
        texture->AwakeFromLoad(kDidLoadFromDisk);
        return texture;
    }
    std::vector<uint8_t> Level0(ProceduralTexture& texture, int width, int height)
    {
        return gltest::ReadTexture(GL_TEXTURE_2D, GL_TEXTURE_2D, TextureIdMapGL_Query(texture.GetTextureID()), 0, width, height);
    }
    std::vector<int> m_Objects;
};
} // namespace

TEST_F(ProceduralTextureGLTest, TheBakedPixelsAreOnTheDevice)
{
    ProceduralTexture* texture = Read("good");
    ASSERT_EQ(ProceduralTexture::kUploadBaked, texture->GetUploadState());
    std::vector<uint8_t> expected(32);
    for (int i = 0; i < 32; ++i)
        expected[i] = uint8_t((3 * i + 1) % 256);
    EXPECT_EQ(expected, Level0(*texture, 4, 2));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(ProceduralTextureGLTest, WithoutBakedPixelsThePlaceholderShows)
{
    ProceduralTexture* texture = Read("nobake");
    ASSERT_EQ(ProceduralTexture::kUploadWaiting, texture->GetUploadState());
    // The bytes 255, 0, 0, 255 read as alpha, red, green, blue: opaque blue.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), Level0(*texture, 1, 1));
}

TEST_F(ProceduralTextureGLTest, AGeneratedResultReplacesThePixels)
{
    ProceduralTexture* texture = Read("good");
    std::vector<uint8_t> first(16 * 4), second(16 * 4);
    for (size_t i = 0; i < first.size(); ++i)
    {
        first[i] = uint8_t(i);
        second[i] = uint8_t(255 - i);
    }
    SubstanceTexture_ result;
    result.buffer = first.data();
    result.level0Width = 4;
    result.level0Height = 4;
    result.mipmapCount = 1;
    texture->UploadSubstanceTexture(result);
    EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());
    EXPECT_EQ(first, Level0(*texture, 4, 4));
    result.buffer = second.data();
    texture->UploadSubstanceTexture(result);
    EXPECT_EQ(second, Level0(*texture, 4, 4));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
