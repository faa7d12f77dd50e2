// Prints the parse tree of a shader text, then its errors and warnings (one per line: line, kind, text).
// Usage: ShaderParseTree <file> [renderer]   ("-" reads standard input). Exit code 1 when the text
// did not parse or has errors.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <fstream>
#include <memory>
#include <string>

#include "External/tintcraft/Library/ParserShaderDump.h"
#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderParser.h"

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <shader file | -> [renderer]\n", argv[0]);
        return 2;
    }
    std::string text;
    if (std::string(argv[1]) == "-")
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    else
    {
        std::ifstream file(argv[1], std::ios::binary);
        if (!file)
        {
            std::fprintf(stderr, "cannot open '%s'\n", argv[1]);
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    int renderer = argc > 2 ? std::atoi(argv[2]) : 0;

    ShaderErrors errors;
    std::unique_ptr<Tintcraft::ParserShader> shader(
        Tintcraft::PreParseShader(text.data(), text.size(), (GfxDeviceRenderer)renderer, errors));
    if (shader)
        std::fputs(Tintcraft::DumpParserShader(*shader).c_str(), stdout);
    else
        std::puts("(no tree)");
    for (const ShaderErrors::ShaderError& e : errors.GetErrors())
        std::printf("%d: %s: %s\n", e.line, e.warning ? "warning" : "error", e.message.c_str());
    return (shader && !errors.HasErrors()) ? 0 : 1;
}
