#include "Tools/SerializedFileWriter/Fonts/DynamicFonts.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/DynamicFontData.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/SystemFonts.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
const int kDynamicFontTextureSize = 256;

bool ReadFace(FT_Library library, FT_Face face, int size, DynamicFontFace& out)
{
    if (face->units_per_EM == 0)
        return false;
    out.family = face->family_name != nullptr ? face->family_name : "";
    out.ascent = float(double(face->ascender) * size / face->units_per_EM);
    out.lineSpacing = float(double(face->height) * size / face->units_per_EM);
    FT_Done_Face(face);
    (void)library;
    return !out.family.empty();
}

template<class T>
T* ProduceFontObject()
{
    return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault));
}
} // namespace

bool ReadDynamicFontFace(const std::vector<char>& bytes, int size, DynamicFontFace& out, std::string& error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return error = "FreeType could not be initialised", false;
    FT_Face face = nullptr;
    const bool ok = !bytes.empty() && FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face) == 0 &&
                    ReadFace(library, face, size, out);
    FT_Done_FreeType(library);
    if (!ok)
        error = "it is not a TrueType or OpenType font that FreeType can open, or its face has no family name";
    return ok;
}

bool ReadSystemFontFace(const std::string& family, int size, DynamicFontFace& out, std::string& error)
{
    EnsureFontFilesRead();
    const OSFont* file = nullptr;
    if (gOSFontMap != nullptr)
        for (const auto& [key, value] : *gOSFontMap)
            if (key.family == family && (file == nullptr || key.style == 0))
                file = &value;
    FT_Library library = GetFreeTypeLibrary();
    FT_Face face = nullptr;
    if (file == nullptr || library == nullptr || FT_New_Face(library, file->path.c_str(), file->index, &face) != 0 ||
        !ReadFace(library, face, size, out))
        return error = "no installed font has the family \"" + family + "\"", false;
    out.family = family;
    return true;
}

bool MakeDynamicFont(const DynamicFontRequest& request, DynamicFontObjects& out, std::vector<Object*>& made, std::string& error)
{
    out.texture = ProduceFontObject<Texture2D>();
    out.material = ProduceFontObject<Nerin::Material>();
    out.font = ProduceFontObject<Font>();
    for (Object* object : {static_cast<Object*>(out.texture), static_cast<Object*>(out.material), static_cast<Object*>(out.font)})
        if (object != nullptr)
            made.push_back(object);
    if (out.texture == nullptr || out.material == nullptr || out.font == nullptr)
        return error = "fonts, materials or textures cannot be produced in this build", false;

    out.texture->Reset();
    out.texture->SetName(request.textureName.c_str());
    if (!out.texture->InitTexture(kDynamicFontTextureSize, kDynamicFontTextureSize, kTexFormatAlpha8, 0, 1))
        return error = "the glyph texture of the font \"" + request.fontName + "\" could not be made", false;
    std::fill_n(out.texture->GetRawImageData(), kDynamicFontTextureSize * kDynamicFontTextureSize, uint8_t(0));
    out.texture->SetWrapMode(1);

    out.material->Reset();
    out.material->SetName(request.materialName.c_str());
    if (request.shader != nullptr)
        out.material->SetShader(request.shader);
    // Saved, so that the loaded material samples the glyph texture (the shader is not parsed here).
    out.material->GetSavedProperties().m_TexEnvs[Tintcraft::FastPropertyName("_MainTex")].m_Texture = out.texture;
    out.material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), out.texture);

    Font& font = *out.font;
    font.Reset();
    font.SetName(request.fontName.c_str());
    font.SetConvertCase(Font::kDynamicFont);
    if (!request.data.empty())
        font.SetFontData(request.data.data(), request.data.size());
    font.SetFontNames(request.familyNames);
    font.SetFontSize(request.size);
    font.SetAscent(request.face.ascent);
    font.SetLineSpacing(request.face.lineSpacing);
    font.SetMaterial(out.material);
    font.SetTexture(out.texture);
    return true;
}
