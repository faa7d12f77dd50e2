#include <ft2build.h>
#include FT_FREETYPE_H

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/DynamicFontData.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Text/TextUtil.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The size a font made from a system family is drawn at when a text asks for none.
const int kSystemFontSize = 16;
const int kSystemFontTextureSize = 256;

// The installed face of the family: its regular style, else the first of its others.
const OSFont* FindSystemFace(const std::string& family)
{
    EnsureFontFilesRead();
    if (gOSFontMap == nullptr)
        return nullptr;
    const OSFont* found = nullptr;
    for (const auto& [key, file] : *gOSFontMap)
        if (key.family == family && (found == nullptr || key.style == 0))
            found = &file;
    return found;
}
} // namespace

bool Font::SetupAsSystemFont(const std::string& family)
{
    const OSFont* file = family.empty() ? nullptr : FindSystemFace(family);
    FT_Library library = GetFreeTypeLibrary();
    FT_Face face = nullptr;
    if (file == nullptr || library == nullptr || FT_New_Face(library, file->path.c_str(), file->index, &face) != 0)
        return false;
    const float unitsPerEm = face->units_per_EM != 0 ? float(face->units_per_EM) : 1.0F;
    m_Ascent = float(face->ascender) * kSystemFontSize / unitsPerEm;
    m_LineSpacing = float(face->height) * kSystemFontSize / unitsPerEm;
    FT_Done_Face(face);

    m_ConvertCase = kDynamicFont;
    m_FontNames.assign(1, family);
    m_FontSize = kSystemFontSize;
    // The glyph texture, sized and cleared as the font wakes, and a material of the font's own that
    // draws it with the built-in font's shader (texts draw with their font's material).
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(family.c_str());
    texture->InitTexture(kSystemFontTextureSize, kSystemFontTextureSize, kTexFormatAlpha8, 0, 1);
    texture->SetWrapMode(1);
    m_Texture = texture;
    Font* builtin = GetBuiltinDefaultFont();
    Nerin::Material* builtinMaterial = builtin != nullptr ? static_cast<Nerin::Material*>(builtin->GetMaterial()) : nullptr;
    if (builtinMaterial != nullptr && builtinMaterial->GetShader() != nullptr)
    {
        Nerin::Material* material = Nerin::Material::CreateMaterial(builtinMaterial->GetShader(), 0);
        material->SetName(family.c_str());
        material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), texture);
        m_DefaultMaterial = material;
    }
    AwakeFromLoad(kDefaultAwakeFromLoad);
    return true;
}
