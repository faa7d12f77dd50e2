// Fonts of scene descriptions: "font" blocks refused when malformed, naming the line; a level with a font
// of a TrueType file and one of an installed family, and a GUI text in the first, written and read back
// through the persistent manager: dynamic fonts with their bytes (or none), family, size, and the ascent
// and line spacing font_metrics.py reads from the files' own tables, each with its glyph texture and a
// material of the font shader sampling it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/RenderLayersModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Runtime/PersistentManager/PersistentTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

using namespace PersistentTest;

namespace
{
// The GUI and font classes join the registry before the test environment builds it.
const bool s_FontClassesAdded =
    (AddRenderLayersClassesToRegistry(), kTextModule.addClasses(), kShadersModule.addClasses(), kTexturesModule.addClasses(), true);

const char kSansFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kSerifFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";

// (ascent, line spacing) of the font file at the size, from its own tables.
std::pair<float, float> ModelMetrics(const std::string& file, int size)
{
    const std::vector<uint8_t> out = RunPythonScript(NERIN_FONT_METRICS, "metrics " + ShellQuote(file) + " " + std::to_string(size));
    std::istringstream words(std::string(out.begin(), out.end()));
    std::pair<float, float> metrics(-1.0F, -1.0F);
    words >> metrics.first >> metrics.second;
    return metrics;
}
} // namespace

TEST(FontDescription, RefusesBadFontLinesNamingTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"font\n", "line 1: font needs one name"},
        {"font A B\n", "line 1: font needs one name"},
        {"font A\nfont A\n", "line 2: the font name \"A\" is used twice"},
        {"font A\n  file a.ttf\n  system DejaVu Sans\n", "line 3: the font \"A\" is made from one file or one installed family"},
        {"font A\n  file\n", "line 2: file needs the path of a TrueType or OpenType file"},
        {"font A\n  system\n", "line 2: system needs a family name"},
        {"font A\n  size 0\n", "line 2: size needs a whole number of pixels from 1 to 500"},
        {"font A\n  size 12 px\n", "line 2: size needs a whole number of pixels from 1 to 500"},
        {"font A\n  size 12\n", "line 1: the font \"A\" names no file and no installed family"},
        {"gameobject T\n  guitext font Missing text x\n", "line 2: the font \"Missing\" is not a font of the description"},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        SceneAssetsDescription assets;
        std::string error;
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error, &assets)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
    }
}

TEST(FontDescription, RefusesFontsItCannotRead)
{
    TempFolder folder;
    {
        std::ofstream notAFont(folder.Path("notafont.ttf"));
        notAFont << "this is no font";
    }
    const struct
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"font A\n  file " + folder.Path("missing.ttf") + "\n", "line 1: the font \"A\": its file " + folder.Path("missing.ttf") + " cannot be read"},
        {"font A\n  file " + folder.Path("notafont.ttf") + "\n",
         "line 1: the font \"A\": its file " + folder.Path("notafont.ttf") + ": it is not a TrueType or OpenType font"},
        {"font A\n  system No Such Family\n", "line 1: the font \"A\": no installed font has the family \"No Such Family\""},
    };
    for (const auto& c : cases)
    {
        std::string error;
        EXPECT_FALSE(WriteLevel({.text = c.text, .dataFolder = folder.Path("Data")}, error)) << c.text;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.text << " gave: " << error;
    }
}

TEST(FontDescription, WrittenFontsLoadAsDynamicFontsWithTheirTexturesAndMaterials)
{
    const std::string text = std::string("font Sans\n  file ") + kSansFile +
                             "\n"
                             "font Serif\n  system DejaVu Serif\n  size 24\n"
                             "gameobject Title\n  guitext font Sans fontsize 20 text Hello\n";
    TempFolder folder;
    std::vector<WrittenObject> written;
    {
        std::string error;
        ASSERT_TRUE(WriteLevel({.text = text, .dataFolder = folder.Path("Data"), .written = &written}, error)) << error;
    }
    ReadBackLevel level(folder.Path("Data"), written);
    std::ifstream input(kSansFile, std::ios::binary);
    const std::vector<char> sansBytes((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());

    const struct
    {
        const char* name;
        const char* family;
        const char* file;
        int size;
        bool keepsBytes;
    } fonts[] = {{"Sans", "DejaVu Sans", kSansFile, 16, true}, {"Serif", "DejaVu Serif", kSerifFile, 24, false}};
    for (const auto& expected : fonts)
    {
        SCOPED_TRACE(expected.name);
        Font* font = level.Find<Font>(expected.name);
        ASSERT_NE(nullptr, font);
        EXPECT_TRUE(font->IsDynamic());
        EXPECT_EQ(std::vector<std::string>{expected.family}, font->GetFontNames());
        EXPECT_EQ(expected.size, font->GetFontSize());
        if (expected.keepsBytes)
            EXPECT_TRUE(std::equal(sansBytes.begin(), sansBytes.end(), font->GetFontData().begin(), font->GetFontData().end()));
        else
            EXPECT_TRUE(font->GetFontData().empty());
        const std::pair<float, float> metrics = ModelMetrics(expected.file, expected.size);
        EXPECT_NEAR(metrics.first, font->GetAscent(), 1e-4F);
        EXPECT_NEAR(metrics.second, font->GetLineSpacingSetting(), 1e-4F);

        Texture2D* texture = dynamic_pptr_cast<Texture2D*>(font->GetTexture());
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(kTexFormatAlpha8, texture->GetTextureFormat());
        EXPECT_EQ(256, texture->GetDataWidth());
        Nerin::Material* material = font->GetMaterial();
        ASSERT_NE(nullptr, material);
        ASSERT_NE(nullptr, material->GetShader());
        EXPECT_STREQ("Hidden/Internal-Font", material->GetShader()->GetName());
        EXPECT_EQ(texture, material->GetTexture(Tintcraft::FastPropertyName("_MainTex")));
    }
    GUIText* title = level.Find<GUIText>("Title");
    ASSERT_NE(nullptr, title);
    EXPECT_EQ("Sans", ReadBackLevel::NameOf(title->GetFontPPtr().GetInstanceID()));
    EXPECT_EQ(20, title->GetFontSize());
}
