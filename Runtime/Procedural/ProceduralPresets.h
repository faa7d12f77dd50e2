#pragma once
// The line scanner of "sbspresets" preset texts.

#include <string>
#include <vector>

// The text from `position` up to the next line feed (or the end); `position` moves past that line feed.
std::string ProceduralPreset_getLine(std::string::const_iterator& position, const std::string& text);
// The comma-separated values of the attribute `key` on the line (key="a,b,c"), unescaped; their count.
int ProceduralPreset_parseValues(std::vector<std::string>& values, std::string key, std::string line);
// Names are written with the five XML character references so that quotes and brackets survive.
std::string ProceduralPreset_escape(const std::string& text);
std::string ProceduralPreset_unescape(const std::string& text);
