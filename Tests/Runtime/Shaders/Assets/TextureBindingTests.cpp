// Texture objects in property sheets: the auxiliary vectors, dimension checks and the texture's change
// notices reaching the sheet.

#include "Tests/Runtime/Shaders/Assets/ShaderAssetTestEnvironment.h"

#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/Textures/Texture.h"
#include "Tests/Support/Engine/LogCapture.h"

using namespace Tintcraft;

namespace
{
class FakeTexture : public Texture
{
public:
    FakeTexture(TextureDimension dimension, int width, int height)
        : Texture(kMemBaseObject, kObjectCreateDefault), m_Dimension(dimension), m_Width(width), m_Height(height)
    {
        m_TexelSizeX = 1.0f / float(width);
        m_TexelSizeY = 1.0f / float(height);
    }
    int GetClassIDVirtualInternal() const override { return ClassID(Texture2D); }
    TextureDimension GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    void SetUVScale(float u, float v)
    {
        m_UVScaleX = u;
        m_UVScaleY = v;
        NotifyUVScaleChanged();
    }

private:
    TextureDimension m_Dimension;
    int m_Width, m_Height;
};
}  // namespace

class TextureBindingTest : public ShaderAssetTest
{
protected:
    FakeTexture* Make(TextureDimension dimension, int width, int height)
    {
        FakeTexture* texture = NERIN_NEW(FakeTexture, kMemBaseObject)(dimension, width, height);
        Object::AllocateAndAssignInstanceID(texture);
        return Track(texture);
    }
};

TEST_F(TextureBindingTest, SetTextureWritesScaleOffsetAndTexelSize)
{
    InstallShaderTextureServices();
    FakeTexture* texture = Make(kTexDim2D, 64, 32);
    PropertySheet sheet;
    const FastPropertyName name("_MainTex");
    sheet.SetTexture(name, texture);
    const Vector4f& st = sheet.GetVector(FastPropertyName("_MainTex_ST"));
    const Vector4f& texel = sheet.GetVector(FastPropertyName("_MainTex_TexelSize"));
    EXPECT_EQ(1.0f, st.x);
    EXPECT_EQ(0.0f, st.z);
    EXPECT_FLOAT_EQ(1.0f / 64, texel.x);
    EXPECT_EQ(32.0f, texel.w);
    TexEnv* env = sheet.GetTexEnv(name);
    EXPECT_EQ(texture->GetTextureID(), env->GetTextureID());
    EXPECT_EQ(texture, env->GetTextureLink());

    // A second assignment reuses the environment; the texture's UV-scale change reaches the vector.
    sheet.SetTextureScale(name, 2, 2);
    sheet.SetTexture(name, texture);
    EXPECT_EQ(env, sheet.GetTexEnv(name));
    EXPECT_EQ(1u, texture->GetTexEnvUserCount());
    texture->SetUVScale(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(1.0f, sheet.GetVector(FastPropertyName("_MainTex_ST")).x);
    EXPECT_FLOAT_EQ(2.0f, sheet.GetVector(FastPropertyName("_MainTex_ST")).y);

    // Without a texture the UV scale is 1 again: the vector holds the bare tiling.
    sheet.SetTexture(name, nullptr);
    EXPECT_EQ(1.0f, sheet.GetVector(FastPropertyName("_MainTex_TexelSize")).x);
    EXPECT_FLOAT_EQ(2.0f, sheet.GetVector(FastPropertyName("_MainTex_ST")).x);
    EXPECT_EQ(1u, texture->GetTexEnvUserCount());  // the link stays until another texture is assigned
}

TEST_F(TextureBindingTest, DimensionMismatchIsLoggedButTheTextureIsBound)
{
    InstallShaderTextureServices();
    FakeTexture* cube = Make(kTexDimCUBE, 16, 16);
    PropertySheet sheet;
    const FastPropertyName name("_Declared2D");
    sheet.GetOrCreateTextureProperty(name).texEnv->SetDeclaredDim(kTexDim2D);
    LogCapture log(LogCapture::kConsoleLines);
    sheet.SetTexture(name, cube);
    EXPECT_TRUE(log.Contains("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
    EXPECT_TRUE(log.Contains("Error assigning cubemap texture to 2D texture property '_Declared2D': Dimensions must match"));
    EXPECT_EQ(cube->GetTextureID(), sheet.GetTexEnv(name)->GetTextureID());
    EXPECT_EQ(kTexDimCUBE, sheet.GetTexEnv(name)->GetTexDim());
}

TEST_F(TextureBindingTest, DestroyedTextureLeavesItsEnvironmentsUnlinked)
{
    InstallShaderTextureServices();
    FakeTexture* texture = Make(kTexDim2D, 8, 8);
    PropertySheet* sheet = NERIN_NEW(PropertySheet, kMemShader)();
    const FastPropertyName name("_Gone");
    sheet->SetTexture(name, texture);
    PropertySheet* copy = NERIN_NEW(PropertySheet, kMemShader)(*sheet);
    EXPECT_EQ(2u, texture->GetTexEnvUserCount());
    sheet->Release();
    EXPECT_EQ(1u, texture->GetTexEnvUserCount());
    DestroySingleObject(texture);
    EXPECT_EQ(nullptr, copy->GetTexEnv(name)->GetTextureLink());
    copy->Release();
}
