// Atlas packing: the partition tree's fit and split rules, the atlas size and rectangles, repeated and
// null inputs, reduced inputs, the atlas format per input mix, block copies checked against libsquish's
// own decoding, giving up, and the multi-atlas packer.

#include <gtest/gtest.h>

#include <squish.h>

#include <cstring>
#include <vector>

#include "Runtime/Images/Image.h"
#include "Runtime/Textures/TextureAtlas.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

using TextureAtlasPacking::Node;

namespace
{
Texture2D* MakeAtlasInput(TextureScope& objects, int width, int height, TextureFormat format, bool mipMaps,
                          uint32_t seed)
{
    Texture2D* texture = objects.Make<Texture2D>();
    EXPECT_TRUE(texture->InitTexture(width, height, format, mipMaps ? Texture2D::kInitMipMaps : 0, 1));
    uint8_t* data = texture->GetRawImageData();
    for (int i = 0; i < texture->GetCompleteImageSize(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        data[i] = uint8_t(seed >> 24);
    }
    // DXT1 blocks in four-colour mode (first endpoint above the second), the mode a DXT5 colour block
    // always decodes in; three-colour blocks cannot survive the copy into DXT5.
    if (format == kTexFormatDXT1)
        for (int block = 0; block < texture->GetCompleteImageSize(); block += 8)
        {
            data[block + 1] |= 0x80;
            data[block + 3] &= 0x7F;
        }
    return texture;
}

void FillSolid(Texture2D& texture, uint8_t value)
{
    std::memset(texture.GetRawImageData(), value, size_t(texture.GetCompleteImageSize()));
}

// RGBA of a whole DXT image as libsquish decodes it.
std::vector<uint8_t> SquishDecode(const uint8_t* blocks, int width, int height, TextureFormat format)
{
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    squish::DecompressImage(rgba.data(), width, height, blocks, format == kTexFormatDXT1 ? squish::kDxt1 : squish::kDxt5);
    return rgba;
}
} // namespace

TEST(TextureAtlasNode, FitSplitAndAlignment)
{
    // A 30 x 30 input with padding 2 leaves 2 texels on each side of a 32 x 32 leaf: taken as it is.
    {
        Node root(0, 0, 32, 32);
        EXPECT_EQ(&root, root.Insert(30, 30, 2, false));
        EXPECT_EQ(nullptr, root.GetChild(0));
        EXPECT_EQ(nullptr, root.Insert(1, 1, 0, false)) << "a taken leaf refuses more";
    }
    // Too large for the leaf once padding is counted.
    {
        Node root(0, 0, 32, 32);
        EXPECT_EQ(nullptr, root.Insert(32, 8, 1, false));
        EXPECT_EQ(nullptr, root.Insert(40, 8, 0, false));
    }
    // Splitting side by side: 30 wide plus padding 1 puts the second child at 31, or 32 when aligned.
    struct Case
    {
        bool align;
        float secondX;
    };
    for (const Case& c : {Case{false, 31.0F}, Case{true, 32.0F}})
    {
        Node root(0, 0, 128, 32);
        Node* leaf = root.Insert(30, 30, 1, c.align);
        ASSERT_NE(nullptr, leaf);
        EXPECT_EQ(0.0F, leaf->GetX());
        ASSERT_NE(nullptr, root.GetChild(1));
        EXPECT_EQ(c.secondX, root.GetChild(1)->GetX()) << c.align;
        EXPECT_EQ(128.0F - c.secondX, root.GetChild(1)->GetWidth());
        Node* next = root.Insert(30, 30, 1, c.align);
        ASSERT_NE(nullptr, next);
        if (c.align)
        {
            EXPECT_EQ(0, int(next->GetX()) % 4) << next->GetX();
        }
    }
}

TEST(TextureAtlas, TwoEqualTexturesSideBySide)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* a = MakeAtlasInput(objects, 64, 64, kTexFormatRGBA32, false, 1);
    Texture2D* b = MakeAtlasInput(objects, 64, 64, kTexFormatRGBA32, false, 2);
    FillSolid(*a, 10);
    FillSolid(*b, 200);
    Texture2D* atlas = objects.Make<Texture2D>();
    Texture2D* inputs[] = {a, b};
    Rectf rects[2];
    ASSERT_TRUE(PackTextureAtlas(atlas, 1024, 2, inputs, rects, 0, 0));
    EXPECT_EQ(128, atlas->GetDataWidth());
    EXPECT_EQ(64, atlas->GetDataHeight());
    EXPECT_EQ(kTexFormatARGB32, atlas->GetTextureFormat());
    EXPECT_EQ(Rectf(0, 0, 0.5F, 1), rects[0]);
    EXPECT_EQ(Rectf(0.5F, 0, 0.5F, 1), rects[1]);
    const uint8_t* texels = atlas->GetRawImageData();
    for (int x : {0, 63, 64, 127})
        for (int y : {0, 63})
            EXPECT_EQ(x < 64 ? 10 : 200, texels[(y * 128 + x) * 4 + 1]) << x << "," << y;
}

TEST(TextureAtlas, RepeatedAndNullEntries)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* a = MakeAtlasInput(objects, 32, 32, kTexFormatRGBA32, false, 1);
    Texture2D* b = MakeAtlasInput(objects, 16, 16, kTexFormatRGBA32, false, 2);
    Texture2D* atlas = objects.Make<Texture2D>();
    Texture2D* inputs[] = {a, nullptr, a, b};
    Rectf rects[4];
    ASSERT_TRUE(PackTextureAtlasSimple(atlas, 1024, 4, inputs, rects, 0, true, true));
    EXPECT_EQ(rects[0], rects[2]);
    EXPECT_EQ(Rectf(), rects[1]);
    EXPECT_GT(rects[0].width, 0.0F);
    EXPECT_GT(rects[3].width, 0.0F);
    EXPECT_NE(rects[0], rects[3]);
    // Packed as two inputs: 32 x 32 and 16 x 16 in a 64 x 32 atlas.
    EXPECT_EQ(64, atlas->GetDataWidth());
    EXPECT_EQ(32, atlas->GetDataHeight());
    EXPECT_TRUE(atlas->IsUploaded());
    EXPECT_FALSE(atlas->IsReadable());
}

TEST(TextureAtlas, OversizedInputIsHalvedAndBlitted)
{
    DeviceScope scope;
    TextureScope objects;
    Texture2D* big = MakeAtlasInput(objects, 4096, 4096, kTexFormatAlpha8, false, 1);
    FillSolid(*big, 77);
    Texture2D* atlas = objects.Make<Texture2D>();
    Rectf rect;
    ASSERT_TRUE(PackTextureAtlas(atlas, 1024, 1, &big, &rect, 0, 0));
    EXPECT_EQ(1024, atlas->GetDataWidth());
    EXPECT_EQ(1024, atlas->GetDataHeight());
    EXPECT_EQ(kTexFormatARGB32, atlas->GetTextureFormat());
    EXPECT_EQ(Rectf(0, 0, 1, 1), rect);
    const uint8_t* texels = atlas->GetRawImageData();
    for (int i : {0, 1024 * 512 + 300, 1024 * 1024 - 1})
        EXPECT_EQ(77, texels[i * 4]) << i; // alpha comes first in ARGB32
}

TEST(TextureAtlas, AtlasFormatFollowsInputs)
{
    struct Case
    {
        TextureFormat first, second;
        bool firstMips, secondMips;
        TextureFormat atlas;
    };
    const Case cases[] = {
        {kTexFormatDXT1, kTexFormatDXT1, false, false, kTexFormatDXT1},
        {kTexFormatDXT1, kTexFormatDXT5, false, false, kTexFormatDXT5},
        {kTexFormatDXT5, kTexFormatDXT1, true, true, kTexFormatDXT5},
        {kTexFormatDXT1, kTexFormatRGBA32, false, false, kTexFormatARGB32},
        {kTexFormatDXT1, kTexFormatDXT1, true, false, kTexFormatARGB32},
    };
    DeviceScope scope;
    for (const Case& c : cases)
    {
        TextureScope objects;
        Texture2D* inputs[] = {MakeAtlasInput(objects, 16, 16, c.first, c.firstMips, 1),
                               MakeAtlasInput(objects, 8, 8, c.second, c.secondMips, 2)};
        Texture2D* atlas = objects.Make<Texture2D>();
        Rectf rects[2];
        ASSERT_TRUE(PackTextureAtlas(atlas, 1024, 2, inputs, rects, 0, 0));
        EXPECT_EQ(c.atlas, atlas->GetTextureFormat()) << c.first << " " << c.second << " " << c.firstMips;
        EXPECT_EQ(c.firstMips || c.secondMips, atlas->HasMipMap());
    }
}

TEST(TextureAtlas, BlockCopiesDecodeLikeTheirInputs)
{
    struct Input
    {
        int width, height;
        TextureFormat format;
    };
    struct Case
    {
        std::vector<Input> inputs;
        bool mipMaps;
        int levelsToCheck;
    };
    const Case cases[] = {
        {{{32, 16, kTexFormatDXT1}, {16, 16, kTexFormatDXT1}, {8, 8, kTexFormatDXT1}}, false, 1},
        {{{16, 16, kTexFormatDXT5}, {16, 8, kTexFormatDXT1}, {8, 8, kTexFormatDXT5}}, false, 1},
        {{{16, 16, kTexFormatDXT1}, {16, 16, kTexFormatDXT1}}, true, 3},
    };
    DeviceScope scope;
    uint32_t seed = 7;
    for (const Case& c : cases)
    {
        TextureScope objects;
        std::vector<Texture2D*> inputs;
        for (const Input& in : c.inputs)
            inputs.push_back(MakeAtlasInput(objects, in.width, in.height, in.format, c.mipMaps, seed++));
        Texture2D* atlas = objects.Make<Texture2D>();
        std::vector<Rectf> rects(inputs.size());
        ASSERT_TRUE(PackTextureAtlas(atlas, 1024, int(inputs.size()), inputs.data(), rects.data(), 0, 0));
        const TextureFormat atlasFormat = atlas->GetTextureFormat();
        ASSERT_TRUE(IsDXTFormat(atlasFormat));
        for (int level = 0; level < c.levelsToCheck; ++level)
        {
            const int aw = std::max(atlas->GetDataWidth() >> level, 4);
            const int ah = std::max(atlas->GetDataHeight() >> level, 4);
            const std::vector<uint8_t> decodedAtlas = SquishDecode(
                atlas->GetRawImageData() + CalculateMipMapOffset(atlas->GetDataWidth(), atlas->GetDataHeight(),
                                                                 atlasFormat, level),
                aw, ah, atlasFormat);
            for (size_t i = 0; i < inputs.size(); ++i)
            {
                const Texture2D& in = *inputs[i];
                const int w = std::max(in.GetDataWidth() >> level, 4);
                const int h = std::max(in.GetDataHeight() >> level, 4);
                const std::vector<uint8_t> decoded = SquishDecode(
                    in.GetRawImageData() + CalculateMipMapOffset(in.GetDataWidth(), in.GetDataHeight(),
                                                                 in.GetTextureFormat(), level),
                    w, h, in.GetTextureFormat());
                const int x0 = int(rects[i].x * float(atlas->GetDataWidth())) >> level;
                const int y0 = int(rects[i].y * float(atlas->GetDataHeight())) >> level;
                int mismatches = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int ch = 0; ch < 4; ++ch)
                        {
                            uint8_t expected = decoded[size_t((y * w + x) * 4 + ch)];
                            // DXT1 copied into DXT5 becomes opaque; its colours stay.
                            if (ch == 3 && atlasFormat == kTexFormatDXT5 && in.GetTextureFormat() == kTexFormatDXT1)
                                expected = 255;
                            if (expected != decodedAtlas[size_t(((y0 + y) * aw + x0 + x) * 4 + ch)])
                                ++mismatches;
                        }
                EXPECT_EQ(0, mismatches) << "input " << i << " level " << level;
            }
        }
    }
}

TEST(TextureAtlas, GivesUpWithoutTouchingTheAtlas)
{
    // Inputs below 5 texels cannot shrink, and an 8 x 8 atlas holds only four of them.
    DeviceScope scope;
    TextureScope objects;
    std::vector<Texture2D*> inputs;
    for (int i = 0; i < 5; ++i)
        inputs.push_back(MakeAtlasInput(objects, 4, 4, kTexFormatRGBA32, false, uint32_t(i)));
    Texture2D* atlas = MakeAtlasInput(objects, 2, 2, kTexFormatRGBA32, false, 9);
    const std::vector<uint8_t> before(atlas->GetRawImageData(), atlas->GetRawImageData() + 16);
    std::vector<Rectf> rects(inputs.size());
    EXPECT_FALSE(PackTextureAtlas(atlas, 8, int(inputs.size()), inputs.data(), rects.data(), 0, 0));
    EXPECT_EQ(2, atlas->GetDataWidth());
    EXPECT_EQ(before, std::vector<uint8_t>(atlas->GetRawImageData(), atlas->GetRawImageData() + 16));
}

TEST(TextureAtlas, PackAtlasesOpensAtlasesAndScalesOversizedEntries)
{
    dynamic_array<Vector2f> sizes;
    for (const Vector2f& size : {Vector2f(60, 60), Vector2f(60, 60), Vector2f(30, 30), Vector2f(200, 100)})
        sizes.push_back(size);
    dynamic_array<Vector2f> positions;
    dynamic_array<int> atlasIndices;
    int atlasCount = 0;
    PackAtlases(sizes, 100, 0, positions, atlasIndices, atlasCount);
    ASSERT_EQ(4u, positions.size());
    EXPECT_EQ(3, atlasCount);
    const int expectedAtlas[] = {0, 1, 0, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expectedAtlas[i], atlasIndices[size_t(i)]) << i;
    // The 30 x 30 entry goes beside the first one in atlas 0.
    EXPECT_EQ(60.0F, positions[2].x);
    EXPECT_EQ(0.0F, positions[2].y);
    EXPECT_EQ(Vector2f(100, 50), sizes[3]);
    EXPECT_EQ(Vector2f(0, 0), positions[3]);
}
