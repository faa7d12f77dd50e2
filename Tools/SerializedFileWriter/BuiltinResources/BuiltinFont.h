#pragma once
// The built-in default font of the default resources file, the last resort of every text:
//   10100  Material "Arial.ttf"   the text material: the built-in font shader (10101) when the file has
//                                 one, the font texture as "_MainTex"
//   10102  Font "Arial.ttf"       a dynamic font named "Arial", own size 16, whose font data is the DejaVu
//                                 Sans face (fonts-dejavu-core); ascent and line spacing from its metrics
//   10103  Texture2D "Arial.ttf"  its glyph texture, 256 x 256 Alpha8, empty, clamped

#include <string>
#include <vector>

class Object;
class SerializedFileBuilder;

extern const char* const kBuiltinFontDataPath;

// Makes the three objects and adds them to the file (after the shaders, so that the material finds
// its shader); the objects made are appended to `made`. False with a message when the font data
// cannot be read or an object cannot be made.
bool AddBuiltinFont(SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error,
                    const std::string& fontDataPath = kBuiltinFontDataPath);
