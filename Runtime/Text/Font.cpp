#include "Runtime/Text/Font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/DynamicFontData.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

uint32_t Font::s_FrameCount = 0;

namespace
{
const char* const kOverridesMessage = "Font size and style overrides are only supported for dynamic fonts.";
// More cells than any grid texture holds glyphs for: a stored count beyond it is damaged data.
const int64_t kMaxGridCells = 65536;

// The stored float size truncated toward zero, kept inside 32 bits (a damaged value gives 0 or a bound).
int32_t TruncateFontSize(float size)
{
    if (!std::isfinite(size))
        return 0;
    if (size >= float(INT_MAX))
        return INT_MAX;
    if (size <= float(INT_MIN))
        return INT_MIN;
    return int32_t(size);
}
} // namespace

const float* FontKerningTable::Find(unsigned left, unsigned right) const
{
    const Key key{uint16_t(left), uint16_t(right)};
    const Font::KerningCompare less;
    Container::const_iterator it = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                                    [&](const value_type& entry, const Key& k) { return less(entry.first, k); });
    if (it == m_Entries.end() || less(key, it->first))
        return nullptr;
    return &it->second;
}

Font::Font(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_AsciiStartOffset(0), m_Kerning(1.0F), m_LineSpacing(0.1F), m_CharacterSpacing(1),
      m_CharacterPadding(0), m_ConvertCase(kNoConversion), m_PixelScale(0.1F), m_FontSize(0), m_Ascent(0.0F),
      m_DefaultStyle(0), m_FontRenderingMode(0), m_TexWidth(256), m_TexHeight(256), m_TileSize(1), m_TileIndex(0)
{
    std::fill(std::begin(m_CharacterTable), std::end(m_CharacterTable), kNoRecord);
    ResetPackingData();
}

Font::~Font() {}

void Font::Reset()
{
    Super::Reset();
    m_Kerning = 1.0F;
    m_LineSpacing = 0.1F;
    m_AsciiStartOffset = 0;
    m_ConvertCase = kNoConversion;
}

template<class TransferFunction>
void Font::TransferGridFont(TransferFunction& transfer)
{
    bool gridFont = false;
    transfer.Transfer(gridFont, "m_GridFont");
    if (!gridFont)
        return;
    int32_t countX = 0;
    int32_t countY = 0;
    transfer.Transfer(countX, "m_FontCountX");
    transfer.Transfer(countY, "m_FontCountY");
    std::vector<std::pair<int32_t, float>> perCharacterKerning;
    transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
    if (countX <= 0 || countY <= 0 || int64_t(countX) * countY > kMaxGridCells)
    {
        ErrorStringObject(Format("Font '%s' stores a grid of %d x %d characters; the grid is ignored.", GetName(), countX, countY), this);
        return;
    }
    m_PixelScale = -float(countX);
    const int cells = countX * countY;
    // The last kerning entry of a cell wins.
    std::unordered_map<int, float> widths;
    for (const std::pair<int32_t, float>& entry : perCharacterKerning)
        widths[int(uint32_t(entry.first) - uint32_t(m_AsciiStartOffset))] = entry.second;
    const float cellWidth = 1.0F / float(countX);
    const float cellHeight = 1.0F / float(countY);
    for (int i = 0; i < cells; ++i)
    {
        CharacterInfo info;
        info.index = uint32_t(i);
        const int16_t column = int16_t(i % countX);
        const int16_t row = int16_t(i / countX);
        info.uv = Rectf(float(column) * cellWidth, 1.0F - float(row) * cellHeight - cellHeight, cellWidth, cellHeight);
        info.vert = Rectf(0.0F, 0.0F, 1.0F, -1.0F);
        std::unordered_map<int, float>::const_iterator width = widths.find(i);
        info.width = width != widths.end() ? width->second : 1.0F;
        m_CharacterRects.push_back(info);
    }
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kClassVersion);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    if (transfer.IsOldVersion(1))
        m_LineSpacing += 1.0F;
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if (IsDynamic())
    {
        // The glyphs of a dynamic font are made at run time: none are written, and stored ones are dropped.
        CharacterInfos stored;
        transfer.Transfer(stored, "m_CharacterRects");
        if constexpr (TransferFunction::IsReading())
            m_CharacterRects.clear();
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kHideInEditorMask);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kHideInEditorMask);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        if (transfer.IsVersionSmallerOrEqual(3))
            TransferGridFont(transfer);
    }
    transfer.Align();
    // Open faces read the font data in place: they go before the bytes are replaced.
    if constexpr (TransferFunction::IsReading())
        m_DynamicFontData.reset();
    transfer.Transfer(m_FontData, "m_FontData", kHideInEditorMask);
    transfer.Align();
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
        m_FontSize = TruncateFontSize(fontSize);
    transfer.Transfer(m_Ascent, "m_Ascent", kHideInEditorMask);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kHideInEditorMask);
    transfer.Transfer(m_FontNames, "m_FontNames", kHideInEditorMask);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

IMPLEMENT_OBJECT_SERIALIZE(Font)
// The byte-swapping writer too: fonts are written for either byte order.
template void Font::Transfer(StreamedBinaryWrite<true>& transfer);

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_PixelScale < 0.0F)
        ConvertGridFontAfterLoad();
    CacheRects();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorStringObject("Font does not contain font names!", this);
            m_FontNames.push_back("Arial");
        }
        SetupDynamicFont();
        ResetCachedTexture();
    }
    // A font just read from its file is awoken before the text meshes that use it.
    if ((mode & kDidLoadFromDisk) == 0)
        ApplyToAllTextMeshes();
}

void Font::ConvertGridFontAfterLoad()
{
    Texture* texture = m_Texture;
    if (texture == nullptr)
    {
        if (Nerin::Material* material = m_DefaultMaterial)
            texture = material->GetTexture(Tintcraft::FastPropertyName("_MainTex"));
    }
    float scale = 1.0F;
    if (texture != nullptr && texture->GetDataWidth() > 0)
        scale = -m_PixelScale / float(texture->GetDataWidth());
    if (!std::isfinite(scale) || scale <= 0.0F)
        scale = 1.0F;
    m_PixelScale = scale;
    for (CharacterInfo& info : m_CharacterRects)
    {
        info.vert = Rectf(0.0F, 0.0F, 1.0F / scale, -1.0F / scale);
        info.width /= scale;
    }
    m_LineSpacing /= scale;
}

// ------------------------------------------------------------------------------------------------
// Glyph tables.

void Font::CacheRects()
{
    std::fill(std::begin(m_CharacterTable), std::end(m_CharacterTable), kNoRecord);
    m_SortedCharacters.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        if (info.index == 0xFFFFFFFFu)
            info.index = uint32_t(i);
        if (info.index > 255 || info.size != 0 || info.style != 0)
            m_SortedCharacters.push_back(uint32_t(i));
        else
            m_CharacterTable[info.index] = uint32_t(i);
    }
    // Records in list order, so that of equal keys the earliest is kept.
    std::stable_sort(m_SortedCharacters.begin(), m_SortedCharacters.end(),
                     [&](uint32_t a, uint32_t b) { return m_CharacterRects[a] < m_CharacterRects[b]; });
    m_SortedCharacters.erase(std::unique(m_SortedCharacters.begin(), m_SortedCharacters.end(),
                                         [&](uint32_t a, uint32_t b) {
                                             return !(m_CharacterRects[a] < m_CharacterRects[b]) && !(m_CharacterRects[b] < m_CharacterRects[a]);
                                         }),
                             m_SortedCharacters.end());
}

void Font::SetCharacterRects(const CharacterInfos& rects)
{
    m_CharacterRects = rects;
    CacheRects();
}

int Font::GetGlyphNo(unsigned c) const
{
    int code;
    if (m_ConvertCase == kUpperCase)
    {
        uint8_t low = uint8_t(c & 0xFF);
        if (low >= 'a' && low <= 'z')
            low = uint8_t(low & ~0x20);
        code = int8_t(low);
    }
    else if (m_ConvertCase == kLowerCase)
    {
        uint8_t low = uint8_t(c & 0xFF);
        if (low >= 'A' && low <= 'Z')
            low = uint8_t(low | 0x20);
        code = int8_t(low);
    }
    else
        code = int(c);
    return int(uint32_t(code) - uint32_t(m_AsciiStartOffset));
}

void Font::NormalizeSizeAndStyle(int& size, unsigned& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString(kOverridesMessage);
        size = 0;
        style = 0;
    }
}

Font::CharacterInfo* Font::FindSortedGlyph(int glyph, int size, unsigned style)
{
    CharacterInfo key;
    key.index = uint32_t(glyph);
    key.size = size;
    key.style = style;
    auto position = std::lower_bound(m_SortedCharacters.begin(), m_SortedCharacters.end(), key,
                                     [&](uint32_t a, const CharacterInfo& k) { return m_CharacterRects[a] < k; });
    if (position == m_SortedCharacters.end() || key < m_CharacterRects[*position])
        return nullptr;
    return &m_CharacterRects[*position];
}

Font::CharacterInfo* Font::FindGlyph(int glyph, int size, unsigned style)
{
    if (uint32_t(glyph) <= 255 && size == 0 && style == 0)
    {
        const uint32_t record = m_CharacterTable[glyph];
        return record != kNoRecord ? &m_CharacterRects[record] : nullptr;
    }
    return FindSortedGlyph(glyph, size, style);
}

float Font::GetLineSpacing(int size) const
{
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * float(size) / float(m_FontSize);
    return m_LineSpacing;
}

float Font::GetCharacterWidth(unsigned c, int size, unsigned style)
{
    NormalizeSizeAndStyle(size, style);
    const CharacterInfo* info = FindGlyph(GetGlyphNo(c), size, style);
    return info != nullptr ? info->width * m_Kerning : 0.0F;
}

void Font::GetCharacterRenderInfo(unsigned c, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped)
{
    GetCharacterRenderInfoAndWidth(c, size, style, vert, uv, flipped);
}

float Font::GetCharacterRenderInfoAndWidth(unsigned c, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped)
{
    NormalizeSizeAndStyle(size, style);
    if (const CharacterInfo* info = FindGlyph(GetGlyphNo(c), size, style))
    {
        vert = info->vert;
        uv = info->uv;
        flipped = info->flipped;
        return info->width * m_Kerning;
    }
    vert = Rectf();
    uv = Rectf();
    flipped = false;
    return 0.0F;
}

bool Font::HasCharacterInTexture(unsigned c, int size, unsigned style)
{
    NormalizeSizeAndStyle(size, style);
    const int glyph = GetGlyphNo(c);
    CharacterInfo* info = nullptr;
    if (uint32_t(glyph) <= 255 && size == 0 && style == 0)
    {
        const uint32_t record = m_CharacterTable[glyph];
        if (record != kNoRecord && m_CharacterRects[record].width != 0.0F)
            info = &m_CharacterRects[record];
    }
    if (info == nullptr)
        info = FindSortedGlyph(glyph, size, style);
    if (info == nullptr)
        return false;
    info->lastUsedInFrame = s_FrameCount;
    return true;
}

bool Font::HasCharacter(unsigned c, int size, unsigned style)
{
    if (IsDynamic())
        return c >= 32;
    return HasCharacterInTexture(c, size, style);
}

void Font::SetFontNames(const std::vector<std::string>& names)
{
    if (!IsDynamic())
    {
        ErrorStringObject("Font.names can only be set for dynamic fonts.", this);
        return;
    }
    if (names == m_FontNames)
        return;
    m_FontNames = names;
    ResetCachedTexture();
}

void Font::SetFontData(const char* data, size_t size)
{
    m_DynamicFontData.reset();
    m_FontData.assign(data, data + size);
}

NERIN_IMPLEMENT_CLASS(Font, &Font::InitializeClass, nullptr, &Font::CleanupClass)
