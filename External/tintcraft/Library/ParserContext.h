#pragma once
// State shared by the scanner, the grammar and the parse driver for the duration of one parse.

#include <cstddef>
#include <vector>

#include "External/tintcraft/Library/ParserShader.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderErrors;

namespace Tintcraft
{
// Holds the token texts of one parse in 32 KiB blocks (bigger texts get a block of their own); a text
// stays valid until the arena is destroyed at the end of the parse.
class ParserStringArena
{
public:
    explicit ParserStringArena(size_t blockSize);
    ~ParserStringArena();
    ParserStringArena(const ParserStringArena&) = delete;
    ParserStringArena& operator=(const ParserStringArena&) = delete;

    // A NUL-terminated copy of length bytes.
    char* Copy(const char* text, size_t length);

private:
    std::vector<char*> m_Blocks;
    size_t m_BlockSize;
    size_t m_Used;
};

extern ParserShader* g_ParserCurrentShader;
extern ShaderErrors* g_ParserCurrentErrors;
extern GfxDeviceRenderer g_ParserCurrentRendererType;
extern ParserStringArena* g_ParserAllocator;
extern std::vector<ParserShaderState*> g_StateStack;
extern ParserProgram* g_CurrentPrograms[kParserProgramSlotCount];
extern bool s_IgnoreCurrentSubProgram;

void SetupLexer(const char* text, size_t length);
void TearDownLexer();

// Drops every piece the grammar had under construction (after a failed parse).
void ResetGrammarState();

// Whether a sub-program named name is dropped for renderer.
bool ComputeIgnoreCurrentSubProgram(GfxDeviceRenderer renderer, const char* name);
}  // namespace Tintcraft

// The scanner's line counter; saturates instead of overflowing.
extern int yylineno;
int yylex();
void yyerror(const char* message);
int yyparse();
