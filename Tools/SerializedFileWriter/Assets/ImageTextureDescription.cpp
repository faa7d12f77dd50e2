#include "Tools/SerializedFileWriter/Assets/ImageTextureDescription.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/Assets/SceneAssets.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"

namespace
{
const char* const kFaceWords[6] = {"+x", "-x", "+y", "-y", "+z", "-z"};

std::string PathIn(const std::string& folder, const std::string& file)
{
    return folder.empty() || (!file.empty() && file[0] == '/') ? file : folder + "/" + file;
}

template<class T>
T* ProduceImageTexture()
{
    Object* object = Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault);
    return object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
}

bool ReadOnOff(std::istringstream& words, bool& out)
{
    std::string word, extra;
    if (!(words >> word) || (words >> extra) || (word != "on" && word != "off"))
        return false;
    out = word == "on";
    return true;
}

// The volume's slices: its colour, the stacked image cut into slices, then the single slices over them.
bool MakeSlices(const SceneTexture3DDescription& description, const std::string& folder, std::vector<DecodedImage>& slices, std::string& error)
{
    int width = description.width, height = description.height, depth = description.depth;
    if (!description.file.empty())
    {
        DecodedImage stacked;
        if (!DecodeImageFile(PathIn(folder, description.file), stacked, error))
            return false;
        if (stacked.height % depth != 0)
            return error = PathIn(folder, description.file) + " is " + std::to_string(stacked.width) + " x " + std::to_string(stacked.height) +
                           " pixels, not " + std::to_string(depth) + " slices stacked",
                   false;
        width = stacked.width;
        height = stacked.height / depth;
        slices.assign(size_t(depth), DecodedImage());
        for (int z = 0; z < depth; ++z)
        {
            DecodedImage& slice = slices[size_t(z)];
            slice.width = width;
            slice.height = height;
            const size_t bytes = size_t(width) * size_t(height) * 4;
            slice.rgba.assign(stacked.rgba.begin() + long(bytes * size_t(z)), stacked.rgba.begin() + long(bytes * size_t(z + 1)));
        }
    }
    else
    {
        DecodedImage filled;
        filled.width = width;
        filled.height = height;
        for (int i = 0; i < width * height; ++i)
            filled.rgba.insert(filled.rgba.end(), {description.color.r, description.color.g, description.color.b, description.color.a});
        slices.assign(size_t(depth), filled);
    }
    for (const auto& [z, file] : description.slices)
    {
        if (z >= depth)
            return error = "slice " + std::to_string(z) + " is past the depth " + std::to_string(depth), false;
        if (!DecodeImageFile(PathIn(folder, file), slices[size_t(z)], error))
            return false;
    }
    return true;
}

SceneBasicAssetsDescription& BasicAssets(SceneParseContext& context) { return context.assets.Part<SceneBasicAssetsDescription>(); }
SceneImageTexturesDescription& ImageTextures(SceneParseContext& context) { return BasicAssets(context).imageTextures; }

bool ParseTextureFileLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneTextureDescription& texture = BasicAssets(context).textures.back();
    if (line.keyword == "file")
    {
        if (line.rest.empty() || !texture.file.empty())
            return reason = "a texture has one file line naming an image file", false;
        texture.file = line.rest;
        return true;
    }
    return ParseSceneTextureOption(line.keyword, line.words, texture.options, reason);
}

bool ParseImageTextureBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    // One name space with the textures, so that materials and lightmaps name them alike.
    if (!context.ClaimName("texture", line.rest, reason))
        return false;
    if (line.keyword == "cubemap")
        ImageTextures(context).cubemaps.emplace_back().name = line.rest;
    else
        ImageTextures(context).volumes.emplace_back().name = line.rest;
    context.OpenBlock(line.keyword);
    return true;
}

bool ParseCubemapLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneCubemapDescription& cubemap = ImageTextures(context).cubemaps.back();
    if (line.keyword != "face")
        return ParseSceneTextureOption(line.keyword, line.words, cubemap.options, reason);
    std::string face;
    line.words >> face;
    const auto found = std::find(std::begin(kFaceWords), std::end(kFaceWords), face);
    std::string file;
    std::getline(line.words, file);
    file = Trim(file, " \t\r");
    if (found == std::end(kFaceWords) || file.empty())
        return reason = "face needs a face (+x, -x, +y, -y, +z or -z) and an image file", false;
    std::string& slot = cubemap.faces[found - std::begin(kFaceWords)];
    if (!slot.empty())
        return reason = "the face " + face + " is given twice", false;
    slot = file;
    return true;
}

bool ParseTexture3DLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneTexture3DDescription& volume = ImageTextures(context).volumes.back();
    const std::string& keyword = line.keyword;
    if (keyword == "size")
    {
        if (!ParseDescriptionInts(line.words, 1, 1024, {&volume.width, &volume.height, &volume.depth}))
            return reason = "size needs a width, a height and a depth from 1 to 1024", false;
        return true;
    }
    if (keyword == "color")
    {
        int r = 0, g = 0, b = 0, a = 0;
        if (!ParseDescriptionInts(line.words, 0, 255, {&r, &g, &b, &a}))
            return reason = "color needs four bytes from 0 to 255", false;
        volume.color = ColorRGBA32(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
        return true;
    }
    if (keyword == "file")
    {
        if (line.rest.empty() || !volume.file.empty())
            return reason = "a texture3d has one file line naming an image of its slices stacked", false;
        volume.file = line.rest;
        return true;
    }
    if (keyword == "slice")
    {
        int z = -1;
        std::string word, file;
        line.words >> word;
        std::istringstream number(word);
        std::getline(line.words, file);
        file = Trim(file, " \t\r");
        if (!ParseDescriptionInts(number, 0, 1023, {&z}) || file.empty())
            return reason = "slice needs a slice number from 0 and an image file", false;
        volume.slices.emplace_back(z, file);
        return true;
    }
    return ParseSceneTextureOption(keyword, line.words, volume.options, reason);
}

bool FinishImageTextures(SceneParseContext& context, std::string& error)
{
    for (const SceneCubemapDescription& cubemap : ImageTextures(context).cubemaps)
        for (int f = 0; f < 6; ++f)
            if (cubemap.faces[f].empty())
                return error = "the cubemap \"" + cubemap.name + "\" has no face " + kFaceWords[f] + " (six face lines are needed)", false;
    for (const SceneTextureDescription& texture : BasicAssets(context).textures)
        if (texture.file.empty() && texture.options.settings.normalMap)
            return error = "the texture \"" + texture.name + "\" is a normal map without a file", false;
    return true;
}

const char* const kOptionHelp[][3] = {
    {"format", "<compressed|dxt1|dxt5|rgba32|rgb24|alpha8>",
     "how the texels are stored: compressed (DXT5 for an image with alpha or a normal map, DXT1 without; the default of an image file), "
     "DXT1 or DXT5 blocks, or uncompressed (rgba32, the default of a texture of colours)"},
    {"mipmaps", "<on|off>", "a mip chain down to 1 x 1 (on by default for an image file, off for colours)"},
    {"filter", "<point|bilinear|trilinear>", "the filter mode (default bilinear)"},
    {"wrap", "<repeat|clamp>", "the wrap mode (default repeat)"},
    {"aniso", "<0..9>", "the anisotropic filtering level (default 1; 0 turns it off)"},
    {"mipbias", "<bias>", "the mip-map bias (default 0)"},
};

std::vector<SceneKeyword> ImageTextureKeywords()
{
    std::vector<SceneKeyword> keywords = {
        {"texture", "file", "<path>",
         "the texture's texels from an image file (PNG, JPEG, TGA or BMP; relative to the description's folder) in place of its "
         "size and colours",
         ParseTextureFileLine},
        {"texture", "normalmap", "", "the image is a normal map: compressed, stored DXT5nm (x in alpha, y in green), else as it is",
         ParseTextureFileLine},
        {kSceneTopLevel, "cubemap", "<name>", "a cube map of six face images (a texture of the description: materials name it)", ParseImageTextureBlock},
        {"cubemap", "face", "<+x|-x|+y|-y|+z|-z> <file>",
         "a face's image, as seen from inside the cube with its top up; the six are square, of one power-of-two size", ParseCubemapLine},
        {kSceneTopLevel, "texture3d", "<name>", "a 3D texture (a texture of the description: materials name it)", ParseImageTextureBlock},
        {"texture3d", "size", "<width> <height> <depth>", "powers of two from 1 to 1024 (default 1 1 1)", ParseTexture3DLine},
        {"texture3d", "color", "<r> <g> <b> <a>", "every texel's colour, bytes 0 to 255 (default white)", ParseTexture3DLine},
        {"texture3d", "file", "<path>", "an image of the slices stacked, slice 0 at the bottom, each of the image's width (the size's depth is kept)",
         ParseTexture3DLine},
        {"texture3d", "slice", "<z> <path>", "the image of one slice (over the colour or the stacked image)", ParseTexture3DLine},
    };
    for (const char* block : {"texture", "cubemap", "texture3d"})
        for (const auto& option : kOptionHelp)
            keywords.push_back({block, option[0], option[1], option[2],
                                std::string(block) == "texture" ? ParseTextureFileLine : std::string(block) == "cubemap" ? ParseCubemapLine : ParseTexture3DLine});
    return keywords;
}

const SceneAreaRegistration kImageTexturesArea({"imagetextures", ImageTextureKeywords(), {}, FinishImageTextures});
} // namespace

ImageTextureSettings SceneTextureOptions::Resolved(bool fromFile) const
{
    ImageTextureSettings resolved = settings;
    if (!formatGiven)
        resolved.format = fromFile ? ImageTextureFormat::Compressed : ImageTextureFormat::RGBA32;
    if (!mipMapsGiven)
        resolved.mipMaps = fromFile;
    return resolved;
}

bool ParseSceneTextureOption(const std::string& keyword, std::istringstream& words, SceneTextureOptions& out, std::string& reason)
{
    ImageTextureSettings& settings = out.settings;
    std::string word, extra;
    if (keyword == "format")
    {
        if (!(words >> word) || (words >> extra) || !ParseImageTextureFormat(word, settings.format))
            return reason = "format is compressed, dxt1, dxt5, rgba32, rgb24 or alpha8", false;
        out.formatGiven = true;
        return true;
    }
    if (keyword == "mipmaps")
    {
        if (!ReadOnOff(words, settings.mipMaps))
            return reason = "mipmaps is on or off", false;
        out.mipMapsGiven = true;
        return true;
    }
    if (keyword == "filter")
    {
        static const char* const kFilters[] = {"point", "bilinear", "trilinear"};
        words >> word;
        const auto found = std::find(std::begin(kFilters), std::end(kFilters), word);
        if (found == std::end(kFilters) || (words >> extra))
            return reason = "filter is point, bilinear or trilinear", false;
        settings.filterMode = int(found - std::begin(kFilters));
        return true;
    }
    if (keyword == "wrap")
    {
        if (!(words >> word) || (words >> extra) || (word != "repeat" && word != "clamp"))
            return reason = "wrap is repeat or clamp", false;
        settings.wrapMode = word == "repeat" ? 0 : 1;
        return true;
    }
    if (keyword == "aniso")
    {
        if (!ParseDescriptionInts(words, 0, 9, {&settings.aniso}))
            return reason = "aniso needs a level from 0 to 9", false;
        return true;
    }
    if (keyword == "mipbias")
    {
        if (!ParseDescriptionFloats(words, {&settings.mipBias}))
            return reason = "mipbias needs a finite number", false;
        return true;
    }
    if (keyword == "normalmap")
    {
        if (words >> extra)
            return reason = "normalmap takes nothing", false;
        settings.normalMap = true;
        return true;
    }
    return reason = "unknown texture property \"" + keyword + "\"", false;
}

bool FillTextureFromImageFile(Texture2D& texture, const std::string& folder, const std::string& file, const SceneTextureOptions& options,
                              std::string& error)
{
    DecodedImage image;
    if (!DecodeImageFile(PathIn(folder, file), image, error))
        return false;
    return FillTextureFromImage(texture, image, options.Resolved(true), error);
}

bool AddImageTexturesToFile(const SceneImageTexturesDescription& textures, const std::string& folder, SerializedFileBuilder& file,
                            std::vector<Object*>& made, std::map<std::string, Texture*>& byName, std::string& error)
{
    for (const SceneCubemapDescription& description : textures.cubemaps)
    {
        DecodedImage faces[6];
        for (int f = 0; f < 6; ++f)
            if (!DecodeImageFile(PathIn(folder, description.faces[f]), faces[f], error))
                return error = "the cubemap \"" + description.name + "\": " + error, false;
        Cubemap* cubemap = ProduceImageTexture<Cubemap>();
        if (cubemap == nullptr)
            return error = "cube maps cannot be produced in this build", false;
        made.push_back(cubemap);
        cubemap->Reset();
        cubemap->SetName(description.name.c_str());
        if (!FillCubemapFromImages(*cubemap, faces, description.options.Resolved(true), error))
            return error = "the cubemap \"" + description.name + "\": " + error, false;
        if (file.AddObject(*cubemap) == 0)
            return error = "could not add the cubemap \"" + description.name + "\" to " + file.GetPathName(), false;
        byName[description.name] = cubemap;
    }
    for (const SceneTexture3DDescription& description : textures.volumes)
    {
        std::vector<DecodedImage> slices;
        if (!MakeSlices(description, folder, slices, error))
            return error = "the texture3d \"" + description.name + "\": " + error, false;
        Texture3D* volume = ProduceImageTexture<Texture3D>();
        if (volume == nullptr)
            return error = "3D textures cannot be produced in this build", false;
        made.push_back(volume);
        volume->Reset();
        volume->SetName(description.name.c_str());
        if (!FillTexture3DFromImages(*volume, slices, description.options.Resolved(false), error))
            return error = "the texture3d \"" + description.name + "\": " + error, false;
        if (file.AddObject(*volume) == 0)
            return error = "could not add the texture3d \"" + description.name + "\" to " + file.GetPathName(), false;
        byName[description.name] = volume;
    }
    return true;
}
