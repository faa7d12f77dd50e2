// The default resources file the build writes beside the player's data folder: every entry of the
// built-in resource table that this build can make loads from it as its class, and the others are
// reported missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "PlatformDependent/LinuxPlayer/PlayerModules.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Serialize/PersistentManager/PersistentManager.h"
#include "Tests/Support/Engine/LogCapture.h"

TEST(BuiltinResourcesFile, EveryEntryThisBuildMakesLoadsAndTheOthersAreMissing)
{
    RuntimeInitialize();
    InstallPlayerModules();
    InitPathNamePersistentManager();
    // As start-up maps it, with the program's "Contents" folder.
    GetPersistentManager().SetPathRemap("library/nerin default resources", NERIN_BUILTIN_RESOURCES_FILE);
    ASSERT_TRUE(InitializeEngineNoGraphics());
    BuiltinResourceManager::InitializeAllResources();
    LogCapture log;

    // (name, class) of the entries made so far.
    const std::map<std::pair<std::string, int>, int> made = {
        { { "Soft.psd", ClassID(Texture2D) }, 10001 },           { { "DeveloperConsole", ClassID(MonoScript) }, 11998 },
        { { "UserAuthorizationDialog", ClassID(MonoScript) }, 11999 }, { { "Terrain", ClassID(MonoScript) }, 12000 },
        { { "GUISkin", ClassID(MonoScript) }, 12001 },
        { { "Cube.fbx", ClassID(Mesh) }, 10202 },        { { "New-Cylinder.fbx", ClassID(Mesh) }, 10206 },
        { { "New-Sphere.fbx", ClassID(Mesh) }, 10207 },  { { "New-Capsule.fbx", ClassID(Mesh) }, 10208 },
        { { "New-Plane.fbx", ClassID(Mesh) }, 10209 },   { { "Quad.fbx", ClassID(Mesh) }, 10210 },
        { { "Internal-BlitCopy.shader", ClassID(Shader) }, 66 },  { { "Internal-GUITexture.shader", ClassID(Shader) }, 9002 },
        { { "Camera-DepthTexture.shader", ClassID(Shader) }, 61 }, { { "Camera-DepthNormalTexture.shader", ClassID(Shader) }, 62 },
        { { "Shadow-ScreenBlur.shader", ClassID(Shader) }, 60 }, { { "Shadow-ScreenBlurRotated.shader", ClassID(Shader) }, 67 },
        { { "Internal-GUITextureClip.shader", ClassID(Shader) }, 9000 },
        { { "Internal-GUITextureClipText.shader", ClassID(Shader) }, 9001 },
        { { "Internal-GUITextureBlit.shader", ClassID(Shader) }, 9003 },
        { { "Internal-PrePassLighting.shader", ClassID(Shader) }, 63 },
        { { "Internal-PrePassCollectShadows.shader", ClassID(Shader) }, 64 },
        { { "Internal-CombineDepthNormals.shader", ClassID(Shader) }, 65 },
        { { "Arial.ttf", ClassID(Material) }, 10100 },    { { "Arial.ttf", ClassID(Font) }, 10102 },
        { { "Arial.ttf", ClassID(Texture2D) }, 10103 },  { { "Font.shader", ClassID(Shader) }, 10101 },
        { { "Internal-Halo.shader", ClassID(Shader) }, 105 }, { { "Internal-Flare.shader", ClassID(Shader) }, 102 },
    };
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    size_t loaded = 0, missing = 0;
    for (const BuiltinResourceManager::Resource& entry : resources.GetEntries())
    {
        const bool isMade = made.count({ entry.name, entry.classID }) != 0;
        const size_t errorsBefore = log.Messages().size();
        Object* object = resources.GetResource(entry.classID, entry.name);
        if (!isMade)
        {
            EXPECT_EQ(nullptr, object) << entry.name;
            ASSERT_EQ(errorsBefore + 1, log.Messages().size()) << entry.name;
            EXPECT_EQ("The resource " + std::string(entry.name) + " could not be loaded from the resource file!", log.Messages().back());
            EXPECT_EQ(LogType_Error, log.Types().back());
            ++missing;
            continue;
        }
        ASSERT_NE(nullptr, object) << entry.name;
        EXPECT_EQ(errorsBefore, log.Messages().size()) << entry.name;
        EXPECT_EQ(entry.classID, object->GetClassID()) << entry.name;
        EXPECT_EQ(made.at({ entry.name, entry.classID }), entry.fileID) << entry.name;
        EXPECT_EQ(object, resources.GetResource(entry.classID, entry.name)) << "loaded once: " << entry.name;
        ++loaded;
        if (entry.classID == ClassID(MonoScript))
        {
            MonoScript* script = static_cast<MonoScript*>(object);
            EXPECT_EQ(std::string(entry.name), script->GetScriptClassName().c_str());
            EXPECT_EQ(std::string("NerinEngine"), script->GetNameSpace().c_str());
            EXPECT_EQ(std::string("NerinEngine.dll"), script->GetAssemblyName().c_str());
        }
    }
    EXPECT_EQ(made.size(), loaded);
    EXPECT_EQ(resources.GetEntries().size() - made.size(), missing);

    // The spot-light cookie: 64 x 64 alpha with mip maps, clamped, 1 at the centre falling to 0 at the rim
    // of the inscribed circle as (1 - r^2)^2 of the pixel centre's distance r (values worked out by hand).
    Texture2D* cookie = static_cast<Texture2D*>(resources.GetResource(ClassID(Texture2D), "Soft.psd"));
    ASSERT_NE(nullptr, cookie);
    EXPECT_EQ(64, cookie->GetDataWidth());
    EXPECT_EQ(64, cookie->GetDataHeight());
    EXPECT_EQ(kTexFormatAlpha8, cookie->GetTextureFormat());
    EXPECT_TRUE(cookie->HasMipMap());
    EXPECT_EQ(1, cookie->GetWrapMode());
    const uint8_t* pixels = cookie->GetRawImageData();
    ASSERT_NE(nullptr, pixels);
    const struct { int x, y, value; } samples[] = {
        { 32, 32, 255 }, { 31, 31, 255 }, { 48, 32, 137 }, { 32, 15, 137 }, { 0, 0, 0 }, { 63, 63, 0 }, { 0, 32, 0 }, { 63, 31, 0 },
    };
    for (const auto& sample : samples)
        EXPECT_EQ(sample.value, int(pixels[sample.y * 64 + sample.x])) << sample.x << "," << sample.y;

    // The built-in default font: a dynamic font named "Arial" of the DejaVu Sans data, with its material
    // and texture; the last resort of every text.
    Font* font = static_cast<Font*>(resources.GetResource(ClassID(Font), "Arial.ttf"));
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(std::string("Arial"), font->GetName());
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(16, font->GetFontSize());
    EXPECT_EQ((std::vector<std::string>{ "DejaVu Sans", "Arial" }), font->GetFontNames()) << "its own family in front";
    std::ifstream dejaVu("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::vector<char> dejaVuBytes((std::istreambuf_iterator<char>(dejaVu)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(dejaVuBytes.empty());
    EXPECT_TRUE(font->GetFontData().size() == dejaVuBytes.size() &&
                std::equal(dejaVuBytes.begin(), dejaVuBytes.end(), font->GetFontData().begin()));
    EXPECT_NEAR(16.0F * 1901.0F / 2048.0F, font->GetAscent(), 1e-4F) << "the face's ascender at 16 pixels";
    Object* material = resources.GetResource(ClassID(Material), "Arial.ttf");
    Object* texture = resources.GetResource(ClassID(Texture2D), "Arial.ttf");
    EXPECT_EQ(material, static_cast<Object*>(font->GetMaterial()));
    EXPECT_EQ(texture, static_cast<Object*>(font->GetTexture()));
    // The font's material draws its glyph texture with the built-in font shader.
    ASSERT_NE(nullptr, material);
    Nerin::Material& fontMaterial = *static_cast<Nerin::Material*>(material);
    EXPECT_EQ(resources.GetResource(ClassID(Shader), "Font.shader"), static_cast<Object*>(fontMaterial.GetShader()));
    EXPECT_EQ(texture, static_cast<Object*>(fontMaterial.GetTexture(Tintcraft::FastPropertyName("_MainTex"))));

    // A font whose names nobody has, without faces of its own, draws with the built-in font's face.
    std::vector<std::string> noFolders;
    SetFontFolderOverride(&noFolders);
    ReadFontFiles();
    Font* orphan = CreateObjectFromCode<Font>();
    orphan->SetConvertCase(Font::kDynamicFont);
    orphan->SetFontNames({ "Nerin No Such Family" });
    orphan->SetFontSize(16);
    unsigned width = 0, height = 0, pitch = 0, builtinWidth = 0, builtinHeight = 0, builtinPitch = 0;
    Rectf vert, builtinVert;
    float advance = 0.0F, builtinAdvance = 0.0F;
    const uint8_t* glyphPixels = orphan->GetCharacterBitmap(width, height, pitch, vert, advance, 'R', 20, 0);
    ASSERT_NE(nullptr, glyphPixels);
    const std::vector<uint8_t> orphanRows(glyphPixels, glyphPixels + size_t(height) * pitch);
    const uint8_t* builtinPixels = font->GetCharacterBitmap(builtinWidth, builtinHeight, builtinPitch, builtinVert, builtinAdvance, 'R', 20, 0);
    ASSERT_NE(nullptr, builtinPixels);
    EXPECT_EQ(builtinWidth, width);
    EXPECT_EQ(builtinHeight, height);
    EXPECT_EQ(builtinAdvance, advance);
    EXPECT_EQ(orphanRows, std::vector<uint8_t>(builtinPixels, builtinPixels + size_t(builtinHeight) * builtinPitch));
    DestroySingleObject(orphan);
    SetFontFolderOverride(nullptr);
    // The cameras' depth shaders carry the names the cameras look for, with the "RenderType" of opaque objects.
    for (const char* name : { "Camera-DepthTexture.shader", "Camera-DepthNormalTexture.shader" })
    {
        Shader* shader = static_cast<Shader*>(resources.GetResource(ClassID(Shader), name));
        ASSERT_NE(nullptr, shader) << name;
        EXPECT_EQ(std::string("Hidden/") + std::string(name, std::strlen(name) - 7), shader->GetName());
    }

    CleanupEngine();
    CleanupPersistentManager();
    SetEngineModules({});
}
