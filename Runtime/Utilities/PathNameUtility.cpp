#include "Runtime/Utilities/PathNameUtility.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Utilities/Word.h"

std::string AppendPathName(const std::string& path, const std::string& component)
{
    if (path.empty())
        return component;
    if (component.empty())
        return path;

    std::string r;
    r.reserve(path.size() + component.size() + 1);
    const bool pathSlash = path.back() == '/';
    const bool componentSlash = component.front() == '/';
    r.append(path);
    if (pathSlash && componentSlash)
        r.append(component, 1, std::string::npos);
    else
    {
        if (!pathSlash && !componentSlash)
            r.push_back('/');
        r.append(component);
    }
    return r;
}

std::string PlatformAppendPathName(const std::string& path, const std::string& component)
{
    return AppendPathName(path, component);
}

std::string AppendPathNameExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    std::string r;
    r.reserve(path.size() + extension.size() + 1);
    r.append(path);
    r.push_back('.');
    r.append(extension);
    return r;
}

const char* GetLastPathNameComponent(const char* path, size_t length)
{
    for (size_t i = length; i > 0; --i)
    {
        if (path[i - 1] == '/')
            return path + i;
    }
    return path;
}

std::string GetLastPathNameComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PlatformGetLastPathNameComponent(const std::string& path) { return GetLastPathNameComponent(path); }

std::string DeleteLastPathNameComponent(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string PlatformDeleteLastPathNameComponent(const std::string& path) { return DeleteLastPathNameComponent(path); }

std::string DeleteFirstPathNameComponent(const std::string& path)
{
    size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

const char* GetPathNameExtension(const char* path, size_t length)
{
    for (size_t i = length; i > 0; --i)
    {
        char c = path[i - 1];
        if (c == '/')
            break;
        if (c == '.')
            return path + i;
    }
    return path + length;
}

std::string GetPathNameExtension(const std::string& path)
{
    return GetPathNameExtension(path.c_str(), path.size());
}

std::string DeletePathNameExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return path;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > dot)
        return path;
    return path.substr(0, dot);
}

std::string StandardizePathName(const std::string& path)
{
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return path.substr(1);
    return path;
}

bool StartsWithPath(const std::string& path, const std::string& prefix)
{
    if (prefix.empty())
        return true;
    if (path.size() < prefix.size())
        return false;
    if (StrNICmp(path.c_str(), prefix.c_str(), prefix.size()) != 0)
        return false;
    return path.size() == prefix.size() || path[prefix.size()] == '/' || prefix.back() == '/';
}

bool IsPathNameVisible(const std::string& path)
{
    if (path.empty())
        return false;
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (path[i] == '.' && (i == 0 || path[i - 1] == '/'))
            return false;
    }
    return true;
}

void ConvertSeparatorsToNerin(char* path)
{
    for (; *path; ++path)
    {
        if (*path == '\\')
            *path = '/';
    }
}

std::vector<std::string> FindSeparatedPathComponents(const char* chars, size_t length, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || chars[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(chars + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

static bool IsEncodePlain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

static int AnyHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

static void AppendEscape(std::string& out, char c)
{
    // Bytes from 0x80 up escape as their byte value too, so every escape is three characters and decodes.
    char buffer[8];
    snprintf(buffer, sizeof(buffer), "_%02x", (unsigned int)(unsigned char)c);
    out.append(buffer);
}

std::string EncodePath(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n)
    {
        char c = text[i];
        if (IsEncodePlain(c))
        {
            out.push_back(ToLower(c));
            ++i;
        }
        else if (c == '%' && i + 2 < n)
        {
            char decoded = ToLower(char((AnyHexValue(text[i + 1]) << 4) | AnyHexValue(text[i + 2])));
            if (decoded == ' ' || (decoded >= '0' && decoded <= '9') || (decoded >= 'a' && decoded <= 'z'))
                out.push_back(decoded);
            else if (decoded == '/')
                out.push_back('-');
            else
                AppendEscape(out, decoded);
            i += 3;
        }
        else if (c == '?')
            break;
        else if (c == '/')
        {
            while (i < n && text[i] == '/')
                ++i;
            out.push_back('-');
        }
        else
        {
            AppendEscape(out, c);
            ++i;
        }
    }
    return out;
}

std::string DecodePath(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        if (text[i] != '_')
        {
            out.push_back(text[i]);
            ++i;
            continue;
        }
        char digits[3] = { 0, 0, 0 };
        for (int k = 0; k < 2 && i + 1 + k < text.size(); ++k)
            digits[k] = text[i + 1 + k];
        unsigned int value = 0;
        if (sscanf(digits, "%x", &value) == 1)
            out.push_back(char(value));
        else
            out.push_back(' ');
        i += 3;
    }
    return out;
}
