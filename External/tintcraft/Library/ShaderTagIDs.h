#pragma once
// Tag names and values of shader texts ("LIGHTMODE", "QUEUE", ...) as small integers: 0, 1, 2, ... in
// order of first request, letter case significant. Main thread only.

#include <string>

namespace Tintcraft
{
// The ID of the text, registered when new.
int GetShaderTagID(const std::string& text);
// The text registered under id, or "<unknown tag>".
std::string GetShaderTagName(int id);
// Empties the registry; the next new text gets ID 0 again. Part of the library clean-up.
void ClearShaderTagIDs();
}  // namespace Tintcraft
