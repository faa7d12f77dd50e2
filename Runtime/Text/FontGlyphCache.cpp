// The glyph cache of dynamic fonts: glyph bitmaps packed into square tiles of the font's Alpha8
// texture, one sub-image upload per new glyph. When the texture is full it is cleared and refilled with
// the glyphs of the current frame, then grown one side at a time until they fit or the size limit is
// reached; every cached layout is then thrown away, text meshes are rebuilt and scripts are told once.

#include "Runtime/Text/Font.h"

#include <algorithm>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const int kGlyphCacheMaxTextureSize = 4096;
const size_t kGlyphCacheStackClearBytes = 1984;
const int kGlyphCacheMaxBorder = 1024;
const char* const kGlyphCacheFullMessage =
    "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single texture. Try using less text or "
    "a smaller font size.";

// Nesting of CacheFontForText calls that reached the rebuild of texts.
int recursionDepth = 0;

// The smallest power of two not below v (v >= 1); 0 for 0.
uint32_t GlyphCacheNextPow2(uint32_t v)
{
    v -= 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

void InvokeManagedTextureRebuilt(Font& font)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetCommonClasses().fontInvokeTextureRebuildCallback == nullptr ||
        !IsCurrentThreadAttachedToScriptingRuntime())
        return;
    ScriptingObjectPtr wrapper = ObjectToScriptingObjectImpl(&font);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(manager->GetCommonClasses().fontInvokeTextureRebuildCallback);
    invocation.arguments.AddObject(wrapper);
    invocation.objectInstanceIDContextForException = &font;
    invocation.Invoke();
}

Font::TextureRebuiltFunction s_TextureRebuilt = &InvokeManagedTextureRebuilt;

// The sub-image upload of glyph pixels into the font texture.
void UploadGlyphPixels(Texture2D& texture, const uint8_t* pixels, int byteCount, int x, int y, int width, int height)
{
    if (!IsGfxDevice())
        return;
    // Texts held for one draw were laid out against the texture as it is.
    FlushDeferredDraws();
    const TextureColorSpace colorSpace =
        GetActiveColorSpace() == kLinearColorSpace ? texture.GetStoredColorSpace() : TextureColorSpace(0);
    GetGfxDevice().UploadTextureSubData2D(texture.GetTextureID(), const_cast<uint8_t*>(pixels), byteCount, 0, x, y, width, height,
                                          kTexFormatAlpha8, colorSpace);
}
} // namespace

void Font::SetTextureRebuiltFunction(TextureRebuiltFunction function)
{
    s_TextureRebuilt = function;
}

void Font::ResetPackingData()
{
    m_FreePositions.clear();
    m_FreePositions.insert(TexturePosition());
    m_PositionCursor = m_FreePositions.begin();
    m_UsedRects.clear();
}

void Font::GrowTexture(int size)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    const int wanted = std::max(m_TileSize, int(GlyphCacheNextPow2(uint32_t(4 * size))));
    m_TileSize = std::min(m_TexWidth, wanted);
}

bool Font::IsRectFree(const IntRect& r) const
{
    if (r.x < 0 || r.y < 0 || int64_t(r.x) + r.width > m_TileSize || int64_t(r.y) + r.height > m_TileSize)
        return false;
    for (const IntRect& u : m_UsedRects)
        if (u.x + u.width > r.x && u.y + u.height > r.y && u.x < r.x + r.width && u.y < r.y + r.height)
            return false;
    return true;
}

void Font::AddRectToCache(uint32_t record)
{
    const CharacterInfo& info = m_CharacterRects[record];
    if (info.index <= 255 && info.size == 0 && info.style == 0)
    {
        m_CharacterTable[info.index] = record;
        return;
    }
    auto position = std::lower_bound(m_SortedCharacters.begin(), m_SortedCharacters.end(), info,
                                     [&](uint32_t a, const CharacterInfo& k) { return m_CharacterRects[a] < k; });
    // A record with an equal key stays.
    if (position != m_SortedCharacters.end() && !(info < m_CharacterRects[*position]))
        return;
    m_SortedCharacters.insert(position, record);
}

void Font::AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float advance, int c, bool flipped, int size, unsigned style)
{
    CharacterInfo info;
    info.index = uint32_t(c) - uint32_t(m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedInFrame = s_FrameCount;
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    AddRectToCache(uint32_t(m_CharacterRects.size() - 1));
}

bool Font::AddCharacterToTexture(unsigned c, int size, unsigned style)
{
    // Stored values beyond any sensible border would overflow the packing arithmetic.
    const int spacing = std::clamp(m_CharacterSpacing, 0, kGlyphCacheMaxBorder);
    const int padding = std::clamp(m_CharacterPadding, 0, kGlyphCacheMaxBorder);
    unsigned width = 0, height = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0F;
    const uint8_t* bitmap = GetCharacterBitmap(width, height, pitch, vert, advance, c, size, style | m_DefaultStyle);
    if (bitmap == nullptr && width * height != 0)
    {
        width = 0;
        height = 0;
        advance = 0.0F;
    }

    // A glyph wider than tall is stored turned, so that tall tiles of glyphs pack tighter.
    std::vector<uint8_t> reordered;
    bool flipped = false;
    if (bitmap != nullptr && width > height)
    {
        reordered.resize(size_t(width) * height);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x)
                reordered[size_t(width - 1 - x) * height + (height - 1 - y)] = bitmap[size_t(y) * pitch + x];
        std::swap(width, height);
        pitch = width;
        flipped = true;
        bitmap = reordered.data();
    }
    else if (bitmap != nullptr && pitch > width)
    {
        reordered.resize(size_t(width) * height);
        for (unsigned y = 0; y < height; ++y)
            std::copy_n(bitmap + size_t(y) * pitch, width, reordered.data() + size_t(y) * width);
        pitch = width;
        bitmap = reordered.data();
    }
    else if (bitmap == nullptr && width > height)
    {
        // No pixels to turn, but the packing keeps the turned size.
        std::swap(width, height);
        flipped = true;
    }

    vert = Rectf(vert.x - float(padding), vert.y + float(padding), vert.width + float(2 * padding), vert.height - float(2 * padding));

    IntRect rect;
    rect.width = int(width) + spacing + 2 * padding;
    rect.height = int(height) + spacing + 2 * padding;

    const uint32_t tileCount = uint32_t(m_TileSize > 0 ? (m_TexWidth / m_TileSize) * (m_TexHeight / m_TileSize) : 0);
    TexturePositions::iterator taken = m_FreePositions.end();
    for (;;)
    {
        const bool fromStart = m_PositionCursor == m_FreePositions.begin();
        for (TexturePositions::iterator it = m_PositionCursor; it != m_FreePositions.end(); ++it)
        {
            rect.x = it->x;
            rect.y = it->y;
            if (IsRectFree(rect))
            {
                taken = it;
                break;
            }
        }
        if (taken != m_FreePositions.end())
            break;
        if (!fromStart)
        {
            m_PositionCursor = m_FreePositions.begin();
            continue;
        }
        if (uint32_t(m_TileIndex) + 1 >= tileCount)
            return false;
        ++m_TileIndex;
        ResetPackingData();
    }

    // Slide towards the origin while the room is free (never onto the tile's edge by sliding).
    for (;;)
    {
        IntRect moved = rect;
        moved.x -= 1;
        if (moved.x < 1 || !IsRectFree(moved))
            break;
        rect = moved;
    }
    for (;;)
    {
        IntRect moved = rect;
        moved.y -= 1;
        if (moved.y < 1 || !IsRectFree(moved))
            break;
        rect = moved;
    }

    m_UsedRects.push_back(rect);
    m_PositionCursor = std::next(taken);
    m_FreePositions.erase(taken);
    m_FreePositions.insert(TexturePosition{rect.x + rect.width, rect.y});
    m_FreePositions.insert(TexturePosition{rect.x, rect.y + rect.height});

    const uint32_t tileOffset = uint32_t(m_TileIndex) * uint32_t(m_TileSize);
    const int textureX = rect.x + int(tileOffset % uint32_t(m_TexWidth));
    const int textureY = rect.y + m_TileSize * int(tileOffset / uint32_t(m_TexWidth));

    Texture2D* texture = dynamic_pptr_cast<Texture2D*>(m_Texture);
    if (bitmap != nullptr && texture != nullptr)
        UploadGlyphPixels(*texture, bitmap, int(height * pitch), textureX + padding, textureY + padding, int(width), int(height));

    const float texWidth = float(m_TexWidth), texHeight = float(m_TexHeight);
    const Rectf uv(float(textureX) / texWidth, float(textureY + int(height) + 2 * padding) / texHeight,
                   float(int(width) + 2 * padding) / texWidth, -float(int(height) + 2 * padding) / texHeight);
    AddCharacterInfoEntry(uv, vert, advance, int(c), flipped, size, style);
    return true;
}

bool Font::ResetCachedTexture()
{
    FlushDeferredDraws();
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    CacheRects();

    const int limit = std::min(gGraphicsCaps.maxTextureSize, kGlyphCacheMaxTextureSize);
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorStringObject(kGlyphCacheFullMessage, this);
        m_TexWidth = limit;
        m_TexHeight = limit;
        return false;
    }
    Texture2D* texture = dynamic_pptr_cast<Texture2D*>(m_Texture);
    if (texture == nullptr)
        return false;

    // The glyphs live only on the device: the texture system must neither drop nor re-upload them.
    texture->SetNoReload(true);
    if (texture->GetDataWidth() != m_TexWidth || texture->GetDataHeight() != m_TexHeight || !texture->IsUploaded())
    {
        if (!texture->InitTexture(m_TexWidth, m_TexHeight, kTexFormatAlpha8, 0, 1))
            return false;
        if (uint8_t* pixels = texture->GetRawImageData())
            std::fill_n(pixels, size_t(m_TexWidth) * size_t(m_TexHeight), uint8_t(0));
        texture->UpdateImageData();
    }

    const size_t byteCount = size_t(m_TexWidth) * size_t(m_TexHeight);
    uint8_t stackBytes[kGlyphCacheStackClearBytes];
    uint8_t* zeros = stackBytes;
    if (byteCount > kGlyphCacheStackClearBytes)
        zeros = static_cast<uint8_t*>(NERIN_MALLOC(kMemFontTemp, byteCount));
    std::fill_n(zeros, byteCount, uint8_t(0));
    UploadGlyphPixels(*texture, zeros, int(byteCount), 0, 0, m_TexWidth, m_TexHeight);
    if (zeros != stackBytes)
        NERIN_FREE(kMemFontTemp, zeros);

    ResetPackingData();
    m_TileIndex = 0;
    const int wanted = std::max(m_TileSize, int(GlyphCacheNextPow2(uint32_t(8 * m_FontSize))));
    m_TileSize = std::min(m_TexWidth, wanted);
    return true;
}

void Font::CollectAllUsedCharacters(const UTF16* characters, int length, std::vector<UTF16>& outCharacters, std::vector<int>& outSizes,
                                    std::vector<unsigned>& outStyles) const
{
    size_t used = 0;
    for (const CharacterInfo& info : m_CharacterRects)
        if (info.lastUsedInFrame == s_FrameCount)
            ++used;
    const size_t total = size_t(length) + used;
    outCharacters.assign(characters, characters + length);
    outCharacters.reserve(total);
    outSizes.assign(size_t(length), -1);
    outSizes.reserve(total);
    outStyles.assign(size_t(length), unsigned(-1));
    outStyles.reserve(total);
    for (const CharacterInfo& info : m_CharacterRects)
    {
        if (info.lastUsedInFrame != s_FrameCount)
            continue;
        outCharacters.push_back(UTF16(info.index));
        outSizes.push_back(info.size);
        outStyles.push_back(info.style);
    }
}

bool Font::CacheFontForText(const UTF16* characters, int length, int size, unsigned style, const TextFormatChanges& changes)
{
    if (!IsDynamic())
        return true;
    if (dynamic_pptr_cast<Texture*>(m_Texture) == nullptr && !ResetCachedTexture())
    {
        // Without a glyph texture nothing of its text can show: said once per font, not per text.
        static std::set<int> s_Reported;
        if (dynamic_pptr_cast<Texture*>(m_Texture) == nullptr && s_Reported.insert(GetInstanceID()).second)
            ErrorStringObject(Format("Font '%s' is a dynamic font without a glyph texture: its text is not drawn", GetName()), this);
        return false;
    }

    int largestSize = 0;
    bool hasExtra = false;
    std::vector<UTF16> extraCharacters;
    std::vector<int> extraSizes;
    std::vector<unsigned> extraStyles;
    const UTF16* text = characters;
    int count = length;
    for (bool complete = false; !complete;)
    {
        TextFormat base;
        base.size = size;
        base.style = int(style);
        FormatStack formats(base);
        size_t nextChange = 0;
        complete = true;
        for (int i = 0; i < count; ++i)
        {
            while (nextChange < changes.size() && changes[nextChange].startPosition <= i)
            {
                formats.PushFormat(changes[nextChange]);
                i += changes[nextChange].skipCharacters;
                ++nextChange;
            }
            if (i >= count)
                break;

            int characterSize = formats.Top().size;
            unsigned characterStyle = unsigned(formats.Top().style);
            if (hasExtra && extraSizes[size_t(i)] != -1)
            {
                characterSize = extraSizes[size_t(i)];
                characterStyle = extraStyles[size_t(i)];
            }
            if (characterSize == 0)
                characterSize = m_FontSize;
            largestSize = std::max(largestSize, characterSize);

            const unsigned c = text[i];
            if (c < 32 || HasCharacterInTexture(c, characterSize, characterStyle))
                continue;
            if (AddCharacterToTexture(c, characterSize, characterStyle))
                continue;

            if (!hasExtra)
            {
                CollectAllUsedCharacters(text, count, extraCharacters, extraSizes, extraStyles);
                text = extraCharacters.data();
                count = int(extraCharacters.size());
                hasExtra = true;
            }
            else
                GrowTexture(largestSize);
            if (!ResetCachedTexture())
                return false;
            complete = false;
            break;
        }
    }

    if (hasExtra)
    {
        ++recursionDepth;
        TextMeshGenerator2::Flush();
        ApplyToAllTextMeshes();
        --recursionDepth;
        if (recursionDepth == 0 && s_TextureRebuilt != nullptr)
            s_TextureRebuilt(*this);
    }
    return true;
}
