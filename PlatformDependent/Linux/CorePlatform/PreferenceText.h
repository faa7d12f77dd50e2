#pragma once
// The line form shared by the preference files: one "key=value" entry per line, with "\\", "\n", "\r"
// and "=" written as "\\\\", "\\n", "\\r" and "\\e", so keys and values may hold any byte.

#include <string>

std::string EscapePreferenceText(const std::string& text);
// A trailing lone backslash stays as it is; an unknown escape gives the escaped character.
std::string UnescapePreferenceText(const std::string& text);
