#include "Tools/SerializedFileWriter/Terrain/TerrainImages.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/Images/ImageFiles.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/Terrain/TerrainDescription.h"

namespace
{
std::string PathIn(const std::string& folder, const std::string& file)
{
    return folder.empty() || (!file.empty() && file[0] == '/') ? file : folder + "/" + file;
}

bool IsHeightmapSide(int side)
{
    for (int levels = 1; levels <= 8; ++levels)
        if (side == 16 * (1 << levels) + 1)
            return true;
    return false;
}

bool EndsWithRaw(const std::string& path)
{
    std::string extension = path.size() > 4 ? path.substr(path.size() - 4) : std::string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".raw" || extension == ".r16";
}

SceneTerrainDataDescription& CurrentTerrain(SceneParseContext& context) { return context.assets.Part<SceneTerrainDataListDescription>().terrains.back(); }

bool ParseSplatmap(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (line.rest.empty())
        return reason = "splatmap needs an image file", false;
    std::vector<std::string>& maps = CurrentTerrain(context).images.splatmaps;
    if (maps.size() == 2)
        return reason = "a terrain data takes two splatmap lines at most (layers 0 to 3, then 4 to 7)", false;
    maps.push_back(line.rest);
    return true;
}

bool ParseDetailmap(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneTerrainDataDescription& terrain = CurrentTerrain(context);
    SceneTerrainImages::DetailMap map;
    std::string prototype, most;
    line.words >> prototype;
    std::getline(line.words, map.file);
    map.file = Trim(map.file, " \t\r");
    std::istringstream number(prototype);
    if (!ParseDescriptionInts(number, 0, int(terrain.detailPrototypes.size()) - 1, {&map.prototype}) || map.file.empty())
        return reason = "detailmap needs a detail prototype listed before it and an image file, then optionally most <count>", false;
    const size_t mostAt = map.file.rfind(" most ");
    if (mostAt != std::string::npos)
    {
        std::istringstream count(map.file.substr(mostAt + 6));
        if (!ParseDescriptionInts(count, 0, 255, {&map.most}))
            return reason = "a detail map's most count is 0 to 255", false;
        map.file = Trim(map.file.substr(0, mostAt), " \t\r");
    }
    terrain.images.detailmaps.push_back(map);
    return true;
}

const SceneAreaRegistration kTerrainImagesArea({"terrainimages",
    {
        {"terraindata", "splatmap", "<file>",
         "the splat layers' weights from an image of the alphamap resolution: red, green, blue and alpha are layers 0 to 3 (a second "
         "line: 4 to 7), the image's bottom row at the terrain's near edge; paint lines paint over them",
         ParseSplatmap},
        {"terraindata", "detailmap", "<prototype> <file> [most <count>]",
         "a detail layer's counts from an image of the detail resolution: its brightness (0 to 1) times the most count (default 16)",
         ParseDetailmap},
    },
    {}});

// The channel average of a pixel, 0 to 1.
float Brightness(const uint8_t* pixel) { return float(pixel[0] + pixel[1] + pixel[2]) / (3.0F * 255.0F); }
} // namespace

bool ParseTerrainHeightsFile(std::istringstream& words, SceneTerrainImages& out, std::string& reason)
{
    std::vector<std::string> rest;
    for (std::string word; words >> word;)
        rest.push_back(word);
    if (rest.empty())
        return reason = "heights file needs an image or RAW file", false;
    out.heights = rest[0];
    size_t at = 1;
    if (rest.size() >= at + 2 && rest[at].find_first_not_of("0123456789") == std::string::npos)
    {
        std::istringstream size(rest[at] + " " + rest[at + 1]);
        if (!ParseDescriptionInts(size, 1, kLargestImageSide, {&out.rawWidth, &out.rawHeight}))
            return reason = "a RAW heightmap's width and height are 1 to " + std::to_string(kLargestImageSide), false;
        at += 2;
    }
    if (at < rest.size() && (rest[at] == "little" || rest[at] == "big"))
        out.rawBigEndian = rest[at++] == "big";
    if (at != rest.size())
        return reason = "heights file takes a file, then a RAW file's width and height and its byte order (little or big)", false;
    return true;
}

bool ReadTerrainImages(std::vector<SceneTerrainDataDescription>& terrains, const std::string& folder, std::string& error)
{
    for (SceneTerrainDataDescription& terrain : terrains)
    {
        SceneTerrainImages& images = terrain.images;
        const std::string what = "the terrain data \"" + terrain.name + "\": ";
        std::string reason;
        if (!images.heights.empty())
        {
            const std::string path = PathIn(folder, images.heights);
            std::vector<uint8_t> bytes;
            HeightImage heights;
            if (!ReadFileBytes(path, bytes, reason))
                return error = what + reason, false;
            bool decoded = false;
            if (EndsWithRaw(path))
            {
                int width = images.rawWidth, height = images.rawHeight;
                if (width == 0)
                    width = height = int(std::lround(std::sqrt(double(bytes.size() / 2))));
                decoded = DecodeHeightRaw(bytes.data(), bytes.size(), width, height, images.rawBigEndian, heights, reason);
            }
            else
                decoded = DecodeHeightPng(bytes.data(), bytes.size(), heights, reason);
            if (!decoded)
                return error = what + path + ": " + reason, false;
            if (heights.width != heights.height || !IsHeightmapSide(heights.width))
                return error = what + path + " is " + std::to_string(heights.width) + " x " + std::to_string(heights.height) +
                               " samples; a heightmap is square, 33, 65, 129, 257, 513, 1025, 2049 or 4097 a side",
                       false;
            images.heightSide = heights.width;
            terrain.resolution = heights.width;
            images.heightValues.resize(heights.samples.size());
            for (size_t i = 0; i < heights.samples.size(); ++i)
                images.heightValues[i] = float(heights.samples[i]) / 65535.0F;
        }
        const size_t layers = terrain.splats.size();
        const int resolution = terrain.alphamapResolution;
        for (size_t m = 0; m < images.splatmaps.size(); ++m)
        {
            const std::string path = PathIn(folder, images.splatmaps[m]);
            DecodedImage image;
            if (!DecodeImageFile(path, image, reason))
                return error = what + reason, false;
            if (image.width != resolution || image.height != resolution)
                return error = what + path + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels; the alphamaps are " +
                               std::to_string(resolution) + " x " + std::to_string(resolution),
                       false;
            if (layers <= 4 * m)
                return error = what + path + " holds layers " + std::to_string(4 * m) + " and up, and the terrain data has " + std::to_string(layers) + " splat layers",
                       false;
            images.splatWeights.resize(size_t(resolution) * size_t(resolution) * layers, 0.0F);
            for (size_t texel = 0; texel < size_t(resolution) * size_t(resolution); ++texel)
                for (size_t c = 0; c < 4 && 4 * m + c < layers; ++c)
                    images.splatWeights[texel * layers + 4 * m + c] = float(image.rgba[texel * 4 + c]) / 255.0F;
        }
        for (const SceneTerrainImages::DetailMap& map : images.detailmaps)
        {
            const std::string path = PathIn(folder, map.file);
            DecodedImage image;
            if (!DecodeImageFile(path, image, reason))
                return error = what + reason, false;
            if (terrain.detailResolution <= 0 || image.width != terrain.detailResolution || image.height != terrain.detailResolution)
                return error = what + path + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                               " pixels; the detail map is " + std::to_string(terrain.detailResolution) + " a side (a detailresolution line)",
                       false;
            std::vector<int>& counts = images.detailCounts.emplace_back(size_t(image.width) * size_t(image.height));
            for (size_t i = 0; i < counts.size(); ++i)
                counts[i] = int(std::lround(Brightness(&image.rgba[i * 4]) * float(map.most)));
        }
    }
    return true;
}
