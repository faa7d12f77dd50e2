#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "External/tintcraft/Library/ParserContext.h"
#include "External/tintcraft/Library/ShaderErrors.h"
#include "ShaderGrammar.h"

using namespace Tintcraft;

namespace
{
struct Token
{
    int token;
    std::string text;  // readable form: "ZTest", "CMPFUNC:4", "IDENT(x)", "NUMBER:1.5", "{"
    int line;
};

const std::map<int, std::string>& TokenNames()
{
    static const std::map<int, std::string> names = {
        {TK_ZTEST, "ZTest"}, {TK_ALPHATEST, "AlphaTest"}, {TK_COLORMASK, "ColorMask"}, {TK_BLEND, "Blend"},
        {TK_SETTEXTURE, "SetTexture"}, {TK_COMBINE, "Combine"}, {TK_ONE, "One"}, {TK_PASS, "Pass"},
        {TK_STENCIL, "Stencil"}, {TK_SPASS, "SPass"}, {TK_COMP, "Comp"}, {TK_FOG, "Fog"}, {TK_MODE, "Mode"},
        {TK_COLOR, "Color"}, {TK_COLORMATERIAL, "ColorMaterial"}, {TK_LIGHTING, "Lighting"}, {TK_TEXGEN, "TexGen"},
        {TK_BIND, "Bind"}, {TK_FLOAT, "Float"}, {TK_CONSTANTCOLOR, "ConstantColor"}, {TK_SHADER, "Shader"},
        {TK_MATRIX, "Matrix"}, {TK_RANGE, "Range"}, {TK_DOUBLE, "Double"}, {TK_LERP, "Lerp"},
        {ON, "ON"}, {OFF, "OFF"}, {FACE, "FACE"}, {BLENDFACTOR, "BLENDFACTOR"}, {BLENDOPVAL, "BLENDOPVAL"},
        {TEXDIM, "TEXDIM"}, {COMBSRC, "COMBSRC"}, {CMPFUNC, "CMPFUNC"}, {COLORMASKVAL, "MASK"},
        {FOGMODE, "FOGMODE"}, {COLORMATMODE, "COLORMATMODE"}, {STENCILCMP, "STENCILCMP"},
        {STENCILOP, "STENCILOP"}, {TEXGENMODE, "TEXGENMODE"}, {CHANNEL, "CHANNEL"}, {YYUNDEF, "UNDEF"},
    };
    return names;
}

bool HasIntValue(int token)
{
    return token == FACE || token == BLENDFACTOR || token == BLENDOPVAL || token == TEXDIM || token == COMBSRC ||
           token == CMPFUNC || token == COLORMASKVAL || token == FOGMODE || token == COLORMATMODE ||
           token == STENCILCMP || token == STENCILOP || token == TEXGENMODE || token == CHANNEL;
}

std::vector<Token> Lex(const std::string& text, ShaderErrors* errors = nullptr)
{
    ShaderErrors localErrors;
    ParserStringArena arena(32768);
    g_ParserAllocator = &arena;
    g_ParserCurrentErrors = errors ? errors : &localErrors;
    SetupLexer(text.data(), text.size());
    std::vector<Token> out;
    for (int guard = 0; guard < 100000; ++guard)
    {
        int t = yylex();
        if (t == 0)
            break;
        Token tok{t, "", yylineno};
        if (t == IDENT)
            tok.text = std::string("IDENT(") + yylval.strval + ")";
        else if (t == STRING)
            tok.text = std::string("STRING(") + yylval.strval + ")";
        else if (t == BRACKETNAME)
            tok.text = std::string("BRACKET(") + yylval.strval + ")";
        else if (t == NUMBER)
        {
            char buffer[64];
            snprintf(buffer, sizeof(buffer), "NUMBER:%g", yylval.fval);
            tok.text = buffer;
        }
        else if (TokenNames().count(t))
            tok.text = TokenNames().at(t) + (HasIntValue(t) ? ":" + std::to_string(yylval.ival) : "");
        else if (t < 256)
            tok.text = std::string(1, char(t));
        else
            tok.text = "#" + std::to_string(t);
        out.push_back(tok);
    }
    TearDownLexer();
    g_ParserAllocator = nullptr;
    g_ParserCurrentErrors = nullptr;
    return out;
}

std::string Join(const std::vector<Token>& tokens)
{
    std::string s;
    for (const Token& t : tokens)
        s += (s.empty() ? "" : " ") + t.text;
    return s;
}

struct LexCase
{
    const char* input;
    const char* expected;
};

// Each input starts in main mode; the keywords in front put the scanner into the mode under test.
const LexCase kLexCases[] = {
    // comparison mode
    {"ZTest LEqual", "ZTest CMPFUNC:4"},
    {"ztest lequal", "ZTest CMPFUNC:4"},
    {"ZTEST True", "ZTest CMPFUNC:4"},
    {"ZTest Off", "ZTest OFF"},
    {"ZTest False", "ZTest OFF"},
    {"AlphaTest Greater [_Cutoff]", "AlphaTest CMPFUNC:5 BRACKET(_Cutoff)"},
    {"ZTest [_Z] Less Less", "ZTest BRACKET(_Z) CMPFUNC:2 IDENT(Less)"},
    // mask mode
    {"ColorMask RGB", "ColorMask MASK:14"},
    {"ColorMask A", "ColorMask MASK:1"},
    {"ColorMask 0", "ColorMask MASK:0"},
    {"ColorMask rgba", "ColorMask MASK:15"},
    {"ColorMask RGBX RGB", "ColorMask IDENT(RGBX) MASK:14"},
    // main mode: keywords, identifiers, numbers, single characters
    {"Blend One Zero, SrcAlpha OneMinusSrcAlpha", "Blend BLENDFACTOR:1 BLENDFACTOR:0 , BLENDFACTOR:5 BLENDFACTOR:10"},
    {"Blend ConstantColor OneMinusConstantAlpha", "Blend BLENDFACTOR:1 BLENDFACTOR:0"},
    {"Passes Pass PASS", "IDENT(Passes) Pass Pass"},
    {"On True Off False Front Back", "ON ON OFF OFF FACE:1 FACE:2"},
    {"Min Max RevSub", "BLENDOPVAL:3 BLENDOPVAL:4 BLENDOPVAL:2"},
    {"-5 -x +3", "NUMBER:-5 - IDENT(x) + NUMBER:3"},
    {"1.5 .5 -.25 3. 1.2.3", "NUMBER:1.5 NUMBER:0.5 NUMBER:-0.25 NUMBER:3 NUMBER:1.2 NUMBER:0.3"},
    {"#pragma _a1 a#b", "IDENT(#pragma) IDENT(_a1) IDENT(a#b)"},
    {"[_A] [ _A] [] [_A", "BRACKET(_A) [ IDENT(_A) ] [ ] [ IDENT(_A)"},
    {"\"a b\" \"unterminated", "STRING(a b) \" IDENT(unterminated)"},
    {"{ } ( ) , = * . @", "{ } ( ) , = * . @"},
    // texture dimensions enter stage mode, where "One" is the one-minus prefix and "}" leaves
    {"2D 3D Cube Rect Any", "TEXDIM:2 TEXDIM:3 TEXDIM:4 TEXDIM:2 TEXDIM:5"},
    {"2 D", "NUMBER:2 IDENT(D)"},
    {"SetTexture [_T] { Combine One - Texture } One", "SetTexture BRACKET(_T) { Combine One - COMBSRC:1 } BLENDFACTOR:1"},
    {"SetTexture [_T] { Combine texture * primary double", "SetTexture BRACKET(_T) { Combine COMBSRC:1 * COMBSRC:3 Double"},
    {"SetTexture [_T] { previous alpha Texture Alpha constant ALPHA primary alpha",
     "SetTexture BRACKET(_T) { COMBSRC:4 COMBSRC:5 COMBSRC:6 COMBSRC:7"},
    {"SetTexture [_T] { Previous  Alpha", "SetTexture BRACKET(_T) { COMBSRC:0 IDENT(Alpha)"},
    {"SetTexture [_T] ConstantColor Color", "SetTexture BRACKET(_T) ConstantColor IDENT(Color)"},
    {"SetTexture [_T] Bind \"v\", Color", "SetTexture BRACKET(_T) Bind STRING(v) , IDENT(Color)"},
    {"SetTexture [_T] Float 2D }", "SetTexture BRACKET(_T) Float TEXDIM:2 }"},
    // texgen mode: table A and the modes, a mode word returns to stage mode
    {"SetTexture [_T] { TexGen CubeReflect One", "SetTexture BRACKET(_T) { TexGen TEXGENMODE:4 One"},
    {"SetTexture [_T] TexGen Blend SphereMap", "SetTexture BRACKET(_T) TexGen Blend TEXGENMODE:1"},
    // channel mode
    {"Bind \"Vertex\", Color Color", "Bind STRING(Vertex) , CHANNEL:2 Color"},
    {"Bind \"x\", ATTR15", "Bind STRING(x) , CHANNEL:28"},
    {"Bind \"x\", texcoord7 Bind \"y\", TexCoord", "Bind STRING(x) , CHANNEL:12 Bind STRING(y) , CHANNEL:4"},
    {"Bind Float 2D", "Bind IDENT(Float) NUMBER:2 IDENT(D)"},
    // fog mode
    {"Fog { Mode Exp2 Color [_C] } Off", "Fog { Mode FOGMODE:3 Color BRACKET(_C) } OFF"},
    {"Fog { Mode Off Mode Global Mode linear Mode EXP", "Fog { Mode FOGMODE:0 Mode FOGMODE:-1 Mode FOGMODE:1 Mode FOGMODE:2"},
    // stencil mode
    {"Stencil { Pass Replace Comp Always Zero } Pass", "Stencil { SPass STENCILOP:2 Comp STENCILCMP:8 STENCILOP:1 } Pass"},
    // color-material mode skips everything up to its words
    {"ColorMaterial AmbientAndDiffuse Lighting", "ColorMaterial COLORMATMODE:2 Lighting"},
    {"ColorMaterial Emision \"x\" // y\n /* EMISSION", "ColorMaterial COLORMATMODE:1"},
    {"ColorMaterial Nothing", "ColorMaterial"},
    // comments
    {"a /* b /* c */ d */ e", "IDENT(a) IDENT(e)"},
    {"a /* x */ */", "IDENT(a) * /"},
    {"a /* 1 /* 2 */*/ 3 */ 4 */ e", "IDENT(a) IDENT(e)"},
    {"a /**/ b /***/ c", "IDENT(a) IDENT(b) IDENT(c)"},
    {"a // b \"c\n d", "IDENT(a) IDENT(d)"},
    {"a / b", "IDENT(a) / IDENT(b)"},
    // directives only as whole words
    {"#lineX #warningX #ERRORS", "IDENT(#lineX) IDENT(#warningX) IDENT(#ERRORS)"},
};
}  // namespace

TEST(ShaderLexer, TokensOfEachModeMatchTheTable)
{
    for (const LexCase& c : kLexCases)
        EXPECT_EQ(c.expected, Join(Lex(c.input))) << "input: " << c.input;
}

TEST(ShaderLexer, EveryLineBreakFormCountsOnceOutsideStrings)
{
    std::vector<Token> tokens = Lex("a\r\nb\n\rc\rd\ne\n\nf");
    std::vector<int> lines;
    for (const Token& t : tokens)
        lines.push_back(t.line);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 7}), lines);
}

TEST(ShaderLexer, InsideStringsOnlyLineFeedsCount)
{
    std::vector<Token> tokens = Lex("\"x\ny\rz\r\n\" w /* \r\n\r */ v");
    ASSERT_EQ(3u, tokens.size());
    EXPECT_EQ(3, tokens[0].line);  // two LFs inside the string
    EXPECT_EQ(3, tokens[1].line);
    EXPECT_EQ(5, tokens[2].line);  // CR LF and a lone CR in the comment
}

TEST(ShaderLexer, LineDirectiveSetsTheNextLine)
{
    struct Case { const char* input; int line; };
    const Case cases[] = {
        {"#line 42\nX", 42},
        {"#LINE\t4 2\nX", 42},  // blanks between digits are skipped
        {"#line\nX", 0},
        {"a\n\n#line 10\nb\nX", 11},
        {"#line 42\r\nX", 42},  // the whole line end belongs to the directive
        {"#line 42\n\rX", 42},
        {"#line 42\rX", 42},
        {"#line 7\r\n\r\nX", 8},  // a following line break is a line of its own
        {"#line 7\n\nX", 8},
    };
    for (const Case& c : cases)
    {
        std::vector<Token> tokens = Lex(c.input);
        ASSERT_FALSE(tokens.empty()) << c.input;
        EXPECT_EQ(c.line, tokens.back().line) << c.input;
    }
    // Blanks are skipped; the first other byte ends the directive and is consumed with it.
    std::vector<Token> consumed = Lex("#line 7 X Y");
    ASSERT_EQ(1u, consumed.size());
    EXPECT_EQ("IDENT(Y)", consumed[0].text);
}

TEST(ShaderLexer, OverlongLineNumbersSaturateInsteadOfOverflowing)
{
    std::string digits(255, '9');
    std::vector<Token> tokens = Lex("#line " + digits + "9999\n\n\nX");
    ASSERT_EQ(1u, tokens.size());
    EXPECT_EQ(INT_MAX, tokens[0].line);

    tokens = Lex("#line 2147483647\nX\nY");
    ASSERT_EQ(2u, tokens.size());
    EXPECT_EQ(INT_MAX, tokens[0].line);
    EXPECT_EQ(INT_MAX, tokens[1].line);

    tokens = Lex("#line 2147483646\nX\nY");
    EXPECT_EQ(2147483646, tokens[0].line);
    EXPECT_EQ(INT_MAX, tokens[1].line);
}

TEST(ShaderLexer, WarningAndErrorDirectivesReportTheirText)
{
    ShaderErrors errors;
    std::vector<Token> tokens = Lex("a\n#warning Obsolete shader\n#error  bad  \r\nb", &errors);
    EXPECT_EQ("IDENT(a) IDENT(b)", Join(tokens));
    EXPECT_EQ(4, tokens.back().line);
    ASSERT_EQ(2u, errors.GetCount());
    std::vector<ShaderErrors::ShaderError> list(errors.GetErrors().begin(), errors.GetErrors().end());
    EXPECT_EQ("Obsolete shader", list[0].message);
    EXPECT_EQ(2, list[0].line);
    EXPECT_TRUE(list[0].warning);
    EXPECT_FALSE(list[0].programError);
    EXPECT_EQ("bad  ", list[1].message);
    EXPECT_EQ(3, list[1].line);
    EXPECT_FALSE(list[1].warning);
}

TEST(ShaderLexer, ScannerMessagesEndTheTokenStream)
{
    struct Case { const char* input; const char* message; int line; const char* tokens; };
    const Case cases[] = {
        {"a /* open\n\n", "Parse error: Block comment not closed (EOF in comment)", 3, "IDENT(a)"},
        {"a\n#warning", "Parse error: #warning not terminated", 2, "IDENT(a)"},
        {"#warning   \n b", "Parse error: #warning not terminated", 1, ""},
        {"#error no line break", "Parse error: #error not terminated", 1, ""},
    };
    for (const Case& c : cases)
    {
        ShaderErrors errors;
        EXPECT_EQ(c.tokens, Join(Lex(c.input, &errors))) << c.input;
        ASSERT_EQ(1u, errors.GetCount()) << c.input;
        EXPECT_EQ(c.message, errors.GetErrors().begin()->message);
        EXPECT_EQ(c.line, errors.GetErrors().begin()->line);
    }
}

TEST(ShaderLexer, NulBytesNeverEndTheStreamSilently)
{
    std::string text("a\0b", 3);
    EXPECT_EQ("IDENT(a) UNDEF IDENT(b)", Join(Lex(text)));

    ShaderErrors errors;
    std::string inComment("a /* \0 */ b", 11);
    EXPECT_EQ("IDENT(a)", Join(Lex(inComment, &errors)));
    EXPECT_TRUE(errors.HasErrors());

    std::string inString("\"x\0y\"", 5);
    std::vector<Token> tokens = Lex(inString);
    ASSERT_EQ(1u, tokens.size());
    EXPECT_EQ(STRING, tokens[0].token);
}
