// The stored form of materials against bytes a python script writes from the layout alone, in both
// byte orders: reading (streamed and type-checked), writing, a name stored twice, the stored layout,
// reference remapping and damaged data.

#include "Tests/Runtime/Shaders/Materials/MaterialTestEnvironment.h"

#include <map>

#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

using Tintcraft::FastPropertyName;
using Nerin::Material;

namespace
{
const char* const kCrateShader = "Shader \"Crate\" { Properties { _Color (\"Main\", Color) = (1,1,1,1) _Shininess (\"S\", Float) = 0.5 "
                                 "_MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }";

class MaterialSerializeTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        shader = MakeShader(kCrateShader);
        texture = MakeTexture(1, 1, {1, 2, 3, 4});
    }

    // The saved values of the script's material, set from code.
    Material* MakeCrate()
    {
        Material* material = ProduceMaterial();
        material->Reset();
        material->SetName("Crate");
        material->SetShader(shader);
        NerinPropertySheet& saved = material->GetSavedProperties();
        saved.Clear();
        NerinPropertySheet::NerinTexEnv main;
        main.m_Texture = texture;
        main.m_Scale = Vector2f(2.0f, 3.0f);
        main.m_Offset = Vector2f(0.5f, 0.25f);
        saved.m_TexEnvs[FastPropertyName("_MainTex")] = main;
        saved.m_TexEnvs[FastPropertyName("_BumpMap")] = NerinPropertySheet::NerinTexEnv();
        saved.m_Floats[FastPropertyName("_Shininess")] = 0.75f;
        saved.m_Floats[FastPropertyName("_Cutoff")] = 0.5f;
        saved.m_Colors[FastPropertyName("_Color")] = ColorRGBAf(1, 0, 0, 1);
        saved.m_Colors[FastPropertyName("_Unused")] = ColorRGBAf(0.125f, 0.25f, 0.375f, 0.5f);
        material->SetShaderKeywords({"SPECULAR_ON", "_DETAIL"});
        return material;
    }

    // The script's bytes, its maps in the order this process sorts the names.
    std::vector<uint8_t> ScriptBytes(bool bigEndian, bool duplicate = false)
    {
        NerinPropertySheet::TexEnvMap textures = {{FastPropertyName("_MainTex"), {}}, {FastPropertyName("_BumpMap"), {}}};
        std::map<FastPropertyName, int> floats = {{FastPropertyName("_Shininess"), 0}, {FastPropertyName("_Cutoff"), 0}};
        std::map<FastPropertyName, int> colors = {{FastPropertyName("_Color"), 0}, {FastPropertyName("_Unused"), 0}};
        const std::string args = std::string("material_bytes.py ") + (bigEndian ? "be " : "le ") + std::to_string(shader->GetInstanceID()) + " " +
                                 std::to_string(texture->GetInstanceID()) + " " + NamesInOrder(textures) + " " + NamesInOrder(floats) + " " +
                                 NamesInOrder(colors) + (duplicate ? " dup" : "");
        const std::string out = RunMaterialScript(args);
        return std::vector<uint8_t>(out.begin(), out.end());
    }

    static bool Read(Material& material, const std::vector<uint8_t>& bytes, bool swap)
    {
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        if (swap)
        {
            StreamedBinaryRead<true> reader;
            CachedReader& cache = reader.Init(kFlagSwapBytes);
            cache.InitRead(cacher, 0, bytes.size());
            material.VirtualRedirectTransfer(reader);
            return cache.End() == bytes.size() && !cache.IsOutOfBounds();
        }
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, bytes.size());
        material.VirtualRedirectTransfer(reader);
        return cache.End() == bytes.size() && !cache.IsOutOfBounds();
    }

    static bool SafeRead(Material& material, const TypeTree& layout, const std::vector<uint8_t>& bytes, bool swap)
    {
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        SafeBinaryRead reader;
        CachedReader& cache = reader.Init(layout, 0, bytes.size(), swap ? kFlagSwapBytes : kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, bytes.size());
        material.VirtualRedirectTransfer(reader);
        cache.End();
        return !cache.IsOutOfBounds();
    }

    void ExpectCrate(Material& material)
    {
        EXPECT_STREQ("Crate", material.GetName());
        EXPECT_EQ(shader->GetInstanceID(), material.GetShaderPPtr().GetInstanceID());
        ASSERT_EQ(2u, material.GetShaderKeywords().size());
        EXPECT_EQ("SPECULAR_ON", std::string(material.GetShaderKeywords()[0].c_str()));
        EXPECT_EQ("_DETAIL", std::string(material.GetShaderKeywords()[1].c_str()));
        ShaderKeywordSet expected;
        expected.Enable(keywords::Create("SPECULAR_ON"));
        expected.Enable(keywords::Create("_DETAIL"));
        EXPECT_EQ(expected, material.GetShaderKeywordSet());

        const NerinPropertySheet& saved = material.GetSavedProperties();
        ASSERT_EQ(2u, saved.m_TexEnvs.size());
        const NerinPropertySheet::NerinTexEnv& main = saved.m_TexEnvs.at(FastPropertyName("_MainTex"));
        EXPECT_EQ(texture->GetInstanceID(), main.m_Texture.GetInstanceID());
        EXPECT_EQ(Vector2f(2.0f, 3.0f), main.m_Scale);
        EXPECT_EQ(Vector2f(0.5f, 0.25f), main.m_Offset);
        EXPECT_EQ(0, saved.m_TexEnvs.at(FastPropertyName("_BumpMap")).m_Texture.GetInstanceID());
        EXPECT_EQ((NerinPropertySheet::FloatMap{{FastPropertyName("_Shininess"), 0.75f}, {FastPropertyName("_Cutoff"), 0.5f}}), saved.m_Floats);
        ASSERT_EQ(2u, saved.m_Colors.size());
        const ColorRGBAf unused = saved.m_Colors.at(FastPropertyName("_Unused"));
        EXPECT_EQ(0.375f, unused.b);
        EXPECT_EQ(0.5f, unused.a);
        // The awoken material draws with the saved values its shader declares.
        EXPECT_EQ(0.75f, material.GetFloat(FastPropertyName("_Shininess")));
        EXPECT_EQ(texture, material.GetTexture(FastPropertyName("_MainTex")));
        EXPECT_FALSE(material.HasProperty(FastPropertyName("_Unused")));
    }

    Shader* shader = nullptr;
    Texture2D* texture = nullptr;
};

// One line per layout node: indentation, type, name, the version when not 1 and the display flag.
void RenderLayout(const TypeTree& node, int depth, std::string& out)
{
    out += std::string(size_t(depth) * 2, ' ') + node.m_Type.c_str() + " " + node.m_Name.c_str();
    if (node.m_Version != 1)
        out += " v" + std::to_string(node.m_Version);
    if (node.m_MetaFlag & 0x200000)
        out += " 0x200000";
    out += "\n";
    for (const TypeTree& child : node.m_Children)
        RenderLayout(child, depth + 1, out);
}

class RecordingFunctor : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags) override
    {
        visited.push_back(oldInstanceID);
        return oldInstanceID == 0 ? 0 : oldInstanceID + offset;
    }
    std::vector<int> visited;
    int offset = 0;
};
}  // namespace

TEST_F(MaterialSerializeTest, ReadsTheScriptBytesInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::vector<uint8_t> bytes = ScriptBytes(bigEndian);
        ASSERT_FALSE(bytes.empty());
        Material* material = ProduceMaterial();
        ASSERT_TRUE(Read(*material, bytes, bigEndian));
        material->AwakeFromLoad(kDidLoadFromDisk);
        ExpectCrate(*material);

        // The type-checked reader finds the same fields by name.
        TypeTree layout;
        GenerateTypeTree(*material, layout, kNoTransferInstructionFlags);
        Material* checked = ProduceMaterial();
        ASSERT_TRUE(SafeRead(*checked, layout, bytes, bigEndian));
        checked->AwakeFromLoad(kDidLoadFromDisk);
        ExpectCrate(*checked);
    }
}

TEST_F(MaterialSerializeTest, WritesTheScriptBytesInBothByteOrders)
{
    Material* material = MakeCrate();
    SerializationByteArray written;
    WriteObjectToVector(*material, written);
    std::vector<uint8_t> bytes(written.begin(), written.end());
    EXPECT_EQ(ScriptBytes(false), bytes);

    // Big-endian files are the same values swapped field by field along the stored layout.
    TypeTree layout;
    GenerateTypeTree(*material, layout, kNoTransferInstructionFlags);
    ASSERT_TRUE(SwapObjectBytesByLayout(layout, bytes));
    EXPECT_EQ(ScriptBytes(true), bytes);
}

TEST_F(MaterialSerializeTest, ANameStoredTwiceKeepsTheFirstValue)
{
    Material* material = ProduceMaterial();
    ASSERT_TRUE(Read(*material, ScriptBytes(false, true), false));
    EXPECT_EQ(2u, material->GetSavedProperties().m_Floats.size());
    EXPECT_EQ(0.75f, material->GetSavedProperties().m_Floats.at(FastPropertyName("_Shininess")));
}

TEST_F(MaterialSerializeTest, StoredLayoutNamesEveryField)
{
    Material* material = MakeCrate();
    TypeTree layout;
    GenerateTypeTree(*material, layout, kNoTransferInstructionFlags);
    std::string text;
    RenderLayout(layout, 0, text);
    // A string field: the field node, its char array and the array's size and elements.
    auto str = [](int depth, const std::string& name) {
        const std::string pad(size_t(depth) * 2, ' ');
        return pad + "string " + name + "\n" + pad + "  Array Array\n" + pad + "    SInt32 size\n" + pad + "    char data\n";
    };
    const std::string expected = "Material Base v3\n" + str(1, "m_Name") +
                                 "  PPtr<Shader> m_Shader\n"
                                 "    SInt32 m_FileID\n"
                                 "    SInt32 m_PathID\n"
                                 "  vector m_ShaderKeywords\n"
                                 "    Array Array\n"
                                 "      SInt32 size\n" +
                                 str(3, "data") +
                                 "  NerinPropertySheet m_SavedProperties v2\n"
                                 "    map m_TexEnvs\n"
                                 "      Array Array\n"
                                 "        SInt32 size\n"
                                 "        pair data\n"
                                 "          FastPropertyName first\n" +
                                 str(6, "name") +
                                 "          NerinTexEnv second\n"
                                 "            PPtr<Texture> m_Texture\n"
                                 "              SInt32 m_FileID\n"
                                 "              SInt32 m_PathID\n"
                                 "            Vector2f m_Scale 0x200000\n"
                                 "              float x 0x200000\n"
                                 "              float y 0x200000\n"
                                 "            Vector2f m_Offset 0x200000\n"
                                 "              float x 0x200000\n"
                                 "              float y 0x200000\n"
                                 "    map m_Floats\n"
                                 "      Array Array\n"
                                 "        SInt32 size\n"
                                 "        pair data\n"
                                 "          FastPropertyName first\n" +
                                 str(6, "name") +
                                 "          float second\n"
                                 "    map m_Colors\n"
                                 "      Array Array\n"
                                 "        SInt32 size\n"
                                 "        pair data\n"
                                 "          FastPropertyName first\n" +
                                 str(6, "name") +
                                 "          ColorRGBA second\n"
                                 "            float r\n"
                                 "            float g\n"
                                 "            float b\n"
                                 "            float a\n";
    EXPECT_EQ(expected, text);
}

TEST_F(MaterialSerializeTest, RemapperVisitsTheShaderAndEverySavedTexture)
{
    Material* material = MakeCrate();
    RecordingFunctor look;
    RemapPPtrTransfer visit(kNoTransferInstructionFlags, false);
    visit.SetGenerateIDFunctor(&look);
    material->VirtualRedirectTransfer(visit);
    std::vector<int> visited = look.visited;
    std::sort(visited.begin(), visited.end());
    std::vector<int> expected = {0, shader->GetInstanceID(), texture->GetInstanceID()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, visited);

    RecordingFunctor move;
    move.offset = 1000;
    RemapPPtrTransfer write(kNoTransferInstructionFlags, true);
    write.SetGenerateIDFunctor(&move);
    material->VirtualRedirectTransfer(write);
    EXPECT_EQ(shader->GetInstanceID() + 1000, material->GetShaderPPtr().GetInstanceID());
    const NerinPropertySheet& saved = material->GetSavedProperties();
    EXPECT_EQ(texture->GetInstanceID() + 1000, saved.m_TexEnvs.at(FastPropertyName("_MainTex")).m_Texture.GetInstanceID());
    EXPECT_EQ(0, saved.m_TexEnvs.at(FastPropertyName("_BumpMap")).m_Texture.GetInstanceID());
    // Values are left alone.
    EXPECT_EQ(0.75f, saved.m_Floats.at(FastPropertyName("_Shininess")));
    EXPECT_EQ(2u, material->GetShaderKeywords().size());
}

TEST_F(MaterialSerializeTest, DamagedDataLoadsWithoutCrashing)
{
    const std::vector<uint8_t> bytes = ScriptBytes(false);
    // Every truncation reads what is there and reports running out.
    for (size_t length : {size_t(0), size_t(3), size_t(10), bytes.size() / 2, bytes.size() - 1})
    {
        LogCapture log(LogCapture::kConsoleLines);
        Material* material = ProduceMaterial();
        EXPECT_FALSE(Read(*material, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(length)), false)) << length;
        material->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_NE(nullptr, material->GetShader());
    }

    // References to objects of the wrong class count as none, each said once: the shader names a
    // texture, the texture a shader.
    Material* crossed = MakeCrate();
    crossed->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Texture = PPtr<Texture>(shader->GetInstanceID());
    SerializationByteArray written;
    WriteObjectToVector(*crossed, written);
    std::vector<uint8_t> swappedRefs(written.begin(), written.end());
    const int32_t textureID = texture->GetInstanceID();
    std::memcpy(&swappedRefs[12], &textureID, 4);  // m_Shader's file ID, after the padded name "Crate"
    Material* loaded = ProduceMaterial();
    LogCapture log;
    ASSERT_TRUE(Read(*loaded, swappedRefs, false));
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(textureID, loaded->GetShaderPPtr().GetInstanceID());
    EXPECT_EQ(Shader::GetDefault(), loaded->GetShader());
    EXPECT_EQ(nullptr, loaded->GetTexture(FastPropertyName("_MainTex")));
    loaded->SetPass(0, 0, true);
    loaded->GetShader();
    EXPECT_EQ(1, log.Count("A reference to a Shader names the object with instance ID " + std::to_string(textureID) +
                           ", which is a Texture2D; the reference is treated as missing."))
        << (log.Messages().empty() ? "" : log.Messages()[0]);
    EXPECT_EQ(1, log.Count("A reference to a Texture names the object with instance ID " + std::to_string(shader->GetInstanceID()) +
                           ", which is a Shader; the reference is treated as missing."))
        << (log.Messages().empty() ? "" : log.Messages()[0]);
}
