// 2D textures: initialisation limits, device sizes and the scaled and padded upload copies, dropping
// pixel data after upload, the master texture limit, pixel views and extraction, and the stored layout
// read from hand-made bytes in both byte orders, including damaged data.

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Interfaces/IPersistentManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

TEST(Texture2D, InitTextureChecksSizeAndFormat)
{
    struct Case
    {
        int width, height;
        TextureFormat format;
        bool ok;
        const char* message;
    };
    const Case cases[] = {
        {10000, 1, kTexFormatAlpha8, true, nullptr},
        {1, 10000, kTexFormatAlpha8, true, nullptr},
        {10001, 1, kTexFormatAlpha8, false, "Texture has out of range widht / height"},
        {-1, 4, kTexFormatAlpha8, false, "Texture has out of range widht / height"},
        {4, 10001, kTexFormatAlpha8, false, "Texture has out of range widht / height"},
        {4, 4, 0, false, "TextureFormat is invalid!"},
        {4, 4, 14, false, "TextureFormat is invalid!"},
        {4, 4, 48, false, "TextureFormat is invalid!"},
    };
    DeviceScope scope;
    TextureScope objects;
    for (const Case& c : cases)
    {
        Texture2D* t = objects.Make<Texture2D>();
        LogCapture log;
        EXPECT_EQ(c.ok, t->InitTexture(c.width, c.height, c.format, 0, 1))
            << c.width << "x" << c.height << " " << c.format;
        if (c.ok)
        {
            EXPECT_EQ(c.width, t->GetDataWidth());
            EXPECT_NE(nullptr, t->GetRawImageData());
            EXPECT_TRUE(log.Messages().empty());
        }
        else
        {
            EXPECT_EQ(1, log.Count(c.message));
            EXPECT_EQ(0, t->GetDataWidth());
            EXPECT_EQ(nullptr, t->GetRawImageData());
        }
    }
}

TEST(Texture2D, DeviceSizesAndUploadCopies)
{
    struct Case
    {
        int npot, width, height;
        TextureFormat format;
        bool mip;
        int glWidth, glHeight;
        int wrap;
        int scaledWidth, scaledHeight;
        TextureFormat scaledFormat;
        bool padded;
    };
    const Case cases[] = {
        {1, 100, 60, kTexFormatARGB32, false, 100, 60, 1, 100, 60, kTexFormatARGB32, false},
        {1, 100, 60, kTexFormatARGB32, true, 128, 64, 0, 128, 64, kTexFormatARGB32, true},
        {0, 100, 60, kTexFormatARGB32, false, 128, 64, 0, 128, 64, kTexFormatARGB32, true},
        // Exact powers of two fit a device without non-power-of-two support as they are.
        {0, 64, 32, kTexFormatARGB32, false, 64, 32, 0, 64, 32, kTexFormatARGB32, false},
        {0, 1, 128, kTexFormatARGB32, true, 1, 128, 0, 1, 128, kTexFormatARGB32, false},
        {2, 6, 6, kTexFormatDXT1, false, 8, 8, 0, 6, 6, kTexFormatRGBA32, true},
        {2, 8, 8, kTexFormatDXT1, true, 8, 8, 0, 8, 8, kTexFormatDXT1, false},
    };
    for (const Case& c : cases)
    {
        DeviceScope scope(c.npot);
        TextureScope objects;
        Texture2D* t = objects.Make<Texture2D>();
        ASSERT_TRUE(t->InitTexture(c.width, c.height, c.format, c.mip ? Texture2D::kInitMipMaps : 0, 1));
        std::memset(t->GetRawImageData(), 0x40, t->GetCompleteImageSize());
        EXPECT_EQ(c.glWidth, t->GetGLWidth()) << c.width << " npot " << c.npot;
        EXPECT_EQ(c.glHeight, t->GetGLHeight());
        EXPECT_EQ(c.wrap, t->GetWrapMode());
        t->UpdateImageDataDontTouchMipmap();

        const std::vector<UploadCall>& uploads = scope.device().uploads;
        ASSERT_EQ(c.padded ? 2u : 1u, uploads.size());
        EXPECT_EQ(t->GetTextureID(), uploads[0].texture);
        EXPECT_EQ(c.scaledWidth, uploads[0].width);
        EXPECT_EQ(c.scaledHeight, uploads[0].height);
        EXPECT_EQ(c.scaledFormat, uploads[0].format);
        EXPECT_EQ(1u, uploads[0].uploadFlags);
        if (!c.mip)
        {
            EXPECT_EQ(CalculateImageSize(c.scaledWidth, c.scaledHeight, c.scaledFormat), int(uploads[0].data.size()));
        }
        if (c.padded)
        {
            EXPECT_NE(t->GetTextureID(), uploads[1].texture);
            EXPECT_EQ(t->GetUnscaledTextureID(), uploads[1].texture);
            EXPECT_EQ(c.glWidth, uploads[1].width);
            EXPECT_EQ(c.glHeight, uploads[1].height);
            EXPECT_EQ(c.format, uploads[1].format);
            EXPECT_TRUE(t->IsUnscaledUploaded());
        }
        else
            EXPECT_EQ(t->GetTextureID(), t->GetUnscaledTextureID());
        // The device never reads past the buffer it is given: every level it is told about is there.
        for (const UploadCall& u : uploads)
        {
            int expected = 0;
            for (int level = 0; level < u.mipCount; ++level)
                expected += CalculateImageSize(std::max(u.width >> level, 1), std::max(u.height >> level, 1), u.format);
            EXPECT_LE(expected, int(u.data.size()));
        }
    }
}

TEST(Texture2D, NextPowerOfTwoKeepsExactPowers)
{
    const struct { unsigned value, next; } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {63, 64}, {64, 64}, {65, 128},
        {1u << 30, 1u << 30}, {(1u << 30) + 1, 1u << 31}, {1u << 31, 1u << 31},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.next, NextPowerOfTwo(c.value)) << c.value;
}

TEST(Texture2D, PaddedCopyRepeatsTheEdgeTexels)
{
    DeviceScope scope(0);
    TextureScope objects;
    Texture2D* t = objects.Make<Texture2D>();
    ASSERT_TRUE(t->InitTexture(3, 2, kTexFormatAlpha8, 0, 1));
    const uint8_t texels[6] = {1, 2, 3, 4, 5, 6}; // rows (1 2 3) and (4 5 6)
    std::memcpy(t->GetRawImageData(), texels, 6);
    t->UpdateImageDataDontTouchMipmap();
    ASSERT_EQ(2u, scope.device().uploads.size());
    const std::vector<uint8_t> expected = {1, 2, 3, 3, 4, 5, 6, 6};
    EXPECT_EQ(expected,
              std::vector<uint8_t>(scope.device().uploads[1].data.begin(), scope.device().uploads[1].data.begin() + 8));
}

TEST(Texture2D, ApplyWithoutReadabilityDropsThePixelDataForGood)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = objects.Make<Texture2D>();
    ASSERT_TRUE(t->InitTexture(2, 2, kTexFormatRGBA32, Texture2D::kInitMipMaps, 1));
    const uint8_t level0[16] = {0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 100, 100, 100, 100};
    std::memcpy(t->GetRawImageData(), level0, 16);
    t->Apply(true, true);

    ASSERT_EQ(1u, scope.device().uploads.size());
    const UploadCall& u = scope.device().uploads[0];
    EXPECT_EQ(2, u.mipCount);
    ASSERT_EQ(20u, u.data.size());
    EXPECT_EQ(100, u.data[16]); // the rebuilt 1x1 level averages the four texels
    EXPECT_EQ(nullptr, t->GetRawImageData());
    EXPECT_EQ(0, t->GetCompleteImageSize());
    EXPECT_FALSE(t->IsReadable());

    scope.device().Clear();
    t->UploadToGfxDevice();
    EXPECT_TRUE(scope.device().uploads.empty());
    t->UnloadFromGfxDevice(false);
    EXPECT_TRUE(scope.device().deleted.empty());
    t->UnloadFromGfxDevice(true);
    EXPECT_EQ(std::vector<TextureID>{t->GetTextureID()}, scope.device().deleted);
}

TEST(Texture2D, MasterTextureLimitSkipsAtMostAllButTheLastLevel)
{
    struct Case
    {
        int size;
        bool mip;
        int limit;
        int expectedSkip;
    };
    const Case cases[] = {{4, true, 2, 2}, {4, false, 2, 0}, {4, true, 5, 2}, {4, true, -3, 0}};
    DeviceScope scope;
    TextureScope objects;
    for (const Case& c : cases)
    {
        Texture2D* t = objects.Make<Texture2D>();
        ASSERT_TRUE(t->InitTexture(c.size, c.size, kTexFormatRGBA32, c.mip ? Texture2D::kInitMipMaps : 0, 1));
        Texture::SetMasterTextureLimit(c.limit, false);
        scope.device().Clear();
        t->UpdateImageDataDontTouchMipmap();
        ASSERT_EQ(1u, scope.device().uploads.size());
        EXPECT_EQ(c.expectedSkip, scope.device().uploads[0].skipMipLevels) << c.limit << " " << c.mip;
    }
    Texture::SetMasterTextureLimit(0, false);
}

TEST(Texture2D, CreatedEmptyFromCodeIsUploadedOnlyWithData)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = objects.Make<Texture2D>();
    EXPECT_TRUE(scope.device().uploads.empty());
    t->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(scope.device().uploads.empty()); // nothing to upload, which is logged
    ASSERT_TRUE(t->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    t->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(1u, scope.device().uploads.size());
}

TEST(Texture2D, PixelViewsStayInsideTheData)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = objects.Make<Texture2D>();
    ASSERT_TRUE(t->InitTexture(8, 4, kTexFormatRGBA32, Texture2D::kInitMipMaps, 1));
    ImageReference view;
    ASSERT_TRUE(t->GetImageReferenceInternal(&view, 0, 3));
    EXPECT_EQ(1, view.GetWidth());
    EXPECT_EQ(1, view.GetHeight());
    EXPECT_EQ(t->GetRawImageData() + CalculateMipMapOffset(8, 4, kTexFormatRGBA32, 3), view.GetImageData());
    EXPECT_FALSE(t->GetImageReferenceInternal(&view, 0, 4));
    EXPECT_FALSE(t->GetImageReferenceInternal(&view, 1, 0));
    EXPECT_FALSE(t->GetImageReferenceInternal(&view, -1, 0));

    Texture2D* dxt = objects.Make<Texture2D>();
    ASSERT_TRUE(dxt->InitTexture(4, 4, kTexFormatDXT1, 0, 1));
    EXPECT_FALSE(dxt->GetImageReferenceInternal(&view, 0, 0));
}

TEST(Texture2D, ExtractImagePicksTheBestFittingLevel)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = objects.Make<Texture2D>();
    ASSERT_TRUE(t->InitTexture(8, 8, kTexFormatAlpha8, Texture2D::kInitMipMaps, 1));
    std::memset(t->GetRawImageData(), 10, t->GetCompleteImageSize());
    std::memset(t->GetRawImageData() + 64, 77, 16); // level 1, 4x4
    Image destination(4, 4, kTexFormatAlpha8);
    ASSERT_TRUE(t->ExtractImage(&destination, 0));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(77, destination.GetImageData()[i]);
    EXPECT_FALSE(t->ExtractImage(&destination, 1));
}

TEST(Texture2D, MissingPixelDataIsReportedWithTheReason)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = objects.Make<Texture2D>();
    t->SetName("Sky");
    LogCapture log;
    EXPECT_FALSE(t->CheckHasPixelData());
    EXPECT_EQ(1, log.Count("Texture 'Sky' has no data"));
    t->SetIsReadable(false);
    EXPECT_FALSE(t->CheckHasPixelData());
    EXPECT_EQ(1, log.Count("Texture 'Sky' is not readable, the texture memory can not be accessed from scripts."));
}

TEST(Texture2D, StoredLayoutReadsInBothByteOrders)
{
    // Stored texels 01 02 03 04 ...; 16-bit formats come back with their bytes swapped from a file of
    // the other byte order, 32-bit colour bytes never are.
    struct Case
    {
        TextureFormat format;
        int imageBytes;
        bool bigEndian;
        std::vector<uint8_t> expected;
    };
    const std::vector<uint8_t> stored = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Case cases[] = {
        {kTexFormatRGB565, 8, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {kTexFormatRGB565, 8, true, {2, 1, 4, 3, 6, 5, 8, 7}},
        {kTexFormatRGBA32, 16, true, stored},
        {kTexFormatRGBA32, 16, false, stored},
        {kTexFormatARGBFloat, 64, true, {}},
    };
    for (const Case& c : cases)
    {
        DeviceScope scope(1);
        TextureScope objects;
        StoredTexture2D s;
        s.name = "stone";
        s.format = int32_t(c.format);
        s.completeImageSize = c.imageBytes;
        s.byteCount = c.imageBytes;
        s.imageData.assign(c.imageBytes, 0);
        for (int i = 0; i < c.imageBytes; ++i)
            s.imageData[i] = uint8_t(i + 1);
        s.filter = 2;
        s.aniso = 3;
        s.mipBias = -0.25F;
        s.wrap = 1;
        s.usage = 2;
        s.colorSpace = 1;
        s.readable = false;
        const std::vector<uint8_t> bytes = WriteStoredTexture2D(s, c.bigEndian).data();

        for (bool safe : {false, true})
        {
            Texture2D* t = objects.Make<Texture2D>();
            Texture2D* layout = objects.Make<Texture2D>();
            LogCapture log;
            ASSERT_TRUE(safe ? SafeReadObject(*t, *layout, bytes, c.bigEndian) : ReadObjectBytes(*t, bytes, c.bigEndian));
            EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
            EXPECT_STREQ("stone", t->GetName());
            EXPECT_EQ(2, t->GetDataWidth());
            EXPECT_EQ(2, t->GetDataHeight());
            EXPECT_EQ(c.format, t->GetTextureFormat());
            EXPECT_EQ(1, t->GetImageCount());
            EXPECT_FALSE(t->IsReadable());
            EXPECT_EQ(2, t->GetFilterMode());
            EXPECT_EQ(3, t->GetAnisoLevel());
            EXPECT_EQ(-0.25F, t->GetMipMapBias());
            EXPECT_EQ(1, t->GetWrapMode());
            EXPECT_EQ(kTexUsageLightmapRGBM, t->GetUsageMode());
            EXPECT_EQ(kTexColorSpaceSRGB, t->GetStoredColorSpace());
            EXPECT_EQ(2, t->GetGLWidth());
            EXPECT_EQ(0.5F, t->GetTexelSizeX());
            ASSERT_NE(nullptr, t->GetRawImageData());
            std::vector<uint8_t> data(t->GetRawImageData(), t->GetRawImageData() + c.imageBytes);
            if (c.format == kTexFormatARGBFloat)
            {
                for (int i = 0; i < c.imageBytes; i += 4)
                    EXPECT_EQ(std::vector<uint8_t>({uint8_t(i + 4), uint8_t(i + 3), uint8_t(i + 2), uint8_t(i + 1)}),
                              std::vector<uint8_t>(data.begin() + i, data.begin() + i + 4));
            }
            else
                EXPECT_EQ(c.expected, data) << c.format << (c.bigEndian ? " big" : " little") << (safe ? " safe" : "");
        }
    }
}

TEST(Texture2D, WritingProducesTheStoredLayout)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = objects.Make<Texture2D>();
    t->SetName("t");
    ASSERT_TRUE(t->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    for (int i = 0; i < 16; ++i)
        t->GetRawImageData()[i] = uint8_t(0xA0 + i);
    t->SetWrapMode(1);
    StoredTexture2D s;
    s.wrap = 1;
    for (int i = 0; i < 16; ++i)
        s.imageData[i] = uint8_t(0xA0 + i);
    EXPECT_EQ(WriteStoredTexture2D(s, false).data(), WriteObjectBytes(*t));
}

TEST(Texture2D, DamagedStoredDataFailsTheLoad)
{
    struct Case
    {
        const char* what;
        StoredTexture2D stored;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change)
    {
        StoredTexture2D s;
        change(s);
        cases.push_back({what, s});
    };
    add("image size below the format's",
        [](StoredTexture2D& s)
        {
            s.completeImageSize = 8;
            s.byteCount = 8;
            s.imageData.resize(8);
        });
    add("image size above the format's",
        [](StoredTexture2D& s)
        {
            s.completeImageSize = 32;
            s.byteCount = 32;
            s.imageData.resize(32);
        });
    add("byte count short of the images",
        [](StoredTexture2D& s)
        {
            s.byteCount = 12;
            s.imageData.resize(12);
        });
    add("two images stored as one", [](StoredTexture2D& s) { s.imageCount = 2; });
    add("mip flag without the mip chain", [](StoredTexture2D& s) { s.mipMap = true; });
    add("width out of range", [](StoredTexture2D& s) { s.width = 20000; });
    add("negative height", [](StoredTexture2D& s) { s.height = -2; });
    add("unknown format", [](StoredTexture2D& s) { s.format = 20; });
    add("negative image count", [](StoredTexture2D& s) { s.imageCount = -1; });
    add("byte count past the end", [](StoredTexture2D& s) { s.byteCount = 4096; });
    add("huge images",
        [](StoredTexture2D& s)
        {
            s.width = 8192;
            s.height = 8192;
            s.format = 6;
            s.completeImageSize = 8192 * 8192 * 16;
            s.imageCount = 4;
        });

    for (const Case& c : cases)
    {
        DeviceScope scope;
        TextureScope objects;
        Texture2D* t = objects.Make<Texture2D>();
        LogCapture log;
        ReadObjectBytes(*t, WriteStoredTexture2D(c.stored, false).data(), false);
        EXPECT_EQ(1, log.Count("has damaged data")) << c.what;
        EXPECT_EQ(nullptr, t->GetRawImageData()) << c.what;
        EXPECT_EQ(0, t->GetDataWidth()) << c.what;
        EXPECT_EQ(0, t->GetImageCount()) << c.what;
        t->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(scope.device().uploads.empty()) << c.what;
        // The damaged data's error says it all: the emptied texture uploads nothing, silently.
        EXPECT_FALSE(log.Contains("No Texture memory available to upload")) << c.what;
    }
}

// A texture without texels in one direction (stored so, not damaged) has nothing to upload, and says
// nothing about it.
TEST(Texture2D, ATextureEmptyInOneDirectionUploadsNothingSilently)
{
    const struct
    {
        int width, height;
    } cases[] = {{4, 0}, {0, 4}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        DeviceScope scope;
        TextureScope objects;
        Texture2D* t = objects.Make<Texture2D>();
        StoredTexture2D s;
        s.width = c.width;
        s.height = c.height;
        s.completeImageSize = 0;
        s.imageCount = 0;
        s.byteCount = 0;
        s.imageData.clear();
        LogCapture log;
        ReadObjectBytes(*t, WriteStoredTexture2D(s, false).data(), false);
        EXPECT_EQ(c.width, t->GetDataWidth());
        EXPECT_EQ(c.height, t->GetDataHeight());
        t->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(scope.device().uploads.empty());
        EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    }
}

TEST(Texture2D, StoredColourSpaceReachesTheDeviceOnlyInLinearRendering)
{
    struct Case
    {
        ColorSpace active;
        int expected;
    };
    const Case cases[] = {{kLinearColorSpace, kTexColorSpaceSRGB},
                          {kGammaColorSpace, kTexColorSpaceLinear},
                          {kUninitializedColorSpace, kTexColorSpaceLinear}};
    for (const Case& c : cases)
    {
        DeviceScope scope;
        TextureScope objects;
        SetActiveColorSpace(c.active);
        Texture2D* t = objects.Make<Texture2D>();
        ASSERT_TRUE(t->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
        t->SetStoredColorSpaceNoDirtyNoApply(kTexColorSpaceSRGB);
        t->UpdateImageDataDontTouchMipmap();
        ASSERT_EQ(1u, scope.device().uploads.size());
        EXPECT_EQ(c.expected, scope.device().uploads[0].colorSpace) << c.active;
        EXPECT_EQ(c.expected, scope.device().params.back().colorSpace) << c.active;
    }
    SetActiveColorSpace(kUninitializedColorSpace);
}

TEST(Texture2D, NativeHandleWrapsADeviceTextureWithoutPixelMemory)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = objects.Make<Texture2D>();
    ASSERT_TRUE(t->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 4711));
    EXPECT_EQ(nullptr, t->GetRawImageData());
    EXPECT_EQ(16, t->GetGLWidth());
    EXPECT_EQ(4711, TextureIdMap::QueryNativeTexture(t->GetTextureID()));
}

namespace
{
// A persistent manager whose reload reads back stored defaults: the settings a file would hold.
class ReloadingStorage : public IPersistentManager
{
public:
    Object* ReadObject(int) override { return nullptr; }
    Object* ReadObjectThreaded(int) override { return nullptr; }
    bool IsObjectAvailable(int) override { return false; }
    void MakeObjectUnpersistent(int, int) override {}
    void InstanceIDToLocalSerializedObjectIdentifier(int, LocalSerializedObjectIdentifier& out) override { out = LocalSerializedObjectIdentifier(); }
    void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier&, int& outInstanceID) override { outInstanceID = 0; }
    bool ReloadFromDisk(Object* object) override
    {
        reloaded.push_back(object);
        static_cast<Texture2D*>(object)->GetSettings().Reset();
        return true;
    }
    std::vector<Object*> reloaded;
};
} // namespace

TEST(Texture2D, DroppedPixelDataIsRebuiltFromItsFile)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = objects.Make<Texture2D>();
    ASSERT_TRUE(t->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    t->SetIsReadable(false);
    t->UpdateImageDataDontTouchMipmap(); // drops the data, but may be reloaded
    ASSERT_EQ(nullptr, t->GetRawImageData());
    t->SetFilterMode(2);

    IPersistentManager* const installed = GetIPersistentManager();
    SetIPersistentManager(nullptr);
    LogCapture log;
    t->UploadToGfxDevice();
    EXPECT_EQ(1, log.Count("Trying to reload asset from disk that is not stored on disk")) << "no persistent manager";

    ReloadingStorage storage;
    SetIPersistentManager(&storage);
    scope.device().Clear();
    t->UploadToGfxDevice();
    SetIPersistentManager(installed);
    EXPECT_EQ(std::vector<Object*>{t}, storage.reloaded);
    EXPECT_EQ(2, t->GetFilterMode()); // the settings survive the reload
    ASSERT_FALSE(scope.device().params.empty());
    EXPECT_EQ(2, scope.device().params.back().filter);
}

TEST(Texture2D, DeviceReloadRequestReuploadsEveryTexture)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* t = objects.Make<Texture2D>();
    ASSERT_TRUE(t->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    t->UpdateImageDataDontTouchMipmap();
    scope.device().Clear();
    scope.device().CommonReloadResources(4);
    EXPECT_EQ(std::vector<TextureID>{t->GetTextureID()}, scope.device().deleted);
    ASSERT_EQ(1u, scope.device().uploads.size());
    EXPECT_EQ(1u, scope.device().uploads[0].uploadFlags);
}

TEST(Texture2D, ByteOrderConversionOfPixelData)
{
    struct Case
    {
        TextureFormat format;
        bool swapBlocks;
        std::vector<uint8_t> expected;
    };
    const std::vector<uint8_t> source = {1, 2, 3, 4, 5, 6, 7, 8};
    const Case cases[] = {
        {kTexFormatRGB565, false, {2, 1, 4, 3, 6, 5, 8, 7}},
        {kTexFormatARGB4444, false, {2, 1, 4, 3, 6, 5, 8, 7}},
        {kTexFormatRGBA4444, false, {2, 1, 4, 3, 6, 5, 8, 7}},
        {kTexFormatARGBFloat, false, {4, 3, 2, 1, 8, 7, 6, 5}},
        {kTexFormatRGBA32, true, source},
        {kTexFormatAlphaLum16, false, source},
        {kTexFormatDXT1, false, source},
        {kTexFormatDXT5, true, {2, 1, 4, 3, 6, 5, 8, 7}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> written(source.size());
        ConvertTextureEndianessWrite(c.format, source.data(), written.data(), source.size(), c.swapBlocks);
        EXPECT_EQ(c.expected, written) << c.format;
        if (!c.swapBlocks)
        {
            std::vector<uint8_t> inPlace = source;
            ConvertTextureEndianessRead(c.format, inPlace.data(), inPlace.size());
            EXPECT_EQ(c.expected, inPlace) << c.format;
        }
    }
}

TEST(Texture2D, FilledFromAPngFileAndUploaded)
{
    DeviceScope scope;
    TextureScope objects;
    Image source(3, 2, kTexFormatRGBA32);
    for (int i = 0; i < 24; ++i)
        source.GetImageData()[i] = uint8_t(10 * i);
    dynamic_array<uint8_t> png;
    ASSERT_TRUE(ConvertImageToPNGBuffer(source, png));

    Texture2D* t = objects.Make<Texture2D>();
    ASSERT_TRUE(LoadMemoryBufferIntoTexture(*t, png.data(), png.size(), kLoadImageUncompressed, false));
    EXPECT_EQ(3, t->GetDataWidth());
    EXPECT_EQ(2, t->GetDataHeight());
    ASSERT_NE(nullptr, t->GetRawImageData());
    ImageReference view;
    ASSERT_TRUE(t->GetImageReferenceInternal(&view, 0, 0));
    Image loaded(3, 2, kTexFormatRGBA32);
    loaded.BlitImage(view);
    EXPECT_TRUE(loaded == source);
    EXPECT_FALSE(scope.device().uploads.empty());
}

TEST(Texture2D, CompressedTextureOfOddSizeUploadsDecodedAndBlockCopies)
{
    DeviceScope scope(2);
    TextureScope objects;
    Texture2D* t = objects.Make<Texture2D>();
    ASSERT_TRUE(t->InitTexture(6, 6, kTexFormatDXT1, 0, 1));
    ASSERT_EQ(32, t->GetCompleteImageSize());
    // Four DXT1 blocks of pure red: colour 0 = 0xF800 (RGB565), every index 0.
    const std::vector<uint8_t> block = {0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i)
        blocks.insert(blocks.end(), block.begin(), block.end());
    std::memcpy(t->GetRawImageData(), blocks.data(), blocks.size());
    t->UpdateImageDataDontTouchMipmap();

    ASSERT_EQ(2u, scope.device().uploads.size());
    const UploadCall& scaled = scope.device().uploads[0];
    ASSERT_EQ(6 * 6 * 4, int(scaled.data.size()));
    for (int i = 0; i < 36; ++i)
        ASSERT_EQ((std::vector<uint8_t>{255, 0, 0, 255}),
                  std::vector<uint8_t>(scaled.data.begin() + 4 * i, scaled.data.begin() + 4 * i + 4))
            << i;
    const UploadCall& padded = scope.device().uploads[1];
    EXPECT_EQ(blocks, padded.data);
    EXPECT_EQ(t->GetUnscaledTextureID(), padded.texture);
}
