// Pass set-up of materials on the recording device: the device calls, the keyword scope, the display-list
// cache (recorded once, replayed, re-recorded on changes, never for grab passes) and the shadow pass
// hashes.

#include "Tests/Runtime/Shaders/Materials/MaterialTestEnvironment.h"

#include <functional>

#include "External/tintcraft/Library/IGrabPassServices.h"
#include "External/tintcraft/Library/IntShader.h"

using Tintcraft::FastPropertyName;
using Nerin::Material;
typedef std::vector<std::string> Lines;

namespace
{
// Pass 0 fixed function, 1 programs with a keyword variant, 2 a grab pass, then the shadow passes,
// whose programs read _Cutoff (caster) and _Color (collector).
const char* const kPassesShader =
    "Shader \"Passes\" { Properties { _Color (\"C\", Color) = (1,1,1,1) _Cutoff (\"A\", Float) = 0.5 _Other (\"O\", Float) = 1 }\n"
    "SubShader {\n"
    " Pass { Color [_Color] }\n"
    " Pass { Program \"vp\" { SubProgram { \"!!ARBvp1.0 plain\" } SubProgram { Keywords { \"SPECULAR_ON\" } \"!!ARBvp1.0 specular\" } }\n"
    "        Program \"fp\" { SubProgram { \"!!ARBfp1.0 f\" } } }\n"
    " GrabPass { }\n"
    " Pass { Tags { \"LIGHTMODE\" = \"SHADOWCASTER\" } Program \"vp\" { SubProgram { Float 0 [_Cutoff] \"!!ARBvp1.0 caster\" } }\n"
    "        Program \"fp\" { SubProgram { \"!!ARBfp1.0 f\" } } }\n"
    " Pass { Tags { \"LIGHTMODE\" = \"SHADOWCOLLECTOR\" } Program \"vp\" { SubProgram { Vector 0 [_Color] \"!!ARBvp1.0 collector\" } }\n"
    "        Program \"fp\" { SubProgram { \"!!ARBfp1.0 f\" } } }\n"
    "} }";

const Lines kFixedFunctionPass = {"DisableFog", "SetShadersThreadable - - - - - -", "SetFFLighting", "SetColor", "SetBlendState 0",
                                  "SetDepthState", "SetRasterState", "SetStencilState 0", "SetTextureCombiners"};

bool Has(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class MaterialPassTest : public MaterialTest
{
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        // Grab passes are supported with render textures; without a camera they grab nothing.
        Tintcraft::SetIGrabPassServices(&m_GrabServices);
        gGraphicsCaps.npotRenderTextureSupport = kNPOTFull;
        shader = MakeShader(kPassesShader);
        ASSERT_TRUE(shader->IsSupported());
        material = MakeMaterial(shader);
        device->recordDisplayLists = true;
    }
    void TearDown() override
    {
        Tintcraft::SetIGrabPassServices(nullptr);
        MaterialTest::TearDown();
    }
    // Calls of one set-up, starting from a device that applies every state again.
    Lines Calls(const std::function<void()>& setUp)
    {
        device->InvalidateState();
        device->ClearCalls();
        setUp();
        return device->Calls();
    }

    // Render textures without a camera.
    class NoCameraGrabServices : public Tintcraft::IGrabPassServices
    {
    public:
        bool AreRenderTexturesEnabled() override { return true; }
        bool HasCurrentCamera() override { return false; }
        void GetGrabSize(int&, int&) override {}
        bool IsCurrentCameraHDR() override { return false; }
        Matrix4x4f GetCurrentCameraProjection() override { return Matrix4x4f(); }
        RenderTexture* GetTemporary(int, int, DepthBufferFormat, RenderTextureFormat) override { return nullptr; }
        void ReleaseTemporary(RenderTexture*) override {}
        void GrabPixels(RenderTexture*) override {}
        Tintcraft::TexEnv* PublishGlobal(RenderTexture*, Tintcraft::FastPropertyName) override { return nullptr; }
    };

    NoCameraGrabServices m_GrabServices;
    Shader* shader = nullptr;
    Material* material = nullptr;
};
}  // namespace

TEST_F(MaterialPassTest, SetPassAppliesThePassAndRecordsItWhereTheDeviceCan)
{
    // A device that cannot record: the shader's own set-up with the material's sheet, every time.
    device->recordDisplayLists = false;
    const ChannelAssigns* channels = nullptr;
    EXPECT_EQ(kFixedFunctionPass, Calls([&] { channels = material->SetPass(0); }));
    EXPECT_EQ(&shader->GetParsedShader()->GetSubShader(0).GetPass(0)->GetChannels(), channels);
    EXPECT_EQ(kFixedFunctionPass, Calls([&] { shader->SetPass(0, 0, material->GetProperties()); }));
    EXPECT_EQ(kFixedFunctionPass, Calls([&] { material->SetPass(0); }));
    EXPECT_EQ(0, device->displayListsMade);

    // A recording device: the same set-up between the two recording calls.
    device->recordDisplayLists = true;
    Lines recorded = kFixedFunctionPass;
    recorded.insert(recorded.begin(), "BeginRecording");
    recorded.push_back("EndRecording");
    EXPECT_EQ(recorded, Calls([&] { EXPECT_EQ(channels, material->SetPass(0)); }));
    EXPECT_EQ(1, device->displayListsMade);
}

TEST_F(MaterialPassTest, GlobalKeywordsAreRestoredAfterEverySetUp)
{
    Shader* other = MakeShader(kPassesShader);
    material->SetShaderKeywords({"SPECULAR_ON"});
    const ShaderKeywordSet global(uint64_t(1) << keywords::Create("GLOBAL_FOG"));
    const std::function<const ChannelAssigns*()> setUps[] = {
        [&] { return material->SetPass(1); },
        [&] { return material->SetPass(1, 0, false); },
        [&] { return material->SetPassWithShader(1, other, 0); },
        [&] { return material->SetShadowCasterPass(0); },
        [&] { return material->SetShadowCollectorPass(0); },
        [&] { return material->SetShadowCasterPassWithShader(other, 0); },
        [&] { return material->SetShadowCollectorPassWithShader(other, 0); },
    };
    int index = 0;
    for (const auto& setUp : setUps)
    {
        SCOPED_TRACE(index++);
        g_ShaderKeywords = global;
        const Lines calls = Calls([&] { EXPECT_NE(nullptr, setUp()); });
        EXPECT_EQ(global, g_ShaderKeywords);
        EXPECT_FALSE(Has(calls, "Vertex program !!ARBvp1.0 plain"));
    }
    // The pass variant was chosen with the material's keyword on top of the global ones.
    material->InvalidateDisplayLists();
    EXPECT_TRUE(Has(Calls([&] { material->SetPass(1); }), "Vertex program !!ARBvp1.0 specular"));
    const Material::CachedShaderPass& entry = material->GetCachedSubShaders()[0].passes[1];
    EXPECT_EQ(global.GetMask() | material->GetShaderKeywordSet().GetMask(), entry.keywords.GetMask());
    g_ShaderKeywords.Reset();
}

TEST_F(MaterialPassTest, RecordsOnceReplaysAndRecordsAgainAfterAChange)
{
    const ChannelAssigns* recordedChannels = nullptr;
    Lines first = Calls([&] { recordedChannels = material->SetPass(1); });
    ASSERT_NE(nullptr, recordedChannels);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ("BeginRecording", first.front());
    EXPECT_EQ("EndRecording", first.back());
    EXPECT_EQ(1, device->displayListsMade);
    const ChannelAssigns* replayed = nullptr;
    EXPECT_EQ(Lines{"DisplayList::Call 1"}, Calls([&] { replayed = material->SetPass(1); }));
    EXPECT_EQ(recordedChannels, replayed);

    struct Change
    {
        const char* what;
        std::function<void()> apply;
    };
    const int globalKeyword = keywords::Create("GLOBAL_KW");
    const Change changes[] = {
        {"a property", [&] { material->SetFloat(FastPropertyName("_Other"), 3); }},
        {"a property through a texture's change notice", [&] { material->SetPropertiesChanged(); }},
        {"the global fog mode", [&] { Tintcraft::g_GlobalFogMode = 2; }},
        {"a global keyword", [&] { g_ShaderKeywords.Enable(globalKeyword); }},
        {"the material's keywords", [&] { material->SetShaderKeywords({"SPECULAR_ON"}); }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        const int made = device->displayListsMade;
        change.apply();
        const Lines again = Calls([&] { material->SetPass(1); });
        ASSERT_FALSE(again.empty());
        EXPECT_EQ("BeginRecording", again.front());
        EXPECT_EQ(made + 1, device->displayListsMade);
        EXPECT_EQ(1, device->displayListsAlive);
        EXPECT_EQ(Lines{"DisplayList::Call " + std::to_string(made + 1)}, Calls([&] { material->SetPass(1); }));
    }
    g_ShaderKeywords.Reset();
    Tintcraft::g_GlobalFogMode = 0;
}

TEST_F(MaterialPassTest, GrabPassesAreNeverRecorded)
{
    ASSERT_TRUE(shader->IsGrabPass(0, 2));
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(Has(Calls([&] { material->SetPass(2); }), "BeginRecording"));
    EXPECT_EQ(0, device->displayListsMade);
}

TEST_F(MaterialPassTest, ShadowPassesAreCachedRegardlessOfFog)
{
    const std::function<const ChannelAssigns*()> variants[] = {[&] { return material->SetShadowCasterPass(0); },
                                                                [&] { return material->SetShadowCollectorPass(0); }};
    const char* const programs[] = {"Vertex program !!ARBvp1.0 caster", "Vertex program !!ARBvp1.0 collector"};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(programs[i]);
        Tintcraft::g_GlobalFogMode = 0;
        const Lines recorded = Calls([&] { variants[i](); });
        EXPECT_TRUE(Has(recorded, "BeginRecording"));
        EXPECT_TRUE(Has(recorded, programs[i]));
        const std::string replay = "DisplayList::Call " + std::to_string(device->displayListsMade);
        Tintcraft::g_GlobalFogMode = 3;
        EXPECT_EQ(Lines{replay}, Calls([&] { variants[i](); }));
        g_ShaderKeywords.Enable(keywords::Create("SHADOWS_SOFT"));
        EXPECT_TRUE(Has(Calls([&] { variants[i](); }), "BeginRecording"));
        g_ShaderKeywords.Reset();
    }
    Tintcraft::g_GlobalFogMode = 0;
    // The shader-given forms never use the cache.
    const int made = device->displayListsMade;
    EXPECT_FALSE(Has(Calls([&] { material->SetShadowCasterPassWithShader(shader, 0); }), "BeginRecording"));
    EXPECT_EQ(made, device->displayListsMade);
}

TEST_F(MaterialPassTest, SetPassWithoutRecordingLeavesTheCacheButDropsItWhenChanged)
{
    material->SetPass(1);
    ASSERT_EQ(1, device->displayListsAlive);
    const Lines direct = Calls([&] { material->SetPass(1, 0, false); });
    EXPECT_FALSE(Has(direct, "BeginRecording"));
    EXPECT_FALSE(Has(direct, "DisplayList::Call 1"));
    EXPECT_EQ(1, device->displayListsAlive);
    material->SetFloat(FastPropertyName("_Other"), 2);
    Calls([&] { material->SetPass(1, 0, false); });
    EXPECT_EQ(0, device->displayListsAlive);
    EXPECT_FALSE(material->GetPropertiesChanged());
}

TEST_F(MaterialPassTest, OnlyTheMaterialsOwnShaderIsCached)
{
    Shader* other = MakeShader(kPassesShader);
    EXPECT_FALSE(Has(Calls([&] { material->SetPassWithShader(1, other, 0); }), "BeginRecording"));
    EXPECT_TRUE(Has(Calls([&] { material->SetPassWithShader(1, shader, 0); }), "BeginRecording"));
    EXPECT_EQ(Lines{"DisplayList::Call 1"}, Calls([&] { material->SetPassWithShader(1, shader, 0); }));
}

TEST_F(MaterialPassTest, FailedRecordingLeavesTheEntryEmpty)
{
    device->failEndRecording = true;
    for (int i = 0; i < 2; ++i)
    {
        const Lines calls = Calls([&] { material->SetPass(1); });
        EXPECT_EQ("BeginRecording", calls.front());
        EXPECT_EQ("EndRecording", calls.back());
    }
    EXPECT_EQ(nullptr, material->GetCachedSubShaders()[0].passes[1].displayList);
}

TEST_F(MaterialPassTest, RecordedListsGoWithTheShaderOrTheMaterial)
{
    const std::function<void()> endings[] = {
        [&] { Shader::ReloadAllShaders(); },
        [&] { material->SetShader(MakeShader(kPassesShader)); },
        [&] { DestroySingleObject(material); },
    };
    for (const auto& end : endings)
    {
        if (Object::IDToPointerNoThreadCheck(material->GetInstanceID()) == nullptr)
            material = MakeMaterial(shader);
        material->SetPass(1);
        material->SetShadowCasterPass(0);
        ASSERT_EQ(2, device->displayListsAlive);
        end();
        EXPECT_EQ(0, device->displayListsAlive);
    }
}

TEST_F(MaterialPassTest, ClearingTheShaderStopsReplayingItsPasses)
{
    material->SetPass(0);
    material->SetShader(nullptr);
    const Lines calls = Calls([&] { material->SetPass(0); });
    EXPECT_FALSE(Has(calls, "DisplayList::Call 1"));
    // The default shader's pass: a constant colour in one combiner stage.
    EXPECT_TRUE(Has(calls, "SetTextureCombiners"));
}

TEST_F(MaterialPassTest, ShadowPassHashesFollowTheValuesTheirProgramsRead)
{
    Material* unshaded = MakeMaterial(nullptr);
    EXPECT_EQ(0u, unshaded->GetShadowCasterHash());
    EXPECT_EQ(0u, unshaded->GetShadowCollectorHash());

    const uint32_t caster = material->GetShadowCasterHash();
    const uint32_t collector = material->GetShadowCollectorHash();
    EXPECT_NE(0u, caster);
    EXPECT_NE(0u, collector);
    material->SetFloat(FastPropertyName("_Other"), 7);
    EXPECT_EQ(caster, material->GetShadowCasterHash());
    EXPECT_EQ(collector, material->GetShadowCollectorHash());
    material->SetFloat(FastPropertyName("_Cutoff"), 0.25f);
    EXPECT_NE(caster, material->GetShadowCasterHash());
    EXPECT_EQ(collector, material->GetShadowCollectorHash());
    const uint32_t caster2 = material->GetShadowCasterHash();
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(caster2, material->GetShadowCasterHash());
    EXPECT_NE(collector, material->GetShadowCollectorHash());

    // The same values give the same hashes; keywords take part.
    Material* twin = MakeMaterial(shader);
    twin->SetFloat(FastPropertyName("_Cutoff"), 0.25f);
    twin->SetColor(FastPropertyName("_Color"), ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(material->GetShadowCasterHash(), twin->GetShadowCasterHash());
    twin->SetShaderKeywords({"SPECULAR_ON"});
    EXPECT_NE(material->GetShadowCasterHash(), twin->GetShadowCasterHash());
}
