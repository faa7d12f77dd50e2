// Procedural package descriptions compiled by the data-folder writer: the package bytes against those the
// kit's python reference packs for the same graphs, the description's mistakes, the outputs each input
// alters, and a procedural material mirroring its package's inputs and outputs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralMaterialsModule.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tools/SerializedFileWriter/Procedural/ProceduralDescription.h"
#include "Tools/SerializedFileWriter/Assets/SceneAssets.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
class ProceduralClassesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule, &kScriptingModule, &kProceduralMaterialsModule};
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
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ProceduralClassesEnvironment);

const char kGround[] = "# noise shaped by levels, and its normal\n"
                       "size 7 7\n"
                       "input bumpiness float uid 3 value 6 range 0 16\n"
                       "node base noise 21 4 5\n"
                       "node shaped levels base 0.25 0.75 1 0 1\n"
                       "node bumps normal shaped @bumpiness\n"
                       "output height uid 10 shaped type diffuse\n"
                       "output normal uid 11 bumps type normal\n";
const char kBlends[] = "size 5 5\n"
                       "input tint float4 uid 7 value 0.9 0.3 0.1 1.0\n"
                       "node n noise 3 2 4\n"
                       "node r radial 0.5 0.5 0.5\n"
                       "node l linear 0 0 1 1\n"
                       "node t uniform @tint.0 @tint.1 @tint.2 @tint.3\n"
                       "node added add n r\n"
                       "node tinted multiply l t\n"
                       "node mixed lerp added tinted r\n"
                       "output added uid 10 added type diffuse\n"
                       "output tinted uid 11 tinted type diffuse\n"
                       "output mixed uid 12 mixed type diffuse\n";
const char kSeeded[] = "input $outputsize int2 uid 1 value 5 6\n"
                       "input $randomseed int uid 2 value 1234\n"
                       "input frequency float uid 3 value 3\n"
                       "size @$outputsize\n"
                       "seed @$randomseed\n"
                       "node n noise -2 @frequency 6\n"
                       "output noise uid 10 n type diffuse\n";

pkit::Package Parse(const std::string& text)
{
    ProceduralPackageDescription parsed;
    std::string error;
    EXPECT_TRUE(ParseProceduralPackage(text, parsed, error)) << error;
    return parsed.package;
}

struct TempFolder
{
    std::string path;
    TempFolder()
    {
        char pattern[] = "/tmp/nerin-procedural-writer-XXXXXX";
        path = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void Write(const std::string& name, const std::string& text) const { std::ofstream(path + "/" + name, std::ios::binary) << text; }
};

void DestroyAll(std::vector<Object*>& made)
{
    for (Object* object : made)
        DestroySingleObject(object);
    made.clear();
}

// Bytes of a 64 x 32 chain of seven levels: 64x32, 32x16, 16x8, 8x4, 4x2, 2x1, 1x1; DXT5 in 16-byte
// blocks of 4 x 4 texels, partial blocks whole.
const size_t kRawChain64x32 = 4 * (2048 + 512 + 128 + 32 + 8 + 2 + 1);
const size_t kDXT5Chain64x32 = 16 * (128 + 32 + 8 + 2 + 1 + 1 + 1);

std::vector<ProceduralTexture*> TexturesOf(const std::vector<Object*>& made)
{
    std::vector<ProceduralTexture*> textures;
    for (Object* object : made)
        if (ProceduralTexture* texture = dynamic_cast<ProceduralTexture*>(object))
            textures.push_back(texture);
    return textures;
}

// The RGBA colours of a DXT5 level's texels, decoded as the format is defined: the alpha of two 8-bit
// endpoints and 3-bit indices, the colour of two 5:6:5 endpoints and 2-bit indices.
std::vector<uint8_t> DecodeDXT5(const uint8_t* blocks, int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int by = 0; by < (height + 3) / 4; ++by)
        for (int bx = 0; bx < (width + 3) / 4; ++bx)
        {
            const uint8_t* block = blocks + (size_t(by) * ((width + 3) / 4) + bx) * 16;
            int alphas[8] = {block[0], block[1]};
            for (int i = 2; i < 8; ++i)
                alphas[i] = block[0] > block[1] ? ((8 - i) * block[0] + (i - 1) * block[1]) / 7
                                                : i < 6 ? ((6 - i) * block[0] + (i - 1) * block[1]) / 5 : (i == 6 ? 0 : 255);
            uint64_t alphaBits = 0;
            for (int i = 0; i < 6; ++i)
                alphaBits |= uint64_t(block[2 + i]) << (8 * i);
            int colours[4][3];
            for (int e = 0; e < 2; ++e)
            {
                const int c = block[8 + 2 * e] | (block[9 + 2 * e] << 8);
                colours[e][0] = ((c >> 11) & 31) * 255 / 31;
                colours[e][1] = ((c >> 5) & 63) * 255 / 63;
                colours[e][2] = (c & 31) * 255 / 31;
            }
            for (int k = 0; k < 3; ++k)
            {
                colours[2][k] = (2 * colours[0][k] + colours[1][k]) / 3;
                colours[3][k] = (colours[0][k] + 2 * colours[1][k]) / 3;
            }
            const uint32_t indices = uint32_t(block[12]) | uint32_t(block[13]) << 8 | uint32_t(block[14]) << 16 | uint32_t(block[15]) << 24;
            for (int t = 0; t < 16; ++t)
            {
                const int x = bx * 4 + t % 4, y = by * 4 + t / 4;
                if (x >= width || y >= height)
                    continue;
                uint8_t* texel = &rgba[(size_t(y) * width + x) * 4];
                for (int k = 0; k < 3; ++k)
                    texel[k] = uint8_t(colours[(indices >> (2 * t)) & 3][k]);
                texel[3] = uint8_t(alphas[(alphaBits >> (3 * t)) & 7]);
            }
        }
    return rgba;
}

template <class T> T* First(const std::vector<Object*>& made)
{
    for (Object* object : made)
        if (T* found = dynamic_cast<T*>(object))
            return found;
    return nullptr;
}
} // namespace

TEST(ProceduralDescription, DescriptionsCompileToTheBytesThePythonReferencePacks)
{
    const std::pair<const char*, const char*> cases[] = {{"ground", kGround}, {"blends", kBlends}, {"noise_seeded", kSeeded}};
    for (const auto& c : cases)
    {
        PythonScriptRun run;
        ASSERT_TRUE(run.Run(NERIN_PROCEDURAL_KIT_REFERENCE, std::string("case ") + c.first + " " + ShellQuote(run.Folder())));
        EXPECT_EQ(run.ReadBytes("package.bin"), pkit::WritePackage(Parse(c.second))) << c.first;
    }
}

TEST(ProceduralDescription, MistakesAreNamedWithTheirLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"output a uid 1 n\n", "line 1: \"n\" is not an earlier node"},
        {"size 13 2\n", "line 1: size needs two base-2 logarithms from 0 to 12, or @input"},
        {"size @s\n", "line 1: \"s\" is not an earlier input"},
        {"input s float2 uid 1\nsize @s\n", "line 2: a size input is an integer2 input"},
        {"input s float uid 1\nseed @s\n", "line 2: a seed input is an integer input"},
        {"input a vec uid 1\n", "line 1: input needs a name, a type"},
        {"input a float uid 0\n", "line 1: input needs a name, a type"},
        {"input a float uid 1\ninput b float uid 1\n", "line 2: the input name \"b\" or its uid is used twice"},
        {"input a float2 uid 1 value 1 2 3\n", "line 1: the input \"a\" has 2 finite component(s)"},
        {"input a float uid 1 range 2 1\n", "line 1: range needs a minimum and a maximum not below it"},
        {"input a image uid 1 format bgra\n", "line 1: an image input's format is rgba8, rgb8, l8, rgba16 or rgb16"},
        {"node n blur 1\n", "line 1: node needs a name and an op"},
        {"node n noise 1 2\n", "line 1: a noise node takes 0 source(s) and 3 param(s)"},
        {"node n noise 1 2 inf\n", "line 1: \"inf\" is neither a finite number nor @input"},
        {"input a float2 uid 1\nnode n uniform @a.2 0 0 1\n", "line 2: the input \"a\" has no component 2"},
        {"input a image uid 1\nnode n uniform @a 0 0 1\n", "line 2: the image input \"a\" cannot be a number"},
        {"input a float uid 1\nnode n image @a\n", "line 2: an image node takes an image input"},
        {"node n noise 1 2 3\nnode n noise 1 2 3\n", "line 2: the node name \"n\" is used twice"},
        {"node n noise 1 2 3\noutput o uid 1 n\noutput p uid 1 n\n", "line 3: the output name \"p\" or its uid is used twice"},
        {"node n noise 1 2 3\noutput o uid 1 n type albedo\n", "line 2: an output takes compressed and type"},
        {"blur\n", "line 1: unknown statement \"blur\""},
        {"node n noise 1 2 3\noutput o uid 1 n\n", "the package has no size line"},
        {"size 2 2\nnode n noise 1 2 3\n", "the package has no output"},
    };
    for (const auto& c : cases)
    {
        ProceduralPackageDescription parsed;
        std::string error;
        EXPECT_FALSE(ParseProceduralPackage(c.text, parsed, error)) << c.text;
        EXPECT_EQ(0u, error.find(c.error)) << c.text << " gave: " << error;
    }
}

TEST(ProceduralDescription, AnInputAltersTheOutputsItReachesAndTheSizeAndSeedAlterAll)
{
    const pkit::Package blends = Parse(kBlends);
    EXPECT_EQ((std::set<uint32_t>{11, 12}), GetOutputsAlteredByInput(blends, 0));
    const pkit::Package ground = Parse(std::string("input $outputsize int2 uid 1 value 7 7\n") + kGround + "size @$outputsize\n");
    EXPECT_EQ((std::set<uint32_t>{10, 11}), GetOutputsAlteredByInput(ground, 0));
    EXPECT_EQ((std::set<uint32_t>{11}), GetOutputsAlteredByInput(ground, 1));
    const pkit::Package seeded = Parse(kSeeded);
    EXPECT_EQ((std::set<uint32_t>{10}), GetOutputsAlteredByInput(seeded, 1));
}

TEST(ProceduralDescription, AMaterialMirrorsItsPackagesInputsAndOutputs)
{
    TempFolder folder;
    folder.Write("Ground.procedural", std::string("input $outputsize int2 uid 1 value 6 5\n") + kGround + "size @$outputsize\n" +
                                          "node flat uniform 0.5 0.5 1 1\noutput packed uid 12 flat compressed\n");
    folder.Write("Lit.shader", "Shader \"Sample/Lit\" { SubShader { Pass { } } }");
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("material Ground\n  shader Lit.shader\n  procedural Ground.procedural\n"
                                      "  output _MainTex height\n  output _BumpMap normal 2 2 0 0\n",
                                      scene, error, &assets))
        << error;
    DataFolderBuilder builder;
    std::vector<Object*> made;
    ASSERT_TRUE(AddSceneAssetsToFile(assets.Part<SceneBasicAssetsDescription>(), folder.path, builder.AddFile("level0"), made, error)) << error;
    ProceduralMaterial* material = First<ProceduralMaterial>(made);
    SubstanceArchive* package = First<SubstanceArchive>(made);
    ASSERT_NE(nullptr, material);
    ASSERT_NE(nullptr, package);
    EXPECT_EQ(ProceduralMaterial::kLoadingGenerate, material->GetLoadingBehavior());
    EXPECT_TRUE(material->IsFlagEnabled(ProceduralMaterial::Flag_Readable));
    EXPECT_EQ(6, material->GetWidth());
    EXPECT_EQ(5, material->GetHeight());
    pkit::Package read;
    ASSERT_TRUE(pkit::ReadPackage(package->GetBufferData(), package->GetBufferSize(), read));
    EXPECT_EQ(3u, read.outputs.size());

    const std::vector<SubstanceInput>& inputs = material->GetSubstanceInputs();
    ASSERT_EQ(2u, inputs.size());
    EXPECT_EQ("$outputsize", inputs[0].name);
    EXPECT_EQ(2, inputs[0].type);
    EXPECT_EQ(int(kPkitInputInteger2), inputs[0].internalType);
    EXPECT_EQ(1u, inputs[0].internalIdentifier);
    EXPECT_EQ(6.0F, inputs[0].value.scalar[0]);
    EXPECT_EQ(5.0F, inputs[0].value.scalar[1]);
    EXPECT_EQ((std::set<uint32_t>{10, 11, 12}), inputs[0].alteredTexturesUID);
    EXPECT_FALSE(inputs[0].IsFlagSet(SubstanceInput::InputFlag_Clamp));
    EXPECT_EQ("bumpiness", inputs[1].name);
    EXPECT_EQ(1u, inputs[1].internalIndex);
    EXPECT_EQ(6.0F, inputs[1].value.scalar[0]);
    EXPECT_TRUE(inputs[1].IsFlagSet(SubstanceInput::InputFlag_Clamp));
    EXPECT_EQ(16.0F, inputs[1].maximum);
    EXPECT_EQ((std::set<uint32_t>{11}), inputs[1].alteredTexturesUID);

    ASSERT_EQ(3u, material->GetTexturePPtrs().size());
    // The outputs are 64 x 32 with their seven mip levels baked in: raw RGBA32 (format 4) or DXT5 (12).
    const struct
    {
        const char* name;
        uint32_t uid;
        int format, type, bakedFormat;
        size_t bakedBytes;
    } outputs[] = {{"height", 10, 1, 1, 4, kRawChain64x32}, {"normal", 11, 1, 2, 4, kRawChain64x32}, {"packed", 12, 0, 0, 12, kDXT5Chain64x32}};
    const std::vector<ProceduralTexture*> textures = TexturesOf(made);
    ASSERT_EQ(3u, textures.size());
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(outputs[i].name, textures[i]->GetName());
        EXPECT_EQ(outputs[i].uid, textures[i]->GetSubstanceBaseTextureUID());
        EXPECT_EQ(outputs[i].uid, textures[i]->GetSubstanceTextureUID());
        EXPECT_EQ(outputs[i].format, textures[i]->GetFormat());
        EXPECT_EQ(outputs[i].type, textures[i]->GetType());
        const TextureParameters& baked = textures[i]->GetBakedParameters();
        EXPECT_EQ(64, baked.width);
        EXPECT_EQ(32, baked.height);
        EXPECT_EQ(7, baked.mipLevels);
        EXPECT_EQ(outputs[i].bakedFormat, baked.textureFormat);
        EXPECT_EQ(outputs[i].bakedBytes, textures[i]->GetBakedData().size()) << outputs[i].name;
        EXPECT_EQ(textures[i]->GetInstanceID(), material->GetTexturePPtrs()[i].GetInstanceID());
    }
    const NerinPropertySheet& saved = material->GetSavedProperties();
    EXPECT_EQ(textures[0]->GetInstanceID(), saved.m_TexEnvs.at(Tintcraft::FastPropertyName("_MainTex")).m_Texture.GetInstanceID());
    const NerinPropertySheet::NerinTexEnv& bump = saved.m_TexEnvs.at(Tintcraft::FastPropertyName("_BumpMap"));
    EXPECT_EQ(textures[1]->GetInstanceID(), bump.m_Texture.GetInstanceID());
    EXPECT_EQ(Vector2f(2, 2), bump.m_Scale);
    DestroyAll(made);
}

// The baked pixels are those the player's kit generates when the material loads, and those it keeps when
// its kit refuses the package: the raw outputs' whole chains as the python reference renders and
// reduces them, the compressed output's blocks decoding to its uniform colour.
TEST(ProceduralDescription, EachOutputIsBakedAsTheReferenceRendersIt)
{
    TempFolder folder;
    const std::string description = std::string("input $outputsize int2 uid 1 value 6 5\n") + kGround + "size @$outputsize\n" +
                                    "node flat uniform 0.5 0.25 1 0.75\noutput packed uid 12 flat compressed\n";
    folder.Write("Ground.procedural", description);
    folder.Write("Lit.shader", "Shader \"Sample/Lit\" { SubShader { Pass { } } }");
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription("material Ground\n  shader Lit.shader\n  procedural Ground.procedural\n  output _MainTex height\n",
                                      scene, error, &assets))
        << error;
    DataFolderBuilder builder;
    std::vector<Object*> made;
    ASSERT_TRUE(AddSceneAssetsToFile(assets.Part<SceneBasicAssetsDescription>(), folder.path, builder.AddFile("level0"), made, error)) << error;
    const std::vector<ProceduralTexture*> textures = TexturesOf(made);
    ASSERT_EQ(3u, textures.size());

    PythonScriptRun reference;
    ASSERT_TRUE(reference.Run(NERIN_PROCEDURAL_KIT_REFERENCE, "description " + ShellQuote(folder.path + "/Ground.procedural") + " " +
                                                                  ShellQuote(reference.Folder())));
    ASSERT_TRUE(reference.Run(NERIN_PROCEDURAL_KIT_REFERENCE, "mips " + ShellQuote(reference.Folder()) + " output0.rgba 64 32 output1.rgba 64 32"));
    for (int i = 0; i < 2; ++i)
    {
        const std::vector<uint8_t> expected = reference.ReadBytes("output" + std::to_string(i) + ".rgba.chain");
        ASSERT_EQ(kRawChain64x32, expected.size());
        const dynamic_array<uint8_t>& baked = textures[i]->GetBakedData();
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), baked.begin(), baked.end())) << textures[i]->GetName();
    }
    ASSERT_EQ(kDXT5Chain64x32, textures[2]->GetBakedData().size());
    const std::vector<uint8_t> packed = DecodeDXT5(textures[2]->GetBakedData().data(), 64, 32);
    const int uniform[4] = {128, 64, 255, 191};
    int furthest = 0;
    for (size_t t = 0; t < packed.size(); ++t)
        furthest = std::max(furthest, std::abs(int(packed[t]) - uniform[t % 4]));
    EXPECT_LE(furthest, 4);
    DestroyAll(made);
}

TEST(ProceduralDescription, APackageThatCannotBeReadOrLacksAnOutputIsNamed)
{
    TempFolder folder;
    folder.Write("Lit.shader", "Shader \"Sample/Lit\" { SubShader { Pass { } } }");
    folder.Write("Bad.procedural", "size 2 2\nnode n noise 1 2\n");
    folder.Write("Good.procedural", kGround);
    const struct
    {
        const char* package;
        const char* output;
        std::string error;
    } cases[] = {
        {"Missing.procedural", "height", "the procedural package " + folder.path + "/Missing.procedural of the material \"M\" cannot be read"},
        {"Bad.procedural", "height", folder.path + "/Bad.procedural: line 2: a noise node takes 0 source(s) and 3 param(s)"},
        {"Good.procedural", "albedo", "the package " + folder.path + "/Good.procedural of the material \"M\" has no output \"albedo\""},
    };
    for (const auto& c : cases)
    {
        std::vector<SceneObjectDescription> scene;
        SceneAssetsDescription assets;
        std::string error;
        ASSERT_TRUE(ParseSceneDescription(std::string("material M\n  shader Lit.shader\n  procedural ") + c.package + "\n  output _MainTex " +
                                              c.output + "\n",
                                          scene, error, &assets))
            << error;
        DataFolderBuilder builder;
        std::vector<Object*> made;
        EXPECT_FALSE(AddSceneAssetsToFile(assets.Part<SceneBasicAssetsDescription>(), folder.path, builder.AddFile("level0"), made, error));
        EXPECT_EQ(c.error, error);
        DestroyAll(made);
    }
    std::vector<SceneObjectDescription> scene;
    SceneAssetsDescription assets;
    std::string error;
    EXPECT_FALSE(ParseSceneDescription("material M\n  output _MainTex height\n", scene, error, &assets));
    EXPECT_EQ("line 2: output follows a procedural line naming a package description", error);
}
