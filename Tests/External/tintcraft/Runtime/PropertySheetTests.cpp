// Property values, their lookup order, property sheets and texture environments.

#include "Tests/External/tintcraft/Runtime/RuntimeShaderTestDevice.h"

#include <cstring>

#include "External/tintcraft/Library/MurmurHash2A.h"
#include "External/tintcraft/Library/ShaderPropertyValues.h"
#include "External/tintcraft/Library/TexEnv.h"

using namespace Tintcraft;
using shaderprops::PropertyLocation;

TEST_F(RuntimeShaderTest, LookupOrderIsSheetThenGlobalThenDefault)
{
    PropertySheet sheet;
    const FastPropertyName name("_LookupF"), time("_Time");
    PropertyLocation location;
    EXPECT_EQ(0.0f, shaderprops::GetFloat(&sheet, name, location));
    EXPECT_EQ(shaderprops::kNotFound, location);
    g_GlobalProperties->SetFloat(name, 2.0f);
    EXPECT_EQ(2.0f, shaderprops::GetFloat(&sheet, name, location));
    EXPECT_EQ(shaderprops::kGlobalSheet, location);
    sheet.SetFloat(name, 3.0f);
    EXPECT_EQ(3.0f, shaderprops::GetFloat(&sheet, name, location));
    EXPECT_EQ(shaderprops::kLocalSheet, location);
    EXPECT_EQ(0.0f, shaderprops::GetFloat(&sheet, FastPropertyName(), location));
    EXPECT_EQ(shaderprops::kNoName, location);

    // Built-in names go to the device's values even when a sheet holds the same ID.
    ASSERT_TRUE(time.IsBuiltinVector());
    device->GetBuiltinParamValues().SetVectorParam(time.BuiltinIndex(), Vector4f(7, 8, 9, 10));
    sheet.SetFloat(time, 1.0f);
    EXPECT_EQ(7.0f, shaderprops::GetFloat(&sheet, time, location));
    EXPECT_EQ(shaderprops::kBuiltin, location);
    EXPECT_EQ(10.0f, shaderprops::GetVector(&sheet, time, location).w);
}

TEST_F(RuntimeShaderTest, MissingValuesGiveSharedDefaults)
{
    PropertySheet sheet;
    const FastPropertyName name("_Nothing");
    PropertyLocation location;
    const Vector4f& v = shaderprops::GetVector(&sheet, name, location);
    EXPECT_EQ(&PropertySheet::defaultColor, &v);
    EXPECT_EQ(0u, shaderprops::GetComputeBuffer(&sheet, name, location));
    EXPECT_EQ(nullptr, sheet.GetTexEnv(name));
    int count = -5;
    EXPECT_EQ(nullptr, sheet.GetValueProp(name, &count));
    EXPECT_EQ(-5, count);
    sheet.SetColorTag(name);
    EXPECT_FALSE(sheet.HasProperty(name));
    // A buffer entry of ID 0 is no buffer: the global one is used.
    sheet.SetComputeBuffer(name, 0);
    g_GlobalProperties->SetComputeBuffer(name, 12);
    EXPECT_EQ(12u, shaderprops::GetComputeBuffer(&sheet, name, location));
    EXPECT_EQ(shaderprops::kGlobalSheet, location);
}

TEST_F(RuntimeShaderTest, MatrixValuesNeedEnoughFloats)
{
    PropertySheet sheet;
    const FastPropertyName name("_M");
    const float four[4] = {2, 2, 2, 2};
    sheet.SetValueProp(name, 4, four);
    MatrixVal matrix;
    matrix.var = name;
    const float* m = matrix.GetValue(&sheet);
    EXPECT_EQ(1.0f, m[0]);  // identity: 4 floats are not a matrix
    EXPECT_EQ(0.0f, m[1]);
    float sixteen[16];
    for (int i = 0; i < 16; ++i)
        sixteen[i] = float(i);
    sheet.SetValueProp(name, 16, sixteen);
    EXPECT_EQ(5.0f, matrix.GetValue(&sheet)[5]);
}

TEST_F(RuntimeShaderTest, ValuePropertiesGrowTheBufferOnlyWhenTheyGrow)
{
    PropertySheet sheet;
    const FastPropertyName name("_Grow");
    float values[16] = {};
    sheet.SetValueProp(name, 16, values);
    sheet.SetValueProp(name, 4, values);
    int count = 0;
    ASSERT_NE(nullptr, sheet.GetValueProp(name, &count));
    EXPECT_EQ(4, count);
    EXPECT_EQ(16u, sheet.GetValueBufferSize());
    values[0] = 42;
    sheet.SetValueProp(name, 16, values);
    EXPECT_EQ(32u, sheet.GetValueBufferSize());
    EXPECT_EQ(42.0f, sheet.GetValueProp(name, &count)[0]);
    EXPECT_EQ(16, count);
}

TEST_F(RuntimeShaderTest, VectorValuesMixConstantsAndProperties)
{
    PropertySheet sheet;
    const FastPropertyName x("_X"), whole("_Whole");
    sheet.SetFloat(x, 5.0f);
    sheet.SetVectorIndexed(whole, 2, 5.0f);
    VectorVal value(1, 2, 3, 4);
    value.comps[0].SetVar(x);
    const Vector4f v = value.Get(&sheet);
    EXPECT_EQ(Vector4f(5, 2, 3, 4).x, v.x);
    EXPECT_EQ(2.0f, v.y);
    EXPECT_EQ(4.0f, v.w);
    value.var = whole;
    const Vector4f w = value.Get(&sheet);
    EXPECT_EQ(0.0f, w.x);
    EXPECT_EQ(5.0f, w.z);
}

TEST_F(RuntimeShaderTest, TexturePropertiesKeepScaleOffsetAndTexelSizeVectors)
{
    PropertySheet sheet;
    const FastPropertyName tex("_MainTex");
    sheet.SetRectTextureID(tex, 9, 64, 32, 1.0f / 64, 1.0f / 32, 0.5f, 1.0f);
    sheet.SetTextureScale(tex, 2, 2);
    const Vector4f& st = sheet.GetVector(FastPropertyName("_MainTex_ST"));
    EXPECT_FLOAT_EQ(1.0f, st.x);
    EXPECT_FLOAT_EQ(2.0f, st.y);
    const Vector4f& texel = sheet.GetVector(FastPropertyName("_MainTex_TexelSize"));
    EXPECT_FLOAT_EQ(1.0f / 64, texel.x);
    EXPECT_FLOAT_EQ(32.0f, texel.w);
    sheet.SetTextureOffset(tex, 0.25f, 0);
    EXPECT_FLOAT_EQ(0.25f, sheet.GetVector(FastPropertyName("_MainTex_ST")).z);

    TexEnv* env = sheet.GetTexEnv(tex);
    ASSERT_NE(nullptr, env);
    TexEnvData data;
    env->PrepareData(tex, &sheet, data);
    EXPECT_EQ(9u, data.textureID);
    EXPECT_EQ(0, data.flags & kTexEnvFlagIdentity);
    EXPECT_FLOAT_EQ(1.0f, data.matrix[0]);  // tiling 2 times UV scale 0.5

    // No texture afterwards: the scale-offset stays, the texel size becomes ones.
    sheet.SetRectTextureID(tex, 0, 0, 0, 0, 0, 1, 1);
    EXPECT_FLOAT_EQ(1.0f, sheet.GetVector(FastPropertyName("_MainTex_TexelSize")).x);
    EXPECT_FLOAT_EQ(0.25f, sheet.GetVector(FastPropertyName("_MainTex_ST")).z);
    EXPECT_EQ(env, sheet.GetTexEnv(tex));
}

TEST_F(RuntimeShaderTest, BuiltinTexelSizeNamesWriteTheDeviceValue)
{
    PropertySheet sheet;
    const FastPropertyName tex("_GUIClipTexture"), texel("_GUIClipTexture_TexelSize");
    ASSERT_TRUE(texel.IsBuiltinVector());
    sheet.SetRectTextureID(tex, 3, 16, 8, 0.0625f, 0.125f, 1, 1);
    EXPECT_FALSE(sheet.GetVectorMap().count(texel));
    EXPECT_TRUE(sheet.GetVectorMap().count(FastPropertyName("_GUIClipTexture_ST")));
    EXPECT_EQ(16.0f, device->GetBuiltinParamValues().GetVectorParam(texel.BuiltinIndex()).z);
}

TEST_F(RuntimeShaderTest, TexEnvLookupFallsThroughOnDimensionMismatch)
{
    PropertySheet sheet;
    const FastPropertyName tex("_Dim");
    sheet.GetOrCreateTextureProperty(tex).texEnv->SetTextureInfo(4, kTexDimCUBE, nullptr, nullptr);
    PropertyLocation location;
    EXPECT_EQ(g_DefaultTexEnvs[kTexDim2D], shaderprops::GetTexEnv(&sheet, tex, kTexDim2D, location));
    EXPECT_EQ(shaderprops::kNotFound, location);
    g_GlobalProperties->SetRectTextureID(tex, 5, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(g_GlobalProperties->GetTexEnv(tex), shaderprops::GetTexEnv(&sheet, tex, kTexDim2D, location));
    EXPECT_EQ(shaderprops::kGlobalSheet, location);
    EXPECT_EQ(sheet.GetTexEnv(tex), shaderprops::GetTexEnv(&sheet, tex, kTexDimAny, location));
    EXPECT_EQ(shaderprops::kLocalSheet, location);
}

TEST_F(RuntimeShaderTest, UnassignedTextureUsesItsDefaultTextureName)
{
    const FastPropertyName global("_GlobalTex"), tex("_Uses");
    g_GlobalProperties->SetRectTextureID(global, 21, 1, 1, 1, 1, 1, 1);
    TexEnv env;
    env.SetDefaultTextureName(global);
    env.SetTextureInfo(0, kTexDimNone, nullptr, nullptr);
    EXPECT_EQ(21u, env.GetRenderTextureID());
    EXPECT_EQ(0u, env.GetTextureID());
}

namespace
{
struct DefaultTextureOnly : ITexEnvTextures
{
    bool GetInfo(const Texture&, TexEnvTextureInfo&) override { return false; }
    void AddUser(Texture&, TexEnvLink*) override {}
    void RemoveUser(Texture&, TexEnvLink*, uint32_t) override {}
    TextureID GetDefaultTexture(TextureDimension dimension) override { return dimension == kTexDimAny ? 77 : 0; }
};
}  // namespace

TEST_F(RuntimeShaderTest, EmptyEnvironmentBindsTheDefaultTextureAs2D)
{
    ITexEnvTextures* saved = GetITexEnvTextures();
    DefaultTextureOnly textures;
    SetITexEnvTextures(&textures);
    TexEnv env;
    TexEnvData data;
    env.PrepareData(FastPropertyName("_Empty"), nullptr, data);
    SetITexEnvTextures(saved);
    EXPECT_EQ(77u, data.textureID);
    EXPECT_EQ(kTexDim2D, data.flags & kTexEnvFlagDimensionMask);
    EXPECT_NE(0, data.flags & kTexEnvFlagIdentity);
}

TEST_F(RuntimeShaderTest, NearlyUnitScaleStaysIdentity)
{
    struct Case { float x, y; bool identity; };
    const Case cases[] = {{1.0000005f, 1.0f, true}, {1.0f, 0.9999995f, true}, {1.001f, 1.0f, false}};
    for (const Case& c : cases)
    {
        TexEnv env;
        env.SetTextureScale(c.x, c.y);
        EXPECT_EQ(c.identity, env.IsIdentity()) << c.x << " " << c.y;
        if (c.identity)
        {
            EXPECT_EQ(1.0f, env.GetScale()[0]);
        }
    }
    TexEnv offset;
    offset.SetTextureOffset(0.0000005f, 0);
    EXPECT_TRUE(offset.IsIdentity());
}

TEST_F(RuntimeShaderTest, TexEnvDataIsEightyBytesInItsStoredOrder)
{
    TexEnv env;
    env.SetTextureInfo(0x01020304, kTexDimCUBE, nullptr, nullptr);
    env.SetTexGen(kTexGenEyeLinear);
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    env.SetTextureMatrix(matrix);
    FastPropertyName name;
    name.index = 0x0A0B0C0D;
    TexEnvData data;
    env.PrepareData(name, nullptr, data);

    // Written out by hand: texture ID, name ID, mip bias 0.0f, flags 0x0034 (cube, eye linear, not
    // identity), two zero bytes, then the matrix floats.
    uint8_t expected[80] = {0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0, 0, 0, 0, 0x34, 0x00, 0x00, 0x00};
    for (int i = 0; i < 16; ++i)
    {
        const float f = float(i);
        std::memcpy(expected + 16 + 4 * i, &f, 4);
    }
    EXPECT_EQ(0, std::memcmp(expected, &data, sizeof(expected)));
}

TEST_F(RuntimeShaderTest, CopiedSheetOwnsNewEnvironments)
{
    PropertySheet* source = NERIN_NEW(PropertySheet, kMemShader)();
    const FastPropertyName a("_CopyA"), b("_CopyB");
    source->SetRectTextureID(a, 1, 2, 2, 0.5f, 0.5f, 1, 1);
    source->SetTextureScale(b, 3, 3);
    source->SetFloat(FastPropertyName("_CopyF"), 1.5f);
    PropertySheet* copy = NERIN_NEW(PropertySheet, kMemShader)(*source);
    source->Release();
    ASSERT_EQ(2u, copy->GetTexEnvsMap().size());
    EXPECT_EQ(copy, copy->GetTexEnv(a)->GetOwnerSheet());
    EXPECT_EQ(1u, copy->GetTexEnv(a)->GetTextureID());
    EXPECT_FLOAT_EQ(3.0f, copy->GetVector(FastPropertyName("_CopyB_ST")).x);
    EXPECT_FLOAT_EQ(1.5f, copy->GetFloat(FastPropertyName("_CopyF")));
    // The copy's environment writes the copy's vector.
    copy->GetTexEnv(a)->TextureUVScaleChanged(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(0.5f, copy->GetVector(FastPropertyName("_CopyA_ST")).x);
    copy->Release();
}

TEST_F(RuntimeShaderTest, LerpBlendsFloatsAndVectorsOfTheFirstSheet)
{
    PropertySheet a, b, out;
    const FastPropertyName f("_LerpF"), g("_LerpG"), v("_LerpV"), onlyB("_LerpB");
    a.SetFloat(f, 2);
    a.SetFloat(g, 4);
    b.SetFloat(f, 4);
    b.SetFloat(onlyB, 1);
    a.SetVector(v, 1, 1, 1, 1);
    out.LerpProperties(a, b, 0.5f);
    EXPECT_EQ(3.0f, out.GetFloat(f));
    EXPECT_EQ(2.0f, out.GetFloat(g));  // towards 0
    EXPECT_EQ(0.5f, out.GetVector(v).x);
    EXPECT_FALSE(out.HasProperty(onlyB));
}

TEST(MurmurHash2A, PublishedAlgorithmValues)
{
    struct Case { const char* text; size_t length; uint32_t seed; uint32_t hash; };
    const Case cases[] = {{"", 0, 0x9747b28c, 0xe37c4f59}, {"a", 1, 0x9747b28c, 0x541bc5c9}, {"abc", 3, 0x9747b28c, 0x4e0e2aa7},
                          {"abcd", 4, 0x9747b28c, 0xbfd2bf11}, {"Hello, world!", 13, 0x9747b28c, 0x182ff3e5}};
    for (const Case& c : cases)
        EXPECT_EQ(c.hash, MurmurHash2A(c.text, c.length, c.seed)) << c.text;
}
