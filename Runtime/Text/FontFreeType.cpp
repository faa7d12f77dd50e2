// Font faces and glyph rendering: the process's FreeType library, each dynamic font's faces and the
// search for a face that can show a character, and one glyph rendered into an 8-bit coverage bitmap.

#include "Runtime/Text/DynamicFontData.h"

#include <cmath>
#include <cstring>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Text/TextUtil.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

DynamicFontMap* gOSFontMap = nullptr;

namespace
{
FT_Library g_ftLib = nullptr;
bool g_ftLibInit = false;
unsigned s_FreeTypeGeneration = 0;
FT_Bitmap g_bitmap8bpp;
bool g_bitmap8bppInit = false;
int antiAliasingTreshold = -1;

const char* const kUnreadableFontName = "Unreadeable font name.";
// The largest side of a font texture.
const int kMaxGlyphPixelSize = 4096;

// This platform has no system preference for the size up to which glyphs are drawn without smoothing.
int GetAntiAliasingThreshold()
{
    if (antiAliasingTreshold < 0)
        antiAliasingTreshold = 4;
    return antiAliasingTreshold;
}

// Removes the first occurrence of `part` (the text before it joined to the text after it).
bool RemoveFirstFontNamePart(std::string& name, const char* part)
{
    const size_t at = name.find(part);
    if (at == std::string::npos)
        return false;
    name.erase(at, std::strlen(part));
    return true;
}

bool IsInstalledFamily(const std::string& family)
{
    if (gOSFontMap == nullptr)
        return false;
    const auto found = gOSFontMap->lower_bound(FontRef(family, 0));
    return found != gOSFontMap->end() && found->first.family == family;
}

// A font without data of its own whose names are no installed family draws nothing: said once per font.
void ReportFontWithNothingToDraw(Font& font, const std::vector<std::string>& names)
{
    static std::set<int> s_Reported;
    for (const std::string& name : names)
        if (IsInstalledFamily(name))
            return;
    if (!s_Reported.insert(font.GetInstanceID()).second)
        return;
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "'" : ", '") + name + "'";
    ErrorStringObject(Format("Font '%s' has no font data and the system has no font named %s: its text is not drawn", font.GetName(),
                             list.empty() ? "(no names)" : list.c_str()),
                      &font);
}
} // namespace

FT_Library GetFreeTypeLibrary()
{
    return g_ftLibInit ? g_ftLib : nullptr;
}

unsigned GetFreeTypeLibraryGeneration()
{
    return s_FreeTypeGeneration;
}

int StyleBitsFromFaceFlags(long styleFlags)
{
    int bits = 0;
    if (styleFlags & FT_STYLE_FLAG_BOLD)
        bits |= kStyleFlagBold;
    if (styleFlags & FT_STYLE_FLAG_ITALIC)
        bits |= kStyleFlagItalic;
    return bits;
}

// FreeType load flags for a glyph of `size` pixels in rendering mode `mode`.
int GetLoadTarget(int size, int mode)
{
    switch (mode)
    {
    case 0:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    case 3:
        return GetAntiAliasingThreshold() < size ? FT_LOAD_NO_HINTING : FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

// ------------------------------------------------------------------------------------------------
// Faces of one font.

DynamicFontData::DynamicFontData() : m_Generation(GetFreeTypeLibraryGeneration()) {}

DynamicFontData::~DynamicFontData()
{
    // Faces of a released library went with it.
    if (!IsCurrent() || GetFreeTypeLibrary() == nullptr)
        return;
    for (const auto& entry : m_Faces)
        if (entry.second != nullptr)
            FT_Done_Face(entry.second);
}

void DynamicFontData::AddFace(const FontRef& key, FT_Face face)
{
    FT_Face& slot = m_Faces[key];
    if (slot != nullptr && slot != face)
        FT_Done_Face(slot);
    slot = face;
}

bool DynamicFontData::FindEntry(const FontRef& key, FT_Face& face) const
{
    const auto found = m_Faces.find(key);
    if (found == m_Faces.end())
        return false;
    face = found->second;
    return true;
}

FT_Face DynamicFontData::GetFaceForFontRef(const FontRef& key, const std::vector<PPtr<Font>>& fallbacks)
{
    FT_Face face = nullptr;
    if (FindEntry(key, face))
        return face;
    for (const PPtr<Font>& reference : fallbacks)
    {
        Font* fallback = dynamic_pptr_cast<Font*>(reference);
        DynamicFontData* data = fallback != nullptr ? fallback->GetDynamicFontData() : nullptr;
        if (data != nullptr && data != this && data->IsCurrent() && data->FindEntry(key, face))
            return face;
    }
    EnsureFontFilesRead();
    if (gOSFontMap == nullptr)
        return nullptr;
    const DynamicFontMap::const_iterator system = gOSFontMap->find(key);
    if (system == gOSFontMap->end())
        return nullptr;
    FT_Library library = GetFreeTypeLibrary();
    if (library == nullptr || FT_New_Face(library, system->second.path.c_str(), system->second.index, &face) != 0)
        face = nullptr;
    m_Faces[key] = face;
    return face;
}

FT_Face DynamicFontData::GetFaceForCharacterIfAvailableInFont(const FontRef& key, const std::vector<PPtr<Font>>& fallbacks, unsigned c)
{
    FT_Face face = GetFaceForFontRef(key, fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, c) != 0)
        return face;
    if (key.style == 0)
        return nullptr;
    face = GetFaceForFontRef(FontRef(key.family, 0), fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, c) != 0)
        return face;
    return nullptr;
}

FT_Face DynamicFontData::GetFaceForCharacter(const std::vector<std::string>& names, const std::vector<PPtr<Font>>& fallbacks,
                                             unsigned style, unsigned c)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = GetFaceForCharacterIfAvailableInFont(FontRef(name, int(style)), fallbacks, c))
            return face;
        std::string family = name;
        int familyStyle = int(style);
        if (RemoveFirstFontNamePart(family, " Bold"))
            familyStyle |= kStyleFlagBold;
        if (RemoveFirstFontNamePart(family, " Italic"))
            familyStyle |= kStyleFlagItalic;
        if (FT_Face face = GetFaceForCharacterIfAvailableInFont(FontRef(family, familyStyle), fallbacks, c))
            return face;
    }
    for (const std::string& name : GetFallbacks())
        if (FT_Face face = GetFaceForCharacterIfAvailableInFont(FontRef(name, int(style)), fallbacks, c))
            return face;
    return nullptr;
}

// ------------------------------------------------------------------------------------------------
// The class hooks and the Font side.

void Font::InitializeClass()
{
    GetFontsManager::StaticInitialize();
    if (gOSFontMap == nullptr)
        gOSFontMap = NERIN_NEW(DynamicFontMap, kMemFont)();
    if (FT_Init_FreeType(&g_ftLib) != 0)
    {
        g_ftLib = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    else
    {
        g_ftLibInit = true;
        ++s_FreeTypeGeneration;
    }
    DeferReadFontFiles();
}

void Font::CleanupClass()
{
    if (g_bitmap8bppInit)
    {
        FT_Bitmap_Done(g_ftLib, &g_bitmap8bpp);
        g_bitmap8bppInit = false;
    }
    if (g_ftLibInit)
    {
        FT_Done_FreeType(g_ftLib);
        g_ftLib = nullptr;
        g_ftLibInit = false;
        // Faces still held by fonts are gone now.
        ++s_FreeTypeGeneration;
    }
    if (gOSFontMap != nullptr)
        NERIN_DELETE(gOSFontMap, kMemFont);
    GetFontsManager::StaticDestroy();
}

DynamicFontData& Font::GetOrCreateDynamicFontData()
{
    if (m_DynamicFontData != nullptr && !m_DynamicFontData->IsCurrent())
        m_DynamicFontData.reset();
    if (m_DynamicFontData == nullptr)
        m_DynamicFontData = std::make_unique<DynamicFontData>();
    return *m_DynamicFontData;
}

void Font::SetupDynamicFont()
{
    // A fresh map: the faces of the previous bytes are closed, system faces open again on demand.
    m_DynamicFontData.reset();
    DynamicFontData& data = GetOrCreateDynamicFontData();
    if (m_FontData.empty())
        return;
    FT_Library library = GetFreeTypeLibrary();
    FT_Face face = nullptr;
    const FT_Byte* bytes = reinterpret_cast<const FT_Byte*>(m_FontData.data());
    const FT_Long size = FT_Long(m_FontData.size());
    if (library == nullptr || FT_New_Memory_Face(library, bytes, size, 0, &face) != 0)
    {
        ErrorStringObject("Failed to load font from memory", this);
        return;
    }
    const std::string family = face->family_name != nullptr ? face->family_name : kUnreadableFontName;
    if (m_FontNames.empty() || m_FontNames.front() != family)
        m_FontNames.insert(m_FontNames.begin(), family);
    const int style = StyleBitsFromFaceFlags(face->style_flags);
    data.AddFace(FontRef(family, style), face);
    if (style != 0)
    {
        FT_Face regular = nullptr;
        if (FT_New_Memory_Face(library, bytes, size, 0, &regular) == 0)
            data.AddFace(FontRef(family, 0), regular);
    }
}

const uint8_t* Font::GetCharacterBitmap(unsigned& width, unsigned& height, unsigned& pitch, Rectf& vert, float& advance, unsigned c,
                                        int size, unsigned style)
{
    if (size == 0)
        size = m_FontSize;
    // Sizes come from rich text too: a glyph beyond the largest font texture could never be cached,
    // and rendering one would take gigabytes.
    FT_Library library = GetFreeTypeLibrary();
    if (library == nullptr || size < 0 || size > kMaxGlyphPixelSize)
        return nullptr;

    FT_Face face = GetOrCreateDynamicFontData().GetFaceForCharacter(m_FontNames, m_FallbackFonts, style, c);
    if (face == nullptr)
    {
        // The built-in font is the last resort: first under this font's names and the built-in font's
        // fallbacks, then as itself, whatever family its own face has.
        Font* builtin = GetBuiltinDefaultFont();
        if (builtin != nullptr)
        {
            DynamicFontData& builtinData = builtin->GetOrCreateDynamicFontData();
            face = builtinData.GetFaceForCharacter(m_FontNames, builtin->m_FallbackFonts, style, c);
            if (face == nullptr && builtin != this)
                face = builtinData.GetFaceForCharacter(builtin->m_FontNames, builtin->m_FallbackFonts, style, c);
        }
    }
    if (face == nullptr)
    {
        if (m_FontData.empty())
            ReportFontWithNothingToDraw(*this, m_FontNames);
        return nullptr;
    }

    FT_Matrix transform;
    transform.xx = (style & kStyleFlagBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD) ? 0x14000 : 0x10000;
    transform.xy = (style & kStyleFlagItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC) ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    FT_Set_Transform(face, &transform, nullptr);
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) != 0)
        return nullptr;

    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (glyph == 0)
        return nullptr;
    const int flags = GetLoadTarget(size, m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, flags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_Render_Mode(FT_LOAD_TARGET_MODE(flags))) != 0)
        return nullptr;

    const FT_Bitmap* bitmap = &slot->bitmap;
    // Anything but top-down 8-bit gray is converted (a monochrome glyph becomes 0 and 255).
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY || bitmap->pitch < 0)
    {
        if (!g_bitmap8bppInit)
        {
            FT_Bitmap_Init(&g_bitmap8bpp);
            g_bitmap8bppInit = true;
        }
        if (FT_Bitmap_Convert(library, bitmap, &g_bitmap8bpp, 4) != 0)
            return nullptr;
        const int levels = g_bitmap8bpp.num_grays;
        if (levels != 256 && levels > 1)
        {
            const size_t count = size_t(g_bitmap8bpp.rows) * size_t(g_bitmap8bpp.pitch);
            const float scale = 1.0F / float(levels - 1);
            for (size_t i = 0; i < count; ++i)
                g_bitmap8bpp.buffer[i] = uint8_t(float(g_bitmap8bpp.buffer[i]) * scale * 255.0F);
        }
        bitmap = &g_bitmap8bpp;
    }

    width = bitmap->width;
    height = bitmap->rows;
    pitch = unsigned(bitmap->pitch);
    vert = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - m_Ascent, float(width), -float(height));
    advance = float(std::floor(double(slot->metrics.horiAdvance) / 64.0 + 0.5));
    if (width * height == 0)
        return nullptr;
    return bitmap->buffer;
}
