// Stored forms of packages, procedural materials and their output textures against bytes written by a
// Python script from the layouts alone, in both byte orders; older data through the safe reader; cut data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>

#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Tests/Runtime/Procedural/ProceduralTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"

namespace
{
std::string Ids(std::initializer_list<int> ids)
{
    std::string text;
    for (int id : ids)
        text += (text.empty() ? "" : " ") + std::to_string(id);
    return text;
}

struct MaterialFixture
{
    TextureScope objects;
    SubstanceArchive* package = objects.Make<SubstanceArchive>();
    ProceduralTexture* texture = objects.Make<ProceduralTexture>();
    Texture2D* image = objects.Make<Texture2D>();
    ProceduralMaterial* material = objects.Make<ProceduralMaterial>();
    std::string ids = Ids({package->GetInstanceID(), texture->GetInstanceID(), image->GetInstanceID()});
};
} // namespace

TEST(ProceduralStored, PackageBytesMatchTheScriptInBothByteOrders)
{
    TextureScope objects;
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "be" : "le");
        const std::vector<uint8_t> bytes = ProceduralBytes(big, "package", "good");
        SubstanceArchive* package = objects.Make<SubstanceArchive>();
        ASSERT_TRUE(ReadAllObjectBytes(*package, bytes, big));
        EXPECT_STREQ("Bricks", package->GetName());
        ASSERT_EQ(10u, package->GetBufferSize());
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(i, package->GetBufferData()[i]);
        if (!big)
        {
            EXPECT_EQ(bytes, WriteObjectBytes(*package));
        }
    }
}

TEST(ProceduralStored, TextureBytesMatchTheScriptInBothByteOrders)
{
    TextureScope objects;
    ProceduralMaterial* owner = objects.Make<ProceduralMaterial>();
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "be" : "le");
        const std::vector<uint8_t> bytes = ProceduralBytes(big, "texture", "good", Ids({owner->GetInstanceID()}));
        ProceduralTexture* texture = objects.Make<ProceduralTexture>();
        ASSERT_TRUE(ReadAllObjectBytes(*texture, bytes, big));
        EXPECT_STREQ("Diffuse", texture->GetName());
        EXPECT_EQ(owner->GetInstanceID(), texture->GetSubstanceMaterialPPtr().GetInstanceID());
        EXPECT_EQ(0x22u, texture->GetSubstanceTextureUID());
        EXPECT_EQ(0x11u, texture->GetSubstanceBaseTextureUID());
        EXPECT_EQ(1, texture->GetType());
        EXPECT_EQ(0, texture->GetAlphaSource());
        EXPECT_EQ(1, texture->GetFormat());
        EXPECT_EQ(1, texture->GetSettings().m_FilterMode);
        EXPECT_EQ(2, texture->GetSettings().m_Aniso);
        EXPECT_EQ(0.25F, texture->GetSettings().m_MipBias);
        EXPECT_EQ(1, texture->GetSettings().m_WrapMode);
        ASSERT_EQ(32u, texture->GetBakedData().size());
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(uint8_t((3 * i + 1) % 256), texture->GetBakedData()[i]) << i;
        EXPECT_EQ(4, texture->GetBakedParameters().width);
        EXPECT_EQ(2, texture->GetBakedParameters().height);
        EXPECT_EQ(1, texture->GetBakedParameters().mipLevels);
        EXPECT_EQ(4, texture->GetBakedParameters().textureFormat);
        EXPECT_EQ(kTexColorSpaceSRGB, texture->GetStoredColorSpace());
        EXPECT_TRUE(texture->IsBaked());
        if (!big)
        {
            EXPECT_EQ(bytes, WriteObjectBytes(*texture));
        }

        // A format other than compressed or raw reads as compressed.
        ProceduralTexture* odd = objects.Make<ProceduralTexture>();
        ASSERT_TRUE(ReadAllObjectBytes(*odd, ProceduralBytes(big, "texture", "badformat", "0"), big));
        EXPECT_EQ(0, odd->GetFormat());
        ProceduralTexture* empty = objects.Make<ProceduralTexture>();
        ASSERT_TRUE(ReadAllObjectBytes(*empty, ProceduralBytes(big, "texture", "nobake", "0"), big));
        EXPECT_FALSE(empty->IsBaked());
        EXPECT_EQ(48, empty->GetBakedParameters().textureFormat);
    }
}

TEST(ProceduralStored, MaterialBytesMatchTheScriptInBothByteOrders)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "be" : "le");
        MaterialFixture f;
        const std::vector<uint8_t> bytes = ProceduralBytes(big, "material", "good", f.ids);
        ProceduralMaterial& m = *f.material;
        ASSERT_TRUE(ReadAllObjectBytes(m, bytes, big));
        EXPECT_STREQ("Wall", m.GetName());
        EXPECT_EQ(10, m.GetWidth());
        EXPECT_EQ(8, m.GetHeight());
        ASSERT_EQ(1u, m.GetTexturePPtrs().size());
        EXPECT_EQ(f.texture->GetInstanceID(), m.GetTexturePPtrs()[0].GetInstanceID());
        EXPECT_EQ(0x4u | 0x1000u, m.GetSubstanceFlags());
        EXPECT_EQ(2, m.GetLoadingBehavior());
        EXPECT_EQ(f.package->GetInstanceID(), m.GetSubstancePackagePPtr().GetInstanceID());
        EXPECT_EQ("WallProto", m.GetPrototypeName());
        EXPECT_EQ(42, m.GetAnimationUpdateRate());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(0x10 + i, m.GetHash().bytes[i]);

        const std::vector<SubstanceInput>& inputs = m.GetSubstanceInputs();
        ASSERT_EQ(8u, inputs.size());
        const SubstanceInput& seed = inputs[1];
        EXPECT_EQ("$randomseed", seed.name);
        EXPECT_EQ("Seed", seed.label);
        EXPECT_EQ(4, seed.internalType);
        EXPECT_EQ(1u, seed.internalIndex);
        EXPECT_EQ(102u, seed.internalIdentifier);
        EXPECT_EQ(100.0F, seed.maximum);
        EXPECT_EQ((std::set<uint32_t>{2, 7}), seed.alteredTexturesUID);
        const SubstanceInput& rough = inputs[2];
        EXPECT_EQ("Surface", rough.group);
        EXPECT_EQ(0.01F, rough.step);
        // Reading drops the script's cache mark and marks every input for the first generation.
        EXPECT_EQ(0x10u | 0x8u, rough.flags);
        EXPECT_EQ(-FLT_MAX, inputs[0].minimum);
        EXPECT_EQ(FLT_MAX, inputs[0].maximum);
        const SubstanceInput& tint = inputs[3];
        EXPECT_EQ(4, tint.type);
        EXPECT_EQ(0.75F, tint.value.scalar[2]);
        const SubstanceInput& pattern = inputs[5];
        ASSERT_EQ(2u, pattern.enumValues.size());
        EXPECT_EQ(3, pattern.enumValues[1].value);
        EXPECT_EQ("Tiles", pattern.enumValues[1].text);
        EXPECT_EQ((std::vector<std::string>{"Bricks", "Tiles"}), pattern.GetEnumOptions());
        EXPECT_EQ(f.image->GetInstanceID(), inputs[6].value.texture.GetInstanceID());
        EXPECT_EQ("Say \"<hi>\" & go", inputs[7].name);
        for (const SubstanceInput& input : inputs)
            EXPECT_TRUE(input.IsFlagSet(SubstanceInput::InputFlag_Dirty)) << input.name;
        if (!big)
        {
            EXPECT_EQ(ProceduralBytes(false, "material", "afterread", f.ids), WriteObjectBytes(m));
        }
    }
}

TEST(ProceduralStored, TheTypeTreeNamesTheReferencesOfTexturesPackageAndInputValues)
{
    MaterialFixture f;
    ASSERT_TRUE(ReadAllObjectBytes(*f.material, ProceduralBytes(false, "material", "good", f.ids), false));
    std::vector<std::string> types;
    TypeTree tree;
    GenerateTypeTree(*f.material, tree, kNoTransferInstructionFlags);
    std::function<void(const TypeTree&)> walk = [&](const TypeTree& node) {
        if (std::string(node.m_Type.c_str()).rfind("PPtr<", 0) == 0)
            types.push_back(std::string(node.m_Name.c_str()) + ":" + node.m_Type.c_str());
        for (const TypeTree& child : node.m_Children)
            walk(child);
    };
    walk(tree);
    // The material's shader and saved textures, each output, the package and each input's texture.
    EXPECT_EQ((std::vector<std::string>{"m_Shader:PPtr<Shader>", "m_Texture:PPtr<Texture>", "data:PPtr<ProceduralTexture>",
                                        "m_SubstancePackage:PPtr<SubstanceArchive>", "texture:PPtr<Texture2D>"}),
              types);
    EXPECT_EQ(3, tree.m_Version);
}

TEST(ProceduralStored, OlderMaterialDataConvertsThroughTheSafeReader)
{
    // No loading behaviour stored: the flags' legacy bit becomes behaviour 1 and is cleared.
    {
        MaterialFixture f;
        TypeTree tree;
        GenerateTypeTree(*f.material, tree, kNoTransferInstructionFlags);
        auto& children = tree.m_Children;
        const size_t before = children.size();
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [](const TypeTree& c) { return std::string(c.m_Name.c_str()) == "m_LoadingBehavior"; }),
                       children.end());
        ASSERT_EQ(before - 1, children.size());
        ASSERT_TRUE(SafeReadObjectBytes(*f.material, tree, ProceduralBytes(false, "material", "legacy", f.ids)));
        EXPECT_EQ(1, f.material->GetLoadingBehavior());
        EXPECT_EQ(0x4u, f.material->GetSubstanceFlags());
        EXPECT_EQ(8u, f.material->GetSubstanceInputs().size());
        EXPECT_EQ("WallProto", f.material->GetPrototypeName());
    }
    // Version 2 stored one size for both sides.
    {
        MaterialFixture f;
        TypeTree tree;
        GenerateTypeTree(*f.material, tree, kNoTransferInstructionFlags);
        tree.m_Version = 2;
        auto& children = tree.m_Children;
        bool renamed = false;
        for (auto it = children.begin(); it != children.end();)
        {
            const std::string name = it->m_Name.c_str();
            if (name == "m_Width")
            {
                it->m_Name = "m_MaximumSize";
                renamed = true;
            }
            if (name == "m_Height")
                it = children.erase(it);
            else
                ++it;
        }
        ASSERT_TRUE(renamed);
        ASSERT_TRUE(SafeReadObjectBytes(*f.material, tree, ProceduralBytes(false, "material", "v2", f.ids)));
        EXPECT_EQ(10, f.material->GetWidth());
        EXPECT_EQ(10, f.material->GetHeight());
        EXPECT_EQ(2, f.material->GetLoadingBehavior());
        EXPECT_EQ(8u, f.material->GetSubstanceInputs().size());
    }
}

TEST(ProceduralStored, AnEmptyPrototypeNameBecomesTheMaterialsName)
{
    TextureScope objects;
    ProceduralMaterial* material = objects.Make<ProceduralMaterial>();
    material->SetName("Stone");
    const std::vector<uint8_t> bytes = WriteObjectBytes(*material);
    EXPECT_EQ("Stone", material->GetPrototypeName());
    ProceduralMaterial* read = objects.Make<ProceduralMaterial>();
    ASSERT_TRUE(ReadAllObjectBytes(*read, bytes, false));
    EXPECT_EQ("Stone", read->GetPrototypeName());
}

TEST(ProceduralStored, CutDataFailsCleanly)
{
    MaterialFixture f;
    const std::vector<uint8_t> material = ProceduralBytes(false, "material", "good", f.ids);
    const std::vector<uint8_t> texture = ProceduralBytes(false, "texture", "good", "0");
    for (size_t cut = 0; cut < material.size(); cut += 7)
    {
        ProceduralMaterial* m = f.objects.Make<ProceduralMaterial>();
        EXPECT_FALSE(ReadAllObjectBytes(*m, std::vector<uint8_t>(material.begin(), material.begin() + cut), false)) << cut;
    }
    for (size_t cut = 0; cut < texture.size(); cut += 5)
    {
        ProceduralTexture* t = f.objects.Make<ProceduralTexture>();
        EXPECT_FALSE(ReadAllObjectBytes(*t, std::vector<uint8_t>(texture.begin(), texture.begin() + cut), false)) << cut;
    }
}
