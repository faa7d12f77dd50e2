#pragma once
// The FreeType faces of dynamic fonts. The process has one FreeType library, made by the Font class's
// initialise hook and released by its clean-up hook, and one map of the installed system faces by
// (family, style), filled by the scan of the font folders at the same time (SystemFonts.h). Each dynamic
// font keeps its own map of open faces by (family, style): its own file's faces, entered when it wakes,
// and the system faces it needed, opened on first use. A failed opening is remembered as an entry
// without face and not retried.
//
// Faces opened before the library was last released are gone with it: a font's map made under an
// earlier library is dropped without closing its faces. Main thread only; nothing here takes a lock.

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_LibraryRec_* FT_Library;
class Font;

// A face key: family name (bytes, case-sensitive) and style bits (1 bold, 2 italic).
struct FontRef
{
    std::string family;
    int style = 0;

    FontRef() = default;
    FontRef(const std::string& familyName, int styleBits) : family(familyName), style(styleBits) {}
    bool operator<(const FontRef& o) const
    {
        const int byName = family.compare(o.family);
        if (byName != 0)
            return byName < 0;
        return style < o.style;
    }
    bool operator==(const FontRef& o) const { return style == o.style && family == o.family; }
};

// A face of a system font file.
struct OSFont
{
    std::string path;
    int index = 0;

    bool operator==(const OSFont& o) const { return index == o.index && path == o.path; }
};

typedef std::map<FontRef, OSFont> DynamicFontMap;

// The installed faces; null outside the Font class hooks.
extern DynamicFontMap* gOSFontMap;

// The process's FreeType library; null when it is not initialised.
FT_Library GetFreeTypeLibrary();
// Counts initialisations of the library, so that faces of an earlier one are recognised.
unsigned GetFreeTypeLibraryGeneration();

// FreeType style flags as style bits: bold 1, italic 2.
int StyleBitsFromFaceFlags(long styleFlags);
// FreeType load flags for a glyph of `size` pixels in font rendering mode `mode` (0 smooth unhinted,
// 1 smooth hinted, 2 monochrome, 3 monochrome up to the anti-aliasing threshold of 4 pixels, smooth
// above); another mode logs "Unknown font rendering mode." and renders as 0.
int GetLoadTarget(int size, int mode);

class DynamicFontData
{
public:
    DynamicFontData();
    ~DynamicFontData();
    DynamicFontData(const DynamicFontData&) = delete;
    DynamicFontData& operator=(const DynamicFontData&) = delete;

    // Whether the faces belong to the current library.
    bool IsCurrent() const { return m_Generation == GetFreeTypeLibraryGeneration(); }

    // Enters an open face (owned from now on) under the key, closing one entered before under it.
    void AddFace(const FontRef& key, FT_Face face);
    // The entry for the key: true when there is one, with its face (possibly null) in `face`.
    bool FindEntry(const FontRef& key, FT_Face& face) const;

    // This map's entry, else the first fallback font's map holding one, else the system face opened now
    // into this map (an entry without face when it fails to open); null when nobody knows the key.
    FT_Face GetFaceForFontRef(const FontRef& key, const std::vector<PPtr<Font>>& fallbacks);
    // A face for the key, or for the key's family in normal style, that has a glyph for c; null if none.
    FT_Face GetFaceForCharacterIfAvailableInFont(const FontRef& key, const std::vector<PPtr<Font>>& fallbacks, unsigned c);
    // The first face with a glyph for c: each name at the style, then the name read as a family with
    // " Bold" / " Italic" turned into style bits, then the system fallback families; null if none.
    FT_Face GetFaceForCharacter(const std::vector<std::string>& names, const std::vector<PPtr<Font>>& fallbacks, unsigned style,
                                unsigned c);

private:
    std::map<FontRef, FT_Face> m_Faces;
    unsigned m_Generation;
};
