#pragma once
// TextMeshGenerator2: one text laid out in one font with one set of settings, as a mesh of textured
// quads (four vertices per character slot, two triangles per visible character, one sub-mesh per
// material), with the cursor position of every character and the bounds of the block.
//
// Layouts are cached. Every caller asks Get with the text and all settings and receives the cached
// generator when one matches exactly (the same font, settings and UTF-16 code units; anchor 9 matches
// any anchor and alignment; of several matches the earliest created), else a new one. Candidates are
// found through a hash of everything but the anchor and alignment, so a lookup costs one pass over the
// text plus a comparison per candidate.
// Generators not used for more than 5 rendered frames are destroyed by GarbageCollect (once per
// frame); Flush destroys all. A caller must not keep a generator across frames.
//
// Layout space: x to the right and y downward, in the font's pixel units, z 0; the first line's pen
// starts at x 0 and each line moves it down by the line height. Lines are laid out from x 0 (left),
// centred on 0 (centre) or ending at 0 (right). Main thread only; the cache is not locked.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Text/UTF16String.h"

class ChannelAssigns;
class Font;
class Mesh;

// One vertex of a batch of texts: position, colour (in the device's byte order) and first texture
// coordinates, the default layout of those channels.
struct TextBatchVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(TextBatchVertex) == 24, "the default layout of position, colour and first texture coordinates");

enum TextAnchor
{
    kUpperLeft = 0,
    kUpperCenter,
    kUpperRight,
    kMiddleLeft,
    kMiddleCenter,
    kMiddleRight,
    kLowerLeft,
    kLowerCenter,
    kLowerRight,
    kDontCare  // any anchor: measuring
};

enum TextAlignment
{
    kLeft = 0,
    kCenter,
    kRight,
    kAuto  // from the anchor
};

class TextMeshGenerator2
{
public:
    enum
    {
        // (limit + 1) x 4 vertices must fit 16-bit indices.
        kMaxCharacters = 16382,
        kMaxMaterials = 8,
        kFramesBeforeCollection = 5
    };

    // The cached layout of the text with these settings. A font of null means the default font; when
    // there is none either, an empty layout (one cursor position, zero bounds) after a log message.
    static TextMeshGenerator2& Get(const UTF16String& text, Font* font, int anchor, int alignment, float wordWrapWidth,
                                   float tabSize, float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                   int fontSize = 0, int fontStyle = 0);
    // Destroys the generators unused for more than 5 rendered frames, keeping the order of the others.
    static void GarbageCollect();
    // Destroys every generator.
    static void Flush();
    static size_t GetCacheSize();

    // The font laid out with (loaded when needed), else the default font; null when neither exists.
    Font* GetFont() const;
    // Draws sub-mesh 0 with the current device matrices and marks the generator used.
    void RenderRaw(const ChannelAssigns& channels);
    // Draws sub-mesh 0 placed in the rectangle (by the anchor), restoring the device's view and world
    // matrices, and marks the generator used.
    void Render(const Rectf& rect, const ChannelAssigns& channels);
    // Appends the triangles of sub-mesh 0, moved by offset, to a batch of texts drawn later in one go
    // (indices rebased on the vertices already there) and marks the generator used. False, with nothing
    // appended, when the batch would pass 65,536 vertices.
    bool AppendToBatch(const Vector2f& offset, std::vector<TextBatchVertex>& vertices, std::vector<uint16_t>& indices);

    // Where the layout's origin goes inside the rectangle for the generator's anchor.
    Vector2f GetTextOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    int GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;

    // The laid-out block: x, y, width, height.
    const Rectf& GetRect() const { return m_Rect; }
    Vector2f GetSize() const { return Vector2f(m_Rect.width, m_Rect.height); }
    // The generator's mesh; owned by the generator.
    Mesh* GetMesh() const;
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    const UTF16String& GetText() const { return m_Text; }
    int GetAnchor() const { return m_Anchor; }
    int GetAlignment() const { return m_Alignment; }
    int GetLastUsedFrame() const { return m_LastUsedFrame; }

    TextMeshGenerator2(const TextMeshGenerator2&) = delete;
    TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;

private:
    friend struct TextLayoutBuilder;
    struct Settings;

    TextMeshGenerator2(const UTF16String& text, const Settings& settings);
    ~TextMeshGenerator2();

    bool Matches(const UTF16String& text, const Settings& settings) const;
    void Generate();
    void GenerateEmpty();
    Mesh& PrepareMesh();
    static uint64_t HashKey(const UTF16String& text, const Settings& settings);
    static int CurrentFrame();
    static void Destroy(TextMeshGenerator2* generator);

    float m_WordWrapWidth;
    int m_Anchor;
    int m_Alignment;
    float m_LineSpacing;
    float m_TabSize;
    bool m_RichText;
    int m_FontID;
    int m_FontSize;
    int m_FontStyle;
    ColorRGBA32 m_Color;
    bool m_PixelCorrect;
    Rectf m_Rect;
    UTF16String m_Text;
    int m_MeshID;
    std::vector<Vector2f> m_CursorPositions;
    int m_LastUsedFrame;
    uint64_t m_Hash;
    uint64_t m_Sequence;  // creation order
};
