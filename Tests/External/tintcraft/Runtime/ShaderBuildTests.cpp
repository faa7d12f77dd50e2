// Shader text to runtime shader: sub-shader choice by LOD, queues, fallback, use-passes, render paths
// and the support test.

#include "Tests/External/tintcraft/Runtime/RuntimeShaderTestDevice.h"

#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "External/tintcraft/Library/TexEnv.h"
#include "Tests/Support/Engine/LogCapture.h"

using namespace Tintcraft;

namespace
{
const char* const kLodShader =
    "Shader \"Lods\" {\n"
    "SubShader { LOD 300 Tags { \"QUEUE\" = \"Transparent+1\" } Pass { Name \"A\" } }\n"
    "SubShader { LOD 200 Tags { \"QUEUE\" = \"Overlay\" } Pass { Name \"B\" } }\n"
    "SubShader { LOD 100 Pass { Name \"C\" } }\n"
    "}";
}

TEST_F(RuntimeShaderTest, ActiveSubShaderIsTheFirstWithinTheLODLimit)
{
    struct Case { int limit; int active; int queue; };
    const Case cases[] = {{1000, 0, 3001}, {250, 1, 4000}, {150, 2, 2000}, {50, 0, 3001}};
    IntShader* shader = Build(kLodShader);
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(3, shader->GetSubShaderCount());
    for (const Case& c : cases)
    {
        shader->SetMaximumShaderLOD(c.limit);
        EXPECT_EQ(c.active, shader->GetActiveSubShaderIndex()) << c.limit;
        EXPECT_EQ(c.queue, shader->GetRenderQueue()) << c.limit;
    }
    // The global limit applies while the shader's own is -1.
    shader->SetMaximumShaderLOD(-1);
    g_GlobalMaximumShaderLOD = 250;
    shader->PostLoad();
    EXPECT_EQ(1, shader->GetActiveSubShaderIndex());
    // A sub-shader without a queue tag reports the shader's queue.
    EXPECT_EQ(4000, shader->GetRenderQueue(2));
    EXPECT_EQ(3001, shader->GetRenderQueue(0));
}

TEST(ParseQueueAndOffset, NamedQueuesWithOffsets)
{
    struct Case { const char* text; bool ok; int queue; };
    const Case cases[] = {{"Transparent+1", true, 3001}, {"transparent", true, 3000}, {"Geometry-10", true, 1990},
                          {"AlphaTest +5", true, 2455}, {"AlphaTest + 5", false, -7}, {"Background", true, 1000}, {"Overlay", true, 4000},
                          {"Transparentx", false, -7}, {"Opaque", false, -7}, {"", false, -7},
                          {"Overlay+99999999999999", true, 0x7FFFFFFF}};
    for (const Case& c : cases)
    {
        int queue = -7;
        EXPECT_EQ(c.ok, ParseQueueAndOffset(c.text, queue)) << c.text;
        EXPECT_EQ(c.queue, queue) << c.text;
    }
}

TEST_F(RuntimeShaderTest, UndefinedQueueLogsAndKeepsTheDefault)
{
    LogCapture log(LogCapture::kConsoleLines);
    IntShader* shader = Build("Shader \"Q\" { SubShader { Tags { \"QUEUE\" = \"Later\" } Pass { } } }");
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(2000, shader->GetRenderQueue());
    EXPECT_TRUE(log.Contains("Undefined Queue: 'Later'"));
}

TEST_F(RuntimeShaderTest, FallbackAppendsCopiesOfTheFallbackSubShaders)
{
    IntShader* base = Build("Shader \"Base\" { SubShader { LOD 100 Pass { Name \"P\" } } SubShader { Pass { } } }");
    ASSERT_NE(nullptr, base);
    MapShaderLookup lookup;
    lookup.shaders.push_back({"Base", base});
    IntShader* shader = Build("Shader \"Mine\" { SubShader { LOD 500 Pass { } } Fallback \"Base\" }", &lookup);
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(3, shader->GetSubShaderCount());
    EXPECT_EQ(100, shader->GetSubShader(1).GetLOD());
    // The copies share the passes.
    EXPECT_EQ(base->GetSubShader(0).GetPass(0), shader->GetSubShader(1).GetPass(0));
    EXPECT_EQ(2, base->GetSubShader(0).GetPass(0)->GetRefCount());
    shader->SetMaximumShaderLOD(200);
    EXPECT_EQ(1, shader->GetActiveSubShaderIndex());
}

TEST_F(RuntimeShaderTest, MissingFallbackIsReportedOnTheConsoleOnly)
{
    LogCapture log(LogCapture::kConsoleLines);
    MapShaderLookup lookup;
    IntShader* shader = Build("Shader \"Lonely\" { SubShader { Pass { } } Fallback \"Nowhere\" }", &lookup);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(1, shader->GetSubShaderCount());
    EXPECT_TRUE(log.Contains("Shader 'Lonely': fallback shader 'Nowhere' not found"));
}

TEST_F(RuntimeShaderTest, FallbackToItselfWarnsAndKeepsNoFallback)
{
    MapShaderLookup lookup;
    IntShader* shader = Build("Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }", &lookup);
    ASSERT_NE(nullptr, shader);
    EXPECT_TRUE(HasMessage("can't fallback to the same shader name 'Self'"));
    EXPECT_EQ("", shader->GetFallbackName());
    EXPECT_TRUE(lookup.requested.empty());
}

TEST_F(RuntimeShaderTest, UsePassSplitsAtTheLastSlashAndSharesPasses)
{
    IntShader* other = Build("Shader \"A/B\" { SubShader { Pass { Name \"C\" Cull Front } Pass { Name \"D\" } Pass { Name \"C\" } } }");
    ASSERT_NE(nullptr, other);
    MapShaderLookup lookup;
    lookup.shaders.push_back({"A/B", other});
    // The parser upper-cases pass names; "C" refers to both passes named C.
    IntShader* shader = Build("Shader \"User\" { SubShader { UsePass \"A/B/C\" Pass { } } }", &lookup);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ("A/B", lookup.requested.at(0));
    const SubShader& sub = shader->GetSubShader(0);
    ASSERT_EQ(3, sub.GetValidPassCount());
    EXPECT_EQ(other->GetSubShader(0).GetPass(0), sub.GetPass(0));
    EXPECT_EQ(other->GetSubShader(0).GetPass(2), sub.GetPass(1));
}

TEST_F(RuntimeShaderTest, UnresolvedUsePassDropsItsSubShader)
{
    IntShader* other = Build("Shader \"A/B\" { SubShader { Pass { Name \"C\" } } }");
    MapShaderLookup lookup;
    lookup.shaders.push_back({"A/B", other});
    struct Case { const char* reference; bool error; };
    const Case cases[] = {{"A/B/Missing", false}, {"Nowhere/C", false}, {"NoSlash", true}, {"/C", true}};
    for (const Case& c : cases)
    {
        IntShader* shader = Build(std::string("Shader \"U\" { SubShader { UsePass \"") + c.reference + "\" } SubShader { Pass { } } }", &lookup);
        ASSERT_NE(nullptr, shader) << c.reference;
        EXPECT_EQ(1, shader->GetSubShaderCount()) << c.reference;
        EXPECT_EQ(c.error, HasMessage(std::string("UsePass: unable to separate shader/passname part in '") + c.reference + "'")) << c.reference;
    }
}

TEST_F(RuntimeShaderTest, RenderPathsFromLightModes)
{
    struct Case { const char* passes; uint32_t paths; bool forwardAdd; };
    const Case cases[] = {
        {"Pass { } Pass { }", 5, false},
        {"Pass { Lighting On }", 1, false},
        {"Pass { Tags { \"LIGHTMODE\" = \"forwardbase\" } } Pass { Tags { \"LIGHTMODE\" = \"ForwardAdd\" } }", 4, true},
        {"Pass { Tags { \"LIGHTMODE\" = \"VertexLM\" } } Pass { Tags { \"LIGHTMODE\" = \"PrepassBase\" } }", 10, false},
        {"Pass { Tags { \"LIGHTMODE\" = \"ShadowCaster\" } }", 0, false},
    };
    for (const Case& c : cases)
    {
        IntShader* shader = Build(std::string("Shader \"R\" { SubShader { ") + c.passes + " } }");
        ASSERT_NE(nullptr, shader) << c.passes;
        EXPECT_EQ(c.paths, shader->GetSubShader(0).GetRenderPaths()) << c.passes;
        EXPECT_EQ(c.forwardAdd, shader->GetSubShader(0).GetHasForwardAdd()) << c.passes;
    }
}

TEST_F(RuntimeShaderTest, InvalidLightModeIsLoggedAndTreatedAsAlways)
{
    LogCapture log(LogCapture::kConsoleLines);
    IntShader* shader = Build("Shader \"L\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"Sideways\" } } } }");
    ASSERT_NE(nullptr, shader);
    EXPECT_TRUE(log.Contains("Invalid lightMode: Sideways"));
    EXPECT_EQ(kPassAlways, shader->GetSubShader(0).GetPass(0)->GetLightMode());
}

TEST_F(RuntimeShaderTest, RequireOptionsSoftVegetationIsFoundInAnyCase)
{
    IntShader* shader = Build(
        "Shader \"V\" { SubShader { Pass { Tags { \"REQUIREOPTIONS\" = \"a SoftVegetation b\" } } "
        "Pass { Tags { \"RequireOptions\" = \"SOFTVEGETATION\" } } } }");
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(uint32_t(kPassOptionSoftVegetation), shader->GetSubShader(0).GetPass(0)->GetPassOptions() & 0xFFFF);
    EXPECT_EQ(0u, shader->GetSubShader(0).GetPass(1)->GetPassOptions() & 0xFFFF);
}

TEST_F(RuntimeShaderTest, ShadowPassesAndTags)
{
    IntShader* shader = Build(
        "Shader \"S\" { SubShader { Tags { \"IGNOREPROJECTOR\" = \"true\" \"ForceNoShadowCasting\" = \"true\" } "
        "Pass { } Pass { Tags { \"LIGHTMODE\" = \"shadowcaster\" } } Pass { Tags { \"LIGHTMODE\" = \"SHADOWCOLLECTOR\" } } } }");
    ASSERT_NE(nullptr, shader);
    const SubShader& sub = shader->GetSubShader(0);
    EXPECT_EQ(sub.GetPass(1), sub.GetShadowCasterPass());
    EXPECT_EQ(sub.GetPass(2), sub.GetShadowCollectorPass());
    EXPECT_FALSE(sub.GetCastsShadows());
    EXPECT_TRUE(shader->GetIgnoreProjector());
    EXPECT_EQ(sub.GetPass(1), FindLightModePass(*shader, kPassShadowCaster));
}

TEST_F(RuntimeShaderTest, UnsupportedPassOnFixedFunctionDeviceDropsTheSubShader)
{
    gGraphicsCaps.hasBlendSubtract = false;
    IntShader* shader = Build(
        "Shader \"F\" { SubShader { Pass { BlendOp Sub } } SubShader { Pass { Tags { \"LIGHTMODE\" = \"VertexLMRGBM\" } BlendOp Sub } Pass { } } "
        "SubShader { Pass { Tags { \"LIGHTMODE\" = \"SHADOWCASTER\" } BlendOp Sub } Pass { } } }");
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(2, shader->GetSubShaderCount());
    // The RGBM pass is removed; the shadow caster stays in the list but is not counted.
    EXPECT_EQ(1, shader->GetSubShader(0).GetTotalPassCount());
    EXPECT_EQ(1, shader->GetSubShader(0).GetValidPassCount());
    EXPECT_EQ(2, shader->GetSubShader(1).GetTotalPassCount());
    EXPECT_EQ(1, shader->GetSubShader(1).GetValidPassCount());
}

TEST_F(RuntimeShaderTest, WithoutFixedFunctionOnlyShadowPassesMayRemain)
{
    gGraphicsCaps.hasFixedFunction = false;
    IntShader* shader = Build(
        "Shader \"N\" { SubShader { Pass { } } "
        "SubShader { Pass { } Pass { Tags { \"LIGHTMODE\" = \"SHADOWCASTER\" } "
        "Program \"vp\" { SubProgram { \"!!ARBvp1.0 v\" } } Program \"fp\" { SubProgram { \"!!ARBfp1.0 f\" } } } } }");
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(1, shader->GetSubShaderCount());
    EXPECT_TRUE(shader->GetSubShader(0).GetOnlyShadowPassesLeft());
    EXPECT_EQ(1, shader->GetSubShader(0).GetValidPassCount());
}

TEST_F(RuntimeShaderTest, NoSurvivingSubShaderWarnsUnlessFallbackIsOff)
{
    device->refuseCombiners = true;
    EXPECT_EQ(nullptr, Build("Shader \"X\" { SubShader { Pass { } } }"));
    EXPECT_TRUE(HasMessage("No subshaders can run on this graphics card"));
    EXPECT_EQ(nullptr, Build("Shader \"X\" { SubShader { Pass { } } Fallback Off }"));
    EXPECT_FALSE(HasMessage("No subshaders can run on this graphics card"));
}

TEST_F(RuntimeShaderTest, ForceSupportedSubShaderSurvivesTheSupportTest)
{
    device->refuseCombiners = true;
    IntShader* shader = Build("Shader \"D\" { SubShader { Tags { \"ForceSupported\" = \"True\" } Pass { } } }");
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(1, shader->GetSubShaderCount());
}

TEST_F(RuntimeShaderTest, DefaultPropertiesFromThePropertiesBlock)
{
    IntShader* shader = Build(
        "Shader \"P\" { Properties { _Color (\"C\", Color) = (1,0.5,0.25,1) _Shine (\"S\", Range(0.1, 1)) = 0.7 "
        "_Vec (\"V\", Vector) = (1,2,3,4) _MainTex (\"T\", 2D) = \"white\" { TexGen EyeLinear } } SubShader { Pass { } } }");
    ASSERT_NE(nullptr, shader);
    PropertySheet* sheet = shader->MakeProperties();
    const FastPropertyName color("_Color"), shine("_Shine"), vec("_Vec"), tex("_MainTex");
    EXPECT_TRUE(sheet->GetColorTag(color));
    EXPECT_FALSE(sheet->GetColorTag(vec));
    EXPECT_FLOAT_EQ(0.25f, sheet->GetVector(color).z);
    EXPECT_FLOAT_EQ(0.7f, sheet->GetFloat(shine));
    EXPECT_FLOAT_EQ(4.0f, sheet->GetVector(vec).w);
    TexEnv* env = sheet->GetTexEnv(tex);
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(kTexGenEyeLinear, env->GetTexGen());
    EXPECT_EQ(kTexDim2D, env->GetDeclaredDim());
    EXPECT_EQ(FastPropertyName("white"), env->GetDefaultTextureName());
    EXPECT_EQ(sheet, env->GetOwnerSheet());
    EXPECT_EQ(1, sheet->GetRefCount());
    sheet->Release();
}

TEST_F(RuntimeShaderTest, RenderPathSubShadersYieldToEarlierPaths)
{
    // Sub-shader 0 serves forward, 1 deferred and lightmapped vertex-lit, 2 vertex-lit.
    IntShader* shader = Build(
        "Shader \"Paths\" { SubShader { Pass { Tags { \"LIGHTMODE\" = \"ForwardBase\" } } } "
        "SubShader { Pass { Tags { \"LIGHTMODE\" = \"PrepassBase\" } } Pass { Tags { \"LIGHTMODE\" = \"VertexLM\" } } } "
        "SubShader { Pass { Tags { \"LIGHTMODE\" = \"Vertex\" } } } }");
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(2, shader->GetRenderPathSubShader(0));   // vertex-lit
    EXPECT_EQ(1, shader->GetRenderPathSubShader(1));   // lightmapped vertex-lit keeps its own
    EXPECT_EQ(0, shader->GetRenderPathSubShader(2));   // forward
    EXPECT_EQ(-1, shader->GetRenderPathSubShader(3));  // deferred: forward is served by an earlier one
}

TEST_F(RuntimeShaderTest, UsedVertexComponentsOfFixedFunctionPasses)
{
    IntShader* shader = Build(
        "Shader \"C\" { SubShader { Pass { Lighting On SetTexture [_MainTex] { combine texture } } "
        "Pass { Tags { \"LIGHTMODE\" = \"VertexLM\" } BindChannels { Bind \"vertex\", vertex Bind \"texcoord1\", texcoord0 } } } }");
    ASSERT_NE(nullptr, shader);
    Pass& lit = *shader->GetSubShader(0).GetPass(0);
    Pass& lightmapped = *shader->GetSubShader(0).GetPass(1);
    // Default channels: vertex, normal for lighting, the first texture coordinate for the stage.
    const uint32_t litMask = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTexCoord0;
    EXPECT_EQ(litMask, lit.CalculateUsedVertexComponents(false));
    EXPECT_EQ(litMask, shader->GetSubShader(0).GetUsedChannels() & litMask);
    EXPECT_EQ(0u, lightmapped.CalculateUsedVertexComponents(false));
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskTexCoord1), lightmapped.CalculateUsedVertexComponents(true));
}

TEST_F(RuntimeShaderTest, UsedVertexComponentsFollowTheLightmapVariants)
{
    const uint32_t V = kShaderChannelMaskVertex, N = kShaderChannelMaskNormal, C = kShaderChannelMaskColor,
                   T1 = kShaderChannelMaskTexCoord1, Tan = kShaderChannelMaskTangent;
    struct Case
    {
        const char* variants;
        uint32_t lightmapped, plain;
    };
    const Case cases[] = {
        // Variants with and without LIGHTMAP_ON read different channels.
        {"SubProgram { Keywords { \"LIGHTMAP_OFF\" } Bind \"vertex\" Vertex Bind \"normal\" Normal \"!!ARBvp1.0 off\" } "
         "SubProgram { Keywords { \"LIGHTMAP_ON\" } Bind \"vertex\" Vertex Bind \"texcoord1\" TexCoord1 \"!!ARBvp1.0 on\" }",
         V | T1, V | N},
        // LIGHTMAP_ON among other keywords still makes a lightmap variant.
        {"SubProgram { Keywords { \"DIRLIGHTMAP_ON\" \"LIGHTMAP_ON\" } Bind \"vertex\" Vertex Bind \"tangent\" TexCoord2 \"!!ARBvp1.0 on\" } "
         "SubProgram { Bind \"vertex\" Vertex \"!!ARBvp1.0 none\" }",
         V | Tan, V},
        // No variant of the asked kind: the channels of all variants.
        {"SubProgram { Bind \"vertex\" Vertex Bind \"normal\" Normal \"!!ARBvp1.0 a\" } "
         "SubProgram { Keywords { \"OTHER\" } Bind \"vertex\" Vertex Bind \"color\" Color \"!!ARBvp1.0 b\" }",
         V | N | C, V | N | C},
        {"SubProgram { Keywords { \"LIGHTMAP_ON\" } Bind \"vertex\" Vertex Bind \"texcoord1\" TexCoord1 \"!!ARBvp1.0 on\" }", V | T1, V | T1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.variants);
        IntShader* shader = Build(std::string("Shader \"LM\" { SubShader { Pass { Program \"vp\" { ") + c.variants + " } } } }");
        ASSERT_NE(nullptr, shader) << (errors.IsEmpty() ? "" : errors.GetErrors().begin()->message);
        Pass& pass = *shader->GetSubShader(0).GetPass(0);
        ASSERT_TRUE(pass.GetState().HasProgram(kShaderVertex));
        EXPECT_EQ(c.lightmapped, pass.CalculateUsedVertexComponents(true));
        EXPECT_EQ(c.plain, pass.CalculateUsedVertexComponents(false));
    }
}
