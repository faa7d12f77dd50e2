// Procedural materials without a procedural system: dependencies and the broken flag, every input type
// set and read back, enumerations and clamping, clones, reloads and presets (written text checked by
// xmllint, read back, and damaged texts).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralPresets.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Tests/Runtime/Procedural/ProceduralTestSupport.h"
#include "Tests/Runtime/Textures/TextureTestSupport.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

namespace
{
struct LoadedMaterial
{
    DeviceScope scope;
    TextureScope objects;
    SubstanceArchive* package = objects.Make<SubstanceArchive>();
    ProceduralTexture* texture = MakeForLoading<ProceduralTexture>(objects);
    Texture2D* image = objects.Make<Texture2D>();
    ProceduralMaterial* material = MakeForLoading<ProceduralMaterial>(objects);

    LoadedMaterial()
    {
        const std::string ids = std::to_string(package->GetInstanceID()) + " " + std::to_string(texture->GetInstanceID()) + " " +
                                std::to_string(image->GetInstanceID());
        EXPECT_TRUE(ReadAllObjectBytes(*material, ProceduralBytes(false, "material", "good", ids), false));
        EXPECT_TRUE(ReadAllObjectBytes(*texture, ProceduralBytes(false, "texture", "good", std::to_string(material->GetInstanceID())), false));
        texture->AwakeFromLoad(kDidLoadFromDisk);
        material->AwakeFromLoad(kDidLoadFromDisk);
    }
};

std::string TempPath(const std::string& name)
{
    char folder[] = "/tmp/procedural-preset-XXXXXX";
    const char* made = mkdtemp(folder);
    return made != nullptr ? std::string(made) + "/" + name : name;
}
} // namespace

TEST(ProceduralMaterial, NoProceduralSystemExistsYet)
{
    EXPECT_EQ(nullptr, GetSubstanceSystemPtr());
    LoadedMaterial m;
    EXPECT_FALSE(m.material->IsProcessing());
    EXPECT_FALSE(m.material->RebuildTexturesImmediately());
    ProceduralMaterial::StopProcessing();
    EXPECT_EQ(1, ProceduralMaterial::GetProceduralProcessorUsage());
    // The baked pixels stay on the device: nothing was generated.
    EXPECT_EQ(ProceduralTexture::kUploadBaked, m.texture->GetUploadState());
    EXPECT_TRUE(ProceduralMaterial::IsSubstanceSupported());
    EXPECT_EQ(19, ProceduralMaterial::GetSubstanceEngineID());
    EXPECT_EQ(kTexFormatRGBA32, ProceduralMaterial::GetSubstanceTextureFormat(1));
    EXPECT_EQ(kTexFormatDXT5, ProceduralMaterial::GetSubstanceTextureFormat(0));
}

TEST(ProceduralMaterial, DependenciesResolveOrMarkTheMaterialBroken)
{
    LoadedMaterial m;
    EXPECT_FALSE(m.material->IsFlagEnabled(ProceduralMaterial::Flag_Broken));
    EXPECT_EQ(m.package, m.material->GetSubstancePackage());
    ASSERT_EQ(1u, m.material->GetResolvedTextures().size());
    EXPECT_EQ(m.texture, m.material->GetResolvedTextures()[0]);
    EXPECT_EQ(m.material, m.texture->GetOwner());
    ASSERT_EQ(1u, m.material->GetTextureInputs().size());
    EXPECT_EQ(m.image, m.material->GetTextureInputs()[0].texture);

    struct Case
    {
        const char* what;
        bool outputs, package;
        int behavior;
        bool broken;
    };
    const Case cases[] = {
        {"no outputs", false, true, 1, true},
        {"no package", true, false, 1, true},
        {"no package, bake and discard", true, false, 3, false},
        {"all there", true, true, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProceduralMaterial* material = MakeForLoading<ProceduralMaterial>(m.objects);
        if (c.outputs)
            material->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(m.texture->GetInstanceID()));
        if (c.package)
            material->SetSubstancePackage(m.package);
        material->SetLoadingBehavior(c.behavior);
        material->AwakeDependencies(false);
        EXPECT_EQ(c.broken, material->IsFlagEnabled(ProceduralMaterial::Flag_Broken));
    }

    // An output that no longer exists breaks the material and resets its reference.
    ProceduralMaterial* material = MakeForLoading<ProceduralMaterial>(m.objects);
    material->SetSubstancePackage(m.package);
    material->GetTexturePPtrs().push_back(PPtr<ProceduralTexture>(987654));
    material->AwakeDependencies(false);
    EXPECT_TRUE(material->IsFlagEnabled(ProceduralMaterial::Flag_Broken));
    EXPECT_TRUE(material->GetTexturePPtrs()[0].IsNull());
}

TEST(ProceduralMaterial, EveryInputTypeIsSetAndReadBack)
{
    LoadedMaterial m;
    ProceduralMaterial& p = *m.material;
    EXPECT_TRUE(p.HasSubstanceProperty("Roughness"));
    EXPECT_FALSE(p.HasSubstanceProperty("roughness"));
    EXPECT_EQ(8u, p.GetSubstanceProperties().size());
    EXPECT_EQ("Pattern", p.GetSubstanceProperties()[5]);

    // Floats clamp to their range when the input says so.
    p.SetSubstanceFloat("Roughness", 0.25F);
    EXPECT_EQ(0.25F, p.GetSubstanceFloat("Roughness"));
    p.SetSubstanceFloat("Roughness", 7.0F);
    EXPECT_EQ(1.0F, p.GetSubstanceFloat("Roughness"));
    p.SetSubstanceFloat("Roughness", -2.0F);
    EXPECT_EQ(0.0F, p.GetSubstanceFloat("Roughness"));
    EXPECT_TRUE(p.FindSubstanceInput("Roughness")->IsFlagSet(SubstanceInput::InputFlag_Modified));
    // Only the kit type's components are taken.
    p.SetSubstanceVector("Offset", Vector4f(2, 3, 4, 5));
    EXPECT_EQ(Vector4f(2, 3, 0, 0), p.GetSubstanceVector("Offset"));
    p.SetSubstanceColor("Tint", ColorRGBAf(0.5F, 2.0F, -1.0F, 1.0F));
    EXPECT_EQ(ColorRGBAf(0.5F, 1.0F, 0.0F, 1.0F), p.GetSubstanceColor("Tint"));
    // Integers round, and clamp when asked (the seed: 0..100).
    p.SetSubstanceFloat("$randomseed", 6.6F);
    EXPECT_EQ(7.0F, p.GetSubstanceFloat("$randomseed"));
    p.SetSubstanceFloat("$randomseed", 250.0F);
    EXPECT_EQ(250.0F, p.GetSubstanceFloat("$randomseed")); // no clamp flag on this input
    p.SetSubstanceVector("$outputsize", Vector4f(8.4F, 10.6F, 0, 0));
    EXPECT_EQ(Vector4f(8, 11, 0, 0), p.GetSubstanceVector("$outputsize"));
    // Booleans.
    p.SetSubstanceBoolean("Roughness", true);
    EXPECT_TRUE(p.GetSubstanceBoolean("Roughness"));
    p.SetSubstanceBoolean("Roughness", false);
    EXPECT_FALSE(p.GetSubstanceBoolean("Roughness"));
    // Enumerations by item index; out of range changes nothing.
    EXPECT_EQ(1, p.GetSubstanceEnum("Pattern"));
    p.SetSubstanceEnum("Pattern", 0);
    EXPECT_EQ(0, p.GetSubstanceEnum("Pattern"));
    EXPECT_EQ(0.0F, p.GetSubstanceFloat("Pattern"));
    for (int index : {-1, 2, 100})
    {
        p.SetSubstanceEnum("Pattern", index);
        EXPECT_EQ(0, p.GetSubstanceEnum("Pattern")) << index;
    }
    // A value that is no item snaps to the first item.
    p.SetSubstanceFloat("Pattern", 2.0F);
    EXPECT_EQ(0.0F, p.GetSubstanceFloat("Pattern"));
    // Image inputs: the texture goes to the input and its entry; null clears both.
    EXPECT_EQ(m.image, p.GetSubstanceTexture("Mask"));
    Texture2D* other = m.objects.Make<Texture2D>();
    p.SetSubstanceTexture("Mask", other);
    EXPECT_EQ(other, p.GetSubstanceTexture("Mask"));
    EXPECT_EQ(other, p.GetTextureInputs()[0].texture);
    p.SetSubstanceTexture("Mask", nullptr);
    EXPECT_EQ(nullptr, p.GetSubstanceTexture("Mask"));
    EXPECT_EQ(nullptr, p.GetTextureInputs()[0].texture);
    // A texture given to a value input is ignored.
    p.SetSubstanceTexture("Roughness", other);
    EXPECT_EQ(nullptr, p.GetSubstanceTexture("Roughness"));

    // Names no input has: setters ignore them, getters answer zeros, -1 or null.
    p.SetSubstanceFloat("Missing", 3.0F);
    EXPECT_EQ(0.0F, p.GetSubstanceFloat("Missing"));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), p.GetSubstanceVector("Missing"));
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 0), p.GetSubstanceColor("Missing"));
    EXPECT_FALSE(p.GetSubstanceBoolean("Missing"));
    EXPECT_EQ(-1, p.GetSubstanceEnum("Missing"));
    EXPECT_EQ(nullptr, p.GetSubstanceTexture("Missing"));

    // Cache marks.
    EXPECT_FALSE(p.IsSubstancePropertyCached("Tint"));
    p.CacheSubstanceProperty("Tint", true);
    p.CacheSubstanceProperty("Offset", true);
    EXPECT_TRUE(p.IsSubstancePropertyCached("Tint"));
    p.CacheSubstanceProperty("Offset", false);
    EXPECT_FALSE(p.IsSubstancePropertyCached("Offset"));
    p.ClearCache();
    EXPECT_FALSE(p.IsSubstancePropertyCached("Tint"));
}

TEST(ProceduralMaterial, ABrokenMaterialIgnoresInputChanges)
{
    LoadedMaterial m;
    m.material->EnableFlag(ProceduralMaterial::Flag_Broken);
    m.material->SetSubstanceFloat("Roughness", 0.75F);
    EXPECT_EQ(0.5F, m.material->GetSubstanceFloat("Roughness"));
}

TEST(ProceduralMaterial, AnimationStepsOnlyOutsideTheUpdateWindow)
{
    LoadedMaterial m;
    ProceduralMaterial& p = *m.material;
    SubstanceInput time;
    time.name = "$time";
    p.GetSubstanceInputs().push_back(time);
    p.UpdateAnimation(0.02F); // within 42 ms of 0
    EXPECT_EQ(0.0F, p.GetAnimationTime());
    p.UpdateAnimation(0.05F);
    EXPECT_EQ(0.05F, p.GetAnimationTime());
    EXPECT_EQ(0.05F, p.GetSubstanceFloat("$time"));
    // A time before the last step steps again.
    p.UpdateAnimation(0.01F);
    EXPECT_EQ(0.01F, p.GetAnimationTime());
    p.SetAnimationUpdateRate(0);
    p.UpdateAnimation(5.0F);
    EXPECT_EQ(0.01F, p.GetAnimationTime());
}

TEST(ProceduralMaterial, MemoryBudgetsNeedALink)
{
    LoadedMaterial m;
    ProceduralMaterial& p = *m.material;
    p.SetProceduralMemoryBudget(1);
    EXPECT_EQ(4, p.GetProceduralMemoryBudget());
    EXPECT_EQ(4, p.GetProceduralMemorySleepBudget());
    EXPECT_EQ(nullptr, p.GetSubstanceHandle());
}

TEST(ProceduralMaterial, ClonesShareTexturesUntilTheirFirstRebuild)
{
    LoadedMaterial m;
    ProceduralMaterial& prototype = *m.material;
    prototype.EnableFlag(ProceduralMaterial::Flag_ConstSizeAndSeed);
    Nerin::Material* instance = Nerin::Material::GetInstantiatedMaterial(&prototype, m.image, true);
    ASSERT_NE(nullptr, instance);
    m.objects.Track(instance);
    ASSERT_TRUE(instance->IsDerivedFrom(ClassID(ProceduralMaterial)));
    ProceduralMaterial& clone = static_cast<ProceduralMaterial&>(*instance);
    EXPECT_STREQ("Wall (Instance)", clone.GetName());
    EXPECT_EQ(m.image->GetInstanceID(), clone.GetOwner());
    EXPECT_EQ("WallProto", clone.GetPrototypeName());
    EXPECT_EQ(10, clone.GetWidth());
    EXPECT_EQ(2, clone.GetLoadingBehavior());
    EXPECT_EQ(42, clone.GetAnimationUpdateRate());
    EXPECT_EQ(8u, clone.GetSubstanceInputs().size());
    EXPECT_EQ(m.package, clone.GetSubstancePackage());
    const uint32_t flags = clone.GetSubstanceFlags();
    EXPECT_NE(0u, flags & ProceduralMaterial::Flag_Clone);
    EXPECT_NE(0u, flags & ProceduralMaterial::Flag_CloneNeedsRebuild);
    EXPECT_EQ(0u, flags & ProceduralMaterial::Flag_ConstSizeAndSeed);
    EXPECT_NE(0u, flags & ProceduralMaterial::Flag_Readable);
    EXPECT_EQ(Hash128(), clone.GetHash());
    ASSERT_EQ(1u, clone.GetResolvedTextures().size());
    EXPECT_EQ(m.texture, clone.GetResolvedTextures()[0]);

    clone.RebuildTextures();
    EXPECT_FALSE(clone.IsFlagEnabled(ProceduralMaterial::Flag_CloneNeedsRebuild));
    ProceduralTexture* own = clone.GetTexturePPtrs()[0];
    ASSERT_NE(nullptr, own);
    m.objects.Track(own);
    EXPECT_NE(m.texture, own);
    EXPECT_EQ(&clone, own->GetOwner());
    EXPECT_EQ(own, clone.GetResolvedTextures()[0]);
    EXPECT_EQ(&clone, clone.GetGeneratedTexture("Diffuse")->GetOwner());
    for (const SubstanceInput& input : clone.GetSubstanceInputs())
        EXPECT_TRUE(input.IsFlagSet(SubstanceInput::InputFlag_Dirty));
    // The prototype keeps its own output.
    EXPECT_EQ(m.texture, static_cast<ProceduralTexture*>(prototype.GetTexturePPtrs()[0]));
    EXPECT_EQ(&prototype, m.texture->GetOwner());
    EXPECT_EQ(nullptr, prototype.GetGeneratedTexture("Missing"));

    // A bake-and-discard clone keeps its prototype's textures.
    prototype.SetLoadingBehavior(ProceduralMaterial::kLoadingBakeAndDiscard);
    ProceduralMaterial* discard = prototype.Clone();
    m.objects.Track(discard);
    discard->RebuildTextures();
    EXPECT_EQ(m.texture, static_cast<ProceduralTexture*>(discard->GetTexturePPtrs()[0]));
}

TEST(ProceduralMaterial, ReloadAllUnloadingOnlyNeverRegenerates)
{
    LoadedMaterial m;
    ASSERT_EQ(ProceduralTexture::kUploadBaked, m.texture->GetUploadState());
    m.scope.device().Clear();
    ProceduralMaterial::ReloadAll(true, false);
    EXPECT_EQ(ProceduralTexture::kUploadNothing, m.texture->GetUploadState());
    EXPECT_EQ(0, m.texture->GetDataWidth());
    EXPECT_EQ(1u, m.scope.device().deleted.size());
    EXPECT_TRUE(m.scope.device().uploads.empty());

    // The texture reload of the device reaches procedural textures through their hook.
    m.scope.device().Clear();
    Texture::ReloadAll(true, true, false);
    EXPECT_EQ(ProceduralTexture::kUploadNothing, m.texture->GetUploadState());
}

TEST(ProceduralPreset, WrittenTextListsEveryInputAndIsWellFormed)
{
    LoadedMaterial m;
    const std::string preset = m.material->GetPreset();
    const std::string expected =
        "<sbspresets formatversion=\"1.0\" count=\"1\">\n"
        " <sbspreset pkgurl=\"\" description=\"\" label=\"\">\n"
        " <presetinput identifier=\"$outputsize\" uid=\"101\" type=\"8\" value=\"9,9\"/>\n"
        " <presetinput identifier=\"$randomseed\" uid=\"102\" type=\"4\" value=\"4\"/>\n"
        " <presetinput identifier=\"Roughness\" uid=\"103\" type=\"0\" value=\"0.500000\"/>\n"
        " <presetinput identifier=\"Tint\" uid=\"104\" type=\"3\" value=\"0.250000,0.500000,0.750000,1.000000\"/>\n"
        " <presetinput identifier=\"Offset\" uid=\"105\" type=\"1\" value=\"0.500000,1.000000\"/>\n"
        " <presetinput identifier=\"Pattern\" uid=\"106\" type=\"4\" value=\"3\"/>\n"
        " <presetinput identifier=\"Mask\" uid=\"107\" type=\"5\" value=\"\"/>\n"
        " <presetinput identifier=\"Say &quot;&lt;hi&gt;&quot; &amp; go\" uid=\"108\" type=\"0\" value=\"0.125000\"/>\n"
        " </sbspreset>\n"
        "</sbspresets>\n";
    EXPECT_EQ(expected, preset);

    const std::string path = TempPath("wall.sbsprs");
    {
        std::ofstream file(path);
        file << preset;
    }
    const ChildResult checked = RunChildProgram({ .arguments = { "xmllint", "--noout", path } });
    EXPECT_EQ(0, checked.exitStatus) << preset << checked.output;
    std::remove(path.c_str());
}

TEST(ProceduralPreset, AppliedTextSetsEveryNumericInputButSizeAndNormalFormat)
{
    LoadedMaterial m;
    ProceduralMaterial& p = *m.material;
    const std::string preset = p.GetPreset();
    p.SetSubstanceVector("$outputsize", Vector4f(5, 6, 0, 0));
    p.SetSubstanceFloat("$randomseed", 77);
    p.SetSubstanceFloat("Roughness", 0.1F);
    p.SetSubstanceColor("Tint", ColorRGBAf(0, 0, 0, 0));
    p.SetSubstanceVector("Offset", Vector4f(9, 9, 0, 0));
    p.SetSubstanceEnum("Pattern", 0);
    p.SetSubstanceFloat("Say \"<hi>\" & go", 0.75F);
    ASSERT_TRUE(p.SetPreset(preset));
    EXPECT_EQ(Vector4f(5, 6, 0, 0), p.GetSubstanceVector("$outputsize")); // never taken from a preset
    EXPECT_EQ(4.0F, p.GetSubstanceFloat("$randomseed"));
    EXPECT_EQ(0.5F, p.GetSubstanceFloat("Roughness"));
    EXPECT_EQ(ColorRGBAf(0.25F, 0.5F, 0.75F, 1.0F), p.GetSubstanceColor("Tint"));
    EXPECT_EQ(Vector4f(0.5F, 1.0F, 0, 0), p.GetSubstanceVector("Offset"));
    EXPECT_EQ(1, p.GetSubstanceEnum("Pattern"));
    // The escaped name finds its input again.
    EXPECT_EQ(0.125F, p.GetSubstanceFloat("Say \"<hi>\" & go"));
}

TEST(ProceduralPreset, DamagedTextsChangeOnlyWhatMatches)
{
    LoadedMaterial m;
    ProceduralMaterial& p = *m.material;
    EXPECT_FALSE(p.SetPreset(""));
    EXPECT_FALSE(p.SetPreset("<sbspresets count=\"1\">\n</sbspresets>\n"));
    EXPECT_FALSE(p.SetPreset("<sbspresets formatversion=\"2.0\">\n"));
    const std::string head = "<sbspresets formatversion=\"1.0\" count=\"1\">\n <sbspreset>\n";
    const std::string lines[] = {
        " <presetinput identifier=\"Offset\" uid=\"1\" type=\"1\" value=\"7\"/>",          // one of two components
        " <presetinput identifier=\"Offset\" uid=\"1\" type=\"0\" value=\"7\"/>",          // the input's type is 1
        " <presetinput identifier=\"Mask\" uid=\"1\" type=\"5\" value=\"\"/>",              // images are skipped
        " <presetinput identifier=\"Nothing\" uid=\"1\" type=\"0\" value=\"7\"/>",         // no such input
        " <presetinput identifier=\"Offset,Tint\" uid=\"1\" type=\"1\" value=\"7,7\"/>",   // two names
        " <presetinput identifier=\"Offset\" uid=\"1\" type=\"1\" value=\"7,7",            // cut short, still read
    };
    std::string text = head;
    for (const std::string& line : lines)
        text += line + "\n";
    text += " </sbspreset>\n";
    text += " <presetinput identifier=\"Roughness\" uid=\"1\" type=\"0\" value=\"0.9\"/>\n"; // after the end
    ASSERT_TRUE(p.SetPreset(text));
    EXPECT_EQ(Vector4f(7, 7, 0, 0), p.GetSubstanceVector("Offset"));
    EXPECT_EQ(0.5F, p.GetSubstanceFloat("Roughness"));
    EXPECT_EQ(m.image, p.GetSubstanceTexture("Mask"));
}

TEST(ProceduralPreset, AttributesAreFoundByTheirOwnNamesNotInsideValues)
{
    std::vector<std::string> values;
    EXPECT_EQ(1, ProceduralPreset_parseValues(values, "type", " <presetinput identifier=\"type\" uid=\"1\" type=\"4\" value=\"2\"/>"));
    EXPECT_EQ("4", values[0]);
    EXPECT_EQ(3, ProceduralPreset_parseValues(values, "value", " <presetinput value=\"1,,3\"/>"));
    EXPECT_EQ((std::vector<std::string>{"1", "", "3"}), values);
    EXPECT_EQ(0, ProceduralPreset_parseValues(values, "value", " <presetinput value=7/>"));
    EXPECT_EQ(0, ProceduralPreset_parseValues(values, "uid", " <presetinput identifier=\"a\"/>"));
    const std::string text = "one\ntwo\n\nthree";
    std::string::const_iterator it = text.begin();
    EXPECT_EQ("one", ProceduralPreset_getLine(it, text));
    EXPECT_EQ("two", ProceduralPreset_getLine(it, text));
    EXPECT_EQ("", ProceduralPreset_getLine(it, text));
    EXPECT_EQ("three", ProceduralPreset_getLine(it, text));
    EXPECT_TRUE(it == text.end());
    EXPECT_EQ("a<b>\"c\"&'d'", ProceduralPreset_unescape(ProceduralPreset_escape("a<b>\"c\"&'d'")));
}
