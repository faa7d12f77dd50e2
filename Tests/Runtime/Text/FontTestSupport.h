#pragma once
// Fixtures of the dynamic-font tests: test faces made by font_fixtures.py (fontTools) in a fresh folder
// under the test's home folder, the faces fc-scan lists, and glyphs rendered by calling FreeType
// directly, as the reference the engine's rendering is compared with.

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class Font;

extern const char* const kDejaVuFolder;

// A new empty folder under $HOME; removed with its contents when the object goes.
class FontFixtureFolder
{
public:
    FontFixtureFolder();
    ~FontFixtureFolder();
    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

    // Runs font_fixtures.py with the arguments (each quoted); the test fails when it does.
    static void Run(const std::vector<std::string>& arguments);
    // `source` (a DejaVu file name or a path) renamed to the family and style, optionally reduced to
    // the glyphs of `characters`, written to `name` in this folder; returns its path.
    std::string Renamed(const std::string& name, const std::string& source, const std::string& family, const std::string& style,
                        const std::string& characters = std::string()) const;
    std::string Copy(const std::string& name, const std::string& source) const;

    // Many renamed faces in one run of the script (it starts slowly); returns their paths.
    struct RenamedFace
    {
        std::string name, source, family, style, characters;
    };
    std::vector<std::string> RenamedAll(const std::vector<RenamedFace>& faces) const;

private:
    std::string m_Path;
};

std::vector<char> ReadFileBytes(const std::string& path);

// (file, face index, first family, style bits from weight and slant) of every scalable face fc-scan
// lists for the files.
typedef std::tuple<std::string, int, std::string, int> ScannedFace;
std::set<ScannedFace> FcScanScalableFaces(const std::vector<std::string>& files);

// One glyph as FreeType renders it: 8 bits per pixel, width bytes per row (a monochrome bitmap expanded
// to 0 and 255 here).
struct ReferenceGlyph
{
    bool rendered = false;
    unsigned width = 0;
    unsigned height = 0;
    int left = 0;
    int top = 0;
    float advance = 0.0F;
    std::vector<uint8_t> pixels;
};

// Loads the face at (path, index), sets the transform (16.16: xx, xy; yx 0, yy 1), the size (size x 64
// at 72 dpi), loads the character's glyph with the load flags and renders it in the flags' target mode.
ReferenceGlyph RenderReferenceGlyph(const std::string& path, int index, unsigned c, int size, int loadFlags, long xx = 0x10000,
                                    long xy = 0);

// The bitmap GetCharacterBitmap returned, as width bytes per row.
std::vector<uint8_t> TightRows(const uint8_t* bitmap, unsigned width, unsigned height, unsigned pitch);

// FreeType load flags by name, so that tests need not include FreeType: "no-hinting", "default", "mono".
int FreeTypeLoadFlags(const char* name);

// A dynamic font made in code with the file's bytes, woken; `own size` 16 and ascent 12 unless given.
Font* MakeDynamicFont(const std::string& fontFile, const std::vector<std::string>& names, int fontSize = 16, float ascent = 12.0F);
