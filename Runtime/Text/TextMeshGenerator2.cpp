#include "Runtime/Text/TextMeshGenerator2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Interfaces/IMeshRendering.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFormatting.h"
#include "Runtime/Text/TextUtil.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

struct TextMeshGenerator2::Settings
{
    int fontID;
    int anchor;
    int alignment;
    float wordWrapWidth;
    float tabSize;
    float lineSpacing;
    bool richText;
    bool pixelCorrect;
    ColorRGBA32 color;
    int fontSize;
    int fontStyle;
};

namespace
{
// The cache: generators in creation order, and the same generators in an open-addressing table by key
// hash (power-of-two size, linear probing, removal by shifting the following entries back, so there are
// no tombstones). Several generators may share a hash, or all match a measuring request: a lookup takes
// the earliest created match, which is the match a walk of the creation-ordered list would find first.
std::vector<TextMeshGenerator2*> s_Generators;
struct TextCacheSlot
{
    uint64_t hash;
    TextMeshGenerator2* generator;  // null: empty
};
std::vector<TextCacheSlot> s_CacheSlots;
size_t s_CacheSlotsUsed = 0;
uint64_t s_NextGeneratorSequence = 0;
const size_t kMinCacheSlots = 64;

inline size_t CacheSlotMask()
{
    return s_CacheSlots.size() - 1;
}

void InsertCacheSlot(uint64_t hash, TextMeshGenerator2* generator)
{
    size_t i = size_t(hash) & CacheSlotMask();
    while (s_CacheSlots[i].generator != nullptr)
        i = (i + 1) & CacheSlotMask();
    s_CacheSlots[i] = TextCacheSlot{hash, generator};
    ++s_CacheSlotsUsed;
}

// Keeps the table at most half full.
void ReserveCacheSlot()
{
    if ((s_CacheSlotsUsed + 1) * 2 <= s_CacheSlots.size())
        return;
    std::vector<TextCacheSlot> old;
    old.swap(s_CacheSlots);
    s_CacheSlots.assign(std::max(kMinCacheSlots, old.size() * 2), TextCacheSlot{0, nullptr});
    s_CacheSlotsUsed = 0;
    for (const TextCacheSlot& slot : old)
        if (slot.generator != nullptr)
            InsertCacheSlot(slot.hash, slot.generator);
}

void RemoveCacheSlot(uint64_t hash, const TextMeshGenerator2* generator)
{
    if (s_CacheSlots.empty())
        return;
    const size_t mask = CacheSlotMask();
    size_t hole = size_t(hash) & mask;
    while (s_CacheSlots[hole].generator != generator)
    {
        if (s_CacheSlots[hole].generator == nullptr)
            return;
        hole = (hole + 1) & mask;
    }
    // Entries after the hole move back into it unless their home slot lies cyclically in (hole, here].
    for (size_t here = (hole + 1) & mask; s_CacheSlots[here].generator != nullptr; here = (here + 1) & mask)
    {
        const size_t home = size_t(s_CacheSlots[here].hash) & mask;
        const bool staysPut = hole < here ? (home > hole && home <= here) : (home > hole || home <= here);
        if (!staysPut)
        {
            s_CacheSlots[hole] = s_CacheSlots[here];
            hole = here;
        }
    }
    s_CacheSlots[hole] = TextCacheSlot{0, nullptr};
    --s_CacheSlotsUsed;
}

const uint32_t kTextChannels = kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
// Index list 0 starts in a buffer on the stack up to this many indices (under 2 KB).
const size_t kStackIndices = 993;

uint32_t FloatKeyBits(float value)
{
    // 0 and -0 compare equal, so they must hash alike.
    if (value == 0.0F)
        value = 0.0F;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline uint64_t Mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// One pass of the standard library's byte hash over the code units: the per-request cost of a lookup.
uint64_t HashUnits(const UTF16* units, int count, uint64_t seed)
{
    const uint64_t text = std::hash<std::u16string_view>()(std::u16string_view(reinterpret_cast<const char16_t*>(units), size_t(count)));
    return Mix(seed, text);
}

// Draws sub-mesh 0 with the current device state, through the renderer library's draw utilities;
// without them nothing is drawn.
void DrawTextMesh(const ChannelAssigns& channels, Mesh& mesh)
{
    if (IMeshRendering* rendering = GetIMeshRendering())
        rendering->DrawMeshRaw(channels, mesh, 0);
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Generation.

struct TextLayoutBuilder
{
    typedef dynamic_array<uint16_t, 16, kMemGeometryTempId> IndexList;

    TextMeshGenerator2& generator;
    Font& font;
    const UTF16* text;
    int limit;
    bool pixelCorrect;
    int alignment;
    bool wordWrap;
    float wordWrapWidth;
    float tabSize;
    int fontSize;

    uint8_t* positions = nullptr;
    uint8_t* colors = nullptr;
    uint8_t* uvs = nullptr;
    uint32_t positionStride = 0;
    uint32_t colorStride = 0;
    uint32_t uvStride = 0;
    Vector2f* cursors = nullptr;
    IndexList lists[TextMeshGenerator2::kMaxMaterials];

    float lineHeight = 0.0F;
    float firstLineOffset = 0.0F;
    float lineWidth = 0.0F;
    float wordWidth = 0.0F;
    float pendingSpaceWidth = 0.0F;
    float lineEndX = 0.0F;
    float wordStartX = 0.0F;
    float widestLine = 0.0F;
    int previousCharacter = -1;
    int wordStart = 0;
    int lineStart = 0;
    float penX = 0.0F;
    float penY = 0.0F;

    FormatStack formats;

    TextLayoutBuilder(TextMeshGenerator2& g, Font& f, const TextFormat& base)
        : generator(g), font(f), text(g.m_Text.text), limit(std::min(g.m_Text.length, int(TextMeshGenerator2::kMaxCharacters))),
          pixelCorrect(g.m_PixelCorrect), alignment(g.m_Alignment), wordWrap(g.m_WordWrapWidth != 0.0F),
          wordWrapWidth(g.m_WordWrapWidth), tabSize(g.m_TabSize), fontSize(g.m_FontSize), formats(base)
    {
    }

    float Round(float x) const { return pixelCorrect ? std::floor(x + 0.5F) : x; }

    void SetVertex(int vertex, float x, float y, float u, float v, ColorRGBA32 color)
    {
        const Vector3f p(x, y, 0.0F);
        const Vector2f t(u, v);
        std::memcpy(positions + size_t(vertex) * positionStride, &p, sizeof(p));
        std::memcpy(uvs + size_t(vertex) * uvStride, &t, sizeof(t));
        std::memcpy(colors + size_t(vertex) * colorStride, &color, sizeof(color));
    }

    // A slot that draws nothing: four vertices at the pen.
    void ZeroQuad(int slot)
    {
        const ColorRGBA32 color = formats.Top().color;
        for (int k = 0; k < 4; ++k)
            SetVertex(slot * 4 + k, penX, penY, 0.0F, 0.0F, color);
    }

    void AddTriangles(int slot, int material)
    {
        if (material < 0 || material >= TextMeshGenerator2::kMaxMaterials)
            material = 0;
        IndexList& list = lists[material];
        const uint16_t base = uint16_t(slot * 4);
        const uint16_t pattern[6] = {1, 2, 0, 2, 3, 0};
        for (uint16_t offset : pattern)
            list.push_back(uint16_t(base + offset));
    }

    void RecordCursor(int index) { cursors[index] = Vector2f(penX, penY - firstLineOffset); }

    // Moves the vertices and cursor positions of `count` slots from `first`.
    void OffsetCharacters(float dx, float dy, int first, int count)
    {
        for (int slot = first; slot < first + count; ++slot)
        {
            for (int k = 0; k < 4; ++k)
            {
                uint8_t* p = positions + size_t(slot * 4 + k) * positionStride;
                Vector3f v;
                std::memcpy(&v, p, sizeof(v));
                v.x += dx;
                v.y += dy;
                std::memcpy(p, &v, sizeof(v));
            }
            cursors[slot].x += dx;
            cursors[slot].y += dy;
        }
    }

    void FixLineOffset(float width, int first, int count)
    {
        if (alignment == kCenter)
            OffsetCharacters(Round(-width / 2.0F), 0.0F, first, count);
        else if (alignment == kRight)
            OffsetCharacters(-width, 0.0F, first, count);
    }

    void DrawImage(int slot, const TextFormatChange& change)
    {
        const TextFormat& format = formats.Top();
        const float ascent = font.GetAscent();
        float size = ascent;
        const int ownSize = font.GetFontSize();
        if (font.IsDynamic() && ownSize != 0)
            size = ascent * float(format.size != 0 ? format.size : ownSize) / float(ownSize);
        const Rectf& r = change.format.imageRect;
        SetVertex(slot * 4 + 0, penX, penY + ascent - size, r.x, r.y + r.height, format.color);
        SetVertex(slot * 4 + 1, penX + size, penY + ascent - size, r.x + r.width, r.y + r.height, format.color);
        SetVertex(slot * 4 + 2, penX + size, penY + ascent, r.x + r.width, r.y, format.color);
        SetVertex(slot * 4 + 3, penX, penY + ascent, r.x, r.y, format.color);
        AddTriangles(slot, format.material);
        penX += Round(size);
    }

    void InsertSpace(int index)
    {
        ZeroQuad(index);
        const TextFormat& format = formats.Top();
        const float width = font.GetCharacterWidth(32, format.size, unsigned(format.style));
        if (pendingSpaceWidth == 0.0F)
            lineEndX = penX;
        pendingSpaceWidth += width;
        wordStart = index + 1;
        wordWidth = 0.0F;
        penX += width;
        wordStartX = penX;
    }

    void InsertTab(int index)
    {
        if (pendingSpaceWidth == 0.0F)
            lineEndX = penX;
        pendingSpaceWidth = 0.0F;
        // A tab size that is no distance leaves the pen where it is.
        const float stop = tabSize > 0.0F && std::isfinite(tabSize) ? (std::floor(penX / tabSize) + 1.0F) * tabSize : penX;
        if (wordWrap && stop > wordWrapWidth)
        {
            FixLineOffset(lineWidth, lineStart, index - lineStart);
            widestLine = std::max(widestLine, lineWidth);
            penY += lineHeight;
            penX = lineWidth = tabSize;
            lineStart = wordStart = index + 1;
            widestLine = std::max(widestLine, tabSize);
        }
        else
        {
            penX = lineWidth = stop;
            wordStart = index + 1;
        }
        ZeroQuad(index);
        wordWidth = 0.0F;
        wordStartX = penX;
    }

    void InsertCharacter(int index, UTF16 c)
    {
        const TextFormat& format = formats.Top();
        Rectf vert, uv;
        bool flipped = false;
        float advance = font.GetCharacterRenderInfoAndWidth(c, format.size, unsigned(format.style), vert, uv, flipped);
        if (pixelCorrect)
        {
            advance = Round(advance);
            vert = Rectf(Round(vert.x), Round(vert.y), Round(vert.width), Round(vert.height));
        }
        if (previousCharacter != -1 && font.HasKerning())
        {
            if (const float* kerning = font.GetKerningValues().Find(unsigned(previousCharacter), c))
            {
                float offset = *kerning;
                if (fontSize != 0 && font.GetFontSize() != 0)
                    offset *= float(fontSize) / float(font.GetFontSize());
                penX += Round(offset);
            }
        }

        const float left = penX + vert.x;
        const float right = left + vert.width;
        const float top = penY - vert.y;
        const float bottom = top - vert.height;
        float u[4] = {uv.x, uv.x + uv.width, uv.x + uv.width, uv.x};
        float v[4] = {uv.y + uv.height, uv.y + uv.height, uv.y, uv.y};
        if (flipped)
        {
            std::swap(u[0], u[2]);
            std::swap(v[0], v[2]);
        }
        const int base = index * 4;
        SetVertex(base + 0, left, top, u[0], v[0], format.color);
        SetVertex(base + 1, right, top, u[1], v[1], format.color);
        SetVertex(base + 2, right, bottom, u[2], v[2], format.color);
        SetVertex(base + 3, left, bottom, u[3], v[3], format.color);
        AddTriangles(index, format.material);

        // A character that starts its line stays on it, however wide it is. Deliberately so: wrapping it
        // would leave an empty line above it, and every glyph wider than the wrap width would do that again.
        if (wordWrap && penX + advance > wordWrapWidth && index > lineStart)
        {
            if (wordStart == lineStart)
            {
                wordStart = index;
                wordWidth = 0.0F;
                wordStartX = lineEndX = penX;
            }
            FixLineOffset(lineEndX, lineStart, wordStart - lineStart);
            OffsetCharacters(-wordStartX, lineHeight, wordStart, index - wordStart + 1);
            // The finished line ends where its last word ended, before the spaces or tab after it and the
            // word that moved down. Deliberately not the line width, which already counts that word (and a
            // tab's distance) and would widen the block by them.
            widestLine = std::max(widestLine, lineEndX);
            penX -= wordStartX;
            lineWidth = wordWidth;
            penY += lineHeight;
            lineStart = wordStart;
            wordStartX = 0.0F;
            pendingSpaceWidth = 0.0F;
        }
        wordWidth += advance;
        penX += advance;
        lineWidth += pendingSpaceWidth + advance;
        pendingSpaceWidth = 0.0F;
        previousCharacter = c;
    }

    void EndLine(int index)
    {
        ZeroQuad(index);
        FixLineOffset(lineWidth, lineStart, index - lineStart + 1);
        penX = 0.0F;
        penY += lineHeight;
        widestLine = std::max(widestLine, lineWidth);
        lineWidth = 0.0F;
        pendingSpaceWidth = 0.0F;
        lineStart = wordStart = index + 1;
    }

    void Walk(const TextFormatChanges& changes)
    {
        size_t nextChange = 0;
        bool changesDone = false;
        for (int i = 0; i <= limit;)
        {
            while (!changesDone && nextChange < changes.size() && changes[nextChange].startPosition <= i)
            {
                const TextFormatChange& change = changes[nextChange++];
                int end = i + change.skipCharacters;
                if (end > limit)
                {
                    end = limit;
                    changesDone = true;
                }
                // The tag keeps its slots and cursor positions but draws nothing.
                for (int k = i; k < end; ++k)
                {
                    ZeroQuad(k);
                    RecordCursor(k);
                }
                i = end;
                formats.PushFormat(change);
                if ((change.flags & kFormatImage) && !(change.flags & kFormatPop) && i > 0)
                    DrawImage(i - 1, change);
            }
            RecordCursor(i);
            if (i < limit)
            {
                const UTF16 c = text[i];
                if (c != '\n')
                {
                    if (c == '\t')
                        InsertTab(i);
                    else if (c == ' ')
                        InsertSpace(i);
                    else
                        InsertCharacter(i, c);
                    ++i;
                    continue;
                }
            }
            EndLine(i);
            ++i;
        }
    }
};

// ------------------------------------------------------------------------------------------------
// The cache.

TextMeshGenerator2::TextMeshGenerator2(const UTF16String& text, const Settings& s)
    : m_WordWrapWidth(s.wordWrapWidth), m_Anchor(s.anchor == kDontCare ? kUpperLeft : s.anchor), m_Alignment(s.alignment),
      m_LineSpacing(s.lineSpacing), m_TabSize(s.tabSize), m_RichText(s.richText), m_FontID(s.fontID), m_FontSize(s.fontSize),
      m_FontStyle(s.fontStyle), m_Color(s.color), m_PixelCorrect(s.pixelCorrect), m_Text(text), m_MeshID(0), m_LastUsedFrame(0),
      m_Hash(0), m_Sequence(0)
{
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    if (Object* mesh = Object::IDToPointerNoThreadCheck(m_MeshID))
        DestroySingleObject(mesh);
}

int TextMeshGenerator2::CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRenderFrameCount() : 0;
}

uint64_t TextMeshGenerator2::HashKey(const UTF16String& text, const Settings& s)
{
    uint64_t h = uint64_t(uint32_t(s.fontID));
    h = Mix(h, FloatKeyBits(s.wordWrapWidth));
    h = Mix(h, FloatKeyBits(s.tabSize));
    h = Mix(h, FloatKeyBits(s.lineSpacing));
    h = Mix(h, uint64_t(uint32_t(s.fontSize)) | (uint64_t(uint32_t(s.fontStyle)) << 32));
    h = Mix(h, uint64_t(s.color.GetPacked()) | (uint64_t(s.richText) << 32) | (uint64_t(s.pixelCorrect) << 33));
    return HashUnits(text.text, text.length, h);
}

bool TextMeshGenerator2::Matches(const UTF16String& text, const Settings& s) const
{
    return m_FontID == s.fontID && (s.anchor == kDontCare || (m_Anchor == s.anchor && m_Alignment == s.alignment)) &&
           m_WordWrapWidth == s.wordWrapWidth && m_TabSize == s.tabSize && m_LineSpacing == s.lineSpacing &&
           m_FontSize == s.fontSize && m_FontStyle == s.fontStyle && m_RichText == s.richText && m_PixelCorrect == s.pixelCorrect &&
           m_Color == s.color && m_Text.Equals(text);
}

TextMeshGenerator2& TextMeshGenerator2::Get(const UTF16String& text, Font* font, int anchor, int alignment, float wordWrapWidth,
                                            float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                            int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetBuiltinDefaultFont();
    bool clearedOverride = false;
    if (font != nullptr && !font->IsDynamic())
    {
        clearedOverride = fontSize != 0 || fontStyle != 0;
        fontSize = 0;
        fontStyle = 0;
    }
    if (alignment == kAuto)
    {
        static const int kAlignmentOfAnchor[] = {kLeft, kCenter, kRight, kLeft, kCenter, kRight, kLeft, kCenter, kRight, kLeft};
        alignment = anchor >= 0 && anchor <= kDontCare ? kAlignmentOfAnchor[anchor] : kLeft;
    }

    Settings settings = {font != nullptr ? font->GetInstanceID() : 0, anchor, alignment, wordWrapWidth, tabSize, lineSpacing,
                         richText, pixelCorrect, color, fontSize, fontStyle};
    const uint64_t hash = HashKey(text, settings);
    TextMeshGenerator2* found = nullptr;
    if (!s_CacheSlots.empty())
    {
        for (size_t i = size_t(hash) & CacheSlotMask(); s_CacheSlots[i].generator != nullptr; i = (i + 1) & CacheSlotMask())
        {
            TextMeshGenerator2* candidate = s_CacheSlots[i].generator;
            if (s_CacheSlots[i].hash == hash && (found == nullptr || candidate->m_Sequence < found->m_Sequence) &&
                candidate->Matches(text, settings))
                found = candidate;
        }
    }
    if (found != nullptr)
    {
        found->m_LastUsedFrame = CurrentFrame();
        return *found;
    }

    if (clearedOverride)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    TextMeshGenerator2* generator = NERIN_NEW(TextMeshGenerator2, kMemFont)(text, settings);
    generator->m_Hash = hash;
    generator->m_Sequence = s_NextGeneratorSequence++;
    if (font == nullptr)
    {
        LogString("Couldn't load default font or font material!");
        generator->GenerateEmpty();
    }
    else
        generator->Generate();
    s_Generators.push_back(generator);
    ReserveCacheSlot();
    InsertCacheSlot(hash, generator);
    return *generator;
}

void TextMeshGenerator2::Destroy(TextMeshGenerator2* generator)
{
    RemoveCacheSlot(generator->m_Hash, generator);
    generator->~TextMeshGenerator2();
    free_alloc_internal(generator, kMemFont);
}

void TextMeshGenerator2::GarbageCollect()
{
    const int frame = CurrentFrame();
    size_t kept = 0;
    for (size_t i = 0; i < s_Generators.size(); ++i)
    {
        TextMeshGenerator2* generator = s_Generators[i];
        if (frame - generator->m_LastUsedFrame > kFramesBeforeCollection)
            Destroy(generator);
        else
            s_Generators[kept++] = generator;
    }
    s_Generators.resize(kept);
}

void TextMeshGenerator2::Flush()
{
    std::vector<TextMeshGenerator2*> all;
    all.swap(s_Generators);
    for (TextMeshGenerator2* generator : all)
        Destroy(generator);
}

size_t TextMeshGenerator2::GetCacheSize()
{
    return s_Generators.size();
}

Font* TextMeshGenerator2::GetFont() const
{
    if (m_FontID != 0)
    {
        if (Font* font = dynamic_pptr_cast<Font*>(PPtr<Object>(m_FontID)))
            return font;
    }
    return GetBuiltinDefaultFont();
}

Mesh* TextMeshGenerator2::GetMesh() const
{
    return static_cast<Mesh*>(Object::IDToPointerNoThreadCheck(m_MeshID));
}

Mesh& TextMeshGenerator2::PrepareMesh()
{
    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
    {
        mesh = CreateObjectFromCode<Mesh>();
        mesh->SetHideFlags(13);
        mesh->SetHideFromRuntimeStats(true);
        m_MeshID = mesh->GetInstanceID();
    }
    // Also on a new mesh: its awakening marked its (empty) colours as in the device's order, and the
    // layout writes them as red, green, blue, alpha before swizzling them once at the end.
    mesh->Clear(true);
    return *mesh;
}

void TextMeshGenerator2::GenerateEmpty()
{
    Mesh& mesh = PrepareMesh();
    mesh.ResizeVertices(0, kTextChannels);
    m_CursorPositions.assign(1, Vector2f(0.0F, 0.0F));
    m_Rect = Rectf();
}

void TextMeshGenerator2::Generate()
{
    Font* fontPointer = GetFont();
    if (fontPointer == nullptr)
    {
        GenerateEmpty();
        return;
    }
    Font& font = *fontPointer;

    TextFormat base;
    base.style = m_FontStyle;
    base.color = m_Color;
    base.size = m_FontSize;
    TextLayoutBuilder builder(*this, font, base);

    TextFormatChanges changes;
    if (m_RichText)
        GetFormatString(m_Text, changes);
    const int ownSize = font.GetFontSize();
    int largestSize = m_FontSize != 0 ? m_FontSize : ownSize;
    int materialCount = 1;
    for (TextFormatChange& change : changes)
    {
        // Closing changes restore a format already counted.
        if (change.flags & kFormatPop)
            continue;
        if (change.flags & kFormatSize)
            largestSize = std::max(largestSize, change.format.size != 0 ? change.format.size : ownSize);
        if (change.flags & (kFormatMaterial | kFormatImage))
        {
            if (change.format.material < 0 || change.format.material >= kMaxMaterials)
            {
                WarningString(Format("Only %d materials are allowed per TextMesh.", int(kMaxMaterials)));
                change.format.material = 0;
            }
            materialCount = std::max(materialCount, change.format.material + 1);
        }
    }
    font.CacheFontForText(m_Text.text, m_Text.length, m_FontSize, unsigned(m_FontStyle), changes);

    if (font.IsDynamic() && ownSize != 0)
        builder.firstLineOffset = builder.Round((float(largestSize) / float(ownSize) - 1.0F) * font.GetAscent());
    builder.lineHeight = builder.Round(font.GetLineSpacing(largestSize) * m_LineSpacing);
    builder.penY = builder.firstLineOffset;

    const int limit = builder.limit;
    Mesh& mesh = PrepareMesh();
    mesh.ResizeVertices(uint32_t(limit) * 4 + 4, kTextChannels);
    VertexData& vertices = mesh.GetVertexDataForWriting();
    builder.positions = vertices.GetChannelDataPtr(kShaderChannelVertex);
    builder.colors = vertices.GetChannelDataPtr(kShaderChannelColor);
    builder.uvs = vertices.GetChannelDataPtr(kShaderChannelTexCoord0);
    builder.positionStride = vertices.GetChannelStride(kShaderChannelVertex);
    builder.colorStride = vertices.GetChannelStride(kShaderChannelColor);
    builder.uvStride = vertices.GetChannelStride(kShaderChannelTexCoord0);
    m_CursorPositions.assign(size_t(limit) + 1, Vector2f(0.0F, 0.0F));
    builder.cursors = m_CursorPositions.data();
    if (builder.positions == nullptr || builder.colors == nullptr || builder.uvs == nullptr)
    {
        GenerateEmpty();
        return;
    }

    uint16_t stackIndices[kStackIndices];
    const size_t reserved = size_t(limit) * 6;
    if (reserved <= kStackIndices)
    {
        builder.lists[0].assign_external(stackIndices, stackIndices + kStackIndices);
        builder.lists[0].clear();
    }
    else
        builder.lists[0].reserve(reserved);

    builder.Walk(changes);

    const float height = builder.penY - builder.firstLineOffset;
    const float widest = builder.widestLine;
    float x = 0.0F;
    if (m_Alignment == kCenter)
        x = -widest / 2.0F;
    else if (m_Alignment == kRight)
        x = -widest;
    m_Rect = Rectf(builder.Round(x), builder.Round(builder.firstLineOffset), builder.Round(widest), builder.Round(height));

    // Colours were written as red, green, blue, alpha; the device may want them swizzled.
    mesh.SwizzleVertexColorsIfNeeded();
    mesh.SetSubMeshCount(materialCount);
    for (int m = 0; m < materialCount; ++m)
    {
        const TextLayoutBuilder::IndexList& list = builder.lists[m];
        if (!list.empty())
            mesh.SetIndicesComplex(list.data(), int(list.size()), m, kPrimitiveTriangles, Mesh::k16BitIndices);
    }
    const Vector3f lo(std::min(0.0F, m_Rect.x), std::min(0.0F, m_Rect.y), 0.0F);
    const Vector3f hi(std::max(0.0F, m_Rect.x + m_Rect.width), std::max(0.0F, m_Rect.y + m_Rect.height), 0.0F);
    mesh.SetBounds(AABB((lo + hi) * 0.5F, (hi - lo) * 0.5F));
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), false);
}

// ------------------------------------------------------------------------------------------------
// Placement and drawing.

Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& rect) const
{
    float x;
    switch (m_Anchor)
    {
        case kUpperLeft: case kMiddleLeft: case kLowerLeft: x = rect.x; break;
        case kUpperCenter: case kMiddleCenter: case kLowerCenter: x = rect.x + rect.width / 2.0F; break;
        case kUpperRight: case kMiddleRight: case kLowerRight: x = rect.x + rect.width; break;
        default: return Vector2f(0.0F, 0.0F);
    }
    float y;
    if (m_Anchor <= kUpperRight)
        y = rect.y;
    else if (m_Anchor <= kMiddleRight)
        y = rect.y + (rect.height - m_Rect.height) / 2.0F;
    else
        y = rect.y + rect.height - m_Rect.height;
    if (m_PixelCorrect)
    {
        x = std::floor(x + 0.5F);
        y = std::floor(y + 0.5F);
    }
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& rect, int index) const
{
    index = std::clamp(index, 0, m_Text.length);
    if (int64_t(index) * 4 + 4 > 65535)
        index = kMaxCharacters;
    index = std::min(index, int(m_CursorPositions.size()) - 1);
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f& cursor = m_CursorPositions[size_t(index)];
    return Vector2f(offset.x + cursor.x, offset.y + cursor.y);
}

int TextMeshGenerator2::GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f p(point.x - offset.x, point.y - offset.y);
    Font* font = GetFont();
    float lineHeight = font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0F;
    if (m_PixelCorrect)
        lineHeight = std::floor(lineHeight + 0.5F);
    const std::vector<Vector2f>& cursors = m_CursorPositions;
    const int count = int(cursors.size());
    int lo = 0;
    int hi = count - 1;
    while (lo <= hi)
    {
        const int mid = (lo + hi) / 2;
        const Vector2f& at = cursors[size_t(mid)];
        if (p.y - lineHeight >= at.y)
            lo = mid + 1;
        else if (p.y < at.y)
            hi = mid - 1;
        else
        {
            const int next = mid + 1 < count ? mid + 1 : mid;
            const int previous = mid > 0 ? mid - 1 : 0;
            const float rightX = cursors[size_t(next)].y == at.y ? cursors[size_t(next)].x : 10000.0F;
            const float leftX = cursors[size_t(previous)].y == at.y ? cursors[size_t(previous)].x : -10000.0F;
            if (p.x > (at.x + rightX) / 2.0F)
                lo = mid + 1;
            else if (p.x < (at.x + leftX) / 2.0F)
                hi = mid - 1;
            else
                return mid;
        }
    }
    return hi < 0 ? 0 : hi;
}

void TextMeshGenerator2::RenderRaw(const ChannelAssigns& channels)
{
    if (Mesh* mesh = GetMesh())
        DrawTextMesh(channels, *mesh);
    m_LastUsedFrame = CurrentFrame();
}

bool TextMeshGenerator2::AppendToBatch(const Vector2f& offset, std::vector<TextBatchVertex>& vertices, std::vector<uint16_t>& indices)
{
    m_LastUsedFrame = CurrentFrame();
    Mesh* mesh = GetMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return true;
    const SubMesh& subMesh = mesh->GetSubMeshFast(0);
    const uint16_t* source = mesh->GetSubMeshBuffer16(0);
    if (subMesh.indexCount == 0 || subMesh.vertexCount == 0 || source == nullptr)
        return true;
    const size_t base = vertices.size();
    if (base + subMesh.vertexCount > 65536)
        return false;
    const VertexData& data = mesh->GetVertexData();
    const uint8_t* positions = data.GetChannelDataPtr(kShaderChannelVertex);
    const uint8_t* colors = data.GetChannelDataPtr(kShaderChannelColor);
    const uint8_t* uvs = data.GetChannelDataPtr(kShaderChannelTexCoord0);
    if (positions == nullptr || colors == nullptr || uvs == nullptr)
        return true;
    const uint32_t positionStride = data.GetChannelStride(kShaderChannelVertex);
    const uint32_t colorStride = data.GetChannelStride(kShaderChannelColor);
    const uint32_t uvStride = data.GetChannelStride(kShaderChannelTexCoord0);
    vertices.resize(base + subMesh.vertexCount);
    for (uint32_t i = 0; i < subMesh.vertexCount; ++i)
    {
        const size_t v = size_t(subMesh.firstVertex) + i;
        float p[3], uv[2];
        std::memcpy(p, positions + v * positionStride, sizeof(p));
        std::memcpy(uv, uvs + v * uvStride, sizeof(uv));
        TextBatchVertex& out = vertices[base + i];
        // The sums the device makes of a translation by offset: the vertices stay where a draw moved
        // by the view matrix would put them.
        out.x = p[0] + offset.x;
        out.y = p[1] + offset.y;
        out.z = p[2];
        std::memcpy(&out.color, colors + v * colorStride, sizeof(out.color));
        out.u = uv[0];
        out.v = uv[1];
    }
    const size_t firstIndex = indices.size();
    indices.resize(firstIndex + subMesh.indexCount);
    const int rebase = int(base) - int(subMesh.firstVertex);
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        indices[firstIndex + i] = uint16_t(int(source[i]) + rebase);
    return true;
}

void TextMeshGenerator2::Render(const Rectf& rect, const ChannelAssigns& channels)
{
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        float view[16];
        float world[16];
        std::memcpy(view, device.GetViewMatrix(), sizeof(view));
        std::memcpy(world, device.GetWorldMatrix(), sizeof(world));
        const Vector2f offset = GetTextOffset(rect);
        Matrix4x4f translation;
        translation.SetTranslate(Vector3f(offset.x, offset.y, 0.0F));
        device.SetViewMatrix(translation.GetPtr());
        if (Mesh* mesh = GetMesh())
            DrawTextMesh(channels, *mesh);
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
    }
    m_LastUsedFrame = CurrentFrame();
}
