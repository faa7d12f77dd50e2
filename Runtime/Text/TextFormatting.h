#pragma once
// Rich-text markup: tags that switch bold and italic, set colour, size and material, and place inline
// images (quads). GetFormatString parses a text into an ordered list of format changes, one per tag; the
// tags stay in the text and the layout skips their characters. Tags must nest (each closing tag closes the
// most recent open one); when they do not, the list is empty and the text shows its tags as plain text.
//
// Tag names: "b", "i", "color", "size", "material", "quad"; a quad carries the attributes "color",
// "size", "material", "x", "y", "width", "height". Names compare against each code unit's low byte with
// A to Z folded to lower case. A quad is closed at once by a change of length 0 that follows it.
//
// Plain functions over the text; no state, any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Text/UTF16String.h"

// The format in effect at a point of the text.
struct TextFormat
{
    int style = 0;  // bit 0 bold, bit 1 italic
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    int size = 0;      // 0: the font's own size
    int material = 0;  // sub-mesh of the characters, 0 to 7
    Rectf imageRect = Rectf(0.0F, 0.0F, 1.0F, 1.0F);
};

enum TextFormatFlags
{
    kFormatBold = 1,
    kFormatItalic = 2,
    kFormatColor = 4,
    kFormatSize = 8,
    kFormatMaterial = 16,
    kFormatImage = 32,
    kFormatPop = 0x8000
};

// One parsed tag.
struct TextFormatChange
{
    int startPosition = 0;   // index of the tag's "<"
    int skipCharacters = 0;  // characters from "<" to ">" inclusive; 0 for the change that closes a quad
    TextFormat format;       // the values the tag sets; the others keep the defaults
    int flags = 0;           // TextFormatFlags
};

typedef std::vector<TextFormatChange> TextFormatChanges;

// The formats in effect while a text is walked; the bottom element is never popped.
class FormatStack
{
public:
    explicit FormatStack(const TextFormat& base) { m_Formats.push_back(base); }
    const TextFormat& Top() const { return m_Formats.back(); }
    // A closing change pops the top; any other pushes a copy of the top with the change's fields applied.
    void PushFormat(const TextFormatChange& change);
    size_t Depth() const { return m_Formats.size(); }

private:
    std::vector<TextFormat> m_Formats;
};

// Every tag of the text in order; empty when the tags do not nest.
void GetFormatString(const UTF16* text, int length, TextFormatChanges& out);
inline void GetFormatString(const UTF16String& text, TextFormatChanges& out) { GetFormatString(text.text, text.length, out); }

// Tag indices in table order; -1 for none.
enum TextTag
{
    kTagBold = 0,
    kTagItalic,
    kTagColor,
    kTagSize,
    kTagMaterial,
    kTagQuad,
    kTagX,
    kTagY,
    kTagWidth,
    kTagHeight,
    kTagCount
};

// The tag whose "<" is at `position`; moves `position` to the character after its name.
int GetTag(const UTF16* text, int length, int& position, bool& closing);
// The value after the "=" at `position`, quotation marks removed; `position` ends on the stopping
// character (">", the end, or with stopAtSpace a space).
std::string GetParameter(const UTF16* text, int length, int& position, bool stopAtSpace);
// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a colour name; white otherwise.
ColorRGBA32 ParseHTMLColor(const std::string& value);
// The attribute name at `position` followed by "=", moving `position` to the "="; -1 when none.
int GetImageTag(const UTF16* text, int length, int& position);
// Reads a quad's attributes up to ">" or the end into the change.
void ParseImageParameters(const UTF16* text, int length, int& position, TextFormatChange& change);
bool ValidateFormat(const TextFormatChanges& changes);
