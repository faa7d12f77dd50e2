// Shader assets: loading from serialized data, the error shader, parsing on demand, the name registry
// with its old-name table, dependencies and the level-of-detail limits.

#include "Tests/Runtime/Shaders/Assets/ShaderAssetTestEnvironment.h"

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Support/Engine/LogCapture.h"

#include <iterator>

using namespace Tintcraft;

namespace
{
const char* const kSimple = "Shader \"Simple\" { SubShader { Tags { \"QUEUE\" = \"Transparent\" } Pass { Cull Front } } }";
}

TEST_F(ShaderAssetTest, DefaultShaderLoadsWithoutErrorsAndDrawsMagenta)
{
    LogCapture log(LogCapture::kConsoleLines);
    Shader* shader = Shader::LoadDefaultShaders();
    ASSERT_NE(nullptr, shader);
    Track(shader);
    EXPECT_FALSE(log.Contains("Default Shader has errors! Something is wrong."));
    ASSERT_NE(nullptr, gDefaultTintcraftShader);
    EXPECT_EQ(shader, Shader::GetDefault());
    EXPECT_EQ(13, shader->GetHideFlags());
    EXPECT_STREQ("", shader->GetName());
    EXPECT_FALSE(shader->IsSupported());
    ASSERT_EQ(1, gDefaultTintcraftShader->GetSubShaderCount());
    const Pass& pass = *gDefaultTintcraftShader->GetSubShader(0).GetPass(0);
    EXPECT_EQ(uint32_t(kCullOff), pass.GetState().rasterState->sourceState.cullMode);
    ASSERT_EQ(1u, pass.GetBindings().size());
    EXPECT_TRUE(pass.GetBindings()[0].hasConstantColor);
    EXPECT_EQ(0.0f, pass.GetBindings()[0].constantColor.Get(nullptr).y);
    EXPECT_EQ(1.0f, pass.GetBindings()[0].constantColor.Get(nullptr).z);
}

TEST_F(ShaderAssetTest, LoadsFromSerializedDataAndWritesTheSameBytes)
{
    const std::vector<uint8_t> bytes = ShaderBytes(kSimple);
    Shader* shader = LoadShader(bytes);
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_STREQ("Simple", shader->GetName());
    EXPECT_EQ("Simple", std::string(shader->GetScriptClassName().c_str()));
    EXPECT_EQ(3000, shader->GetParsedShader()->GetRenderQueue());
    SerializationByteArray written;
    WriteObjectToVector(*shader, written);
    EXPECT_EQ(bytes, ToVector(written));

    // Loading again replaces the parsed form; dependencies and the baked flag come from the stream.
    Shader* dep = LoadShader(ShaderBytes("Shader \"Dep\" { SubShader { Pass { } } }"));
    const std::vector<uint8_t> withDeps = ShaderBytes(kSimple, {dep->GetInstanceID()}, true);
    ReadObjectFromVector(shader, ToArray(withDeps));
    shader->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(shader->GetShaderIsBaked());
    ASSERT_EQ(1u, shader->GetDependencies().size());
    EXPECT_EQ(dep->GetInstanceID(), shader->GetDependencies()[0].GetInstanceID());
    SerializationByteArray again;
    WriteObjectToVector(*shader, again);
    EXPECT_EQ(withDeps, ToVector(again));
}

TEST_F(ShaderAssetTest, BrokenTextFallsBackToTheErrorShader)
{
    // The console line, and the error that says why and where.
    struct Case { const char* text; const char* line; const char* why; };
    const Case cases[] = {
        {"Shader {", "Unsupported: \n", "Shader '' is refused: Parse error: syntax error at line 1"},
        {"Shader \"Named\" {\n SubShader {\n Pass { Blend Nonsense } } }", "Unsupported: Named\n", "Shader 'Named' is refused: Parse error: syntax error at line 3"},
    };
    for (const Case& c : cases)
    {
        LogCapture log(LogCapture::kConsoleLines);
        Shader* shader = LoadShader(ShaderBytes(c.text));
        EXPECT_FALSE(shader->IsSupported()) << c.text;
        EXPECT_EQ(gDefaultTintcraftShader, shader->GetParsedShader());
        bool found = false;
        bool said = false;
        for (const std::string& line : log.Messages())
        {
            found = found || line == c.line;
            said = said || line == c.why;
        }
        EXPECT_TRUE(found) << c.text;
        EXPECT_TRUE(said) << c.text << "\n" << ::testing::PrintToString(log.Messages());
        device->ClearCalls();
        device->InvalidateState();
        shader->SetPass(0, 0, nullptr);
        EXPECT_EQ(1u, device->CallsStartingWith("SetTextureCombiners").size());
    }
}

TEST_F(ShaderAssetTest, ThreadedLoadParsesWhenFirstNeeded)
{
    Shader* base = Track(static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateFromLoadingThread)));
    ReadObjectFromVector(base, ToArray(ShaderBytes("Shader \"Base\" { SubShader { LOD 50 Pass { Name \"P\" } } }")));
    base->AwakeFromLoadThreaded();
    EXPECT_TRUE(base->GetNeedsParsing());
    EXPECT_EQ(nullptr, base->GetParsedShader());

    // A baked dependency list finds it by name and parses it on demand.
    Shader* user = LoadShader(ShaderBytes("Shader \"User\" { SubShader { LOD 500 Pass { } } Fallback \"Base\" }", {base->GetInstanceID()}, true));
    EXPECT_FALSE(base->GetNeedsParsing());
    EXPECT_STREQ("Base", base->GetName());
    ASSERT_EQ(2, user->GetParsedShader()->GetSubShaderCount());
    EXPECT_EQ(50, user->GetParsedShader()->GetSubShader(1).GetLOD());
}

TEST_F(ShaderAssetTest, RegistryFindsByNameAndOldName)
{
    Shader* diffuse = LoadShader(ShaderBytes("Shader \"Transparent/Diffuse\" { SubShader { Pass { } } }"));
    mapper->AddShader(*diffuse);
    struct Case { const char* name; bool found; };
    const Case cases[] = {{"Transparent/Diffuse", true}, {"Alpha/Diffuse", true}, {"alpha/diffuse", false}, {"Transparent/Diffuse ", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.found ? diffuse : nullptr, mapper->FindShader(c.name)) << c.name;

    Shader* plain = LoadShader(ShaderBytes("Shader \"Diffuse\" { SubShader { Pass { } } }"));
    mapper->AddShader(*plain);
    EXPECT_EQ(plain, mapper->FindShader(" Diffuse"));
    EXPECT_EQ(nullptr, mapper->FindShader("Diffuse "));
    EXPECT_EQ(nullptr, mapper->FindShader("diffuse"));
}

TEST_F(ShaderAssetTest, LaterRegistrationWinsUnlessItIsBuiltin)
{
    Shader* first = LoadShader(ShaderBytes("Shader \"Same\" { SubShader { Pass { } } }"));
    Shader* second = LoadShader(ShaderBytes("Shader \"Same\" { SubShader { Pass { } } }"));
    mapper->AddShader(*first);
    mapper->AddShader(*second);
    EXPECT_EQ(second, mapper->FindShader("Same"));
    second->SetHideFlags(13);
    EXPECT_EQ(first, mapper->FindShader("Same"));

    // Registering under another name moves the shader.
    mapper->AddBuiltinShader("Elsewhere", PPtr<Shader>(first));
    EXPECT_EQ(first, mapper->FindShader("Elsewhere"));
    EXPECT_EQ(second, mapper->FindShader("Same"));
    EXPECT_EQ(1u, mapper->GetShaders().GetObjectToName().count(PPtr<Shader>(first)));
}

TEST_F(ShaderAssetTest, RegistryReadRebuildsTheNameIndexInInstanceIDOrder)
{
    Shader* a = LoadShader(ShaderBytes("Shader \"A\" { SubShader { Pass { } } }"));
    Shader* b = LoadShader(ShaderBytes("Shader \"B\" { SubShader { Pass { } } }"));
    // Run-time IDs count down: b has the lower ID. Stored in the stream with a first, b second, and a
    // repeated entry for a that is dropped on reading.
    ASSERT_LT(b->GetInstanceID(), a->GetInstanceID());
    Bytes stream;
    stream.Int(3).Int(a->GetInstanceID()).Int(0).Str("Same").Int(b->GetInstanceID()).Int(0).Str("Same").Int(a->GetInstanceID()).Int(0).Str("Other");
    ReadObjectFromVector(mapper, ToArray(stream.data));
    ASSERT_EQ(2u, mapper->GetShaders().GetObjectToName().size());
    EXPECT_EQ(2u, mapper->GetShaders().GetNameIndex().count("Same"));
    EXPECT_EQ(a, mapper->FindShader("Same"));  // lower ID first, so the higher one is found
    EXPECT_EQ(nullptr, mapper->FindShader("Other"));

    SerializationByteArray written;
    WriteObjectToVector(*mapper, written);
    Bytes expected;
    expected.Int(2).Int(b->GetInstanceID()).Int(0).Str("Same").Int(a->GetInstanceID()).Int(0).Str("Same");
    EXPECT_EQ(expected.data, ToVector(written));
}

TEST_F(ShaderAssetTest, UnbakedLookupsRecordEachShaderOnce)
{
    Shader* base = LoadShader(ShaderBytes("Shader \"Base\" { SubShader { Pass { Name \"P\" } } }"));
    mapper->AddShader(*base);
    Shader* user = LoadShader(ShaderBytes(
        "Shader \"User\" { SubShader { UsePass \"Base/P\" } SubShader { UsePass \"Base/P\" } Fallback \"Base\" Dependency \"Add\" = \"Base\" }"));
    EXPECT_TRUE(user->IsSupported());
    ASSERT_EQ(1u, user->GetDependencies().size());
    EXPECT_EQ(base->GetInstanceID(), user->GetDependencies()[0].GetInstanceID());
    EXPECT_EQ(base, user->GetDependency("Add"));
    EXPECT_EQ(nullptr, user->GetDependency("Missing"));
    EXPECT_TRUE(user->IsDependentOn(PPtr<Shader>(base)));
    EXPECT_FALSE(base->IsDependentOn(PPtr<Shader>(user)));
}

TEST_F(ShaderAssetTest, GlobalLODLimitReselectsEveryShader)
{
    Shader* shader = LoadShader(ShaderBytes("Shader \"L\" { SubShader { LOD 300 Pass { } } SubShader { LOD 100 Pass { } } }"));
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    Shader::SetGLobalMaximumShaderLOD(200);
    EXPECT_EQ(1, shader->GetActiveSubShaderIndex());
    shader->SetMaximumShaderLOD(400);
    EXPECT_EQ(0, shader->GetActiveSubShaderIndex());
    Shader::SetGLobalMaximumShaderLOD(0x7FFFFFFF);
}

TEST_F(ShaderAssetTest, ShadowCasterPassQueries)
{
    Shader* shader = LoadShader(ShaderBytes(
        "Shader \"Sh\" { SubShader { Tags { \"ForceNoShadowCasting\" = \"true\" } Pass { } } "
        "SubShader { Pass { Tags { \"LIGHTMODE\" = \"ShadowCaster\" } } } SubShader { Pass { } } }"));
    ASSERT_EQ(3, shader->GetParsedShader()->GetSubShaderCount());
    EXPECT_FALSE(shader->HasShadowCasterPass(0));
    EXPECT_TRUE(shader->HasShadowCasterPass(1));
    EXPECT_TRUE(shader->HasShadowCasterPass(2));
    EXPECT_EQ(shader->GetParsedShader()->GetSubShader(1).GetPass(0), shader->GetShadowCasterPass());
    EXPECT_EQ(0, shader->GetSubShaderWithTagValue(GetShaderTagID("ForceNoShadowCasting"), GetShaderTagID("true")));
}

TEST_F(ShaderAssetTest, DeleteAndRecreateRestoresEveryShader)
{
    Shader* good = LoadShader(ShaderBytes(kSimple));
    Shader* bad = LoadShader(ShaderBytes("Shader {"));
    std::vector<int> ids;
    Shader::DeleteAllShaders(ids);
    EXPECT_EQ(nullptr, good->GetParsedShader());
    EXPECT_TRUE(good->GetNeedsParsing());
    EXPECT_EQ(gDefaultTintcraftShader, bad->GetParsedShader());
    device->ClearCalls();
    EXPECT_EQ(nullptr, good->SetPass(0, 0, nullptr));  // discarded: nothing to apply
    EXPECT_FALSE(good->IsGrabPass(0, 0));
    EXPECT_TRUE(device->Calls().empty());
    Shader::UnloadDefaultTintcraftShader();
    Shader::ForgetParsedShaders(ids);
    Shader::LoadDefaultTintcraftShader();
    Shader::RecreateAllShaders(ids);
    EXPECT_TRUE(good->IsSupported());
    EXPECT_EQ(3000, good->GetParsedShader()->GetRenderQueue());
    EXPECT_EQ(gDefaultTintcraftShader, bad->GetParsedShader());
}

namespace
{
std::string ReadFile(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}
}  // namespace

TEST_F(ShaderAssetTest, DefaultShaderFilesBuildWithoutMessages)
{
    const std::string folder = NERIN_DEFAULT_SHADERS_DIR;
    EXPECT_EQ(std::string(kDefaultShaderSource), ReadFile(folder + "/Default.shader"));
    // In dependency order: the fallbacks first.
    const char* const files[] = {"Default.shader",
                                 "VertexLit.shader",
                                 "Diffuse.shader",
                                 "Transparent-Diffuse.shader",
                                 "Specular.shader",
                                 "Bumped-Diffuse.shader",
                                 "Bumped-Specular.shader",
                                 "Transparent-Specular.shader",
                                 "Transparent-Bumped-Diffuse.shader",
                                 "Transparent-Bumped-Specular.shader",
                                 "Transparent-Cutout-Diffuse.shader",
                                 "Transparent-Cutout-Specular.shader",
                                 "Transparent-Cutout-Bumped-Diffuse.shader",
                                 "Transparent-Cutout-Bumped-Specular.shader",
                                 "Transparent-VertexLit.shader"};
    const char* const names[] = {"Default",
                                 "VertexLit",
                                 "Diffuse",
                                 "Transparent/Diffuse",
                                 "Specular",
                                 "Bumped Diffuse",
                                 "Bumped Specular",
                                 "Transparent/Specular",
                                 "Transparent/Bumped Diffuse",
                                 "Transparent/Bumped Specular",
                                 "Transparent/Cutout/Diffuse",
                                 "Transparent/Cutout/Specular",
                                 "Transparent/Cutout/Bumped Diffuse",
                                 "Transparent/Cutout/Bumped Specular",
                                 "Transparent/VertexLit"};
    static_assert(std::size(files) == std::size(names));
    for (size_t i = 0; i < std::size(files); ++i)
    {
        const std::string text = ReadFile(folder + "/" + files[i]);
        ASSERT_FALSE(text.empty()) << files[i];
        LogCapture log(LogCapture::kConsoleLines);
        Shader* shader = LoadShader(ShaderBytes(text));
        mapper->AddShader(*shader);
        EXPECT_TRUE(shader->IsSupported()) << files[i];
        EXPECT_STREQ(names[i], shader->GetName());
        EXPECT_TRUE(log.Messages().empty()) << files[i] << ": " << (log.Messages().empty() ? "" : log.Messages()[0]);
    }
    EXPECT_EQ(3000, mapper->FindShader("Alpha/Diffuse")->GetParsedShader()->GetRenderQueue());
    // The old names of the family find it; cutouts draw between the opaque and the blended queues.
    EXPECT_STREQ("Bumped Specular", mapper->FindShader(" BumpedSpecular")->GetName());
    EXPECT_EQ(3000, mapper->FindShader("Alpha/Glossy")->GetParsedShader()->GetRenderQueue());
    EXPECT_EQ(2450, mapper->FindShader("Transparent/Cutout/Diffuse")->GetParsedShader()->GetRenderQueue());
    EXPECT_EQ(2000, mapper->FindShader("Bumped Diffuse")->GetParsedShader()->GetRenderQueue());
    EXPECT_EQ(3000, mapper->FindShader("Alpha/VertexLit")->GetParsedShader()->GetRenderQueue());
}

TEST_F(ShaderAssetTest, LODChangesRefreshTheQueueOfFollowingMaterials)
{
    Shader* shader = LoadShader(ShaderBytes(
        "Shader \"Q\" { SubShader { LOD 300 Tags { \"QUEUE\" = \"Overlay\" } Pass { } } SubShader { LOD 100 Tags { \"QUEUE\" = \"Background\" } Pass { } } }"));
    Nerin::Material* following = Track(static_cast<Nerin::Material*>(Object::Produce(ClassID(Material), 0, kMemBaseObject, kObjectCreateDefault)));
    Nerin::Material* custom = Track(static_cast<Nerin::Material*>(Object::Produce(ClassID(Material), 0, kMemBaseObject, kObjectCreateDefault)));
    following->SetRawRenderQueue(4000);
    custom->SetCustomRenderQueue(2500);
    ListNode<Nerin::Material> a(following), b(custom);
    shader->AddMaterialUser(a);
    shader->AddMaterialUser(b);
    shader->AddMaterialUser(a);  // moved to the end, listed once
    int count = 0;
    for (ListNode<Nerin::Material>* n = shader->GetUsers().begin(); n != shader->GetUsers().end(); n = n->GetNext())
        ++count;
    EXPECT_EQ(2, count);
    EXPECT_EQ(&a, shader->GetUsers().begin()->GetNext());
    shader->SetMaximumShaderLOD(200);
    EXPECT_EQ(1000u, following->GetRawRenderQueue());
    EXPECT_EQ(0x80000000u | 2500u, custom->GetRawRenderQueue()) << "a custom queue stays";
}

TEST_F(ShaderAssetTest, SetScriptReportsWhetherTheTextIsSupported)
{
    Shader* shader = LoadShader(ShaderBytes(kSimple));
    EXPECT_FALSE(shader->SetScript(NerinStr("Shader \"Bad\" { SubShader { Pass { Blend Nonsense } } }")));
    EXPECT_STREQ("Bad", shader->GetName());
    EXPECT_TRUE(shader->SetScript(NerinStr("Shader \"Good\" { SubShader { Pass { } } }")));
    EXPECT_STREQ("Good", shader->GetName());
    EXPECT_EQ("Shader \"Good\" { SubShader { Pass { } } }", std::string(shader->GetScript().c_str()));
}
