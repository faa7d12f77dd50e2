#include "PlatformDependent/Linux/CorePlatform/PreferenceText.h"

std::string EscapePreferenceText(const std::string& s)
{
    std::string r;
    r.reserve(s.size());
    for (char c : s)
    {
        switch (c)
        {
            case '\\': r += "\\\\"; break;
            case '\n': r += "\\n"; break;
            case '\r': r += "\\r"; break;
            case '=': r += "\\e"; break;
            default: r.push_back(c); break;
        }
    }
    return r;
}

std::string UnescapePreferenceText(const std::string& s)
{
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != '\\' || i + 1 == s.size())
        {
            r.push_back(s[i]);
            continue;
        }
        switch (s[++i])
        {
            case 'n': r.push_back('\n'); break;
            case 'r': r.push_back('\r'); break;
            case 'e': r.push_back('='); break;
            default: r.push_back(s[i]); break;
        }
    }
    return r;
}
