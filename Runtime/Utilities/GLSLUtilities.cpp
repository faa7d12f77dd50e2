#include "Runtime/Utilities/GLSLUtilities.h"

#include <cstdlib>
#include <cstring>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

size_t SkipLineBreaks(const std::string& text, size_t pos)
{
    while (pos < text.size() && IsLineBreak(text[pos]))
        ++pos;
    return pos;
}

// Past the line holding "marker", its line breaks, white space and preprocessor lines; npos when the
// marker is missing. outVersion receives the version directive that follows the marker line.
size_t FindDeclarationPoint(const std::string& text, const char* marker, int& outVersion)
{
    size_t pos = text.find(marker);
    if (pos == std::string::npos)
        return std::string::npos;
    pos = text.find_first_of("\r\n", pos);
    if (pos == std::string::npos)
        pos = text.size();
    pos = SkipLineBreaks(text, pos);
    outVersion = ParseGLSLVersion(text, pos);
    for (;;)
    {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        if (pos >= text.size() || text[pos] != '#')
            break;
        pos = text.find_first_of("\r\n", pos);
        if (pos == std::string::npos)
            pos = text.size();
    }
    return pos;
}

// After the statement of the first "name" at or after from: past its ";" and line breaks; npos when
// the name or the ";" is missing or the text ends there.
size_t FindAfterStatement(const std::string& text, size_t from, const char* name)
{
    size_t pos = text.find(name, from);
    if (pos == std::string::npos)
        return std::string::npos;
    pos = text.find(';', pos);
    if (pos == std::string::npos)
        return std::string::npos;
    pos = SkipLineBreaks(text, pos + 1);
    return pos < text.size() ? pos : std::string::npos;
}

const char* const kUniforms = "uniform vec4 _nerin_FogColor; uniform vec4 _nerin_FogParams;\n";
}

int ParseGLSLVersion(const std::string& text, size_t start)
{
    size_t pos = start;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    if (pos >= text.size() || text[pos] != '#')
        return 0;
    ++pos;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    if (text.compare(pos, 7, "version") != 0)
        return 0;
    pos += 7;
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    return std::atoi(text.c_str() + (pos < text.size() ? pos : text.size()));
}

bool IsShaderParameterArray(const char* name, size_t nameLength, int elementCount, bool* outEndsWithZeroIndex)
{
    const bool endsWithZero = nameLength >= 4 && std::strncmp(name + nameLength - 3, "[0]", 3) == 0;
    if (outEndsWithZeroIndex != nullptr)
        *outEndsWithZeroIndex = endsWithZero;
    return elementCount > 1 || endsWithZero;
}

bool PatchShaderFogGLSL(std::string& text, int fog)
{
    int version = 0;
    size_t pos = FindDeclarationPoint(text, "#ifdef VERTEX", version);
    if (pos == std::string::npos)
        return false;
    std::string declarations = std::string(kUniforms) + (version >= 150 ? "out float _nerin_FogVar;\n" : "varying float _nerin_FogVar;\n");
    text.insert(pos, declarations);
    pos = FindAfterStatement(text, pos + declarations.size(), "gl_Position");
    if (pos == std::string::npos)
        return false;
    text.insert(pos, "_nerin_FogVar = gl_Position.z;\n");

    pos = FindDeclarationPoint(text, "#ifdef FRAGMENT", version);
    if (pos == std::string::npos)
        return false;
    declarations = std::string(kUniforms) + (version >= 150 ? "in float _nerin_FogVar;\n" : "varying float _nerin_FogVar;\n");
    text.insert(pos, declarations);
    pos += declarations.size();
    const char* output = "gl_FragData[0]";
    if (text.find(output, pos) == std::string::npos)
        output = "gl_FragColor";
    pos = FindAfterStatement(text, pos, output);
    if (pos == std::string::npos)
        return false;

    const char* fogCode = nullptr;
    switch (fog)
    {
        case 1: fogCode = "  float _patchFog = clamp (_nerin_FogParams.z * _nerin_FogVar + _nerin_FogParams.w, 0.0, 1.0);\n  "; break;
        case 2: fogCode = "  float _patchFog = _nerin_FogParams.y * _nerin_FogVar;\n  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n  "; break;
        case 3:
            fogCode = "  float _patchFog = _nerin_FogParams.x * _nerin_FogVar;\n  _patchFog = _patchFog * _patchFog;\n"
                      "  _patchFog = clamp (exp2(-_patchFog), 0.0, 1.0);\n  ";
            break;
        default: return true;
    }
    text.insert(pos, std::string(fogCode) + output + ".rgb = mix (_nerin_FogColor.rgb, " + output + ".rgb, _patchFog);\n");
    return true;
}
