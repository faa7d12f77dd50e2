#include "Tools/SerializedFileWriter/BuiltinResources/BuiltinFont.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
const int kBuiltinFontMaterialFileID = 10100;
const int kBuiltinFontShaderFileID = 10101;
const int kBuiltinFontFileID = 10102;
const int kBuiltinFontTextureFileID = 10103;
const int kBuiltinFontSize = 16;
const int kBuiltinFontTextureSize = 256;

template <class T> T* ProduceBuiltinFontObject()
{
    Object* object = Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault);
    return static_cast<T*>(object);
}

// Ascent and distance between base lines of the face at `size` pixels, from its unhinted metrics.
bool ReadBuiltinFontMetrics(const std::vector<char>& data, int size, float& ascent, float& lineSpacing, std::string& error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        error = "FreeType could not be initialised";
        return false;
    }
    FT_Face face = nullptr;
    bool ok = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0, &face) == 0 &&
              face->units_per_EM != 0;
    if (ok)
    {
        ascent = float(double(face->ascender) * size / face->units_per_EM);
        lineSpacing = float(double(face->height) * size / face->units_per_EM);
    }
    else
        error = "the built-in font's data is not a font FreeType can open";
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

bool AddBuiltinFontObject(SerializedFileBuilder& file, Object& object, int fileID, std::vector<Object*>& made, std::string& error)
{
    made.push_back(&object);
    if (file.AddObject(object, fileID) != fileID)
    {
        error = "local ID " + std::to_string(fileID) + " of the built-in resources is taken";
        return false;
    }
    return true;
}
} // namespace

const char* const kBuiltinFontDataPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool AddBuiltinFont(SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error, const std::string& fontDataPath)
{
    std::ifstream input(fontDataPath, std::ios::binary);
    const std::vector<char> data((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (data.empty())
    {
        error = "the built-in font's data " + fontDataPath + " cannot be read (package fonts-dejavu-core)";
        return false;
    }
    float ascent = 0.0F, lineSpacing = 0.0F;
    if (!ReadBuiltinFontMetrics(data, kBuiltinFontSize, ascent, lineSpacing, error))
        return false;

    Texture2D* texture = ProduceBuiltinFontObject<Texture2D>();
    Nerin::Material* material = ProduceBuiltinFontObject<Nerin::Material>();
    Font* font = ProduceBuiltinFontObject<Font>();
    if (texture == nullptr || material == nullptr || font == nullptr)
    {
        for (Object* object : {static_cast<Object*>(texture), static_cast<Object*>(material), static_cast<Object*>(font)})
            if (object != nullptr)
                DestroySingleObject(object);
        error = "fonts, materials or textures cannot be produced in this build";
        return false;
    }

    // The glyph texture: empty, sized by the font when it wakes.
    texture->Reset();
    texture->SetName("Font Texture");
    if (!texture->InitTexture(kBuiltinFontTextureSize, kBuiltinFontTextureSize, kTexFormatAlpha8, 0, 1))
    {
        DestroySingleObject(texture);
        DestroySingleObject(material);
        DestroySingleObject(font);
        error = "the built-in font's texture could not be made";
        return false;
    }
    std::fill_n(texture->GetRawImageData(), kBuiltinFontTextureSize * kBuiltinFontTextureSize, uint8_t(0));
    texture->SetWrapMode(1);
    if (!AddBuiltinFontObject(file, *texture, kBuiltinFontTextureFileID, made, error))
    {
        DestroySingleObject(material);
        DestroySingleObject(font);
        return false;
    }

    // The text material draws with the built-in font shader when the file has one.
    material->Reset();
    material->SetName("Font Material");
    for (Object* object : made)
        if (object->IsDerivedFrom(ClassID(Shader)) && file.FindLocalID(object->GetInstanceID()) == kBuiltinFontShaderFileID)
            material->SetShader(static_cast<Shader*>(object));
    // Saved, so that the loaded material samples the glyph texture (the shader is not parsed here).
    material->GetSavedProperties().m_TexEnvs[Tintcraft::FastPropertyName("_MainTex")].m_Texture = texture;
    material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), texture);
    if (!AddBuiltinFontObject(file, *material, kBuiltinFontMaterialFileID, made, error))
    {
        DestroySingleObject(font);
        return false;
    }

    font->Reset();
    font->SetName("Arial");
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontData(data.data(), data.size());
    font->SetFontNames({"Arial"});
    font->SetFontSize(kBuiltinFontSize);
    font->SetAscent(ascent);
    font->SetLineSpacing(lineSpacing);
    font->SetMaterial(material);
    font->SetTexture(texture);
    return AddBuiltinFontObject(file, *font, kBuiltinFontFileID, made, error);
}
