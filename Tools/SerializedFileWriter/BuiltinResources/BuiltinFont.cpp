#include "Tools/SerializedFileWriter/BuiltinResources/BuiltinFont.h"

#include <fstream>
#include <iterator>

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Fonts/DynamicFonts.h"

namespace
{
const int kBuiltinFontMaterialFileID = 10100;
const int kBuiltinFontShaderFileID = 10101;
const int kBuiltinFontFileID = 10102;
const int kBuiltinFontTextureFileID = 10103;
const int kBuiltinFontSize = 16;

bool AddBuiltinFontObject(SerializedFileBuilder& file, Object& object, int fileID, std::string& error)
{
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
    DynamicFontRequest request;
    request.data.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    if (request.data.empty())
    {
        error = "the built-in font's data " + fontDataPath + " cannot be read (package fonts-dejavu-core)";
        return false;
    }
    if (!ReadDynamicFontFace(request.data, kBuiltinFontSize, request.face, error))
    {
        error = "the built-in font's data " + fontDataPath + ": " + error;
        return false;
    }
    request.fontName = "Arial";
    request.materialName = "Font Material";
    request.textureName = "Font Texture";
    request.familyNames = {"Arial"};
    request.size = kBuiltinFontSize;
    // The text material draws with the built-in font shader when the file has one.
    for (Object* object : made)
        if (object->IsDerivedFrom(ClassID(Shader)) && file.FindLocalID(object->GetInstanceID()) == kBuiltinFontShaderFileID)
            request.shader = static_cast<Shader*>(object);
    std::vector<Object*> parts;
    DynamicFontObjects objects;
    const bool madeAll = MakeDynamicFont(request, objects, parts, error);
    if (!madeAll)
    {
        for (Object* object : parts)
            DestroySingleObject(object);
        return false;
    }
    made.insert(made.end(), parts.begin(), parts.end());
    return AddBuiltinFontObject(file, *objects.texture, kBuiltinFontTextureFileID, error) &&
           AddBuiltinFontObject(file, *objects.material, kBuiltinFontMaterialFileID, error) &&
           AddBuiltinFontObject(file, *objects.font, kBuiltinFontFileID, error);
}
