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
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/PersistentManager/SerializedFile.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
// The names of the table's entries 11001 to 11026, "GameSkin/<name>.png".
const char* const kSkinTextureNames[] = {
    "box", "button active", "button hover", "button on hover", "button on", "button", "horizontal scrollbar thumb",
    "horizontal scrollbar", "horizontalslider", "slider thumb active", "slider thumb", "slidert humb hover", "toggle active",
    "toggle hover", "toggle on hover", "toggle on", "toggle on active", "toggle", "vertical scrollbar thumb", "vertical scrollbar",
    "verticalslider", "window on", "window", "textfield", "textfield on", "textfield hover",
};
}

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
        { { "GameSkin/GameSkin.guiskin", ClassID(RiduRerereviz) }, 11000 },
    };
    // The game skin's textures follow the skin in the table's order.
    std::map<std::pair<std::string, int>, int> madeWithSkin = made;
    for (size_t i = 0; i < std::size(kSkinTextureNames); ++i)
        madeWithSkin[{ std::string("GameSkin/") + kSkinTextureNames[i] + ".png", ClassID(Texture2D) }] = 11001 + int(i);
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    size_t loaded = 0, missing = 0;
    for (const BuiltinResourceManager::Resource& entry : resources.GetEntries())
    {
        const bool isMade = madeWithSkin.count({ entry.name, entry.classID }) != 0;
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
        // This program runs no scripts, so the skin's script class is not found (a warning).
        if (entry.classID == ClassID(RiduRerereviz))
        {
            ASSERT_EQ(errorsBefore + 1, log.Messages().size()) << entry.name;
            EXPECT_EQ("The class defined in script file named 'GUISkin' does not match the file name!", log.Messages().back());
        }
        else
            EXPECT_EQ(errorsBefore, log.Messages().size()) << entry.name;
        EXPECT_EQ(entry.classID, object->GetClassID()) << entry.name;
        EXPECT_EQ(madeWithSkin.at({ entry.name, entry.classID }), entry.fileID) << entry.name;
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
    EXPECT_EQ(madeWithSkin.size(), loaded);
    EXPECT_EQ(resources.GetEntries().size() - madeWithSkin.size(), missing);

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

namespace
{
// Reads stored little-endian values in order, as the file format lays them out: strings as a length and
// their bytes, padded to 4, like the bytes of single-byte values that are followed by an alignment.
class StoredBytes
{
public:
    explicit StoredBytes(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    int32_t I32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return int32_t(v);
    }
    float F32()
    {
        const int32_t bits = I32();
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    uint8_t Byte() { return m_At < m_Bytes.size() ? m_Bytes[m_At++] : (m_Overrun = true, 0); }
    void Align()
    {
        while (m_At % 4 != 0)
            Byte();
    }
    std::string Str()
    {
        const int32_t length = I32();
        std::string text;
        for (int32_t i = 0; i < length && !m_Overrun; ++i)
            text.push_back(char(Byte()));
        Align();
        return text;
    }
    // (file index, local ID).
    std::pair<int, int> Reference()
    {
        const int file = I32();
        return { file, I32() };
    }
    bool AtEnd() const { return !m_Overrun && m_At == m_Bytes.size(); }
    bool Overrun() const { return m_Overrun; }

private:
    const std::vector<uint8_t>& m_Bytes;
    size_t m_At = 0;
    bool m_Overrun = false;
};

struct ExpectedSkinStyle
{
    const char* name;
    int backgrounds[8];  // local IDs: normal, hover, active, focused, then the on states; 0 none
    float textGrey;      // the text colour's red, green and blue (alpha 1)
    int border[4], margin[4], padding[4], overflow[4];  // left, right, top, bottom
    int alignment;
    bool wordWrap;
    int clipping;
    float fixedWidth, fixedHeight;
    bool stretchWidth;
};

// Local IDs of the skin textures, by the table's order from 11001.
enum SkinTexture
{
    kBox = 11001, kButtonActive, kButtonHover, kButtonOnHover, kButtonOn, kButton, kHScrollThumb, kHScroll, kHSlider,
    kThumbActive, kThumb, kThumbHover, kToggleActive, kToggleHover, kToggleOnHover, kToggleOn, kToggleOnActive, kToggle,
    kVScrollThumb, kVScroll, kVSlider, kWindowOn, kWindow, kTextField, kTextFieldOn, kTextFieldHover
};
static_assert(kTextFieldHover == 11026, "26 skin textures");

const ExpectedSkinStyle kExpectedSkinStyles[] = {
    { "box", { kBox, 0, 0, 0, kBox, 0, 0, 0 }, 0.8F, { 6, 6, 6, 6 }, { 4, 4, 4, 4 }, { 4, 4, 4, 4 }, { 0, 0, 0, 0 }, 1, false, 0, 0, 0, true },
    { "button", { kButton, kButtonHover, kButtonActive, 0, kButtonOn, kButtonOnHover, kButtonActive, 0 }, 0.9F, { 6, 6, 6, 4 },
      { 4, 4, 4, 4 }, { 6, 6, 3, 3 }, { 0, 0, 0, 0 }, 4, false, 0, 0, 0, true },
    { "toggle", { kToggle, kToggleHover, kToggleActive, 0, kToggleOn, kToggleOnHover, kToggleOnActive, 0 }, 0.9F, { 14, 0, 14, 0 },
      { 4, 4, 4, 4 }, { 15, 0, 3, 0 }, { -1, 0, -4, 0 }, 0, false, 0, 0, 0, true },
    { "label", { 0, 0, 0, 0, 0, 0, 0, 0 }, 0.9F, { 0, 0, 0, 0 }, { 4, 4, 4, 4 }, { 3, 3, 3, 3 }, { 0, 0, 0, 0 }, 0, true, 0, 0, 0, true },
    { "textfield", { kTextField, kTextFieldHover, 0, kTextFieldOn, kTextField, kTextFieldHover, 0, kTextFieldOn }, 0.8F, { 3, 3, 3, 3 },
      { 4, 4, 4, 4 }, { 3, 3, 3, 3 }, { 0, 0, 0, 0 }, 0, false, 1, 0, 0, true },
    { "textarea", { kTextField, kTextFieldHover, 0, kTextFieldOn, kTextField, kTextFieldHover, 0, kTextFieldOn }, 0.8F, { 3, 3, 3, 3 },
      { 4, 4, 4, 4 }, { 3, 3, 3, 3 }, { 0, 0, 0, 0 }, 0, true, 1, 0, 0, true },
    { "window", { kWindow, 0, 0, 0, kWindowOn, 0, 0, 0 }, 0.9F, { 8, 8, 18, 8 }, { 0, 0, 0, 0 }, { 8, 8, 20, 8 }, { 0, 0, 0, 0 }, 1, false, 0, 0, 0, true },
    // The custom styles.
    { "horizontalslider", { kHSlider, 0, 0, 0, 0, 0, 0, 0 }, 0.9F, { 3, 3, 0, 0 }, { 4, 4, 4, 4 }, { -1, -1, 0, 0 }, { 0, 0, -3, -3 }, 0, false, 1, 0, 6, true },
    { "horizontalsliderthumb", { kThumb, kThumbHover, kThumbActive, 0, 0, 0, 0, 0 }, 0.9F, { 4, 4, 0, 0 }, { 0, 0, 0, 0 }, { 6, 6, 0, 0 },
      { 0, 0, 3, 3 }, 0, false, 1, 12, 12, false },
    { "verticalslider", { kVSlider, 0, 0, 0, 0, 0, 0, 0 }, 0.9F, { 0, 0, 3, 3 }, { 4, 4, 4, 4 }, { 0, 0, -1, -1 }, { -3, -3, 0, 0 }, 0, false, 1, 6, 0, false },
    { "verticalsliderthumb", { kThumb, kThumbHover, kThumbActive, 0, 0, 0, 0, 0 }, 0.9F, { 0, 0, 4, 4 }, { 0, 0, 0, 0 }, { 0, 0, 6, 6 },
      { 3, 3, 0, 0 }, 0, false, 1, 12, 12, false },
    { "horizontalscrollbar", { kHScroll, 0, 0, 0, 0, 0, 0, 0 }, 0.9F, { 6, 6, 0, 0 }, { 4, 4, 1, 4 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 0, false, 1, 0, 12, true },
    { "horizontalscrollbarthumb", { kHScrollThumb, 0, 0, 0, 0, 0, 0, 0 }, 0.9F, { 6, 6, 4, 4 }, { 0, 0, 0, 0 }, { 6, 6, 0, 0 }, { 0, 0, 0, 0 },
      0, false, 1, 0, 12, true },
    { "verticalscrollbar", { kVScroll, 0, 0, 0, 0, 0, 0, 0 }, 0.9F, { 0, 0, 6, 6 }, { 1, 4, 4, 4 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, 0, false, 1, 12, 0, false },
    { "verticalscrollbarthumb", { kVScrollThumb, 0, 0, 0, 0, 0, 0, 0 }, 0.9F, { 4, 4, 6, 6 }, { 0, 0, 0, 0 }, { 0, 0, 6, 6 }, { 0, 0, 0, 0 },
      0, false, 1, 12, 0, false },
};
const int kControlStyleCount = 7;

void ExpectSkinStyle(StoredBytes& in, const ExpectedSkinStyle& style)
{
    SCOPED_TRACE(style.name);
    EXPECT_EQ(style.name, in.Str());
    for (int state = 0; state < 8; ++state)
    {
        EXPECT_EQ(std::make_pair(0, style.backgrounds[state]), in.Reference()) << "state " << state;
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_FLOAT_EQ(style.textGrey, in.F32()) << "state " << state;
        EXPECT_FLOAT_EQ(1.0F, in.F32()) << "state " << state;
    }
    for (const int* offset : { style.border, style.margin, style.padding, style.overflow })
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(offset[side], in.I32());
    EXPECT_EQ(std::make_pair(0, 0), in.Reference()) << "the skin's font";
    EXPECT_EQ(0, in.I32()) << "font size";
    EXPECT_EQ(0, in.I32()) << "font style";
    EXPECT_EQ(style.alignment, in.I32());
    EXPECT_EQ(style.wordWrap ? 1 : 0, in.Byte());
    EXPECT_EQ(1, in.Byte()) << "rich text";
    in.Align();
    EXPECT_EQ(style.clipping, in.I32());
    EXPECT_EQ(0, in.I32()) << "image position";
    EXPECT_EQ(0.0F, in.F32());
    EXPECT_EQ(0.0F, in.F32());
    EXPECT_EQ(style.fixedWidth, in.F32());
    EXPECT_EQ(style.fixedHeight, in.F32());
    EXPECT_EQ(style.stretchWidth ? 1 : 0, in.Byte());
    EXPECT_EQ(0, in.Byte()) << "stretch height";
    in.Align();
}
}

// The game skin as the file stores it, read value by value against the table above: the behaviour's
// engine fields, then the managed GUISkin fields with each style in the GUI style's own layout.
TEST(BuiltinResourcesFile, TheGameSkinIsStoredInTheSkinScriptsLayout)
{
    SerializedFile file;
    ASSERT_TRUE(file.InitializeRead(NERIN_BUILTIN_RESOURCES_FILE, ResourceImageGroup(), 7168, 2, kNoTransferInstructionFlags));
    ASSERT_TRUE(file.IsAvailable(11000));
    EXPECT_EQ(ClassID(RiduRerereviz), file.GetClassID(11000));
    std::ifstream stream(NERIN_BUILTIN_RESOURCES_FILE, std::ios::binary);
    std::vector<uint8_t> bytes(size_t(file.GetByteSize(11000)));
    stream.seekg(file.GetByteStart(11000));
    stream.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(stream.good());

    StoredBytes in(bytes);
    EXPECT_EQ(std::make_pair(0, 0), in.Reference()) << "no game object";
    EXPECT_EQ(1, in.Byte()) << "enabled";
    in.Align();
    EXPECT_EQ(std::make_pair(0, 12001), in.Reference()) << "the GUISkin script";
    EXPECT_EQ("GameSkin", in.Str());
    EXPECT_EQ(std::make_pair(0, 10102), in.Reference()) << "the built-in font";
    for (int i = 0; i < kControlStyleCount; ++i)
        ExpectSkinStyle(in, kExpectedSkinStyles[i]);
    const int customCount = int(std::size(kExpectedSkinStyles)) - kControlStyleCount;
    EXPECT_EQ(customCount, in.I32());
    for (int i = kControlStyleCount; i < int(std::size(kExpectedSkinStyles)); ++i)
        ExpectSkinStyle(in, kExpectedSkinStyles[i]);
    // The settings: double click selects a word, triple click a line, a white cursor flashing at the
    // system's speed and a blue selection.
    EXPECT_EQ(1, in.Byte());
    in.Align();
    EXPECT_EQ(1, in.Byte());
    in.Align();
    for (float value : { 1.0F, 1.0F, 1.0F, 1.0F, -1.0F, 0.35F, 0.48F, 0.66F, 1.0F })
        EXPECT_FLOAT_EQ(value, in.F32());
    EXPECT_TRUE(in.AtEnd()) << "bytes left over or missing";

    // The stored layout names the fields the skin script reads.
    const TypeTree* layout = file.GetTypeTree(11000);
    ASSERT_NE(nullptr, layout);
    std::vector<std::string> fields;
    for (const TypeTree& child : layout->m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ((std::vector<std::string>{ "m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Script:PPtr<MonoScript>", "m_Name:string",
                                         "m_Font:PPtr<$Font>", "m_box:GUIStyle", "m_button:GUIStyle", "m_toggle:GUIStyle",
                                         "m_label:GUIStyle", "m_textField:GUIStyle", "m_textArea:GUIStyle", "m_window:GUIStyle",
                                         "m_CustomStyles:vector", "m_Settings:GUISettings" }),
              fields);
}

// The skin's textures: framed panels in RGBA32, a transparent corner, the frame colour along the edges
// and a vertical gradient inside (the button's, from its bottom row up; values chosen by hand).
TEST(BuiltinResourcesFile, TheGameSkinTexturesAreFramedPanels)
{
    RuntimeInitialize();
    InstallPlayerModules();
    InitPathNamePersistentManager();
    GetPersistentManager().SetPathRemap("library/nerin default resources", NERIN_BUILTIN_RESOURCES_FILE);
    ASSERT_TRUE(InitializeEngineNoGraphics());
    BuiltinResourceManager::InitializeAllResources();

    Texture2D* button = static_cast<Texture2D*>(GetBuiltinResourceManager().GetResource(ClassID(Texture2D), "GameSkin/button.png"));
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(std::string("button"), button->GetName());
    EXPECT_EQ(12, button->GetDataWidth());
    EXPECT_EQ(12, button->GetDataHeight());
    EXPECT_EQ(kTexFormatRGBA32, button->GetTextureFormat());
    EXPECT_FALSE(button->HasMipMap());
    const uint8_t* pixels = button->GetRawImageData();
    ASSERT_NE(nullptr, pixels);
    const struct { int x, y; uint8_t r, g, b, a; } samples[] = {
        { 0, 0, 0x20, 0x20, 0x20, 0x00 },  { 11, 11, 0x20, 0x20, 0x20, 0x00 }, { 5, 0, 0x20, 0x20, 0x20, 0xFF },
        { 0, 5, 0x20, 0x20, 0x20, 0xFF },  { 5, 1, 0x4A, 0x4A, 0x4A, 0xFF },   { 5, 10, 0x62, 0x62, 0x62, 0xFF },
    };
    for (const auto& sample : samples)
    {
        const uint8_t* at = pixels + 4 * (sample.y * 12 + sample.x);
        EXPECT_EQ((std::vector<int>{ sample.r, sample.g, sample.b, sample.a }), (std::vector<int>{ at[0], at[1], at[2], at[3] }))
            << sample.x << "," << sample.y;
    }
    Texture2D* check = static_cast<Texture2D*>(GetBuiltinResourceManager().GetResource(ClassID(Texture2D), "GameSkin/toggle on.png"));
    ASSERT_NE(nullptr, check);
    EXPECT_EQ(14, check->GetDataWidth());
    const uint8_t* mark = check->GetRawImageData() + 4 * (7 * 14 + 7);
    EXPECT_EQ(0xE6, mark[0]) << "the check mark in the middle";

    CleanupEngine();
    CleanupPersistentManager();
    SetEngineModules({});
}
