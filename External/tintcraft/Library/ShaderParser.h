#pragma once
// The entry point that turns one shader text into a parse tree. The scanner, the parser and their
// context are process-global: one text at a time, on the main thread, never from inside another parse.

#include <cstddef>
#include <string>

#include "External/tintcraft/Library/ParserShader.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderErrors;

namespace Tintcraft
{
// Parses text (length bytes; a leading UTF-8 byte-order mark is skipped). renderer selects which named
// sub-programs are kept. Returns the tree, owned by the caller, or null when the text did not parse;
// either way the messages are in errors.
ParserShader* PreParseShader(const char* text, size_t length, GfxDeviceRenderer renderer, ShaderErrors& errors);

// Sets every field to its default, interning the four global fog property names.
void CreateDefaultShaderState(ParserShaderState& state);

// The scanner's current line (1 at the start of a text).
int GetParserLine();

// Name of the last shader whose name was read; outlives the parse that set it.
extern std::string g_LastParsedShaderName;
}  // namespace Tintcraft
