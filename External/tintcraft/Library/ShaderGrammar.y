/* Grammar of shader texts. Render-state commands change the state on top of g_StateStack; every
   Category, SubShader and Pass pushes a copy at its opening brace and pops it at its closing brace, so a
   pass records the full state in force where it closes. There is no error recovery: the first token
   that cannot continue a valid text ends the parse. */

%{
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/ParserContext.h"
#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderParser.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Utilities/Word.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

using namespace Tintcraft;

namespace
{
// Pieces under construction; blocks of one kind never nest, so one of each suffices.
std::unique_ptr<ParserSubShader> s_CurrentSubShader;
std::unique_ptr<ParserGrabPass> s_CurrentGrabPass;
std::unique_ptr<ParserProgram> s_CurrentProgram;
std::unique_ptr<ParserSubProgram> s_CurrentSubProgram;
std::vector<ParserSetTexture> s_TexStages;
std::map<int, int> s_TagBlock;
ParserBindChannels s_BindBlock;
ParserTextureProperty s_TexProp;
ParserVectorValue s_Colour;
float s_VectorLiteral[4];
std::vector<std::string> s_KeywordNames;

ParserShaderState& State() { return *g_StateStack.back(); }

void PushState()
{
    g_StateStack.push_back(new ParserShaderState(*g_StateStack.back()));
}

void PopState()
{
    if (g_StateStack.size() > 1)
    {
        delete g_StateStack.back();
        g_StateStack.pop_back();
    }
}

// Truncates toward zero; values beyond the int range saturate instead of being undefined.
int TruncateToInt(float v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return INT_MAX;
    if (v <= -2147483648.0f)
        return INT_MIN;
    return (int)v;
}

int Intern(const char* name)
{
    return FastPropertyName(name).index;
}

std::string UpperCase(const char* text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

void AddTag(const char* name, const char* value)
{
    int nameID = GetShaderTagID(name);
    int valueID = GetShaderTagID(value);
    s_TagBlock[nameID] = valueID;
}

// Pairs already present keep their value.
void MergeTagBlock(std::map<int, int>& tags)
{
    for (const std::pair<const int, int>& tag : s_TagBlock)
        tags.insert(tag);
    s_TagBlock.clear();
}

void AddError(const std::string& message)
{
    if (g_ParserCurrentErrors)
        g_ParserCurrentErrors->AddShaderError(message, yylineno, false, false);
}

int PackCombiner(int scale, int a, int op, int b)
{
    return (scale << 24) | (a << 16) | (op << 8) | b;
}

void ClearProgramSlots()
{
    for (ParserProgram*& slot : g_CurrentPrograms)
    {
        delete slot;
        slot = nullptr;
    }
}

void EndPass()
{
    std::unique_ptr<ParserPass> pass(new ParserPass());
    // The pass's own copy is popped right after, so its state moves into the pass.
    pass->m_State = std::move(State());
    pass->m_TexSetup = std::move(s_TexStages);
    s_TexStages.clear();
    for (int i = 0; i < kParserProgramSlotCount; ++i)
    {
        pass->m_Programs[i].reset(g_CurrentPrograms[i]);
        g_CurrentPrograms[i] = nullptr;
    }
    s_CurrentSubShader->m_Passes.push_back(std::move(pass));
}

int ProgramTypeFromString(const char* type)
{
    static const char* const kTypes[] = {"vp", "fp", "gp", "hp", "dp"};
    for (int i = 0; i < 5; ++i)
        if (std::string(type) == kTypes[i])
            return i + 1;
    return 0;
}

void EndProgram(const char* typeString)
{
    int type = ProgramTypeFromString(typeString);
    if (type == 0)
    {
        AddError("Shader program had errors");
        s_CurrentProgram.reset();
        return;
    }
    if (g_CurrentPrograms[type] != nullptr)
    {
        AddError(Format("Shader program of type '%s' already exists", typeString));
        delete g_CurrentPrograms[type];
    }
    g_CurrentPrograms[type] = s_CurrentProgram.release();
}

void BeginSubProgram(const char* name)
{
    s_IgnoreCurrentSubProgram = name != nullptr && ComputeIgnoreCurrentSubProgram(g_ParserCurrentRendererType, name);
    s_CurrentSubProgram.reset(s_IgnoreCurrentSubProgram ? nullptr : new ParserSubProgram());
}

void EndSubProgram()
{
    if (s_CurrentSubProgram && s_CurrentProgram)
        s_CurrentProgram->m_SubPrograms.push_back(std::move(s_CurrentSubProgram));
    s_CurrentSubProgram.reset();
    s_IgnoreCurrentSubProgram = false;
}

ParserSubProgram* SubProgram() { return s_CurrentSubProgram.get(); }
ParserSetTexture& Stage() { return s_TexStages.back(); }
}  // namespace

namespace Tintcraft
{
void ResetGrammarState()
{
    s_CurrentSubShader.reset();
    s_CurrentGrabPass.reset();
    s_CurrentProgram.reset();
    s_CurrentSubProgram.reset();
    s_TexStages.clear();
    s_TagBlock.clear();
    s_KeywordNames.clear();
}
}  // namespace Tintcraft
%}

%define api.header.include {"ShaderGrammar.h"}

%union
{
    int ival;
    float fval;
    char* strval;
    struct { float val; int name; } fv;
}

%token <strval> IDENT BRACKETNAME STRING
%token <fval> NUMBER
%token <ival> FACE BLENDFACTOR BLENDOPVAL TEXDIM COMBSRC CMPFUNC COLORMASKVAL FOGMODE COLORMATMODE
%token <ival> STENCILCMP STENCILOP TEXGENMODE CHANNEL
%token ON OFF
%token TK_PROPERTIES TK_RANGE TK_BIND TK_BINDCHANNELS TK_TAGS TK_LOD TK_SHADER TK_SUBSHADER TK_CATEGORY
%token TK_FALLBACK TK_DEPENDENCY TK_CUSTOMEDITOR TK_SEPARATESPECULAR TK_OFFSET TK_NAME TK_ZWRITE TK_ZTEST
%token TK_ALPHATEST TK_FOG TK_STENCIL TK_COLORMASK TK_ALPHATOMASK TK_CULL TK_MATERIAL TK_AMBIENT TK_DIFFUSE
%token TK_SPECULAR TK_EMISSION TK_SHININESS TK_BLEND TK_BLENDOP TK_COLORMATERIAL TK_COLOR TK_LIGHTING
%token TK_PASS TK_GRABPASS TK_USEPASS TK_PROGRAM TK_SUBPROGRAM
%token TK_SETTEXTURE TK_FLOAT TK_VECTOR TK_MATRIX TK_KEYWORDS TK_CONSTBUFFER TK_BINDCB TK_SETBUFFER
%token TK_CONSTANTCOLOR TK_COMBINE TK_ONE TK_QUAD TK_DOUBLE TK_LERP TK_DOT3 TK_DOT3RGBA TK_LIGHTMAPMODE TK_TEXGEN
%token TK_MODE TK_DENSITY
%token TK_REF TK_READMASK TK_WRITEMASK TK_COMP TK_COMPFRONT TK_COMPBACK TK_SPASS TK_SFAIL TK_SZFAIL
%token TK_SPASSFRONT TK_SFAILFRONT TK_SZFAILFRONT TK_SPASSBACK TK_SFAILBACK TK_SZFAILBACK

%type <ival> attributes onoff combiner source scale
%type <fv> floatval

%%

shader
    : TK_SHADER STRING { g_ParserCurrentShader->m_Name = $2; g_LastParsedShaderName = $2; }
      '{' properties_block_opt body_items '}'
    ;

properties_block_opt
    : %empty
    | TK_PROPERTIES '{' properties '}'
    ;

properties
    : %empty
    | properties property
    ;

attributes
    : %empty { $$ = 0; }
    | attributes BRACKETNAME { $$ = $1 | (StrICmp($2, "HideInInspector") == 0 ? kParserPropertyHideInInspector : 0); }
    ;

property
    : attributes IDENT '(' STRING ',' TK_COLOR ')' '=' vector_literal
        { g_ParserCurrentShader->m_Props.AddColorProperty($2, $4, $1, s_VectorLiteral[0], s_VectorLiteral[1], s_VectorLiteral[2], s_VectorLiteral[3]); }
    | attributes IDENT '(' STRING ',' TK_VECTOR ')' '=' vector_literal
        { g_ParserCurrentShader->m_Props.AddVectorProperty($2, $4, $1, s_VectorLiteral[0], s_VectorLiteral[1], s_VectorLiteral[2], s_VectorLiteral[3]); }
    | attributes IDENT '(' STRING ',' TK_FLOAT ')' '=' vector_literal
        { g_ParserCurrentShader->m_Props.AddVectorProperty($2, $4, $1, s_VectorLiteral[0], s_VectorLiteral[1], s_VectorLiteral[2], s_VectorLiteral[3]); }
    | attributes IDENT '(' STRING ',' TK_FLOAT ')' '=' NUMBER
        { g_ParserCurrentShader->m_Props.AddFloatProperty($2, $4, $1, $9); }
    | attributes IDENT '(' STRING ',' TK_RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
        { g_ParserCurrentShader->m_Props.AddRangeProperty($2, $4, $1, $14, $8, $10); }
    | attributes IDENT '(' STRING ',' TEXDIM ')' '=' STRING { s_TexProp = ParserTextureProperty(); } texture_options_opt
        {
            s_TexProp.m_DefaultTexture = $9;
            s_TexProp.m_Dimension = $6;
            g_ParserCurrentShader->m_Props.AddTextureProperty($2, $4, $1, s_TexProp);
        }
    ;

vector_literal
    : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')'
        { s_VectorLiteral[0] = $2; s_VectorLiteral[1] = $4; s_VectorLiteral[2] = $6; s_VectorLiteral[3] = $8; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')'
        { s_VectorLiteral[0] = $2; s_VectorLiteral[1] = $4; s_VectorLiteral[2] = $6; s_VectorLiteral[3] = 1.0f; }
    ;

texture_options_opt
    : %empty
    | '{' texture_options '}'
    ;

texture_options
    : %empty
    | texture_options texture_option
    ;

texture_option
    : TK_TEXGEN TEXGENMODE { s_TexProp.m_TexGen = $2; }
    | TK_MATRIX BRACKETNAME { s_TexProp.m_MatrixName = $2; }
    | TEXDIM
    | TK_LIGHTMAPMODE
    ;

body_items
    : %empty
    | body_items body_item
    ;

body_item
    : category
    | subshader { g_ParserCurrentShader->m_SubShaders.push_back(std::move(s_CurrentSubShader)); }
    | TK_FALLBACK STRING { g_ParserCurrentShader->m_FallbackName = $2; }
    | TK_FALLBACK STRING ',' NUMBER { g_ParserCurrentShader->m_FallbackName = $2; }
    | TK_FALLBACK OFF { g_ParserCurrentShader->m_FallbackOff = true; }
    | TK_DEPENDENCY STRING '=' STRING { g_ParserCurrentShader->m_DependencyNames.push_back(std::make_pair(std::string($2), std::string($4))); }
    | TK_CUSTOMEDITOR STRING { g_ParserCurrentShader->m_CustomEditorName = $2; }
    ;

category
    : TK_CATEGORY '{' { PushState(); } state_commands body_items '}' { PopState(); }
    ;

subshader
    : TK_SUBSHADER '{' { PushState(); s_CurrentSubShader.reset(new ParserSubShader()); } subshader_items '}'
        {
            s_CurrentSubShader->m_Tags = State().m_Tags;
            s_CurrentSubShader->m_LOD = State().m_LOD;
            PopState();
        }
    ;

subshader_items
    : state_commands pass_item
    | subshader_items state_commands pass_item
    ;

pass_item
    : pass
    | grab_pass
    | use_pass
    ;

pass
    : TK_PASS '{' { PushState(); ClearProgramSlots(); s_TexStages.clear(); } state_commands texture_stages '}'
        { EndPass(); PopState(); }
    ;

grab_pass
    : TK_GRABPASS '{' { s_CurrentGrabPass.reset(new ParserGrabPass()); } grab_items '}'
        { s_CurrentSubShader->m_Passes.push_back(std::move(s_CurrentGrabPass)); }
    ;

grab_items
    : %empty
    | grab_items grab_item
    ;

grab_item
    : TK_TAGS '{' { s_TagBlock.clear(); } tags '}' { MergeTagBlock(s_CurrentGrabPass->m_Tags); }
    | TK_NAME STRING { s_CurrentGrabPass->m_Name = UpperCase($2); }
    | STRING { s_CurrentGrabPass->m_TextureName = $1; }
    ;

use_pass
    : TK_USEPASS STRING
        {
            std::unique_ptr<ParserUsePass> usePass(new ParserUsePass());
            usePass->m_Name = $2;
            s_CurrentSubShader->m_Passes.push_back(std::move(usePass));
        }
    ;

tags
    : %empty
    | tags tag
    ;

tag
    : IDENT '=' IDENT { AddTag($1, $3); }
    | STRING '=' STRING { AddTag($1, $3); }
    ;

state_commands
    : %empty
    | state_commands state_command
    ;

onoff
    : ON { $$ = 1; }
    | OFF { $$ = 0; }
    ;

floatval
    : NUMBER { $$.val = $1; $$.name = -1; }
    | BRACKETNAME { $$.val = 0.0f; $$.name = Intern($1); }
    ;

colour
    : '(' floatval ',' floatval ',' floatval ',' floatval ')'
        {
            s_Colour = ParserVectorValue();
            s_Colour.m_Comps[0] = ParserFloatValue($2.val, $2.name);
            s_Colour.m_Comps[1] = ParserFloatValue($4.val, $4.name);
            s_Colour.m_Comps[2] = ParserFloatValue($6.val, $6.name);
            s_Colour.m_Comps[3] = ParserFloatValue($8.val, $8.name);
        }
    | '(' floatval ',' floatval ',' floatval ')'
        {
            s_Colour = ParserVectorValue();
            s_Colour.m_Comps[0] = ParserFloatValue($2.val, $2.name);
            s_Colour.m_Comps[1] = ParserFloatValue($4.val, $4.name);
            s_Colour.m_Comps[2] = ParserFloatValue($6.val, $6.name);
            s_Colour.m_Comps[3] = ParserFloatValue(1.0f, -1);
        }
    | BRACKETNAME
        {
            s_Colour = ParserVectorValue();
            s_Colour.m_Name = Intern($1);
        }
    ;

state_command
    : TK_LOD NUMBER { State().m_LOD = TruncateToInt($2); }
    | TK_NAME STRING { State().m_Name = UpperCase($2); }
    | TK_TAGS '{' { s_TagBlock.clear(); } tags '}' { MergeTagBlock(State().m_Tags); }
    | TK_BINDCHANNELS '{' { s_BindBlock = ParserBindChannels(); } bindings '}' { State().m_BindChannels.MergeWith(s_BindBlock); }
    | TK_MATERIAL '{' material_items '}'
    | TK_FOG '{' fog_items '}'
    | TK_COLOR colour { State().m_Color = s_Colour; }
    | TK_LIGHTING onoff { State().m_Lighting = $2 != 0; }
    | TK_ALPHATOMASK onoff { State().m_AlphaToMask = $2 != 0; }
    | TK_ZWRITE onoff { State().m_ZWrite = $2 != 0; }
    | TK_SEPARATESPECULAR onoff { State().m_SeparateSpecular = $2 != 0; }
    | TK_ZTEST CMPFUNC { State().m_ZTest = $2; }
    | TK_ZTEST OFF { State().m_ZTest = 0; }
    | TK_ALPHATEST CMPFUNC floatval { State().m_AlphaTest = $2; State().m_AlphaTestValue = ParserFloatValue($3.val, $3.name); }
    | TK_ALPHATEST OFF { State().m_AlphaTest = 0; }
    | TK_COLORMASK COLORMASKVAL { State().m_ColorMask = $2; }
    | TK_COLORMATERIAL COLORMATMODE { State().m_ColorMaterial = $2; }
    | TK_CULL FACE { State().m_Culling = $2; }
    | TK_CULL OFF { State().m_Culling = 0; }
    | TK_BLEND BLENDFACTOR BLENDFACTOR ',' BLENDFACTOR BLENDFACTOR
        { State().m_SrcBlend = $2; State().m_DestBlend = $3; State().m_SrcBlendAlpha = $5; State().m_DestBlendAlpha = $6; }
    | TK_BLEND BLENDFACTOR BLENDFACTOR
        { State().m_SrcBlend = $2; State().m_DestBlend = $3; State().m_SrcBlendAlpha = $2; State().m_DestBlendAlpha = $3; }
    | TK_BLEND OFF
        { State().m_SrcBlend = 1; State().m_DestBlend = 0; State().m_SrcBlendAlpha = 1; State().m_DestBlendAlpha = 0; }
    | TK_BLENDOP BLENDOPVAL ',' BLENDOPVAL { State().m_BlendOp = $2; State().m_BlendOpAlpha = $4; }
    | TK_BLENDOP BLENDOPVAL { State().m_BlendOp = $2; State().m_BlendOpAlpha = $2; }
    | TK_STENCIL '{' stencil_items '}'
    | TK_OFFSET NUMBER ',' NUMBER { State().m_OffsetFactor = $2; State().m_OffsetUnits = $4; }
    | program_block
    ;

bindings
    : binding
    | bindings binding
    ;

binding
    : TK_BIND STRING ',' CHANNEL { s_BindBlock.Bind(GetShaderChannelFromName($2), $4, true, g_ParserCurrentErrors); }
    ;

material_items
    : %empty
    | material_items material_item
    ;

material_item
    : TK_AMBIENT colour { State().m_Ambient = s_Colour; }
    | TK_DIFFUSE colour { State().m_Diffuse = s_Colour; }
    | TK_SPECULAR colour { State().m_Specular = s_Colour; }
    | TK_EMISSION colour { State().m_Emission = s_Colour; }
    | TK_SHININESS floatval { State().m_Shininess = ParserFloatValue($2.val, $2.name); }
    ;

fog_items
    : %empty
    | fog_items fog_item
    ;

fog_item
    : TK_COLOR colour { State().m_FogColor = s_Colour; }
    | TK_MODE FOGMODE { State().m_FogMode = $2; }
    | TK_DENSITY floatval { State().m_FogDensity = ParserFloatValue($2.val, $2.name); }
    | TK_RANGE floatval ',' floatval
        { State().m_FogStart = ParserFloatValue($2.val, $2.name); State().m_FogEnd = ParserFloatValue($4.val, $4.name); }
    ;

stencil_items
    : %empty
    | stencil_items stencil_item
    ;

stencil_item
    : TK_REF floatval { State().m_StencilRef = ParserFloatValue($2.val, $2.name); }
    | TK_READMASK NUMBER { State().m_StencilReadMask = (uint8_t)(TruncateToInt($2) & 0xFF); }
    | TK_WRITEMASK NUMBER { State().m_StencilWriteMask = (uint8_t)(TruncateToInt($2) & 0xFF); }
    | TK_COMP STENCILCMP { State().m_StencilComp = $2; }
    | TK_SPASS STENCILOP { State().m_StencilPass = $2; }
    | TK_SFAIL STENCILOP { State().m_StencilFail = $2; }
    | TK_SZFAIL STENCILOP { State().m_StencilZFail = $2; }
    | TK_COMPFRONT STENCILCMP { State().m_StencilCompFront = $2; }
    | TK_SPASSFRONT STENCILOP { State().m_StencilPassFront = $2; }
    | TK_SFAILFRONT STENCILOP { State().m_StencilFailFront = $2; }
    | TK_SZFAILFRONT STENCILOP { State().m_StencilZFailFront = $2; }
    | TK_COMPBACK STENCILCMP { State().m_StencilCompBack = $2; }
    | TK_SPASSBACK STENCILOP { State().m_StencilPassBack = $2; }
    | TK_SFAILBACK STENCILOP { State().m_StencilFailBack = $2; }
    | TK_SZFAILBACK STENCILOP { State().m_StencilZFailBack = $2; }
    ;

texture_stages
    : %empty
    | texture_stages texture_stage
    ;

texture_stage
    : texture_stage_head
    | texture_stage_head '{' stage_items '}'
    ;

texture_stage_head
    : TK_SETTEXTURE BRACKETNAME
        {
            s_TexStages.push_back(ParserSetTexture());
            s_TexStages.back().m_TextureName = Intern($2);
        }
    ;

stage_items
    : %empty
    | stage_items stage_item
    ;

stage_item
    : TK_CONSTANTCOLOR colour { Stage().m_ConstantColor = s_Colour; Stage().m_HasConstantColor = true; }
    | TK_COMBINE combiner { Stage().m_ColorCombiner = $2; Stage().m_AlphaCombiner = $2; }
    | TK_COMBINE combiner ',' combiner { Stage().m_ColorCombiner = $2; Stage().m_AlphaCombiner = $4 | 0x00040004; }
    | TK_MATRIX BRACKETNAME { Stage().m_MatrixName = Intern($2); }
    ;

source
    : COMBSRC { $$ = $1; }
    | TK_ONE '-' COMBSRC { $$ = $3 + 8; }
    ;

scale
    : %empty { $$ = 1; }
    | TK_DOUBLE { $$ = 2; }
    | TK_QUAD { $$ = 4; }
    ;

combiner
    : source scale { $$ = PackCombiner($2, $1, 0x00, 0); }
    | source '*' source scale { $$ = PackCombiner($4, $1, 0x01, $3); }
    | source '+' source scale { $$ = PackCombiner($4, $1, 0x02, $3); }
    | source '+' '-' source scale { $$ = PackCombiner($5, $1, 0x03, $4); }
    | source '-' source scale { $$ = PackCombiner($4, $1, 0x04, $3); }
    | source TK_DOT3 source scale { $$ = PackCombiner($4, $1, 0x06, $3); }
    | source TK_DOT3RGBA source scale { $$ = PackCombiner($4, $1, 0x07, $3); }
    | source TK_LERP '(' COMBSRC ')' source scale { $$ = PackCombiner($7, $1, 0x80 + $4, $6); }
    | source '*' source '+' source scale { $$ = PackCombiner($6, $1, 0xA0 + $3, $5); }
    | source '*' source '+' '-' source scale { $$ = PackCombiner($7, $1, 0xC0 + $3, $6); }
    | source '*' source '-' source scale { $$ = PackCombiner($6, $1, 0xE0 + $3, $5); }
    ;

program_block
    : TK_PROGRAM STRING '{' { s_CurrentProgram.reset(new ParserProgram()); } sub_programs '}' { EndProgram($2); }
    ;

sub_programs
    : %empty
    | sub_programs sub_program
    ;

sub_program
    : TK_SUBPROGRAM STRING '{' { BeginSubProgram($2); } sub_program_items '}' { EndSubProgram(); }
    | TK_SUBPROGRAM '{' { BeginSubProgram(nullptr); } sub_program_items '}' { EndSubProgram(); }
    ;

sub_program_items
    : %empty
    | sub_program_items sub_program_item
    ;

sub_program_item
    : STRING { if (SubProgram()) SubProgram()->m_Source = $1; }
    | TK_BIND STRING CHANNEL { if (SubProgram()) SubProgram()->m_BindChannels.Bind(GetShaderChannelFromName($2), $3, false, g_ParserCurrentErrors); }
    | TK_FLOAT NUMBER BRACKETNAME { if (SubProgram()) SubProgram()->AddVectorParam(TruncateToInt($2), 1, $3); }
    | TK_VECTOR NUMBER BRACKETNAME { if (SubProgram()) SubProgram()->AddVectorParam(TruncateToInt($2), 4, $3); }
    | TK_VECTOR NUMBER BRACKETNAME NUMBER { if (SubProgram()) SubProgram()->AddVectorParam(TruncateToInt($2), TruncateToInt($4), $3); }
    | TK_MATRIX NUMBER BRACKETNAME { if (SubProgram()) SubProgram()->AddMatrixParam(TruncateToInt($2), $3, 4); }
    | TK_MATRIX NUMBER BRACKETNAME NUMBER { if (SubProgram()) SubProgram()->AddMatrixParam(TruncateToInt($2), $3, TruncateToInt($4)); }
    | TK_SETTEXTURE NUMBER BRACKETNAME TEXDIM NUMBER
        { if (SubProgram()) SubProgram()->AddTextureParam(TruncateToInt($2), $3, $4, TruncateToInt($5)); }
    | TK_SETTEXTURE NUMBER BRACKETNAME TEXDIM
        { if (SubProgram()) SubProgram()->AddTextureParam(TruncateToInt($2), $3, $4, TruncateToInt($2)); }
    | TK_SETTEXTURE BRACKETNAME TEXDIM
        {
            if (SubProgram())
            {
                int index = (int)SubProgram()->m_TextureParams.size();
                SubProgram()->AddTextureParam(index, $2, $3, index);
            }
        }
    | TK_KEYWORDS '{' { s_KeywordNames.clear(); } keyword_names '}' { if (SubProgram()) SubProgram()->SetKeywords(s_KeywordNames); s_KeywordNames.clear(); }
    | TK_CONSTBUFFER STRING NUMBER { if (SubProgram()) SubProgram()->SetConstBuffer($2, TruncateToInt($3)); }
    | TK_BINDCB STRING NUMBER { if (SubProgram()) SubProgram()->BindCB($2, TruncateToInt($3)); }
    | TK_SETBUFFER NUMBER BRACKETNAME { if (SubProgram()) SubProgram()->AddBufferParam(TruncateToInt($2), $3); }
    ;

keyword_names
    : %empty
    | keyword_names STRING { s_KeywordNames.push_back($2); }
    ;

%%

void yyerror(const char* message)
{
    if (g_ParserCurrentErrors)
        g_ParserCurrentErrors->AddShaderError(Format("Parse error: %s", message), yylineno, false, false);
}
