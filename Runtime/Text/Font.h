#pragma once
// Font (class 128): the asset every text is drawn with. A texture font stores one glyph record per
// character baked into its texture; a dynamic font (convert case kDynamicFont) stores the bytes of a font
// file and family names, and its glyph records are made at run time by the glyph cache.
//
// Glyphs are found by glyph number (character code, case-converted for case-converting fonts, minus the
// ASCII start offset). Glyph numbers 0 to 255 at the font's own size and normal style sit in a 256-entry
// table (one index, no search); every other glyph is in a list sorted by (glyph number, size, style) and
// found by binary search. Both tables name records of m_CharacterRects, so a stamp of a glyph's last-used
// frame lands on the record itself.
//
// Queries take a character code, a size in pixels (0: the font's own size) and style bits (1 bold,
// 2 italic). A texture font knows only its own size and normal style: a query for anything else logs an
// error and is answered for size 0 and style 0. A character without a glyph has width 0 and zero
// rectangles. Main thread only.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Text/TextFormatting.h"

class DynamicFontData;
class Texture;
namespace Nerin
{
class Material;
}

// Style bits shared by every text API.
enum FontStyleBits
{
    kStyleDefault = 0,
    kStyleFlagBold = 1,
    kStyleFlagItalic = 2
};

// A kerning table: (left, right) character pairs to an offset, kept in the order they were stored and
// searched by binary search in Font::KerningCompare's order (which the stored order is expected to have).
class FontKerningTable
{
public:
    typedef std::pair<uint16_t, uint16_t> Key;
    typedef std::pair<Key, float> value_type;
    typedef std::vector<value_type, stl_allocator<value_type, kMemFontId>> Container;
    typedef Container::iterator iterator;
    typedef Container::const_iterator const_iterator;

    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    void clear() { m_Entries.clear(); }
    // Appends: the table keeps the stored order.
    void insert(const value_type& entry) { m_Entries.push_back(entry); }
    void swap(FontKerningTable& other) { m_Entries.swap(other.m_Entries); }
    iterator begin() { return m_Entries.begin(); }
    iterator end() { return m_Entries.end(); }
    const_iterator begin() const { return m_Entries.begin(); }
    const_iterator end() const { return m_Entries.end(); }

    // The offset of the pair, comparing each character by its low byte as a signed byte; null when absent.
    const float* Find(unsigned left, unsigned right) const;

private:
    Container m_Entries;
};

// Stored as a "map" of ("first": pair of UInt16, "second": float) elements.
template<>
struct SerializeTraits<FontKerningTable>
{
    typedef FontKerningTable value_type;
    static const char* GetTypeString(const void* = nullptr) { return "map"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return true; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data, kNoTransferFlags); }
};

class Font : public NamedObject
{
    NERIN_DECLARE_OBJECT(Font, NamedObject)
    DECLARE_OBJECT_SERIALIZE(Font)
public:
    enum
    {
        kClassVersion = 4,
        kNoConversion = 0,
        kUpperCase = 1,
        kLowerCase = 2,
        kDynamicFont = -2,
        kCharacterTableSize = 256
    };

    // One glyph.
    struct CharacterInfo
    {
        uint32_t index = 0;  // glyph number
        Rectf uv;            // rectangle in the texture, 0 to 1
        Rectf vert;          // quad relative to the pen, y up (so the height is usually negative)
        float width = 0.0F;  // advance
        int32_t size = 0;    // 0: the font's own size
        uint32_t style = 0;
        uint32_t lastUsedInFrame = 0;
        bool flipped = false;  // stored rotated in the texture

        bool operator<(const CharacterInfo& o) const
        {
            if (index != o.index)
                return index < o.index;
            if (size != o.size)
                return size < o.size;
            return style < o.style;
        }
        DECLARE_SERIALIZE_NO_PPTR(CharacterInfo)
    };
    typedef std::vector<CharacterInfo, stl_allocator<CharacterInfo, kMemFontId>> CharacterInfos;

    // Orders kerning keys by the low byte of the first character read as a signed byte, then the second's.
    struct KerningCompare
    {
        bool operator()(const FontKerningTable::Key& a, const FontKerningTable::Key& b) const
        {
            const int8_t a0 = int8_t(a.first & 0xFF), b0 = int8_t(b.first & 0xFF);
            if (a0 != b0)
                return a0 < b0;
            return int8_t(a.second & 0xFF) < int8_t(b.second & 0xFF);
        }
    };

    // Packing of a dynamic font's texture: rectangles and candidate positions in tile pixels.
    struct IntRect
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // Ordered by x + y, then x: the search fills a tile from its origin corner outwards.
    struct TexturePosition
    {
        int x = 0;
        int y = 0;
        bool operator<(const TexturePosition& o) const
        {
            const int64_t sum = int64_t(x) + y, otherSum = int64_t(o.x) + o.y;
            if (sum != otherSum)
                return sum < otherSum;
            return x < o.x;
        }
    };
    typedef std::set<TexturePosition> TexturePositions;

    Font(MemLabelId label, ObjectCreationMode mode);
    ~Font() override;

    // Class hooks: the FreeType library and the scan of the system fonts live between these two.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // Queries.
    float GetLineSpacing(int size = 0) const;
    float GetCharacterWidth(unsigned c, int size = 0, unsigned style = 0);
    float GetTabWidth() { return GetCharacterWidth(32, 0, 0); }
    void GetCharacterRenderInfo(unsigned c, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped);
    void GetCharacterRenderInfo(unsigned c, Rectf& vert, Rectf& uv, bool& flipped) { GetCharacterRenderInfo(c, 0, 0, vert, uv, flipped); }
    // The glyph's advance and rectangles in one lookup (the layout's per-character query).
    float GetCharacterRenderInfoAndWidth(unsigned c, int size, unsigned style, Rectf& vert, Rectf& uv, bool& flipped);
    // Whether the glyph is in the tables; stamps its last-used frame when it is.
    bool HasCharacterInTexture(unsigned c, int size, unsigned style);
    bool HasCharacter(unsigned c, int size = 0, unsigned style = 0);
    int GetGlyphNo(unsigned c) const;
    bool HasKerning() const { return !m_KerningValues.empty(); }
    const FontKerningTable& GetKerningValues() const { return m_KerningValues; }

    // Rebuilds the glyph tables from m_CharacterRects (an index of 0xFFFFFFFF becomes the record's position).
    void CacheRects();
    // Replaces the glyph records and rebuilds the tables (the script setter of the character list).
    void SetCharacterRects(const CharacterInfos& rects);
    const CharacterInfos& GetCharacterRects() const { return m_CharacterRects; }

    // Makes this font a dynamic font of the installed family (FontFromSystem.cpp): its names the family, its
    // own size 16 with the face's ascent and line spacing, a new glyph texture and a new material drawing
    // it with the built-in font's shader; then wakes it. False, changing nothing, when no installed face
    // has that family.
    bool SetupAsSystemFont(const std::string& family);

    // Replaces the family names of a dynamic font; a texture font refuses with an error.
    void SetFontNames(const std::vector<std::string>& names);
    const std::vector<std::string>& GetFontNames() const { return m_FontNames; }

    // The glyph cache of dynamic fonts: makes sure every character of the text has a glyph at the sizes
    // and styles the formatting asks for. True at once for a texture font.
    bool CacheFontForText(const UTF16* characters, int length, int size, unsigned style, const TextFormatChanges& changes);
    // Empties the glyph records and the texture of a dynamic font; true for a texture font.
    bool ResetCachedTexture();

    // Glyph cache steps (FontGlyphCache.cpp). Renders one glyph and packs it; false when it does not fit.
    bool AddCharacterToTexture(unsigned c, int size, unsigned style);
    // Doubles the shorter side of the texture (the height when square) and enlarges the tile.
    void GrowTexture(int size);
    // Inside the current tile and overlapping no used rectangle.
    bool IsRectFree(const IntRect& rect) const;
    // Enters record `record` of m_CharacterRects into the 256-entry table or the sorted list, by the
    // rule of CacheRects.
    void AddRectToCache(uint32_t record);
    void AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float advance, int c, bool flipped, int size, unsigned style);
    // Empties the current tile.
    void ResetPackingData();

    // The faces of a dynamic font (FontFreeType.cpp). Opens the face of m_FontData.
    void SetupDynamicFont();
    // The 8-bit coverage bitmap of one glyph, valid until the next call; null when no face has the
    // character or it cannot be rendered (the outputs are still set when a glyph loaded, so a space
    // keeps its advance). vert is relative to the pen, y up; advance in whole pixels.
    const uint8_t* GetCharacterBitmap(unsigned& width, unsigned& height, unsigned& pitch, Rectf& vert, float& advance, unsigned c,
                                      int size, unsigned style);
    // Null until a face was set up or looked up.
    DynamicFontData* GetDynamicFontData() { return m_DynamicFontData.get(); }
    DynamicFontData& GetOrCreateDynamicFontData();

    // Packing state, for the drawing code and tests.
    int GetTexWidth() const { return m_TexWidth; }
    int GetTexHeight() const { return m_TexHeight; }
    int GetTileSize() const { return m_TileSize; }
    int GetTileIndex() const { return m_TileIndex; }
    const std::vector<IntRect>& GetUsedRects() const { return m_UsedRects; }
    const TexturePositions& GetFreePositions() const { return m_FreePositions; }

    // Called once after an outermost glyph-cache reset, so that scripts learn that glyph rectangles
    // changed; the default calls the managed Font's rebuild callback. Test seam: null calls nothing. The
    // glyph-cache tests (FontGlyphCacheGLTests) count the calls, and they run without the script runtime
    // that the default needs.
    typedef void (*TextureRebuiltFunction)(Font& font);
    static void SetTextureRebuiltFunction(TextureRebuiltFunction function);

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    PPtr<Nerin::Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Nerin::Material> material) { m_DefaultMaterial = material; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    float GetAscent() const { return m_Ascent; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    float GetPixelScale() const { return m_PixelScale; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    float GetKerning() const { return m_Kerning; }
    float GetLineSpacingSetting() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int GetFontRenderingMode() const { return m_FontRenderingMode; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    unsigned GetDefaultStyle() const { return m_DefaultStyle; }
    const std::vector<char, stl_allocator<char, kMemFontId>>& GetFontData() const { return m_FontData; }
    const std::vector<PPtr<Font>>& GetFallbackFonts() const { return m_FallbackFonts; }
    void SetKerningValues(const FontKerningTable& table) { m_KerningValues = table; }
    void SetCharacterSpacing(int spacing) { m_CharacterSpacing = spacing; }
    void SetCharacterPadding(int padding) { m_CharacterPadding = padding; }
    void SetFontRenderingMode(int mode) { m_FontRenderingMode = mode; }
    void SetDefaultStyle(unsigned style) { m_DefaultStyle = style; }
    void SetFallbackFonts(const std::vector<PPtr<Font>>& fonts) { m_FallbackFonts = fonts; }
    // Replaces the font file bytes; the faces opened from the old bytes are closed first.
    void SetFontData(const char* data, size_t size);

    // Raised by one per frame by the player loop; glyphs are stamped with it when used.
    static uint32_t s_FrameCount;

private:
    // Size and style as the tables know them: the font's own size becomes 0; a texture font asked for
    // anything but its own size and normal style logs an error and gets 0, 0.
    void NormalizeSizeAndStyle(int& size, unsigned& style) const;
    // The record for the glyph, or null (a table slot without a record gives null).
    CharacterInfo* FindGlyph(int glyph, int size, unsigned style);
    CharacterInfo* FindSortedGlyph(int glyph, int size, unsigned style);
    void ConvertGridFontAfterLoad();
    // The text plus every glyph stamped in this frame: characters, and their sizes and styles (-1 for
    // the text's own, which take the formatting's).
    void CollectAllUsedCharacters(const UTF16* characters, int length, std::vector<UTF16>& outCharacters, std::vector<int>& outSizes,
                                  std::vector<unsigned>& outStyles) const;
    template<class TransferFunction> void TransferGridFont(TransferFunction& transfer);

    int32_t m_AsciiStartOffset;
    float m_Kerning;
    float m_LineSpacing;
    int32_t m_CharacterSpacing;
    int32_t m_CharacterPadding;
    int32_t m_ConvertCase;
    PPtr<Nerin::Material> m_DefaultMaterial;
    CharacterInfos m_CharacterRects;
    PPtr<Texture> m_Texture;
    FontKerningTable m_KerningValues;
    float m_PixelScale;
    std::vector<char, stl_allocator<char, kMemFontId>> m_FontData;
    int32_t m_FontSize;
    float m_Ascent;
    uint32_t m_DefaultStyle;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    int32_t m_FontRenderingMode;

    // Positions in m_CharacterRects; kNoRecord for an empty table slot.
    static constexpr uint32_t kNoRecord = 0xFFFFFFFFu;
    uint32_t m_CharacterTable[kCharacterTableSize];
    std::vector<uint32_t, stl_allocator<uint32_t, kMemFontId>> m_SortedCharacters;

    std::unique_ptr<DynamicFontData> m_DynamicFontData;
    int m_TexWidth;
    int m_TexHeight;
    int m_TileSize;
    int m_TileIndex;
    std::vector<IntRect> m_UsedRects;
    TexturePositions m_FreePositions;
    TexturePositions::iterator m_PositionCursor;
};

template<class TransferFunction>
void Font::CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
    if (transfer.IsOldVersion(1))
        width = vert.width;
}

void RegisterClass_Font();
