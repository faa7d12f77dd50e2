#include "Tests/Runtime/Text/FontTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Text/Font.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/PythonScript/PythonScript.h"

const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

namespace
{
std::string FontFixtureSource(const std::string& source)
{
    return source.find('/') == std::string::npos ? std::string(kDejaVuFolder) + "/" + source : source;
}

} // namespace

FontFixtureFolder::FontFixtureFolder()
{
    const char* home = std::getenv("HOME");
    std::string pattern = std::string(home != nullptr ? home : "/tmp") + "/font-fixture-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
        m_Path = pattern;
    EXPECT_FALSE(m_Path.empty());
}

FontFixtureFolder::~FontFixtureFolder()
{
    std::error_code error;
    if (!m_Path.empty())
        std::filesystem::remove_all(m_Path, error);
}

void FontFixtureFolder::Run(const std::vector<std::string>& arguments)
{
    std::string words;
    for (const std::string& argument : arguments)
        words += (words.empty() ? "" : " ") + ShellQuote(argument);
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(std::string(NERIN_TEXT_TEST_SCRIPTS) + "/font_fixtures.py", words));
}

std::string FontFixtureFolder::Renamed(const std::string& name, const std::string& source, const std::string& family,
                                       const std::string& style, const std::string& characters) const
{
    return RenamedAll({{name, source, family, style, characters}}).front();
}

std::vector<std::string> FontFixtureFolder::RenamedAll(const std::vector<RenamedFace>& faces) const
{
    std::vector<std::string> arguments = {"rename"};
    std::vector<std::string> paths;
    for (const RenamedFace& face : faces)
    {
        const std::string out = *this / face.name;
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(out).parent_path(), error);
        arguments.insert(arguments.end(), {FontFixtureSource(face.source), out, face.family, face.style,
                                           face.characters.empty() ? std::string("-") : face.characters});
        paths.push_back(out);
    }
    Run(arguments);
    return paths;
}

std::string FontFixtureFolder::Copy(const std::string& name, const std::string& source) const
{
    const std::string out = *this / name;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(out).parent_path(), error);
    std::filesystem::copy_file(FontFixtureSource(source), out, std::filesystem::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << out;
    return out;
}

std::vector<char> ReadFileBytes(const std::string& path)
{
    std::ifstream input(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
}

std::set<ScannedFace> FcScanScalableFaces(const std::vector<std::string>& files)
{
    ChildProgram scan;
    scan.arguments = { "fc-scan", "--format", "%{file}|%{index}|%{family[0]}|%{weight}|%{slant}|%{scalable}\\n" };
    scan.arguments.insert(scan.arguments.end(), files.begin(), files.end());
    scan.separateErrors = true;
    const ChildResult scanned = RunChildProgram(scan);
    EXPECT_EQ(0, scanned.exitStatus) << "fc-scan " << scanned.Describe() << ": " << scanned.errors;
    std::istringstream lines(scanned.output);
    std::set<ScannedFace> faces;
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> fields;
        std::stringstream parts(line);
        for (std::string field; std::getline(parts, field, '|');)
            fields.push_back(field);
        if (fields.size() != 6 || fields[5] != "True")
            continue;
        // fontconfig's bold starts at weight 200; any slant is italic or oblique.
        const int style = (std::atoi(fields[3].c_str()) >= 200 ? 1 : 0) | (std::atoi(fields[4].c_str()) != 0 ? 2 : 0);
        faces.insert(ScannedFace(fields[0], std::atoi(fields[1].c_str()), fields[2], style));
    }
    return faces;
}

ReferenceGlyph RenderReferenceGlyph(const std::string& path, int index, unsigned c, int size, int loadFlags, long xx, long xy)
{
    ReferenceGlyph glyph;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return glyph;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), index, &face) == 0)
    {
        FT_Matrix matrix = {xx, xy, 0, 0x10000};
        FT_Set_Transform(face, &matrix, nullptr);
        FT_Set_Char_Size(face, 0, size * 64, 72, 72);
        const FT_UInt glyphIndex = FT_Get_Char_Index(face, c);
        if (glyphIndex != 0 && FT_Load_Glyph(face, glyphIndex, loadFlags) == 0 &&
            FT_Render_Glyph(face->glyph, FT_Render_Mode(FT_LOAD_TARGET_MODE(loadFlags))) == 0)
        {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            glyph.rendered = true;
            glyph.width = bitmap.width;
            glyph.height = bitmap.rows;
            glyph.left = face->glyph->bitmap_left;
            glyph.top = face->glyph->bitmap_top;
            glyph.advance = float(int((face->glyph->metrics.horiAdvance + 32) >> 6));
            for (unsigned y = 0; y < bitmap.rows; ++y)
                for (unsigned x = 0; x < bitmap.width; ++x)
                {
                    const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
                    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                        glyph.pixels.push_back((row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0);
                    else
                        glyph.pixels.push_back(row[x]);
                }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return glyph;
}

std::vector<uint8_t> TightRows(const uint8_t* bitmap, unsigned width, unsigned height, unsigned pitch)
{
    std::vector<uint8_t> rows;
    for (unsigned y = 0; y < height; ++y)
        rows.insert(rows.end(), bitmap + size_t(y) * pitch, bitmap + size_t(y) * pitch + width);
    return rows;
}

int FreeTypeLoadFlags(const char* name)
{
    const std::string flags = name;
    if (flags == "no-hinting")
        return FT_LOAD_NO_HINTING;
    if (flags == "mono")
        return FT_LOAD_TARGET_MONO;
    return FT_LOAD_DEFAULT;
}

Font* MakeDynamicFont(const std::string& fontFile, const std::vector<std::string>& names, int fontSize, float ascent)
{
    Font* font = CreateObjectFromCode<Font>();
    font->SetConvertCase(Font::kDynamicFont);
    if (!fontFile.empty())
    {
        const std::vector<char> bytes = ReadFileBytes(fontFile);
        EXPECT_FALSE(bytes.empty()) << fontFile;
        font->SetFontData(bytes.data(), bytes.size());
    }
    font->SetFontNames(names);
    font->SetFontSize(fontSize);
    font->SetAscent(ascent);
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}
