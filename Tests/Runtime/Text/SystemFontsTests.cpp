// The scan of the font folders against what fc-scan lists for the same files, the choice among faces
// of one family and style, the folder list with the user's folders, and the fallback families.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "Runtime/Text/DynamicFontData.h"
#include "Runtime/Text/SystemFonts.h"
#include "Tests/Runtime/Text/FontTestSupport.h"

namespace
{
// Scans the given folders while it lives; the program's own font folders are scanned again after.
class ScannedFolders
{
public:
    explicit ScannedFolders(const std::vector<std::string>& folders) : m_Folders(folders)
    {
        SetFontFolderOverride(&m_Folders);
        ReadFontFiles();
    }
    ~ScannedFolders()
    {
        SetFontFolderOverride(nullptr);
        ReadFontFiles();
    }

private:
    std::vector<std::string> m_Folders;
};

std::set<ScannedFace> MapEntries()
{
    std::set<ScannedFace> faces;
    for (const auto& entry : *gOSFontMap)
        faces.insert(ScannedFace(entry.second.path, entry.second.index, entry.first.family, entry.first.style));
    return faces;
}

const OSFont* Lookup(const std::string& family, int style)
{
    const auto found = gOSFontMap->find(FontRef(family, style));
    return found != gOSFontMap->end() ? &found->second : nullptr;
}
} // namespace

TEST(SystemFonts, ScanFindsTheScalableFacesOfFontFilesThatFcScanLists)
{
    FontFixtureFolder folder;
    const std::string collection = folder / "collection.ttc";
    FontFixtureFolder::Run({"collection", collection, std::string(kDejaVuFolder) + "/DejaVuSans.ttf",
                            std::string(kDejaVuFolder) + "/DejaVuSans-Bold.ttf", std::string(kDejaVuFolder) + "/DejaVuSerif.ttf"});
    const std::string upper = folder.Copy("UPPER.TTF", "DejaVuSansMono.ttf");
    const std::string nested = folder.Copy("deeper/down/Nested.ttf", "DejaVuSerif-Italic.ttf");
    const std::string bitmapOnly = folder / "bitmap.ttf";
    FontFixtureFolder::Run({"bitmap", bitmapOnly, "/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz"});
    // Real fonts under names that are not font files.
    folder.Copy("backup.ttf.bak", "DejaVuSansMono-Bold.ttf");
    folder.Copy("notes.txt", "DejaVuSansMono-Oblique.ttf");

    const std::set<ScannedFace> expected = FcScanScalableFaces({collection, upper, nested, bitmapOnly});
    ASSERT_EQ(5u, expected.size()) << "fc-scan lists three collection faces, the upper-case file and the nested one";

    ScannedFolders scanned({folder.Path()});
    EXPECT_EQ(expected, MapEntries());
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(1, std::count_if(gOSFontMap->begin(), gOSFontMap->end(),
                                   [&](const auto& e) { return e.second.path == collection && e.second.index == index; }))
            << "collection face " << index;
    EXPECT_EQ(nullptr, Lookup("DejaVu Sans Mono", 1)) << "a .bak file is not a font file";
    EXPECT_EQ(nullptr, Lookup("Fixed", 0)) << "a bitmap-only face is left out";
}

TEST(SystemFonts, FirstFaceOfAFamilyAndStyleStaysUnlessALaterOneHasTheCanonicalName)
{
    // Files of one family and style, each case in its own folders; the expected file wins.
    const struct
    {
        const char* name;
        std::vector<std::vector<std::pair<const char*, const char*>>> folders; // per folder: (file, style name)
        const char* winner;
    } cases[] = {
        {"a later non-canonical face never replaces", {{{"a.ttf", "Light"}, {"b.ttf", "Medium"}}}, "a.ttf"},
        {"Regular replaces", {{{"a.ttf", "Light"}, {"b.ttf", "Regular"}}}, "b.ttf"},
        {"Book replaces", {{{"a.ttf", "ExtraLight"}, {"b.ttf", "Book"}}}, "b.ttf"},
        {"Normal replaces", {{{"a.ttf", "Light"}, {"b.ttf", "Normal"}}}, "b.ttf"},
        {"Roman replaces", {{{"a.ttf", "Light"}, {"b.ttf", "Roman"}}}, "b.ttf"},
        {"the last canonical face wins", {{{"a.ttf", "Regular"}, {"b.ttf", "Book"}, {"c.ttf", "Light"}}}, "b.ttf"},
        {"folder order before path order", {{{"z.ttf", "Light"}}, {{"a.ttf", "Light"}}}, "z.ttf"},
        {"a canonical face of a later folder replaces", {{{"z.ttf", "Light"}}, {{"a.ttf", "Regular"}}}, "a.ttf"},
    };
    // A face reduced to one glyph, quick to rename.
    FontFixtureFolder small;
    const std::string base = small.Renamed("base.ttf", "DejaVuSans.ttf", "Nerin Base", "Regular", "A");
    // Every case's files made in one run, each case under its own folder.
    FontFixtureFolder root;
    std::vector<FontFixtureFolder::RenamedFace> faces;
    for (size_t i = 0; i < std::size(cases); ++i)
        for (size_t f = 0; f < cases[i].folders.size(); ++f)
            for (const auto& file : cases[i].folders[f])
                faces.push_back({"case" + std::to_string(i) + "/folder" + std::to_string(f) + "/" + file.first, base, "Nerin Dup", file.second, ""});
    root.RenamedAll(faces);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        const std::string caseFolder = root / ("case" + std::to_string(i));
        std::vector<std::string> folders;
        std::string winner;
        for (size_t f = 0; f < c.folders.size(); ++f)
        {
            folders.push_back(caseFolder + "/folder" + std::to_string(f));
            for (const auto& file : c.folders[f])
                if (std::string(file.first) == c.winner && winner.empty())
                    winner = folders.back() + "/" + file.first;
        }
        ScannedFolders scanned(folders);
        const OSFont* found = Lookup("Nerin Dup", 0);
        ASSERT_NE(nullptr, found) << c.name;
        EXPECT_EQ(winner, found->path) << c.name;
    }
}

TEST(SystemFonts, DejaVuSansRegularIsTheBookFaceNotTheExtraLightOne)
{
    ScannedFolders scanned({kDejaVuFolder});
    const struct
    {
        int style;
        const char* file;
    } expected[] = {
        {0, "DejaVuSans.ttf"}, {1, "DejaVuSans-Bold.ttf"}, {2, "DejaVuSans-Oblique.ttf"}, {3, "DejaVuSans-BoldOblique.ttf"}};
    for (const auto& e : expected)
    {
        const OSFont* found = Lookup("DejaVu Sans", e.style);
        ASSERT_NE(nullptr, found) << e.style;
        EXPECT_EQ(std::string(kDejaVuFolder) + "/" + e.file, found->path) << e.style;
        EXPECT_EQ(0, found->index);
    }
}

TEST(SystemFonts, DefaultFoldersIncludeTheUsersFontFolders)
{
    const std::string home = std::getenv("HOME");
    const std::string data = std::getenv("XDG_DATA_HOME");
    FontFixtureFolder scratch;
    // Both user folders, made for the test inside the test's home folder.
    const std::string userFont = data + "/fonts/sub/user.ttf";
    const std::string dotFont = home + "/.fonts/dot.ttf";
    scratch.RenamedAll({{"user.ttf", "DejaVuSans.ttf", "Nerin User Family", "Regular", "A"},
                        {"dot.ttf", "DejaVuSans.ttf", "Nerin Dot Family", "Regular", "A"}});
    std::filesystem::create_directories(data + "/fonts/sub");
    std::filesystem::create_directories(home + "/.fonts");
    std::filesystem::copy_file(scratch / "user.ttf", userFont);
    std::filesystem::copy_file(scratch / "dot.ttf", dotFont);

    ReadFontFiles();
    const std::vector<std::string> folders = {"/usr/share/fonts", "/usr/local/share/fonts", data + "/fonts", home + "/.fonts"};
    EXPECT_EQ(folders, GetFontFolders());
    const OSFont* user = Lookup("Nerin User Family", 0);
    const OSFont* dot = Lookup("Nerin Dot Family", 0);
    ASSERT_NE(nullptr, user);
    ASSERT_NE(nullptr, dot);
    EXPECT_EQ(userFont, user->path);
    EXPECT_EQ(dotFont, dot->path);

    std::filesystem::remove_all(data + "/fonts");
    std::filesystem::remove_all(home + "/.fonts");
    ReadFontFiles();
}

TEST(SystemFonts, FallbackFamiliesInOrder)
{
    const std::vector<std::string> expected = {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim", "MS Gothic",
                                               "LastResort"};
    EXPECT_EQ(expected, GetFallbacks());
    EXPECT_EQ(expected, GetFallbacks()) << "asked again, the list is not appended twice";
}

TEST(SystemFonts, AScanSettlesADeferredOneAndADeferredOneRunsWhenAsked)
{
    FontFixtureFolder folder;
    folder.RenamedAll({{"settled.ttf", "DejaVuSans.ttf", "Nerin Settled", "Regular", "A"}});
    ScannedFolders scanned({folder.Path()});
    DeferReadFontFiles();
    ReadFontFiles();
    const std::vector<std::string> none;
    SetFontFolderOverride(&none);
    EnsureFontFilesRead();
    EXPECT_NE(nullptr, Lookup("Nerin Settled", 0)) << "the scan after the deferral settled it";
    DeferReadFontFiles();
    EnsureFontFilesRead();
    EXPECT_EQ(nullptr, Lookup("Nerin Settled", 0)) << "a deferred scan runs at the first ask";
}
