// Textures, materials and text assets of scene descriptions: parsed, written into a data folder and read
// back through the persistent manager with their shader, keywords, saved values, textures and bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/File/File.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/WrittenLevel/WrittenLevel.h"
#include "Tools/SerializedFileWriter/Assets/SceneAssets.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

using Tintcraft::FastPropertyName;

namespace
{
class AssetClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule, &kScriptingModule};
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelClassesOnly);
        InitializeStdConverters();
    }
    void TearDown() override
    {
        CleanupStdConverters();
        StopObjectModel();
    }
};
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new AssetClassesEnvironment);

struct Folder
{
    void Write(const std::string& name, const std::string& text) const { std::ofstream(path / name, std::ios::binary) << text; }
    TestFolder own{"nerin-scene-assets"};
    std::filesystem::path path{own.Folder()};
};

const char* const kDescription = "texture Checker\n"
                                 "  size 2 3\n"
                                 "  color 10 20 30 40\n"
                                 "material Crate\n"
                                 "  shader Shaders/Lit.shader\n"
                                 "  keyword _DETAIL\n"
                                 "  keyword SPECULAR_ON\n"
                                 "  float _Shininess 0.5\n"
                                 "  color _Color 1 0.5 0.25 1\n"
                                 "  texture _MainTex Checker 2 2 0.5 0\n"
                                 "material Ground\n"
                                 "  shader Shaders/Lit.shader\n"
                                 "  texture _MainTex Checker\n";
const char* const kShaderText = "Shader \"Sample/Lit\" { SubShader { Pass { } } }";

void DestroyAll(std::vector<Object*>& made)
{
    for (Object* object : made)
        DestroySingleObject(object);
    made.clear();
}
}  // namespace

TEST(SceneAssets, ParsesTexturesAndMaterials)
{
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(std::string("gameobject A\n") + kDescription, scene, error, &assets)) << error;
    EXPECT_EQ(1u, scene.size());
    ASSERT_EQ(1u, assets.Part<SceneBasicAssetsDescription>().textures.size());
    EXPECT_EQ(3, assets.Part<SceneBasicAssetsDescription>().textures[0].height);
    EXPECT_EQ(40, assets.Part<SceneBasicAssetsDescription>().textures[0].color.a);
    ASSERT_EQ(2u, assets.Part<SceneBasicAssetsDescription>().materials.size());
    const SceneMaterialDescription& crate = assets.Part<SceneBasicAssetsDescription>().materials[0];
    EXPECT_EQ("Shaders/Lit.shader", crate.shaderFile);
    EXPECT_EQ((std::vector<std::string>{"_DETAIL", "SPECULAR_ON"}), crate.keywords);
    ASSERT_EQ(1u, crate.textures.size());
    EXPECT_EQ(Vector2f(0.5f, 0.0f), crate.textures[0].offset);
    EXPECT_EQ(Vector2f(1.0f, 1.0f), assets.Part<SceneBasicAssetsDescription>().materials[1].textures[0].scale);

    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"texture\n", "line 1: a texture needs a name"},
        {"texture T\ntexture T\n", "line 2: the texture name \"T\" is used twice"},
        {"texture T\n  size 0 4\n", "line 2: size needs a width and a height from 1 to 1024"},
        {"texture T\n  size 2048 4\n", "line 2: size needs a width and a height from 1 to 1024"},
        {"texture T\n  color 1 2 3 256\n", "line 2: color needs four bytes from 0 to 255"},
        {"texture T\n  sparkle on\n", "line 2: unknown texture property \"sparkle\""},
        {"texture T\n  mipmaps maybe\n", "line 2: mipmaps is on or off"},
        {"texture T\n  format dxt9\n", "line 2: format is compressed, dxt1, dxt5, rgba32, rgb24 or alpha8"},
        {"texture T\n  file a.png\n  file b.png\n", "line 3: a texture has one file line naming an image file"},
        {"texture T\n  normalmap\n", "the texture \"T\" is a normal map without a file"},
        {"cubemap C\n  face +w a.png\n", "line 2: face needs a face (+x, -x, +y, -y, +z or -z) and an image file"},
        {"cubemap C\n  face +x a.png\n  face +x b.png\n", "line 3: the face +x is given twice"},
        {"cubemap C\n  face +x a.png\n", "the cubemap \"C\" has no face -x (six face lines are needed)"},
        {"texture T\ncubemap T\n", "line 2: the texture name \"T\" is used twice"},
        {"texture3d V\n  size 2 2 2000\n", "line 2: size needs a width, a height and a depth from 1 to 1024"},
        {"texture3d V\n  slice x a.png\n", "line 2: slice needs a slice number from 0 and an image file"},
        {"texture T\n  checker 1 2 3\n", "line 2: checker needs four bytes from 0 to 255"},
        {"material M\n  keyword\n", "line 2: keyword needs one name"},
        {"material M\n  float _A nan\n", "line 2: float needs a property name and a finite number"},
        {"material M\n  color _C 1 1 1\n", "line 2: color needs a property name and four finite numbers"},
        {"material M\n  texture _T Missing\n", "line 2: the texture \"Missing\" is not an earlier texture"},
        {"texture T\nmaterial M\n  texture _T T 1 1\n", "line 3: a texture's placement is four finite numbers"},
        {"material M\n  float _A 1\n", "the material \"M\" names no shader"},
        {"material M\n  shader standard Shiny\n", "line 2: \"Shiny\" is no standard shader; they are "},
        {"textasset\n", "line 1: a textasset needs a name"},
        {"textasset T\ntextasset T\n", "line 2: the textasset name \"T\" is used twice"},
        {"textasset T\n  text hello\n", "line 2: unknown textasset property \"text\""},
        {"textasset T\n  file a.txt\n  file b.txt\n", "line 3: a textasset has one file line naming a file"},
        {"textasset T\n", "the textasset \"T\" names no file"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ParseSceneDescription(c.text, scene, error, &assets)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
    }
}

TEST(SceneAssets, WrittenMaterialsReadBackWithShaderKeywordsValuesAndTextures)
{
    Folder folder;
    std::filesystem::create_directories(folder.path / "Shaders");
    folder.Write("Shaders/Lit.shader", kShaderText);
    {
        std::vector<SceneObjectDescription> scene;
        SceneAssetsDescription assets;
        std::string error;
        ASSERT_TRUE(ParseSceneDescription(kDescription, scene, error, &assets)) << error;
        DataFolderBuilder builder;
        std::vector<Object*> made;
        ASSERT_TRUE(AddSceneAssetsToFile(assets.Part<SceneBasicAssetsDescription>(), folder.path.string(), builder.AddFile("level0"), made, error)) << error;
        // The texture, then the shader (made once for both materials) before the first material.
        ASSERT_EQ(4u, made.size());
        ASSERT_TRUE(builder.Write((folder.path / "Data").string(), SerializedFileWriteOptions(), &error)) << error;
        DestroyAll(made);
    }

    ReadBackLevel level((folder.path / "Data").string());
    PersistentManager* manager = &level.Manager();
    {
        auto* crate = dynamic_instanceID_cast<Nerin::Material*>(manager->GetInstanceIDFromPathAndFileID("level0", 3));
        auto* ground = dynamic_instanceID_cast<Nerin::Material*>(manager->GetInstanceIDFromPathAndFileID("level0", 4));
        ASSERT_NE(nullptr, crate);
        ASSERT_NE(nullptr, ground);
        EXPECT_STREQ("Crate", crate->GetName());
        EXPECT_EQ(manager->GetInstanceIDFromPathAndFileID("level0", 2), crate->GetShaderPPtr().GetInstanceID());
        EXPECT_EQ(crate->GetShaderPPtr(), ground->GetShaderPPtr());
        Shader* shader = crate->GetShader();
        ASSERT_NE(nullptr, shader);
        EXPECT_EQ(kShaderText, std::string(shader->GetScript().c_str()));
        ASSERT_EQ(2u, crate->GetShaderKeywords().size());
        EXPECT_EQ("SPECULAR_ON", std::string(crate->GetShaderKeywords()[1].c_str()));
        EXPECT_TRUE(crate->GetShaderKeywordSet().IsEnabled(keywords::Create("_DETAIL")));

        const NerinPropertySheet& saved = crate->GetSavedProperties();
        EXPECT_EQ((NerinPropertySheet::FloatMap{{FastPropertyName("_Shininess"), 0.5f}}), saved.m_Floats);
        EXPECT_EQ(ColorRGBAf(1, 0.5f, 0.25f, 1), saved.m_Colors.at(FastPropertyName("_Color")));
        const NerinPropertySheet::NerinTexEnv& main = saved.m_TexEnvs.at(FastPropertyName("_MainTex"));
        EXPECT_EQ(Vector2f(2, 2), main.m_Scale);
        EXPECT_EQ(Vector2f(0.5f, 0), main.m_Offset);
        Texture2D* texture = dynamic_instanceID_cast<Texture2D*>(main.m_Texture.GetInstanceID());
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(texture, ground->GetTexture(FastPropertyName("_MainTex")));
        EXPECT_STREQ("Checker", texture->GetName());
        EXPECT_EQ(2, texture->GetDataWidth());
        EXPECT_EQ(3, texture->GetDataHeight());
        ASSERT_NE(nullptr, texture->GetRawImageData());
        EXPECT_EQ(30, texture->GetRawImageData()[5 * 4 + 2]);
        EXPECT_EQ(1u, ground->GetSavedProperties().m_TexEnvs.size());
        EXPECT_TRUE(ground->GetSavedProperties().m_Floats.empty());
        // The next manager numbers its objects afresh: nothing loaded here may keep a number it hands out.
        for (Object* loaded : std::initializer_list<Object*>{crate, ground, shader, texture})
            DestroySingleObject(loaded);
    }
}

// A checker texture: texels whose x + y is odd take the second colour, in rows from the bottom.
TEST(SceneAssets, CheckerTexturesAlternateTheirTwoColours)
{
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("texture C\n  size 2 3\n  color 1 2 3 4\n  checker 5 6 7 8\n", scene, error, &assets)) << error;
    DataFolderBuilder builder;
    std::vector<Object*> made;
    ASSERT_TRUE(AddSceneAssetsToFile(assets.Part<SceneBasicAssetsDescription>(), "/nonexistent-folder", builder.AddFile("level0"), made, error)) << error;
    ASSERT_EQ(1u, made.size());
    Texture2D* texture = dynamic_cast<Texture2D*>(made[0]);
    ASSERT_NE(nullptr, texture);
    ASSERT_NE(nullptr, texture->GetRawImageData());
    const uint8_t expected[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {5, 6, 7, 8}, {1, 2, 3, 4}, {1, 2, 3, 4}, {5, 6, 7, 8}};
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(expected[i][c], texture->GetRawImageData()[4 * i + c]) << "texel " << i << " channel " << c;
    DestroyAll(made);
}

TEST(SceneAssets, AMissingShaderFileIsNamed)
{
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("material M\n  shader Nowhere.shader\n", scene, error, &assets)) << error;
    DataFolderBuilder builder;
    std::vector<Object*> made;
    EXPECT_FALSE(AddSceneAssetsToFile(assets.Part<SceneBasicAssetsDescription>(), "/nonexistent-folder", builder.AddFile("level0"), made, error));
    EXPECT_EQ("the shader /nonexistent-folder/Nowhere.shader of the material \"M\" cannot be read", error);
    DestroyAll(made);
}

// "shader standard <name>" gives the standard shader's text, one shader for every material naming it.
TEST(SceneAssets, MaterialsNamingAStandardShaderShareItsText)
{
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("material A\n  shader standard Bumped Specular\nmaterial B\n  shader standard Bumped Specular\n"
                                      "material C\n  shader standard Transparent/Cutout/Diffuse\n",
                                      scene, error, &assets))
        << error;
    DataFolderBuilder builder;
    std::vector<Object*> made;
    ASSERT_TRUE(AddSceneAssetsToFile(assets.Part<SceneBasicAssetsDescription>(), "/nonexistent-folder", builder.AddFile("level0"), made, error))
        << error;
    std::vector<Shader*> shaders;
    for (Object* object : made)
        if (Shader* shader = dynamic_cast<Shader*>(object))
            shaders.push_back(shader);
    ASSERT_EQ(2u, shaders.size());
    EXPECT_EQ(std::string(StandardShaderText("Bumped Specular")), shaders[0]->GetScript().c_str());
    EXPECT_EQ("Transparent/Cutout/Diffuse", DeclaredShaderName(shaders[1]->GetScript().c_str()));
    DestroyAll(made);
}

// A text asset holds its file's bytes as they are, the zero byte and what follows it included: checked
// against the object's bytes laid out by hand (name, text, path, each a length and 4-aligned bytes) and
// read back through the persistent manager.
TEST(SceneAssets, TextAssetsKeepTheirFilesBytes)
{
    Folder folder;
    const std::string text("line\0after", 10);
    folder.Write("notes.bin", text);
    {
        std::vector<SceneObjectDescription> scene;
        SceneAssetsDescription assets;
        std::string error;
        ASSERT_TRUE(ParseSceneDescription("textasset Notes\n  file notes.bin\n", scene, error, &assets)) << error;
        DataFolderBuilder builder;
        std::vector<Object*> made;
        ASSERT_TRUE(AddSceneAssetsToFile(assets.Part<SceneBasicAssetsDescription>(), folder.path.string(), builder.AddFile("level0"), made, error)) << error;
        ASSERT_EQ(1u, made.size());
        ASSERT_TRUE(builder.Write((folder.path / "Data").string(), SerializedFileWriteOptions(), &error)) << error;
        DestroyAll(made);
    }
    const unsigned char expected[] = {5, 0, 0, 0, 'N', 'o', 't', 'e', 's', 0, 0, 0,
                                      10, 0, 0, 0, 'l', 'i', 'n', 'e', 0, 'a', 'f', 't', 'e', 'r', 0, 0,
                                      9, 0, 0, 0, 'n', 'o', 't', 'e', 's', '.', 'b', 'i', 'n', 0, 0, 0};
    std::ifstream written(folder.path / "Data" / "level0", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, bytes.find(std::string(reinterpret_cast<const char*>(expected), sizeof(expected))));

    ReadBackLevel level((folder.path / "Data").string());
    PersistentManager* manager = &level.Manager();
    {
        auto* notes = dynamic_instanceID_cast<TextAsset*>(manager->GetInstanceIDFromPathAndFileID("level0", 1));
        ASSERT_NE(nullptr, notes);
        EXPECT_STREQ("Notes", notes->GetName());
        EXPECT_EQ(text, std::string(notes->GetScript().data(), notes->GetScript().size()));
        EXPECT_EQ("notes.bin", std::string(notes->GetPathName().c_str()));
        DestroySingleObject(notes);
    }
}

TEST(SceneAssets, AMissingTextFileIsNamed)
{
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("textasset T\n  file nowhere.txt\n", scene, error, &assets)) << error;
    DataFolderBuilder builder;
    std::vector<Object*> made;
    EXPECT_FALSE(AddSceneAssetsToFile(assets.Part<SceneBasicAssetsDescription>(), "/nonexistent-folder", builder.AddFile("level0"), made, error));
    EXPECT_EQ("the file /nonexistent-folder/nowhere.txt of the text asset \"T\" cannot be read", error);
    DestroyAll(made);
}

// A file named by an absolute path is read where it is, not below the description's folder.
TEST(SceneAssets, AnAbsoluteFileNameIsReadAsItStands)
{
    Folder folder;
    folder.Write("notes.txt", "from where it is");
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("textasset T\n  file " + (folder.path / "notes.txt").string() + "\n", scene, error, &assets)) << error;
    DataFolderBuilder builder;
    std::vector<Object*> made;
    ASSERT_TRUE(AddSceneAssetsToFile(assets.Part<SceneBasicAssetsDescription>(), "/nonexistent-folder", builder.AddFile("level0"), made, error)) << error;
    ASSERT_EQ(1u, made.size());
    auto* notes = dynamic_cast<TextAsset*>(made[0]);
    ASSERT_NE(nullptr, notes);
    EXPECT_EQ("from where it is", std::string(notes->GetScript().data(), notes->GetScript().size()));
    DestroyAll(made);
}

// The registry knows a level's shaders by the names their texts declare, read as the player's parser
// reads them.
TEST(SceneAssets, DeclaredShaderNamesAreReadPastCommentsAndMarks)
{
    const struct
    {
        const char* text;
        const char* name;
    } kCases[] = {
        {"Shader \"Diffuse\" {}", "Diffuse"},
        {"\xEF\xBB\xBF// a lit shader\r\n/* two\nlines */\tshader \"Nature/Tree Soft\" {}", "Nature/Tree Soft"},
        {"SHADER/**/\"\" {}", ""},
        {"Shaders \"Diffuse\" {}", ""},
        {"SubShader { }", ""},
        {"Shader Diffuse {}", ""},
        {"Shader \"Unclosed {}", ""},
        {"/* never closed Shader \"Diffuse\"", ""},
        {"", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.name, DeclaredShaderName(c.text)) << c.text;
}

// Textures of image files, a cube map of six and a 3D texture of slices, written and read back as the
// player reads them: formats, mip chains, settings and the files' pixels where they are kept plain.
TEST(SceneAssets, ImageTexturesCubeMapsAndVolumesReadBackWithTheirPixels)
{
    PythonScriptRun images;
    ASSERT_TRUE(images.Run(NERIN_IMAGE_FIXTURES, images.Argument("")));
    const std::string folder = images.Folder();
    // The 5 x 3 fixture's pixel (2, 1), y from the top, is (107, 93, 73, 210).
    const std::string description = "texture Plain\n"
                                    "  file rgba.png\n"
                                    "  format rgba32\n"
                                    "  mipmaps off\n"
                                    "  wrap clamp\n"
                                    "texture Packed\n"
                                    "  file " + folder + "/rgb.bmp\n"
                                    "  filter trilinear\n"
                                    "  aniso 3\n"
                                    "cubemap Sky\n"
                                    "  face +x gray8.png\n  face -x gray8.png\n  face +y gray8.png\n"
                                    "  face -y gray8.png\n  face +z gray8.png\n  face -z gray8.png\n"
                                    "  format rgb24\n"
                                    "texture Bumps\n"
                                    "  file rgba.tga\n"
                                    "  normalmap\n"
                                    "  mipbias -0.5\n"
                                    "texture3d Stack\n"
                                    "  size 1 1 4\n"
                                    "  file stack.png\n"
                                    "  mipmaps off\n"
                                    "texture3d Fog\n"
                                    "  size 4 4 2\n"
                                    "  color 10 20 30 40\n"
                                    "  slice 1 gray8.png\n"
                                    "  mipmaps off\n";
    std::vector<WrittenObject> written;
    WrittenLevelDesc desc;
    desc.text = description;
    desc.dataFolder = folder + "/Data";
    desc.descriptionFolder = folder;
    desc.written = &written;
    std::string error;
    // The heightmap fixture is 4 x 3: no cube face; a square one for the faces and the slice, with the gamma
    // chunk ImageMagick writes (the texels are the file's all the same).
    ASSERT_EQ(0, std::system(("convert -size 4x4 xc:'rgb(50,100,150)' -depth 8 PNG24:" + ShellQuote(folder + "/gray8.png") + " 2>/dev/null").c_str()));
    // Four slices of 2 x 2 stacked, slice 0 at the bottom: its red is 10, slice 3's 250.
    ASSERT_EQ(0, std::system(("convert -size 2x2 xc:'rgb(250,0,0)' xc:'rgb(170,0,0)' xc:'rgb(90,0,0)' xc:'rgb(10,0,0)' -append PNG24:" +
                              ShellQuote(folder + "/stack.png") + " 2>/dev/null").c_str()));
    ASSERT_TRUE(WriteLevel(desc, error)) << error;

    ReadBackLevel level(desc.dataFolder, written);
    Texture2D* bumps = level.Find<Texture2D>("Bumps");
    ASSERT_NE(nullptr, bumps);
    EXPECT_EQ(kTexFormatDXT5, bumps->GetTextureFormat());
    EXPECT_EQ(kTexUsageNormalmapDXT5nm, bumps->GetUsageMode());
    EXPECT_EQ(-0.5F, bumps->GetSettings().m_MipBias);
    Texture3D* stack = level.Find<Texture3D>("Stack");
    ASSERT_NE(nullptr, stack);
    EXPECT_EQ(2, stack->GetDataWidth());
    EXPECT_EQ(4, stack->GetDepth());
    EXPECT_EQ(10, stack->GetImageData()[0]);
    EXPECT_EQ(250, stack->GetImageData()[3 * 4 * 4]);
    Texture2D* plain = level.Find<Texture2D>("Plain");
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(kTexFormatRGBA32, plain->GetTextureFormat());
    EXPECT_EQ(1, plain->CountDataMipmaps());
    EXPECT_EQ(1, plain->GetSettings().m_WrapMode);
    ASSERT_EQ(5, plain->GetDataWidth());
    const uint8_t* pixel = plain->GetRawImageData() + (1 * 5 + 2) * 4;
    EXPECT_EQ(107, pixel[0]);
    EXPECT_EQ(93, pixel[1]);
    EXPECT_EQ(73, pixel[2]);
    EXPECT_EQ(210, pixel[3]);
    Texture2D* packed = level.Find<Texture2D>("Packed");
    ASSERT_NE(nullptr, packed);
    EXPECT_EQ(kTexFormatDXT1, packed->GetTextureFormat());
    EXPECT_EQ(3, packed->CountDataMipmaps());
    EXPECT_EQ(2, packed->GetSettings().m_FilterMode);
    EXPECT_EQ(3, packed->GetSettings().m_Aniso);
    Cubemap* sky = level.Find<Cubemap>("Sky");
    ASSERT_NE(nullptr, sky);
    EXPECT_EQ(kTexFormatRGB24, sky->GetTextureFormat());
    EXPECT_EQ(3, sky->CountDataMipmaps());
    // Face 5's first texel, past five faces of 16 + 4 + 1 texels.
    const uint8_t* face = sky->GetRawImageData() + 5 * 21 * 3;
    EXPECT_EQ(50, face[0]);
    EXPECT_EQ(150, face[2]);
    Texture3D* fog = level.Find<Texture3D>("Fog");
    ASSERT_NE(nullptr, fog);
    EXPECT_EQ(2, fog->GetDepth());
    EXPECT_EQ(10, fog->GetImageData()[0]);
    EXPECT_EQ(40, fog->GetImageData()[3]);
    EXPECT_EQ(100, fog->GetImageData()[16 * 4 + 1]);
}

TEST(SceneAssets, AnImageThatCannotBeReadIsNamedWithTheReason)
{
    Folder folder;
    folder.Write("broken.png", "\x89PNG\r\n\x1a\n and nothing more");
    const struct
    {
        const char* text;
        std::string error;
    } cases[] = {
        {"texture T\n  file broken.png\n", "the texture \"T\": " + (folder.path / "broken.png").string() + ": the PNG image is damaged or truncated"},
        {"texture T\n  file missing.png\n", "the texture \"T\": " + (folder.path / "missing.png").string() + " cannot be read"},
        {"cubemap C\n  face +x broken.png\n  face -x broken.png\n  face +y broken.png\n  face -y broken.png\n  face +z broken.png\n  face -z broken.png\n",
         "the cubemap \"C\": " + (folder.path / "broken.png").string() + ": the PNG image is damaged or truncated"},
    };
    for (const auto& c : cases)
    {
        WrittenLevelDesc desc;
        desc.text = c.text;
        desc.dataFolder = (folder.path / "Data").string();
        desc.descriptionFolder = folder.path.string();
        std::string error;
        EXPECT_FALSE(WriteLevel(desc, error)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << error;
    }
}
