#include "Runtime/Text/SystemFonts.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Text/DynamicFontData.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformFolders.h"
#include "Runtime/Utilities/Word.h"

namespace
{
std::vector<std::string>* gFontDirs = nullptr;
std::vector<std::string>* gFontFallbacks = nullptr;
const std::vector<std::string>* s_FontFolderOverride = nullptr;
bool s_FontFilesDeferred = false;

const char* const kSystemFontExtensions[] = {"ttf", "ttc", "otf", "dfont"};
const char* const kSystemFontFallbacks[] = {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic",
                                            "LastResort"};
// Deeper than any real font tree; keeps a hostile tree of links from running away.
const int kSystemFontMaxFolderDepth = 16;

bool IsSystemFontFile(const std::string& path)
{
    const std::string extension = ToLower(GetPathNameExtension(path));
    for (const char* known : kSystemFontExtensions)
        if (extension == known)
            return true;
    return false;
}

// Style names that count as the canonical name of the style bits. Fonts here call their regular style
// "Book", "Normal" or "Roman" as often as "Regular".
bool IsCanonicalStyleName(int styleBits, const std::string& name)
{
    switch (styleBits)
    {
    case 0:
        return name == "Regular" || name == "Book" || name == "Normal" || name == "Roman";
    case 1:
        return name == "Bold";
    case 2:
        return name == "Italic";
    default:
        return name == "Bold Italic";
    }
}

// Every font file at or below `folder`; each real folder is entered once, so links cannot loop.
void CollectSystemFontFiles(const std::string& folder, int depth, std::set<std::string>& visited, std::vector<std::string>& out)
{
    std::error_code error;
    const std::string real = std::filesystem::canonical(folder, error).string();
    if (error || !visited.insert(real).second || depth > kSystemFontMaxFolderDepth)
        return;
    std::set<std::string> entries;
    if (!GetFolderContentsAtPath(folder, entries))
        return;
    for (const std::string& entry : entries)
    {
        if (IsDirectoryCreated(entry))
            CollectSystemFontFiles(entry, depth + 1, visited, out);
        else if (IsSystemFontFile(entry))
            out.push_back(entry);
    }
}
} // namespace

namespace GetFontsManager
{
void StaticInitialize()
{
    if (gFontDirs == nullptr)
        gFontDirs = NERIN_NEW(std::vector<std::string>, kMemFont)();
    if (gFontFallbacks == nullptr)
        gFontFallbacks = NERIN_NEW(std::vector<std::string>, kMemFont)();
}

void StaticDestroy()
{
    if (gFontDirs != nullptr)
        NERIN_DELETE(gFontDirs, kMemFont);
    if (gFontFallbacks != nullptr)
        NERIN_DELETE(gFontFallbacks, kMemFont);
}
} // namespace GetFontsManager

void SetFontFolderOverride(const std::vector<std::string>* folders)
{
    s_FontFolderOverride = folders;
}

const std::vector<std::string>& GetFontFolders()
{
    static const std::vector<std::string> s_None;
    return gFontDirs != nullptr ? *gFontDirs : s_None;
}

void GetFontPaths(std::vector<std::string>& outPaths)
{
    outPaths.clear();
    GetFontsManager::StaticInitialize();
    *gFontDirs = s_FontFolderOverride != nullptr ? *s_FontFolderOverride : GetSystemFontFolders();
    std::set<std::string> visited;
    for (const std::string& folder : *gFontDirs)
    {
        std::vector<std::string> files;
        CollectSystemFontFiles(folder, 0, visited, files);
        std::sort(files.begin(), files.end());
        outPaths.insert(outPaths.end(), files.begin(), files.end());
    }
}

bool GetFontMetadata(const std::string& path, std::string& family, std::string& styleName, long& styleFlags, long& faceFlags, int& index)
{
    FT_Library library = GetFreeTypeLibrary();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), index, &face) != 0)
        return false;
    index = int(face->num_faces);
    bool found = false;
    if (face->family_name != nullptr)
    {
        family = face->family_name;
        styleName = face->style_name != nullptr ? face->style_name : "";
        styleFlags = face->style_flags;
        faceFlags = face->face_flags;
        found = true;
    }
    FT_Done_Face(face);
    return found;
}

void DeferReadFontFiles()
{
    s_FontFilesDeferred = true;
}

void EnsureFontFilesRead()
{
    if (s_FontFilesDeferred)
        ReadFontFiles();
}

void ReadFontFiles()
{
    s_FontFilesDeferred = false;
    if (gOSFontMap == nullptr)
        return;
    gOSFontMap->clear();
    std::vector<std::string> paths;
    GetFontPaths(paths);
    for (const std::string& path : paths)
    {
        int faceCount = 1;
        for (int i = 0; i < faceCount; ++i)
        {
            std::string family, styleName;
            long styleFlags = 0, faceFlags = 0;
            int index = i;
            if (!GetFontMetadata(path, family, styleName, styleFlags, faceFlags, index))
                continue;
            // Face indices are 16 bits wide (the bits above select instances of variable fonts).
            faceCount = std::min(index, 0xFFFF);
            if ((faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            const FontRef key(family, StyleBitsFromFaceFlags(styleFlags));
            const OSFont value{path, i};
            DynamicFontMap::iterator found = gOSFontMap->find(key);
            if (found == gOSFontMap->end())
                gOSFontMap->insert(std::make_pair(key, value));
            else if (!(found->second == value) && IsCanonicalStyleName(key.style, styleName))
                found->second = value;
        }
    }
}

const std::vector<std::string>& GetFallbacks()
{
    GetFontsManager::StaticInitialize();
    if (gFontFallbacks->empty())
        gFontFallbacks->assign(std::begin(kSystemFontFallbacks), std::end(kSystemFontFallbacks));
    return *gFontFallbacks;
}
