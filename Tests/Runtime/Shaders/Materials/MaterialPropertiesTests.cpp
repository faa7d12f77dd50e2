// The built property sheet of materials: saved values over the shader's defaults, the setters and what
// survives a rebuild, the custom render queue, keywords, instantiation and creation from code, and the
// colour-space conversions against numpy.

#include "Tests/Runtime/Shaders/Materials/MaterialTestEnvironment.h"

#include <functional>
#include <sstream>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Tests/Support/Engine/LogCapture.h"

using Tintcraft::FastPropertyName;
using Nerin::Material;

namespace
{
const char* const kPropsShader = "Shader \"Props\" { Properties {\n"
                                 "  _Color (\"Color\", Color) = (1,1,1,1)\n"
                                 "  _Tint (\"Tint\", Color) = (0.5,0.5,0.5,1)\n"
                                 "  _Vec (\"Vec\", Vector) = (1,2,3,4)\n"
                                 "  _Shininess (\"Shininess\", Float) = 0.25\n"
                                 "  _Glow (\"Glow\", Float) = 2\n"
                                 "  _MainTex (\"Base\", 2D) = \"white\" {}\n"
                                 "} SubShader { Tags { \"QUEUE\" = \"Transparent\" } Pass { Color [_Color] SetTexture [_MainTex] { combine texture * primary } } } }";
const char* const kPlainShader = "Shader \"Plain\" { Properties { _Glow (\"Glow\", Float) = 5 } SubShader { Pass { } } }";

FastPropertyName N(const char* name)
{
    return FastPropertyName(name);
}

std::string Text(const Vector4f& v)
{
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
    return out.str();
}

void ExpectVector(const Vector4f& expected, const Vector4f& actual, const std::string& what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected.GetPtr()[i], actual.GetPtr()[i], 1e-6f) << what << ": expected " << Text(expected) << ", got " << Text(actual);
}

class MaterialPropertiesTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        shader = MakeShader(kPropsShader);
        texture = MakeTexture(2, 2, std::vector<uint8_t>(16, 255));
    }

    // A material as loading makes it: saved values read, then awoken.
    Material* LoadSaved()
    {
        Material* material = ProduceMaterial();
        material->Reset();
        material->SetShader(shader);
        NerinPropertySheet& saved = material->GetSavedProperties();
        saved.Clear();
        saved.m_Colors[N("_Color")] = ColorRGBAf(1, 0, 0, 1);
        saved.m_Colors[N("_Unused")] = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
        saved.m_Floats[N("_Shininess")] = 0.75f;
        saved.m_Floats[N("_Stray")] = 9.0f;
        NerinPropertySheet::NerinTexEnv main;
        main.m_Texture = texture;
        main.m_Scale = Vector2f(2, 2);
        main.m_Offset = Vector2f(0.5f, 0);
        saved.m_TexEnvs[N("_MainTex")] = main;
        material->AwakeFromLoad(kDidLoadFromDisk);
        return material;
    }

    static Vector4f SheetVector(Material& m, const char* name) { return m.GetProperties()->GetVector(N(name)); }
    static Vector4f SheetFloat(Material& m, const char* name) { return Vector4f(m.GetFloat(N(name)), 0, 0, 0); }

    Shader* shader = nullptr;
    Texture2D* texture = nullptr;
};
}  // namespace

TEST_F(MaterialPropertiesTest, BuiltSheetTakesSavedValuesOverTheShaderDefaults)
{
    Material* material = LoadSaved();
    struct Case
    {
        const char* name;
        bool inSheet;
        Vector4f value;  // floats in x
        bool isFloat;
    };
    const Case cases[] = {
        {"_Color", true, Vector4f(1, 0, 0, 1), false},           // saved over the default
        {"_Tint", true, Vector4f(0.5f, 0.5f, 0.5f, 1), false},   // declared, never saved
        {"_Vec", true, Vector4f(1, 2, 3, 4), false},
        {"_Shininess", true, Vector4f(0.75f, 0, 0, 0), true},
        {"_Glow", true, Vector4f(2, 0, 0, 0), true},
        {"_MainTex_ST", true, Vector4f(2, 2, 0.5f, 0), false},   // from the saved placement
        {"_MainTex_TexelSize", true, Vector4f(0.5f, 0.5f, 2, 2), false},
        {"_Unused", false, Vector4f(), false},                  // saved, not declared
        {"_Stray", false, Vector4f(), true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.inSheet, material->HasProperty(N(c.name))) << c.name;
        if (c.inSheet)
            ExpectVector(c.value, c.isFloat ? SheetFloat(*material, c.name) : SheetVector(*material, c.name), c.name);
    }
    EXPECT_EQ(texture, material->GetTexture(N("_MainTex")));
    EXPECT_EQ(texture->GetTextureID(), material->GetProperties()->GetTexEnv(N("_MainTex"))->GetTextureID());
    // Undeclared values stay saved, so they are written out again.
    EXPECT_EQ(1u, material->GetSavedProperties().m_Colors.count(N("_Unused")));
    EXPECT_EQ(9.0f, material->GetSavedProperties().m_Floats.at(N("_Stray")));
    EXPECT_EQ(3000, material->GetRenderQueue());
}

TEST_F(MaterialPropertiesTest, SettersWriteSavedValuesOnlyForSavedNames)
{
    struct Case
    {
        const char* what;
        std::function<void(Material&)> set;
        std::function<Vector4f(Material&)> read;
        Vector4f afterSet;
        Vector4f afterRebuild;
        std::function<bool(const NerinPropertySheet&)> savedAsExpected;
    };
    const Case cases[] = {
        {"SetFloat on a saved name", [](Material& m) { m.SetFloat(N("_Shininess"), 0.5f); }, [](Material& m) { return SheetFloat(m, "_Shininess"); },
         Vector4f(0.5f, 0, 0, 0), Vector4f(0.5f, 0, 0, 0), [](const NerinPropertySheet& s) { return s.m_Floats.at(N("_Shininess")) == 0.5f; }},
        {"SetFloat on an unsaved name", [](Material& m) { m.SetFloat(N("_Glow"), 7); }, [](Material& m) { return SheetFloat(m, "_Glow"); },
         Vector4f(7, 0, 0, 0), Vector4f(2, 0, 0, 0), [](const NerinPropertySheet& s) { return s.m_Floats.count(N("_Glow")) == 0; }},
        {"SetColor on a saved name", [](Material& m) { m.SetColor(N("_Color"), ColorRGBAf(0, 1, 0, 0.5f)); },
         [](Material& m) { return SheetVector(m, "_Color"); }, Vector4f(0, 1, 0, 0.5f), Vector4f(0, 1, 0, 0.5f),
         [](const NerinPropertySheet& s) { return s.m_Colors.at(N("_Color")).g == 1.0f; }},
        {"SetColor on an unsaved name", [](Material& m) { m.SetColor(N("_Tint"), ColorRGBAf(0, 0, 1, 1)); },
         [](Material& m) { return SheetVector(m, "_Tint"); }, Vector4f(0, 0, 1, 1), Vector4f(0.5f, 0.5f, 0.5f, 1),
         [](const NerinPropertySheet& s) { return s.m_Colors.count(N("_Tint")) == 0; }},
        {"SetColorIndexed on a saved name", [](Material& m) { m.SetColorIndexed(N("_Color"), 2, 0.25f); },
         [](Material& m) { return SheetVector(m, "_Color"); }, Vector4f(1, 0, 0.25f, 1), Vector4f(1, 0, 0.25f, 1),
         [](const NerinPropertySheet& s) { return s.m_Colors.at(N("_Color")).b == 0.25f; }},
        {"SetTextureOffset on a saved name", [](Material& m) { m.SetTextureOffset(N("_MainTex"), Vector2f(0.25f, 0.75f)); },
         [](Material& m) { return SheetVector(m, "_MainTex_ST"); }, Vector4f(2, 2, 0.25f, 0.75f), Vector4f(2, 2, 0.25f, 0.75f),
         [](const NerinPropertySheet& s) { return s.m_TexEnvs.at(N("_MainTex")).m_Offset == Vector2f(0.25f, 0.75f); }},
        {"SetTextureScaleAndOffsetIndexed on a saved name", [](Material& m) { m.SetTextureScaleAndOffsetIndexed(N("_MainTex"), 1, 4); },
         [](Material& m) { return SheetVector(m, "_MainTex_ST"); }, Vector4f(2, 4, 0.5f, 0), Vector4f(2, 4, 0.5f, 0),
         [](const NerinPropertySheet& s) { return s.m_TexEnvs.at(N("_MainTex")).m_Scale == Vector2f(2, 4); }},
        {"SetTextureScale on an undeclared name", [](Material& m) { m.SetTextureScale(N("_Detail"), Vector2f(3, 3)); },
         [](Material& m) { return SheetVector(m, "_Detail_ST"); }, Vector4f(3, 3, 0, 0), Vector4f(0, 0, 0, 0),
         [](const NerinPropertySheet& s) { return s.m_TexEnvs.count(N("_Detail")) == 0; }},
        {"SetTexture(null) on a saved name", [](Material& m) { m.SetTexture(N("_MainTex"), nullptr); },
         [](Material& m) { return SheetVector(m, "_MainTex_TexelSize"); }, Vector4f(1, 1, 1, 1), Vector4f(1, 1, 1, 1),
         [](const NerinPropertySheet& s) { return s.m_TexEnvs.at(N("_MainTex")).m_Texture.IsNull(); }},
        {"SetMatrix (never saved)",
         [](Material& m) {
             Matrix4x4f scale;
             scale.SetIdentity();
             scale.Get(0, 0) = 3;
             m.SetMatrix(N("_Rot"), scale);
         },
         [](Material& m) { return Vector4f(m.GetMatrix(N("_Rot")).GetPtr()); }, Vector4f(3, 0, 0, 0), Vector4f(1, 0, 0, 0),
         [](const NerinPropertySheet& s) { return s.m_Floats.count(N("_Rot")) == 0 && s.m_Colors.count(N("_Rot")) == 0; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Material* material = LoadSaved();
        material->InvalidateDisplayLists();
        c.set(*material);
        EXPECT_TRUE(material->GetPropertiesChanged());
        ExpectVector(c.afterSet, c.read(*material), "after the setter");
        EXPECT_TRUE(c.savedAsExpected(material->GetSavedProperties()));
        material->ClearProperties();
        ExpectVector(c.afterRebuild, c.read(*material), "after a rebuild");
    }
}

TEST_F(MaterialPropertiesTest, MatricesAreLostWhenTheSheetIsRebuilt)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(1, 3) = 5;
    const std::function<void(Material&)> rebuilds[] = {
        [&](Material& material) { material.SetShader(MakeShader(kPlainShader)); },
        [](Material& material) { material.AwakeFromLoad(kDidLoadFromDisk); },
        [](Material& material) { material.Reset(); },
    };
    for (const auto& rebuild : rebuilds)
    {
        Material* material = LoadSaved();
        material->SetMatrix(N("_Rot"), m);
        EXPECT_EQ(5.0f, material->GetMatrix(N("_Rot")).Get(1, 3));
        rebuild(*material);
        EXPECT_TRUE(material->GetMatrix(N("_Rot")).IsIdentity());
    }
    // Four floats under the name are no matrix.
    Material* material = LoadSaved();
    const float four[4] = {2, 2, 2, 2};
    material->GetProperties()->SetValueProp(N("_Rot"), 4, four);
    EXPECT_TRUE(material->GetMatrix(N("_Rot")).IsIdentity());
}

TEST_F(MaterialPropertiesTest, CustomQueueSurvivesShaderChangesAndCopies)
{
    Shader* plain = MakeShader(kPlainShader);
    Material* custom = LoadSaved();
    Material* following = LoadSaved();
    custom->SetCustomRenderQueue(3500);
    EXPECT_EQ(3500, custom->GetRenderQueue());
    EXPECT_EQ(3000, following->GetRenderQueue());

    custom->SetShader(plain);
    following->SetShader(plain);
    EXPECT_EQ(3500, custom->GetRenderQueue());
    EXPECT_EQ(2000, following->GetRenderQueue());

    Material* source = LoadSaved();
    custom->CopyPropertiesFromMaterial(*source);
    following->SetShader(shader);
    following->CopyPropertiesFromMaterial(*MakeMaterial(plain));
    EXPECT_EQ(3500, custom->GetRenderQueue());
    // A following material takes its own shader's queue, not the source's.
    EXPECT_EQ(3000, following->GetRenderQueue());
    // The copy brought the source's values but kept the material's shader and keywords.
    EXPECT_EQ(plain, custom->GetShader());
    EXPECT_EQ(0.75f, custom->GetFloat(N("_Shininess")));

    custom->SetShader(nullptr);
    following->SetShader(nullptr);
    EXPECT_EQ(3500, custom->GetRenderQueue());
    EXPECT_EQ(2000, following->GetRenderQueue());
}

TEST_F(MaterialPropertiesTest, ShaderLevelOfDetailChangesReachFollowingMaterials)
{
    Shader* lod = MakeShader("Shader \"Lod\" { SubShader { LOD 300 Tags { \"QUEUE\" = \"Overlay\" } Pass { } } "
                             "SubShader { LOD 100 Tags { \"QUEUE\" = \"Background\" } Pass { } } }");
    Material* following = MakeMaterial(lod);
    Material* custom = MakeMaterial(lod);
    custom->SetCustomRenderQueue(2500);
    EXPECT_EQ(4000, following->GetRenderQueue());
    lod->SetMaximumShaderLOD(200);
    EXPECT_EQ(1000, following->GetRenderQueue());
    EXPECT_EQ(2500, custom->GetRenderQueue());
}

TEST_F(MaterialPropertiesTest, KeywordsBeyondAFullRegistrySetNoBit)
{
    Material* material = MakeMaterial(shader);
    material->SetShaderKeywords({"SPOT", "SHADOWS_SOFT"});
    EXPECT_EQ((uint64_t(1) << 0) | (uint64_t(1) << 9), material->GetShaderKeywordSet().GetMask());

    while (keywords::GetKeywordCount() < kMaxShaderKeywords)
        keywords::Create("FILLER_" + std::to_string(keywords::GetKeywordCount()));
    ASSERT_EQ(64, keywords::Create("ONE_TOO_MANY"));
    material->SetShaderKeywords({"ONE_TOO_MANY", "FILLER_63"});
    // Bit 0 is "SPOT"; the overflow index must not reach it.
    EXPECT_EQ(uint64_t(1) << 63, material->GetShaderKeywordSet().GetMask());
    material->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(uint64_t(1) << 63, material->GetShaderKeywordSet().GetMask());
}

TEST_F(MaterialPropertiesTest, InstantiationCopiesForEachOwnerOnce)
{
    Material* source = LoadSaved();
    source->SetName("Crate");
    source->SetShaderKeywords({"_DETAIL"});
    source->SetCustomRenderQueue(2450);
    source->SetFloat(N("_Glow"), 6);  // only in the built sheet
    Texture2D* owner = MakeTexture(1, 1, {0, 0, 0, 0});
    Texture2D* other = MakeTexture(1, 1, {0, 0, 0, 0});

    SetIsWorldPlaying(true);
    Material* instance = Material::GetInstantiatedMaterial(source, owner, false);
    ASSERT_NE(source, instance);
    EXPECT_STREQ("Crate (Instance)", instance->GetName());
    EXPECT_EQ(owner->GetInstanceID(), instance->GetOwner());
    EXPECT_EQ(source->GetShaderKeywords(), instance->GetShaderKeywords());
    EXPECT_EQ(source->GetShaderKeywordSet(), instance->GetShaderKeywordSet());
    EXPECT_EQ(2450, instance->GetRenderQueue());
    EXPECT_EQ(6.0f, instance->GetFloat(N("_Glow")));
    EXPECT_EQ(texture, instance->GetTexture(N("_MainTex")));
    EXPECT_EQ(instance, Material::GetInstantiatedMaterial(instance, owner, false));
    // The instance is a user of its shader like any built material.
    bool listed = false;
    for (ListNode<Material>* n = shader->GetUsers().begin(); n != shader->GetUsers().end(); n = n->GetNext())
        listed = listed || n->GetData() == instance;
    EXPECT_TRUE(listed);

    Material* second = Material::GetInstantiatedMaterial(source, other, false);
    EXPECT_NE(instance, second);
    EXPECT_NE(instance->GetProperties(), second->GetProperties());

    // Outside play mode it still instantiates, with an error against the owner.
    SetIsWorldPlaying(false);
    LogCapture log(LogCapture::kConsoleLines);
    Material* editInstance = Material::GetInstantiatedMaterial(second, owner, false);
    EXPECT_NE(second, editInstance);
    EXPECT_TRUE(log.Contains("Instantiating material due to calling renderer.material during edit mode."));
    LogCapture quiet(LogCapture::kConsoleLines);
    Material::GetInstantiatedMaterial(source, other, true);
    EXPECT_FALSE(quiet.Contains("Instantiating material"));

    // A source without a built sheet gives an instance that builds its own from the copied values.
    source->ClearProperties();
    Material* fromCleared = Material::GetInstantiatedMaterial(source, other, true);
    EXPECT_EQ(2.0f, fromCleared->GetFloat(N("_Glow")));
    EXPECT_EQ(0.75f, fromCleared->GetFloat(N("_Shininess")));
}

TEST_F(MaterialPropertiesTest, CreationFromCode)
{
    Material* source = LoadSaved();
    source->SetShaderKeywords({"_DETAIL"});
    source->SetCustomRenderQueue(2450);
    Material* copy = Material::CreateMaterial(*source, 4);
    EXPECT_STREQ(source->GetName(), copy->GetName());
    EXPECT_EQ(4, copy->GetHideFlags());
    EXPECT_EQ(shader, copy->GetShader());
    EXPECT_TRUE(copy->GetShaderKeywords().empty());
    EXPECT_EQ(0u, copy->GetShaderKeywordSet().GetMask());
    EXPECT_EQ(3000, copy->GetRenderQueue());
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), copy->GetColor(N("_Color")));
    EXPECT_EQ(9.0f, copy->GetSavedProperties().m_Floats.at(N("_Stray")));

    // From a shader: its declared defaults become saved values (colours, floats, textures, but not the
    // texture properties' auxiliary vectors).
    Material* fresh = Material::CreateMaterial(shader, 0);
    EXPECT_STREQ("Props", fresh->GetName());
    const NerinPropertySheet& saved = fresh->GetSavedProperties();
    EXPECT_EQ(0.25f, saved.m_Floats.at(N("_Shininess")));
    EXPECT_EQ(ColorRGBAf(1, 2, 3, 4), saved.m_Colors.at(N("_Vec")));
    EXPECT_EQ(0u, saved.m_Colors.count(N("_MainTex_ST")));
    EXPECT_EQ(0u, saved.m_Colors.count(N("_MainTex_TexelSize")));
    ASSERT_EQ(1u, saved.m_TexEnvs.count(N("_MainTex")));
    EXPECT_TRUE(saved.m_TexEnvs.at(N("_MainTex")).m_Texture.IsNull());
    EXPECT_EQ(Vector2f(1, 1), saved.m_TexEnvs.at(N("_MainTex")).m_Scale);

    // From shader text: the shader is parsed and named by it.
    Material* parsed = Material::CreateMaterial("Shader \"FromText\" { Properties { _Glow (\"G\", Float) = 3 } SubShader { Pass { } } }", 0);
    EXPECT_STREQ("FromText", parsed->GetName());
    EXPECT_EQ(3.0f, parsed->GetFloat(N("_Glow")));
    EXPECT_TRUE(parsed->GetShader()->IsSupported());

    // The shared materials.
    Material* empty = Material::GetDefault();
    EXPECT_EQ(empty, Material::GetDefault());
    EXPECT_EQ(13, empty->GetHideFlags());
    Shader* diffuse = MakeShader("Shader \"Diffuse\" { SubShader { Pass { } } }");
    mapper->AddShader(*diffuse);
    Material* diffuseMaterial = Material::GetDefaultDiffuseMaterial();
    EXPECT_EQ(diffuse, diffuseMaterial->GetShader());
    EXPECT_EQ(diffuseMaterial, Material::GetDefaultDiffuseMaterial());
    EXPECT_EQ(nullptr, Material::GetDefaultParticleMaterial());
}

TEST_F(MaterialPropertiesTest, TagsClearingAndTheDefaultShader)
{
    Material* material = LoadSaved();
    EXPECT_EQ("Transparent", material->GetTag("QUEUE", false, "none"));
    EXPECT_EQ("none", material->GetTag("RenderType", false, "none"));
    EXPECT_EQ(1, material->GetPassCount());

    Material* unshaded = MakeMaterial(nullptr);
    EXPECT_EQ("none", unshaded->GetTag("QUEUE", false, "none"));
    EXPECT_EQ(Shader::GetDefault(), unshaded->GetShader());
    EXPECT_EQ(1, unshaded->GetPassCount());

    // Clearing every sheet: each material rebuilds from its saved values on next use.
    material->SetFloat(N("_Glow"), 8);
    Nerin::ClearAllMaterialProperties();
    EXPECT_EQ(nullptr, material->GetPropertiesIfBuilt());
    EXPECT_EQ(nullptr, unshaded->GetPropertiesIfBuilt());
    EXPECT_EQ(2.0f, material->GetFloat(N("_Glow")));
    EXPECT_GT(material->GetRuntimeMemorySize(), 0);
}

TEST_F(MaterialPropertiesTest, ColorSpaceConversionsMatchNumpy)
{
    const float inputs[] = {0.0f, 0.02f, 0.04045f, 0.5f, 0.9f, 1.0f, 1.5f};
    std::string args = "color_space.py";
    for (float v : inputs)
        args += " " + RecordingFormat(v);
    std::istringstream lines(RunMaterialScript(args));

    SetActiveColorSpace(kLinearColorSpace);
    Material* material = LoadSaved();
    for (float input : inputs)
    {
        float value = 0, linear = 0, gamma = 0;
        ASSERT_TRUE(bool(lines >> value >> linear >> gamma));
        SCOPED_TRACE(input);
        const float tolerance = 2e-6f * std::max(1.0f, linear);
        // SetColor converts a tagged colour's r, g and b, never its alpha; an untagged vector stays.
        material->SetColor(N("_Color"), ColorRGBAf(input, input, input, input));
        const Vector4f sheet = SheetVector(*material, "_Color");
        EXPECT_NEAR(linear, sheet.x, tolerance);
        EXPECT_NEAR(linear, sheet.z, tolerance);
        EXPECT_EQ(input, sheet.w);
        EXPECT_NEAR(gamma, material->GetColor(N("_Color")).r, 2e-6f * std::max(1.0f, gamma));
        EXPECT_EQ(input, material->GetColor(N("_Color")).a);
        EXPECT_EQ(input, material->GetSavedProperties().m_Colors.at(N("_Color")).g);
        // SetColorIndexed converts whatever the component, alpha included.
        material->SetColorIndexed(N("_Color"), 3, input);
        EXPECT_NEAR(linear, SheetVector(*material, "_Color").w, tolerance);
        material->SetColor(N("_Vec"), ColorRGBAf(input, input, input, input));
        EXPECT_EQ(Vector4f(input, input, input, input), SheetVector(*material, "_Vec"));
    }

    // A saved colour enters the sheet converted: 0.5 becomes 0.2140.
    material->GetSavedProperties().m_Colors[N("_Tint")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    material->ClearProperties();
    const Vector4f tint = SheetVector(*material, "_Tint");
    EXPECT_NEAR(0.2140f, tint.x, 5e-5f);
    EXPECT_EQ(0.5f, tint.w);
    SetActiveColorSpace(kGammaColorSpace);
    material->ClearProperties();
    EXPECT_EQ(0.5f, SheetVector(*material, "_Tint").x);
}
