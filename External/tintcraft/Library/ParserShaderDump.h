#pragma once
// A readable, stable text form of a parse tree (one item per line, nested by indentation), for the
// parse-tree tool and for tests. Property name IDs are shown as their names.

#include <string>

namespace Tintcraft
{
struct ParserShader;
std::string DumpParserShader(const ParserShader& shader);
}  // namespace Tintcraft
