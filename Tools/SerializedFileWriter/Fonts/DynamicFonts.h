#pragma once
// Dynamic fonts as the writer makes them: the font asset (convert case dynamic, the font file's bytes or
// none, its family names, its own size with the face's ascent and line spacing), its glyph texture (256 x
// 256 Alpha8, empty, clamped: the font sizes and clears it when it wakes) and its material (the font
// shader with the texture as "_MainTex"), which texts draw with. The faces' metrics are read with
// FreeType, as the player renders them.

#include <string>
#include <vector>

class Font;
class Object;
class Shader;
class Texture2D;
namespace Nerin
{
class Material;
}

struct DynamicFontFace
{
    std::string family;
    // Ascent and distance between base lines at the size asked for, from the face's unhinted metrics.
    float ascent = 0.0F;
    float lineSpacing = 0.0F;
};

// The face at index 0 of font file bytes; false with why when FreeType cannot open them as a font.
bool ReadDynamicFontFace(const std::vector<char>& bytes, int size, DynamicFontFace& out, std::string& error);
// The installed face of a family (its regular style, else another), found as the player finds system
// fonts; false with why when no installed face has that family.
bool ReadSystemFontFace(const std::string& family, int size, DynamicFontFace& out, std::string& error);

struct DynamicFontRequest
{
    // The names of the three objects.
    std::string fontName, materialName, textureName;
    // The font file's bytes; empty for a font of installed faces.
    std::vector<char> data;
    std::vector<std::string> familyNames;
    int size = 16;
    DynamicFontFace face;
    // The material's shader; null leaves the material without one.
    Shader* shader = nullptr;
};

struct DynamicFontObjects
{
    Texture2D* texture = nullptr;
    Nerin::Material* material = nullptr;
    Font* font = nullptr;
};

// Makes the three objects (not added to any file) and appends them to `made`, texture, material, font.
bool MakeDynamicFont(const DynamicFontRequest& request, DynamicFontObjects& out, std::vector<Object*>& made, std::string& error);
