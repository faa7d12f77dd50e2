#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/ParserShaderDump.h"
#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/ShaderParser.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "External/tintcraft/Library/TintcraftSetup.h"

using namespace Tintcraft;

namespace
{
std::string ReadFixture(const char* name)
{
    std::ifstream file(std::string(TINTCRAFT_TEST_DATA) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each test starts with fresh tag, property-name and keyword registries.
class ShaderParser : public ::testing::Test
{
protected:
    void SetUp() override { CleanupTintcraft(); }
    void TearDown() override { CleanupTintcraft(); }

    std::unique_ptr<ParserShader> Parse(const std::string& text, GfxDeviceRenderer renderer = kGfxRendererOpenGL)
    {
        return std::unique_ptr<ParserShader>(PreParseShader(text.data(), text.size(), renderer, errors));
    }
    // "line: message" per entry, in set order; warnings are marked.
    std::string Messages() const
    {
        std::string s;
        for (const ShaderErrors::ShaderError& e : errors.GetErrors())
            s += std::to_string(e.line) + ": " + (e.warning ? "warning: " : "") + e.message + "\n";
        return s;
    }
    const ParserPass& PassAt(const ParserShader& shader, size_t subShader, size_t pass)
    {
        return static_cast<const ParserPass&>(*shader.m_SubShaders.at(subShader)->m_Passes.at(pass));
    }
    // Wraps state commands and stages into one pass of one sub-shader.
    static std::string InPass(const std::string& body) { return "Shader \"S\" { SubShader { Pass { " + body + " } } }"; }

    ShaderErrors errors;
};
}  // namespace

TEST_F(ShaderParser, EveryConstructParsesIntoTheExpectedTree)
{
    std::unique_ptr<ParserShader> shader = Parse(ReadFixture("Everything.shader"));
    ASSERT_TRUE(shader) << Messages();
    EXPECT_EQ("", Messages());
    EXPECT_EQ(ReadFixture("Everything.tree"), DumpParserShader(*shader));
    EXPECT_EQ("Test/Everything", g_LastParsedShaderName);
}

TEST_F(ShaderParser, NameAndEmptyBodyGiveAnEmptyShader)
{
    std::unique_ptr<ParserShader> shader = Parse("Shader \"Empty\" { }");
    ASSERT_TRUE(shader);
    EXPECT_EQ("Empty", shader->m_Name);
    EXPECT_TRUE(shader->m_Props.m_Props.empty());
    EXPECT_TRUE(shader->m_SubShaders.empty());
    EXPECT_FALSE(shader->m_FallbackOff);
}

TEST_F(ShaderParser, OuterStateReachesInnerPassesUnlessOverridden)
{
    std::unique_ptr<ParserShader> shader = Parse(
        "Shader \"S\" { Category { Cull Off SubShader { Pass { } ZWrite Off Pass { Cull Front } Pass { } } } "
        "SubShader { Pass { } } }");
    ASSERT_TRUE(shader) << Messages();
    EXPECT_EQ(0, PassAt(*shader, 0, 0).m_State.m_Culling);
    EXPECT_TRUE(PassAt(*shader, 0, 0).m_State.m_ZWrite);
    EXPECT_EQ(1, PassAt(*shader, 0, 1).m_State.m_Culling);
    EXPECT_FALSE(PassAt(*shader, 0, 1).m_State.m_ZWrite);
    EXPECT_EQ(0, PassAt(*shader, 0, 2).m_State.m_Culling);
    EXPECT_FALSE(PassAt(*shader, 0, 2).m_State.m_ZWrite);
    EXPECT_EQ(2, PassAt(*shader, 1, 0).m_State.m_Culling);  // outside the category
}

TEST_F(ShaderParser, PassTagsDoNotOverrideOrLeakIntoTheSubShader)
{
    std::unique_ptr<ParserShader> shader = Parse(
        "Shader \"S\" { SubShader { Tags { \"Queue\" = \"Geometry\" } Pass { Tags { \"Queue\" = \"Overlay\" "
        "\"LightMode\" = \"Always\" } } } }");
    ASSERT_TRUE(shader) << Messages();
    const std::map<int, int>& passTags = PassAt(*shader, 0, 0).m_State.m_Tags;
    EXPECT_EQ(GetShaderTagID("Geometry"), passTags.at(GetShaderTagID("Queue")));
    EXPECT_EQ(GetShaderTagID("Always"), passTags.at(GetShaderTagID("LightMode")));
    const std::map<int, int>& subShaderTags = shader->m_SubShaders[0]->m_Tags;
    EXPECT_EQ(1u, subShaderTags.size());
    EXPECT_EQ(0u, subShaderTags.count(GetShaderTagID("LightMode")));
}

TEST_F(ShaderParser, RenderStateCommandsSetTheirFields)
{
    std::unique_ptr<ParserShader> shader = Parse(InPass("AlphaTest Greater [_Cutoff] Blend SrcAlpha OneMinusSrcAlpha"));
    ASSERT_TRUE(shader) << Messages();
    const ParserShaderState& s = PassAt(*shader, 0, 0).m_State;
    EXPECT_EQ(5, s.m_AlphaTest);
    EXPECT_EQ(FastPropertyName("_Cutoff").index, s.m_AlphaTestValue.m_Name);
    EXPECT_EQ(5, s.m_SrcBlend);
    EXPECT_EQ(10, s.m_DestBlend);
    EXPECT_EQ(5, s.m_SrcBlendAlpha);
    EXPECT_EQ(10, s.m_DestBlendAlpha);

    shader = Parse(InPass("AlphaTest Greater [_Cutoff] AlphaTest Off Blend SrcAlpha One Blend Off"));
    ASSERT_TRUE(shader) << Messages();
    const ParserShaderState& off = PassAt(*shader, 0, 0).m_State;
    EXPECT_EQ(0, off.m_AlphaTest);
    EXPECT_EQ(FastPropertyName("_Cutoff").index, off.m_AlphaTestValue.m_Name);  // reference kept
    EXPECT_EQ(1, off.m_SrcBlend);
    EXPECT_EQ(0, off.m_DestBlend);
    EXPECT_EQ(1, off.m_SrcBlendAlpha);
    EXPECT_EQ(0, off.m_DestBlendAlpha);
}

TEST_F(ShaderParser, DefaultStateReferencesTheGlobalFogAndAConstantFogColourReplacesIt)
{
    std::unique_ptr<ParserShader> shader = Parse("Shader \"S\" { SubShader { Pass { } Pass { Fog { Color (1,0,0,1) } } } }");
    ASSERT_TRUE(shader) << Messages();
    const ParserShaderState& def = PassAt(*shader, 0, 0).m_State;
    EXPECT_EQ(FastPropertyName("nerin_FogColor").index, def.m_FogColor.m_Name);
    EXPECT_EQ(FastPropertyName("nerin_FogStart").index, def.m_FogStart.m_Name);
    EXPECT_EQ(FastPropertyName("nerin_FogEnd").index, def.m_FogEnd.m_Name);
    EXPECT_EQ(FastPropertyName("nerin_FogDensity").index, def.m_FogDensity.m_Name);
    const ParserShaderState& set = PassAt(*shader, 0, 1).m_State;
    EXPECT_EQ(-1, set.m_FogColor.m_Name);
    EXPECT_EQ(1.0f, set.m_FogColor.m_Comps[0].m_Val);
    EXPECT_EQ(1.0f, set.m_FogColor.m_Comps[3].m_Val);
}

TEST_F(ShaderParser, CombinersAreEncoded)
{
    struct Case { const char* combine; unsigned colour; unsigned alpha; };
    const Case cases[] = {
        {"Texture * Primary Double", 0x02010103, 0x02010103},
        {"Previous Lerp (Texture) Constant", 0x01008102, 0x01008102},
        {"Texture * Primary, Texture", 0x01010103, 0x01050004},
        {"One - Texture", 0x01090000, 0x01090000},
        {"Texture + Primary Quad", 0x04010203, 0x04010203},
        {"Texture +- Primary", 0x01010303, 0x01010303},
        {"Texture + - Primary", 0x01010303, 0x01010303},
        {"Texture - One - Primary", 0x0101040B, 0x0101040B},
        {"Texture Dot3 Primary", 0x01010603, 0x01010603},
        {"Texture Dot3rgba Primary", 0x01010703, 0x01010703},
        {"Texture * Primary + Constant", 0x0101A302, 0x0101A302},
        {"Texture * Primary + - Constant", 0x0101C302, 0x0101C302},
        {"Texture * One - Primary - Constant alpha", 0x0101EB06, 0x0101EB06},
        {"Previous, Previous * Texture alpha", 0x01000000, 0x01040105},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ParserShader> shader = Parse(InPass(std::string("SetTexture [_T] { Combine ") + c.combine + " }"));
        ASSERT_TRUE(shader) << c.combine << "\n" << Messages();
        const ParserSetTexture& stage = PassAt(*shader, 0, 0).m_TexSetup.at(0);
        EXPECT_EQ(c.colour, (unsigned)stage.m_ColorCombiner) << c.combine;
        EXPECT_EQ(c.alpha, (unsigned)stage.m_AlphaCombiner) << c.combine;
    }
}

TEST_F(ShaderParser, SubProgramsAreSelectedByRendererPattern)
{
    struct Case { const char* name; int renderer; bool used; };
    const Case cases[] = {
        {"opengl ", 0, true}, {"opengl ", 1, false}, {"d3d9 ", 1, true}, {"d3d11 ", 2, true}, {"d3d9 ", 2, false},
        {"ps3 ", 3, true}, {"xbox360 ", 6, true}, {"gles ", 8, true}, {"glesdesktop ", 8, false},
        {"glesdesktop ", 10, true}, {"flash ", 9, true}, {"opengl ", 5, false}, {"anything", 4, true},
        {"anything", 7, true}, {"anything", 11, true}, {"OpenGL ", 0, false},
    };
    for (const Case& c : cases)
    {
        std::string text = InPass(std::string("Program \"vp\" { SubProgram \"") + c.name + "\" { \"a\" } SubProgram { \"b\" } }");
        std::unique_ptr<ParserShader> shader = Parse(text, (GfxDeviceRenderer)c.renderer);
        ASSERT_TRUE(shader) << Messages();
        const ParserProgram* program = PassAt(*shader, 0, 0).m_Programs[1].get();
        ASSERT_NE(nullptr, program);  // a program whose sub-programs are all dropped still fills the slot
        ASSERT_EQ(c.used ? 2u : 1u, program->m_SubPrograms.size()) << c.name << " renderer " << c.renderer;
        EXPECT_EQ("b", program->m_SubPrograms.back()->m_Source);  // an unnamed one after it is always used
    }
}

TEST_F(ShaderParser, ProgramTypeErrorsKeepTheTree)
{
    std::unique_ptr<ParserShader> shader = Parse(
        "Shader \"S\" { SubShader { Pass {\n"
        "Program \"vp\" { SubProgram { \"first\" } }\n"
        "Program \"vp\" { SubProgram { \"second\" } }\n"
        "Program \"VP\" { }\n"
        "} } }");
    ASSERT_TRUE(shader);
    EXPECT_EQ("3: Shader program of type 'vp' already exists\n4: Shader program had errors\n", Messages());
    EXPECT_TRUE(errors.HasErrors());
    EXPECT_EQ("second", PassAt(*shader, 0, 0).m_Programs[1]->m_SubPrograms.at(0)->m_Source);
}

TEST_F(ShaderParser, InvalidChannelBindingIsReportedAndLeftOut)
{
    std::unique_ptr<ParserShader> shader = Parse(InPass("BindChannels { Bind \"normal\", color Bind \"tangent\", texcoord2 Bind \"tangent\", normal }"));
    ASSERT_TRUE(shader);
    EXPECT_EQ("0: Invalid channel binding (1 to 2)\n0: Invalid channel binding (5 to 3)\n", Messages());
    const ParserBindChannels& channels = PassAt(*shader, 0, 0).m_State.m_BindChannels;
    EXPECT_EQ(-1, channels.m_Channels[2]);
    EXPECT_EQ(5, channels.m_Channels[7]);
    EXPECT_EQ(1u << 7, channels.m_TargetMap);
    EXPECT_EQ(1u << 5, channels.m_SourceMap);
}

TEST_F(ShaderParser, WarningsAndErrorDirectivesKeepTheTree)
{
    std::unique_ptr<ParserShader> shader = Parse("#warning Obsolete shader\nShader \"S\" { }");
    ASSERT_TRUE(shader);
    EXPECT_FALSE(errors.HasErrors());
    EXPECT_EQ("1: warning: Obsolete shader\n", Messages());

    errors = ShaderErrors();
    shader = Parse("Shader \"S\" {\n#error Broken\n}");
    ASSERT_TRUE(shader);
    EXPECT_TRUE(errors.HasErrors());
}

TEST_F(ShaderParser, ByteOrderMarkIsSkipped)
{
    std::unique_ptr<ParserShader> shader = Parse("\xEF\xBB\xBFShader \"S\" { }");
    ASSERT_TRUE(shader) << Messages();
    EXPECT_EQ("S", shader->m_Name);

    EXPECT_FALSE(Parse("\xEF\xBB\xBF"));
    EXPECT_EQ("1: Parse error: syntax error\n", Messages());
}

TEST_F(ShaderParser, FailedParseKeepsTheNameAndTheNextParseStartsClean)
{
    EXPECT_FALSE(Parse("Shader \"Broken\" { SubShader { Pass { Cull Off Program \"vp\" { SubProgram \"d3d9\" { "));
    EXPECT_EQ("Broken", g_LastParsedShaderName);

    errors = ShaderErrors();
    std::unique_ptr<ParserShader> shader = Parse(InPass("Program \"vp\" { SubProgram { \"x\" } }"));
    ASSERT_TRUE(shader) << Messages();
    const ParserPass& pass = PassAt(*shader, 0, 0);
    EXPECT_EQ(2, pass.m_State.m_Culling);
    ASSERT_TRUE(pass.m_Programs[1]);
    EXPECT_EQ(1u, pass.m_Programs[1]->m_SubPrograms.size());
}

TEST_F(ShaderParser, ProgramBlocksOutsidePassesHaveNoEffect)
{
    std::unique_ptr<ParserShader> shader =
        Parse("Shader \"S\" { SubShader { Program \"vp\" { SubProgram { \"x\" } } Pass { } } }");
    ASSERT_TRUE(shader) << Messages();
    EXPECT_FALSE(PassAt(*shader, 0, 0).m_Programs[1]);
}

// Syntax and scanner errors: the exact messages and lines, and no tree.
TEST_F(ShaderParser, MalformedTextsReportTheErrorAtTheFirstBadToken)
{
    struct Case { const char* text; const char* messages; };
    const Case cases[] = {
        {"", "1: Parse error: syntax error\n"},
        {"Shader \"S\" {\n SubShader { }\n}", "2: Parse error: syntax error\n"},
        {"Shader \"S\" { SubShader { Pass { } }\nProperties { } }", "2: Parse error: syntax error\n"},
        {"Shader \"S\" { Properties { }\nProperties { } }", "2: Parse error: syntax error\n"},
        {"Shader \"S\" { SubShader { Pass {\nSetTexture [_T]\nCull Off } } }", "3: Parse error: syntax error\n"},
        {"Shader \"S\" { Properties {\n_T (\"T\", 2D) = \"white\"\n_C (\"C\", Color) = (1,1,1,1) } }", "3: Parse error: syntax error\n"},
        {"#warning Obsolete shader\nShader \"S\" { Bogus }", "1: warning: Obsolete shader\n2: Parse error: syntax error\n"},
        {"Shader \"S\" { } trailing", "1: Parse error: syntax error\n"},
        {"Shader \"S\" {\n/* never closed\n\n", "4: Parse error: Block comment not closed (EOF in comment)\n4: Parse error: syntax error\n"},
        {"Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram {\nSetTexture [_A] 2D\nBind \"vertex\" Vertex } } } } }",
         "3: Parse error: syntax error\n"},
        {"Shader \"S\" { SubShader { Pass { ColorMaterial Ambient\nMaterial { Emission (1,1,1,1) } } } }",
         "2: Parse error: syntax error\n"},
        {"Shader \"S\" { SubShader { Pass { Blend SrcAlpha } } }", "1: Parse error: syntax error\n"},
        {"Shader \"S\" { SubShader { Pass { Combine Texture } } }", "1: Parse error: syntax error\n"},
        {"Shader \"S\" \"T\" { }", "1: Parse error: syntax error\n"},
        {"Shader \"S\" {\n#error no end", "2: Parse error: #error not terminated\n2: Parse error: syntax error\n"},
    };
    for (const Case& c : cases)
    {
        errors = ShaderErrors();
        EXPECT_FALSE(Parse(c.text)) << c.text;
        EXPECT_EQ(c.messages, Messages()) << c.text;
    }
}

TEST_F(ShaderParser, CompleteShaderSurvivesALaterScannerMessage)
{
    std::unique_ptr<ParserShader> shader = Parse("Shader \"S\" { }\n/* open");
    ASSERT_TRUE(shader);
    EXPECT_EQ("2: Parse error: Block comment not closed (EOF in comment)\n", Messages());
}

TEST_F(ShaderParser, DeepNestingExhaustsTheStackWithAMessage)
{
    auto nested = [](int depth) {
        std::string text = "Shader \"S\" { ";
        for (int i = 0; i < depth; ++i)
            text += "Category { ";
        for (int i = 0; i < depth; ++i)
            text += "} ";
        return text + "}";
    };
    EXPECT_TRUE(Parse(nested(1000))) << Messages();
    errors = ShaderErrors();
    EXPECT_FALSE(Parse(nested(5000)));
    EXPECT_EQ("1: Parse error: memory exhausted\n", Messages());
}

TEST_F(ShaderParser, TexturePropertyOptionsAndPropertyKinds)
{
    std::unique_ptr<ParserShader> shader = Parse(
        "Shader \"S\" { Properties { _R (\"R\", Range(0, 1)) = 5 _T (\"T\", 2D) = \"bump\" { TexGen CubeNormal } } }");
    ASSERT_TRUE(shader) << Messages();
    const std::vector<ParserProperty>& props = shader->m_Props.m_Props;
    ASSERT_EQ(2u, props.size());
    EXPECT_EQ(ParserProperty::kRange, props[0].m_Type);
    EXPECT_EQ(5.0f, props[0].m_Value[0]);  // outside its range, stored as written
    EXPECT_EQ(5, props[0].m_TexDimension);
    EXPECT_EQ(ParserProperty::kTexture, props[1].m_Type);
    EXPECT_EQ(5, props[1].m_TexGen);
    EXPECT_EQ("bump", props[1].m_DefaultTexture);
}

TEST_F(ShaderParser, OutOfRangeNumbersSaturateWhereAnIntIsNeeded)
{
    std::unique_ptr<ParserShader> shader = Parse(
        "Shader \"S\" { SubShader { LOD 99999999999 Pass { Stencil { ReadMask -99999999999 } "
        "Program \"vp\" { SubProgram { Vector 99999999999 [_A] -99999999999 } } } } }");
    ASSERT_TRUE(shader) << Messages();
    EXPECT_EQ(INT_MAX, shader->m_SubShaders[0]->m_LOD);
    EXPECT_EQ(0, PassAt(*shader, 0, 0).m_State.m_StencilReadMask);  // INT_MIN & 0xFF
    const ParserSubProgram::VectorParameter& p = PassAt(*shader, 0, 0).m_Programs[1]->m_SubPrograms[0]->m_VectorParams[0];
    EXPECT_EQ(INT_MAX, p.m_Index);
    EXPECT_EQ(INT_MIN, p.m_Dim);
}

TEST(ParserRecords, ChannelBindingCheckFollowsTheAllowedPairs)
{
    struct Case { int source; int component; bool allowed; };
    const Case cases[] = {
        {0, 1, true}, {1, 3, true}, {2, 2, true}, {3, 4, true}, {4, 12, true}, {5, 7, true}, {-1, 13, true},
        {2, 28, true}, {1, 2, false}, {5, 3, false}, {0, 2, false}, {3, 1, false}, {2, 4, false},
        {-1, 1, false},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        ParserBindChannels channels;
        channels.Bind(c.source, c.component, true, &errors);
        EXPECT_EQ(c.allowed, !errors.HasErrors()) << c.source << " to " << c.component;
        EXPECT_EQ(c.allowed, (channels.m_TargetMap & (1u << c.component)) != 0) << c.source << " to " << c.component;
    }
}

TEST(ParserRecords, UnknownSourceOnAnAttributeBindsNoChannelBit)
{
    ParserBindChannels channels;
    channels.Bind(-1, 20, true, nullptr);
    EXPECT_EQ(-1, channels.m_Channels[20]);
    EXPECT_EQ(1u << 20, channels.m_TargetMap);
    EXPECT_EQ(0u, channels.m_SourceMap);
}

TEST(ParserRecords, MergeReplacesBindingsOfTheSameComponent)
{
    ParserBindChannels target, other;
    target.Bind(3, 5, false, nullptr);
    target.Bind(0, 1, false, nullptr);
    other.Bind(4, 5, false, nullptr);
    target.MergeWith(other);
    EXPECT_EQ(4, target.m_Channels[5]);
    EXPECT_EQ(0, target.m_Channels[1]);
    EXPECT_EQ((1u << 5) | (1u << 1), target.m_TargetMap);
    EXPECT_EQ((1u << 3) | (1u << 4) | (1u << 0), target.m_SourceMap);
}

TEST(ParserRecords, KeywordsBeyondAFullRegistryAddNoBit)
{
    keywords::Cleanup();
    for (int i = 0; i < 45; ++i)
        keywords::Create("FILL_" + std::to_string(i));
    ParserSubProgram sub;
    sub.SetKeywords({"SPOT", "NOT_REGISTERED", "FILL_44"});
    EXPECT_EQ((uint64_t(1) << 63) | 1u, sub.m_Keywords);
    keywords::Cleanup();
}
