#include "Runtime/Utilities/GLSLUtilities.h"

#include <cctype>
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

// Past blanks, line breaks and comments from pos; an unclosed block comment stops at its start.
size_t SkipBlanksAndComments(const std::string& text, size_t pos)
{
    for (;;)
    {
        while (pos < text.size() && IsSpace(text[pos]))
            ++pos;
        if (text.compare(pos, 2, "//") == 0)
        {
            pos = text.find_first_of("\r\n", pos);
            if (pos == std::string::npos)
                return text.size();
            continue;
        }
        if (text.compare(pos, 2, "/*") == 0)
        {
            const size_t close = text.find("*/", pos + 2);
            if (close == std::string::npos)
                return pos;
            pos = close + 2;
            continue;
        }
        return pos;
    }
}

// A "#version" directive starts at pos ("#", blanks, the word and no further identifier character).
bool IsVersionDirectiveAt(const std::string& text, size_t pos)
{
    if (pos >= text.size() || text[pos] != '#')
        return false;
    ++pos;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    if (text.compare(pos, 7, "version") != 0)
        return false;
    pos += 7;
    const char next = pos < text.size() ? text[pos] : ' ';
    return !(std::isalnum((unsigned char)next) || next == '_');
}

size_t LineEnd(const std::string& text, size_t pos)
{
    const size_t end = text.find_first_of("\r\n", pos);
    return end == std::string::npos ? text.size() : end;
}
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

std::string MakeGLSLStageSource(const std::string& source, const char* stage)
{
    const std::string define = std::string("#define ") + stage + "\n";
    const size_t leading = SkipBlanksAndComments(source, 0);
    if (IsVersionDirectiveAt(source, leading))
    {
        size_t end = LineEnd(source, leading);
        if (end == source.size())
            return source + "\n" + define;
        const char first = source[end++];
        if (end < source.size() && (source[end] == '\r' || source[end] == '\n') && source[end] != first)
            ++end;
        return source.substr(0, end) + define + source.substr(end);
    }
    // The directive on the first line of the stage's own block moves to the front; its line stays,
    // empty, so the lines after it keep their distance from the block's start.
    const std::string marker = std::string("#ifdef ") + stage;
    size_t pos = source.find(marker);
    if (pos != std::string::npos)
    {
        pos = SkipLineBreaks(source, LineEnd(source, pos));
        while (pos < source.size() && (source[pos] == ' ' || source[pos] == '\t'))
            ++pos;
        if (IsVersionDirectiveAt(source, pos))
        {
            const size_t end = LineEnd(source, pos);
            std::string text = source;
            text.erase(pos, end - pos);
            return source.substr(pos, end - pos) + "\n" + define + text;
        }
    }
    return define + source;
}
