// Texture bindings from scripts: settings and pixels reach the textures, the readable rule, creation
// errors, array sizes, image loading, PNG encoding (decoded by ImageMagick) and atlas packing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace
{
const char kUnreadable[] = "NerinException: Texture 'Locked' is not readable, the texture memory can not be accessed from scripts. You "
                           "can make the texture readable in the Texture Import Settings.";

class TextureBindings : public ::testing::Test
{
protected:
    // The device compresses to DXT, so that what the bindings ask for shows.
    void SetUp() override
    {
        SetGfxDevice(&m_Device);
        m_HadS3TC = gGraphicsCaps.hasS3TCCompression;
        gGraphicsCaps.hasS3TCCompression = true;
    }
    void TearDown() override
    {
        for (int id : m_Ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
        SetGfxDevice(nullptr);
        gGraphicsCaps.hasS3TCCompression = m_HadS3TC;
    }
    // A texture made by a script.
    Texture2D& Create(int width, int height, int format, bool mipmap, const char* name = "Made")
    {
        unsigned char mips = mipmap ? 1 : 0;
        MonoObject* wrapper = CallScript("TextureScripts", "Create", { &width, &height, &format, &mips });
        Texture2D* texture = static_cast<Texture2D*>(static_cast<Object*>(GetCachedPtrFromScriptingWrapper(wrapper)));
        EXPECT_NE(nullptr, texture);
        m_Ids.push_back(texture->GetInstanceID());
        texture->SetName(name);
        return *texture;
    }
    static MonoObject* W(Object& o) { return ObjectToScriptingObjectImpl(&o); }
    static std::string Bytes(MonoArray* array)
    {
        return array != nullptr ? std::string(mono_array_addr(array, char, 0), mono_array_length(array)) : std::string();
    }

    RecordingGfxDevice m_Device;
    bool m_HadS3TC = false;
    std::vector<int> m_Ids;
};
}

TEST_F(TextureBindings, CreationSettingsAndSizes)
{
    Texture2D& texture = Create(8, 4, 4, true);
    EXPECT_EQ(kTexFormatRGBA32, texture.GetTextureFormat());
    EXPECT_TRUE(texture.HasMipMap());
    EXPECT_EQ(1, int(texture.GetStoredColorSpace()));
    ExpectChecks(CallScriptString("TextureScripts", "Settings", { W(texture) }),
                 { { "filterMode", "Trilinear" }, { "anisoLevel", "4" }, { "wrapMode", "Clamp" }, { "mipMapBias", "0.500" }, { "width", "8" },
                   { "height", "4" }, { "texelSize", "0.125 0.250" }, { "masterTextureLimit", "0" }, { "anisotropicFiltering", "Enable" },
                   { "mipmapCount", "4" }, { "format", "RGBA32" }, { "GetNativeTexturePtr", texture.GetNativeTexturePtr() != 0 ? "True" : "False" },
                   { "GetNativeTextureID", "0" } });
    EXPECT_EQ(2, texture.GetFilterMode());
    EXPECT_EQ(4, texture.GetAnisoLevel());
    EXPECT_EQ(1, texture.GetWrapMode());
    EXPECT_FLOAT_EQ(0.5F, texture.GetMipMapBias());
    int width = 2, height = 2;
    MonoObject* linear = CallScript("TextureScripts", "CreateLinear", { &width, &height });
    Texture2D* linearTexture = static_cast<Texture2D*>(static_cast<Object*>(GetCachedPtrFromScriptingWrapper(linear)));
    ASSERT_NE(nullptr, linearTexture);
    m_Ids.push_back(linearTexture->GetInstanceID());
    EXPECT_EQ(0, int(linearTexture->GetStoredColorSpace()));
}

TEST_F(TextureBindings, InvalidCreationRaises)
{
    struct Row
    {
        int kind, width, height, format;
    };
    const Row rows[] = { { 0, -1, 4, 4 }, { 0, 20000, 4, 4 }, { 0, 4, 4, 99 }, { 1, 3, 3, 4 }, { 2, 3, 4, 5 }, { 2, 2048, 4, 5 }, { 2, 4, 4, 12 } };
    for (const Row& row : rows)
    {
        LogCapture log;
        int kind = row.kind, width = row.width, height = row.height, format = row.format;
        EXPECT_EQ("NerinException: Failed to create texture because of invalid parameters.",
                  CallScriptString("TextureScripts", "CreateFailure", { &kind, &width, &height, &format }))
            << row.kind << " " << row.width << " " << row.format;
    }
}

TEST_F(TextureBindings, PixelsReachTheTextureAndArraysHaveTheirSizes)
{
    Texture2D& texture = Create(4, 4, 4, false);
    ExpectChecks(CallScriptString("TextureScripts", "Pixels", { W(texture) }),
                 { { "GetPixel", "1.000 0.502 0.000 1.000" }, { "GetPixels", "4 0.000 0.000 1.000 1.000" },
                   { "GetPixelBilinear", "0.000 0.000 1.000 1.000" }, { "GetPixels32", "16 10 20 30 40" }, { "past the chain", "1" }, { "negative level", "1" },
                   { "overflowing block", "True" }, { "empty block", "0" } });
    EXPECT_NEAR(0.5F, texture.GetPixel(0, 1, 2).g, 0.01F);
    EXPECT_FLOAT_EQ(1.0F, texture.GetPixel(0, 3, 3).b);
    ColorRGBA32 first[16];
    ASSERT_TRUE(texture.GetPixels32(0, first));
    EXPECT_EQ(10, first[0].r);
    EXPECT_EQ(40, first[0].a);
}

TEST_F(TextureBindings, EncodedPNGDecodesToThePixels)
{
    Texture2D& texture = Create(3, 2, 4, false);
    const ColorRGBA32 pixels[6] = { { 255, 0, 0, 255 }, { 0, 255, 0, 128 }, { 0, 0, 255, 255 }, { 10, 20, 30, 40 }, { 200, 100, 50, 255 }, { 0, 0, 0, 0 } };
    texture.SetPixels32(0, pixels, 6);
    const std::string png = Bytes(reinterpret_cast<MonoArray*>(CallScript("TextureScripts", "Encode", { W(texture) })));
    ASSERT_GT(png.size(), 8u);
    // A folder of this test's own, so that test programs running side by side never share the files.
    std::string folder = ::testing::TempDir() + "/nerin-encoded-png-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder.data()));
    const std::string pngPath = folder + "/encoded.png", rawPath = folder + "/encoded.rgba";
    std::ofstream(pngPath, std::ios::binary) << png;
    const ChildResult converted = RunChildProgram({ .arguments = { "convert", pngPath, "-depth", "8", "rgba:" + rawPath } });
    ASSERT_EQ(0, converted.exitStatus) << converted.Describe() << "\n" << converted.output;
    std::string raw;
    {
        std::ifstream in(rawPath, std::ios::binary);
        raw.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ASSERT_EQ(24u, raw.size());
    // The file's rows run top-down, the texture's bottom-up.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const ColorRGBA32& expected = pixels[y * 3 + x];
            const unsigned char* got = reinterpret_cast<const unsigned char*>(raw.data()) + ((1 - y) * 3 + x) * 4;
            EXPECT_EQ(expected.r, got[0]) << x << "," << y;
            EXPECT_EQ(expected.g, got[1]) << x << "," << y;
            EXPECT_EQ(expected.b, got[2]) << x << "," << y;
            EXPECT_EQ(expected.a, got[3]) << x << "," << y;
        }

    // Loaded into a DXT5 texture the image is compressed; into an RGBA32 texture it stays as it is.
    MonoArray* bytes = mono_array_new(mono_domain_get(), mono_get_byte_class(), png.size());
    std::memcpy(mono_array_addr(bytes, char, 0), png.data(), png.size());
    Texture2D& compressed = Create(4, 4, 12, false);
    Texture2D& plain = Create(4, 4, 4, false);
    EXPECT_TRUE(CallScriptBool("TextureScripts", "Load", { W(compressed), bytes }));
    EXPECT_TRUE(CallScriptBool("TextureScripts", "Load", { W(plain), bytes }));
    EXPECT_EQ(kTexFormatDXT5, compressed.GetTextureFormat());
    EXPECT_EQ(3, compressed.GetDataWidth());
    EXPECT_FALSE(IsDXTFormat(plain.GetTextureFormat()));
    ColorRGBA32 loaded[6];
    ASSERT_TRUE(plain.GetPixels32(0, loaded));
    EXPECT_EQ(200, loaded[4].r);
    EXPECT_EQ(128, loaded[1].a);
}

TEST_F(TextureBindings, ResizeAndCompress)
{
    Texture2D& texture = Create(4, 4, 4, false);
    EXPECT_EQ("True True 16x8 DXT5", CallScriptString("TextureScripts", "ResizeAndCompress", { W(texture) }));
    EXPECT_EQ(16, texture.GetDataWidth());
}

// Every member under the rule raises its message; Resize with a format and Compress do not.
TEST_F(TextureBindings, UnreadableTexturesRaiseTheReadableRule)
{
    Texture2D& texture = Create(4, 4, 4, false, "Locked");
    CallScript("TextureScripts", "MakeUnreadable", { W(texture) });
    ASSERT_FALSE(texture.IsReadable());
    LogCapture log;
    const std::string expected = std::string("SetPixel ") + kUnreadable + "\nGetPixel " + kUnreadable + "\nGetPixelBilinear " + kUnreadable +
                                 "\nSetPixels " + kUnreadable + "\nSetPixels32 " + kUnreadable + "\nGetPixels " + kUnreadable + "\nGetPixels32 " +
                                 kUnreadable + "\nApply " + kUnreadable + "\nResize(w, h) " + kUnreadable + "\nReadPixels " + kUnreadable +
                                 "\nEncodeToPNG " + kUnreadable + "\nResize(w, h, format, mips) no exception\nCompress no exception";
    EXPECT_EQ(expected, CallScriptString("TextureScripts", "Unreadable", { W(texture) }));
}

// One unreadable input: logged once, packed as missing, and still one rectangle per input.
TEST_F(TextureBindings, PackTexturesLogsAnUnreadableInputOnce)
{
    Texture2D& atlas = Create(4, 4, 4, false);
    Texture2D& a = Create(8, 8, 4, false);
    Texture2D& unreadable = Create(8, 8, 4, false, "Locked");
    Texture2D& b = Create(16, 8, 4, false);
    unreadable.SetIsReadable(false);
    LogCapture log;
    const std::string packed = CallScriptString("TextureScripts", "Pack", { W(atlas), W(a), W(unreadable), W(b) });
    EXPECT_EQ(1, log.Count("Texture atlas needs textures to have Readable flag set!"));
    ASSERT_EQ('4', packed[0]) << packed;
    EXPECT_NE(std::string::npos, packed.find("| 0.000 0.000 0.000 0.000 |")) << packed;
    EXPECT_GE(atlas.GetDataWidth(), 16);
}

TEST_F(TextureBindings, CubemapFacesAndItsReadableRule)
{
    int size = 4;
    const std::string unreadable =
        "NerinException: Texture '' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable "
        "in the Texture Import Settings.";
    ExpectChecks(CallScriptString("TextureScripts", "CubemapPixels", { &size }),
                 { { "GetPixel", "0.000 1.000 0.000 1.000" }, { "GetPixels", "16 0.502 0.502 0.502 1.000" }, { "format", "RGBA32" },
{ "after Apply", unreadable }, { "SetPixel after Apply", unreadable },
                   { "GetPixels after Apply", unreadable }, { "SetPixels after Apply", unreadable }, { "Apply after Apply", unreadable } });
}

TEST_F(TextureBindings, VolumePixels)
{
    ExpectChecks(CallScriptString("TextureScripts", "VolumePixels"),
                 { { "depth", "2" }, { "format", "ARGB32" }, { "GetPixels", "16 0.937" }, { "past the chain", "1" } });
}

TEST_F(TextureBindings, DestroyedTexturesRaiseTheEmptyNullReference)
{
    Texture2D& texture = Create(4, 4, 4, false);
    Cubemap* cubemap = CreateObjectFromCode<Cubemap>();
    Texture3D* volume = CreateObjectFromCode<Texture3D>();
    MonoObject* wrappers[] = { W(texture), W(*cubemap), W(*volume) };
    DestroySingleObject(&texture);
    DestroySingleObject(cubemap);
    DestroySingleObject(volume);
    EXPECT_EQ("", CallScriptString("TextureScripts", "Destroyed", { wrappers[0], wrappers[1], wrappers[2] }));
}
