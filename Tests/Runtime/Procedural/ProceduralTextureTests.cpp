// Output textures on a recording device: the waiting placeholder and the baked pixels at awakening,
// generated results uploaded in place or recreated, the readable copy, and GetPixels32's refusals.

#include <gtest/gtest.h>

#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Math/Color.h"
#include "Tests/Runtime/Procedural/ProceduralTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace
{
ProceduralTexture* ReadTexture(TextureScope& objects, const std::string& variant, int ownerID)
{
    ProceduralTexture* texture = MakeForLoading<ProceduralTexture>(objects);
    EXPECT_TRUE(ReadAllObjectBytes(*texture, ProceduralBytes(false, "texture", variant, std::to_string(ownerID)), false));
    return texture;
}

std::vector<uint8_t> Pixels(int count, int seed)
{
    std::vector<uint8_t> pixels(count);
    for (int i = 0; i < count; ++i)
        pixels[i] = uint8_t(i * 5 + seed);
    return pixels;
}
} // namespace

TEST(ProceduralTexture, AwakeningShowsBakedPixelsOrThePlaceholder)
{
    DeviceScope scope;
    TextureScope objects;
    ProceduralMaterial* owner = objects.Make<ProceduralMaterial>();

    ProceduralTexture* baked = ReadTexture(objects, "good", owner->GetInstanceID());
    scope.device().Clear();
    baked->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(1u, scope.device().uploads.size());
    const UploadCall& up = scope.device().uploads[0];
    EXPECT_EQ(baked->GetTextureID(), up.texture);
    std::vector<uint8_t> expected(32);
    for (int i = 0; i < 32; ++i)
        expected[i] = uint8_t((3 * i + 1) % 256);
    EXPECT_EQ(expected, up.data);
    EXPECT_EQ(4, up.width);
    EXPECT_EQ(2, up.height);
    EXPECT_EQ(uint32_t(kTexFormatRGBA32), up.format);
    EXPECT_EQ(1, up.mipCount);
    EXPECT_EQ(1u, up.uploadFlags);
    EXPECT_EQ(0, up.skipMipLevels);
    EXPECT_EQ(ProceduralTexture::kUploadBaked, baked->GetUploadState());
    EXPECT_EQ(4, baked->GetDataWidth());
    EXPECT_EQ(2, baked->GetDataHeight());
    EXPECT_FALSE(baked->HasMipMap());
    // The pixels went to the device; the memory copy is let go.
    EXPECT_TRUE(baked->GetBakedData().empty());
    EXPECT_EQ(4, baked->GetBakedParameters().width);
    ASSERT_FALSE(scope.device().params.empty());
    EXPECT_FALSE(scope.device().params.back().hasMipMap);

    ProceduralTexture* waiting = ReadTexture(objects, "nobake", owner->GetInstanceID());
    scope.device().Clear();
    waiting->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(1u, scope.device().uploads.size());
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), scope.device().uploads[0].data);
    EXPECT_EQ(uint32_t(kTexFormatARGB32), scope.device().uploads[0].format);
    EXPECT_EQ(1, scope.device().uploads[0].width);
    EXPECT_EQ(1, scope.device().uploads[0].mipCount);
    EXPECT_EQ(kTexColorSpaceLinear, scope.device().uploads[0].colorSpace);
    EXPECT_EQ(ProceduralTexture::kUploadWaiting, waiting->GetUploadState());
    EXPECT_EQ(0, waiting->GetDataWidth());

    // A second awakening uploads nothing new; unloading empties the device side.
    scope.device().Clear();
    waiting->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(scope.device().uploads.empty());
    waiting->UnloadFromGfxDevice(false);
    EXPECT_EQ(ProceduralTexture::kUploadNothing, waiting->GetUploadState());
    EXPECT_EQ(1u, scope.device().deleted.size());
}

TEST(ProceduralTexture, BakedPixelsShorterThanTheirShapeShowThePlaceholder)
{
    DeviceScope scope;
    TextureScope objects;
    ProceduralTexture* texture = ReadTexture(objects, "good", 0);
    texture->GetBakedParameters().width = 64;
    LogCapture log;
    scope.device().Clear();
    texture->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(1, log.Count("the baked pixels do not fit"));
    ASSERT_EQ(1u, scope.device().uploads.size());
    EXPECT_EQ(4u, scope.device().uploads[0].data.size());
    EXPECT_EQ(ProceduralTexture::kUploadWaiting, texture->GetUploadState());
}

TEST(ProceduralTexture, GeneratedResultsUpdateInPlaceUntilTheShapeChanges)
{
    DeviceScope scope;
    TextureScope objects;
    ProceduralMaterial* owner = objects.Make<ProceduralMaterial>();
    owner->EnableFlag(ProceduralMaterial::Flag_Readable);
    ProceduralTexture* texture = ReadTexture(objects, "good", owner->GetInstanceID());
    texture->SetOwner(owner);
    texture->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_EQ(kTexFormatRGBA32, texture->GetTextureFormat());

    // 4x4 with its full chain (3 levels): 64 + 16 + 4 bytes.
    std::vector<uint8_t> pixels = Pixels(84, 1);
    SubstanceTexture_ result;
    result.buffer = pixels.data();
    result.level0Width = 4;
    result.level0Height = 4;
    result.mipmapCount = 0;
    scope.device().Clear();
    texture->UploadSubstanceTexture(result);
    EXPECT_EQ(3, result.mipmapCount);
    ASSERT_EQ(1u, scope.device().uploads.size());
    // Every level and nothing past them.
    EXPECT_EQ(84u, scope.device().uploads[0].data.size());
    EXPECT_EQ(1u, scope.device().uploads[0].uploadFlags);
    EXPECT_EQ(3, scope.device().uploads[0].mipCount);
    EXPECT_EQ(1u, scope.device().deleted.size()); // the baked 4x2 texture went first
    EXPECT_EQ(ProceduralTexture::kUploadGenerated, texture->GetUploadState());
    EXPECT_TRUE(texture->HasMipMap());
    // The readable copy holds level 0 only.
    ASSERT_EQ(64u, texture->GetBakedData().size());
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 64),
              std::vector<uint8_t>(texture->GetBakedData().begin(), texture->GetBakedData().end()));
    EXPECT_EQ(4, texture->GetBakedParameters().height);

    // The same shape again: in place, nothing deleted.
    scope.device().Clear();
    result.mipmapCount = 3;
    texture->UploadSubstanceTexture(result);
    ASSERT_EQ(1u, scope.device().uploads.size());
    EXPECT_EQ(0u, scope.device().uploads[0].uploadFlags);
    EXPECT_TRUE(scope.device().deleted.empty());

    // After Invalidate the shape is unknown, so the next result recreates the device texture.
    texture->Invalidate();
    EXPECT_EQ(0, texture->GetDataWidth());
    EXPECT_EQ(48u, texture->GetDataFormat());
    scope.device().Clear();
    texture->UploadSubstanceTexture(result);
    EXPECT_EQ(1u, scope.device().uploads[0].uploadFlags);
    EXPECT_EQ(1u, scope.device().deleted.size());
}

TEST(ProceduralTexture, TheMasterTextureLimitNeverSkipsTheLastLevel)
{
    DeviceScope scope;
    TextureScope objects;
    ProceduralTexture* texture = ReadTexture(objects, "good", 0);
    const int savedLimit = Texture::GetMasterTextureLimit();
    Texture::SetMasterTextureLimit(2, false);
    struct Case
    {
        int mips;
        int skipped;
    };
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}})
    {
        std::vector<uint8_t> pixels = Pixels(84, 0);
        SubstanceTexture_ result;
        result.buffer = pixels.data();
        result.level0Width = 4;
        result.level0Height = 4;
        result.mipmapCount = uint8_t(c.mips);
        scope.device().Clear();
        texture->UploadSubstanceTexture(result);
        ASSERT_EQ(1u, scope.device().uploads.size());
        EXPECT_EQ(c.skipped, scope.device().uploads[0].skipMipLevels) << c.mips;
    }
    Texture::SetMasterTextureLimit(savedLimit, false);
}

TEST(ProceduralTexture, GetPixels32ReadsOnlyRawReadableOutputsAndNeverOverrunsTheArray)
{
    DeviceScope scope;
    TextureScope objects;
    ProceduralMaterial* owner = objects.Make<ProceduralMaterial>();
    owner->SetName("Wall");
    ProceduralTexture* texture = ReadTexture(objects, "good", owner->GetInstanceID());
    texture->SetOwner(owner);
    // The baked pixels stay in memory until awakening: 4x2 RGBA32.
    struct Case
    {
        int format;
        bool readable;
        int width, height;
        const char* warning; // null: read
    };
    const Case cases[] = {
        {0, true, 4, 2, "Substance Wall should be set to RAW in order to use GetPixels32 on its texture outputs."},
        {1, false, 4, 2, "The isReadable property of Substance Wall should be set to true in order to use GetPixels32 on its texture outputs."},
        {1, true, 4, 2, nullptr},
        // Position and size do not select a block: the whole image is read into an array large enough.
        {1, true, 8, 1, nullptr},
        {1, true, 2, 2, "GetPixels32 needs an array of 4 x 2 pixels"},
        {1, true, 0, 2, "GetPixels32 needs an array of 4 x 2 pixels"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        texture->SetFormat(c.format);
        owner->EnableFlag(ProceduralMaterial::Flag_Readable, c.readable);
        const int capacity = std::max(c.width, 1) * std::max(c.height, 1);
        std::vector<ColorRGBA32> out(capacity + 1, ColorRGBA32(9, 9, 9, 9));
        LogCapture log;
        const bool ok = texture->GetPixels32(3, 5, c.width, c.height, out.data());
        EXPECT_EQ(c.warning == nullptr, ok);
        if (c.warning != nullptr)
        {
            EXPECT_EQ(1, log.Count(c.warning)) << (log.Messages().empty() ? "" : log.Messages()[0]);
            for (const ColorRGBA32& p : out)
                EXPECT_EQ(ColorRGBA32(9, 9, 9, 9), p);
        }
        else
        {
            EXPECT_TRUE(log.Messages().empty());
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(ColorRGBA32(uint8_t(12 * i + 1), uint8_t(12 * i + 4), uint8_t(12 * i + 7), uint8_t(12 * i + 10)), out[i]) << i;
            // Nothing is written past the image.
            for (int i = 8; i < int(out.size()); ++i)
                EXPECT_EQ(ColorRGBA32(9, 9, 9, 9), out[i]) << i;
        }
    }
    // Without pixels (a compressed generation, or given to the device) nothing is read, quietly.
    texture->SetFormat(1);
    owner->EnableFlag(ProceduralMaterial::Flag_Readable);
    texture->AwakeFromLoad(kDidLoadFromDisk);
    std::vector<ColorRGBA32> out(8);
    LogCapture log;
    EXPECT_FALSE(texture->GetPixels32(0, 0, 4, 2, out.data()));
    EXPECT_TRUE(log.Messages().empty());
}

TEST(ProceduralTexture, ClonesKeepTheOutputAndRebindToTheirOwner)
{
    DeviceScope scope;
    TextureScope objects;
    ProceduralMaterial* prototype = objects.Make<ProceduralMaterial>();
    ProceduralTexture* texture = ReadTexture(objects, "good", prototype->GetInstanceID());
    texture->SetOwner(prototype);
    texture->SetUsageMode(kTexUsageLightmapRGBM);
    ProceduralMaterial* owner = objects.Make<ProceduralMaterial>();
    ProceduralTexture* clone = texture->Clone(owner);
    objects.Track(clone);
    EXPECT_NE(texture->GetInstanceID(), clone->GetInstanceID());
    EXPECT_STREQ("Diffuse", clone->GetName());
    EXPECT_EQ(owner, clone->GetOwner());
    EXPECT_EQ(owner->GetInstanceID(), clone->GetSubstanceMaterialPPtr().GetInstanceID());
    EXPECT_EQ(texture->GetSubstanceTextureUID64(), clone->GetSubstanceTextureUID64());
    EXPECT_EQ(1, clone->GetType());
    EXPECT_EQ(1, clone->GetFormat());
    EXPECT_EQ(texture->GetTextureID(), clone->GetCloneSourceTextureID());
    EXPECT_NE(0u, clone->GetRuntimeFlags() & ProceduralTexture::TextureFlag_Rebind);
    EXPECT_EQ(kTexUsageLightmapRGBM, clone->GetUsageMode());
    // SetOwner never replaces an owner.
    clone->SetOwner(prototype);
    EXPECT_EQ(owner, clone->GetOwner());
}
