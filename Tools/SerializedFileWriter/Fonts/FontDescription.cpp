#include "Tools/SerializedFileWriter/Fonts/FontDescription.h"

#include <fstream>
#include <iterator>

#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Fonts/DynamicFonts.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/Shaders/FontShader.h"

namespace
{
// The key of the font shader among the folder's shaders, which are keyed by their files.
const char kFontShaderKey[] = "<font shader>";

bool ParseFontBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    std::string name, extra;
    if (!(line.words >> name) || (line.words >> extra))
        return reason = "font needs one name", false;
    if (!context.ClaimName("font", name, reason))
        return false;
    SceneFontDescription::Entry font;
    font.line = line.number;
    font.name = name;
    context.assets.Part<SceneFontDescription>().fonts.push_back(font);
    context.OpenBlock("font");
    return true;
}

bool ParseFontProperty(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneFontDescription::Entry& font = context.assets.Part<SceneFontDescription>().fonts.back();
    if (line.keyword == "file" || line.keyword == "system")
    {
        if (!font.file.empty() || !font.family.empty())
            return reason = "the font \"" + font.name + "\" is made from one file or one installed family", false;
        if (line.rest.empty())
            return reason = line.keyword == "file" ? "file needs the path of a TrueType or OpenType file" : "system needs a family name", false;
        (line.keyword == "file" ? font.file : font.family) = line.rest;
        return true;
    }
    std::string word;
    line.words >> word;
    std::istringstream one(word);
    if (!ParseDescriptionInts(one, 1, 500, {&font.size}) || (line.words >> word))
        return reason = "size needs a whole number of pixels from 1 to 500", false;
    return true;
}

bool FinishFonts(SceneParseContext& context, std::string& error)
{
    for (const SceneFontDescription::Entry& font : context.assets.Part<SceneFontDescription>().fonts)
        if (font.file.empty() && font.family.empty())
            return error = "line " + std::to_string(font.line) + ": the font \"" + font.name + "\" names no file and no installed family", false;
    return true;
}

// The font shader of the folder, made once for all its levels, in the level's shared assets.
Shader* FontShader(SceneWriteContext& context, std::string& error)
{
    std::map<std::string, Shader*> own;
    std::map<std::string, Shader*>& shaders = context.target.shaders != nullptr ? *context.target.shaders : own;
    Shader*& shader = shaders[kFontShaderKey];
    if (shader != nullptr)
        return shader;
    SerializedFileBuilder* into = &context.file;
    if (context.target.folder != nullptr && SharedAssetsFileOfLevel(context.file.GetPathName()) != context.file.GetPathName())
        into = &context.target.folder->AddFile(SharedAssetsFileOfLevel(context.file.GetPathName()));
    shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    if (shader == nullptr)
        return error = "shaders cannot be produced in this build", nullptr;
    context.target.assets.push_back(shader);
    shader->Reset();
    shader->SetScriptDontDirty(kFontShaderSource);
    if (into->AddObject(*shader) == 0)
        return error = "could not add the font shader to " + into->GetPathName(), nullptr;
    return shader;
}

bool WriteFonts(SceneWriteContext& context, std::string& error)
{
    const std::vector<SceneFontDescription::Entry>& fonts = context.assets.Part<SceneFontDescription>().fonts;
    SceneMaterialIDs& ids = context.assetIDs["font"];
    for (const SceneFontDescription::Entry& entry : fonts)
    {
        const std::string at = "line " + std::to_string(entry.line) + ": the font \"" + entry.name + "\": ";
        DynamicFontRequest request;
        request.fontName = entry.name;
        request.materialName = entry.name + " Material";
        request.textureName = entry.name + " Texture";
        request.size = entry.size;
        std::string why;
        if (!entry.file.empty())
        {
            const std::string path =
                entry.file[0] == '/' || context.target.descriptionFolder.empty() ? entry.file : context.target.descriptionFolder + "/" + entry.file;
            std::ifstream input(path, std::ios::binary);
            request.data.assign(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
            if (!input.good() && !input.eof())
                return error = at + "its file " + path + " cannot be read", false;
            if (request.data.empty())
                return error = at + "its file " + path + " cannot be read or is empty", false;
            if (!ReadDynamicFontFace(request.data, entry.size, request.face, why))
                return error = at + "its file " + path + ": " + why, false;
        }
        else if (!ReadSystemFontFace(entry.family, entry.size, request.face, why))
            return error = at + why, false;
        request.familyNames = {request.face.family};
        if ((request.shader = FontShader(context, error)) == nullptr)
            return false;
        DynamicFontObjects made;
        if (!MakeDynamicFont(request, made, context.target.assets, error))
            return error = at + error, false;
        if (!AddToSceneFile(context.file, *made.texture, "the glyph texture of the font \"" + entry.name + "\"", error) ||
            !AddToSceneFile(context.file, *made.material, "the material of the font \"" + entry.name + "\"", error) ||
            !AddToSceneFile(context.file, *made.font, "the font \"" + entry.name + "\"", error))
            return false;
        ids[entry.name] = made.font->GetInstanceID();
    }
    return true;
}

const SceneAreaRegistration kFontsArea({"fonts",
    {
        {kSceneTopLevel, "font", "<name>",
         "a dynamic font, its glyphs rendered as texts need them into a glyph texture of its own, drawn with a material of "
         "its own; its lines name one file or one installed family",
         ParseFontBlock},
        {"font", "file", "<path>", "a TrueType or OpenType file, whose bytes the font keeps (its family is the face's)", ParseFontProperty},
        {"font", "system", "<family>",
         "an installed font by family name (\"DejaVu Sans\", \"Liberation Serif\"), found on the machine that plays the game",
         ParseFontProperty},
        {"font", "size", "<pixels>", "the font's own size, 1 to 500 pixels, that texts without a size of their own draw at (default 16)",
         ParseFontProperty},
    },
    {
        {SceneWritePhase::Assets, 250, WriteFonts, nullptr},
    },
    FinishFonts});
} // namespace
