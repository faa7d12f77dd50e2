#include "Runtime/Textures/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/ImageTransforms.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace TextureAtlasPacking
{
Node::Node(float x, float y, float width, float height) : m_X(x), m_Y(y), m_Width(width), m_Height(height) {}

Node::~Node()
{
    delete m_Child[0];
    delete m_Child[1];
}

static int AtlasRoundUpTo4(int value, bool alignTo4)
{
    return alignTo4 ? (value + 3) & ~3 : value;
}

Node* Node::Insert(float width, float height, int padding, bool alignTo4)
{
    Node* node = this;
    for (;;)
    {
        if (node->m_Child[0] != nullptr)
        {
            if (Node* leaf = node->m_Child[0]->Insert(width, height, padding, alignTo4))
                return leaf;
            node = node->m_Child[1];
            continue;
        }
        if (node->m_Taken)
            return nullptr;
        if (width > node->m_Width - float(padding) + 0.5F || height > node->m_Height - float(padding) + 0.5F)
            return nullptr;

        const float dw = node->m_Width - width;
        const float dh = node->m_Height - height;
        if ((dw <= 2.0F * float(padding) && dh <= 2.0F * float(padding)) || (alignTo4 && dw < 4.0F && dh < 4.0F))
        {
            node->m_Taken = true;
            return node;
        }

        // The first child holds the rectangle plus padding; the next pass takes it or splits it the
        // other way.
        if (dw > dh)
        {
            const float k = float(AtlasRoundUpTo4(int(width + float(padding)), alignTo4));
            node->m_Child[0] = new Node(node->m_X, node->m_Y, width + float(padding), node->m_Height);
            node->m_Child[1] = new Node(node->m_X + k, node->m_Y, node->m_Width - k, node->m_Height);
        }
        else
        {
            const float k = float(AtlasRoundUpTo4(int(height + float(padding)), alignTo4));
            node->m_Child[0] = new Node(node->m_X, node->m_Y, node->m_Width, height + float(padding));
            node->m_Child[1] = new Node(node->m_X, node->m_Y + k, node->m_Width, node->m_Height - k);
        }
        node = node->m_Child[0];
    }
}
} // namespace TextureAtlasPacking

using TextureAtlasPacking::Node;

namespace
{
enum AtlasCopyMode
{
    kAtlasNoCopy = 0,
    kAtlasCopyDXT1 = 1,
    kAtlasCopyIntoDXT5 = 2
};

int AtlasNextPowerOfTwoAtMost(int value, int maximum)
{
    int result = 1;
    while (result < value && result < maximum)
        result *= 2;
    return std::min(result, maximum);
}

// Places every input into a tree rooted at (0, 0, width, height); false when one does not fit.
bool AtlasTryPack(Node& root, const std::vector<int>& order, const std::vector<int>& widths,
                  const std::vector<int>& heights, int padding, bool alignTo4, std::vector<Node*>& leaves)
{
    for (int index : order)
    {
        leaves[size_t(index)] = root.Insert(float(widths[size_t(index)]), float(heights[size_t(index)]), padding, alignTo4);
        if (leaves[size_t(index)] == nullptr)
            return false;
    }
    return true;
}

void AtlasBlockCopy(Texture2D& atlas, Texture2D& texture, const Node& leaf, int width, int height)
{
    const TextureFormat atlasFormat = atlas.GetTextureFormat();
    const TextureFormat textureFormat = texture.GetTextureFormat();
    const uint8_t* source = texture.GetRawImageData();
    if (source == nullptr)
    {
        ErrorStringObject(Format("Could not read texture data for texture '%s'. Make sure that Read/Write access is "
                                 "enabled in the texture importer advanced settings\n",
                                 texture.GetName()),
                          &texture);
        return;
    }
    const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(atlas.CountDataMipmaps(), texture.CountDataMipmaps());
    int x = int(leaf.GetX());
    int y = int(leaf.GetY());
    int nw = int(leaf.GetWidth());
    int nh = int(leaf.GetHeight());
    int atlasWidth = atlas.GetDataWidth();
    int atlasHeight = atlas.GetDataHeight();
    uint8_t* atlasLevel = atlas.GetRawImageData();
    for (int level = 0; level < levels; ++level)
    {
        uint8_t* destination = atlasLevel + size_t((atlasWidth / 4) * (y / 4) + x / 4) * size_t(blockBytes);
        if (textureFormat == atlasFormat)
            BlitCopyCompressedImage(textureFormat, source, width, height, destination, atlasWidth, atlasHeight, false);
        else
            BlitCopyCompressedDXT1ToDXT5(source, width, height, destination, atlasWidth);
        source += CalculateImageSize(width, height, textureFormat);
        atlasLevel += CalculateImageSize(atlasWidth, atlasHeight, atlasFormat);

        // The next level has to start on a block boundary too.
        if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || nw < 8)
            break;
        const int previousHeight = nh;
        x /= 2;
        y /= 2;
        nw /= 2;
        nh /= 2;
        atlasWidth = atlasWidth < 8 ? 4 : atlasWidth / 2;
        atlasHeight = atlasHeight < 8 ? 4 : atlasHeight / 2;
        width = width < 8 ? 4 : width / 2;
        height = height < 8 ? 4 : height / 2;
        if (previousHeight <= 7)
            break;
    }
}

void AtlasPixelBlit(Texture2D& atlas, Texture2D& texture, const Node& leaf, int width, int height, int padding,
                    Image& scratch)
{
    int x = int(leaf.GetX());
    int y = int(leaf.GetY());
    int usedWidth = std::min(std::max(int(leaf.GetWidth()) - padding, 1), width);
    int usedHeight = std::min(std::max(int(leaf.GetHeight()) - padding, 1), height);
    const int levels = std::min(atlas.CountDataMipmaps(), texture.CountDataMipmaps());
    for (int level = 0; level < levels; ++level)
    {
        ImageReference atlasLevel;
        if (atlas.GetWriteImageReference(&atlasLevel, 0, level))
        {
            ImageReference destination = atlasLevel.ClipImage(x, y, usedWidth, usedHeight);
            ImageReference source;
            bool haveSource = texture.GetWriteImageReference(&source, 0, level);
            if (!haveSource)
            {
                scratch.SetImage(width, height, kTexFormatRGBA32, false);
                haveSource = texture.ExtractImage(&scratch);
                source = scratch;
            }
            if (haveSource)
            {
                const bool exact = source.GetWidth() == usedWidth && source.GetHeight() == usedHeight;
                destination.BlitImage(source, exact ? ImageReference::BLIT_COPY : ImageReference::BLIT_BILINEAR_SCALE);
            }
        }
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        x /= 2;
        y /= 2;
        usedWidth /= 2;
        usedHeight /= 2;
    }
}
} // namespace

bool PackTextureAtlas(Texture2D* atlas, int maximumAtlasSize, int count, Texture2D* const* textures, Rectf* outRects,
                      int padding, int initFlags)
{
    if (atlas == nullptr || count <= 0)
        return false;
    const int maximum = std::max(maximumAtlasSize, 8);

    std::vector<int> widths(static_cast<size_t>(count)), heights(static_cast<size_t>(count));
    int copyMode = kAtlasCopyDXT1;
    int withMipMaps = 0;
    for (int i = 0; i < count; ++i)
    {
        const Texture2D& texture = *textures[i];
        int w = texture.GetDataWidth();
        int h = texture.GetDataHeight();
        bool reduced = false;
        while (w > maximum && w > 4)
        {
            w /= 2;
            reduced = true;
        }
        while (h > maximum && h > 4)
        {
            h /= 2;
            reduced = true;
        }
        widths[size_t(i)] = w;
        heights[size_t(i)] = h;
        const TextureFormat format = texture.GetTextureFormat();
        if (reduced || (format != kTexFormatDXT1 && format != kTexFormatDXT5))
            copyMode = kAtlasNoCopy;
        else if (format == kTexFormatDXT5 && copyMode == kAtlasCopyDXT1)
            copyMode = kAtlasCopyIntoDXT5;
        if (texture.HasMipMap())
            ++withMipMaps;
    }
    if (withMipMaps != 0 && withMipMaps != count)
        copyMode = kAtlasNoCopy;

    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return int64_t(widths[size_t(a)]) * heights[size_t(a)] > int64_t(widths[size_t(b)]) * heights[size_t(b)];
    });
    int64_t totalArea = 0;
    for (int i = 0; i < count; ++i)
        totalArea += int64_t(widths[size_t(i)]) * heights[size_t(i)];

    int atlasWidth = AtlasNextPowerOfTwoAtMost(int(std::sqrt(double(totalArea))), maximum);
    int atlasHeight = AtlasNextPowerOfTwoAtMost(int(std::min<int64_t>(totalArea / atlasWidth, maximum)), maximum);

    std::vector<Node*> leaves(static_cast<size_t>(count), nullptr);
    std::unique_ptr<Node> root;
    int attempts = 0;
    for (;;)
    {
        root = std::make_unique<Node>(0.0F, 0.0F, float(atlasWidth), float(atlasHeight));
        if (AtlasTryPack(*root, order, widths, heights, padding, copyMode != kAtlasNoCopy, leaves))
            break;
        if (atlasWidth < maximum)
        {
            if (atlasHeight >= maximum || atlasWidth < atlasHeight)
                atlasWidth *= 2;
            else
                atlasHeight *= 2;
        }
        else if (atlasHeight < maximum)
        {
            atlasHeight *= 2;
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                if (widths[size_t(i)] >= 5 && heights[size_t(i)] >= 5)
                {
                    widths[size_t(i)] = widths[size_t(i)] * 3 / 4;
                    heights[size_t(i)] = heights[size_t(i)] * 3 / 4;
                }
            }
            copyMode = kAtlasNoCopy;
            if (++attempts >= 100)
                return false;
        }
    }

    const float W = float(atlasWidth);
    const float H = float(atlasHeight);
    for (int i = 0; i < count; ++i)
    {
        const float x = leaves[size_t(i)]->GetX();
        const float y = leaves[size_t(i)]->GetY();
        outRects[i] = Rectf(x / W, y / H, (x + float(widths[size_t(i)])) / W - x / W,
                            (y + float(heights[size_t(i)])) / H - y / H);
    }

    const TextureFormat atlasFormat = copyMode == kAtlasCopyIntoDXT5 ? kTexFormatDXT5
                                      : copyMode == kAtlasCopyDXT1   ? kTexFormatDXT1
                                                                     : kTexFormatARGB32;
    const int flags = initFlags | (withMipMaps != 0 ? Texture2D::kInitMipMaps : 0);
    if (!atlas->InitTexture(atlasWidth, atlasHeight, atlasFormat, flags, 1))
        return false;
    if (atlas->GetRawImageData() != nullptr)
        std::memset(atlas->GetRawImageData(), 0, size_t(atlas->GetCompleteImageSize()) * size_t(atlas->GetImageCount()));

    if (copyMode != kAtlasNoCopy)
    {
        for (int index : order)
            AtlasBlockCopy(*atlas, *textures[index], *leaves[size_t(index)], widths[size_t(index)],
                           heights[size_t(index)]);
    }
    else
    {
        Image scratch;
        for (int index : order)
            AtlasPixelBlit(*atlas, *textures[index], *leaves[size_t(index)], widths[size_t(index)],
                           heights[size_t(index)], padding, scratch);
    }
    return true;
}

bool PackTextureAtlasSimple(Texture2D* atlas, int maximumAtlasSize, int count, Texture2D* const* textures,
                            Rectf* outRects, int padding, bool upload, bool makeNoLongerReadable)
{
    if (atlas == nullptr)
        return false;
    maximumAtlasSize = std::min(maximumAtlasSize, gGraphicsCaps.maxTextureSize);

    std::vector<Texture2D*> distinct;
    std::vector<int> slotOfInput(size_t(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
            continue;
        const auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        slotOfInput[size_t(i)] = int(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }

    if (!distinct.empty())
    {
        std::vector<Rectf> rects(distinct.size());
        if (!PackTextureAtlas(atlas, maximumAtlasSize, int(distinct.size()), distinct.data(), rects.data(), padding,
                              upload ? 0 : Texture2D::kInitKeepCurrentData))
            return false;
        for (int i = 0; i < count; ++i)
            outRects[i] = slotOfInput[size_t(i)] >= 0 ? rects[size_t(slotOfInput[size_t(i)])] : Rectf();
    }
    else
    {
        for (int i = 0; i < count; ++i)
            outRects[i] = Rectf();
    }

    if (upload)
    {
        if (!IsAnyCompressedTextureFormat(atlas->GetTextureFormat()))
            atlas->RebuildMipMap();
        if (makeNoLongerReadable)
            atlas->MarkNonReadable();
        atlas->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return true;
}

void PackAtlases(dynamic_array<Vector2f>& sizes, int atlasSize, int padding, dynamic_array<Vector2f>& outPositions,
                 dynamic_array<int>& outAtlasIndices, int& outAtlasCount)
{
    const size_t count = sizes.size();
    outPositions.resize_uninitialized(count);
    outAtlasIndices.resize_uninitialized(count);
    std::vector<std::unique_ptr<Node>> atlases;
    const float side = float(atlasSize);
    for (size_t i = 0; i < count; ++i)
    {
        Node* leaf = nullptr;
        size_t j = 0;
        for (;; ++j)
        {
            if (j == atlases.size())
            {
                atlases.push_back(std::make_unique<Node>(0.0F, 0.0F, side, side));
                leaf = atlases[j]->Insert(sizes[i].x, sizes[i].y, padding, false);
                if (leaf == nullptr)
                {
                    // Not even an empty atlas takes it: its longer side becomes the atlas size.
                    const float longer = std::max(sizes[i].x, sizes[i].y);
                    const float scale = longer > 0.0F ? side / longer : 1.0F;
                    sizes[i] = Vector2f(std::min(side, sizes[i].x * scale), std::min(side, sizes[i].y * scale));
                    leaf = atlases[j]->Insert(sizes[i].x, sizes[i].y, 0, false);
                }
                break;
            }
            leaf = atlases[j]->Insert(sizes[i].x, sizes[i].y, padding, false);
            if (leaf != nullptr)
                break;
        }
        outPositions[i] = leaf != nullptr ? Vector2f(leaf->GetX(), leaf->GetY()) : Vector2f(0.0F, 0.0F);
        outAtlasIndices[i] = int(j);
    }
    outAtlasCount = int(atlases.size());
}
