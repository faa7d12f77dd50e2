// The modal scanner of shader texts. Each mode has its own keyword set; keywords match with any letter
// case and win over identifiers of the same length; otherwise the longest match is taken.

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "External/tintcraft/Library/ParserContext.h"
#include "External/tintcraft/Library/ShaderErrors.h"
#include "Runtime/Utilities/Word.h"
#include "ShaderGrammar.h"

int yylineno = 1;

namespace Tintcraft
{
namespace
{
enum LexMode
{
    kModeMain,
    kModeComparison,
    kModeMask,
    kModeStage,
    kModeFog,
    kModeColorMaterial,
    kModeStencil,
    kModeTexGen,
    kModeChannel,
    kModeCount
};

enum { kModeKeep = -1 };

struct Keyword
{
    const char* text;
    int token;
    int value;
    int nextMode;
};

const Keyword kTableA[] = {
    {"Properties", TK_PROPERTIES, 0, kModeKeep}, {"Range", TK_RANGE, 0, kModeKeep},
    {"Bind", TK_BIND, 0, kModeChannel}, {"BindChannels", TK_BINDCHANNELS, 0, kModeKeep},
    {"Tags", TK_TAGS, 0, kModeKeep}, {"LOD", TK_LOD, 0, kModeKeep},
    {"Shader", TK_SHADER, 0, kModeKeep}, {"SubShader", TK_SUBSHADER, 0, kModeKeep},
    {"Category", TK_CATEGORY, 0, kModeKeep}, {"Fallback", TK_FALLBACK, 0, kModeKeep},
    {"Dependency", TK_DEPENDENCY, 0, kModeKeep}, {"CustomEditor", TK_CUSTOMEDITOR, 0, kModeKeep},
    {"On", ON, 0, kModeKeep}, {"True", ON, 0, kModeKeep},
    {"Off", OFF, 0, kModeKeep}, {"False", OFF, 0, kModeKeep},
    {"SeparateSpecular", TK_SEPARATESPECULAR, 0, kModeKeep}, {"Offset", TK_OFFSET, 0, kModeKeep},
    {"Name", TK_NAME, 0, kModeKeep}, {"ZWrite", TK_ZWRITE, 0, kModeKeep},
    {"ZTest", TK_ZTEST, 0, kModeComparison}, {"AlphaTest", TK_ALPHATEST, 0, kModeComparison},
    {"Fog", TK_FOG, 0, kModeFog}, {"Stencil", TK_STENCIL, 0, kModeStencil},
    {"ColorMask", TK_COLORMASK, 0, kModeMask}, {"AlphaToMask", TK_ALPHATOMASK, 0, kModeKeep},
    {"Cull", TK_CULL, 0, kModeKeep}, {"Front", FACE, 1, kModeKeep}, {"Back", FACE, 2, kModeKeep},
    {"Material", TK_MATERIAL, 0, kModeKeep}, {"Ambient", TK_AMBIENT, 0, kModeKeep},
    {"Diffuse", TK_DIFFUSE, 0, kModeKeep}, {"Specular", TK_SPECULAR, 0, kModeKeep},
    {"Emission", TK_EMISSION, 0, kModeKeep}, {"Shininess", TK_SHININESS, 0, kModeKeep},
    {"Blend", TK_BLEND, 0, kModeKeep}, {"BlendOp", TK_BLENDOP, 0, kModeKeep},
    {"ColorMaterial", TK_COLORMATERIAL, 0, kModeColorMaterial}, {"Color", TK_COLOR, 0, kModeKeep},
    {"Lighting", TK_LIGHTING, 0, kModeKeep}, {"Pass", TK_PASS, 0, kModeKeep},
    {"GrabPass", TK_GRABPASS, 0, kModeKeep}, {"UsePass", TK_USEPASS, 0, kModeKeep},
    {"Program", TK_PROGRAM, 0, kModeKeep}, {"SubProgram", TK_SUBPROGRAM, 0, kModeKeep},
    {"Zero", BLENDFACTOR, 0, kModeKeep}, {"One", BLENDFACTOR, 1, kModeKeep},
    {"DstColor", BLENDFACTOR, 2, kModeKeep}, {"SrcColor", BLENDFACTOR, 3, kModeKeep},
    {"OneMinusDstColor", BLENDFACTOR, 4, kModeKeep}, {"SrcAlpha", BLENDFACTOR, 5, kModeKeep},
    {"OneMinusSrcColor", BLENDFACTOR, 6, kModeKeep}, {"DstAlpha", BLENDFACTOR, 7, kModeKeep},
    {"OneMinusDstAlpha", BLENDFACTOR, 8, kModeKeep}, {"SrcAlphaSaturate", BLENDFACTOR, 9, kModeKeep},
    {"OneMinusSrcAlpha", BLENDFACTOR, 10, kModeKeep}, {"ConstantColor", BLENDFACTOR, 1, kModeKeep},
    {"OneMinusConstantColor", BLENDFACTOR, 0, kModeKeep}, {"ConstantAlpha", BLENDFACTOR, 1, kModeKeep},
    {"OneMinusConstantAlpha", BLENDFACTOR, 0, kModeKeep},
    {"Add", BLENDOPVAL, 0, kModeKeep}, {"Sub", BLENDOPVAL, 1, kModeKeep}, {"RevSub", BLENDOPVAL, 2, kModeKeep},
    {"Min", BLENDOPVAL, 3, kModeKeep}, {"Max", BLENDOPVAL, 4, kModeKeep},
};

// "2D" and "3D" start with a digit and are matched apart from the identifier-shaped words.
const Keyword kTableB[] = {
    {"SetTexture", TK_SETTEXTURE, 0, kModeStage}, {"Float", TK_FLOAT, 0, kModeKeep},
    {"Vector", TK_VECTOR, 0, kModeKeep}, {"Matrix", TK_MATRIX, 0, kModeKeep},
    {"Keywords", TK_KEYWORDS, 0, kModeKeep}, {"ConstBuffer", TK_CONSTBUFFER, 0, kModeKeep},
    {"BindCB", TK_BINDCB, 0, kModeKeep}, {"SetBuffer", TK_SETBUFFER, 0, kModeKeep},
    {"Cube", TEXDIM, 4, kModeStage}, {"Rect", TEXDIM, 2, kModeStage}, {"Any", TEXDIM, 5, kModeStage},
};

// The two-word sources ("Previous Alpha", ...) are matched apart.
const Keyword kTableC[] = {
    {"Bind", TK_BIND, 0, kModeKeep}, {"ConstantColor", TK_CONSTANTCOLOR, 0, kModeKeep},
    {"Combine", TK_COMBINE, 0, kModeKeep}, {"One", TK_ONE, 0, kModeKeep}, {"Quad", TK_QUAD, 0, kModeKeep},
    {"Double", TK_DOUBLE, 0, kModeKeep}, {"Lerp", TK_LERP, 0, kModeKeep}, {"Dot3", TK_DOT3, 0, kModeKeep},
    {"Dot3rgba", TK_DOT3RGBA, 0, kModeKeep}, {"LightmapMode", TK_LIGHTMAPMODE, 0, kModeKeep},
    {"TexGen", TK_TEXGEN, 0, kModeTexGen},
    {"Previous", COMBSRC, 0, kModeKeep}, {"Texture", COMBSRC, 1, kModeKeep},
    {"Constant", COMBSRC, 2, kModeKeep}, {"Primary", COMBSRC, 3, kModeKeep},
};

const Keyword kTableD[] = {
    {"Never", CMPFUNC, 1, kModeMain}, {"Less", CMPFUNC, 2, kModeMain}, {"Equal", CMPFUNC, 3, kModeMain},
    {"LEqual", CMPFUNC, 4, kModeMain}, {"Greater", CMPFUNC, 5, kModeMain}, {"NotEqual", CMPFUNC, 6, kModeMain},
    {"GEqual", CMPFUNC, 7, kModeMain}, {"Always", CMPFUNC, 8, kModeMain}, {"True", CMPFUNC, 4, kModeMain},
    {"False", OFF, 0, kModeMain}, {"Off", OFF, 0, kModeMain},
};

const Keyword kTableF[] = {
    {"Color", TK_COLOR, 0, kModeKeep}, {"Mode", TK_MODE, 0, kModeKeep}, {"Density", TK_DENSITY, 0, kModeKeep},
    {"Range", TK_RANGE, 0, kModeKeep}, {"Off", FOGMODE, 0, kModeKeep}, {"Linear", FOGMODE, 1, kModeKeep},
    {"Exp", FOGMODE, 2, kModeKeep}, {"Exp2", FOGMODE, 3, kModeKeep}, {"Global", FOGMODE, -1, kModeKeep},
};

const Keyword kTableH[] = {
    {"Ref", TK_REF, 0, kModeKeep}, {"ReadMask", TK_READMASK, 0, kModeKeep},
    {"WriteMask", TK_WRITEMASK, 0, kModeKeep}, {"Comp", TK_COMP, 0, kModeKeep},
    {"CompFront", TK_COMPFRONT, 0, kModeKeep}, {"CompBack", TK_COMPBACK, 0, kModeKeep},
    {"Pass", TK_SPASS, 0, kModeKeep}, {"Fail", TK_SFAIL, 0, kModeKeep}, {"ZFail", TK_SZFAIL, 0, kModeKeep},
    {"PassFront", TK_SPASSFRONT, 0, kModeKeep}, {"FailFront", TK_SFAILFRONT, 0, kModeKeep},
    {"ZFailFront", TK_SZFAILFRONT, 0, kModeKeep}, {"PassBack", TK_SPASSBACK, 0, kModeKeep},
    {"FailBack", TK_SFAILBACK, 0, kModeKeep}, {"ZFailBack", TK_SZFAILBACK, 0, kModeKeep},
    {"Never", STENCILCMP, 1, kModeKeep}, {"Less", STENCILCMP, 2, kModeKeep}, {"Equal", STENCILCMP, 3, kModeKeep},
    {"LEqual", STENCILCMP, 4, kModeKeep}, {"Greater", STENCILCMP, 5, kModeKeep},
    {"NotEqual", STENCILCMP, 6, kModeKeep}, {"GEqual", STENCILCMP, 7, kModeKeep},
    {"Always", STENCILCMP, 8, kModeKeep},
    {"Keep", STENCILOP, 0, kModeKeep}, {"Zero", STENCILOP, 1, kModeKeep}, {"Replace", STENCILOP, 2, kModeKeep},
    {"IncrSat", STENCILOP, 3, kModeKeep}, {"DecrSat", STENCILOP, 4, kModeKeep}, {"Invert", STENCILOP, 5, kModeKeep},
    {"IncrWrap", STENCILOP, 6, kModeKeep}, {"DecrWrap", STENCILOP, 7, kModeKeep},
};

const Keyword kTableI[] = {
    {"SphereMap", TEXGENMODE, 1, kModeStage}, {"ObjectLinear", TEXGENMODE, 2, kModeStage},
    {"EyeLinear", TEXGENMODE, 3, kModeStage}, {"CubeReflect", TEXGENMODE, 4, kModeStage},
    {"CubeNormal", TEXGENMODE, 5, kModeStage},
};

const Keyword kTableJ[] = {
    {"Vertex", CHANNEL, 1, kModeMain}, {"Color", CHANNEL, 2, kModeMain}, {"Color0", CHANNEL, 2, kModeMain},
    {"Normal", CHANNEL, 3, kModeMain}, {"TexCoord", CHANNEL, 4, kModeMain},
    {"TexCoord0", CHANNEL, 5, kModeMain}, {"TexCoord1", CHANNEL, 6, kModeMain}, {"TexCoord2", CHANNEL, 7, kModeMain},
    {"TexCoord3", CHANNEL, 8, kModeMain}, {"TexCoord4", CHANNEL, 9, kModeMain}, {"TexCoord5", CHANNEL, 10, kModeMain},
    {"TexCoord6", CHANNEL, 11, kModeMain}, {"TexCoord7", CHANNEL, 12, kModeMain},
    {"ATTR0", CHANNEL, 13, kModeMain}, {"ATTR1", CHANNEL, 14, kModeMain}, {"ATTR2", CHANNEL, 15, kModeMain},
    {"ATTR3", CHANNEL, 16, kModeMain}, {"ATTR4", CHANNEL, 17, kModeMain}, {"ATTR5", CHANNEL, 18, kModeMain},
    {"ATTR6", CHANNEL, 19, kModeMain}, {"ATTR7", CHANNEL, 20, kModeMain}, {"ATTR8", CHANNEL, 21, kModeMain},
    {"ATTR9", CHANNEL, 22, kModeMain}, {"ATTR10", CHANNEL, 23, kModeMain}, {"ATTR11", CHANNEL, 24, kModeMain},
    {"ATTR12", CHANNEL, 25, kModeMain}, {"ATTR13", CHANNEL, 26, kModeMain}, {"ATTR14", CHANNEL, 27, kModeMain},
    {"ATTR15", CHANNEL, 28, kModeMain},
};

// Closing brace of the stage, fog and stencil blocks: token '}' and back to main mode.
const Keyword kCloseBrace = {"}", '}', 0, kModeMain};

enum { kDirectiveLine = -2, kDirectiveWarning = -3, kDirectiveError = -4 };
const Keyword kDirectives[] = {
    {"#line", kDirectiveLine, 0, kModeKeep}, {"#warning", kDirectiveWarning, 0, kModeKeep},
    {"#error", kDirectiveError, 0, kModeKeep},
};

const size_t kMaxKeywordLength = 32;

inline char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }
inline bool IsIdentStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#'; }
inline bool IsIdentChar(unsigned char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Lower-case keyword texts of one mode; the first table listed wins a word present in two.
class KeywordLookup
{
public:
    template<size_t N> void Add(const Keyword (&table)[N])
    {
        for (const Keyword& k : table)
        {
            std::string lower;
            for (const char* c = k.text; *c; ++c)
                lower += ToLower(*c);
            if (m_Map.count(lower) == 0)
            {
                m_Keys.push_back(std::make_unique<std::string>(std::move(lower)));
                m_Map.emplace(std::string_view(*m_Keys.back()), &k);
            }
        }
    }
    const Keyword* Find(std::string_view lower) const
    {
        std::unordered_map<std::string_view, const Keyword*>::const_iterator it = m_Map.find(lower);
        return it == m_Map.end() ? nullptr : it->second;
    }

private:
    std::vector<std::unique_ptr<std::string>> m_Keys;  // stable storage behind the views
    std::unordered_map<std::string_view, const Keyword*> m_Map;
};

struct ModeTables
{
    KeywordLookup lookups[kModeCount];
    ModeTables()
    {
        lookups[kModeMain].Add(kTableA);
        lookups[kModeMain].Add(kTableB);
        lookups[kModeComparison].Add(kTableD);
        lookups[kModeStage].Add(kTableB);
        lookups[kModeStage].Add(kTableC);
        lookups[kModeFog].Add(kTableF);
        lookups[kModeStencil].Add(kTableH);
        lookups[kModeTexGen].Add(kTableA);
        lookups[kModeTexGen].Add(kTableI);
        lookups[kModeChannel].Add(kTableJ);
        lookups[kModeChannel].Add(kTableA);
        for (int m = 0; m < kModeCount; ++m)
            if (m != kModeColorMaterial)
                lookups[m].Add(kDirectives);
    }
};

const ModeTables& GetModeTables()
{
    static const ModeTables s_Tables;
    return s_Tables;
}

bool ModeHasTableB(int mode) { return mode == kModeMain || mode == kModeStage; }
bool ModeClosesOnBrace(int mode) { return mode == kModeStage || mode == kModeFog || mode == kModeStencil; }

// The scanner's state: one text at a time.
char* s_Buffer = nullptr;  // own copy of the text plus two NUL bytes
const char* s_Pos = nullptr;
const char* s_End = nullptr;
int s_Mode = kModeMain;
bool s_EndOfStream = false;

inline void AdvanceLine()
{
    if (yylineno < INT_MAX)
        ++yylineno;
}

bool MatchesLower(const char* p, const char* lowerWord, size_t length)
{
    if ((size_t)(s_End - p) < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (ToLower(p[i]) != lowerWord[i])
            return false;
    return true;
}

// Length of a number at p: -?[0-9]+(\.[0-9]*)? or -?\.[0-9]+; 0 when there is none.
size_t NumberLength(const char* p)
{
    const char* q = p;
    if (q < s_End && *q == '-')
        ++q;
    if (q < s_End && IsDigit(*q))
    {
        while (q < s_End && IsDigit(*q))
            ++q;
        if (q < s_End && *q == '.')
        {
            ++q;
            while (q < s_End && IsDigit(*q))
                ++q;
        }
        return size_t(q - p);
    }
    if (q + 1 < s_End && *q == '.' && IsDigit(q[1]))
    {
        q += 2;
        while (q < s_End && IsDigit(*q))
            ++q;
        return size_t(q - p);
    }
    return 0;
}

size_t IdentLength(const char* p)
{
    const char* q = p;
    while (q < s_End && IsIdentChar(*q))
        ++q;
    return size_t(q - p);
}

size_t MaskLength(const char* p)
{
    const char* q = p;
    while (q < s_End && (*q == '0' || *q == 'r' || *q == 'R' || *q == 'g' || *q == 'G' || *q == 'b' || *q == 'B' ||
                         *q == 'a' || *q == 'A'))
        ++q;
    return size_t(q - p);
}

int MaskValue(const char* p, size_t length)
{
    int mask = 0;
    for (size_t i = 0; i < length; ++i)
    {
        switch (ToLower(p[i]))
        {
        case 'r': mask |= 8; break;
        case 'g': mask |= 4; break;
        case 'b': mask |= 2; break;
        case 'a': mask |= 1; break;
        default: break;
        }
    }
    return mask;
}

// Skips one line break at p if there is one (CR LF, LF CR, CR, LF) and counts it.
bool SkipLineBreak()
{
    if (s_Pos >= s_End)
        return false;
    const char c = *s_Pos;
    if (c != '\r' && c != '\n')
        return false;
    char other = c == '\r' ? '\n' : '\r';
    ++s_Pos;
    if (s_Pos < s_End && *s_Pos == other)
        ++s_Pos;
    AdvanceLine();
    return true;
}

int EndStream()
{
    s_EndOfStream = true;
    return 0;
}

// After "/*": returns false when the text ends (or a NUL appears) inside the comment.
bool SkipBlockComment()
{
    int depth = 1;
    while (s_Pos < s_End)
    {
        char c = *s_Pos;
        if (c == '\0')
            return false;
        if (c == '*')
        {
            while (s_Pos < s_End && *s_Pos == '*')
                ++s_Pos;
            if (s_Pos < s_End && *s_Pos == '/')
            {
                ++s_Pos;
                if (--depth == 0)
                    return true;
                // That "/" may open a nested level in turn.
                if (s_Pos < s_End && *s_Pos == '*')
                {
                    ++s_Pos;
                    ++depth;
                }
            }
            continue;
        }
        if (c == '/')
        {
            ++s_Pos;
            if (s_Pos < s_End && *s_Pos == '*')
            {
                ++s_Pos;
                ++depth;
            }
            continue;
        }
        if (c == '\n')
        {
            ++s_Pos;
            AdvanceLine();
            continue;
        }
        if (c == '\r')
        {
            ++s_Pos;
            AdvanceLine();
            if (s_Pos < s_End && *s_Pos == '\n')
                ++s_Pos;
            continue;
        }
        ++s_Pos;
    }
    return false;
}

// After "#line": blanks anywhere, up to 255 digits collected, the first other byte consumed; when that
// byte starts a two-byte line break (CR LF or LF CR) the whole break goes with it, so the next line
// gets the number whatever the line ends of the file.
void ScanLineDirective()
{
    const int kMaxDigits = 255;
    int digitCount = 0;
    long long value = 0;
    while (s_Pos < s_End)
    {
        char c = *s_Pos++;
        if (c == ' ' || c == '\t')
            continue;
        if (IsDigit(c))
        {
            if (digitCount < kMaxDigits)
            {
                ++digitCount;
                // A number that does not fit a line counter saturates.
                if (value <= INT_MAX)
                    value = value * 10 + (c - '0');
            }
            continue;
        }
        if ((c == '\r' || c == '\n') && s_Pos < s_End && (*s_Pos == '\r' || *s_Pos == '\n') && *s_Pos != c)
            ++s_Pos;
        break;
    }
    yylineno = value > INT_MAX ? INT_MAX : (int)value;
}

// After "#warning" / "#error": false when the directive is not terminated (the stream then ends).
bool ScanMessageDirective(bool warning)
{
    while (s_Pos < s_End && (*s_Pos == ' ' || *s_Pos == '\t'))
        ++s_Pos;
    const char* start = s_Pos;
    while (s_Pos < s_End && *s_Pos != '\r' && *s_Pos != '\n' && *s_Pos != '\0')
        ++s_Pos;
    if (s_Pos == start || s_Pos >= s_End || *s_Pos == '\0')
    {
        yyerror(warning ? "#warning not terminated" : "#error not terminated");
        return false;
    }
    if (g_ParserCurrentErrors)
        g_ParserCurrentErrors->AddShaderError(std::string(start, size_t(s_Pos - start)), yylineno, warning, false);
    return true;
}

int ReturnKeyword(const Keyword& k, size_t length)
{
    s_Pos += length;
    if (k.nextMode != kModeKeep)
        s_Mode = k.nextMode;
    yylval.ival = k.value;
    return k.token;
}

int ReturnText(int token, const char* text, size_t length, size_t consumed)
{
    yylval.strval = g_ParserAllocator ? g_ParserAllocator->Copy(text, length) : nullptr;
    s_Pos += consumed;
    return token;
}

int ReturnNumber(size_t length)
{
    // The byte after the number is not part of it, so the reader stops there.
    yylval.fval = SimpleStringToFloat(s_Pos);
    s_Pos += length;
    return NUMBER;
}

int ScanColorMaterial()
{
    while (s_Pos < s_End)
    {
        if (MatchesLower(s_Pos, "emission", 8))
        {
            s_Pos += 8;
            s_Mode = kModeMain;
            yylval.ival = 1;
            return COLORMATMODE;
        }
        if (MatchesLower(s_Pos, "ambientanddiffuse", 17))
        {
            s_Pos += 17;
            s_Mode = kModeMain;
            yylval.ival = 2;
            return COLORMATMODE;
        }
        if (!SkipLineBreak())
            ++s_Pos;
    }
    return 0;
}

int ScanToken()
{
    const KeywordLookup& lookup = GetModeTables().lookups[s_Mode < kModeCount ? s_Mode : kModeMain];
    for (;;)
    {
        if (s_Mode == kModeColorMaterial)
            return ScanColorMaterial();
        if (s_Pos >= s_End)
            return 0;

        const char* p = s_Pos;
        unsigned char c = (unsigned char)*p;

        if (c == ' ' || c == '\t')
        {
            ++s_Pos;
            continue;
        }
        if (SkipLineBreak())
            continue;
        if (c == '/' && p + 1 < s_End && p[1] == '/')
        {
            s_Pos += 2;
            while (s_Pos < s_End && *s_Pos != '\r' && *s_Pos != '\n')
                ++s_Pos;
            continue;
        }
        if (c == '/' && p + 1 < s_End && p[1] == '*')
        {
            s_Pos += 2;
            if (!SkipBlockComment())
            {
                yyerror("Block comment not closed (EOF in comment)");
                return EndStream();
            }
            continue;
        }
        if (c == '"')
        {
            const char* close = (const char*)std::memchr(p + 1, '"', size_t(s_End - (p + 1)));
            if (close == nullptr)
            {
                ++s_Pos;
                return '"';
            }
            for (const char* q = p + 1; q < close; ++q)
                if (*q == '\n')
                    AdvanceLine();
            return ReturnText(STRING, p + 1, size_t(close - (p + 1)), size_t(close + 1 - p));
        }
        if (c == '[')
        {
            if (p + 1 < s_End && IsIdentStart(p[1]))
            {
                size_t length = IdentLength(p + 1);
                if (p + 1 + length < s_End && p[1 + length] == ']')
                    return ReturnText(BRACKETNAME, p + 1, length, length + 2);
            }
            ++s_Pos;
            return '[';
        }
        if (c == '}' && ModeClosesOnBrace(s_Mode))
            return ReturnKeyword(kCloseBrace, 1);

        size_t numberLength = NumberLength(p);
        if (s_Mode == kModeMask && (c == '0' || IsIdentStart(c)))
        {
            size_t maskLength = MaskLength(p);
            size_t identLength = IsIdentStart(c) ? IdentLength(p) : 0;
            if (maskLength > 0 && maskLength >= identLength && maskLength >= numberLength)
            {
                yylval.ival = MaskValue(p, maskLength);
                s_Pos += maskLength;
                s_Mode = kModeMain;
                return COLORMASKVAL;
            }
        }
        if (ModeHasTableB(s_Mode) && (c == '2' || c == '3') && p + 1 < s_End && (p[1] == 'd' || p[1] == 'D'))
        {
            s_Pos += 2;
            s_Mode = kModeStage;
            yylval.ival = c == '2' ? 2 : 3;
            return TEXDIM;
        }
        if (numberLength > 0)
            return ReturnNumber(numberLength);

        if (IsIdentStart(c))
        {
            size_t length = IdentLength(p);
            if (length <= kMaxKeywordLength)
            {
                char lower[kMaxKeywordLength];
                for (size_t i = 0; i < length; ++i)
                    lower[i] = ToLower(p[i]);
                std::string_view word(lower, length);

                if (s_Mode == kModeStage && p + length < s_End && p[length] == ' ' && MatchesLower(p + length + 1, "alpha", 5) &&
                    (word == "previous" || word == "texture" || word == "constant" || word == "primary"))
                {
                    const Keyword* k = lookup.Find(word);
                    s_Pos += length + 6;
                    yylval.ival = k->value + 4;
                    return COMBSRC;
                }

                if (const Keyword* k = lookup.Find(word))
                {
                    if (k->token == kDirectiveLine)
                    {
                        s_Pos += length;
                        ScanLineDirective();
                        continue;
                    }
                    if (k->token == kDirectiveWarning || k->token == kDirectiveError)
                    {
                        s_Pos += length;
                        if (!ScanMessageDirective(k->token == kDirectiveWarning))
                            return EndStream();
                        continue;
                    }
                    return ReturnKeyword(*k, length);
                }
            }
            return ReturnText(IDENT, p, length, length);
        }

        ++s_Pos;
        // A NUL byte inside the text is no valid token of any kind; 0 itself would end the stream.
        return c == 0 ? YYUNDEF : int(c);
    }
}
}  // namespace

ParserStringArena::ParserStringArena(size_t blockSize) : m_BlockSize(blockSize), m_Used(blockSize) {}

ParserStringArena::~ParserStringArena()
{
    for (char* block : m_Blocks)
        delete[] block;
}

char* ParserStringArena::Copy(const char* text, size_t length)
{
    char* out;
    if (length + 1 > m_BlockSize)
    {
        out = new char[length + 1];
        // Keep the current block the last one so it stays in use.
        m_Blocks.insert(m_Blocks.empty() ? m_Blocks.end() : m_Blocks.end() - 1, out);
    }
    else
    {
        if (m_Used + length + 1 > m_BlockSize)
        {
            m_Blocks.push_back(new char[m_BlockSize]);
            m_Used = 0;
        }
        out = m_Blocks.back() + m_Used;
        m_Used += length + 1;
    }
    std::memcpy(out, text, length);
    out[length] = '\0';
    return out;
}

void SetupLexer(const char* text, size_t length)
{
    TearDownLexer();
    s_Buffer = new char[length + 2];
    if (length > 0)
        std::memcpy(s_Buffer, text, length);
    s_Buffer[length] = '\0';
    s_Buffer[length + 1] = '\0';
    s_Pos = s_Buffer;
    s_End = s_Buffer + length;
    s_Mode = kModeMain;
    s_EndOfStream = false;
    yylineno = 1;
}

void TearDownLexer()
{
    delete[] s_Buffer;
    s_Buffer = nullptr;
    s_Pos = s_End = nullptr;
}

int GetParserLine()
{
    return yylineno;
}
}  // namespace Tintcraft

int yylex()
{
    using namespace Tintcraft;
    if (s_EndOfStream || s_Buffer == nullptr)
        return 0;
    return ScanToken();
}
