#include "Tools/SerializedFileWriter/Terrain/TerrainDescription.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Images/Image.h"
#include "Runtime/Images/TextureFormat.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Mono/StoredGUIStyle.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Wind/WindZone.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Scripts/StoredScriptRecord.h"

namespace
{
    bool ReadTerrainDouble(std::istringstream& words, double& out)
    {
        std::string text;
        if (!(words >> text))
            return false;
        char* end = nullptr;
        out = std::strtod(text.c_str(), &end);
        return *end == 0 && std::isfinite(out);
    }

    bool ReadTerrainInt(std::istringstream& words, int low, int high, int& out)
    {
        float value = 0.0F;
        if (!ReadDescriptionNumber(words, value) || value != std::floor(value) || value < float(low) || value > float(high))
            return false;
        out = int(value);
        return true;
    }

    bool TerrainWordsEnd(std::istringstream& words)
    {
        std::string more;
        return !(words >> more);
    }

    // "all", "rect <u0> <v0> <u1> <v1>" or "circle <u> <v> <radius>", starting with `shape`, its first word.
    bool ReadTerrainRegion(const std::string& shape, std::istringstream& words, SceneTerrainRegion& out)
    {
        if (shape == "all")
        {
            out.shape = SceneTerrainRegion::All;
            return true;
        }
        const int count = shape == "rect" ? 4 : shape == "circle" ? 3 : 0;
        if (count == 0)
            return false;
        out.shape = shape == "rect" ? SceneTerrainRegion::Rect : SceneTerrainRegion::Circle;
        for (int i = 0; i < count; ++i)
            if (!ReadDescriptionNumber(words, out.values[i]))
                return false;
        return out.shape == SceneTerrainRegion::Rect || out.values[2] >= 0.0F;
    }

    const char* const kTerrainRegionForm = "all, rect <u0> <v0> <u1> <v1> or circle <u> <v> <radius>";
}

bool SceneTerrainRegion::Contains(double u, double v) const
{
    switch (shape)
    {
        case Rect: return u >= values[0] && u < values[2] && v >= values[1] && v < values[3];
        case Circle:
        {
            const double du = u - values[0], dv = v - values[1];
            return du * du + dv * dv <= double(values[2]) * double(values[2]);
        }
        default: return true;
    }
}

double SceneTerrainHeights::At(double u, double v) const
{
    const double* p = parameters;
    switch (kind)
    {
        case Slope: return p[0] + p[1] * u + p[2] * v;
        case Wave: return p[0] + p[1] * std::sin(2.0 * M_PI * p[2] * u) * std::cos(2.0 * M_PI * p[3] * v);
        default: return p[0];
    }
}

bool ParseTerrainDataProperty(const std::string& keyword, std::istringstream& words, SceneTerrainDataDescription& out,
                              std::string& reason)
{
    if (keyword == "resolution")
    {
        if (!ReadTerrainInt(words, 1, 4097, out.resolution) || !TerrainWordsEnd(words))
            return reason = "resolution needs one whole number from 1 to 4097", false;
        return true;
    }
    if (keyword == "size")
    {
        if (!ReadDescriptionNumber(words, out.size.x) || !ReadDescriptionNumber(words, out.size.y) || !ReadDescriptionNumber(words, out.size.z) || !TerrainWordsEnd(words))
            return reason = "size needs three finite numbers x y z", false;
        return true;
    }
    if (keyword == "heights")
    {
        std::string kind;
        words >> kind;
        if (kind == "file")
            return ParseTerrainHeightsFile(words, out.images, reason);
        const int counts[] = {1, 3, 4};
        const char* const names[] = {"flat", "slope", "wave"};
        for (int k = 0; k < 3; ++k)
        {
            if (kind != names[k])
                continue;
            out.heights.kind = SceneTerrainHeights::Kind(k);
            for (int n = 0; n < counts[k]; ++n)
                if (!ReadTerrainDouble(words, out.heights.parameters[n]))
                    return reason = "heights " + kind + " needs " + std::to_string(counts[k]) + " finite numbers", false;
            if (!TerrainWordsEnd(words))
                return reason = "heights " + kind + " takes " + std::to_string(counts[k]) + " numbers", false;
            return true;
        }
        return reason = "heights are flat, slope, wave or file", false;
    }
    if (keyword == "alphamapresolution" || keyword == "basemapresolution")
    {
        int& value = keyword == "alphamapresolution" ? out.alphamapResolution : out.basemapResolution;
        if (!ReadTerrainInt(words, 16, 2048, value) || !TerrainWordsEnd(words))
            return reason = keyword + " needs one whole number from 16 to 2048", false;
        return true;
    }
    if (keyword == "splat")
    {
        SceneSplatDescription splat;
        if (!(words >> splat.texture))
            return reason = "splat names a texture", false;
        float values[4];
        int count = 0;
        while (count < 4 && ReadDescriptionNumber(words, values[count]))
            ++count;
        if ((count != 0 && count != 2 && count != 4) || !TerrainWordsEnd(words))
            return reason = "splat takes a texture, then its tile size x y and its offset x y", false;
        if (count >= 2)
            splat.tileSize = Vector2f(values[0], values[1]);
        if (count == 4)
            splat.tileOffset = Vector2f(values[2], values[3]);
        out.splats.push_back(splat);
        return true;
    }
    if (keyword == "detailprototype")
    {
        SceneDetailPrototypeDescription detail;
        if (!ReadDescriptionNumber(words, detail.minWidth) || !ReadDescriptionNumber(words, detail.maxWidth) || !ReadDescriptionNumber(words, detail.minHeight) ||
            !ReadDescriptionNumber(words, detail.maxHeight))
            return reason = "detailprototype needs its minimum and maximum width and height", false;
        std::string more;
        if (words >> more && more != "texture")
        {
            std::istringstream mode(more);
            if (!ReadTerrainInt(mode, 0, 2, detail.renderMode))
                return reason = "a detail prototype's render mode is 0, 1 or 2", false;
            more.clear();
            words >> more;
        }
        if (more == "texture" && !(words >> detail.texture))
            return reason = "a detail prototype's texture needs a name", false;
        if ((!more.empty() && more != "texture") || !TerrainWordsEnd(words))
            return reason = "detailprototype takes its sizes, a render mode and texture <name>", false;
        out.detailPrototypes.push_back(detail);
        return true;
    }
    if (keyword == "treeprototype")
    {
        float bend = 1.0F;
        std::string prefab;
        std::string more;
        if (words >> more && more != "prefab")
        {
            std::istringstream value(more);
            if (!ReadDescriptionNumber(value, bend))
                return reason = "treeprototype takes one bend factor", false;
            more.clear();
            words >> more;
        }
        if (more == "prefab" && !(words >> prefab))
            return reason = "a tree prototype's prefab needs a game object name", false;
        if ((!more.empty() && more != "prefab") || !TerrainWordsEnd(words))
            return reason = "treeprototype takes a bend factor and prefab <game object>", false;
        out.treePrototypeBendFactors.push_back(bend);
        out.treePrototypePrefabs.push_back(prefab);
        return true;
    }
    if (keyword == "tree")
    {
        SceneTreeDescription tree;
        // Without its height (five numbers before the colour, not six) the tree stands on the ground.
        std::vector<std::string> given;
        for (std::string word; words >> word;)
            given.push_back(word);
        tree.onGround = given.size() == 5 || given.size() == 9;
        std::string rest;
        for (size_t i = 0; i < given.size(); ++i)
            rest += (i == 0 ? "" : " ") + given[i] + (tree.onGround && i == 0 ? " 0" : "");
        words.clear();
        words.str(rest);
        if (!ReadDescriptionNumber(words, tree.position.x) || !ReadDescriptionNumber(words, tree.position.y) || !ReadDescriptionNumber(words, tree.position.z) ||
            !ReadDescriptionNumber(words, tree.widthScale) || !ReadDescriptionNumber(words, tree.heightScale) ||
            !ReadTerrainInt(words, 0, int(out.treePrototypeBendFactors.size()) - 1, tree.prototype))
            return reason = "tree needs a position x [y] z (without y on the ground), a width and height scale and a tree prototype listed before it",
                   false;
        int rgba[4];
        int count = 0;
        while (count < 4 && ReadTerrainInt(words, 0, 255, rgba[count]))
            ++count;
        if ((count != 0 && count != 4) || !TerrainWordsEnd(words))
            return reason = "a tree's colour is four bytes r g b a", false;
        if (count == 4)
            tree.color = ColorRGBA32(uint8_t(rgba[0]), uint8_t(rgba[1]), uint8_t(rgba[2]), uint8_t(rgba[3]));
        out.trees.push_back(tree);
        return true;
    }
    if (keyword == "detailresolution")
    {
        if (!ReadTerrainInt(words, 0, 4048, out.detailResolution) || !ReadTerrainInt(words, 8, 128, out.detailResolutionPerPatch) ||
            !TerrainWordsEnd(words))
            return reason = "detailresolution needs the samples per side (0 to 4048) and per patch (8 to 128)", false;
        return true;
    }
    if (keyword == "details")
    {
        SceneDetailCount layer;
        if (!ReadTerrainInt(words, 0, int(out.detailPrototypes.size()) - 1, layer.prototype) || !ReadTerrainInt(words, 0, 255, layer.count))
            return reason = "details needs a detail prototype listed before it and a count from 0 to 255", false;
        std::string shape;
        if (words >> shape && (!ReadTerrainRegion(shape, words, layer.region) || !TerrainWordsEnd(words)))
            return reason = std::string("details takes a prototype, a count and a region: ") + kTerrainRegionForm, false;
        out.detailCounts.push_back(layer);
        return true;
    }
    if (keyword == "paint")
    {
        SceneSplatPaint paint;
        std::string shape;
        if (!ReadTerrainInt(words, 0, int(out.splats.size()) - 1, paint.layer))
            return reason = "paint needs a splat layer listed before it (0 for the first)", false;
        if (!(words >> shape) || !ReadTerrainRegion(shape, words, paint.region))
            return reason = std::string("paint takes a layer, then a region: ") + kTerrainRegionForm, false;
        std::string weight;
        if (words >> weight && (!ParseDescriptionNumber(weight, paint.weight) || paint.weight < 0.0F || paint.weight > 1.0F || !TerrainWordsEnd(words)))
            return reason = "a paint stroke's weight is one number from 0 to 1", false;
        out.paints.push_back(paint);
        return true;
    }
    if (keyword == "trees")
    {
        int count = 0, seed = 0;
        if (out.treePrototypeBendFactors.empty() || !ReadTerrainInt(words, 0, 100000, count) || !ReadTerrainInt(words, 0, 1 << 30, seed) ||
            !TerrainWordsEnd(words))
            return reason = "trees needs a count (0 to 100000) and a seed, after a tree prototype", false;
        // A 32-bit linear congruential generator: the same seed scatters the same trees.
        uint32_t state = uint32_t(seed) * 2654435761u + 1u;
        auto next = [&state]() {
            state = state * 1664525u + 1013904223u;
            return float(state >> 8) / float(1u << 24);
        };
        for (int i = 0; i < count; ++i)
        {
            SceneTreeDescription tree;
            tree.position.x = next();
            tree.position.z = next();
            const float scale = 0.8F + 0.4F * next();
            tree.widthScale = scale;
            tree.heightScale = scale;
            tree.prototype = i % int(out.treePrototypeBendFactors.size());
            tree.onGround = true;
            out.trees.push_back(tree);
        }
        return true;
    }
    reason = "unknown terrain data property \"" + keyword + "\"";
    return false;
}

bool ParseWindZoneProperty(const std::string& keyword, std::istringstream& words, SceneWindZoneDescription& out,
                           std::string& reason)
{
    if (keyword != "windzone")
        return false;
    out.hasWindZone = true;
    std::string setting;
    while (words >> setting)
    {
        float* value = setting == "radius" ? &out.radius : setting == "main" ? &out.main : setting == "turbulence" ? &out.turbulence :
                       setting == "pulsemagnitude" ? &out.pulseMagnitude : setting == "pulsefrequency" ? &out.pulseFrequency : nullptr;
        if (setting == "mode")
        {
            if (!ReadTerrainInt(words, 0, 1, out.mode))
                return reason = "a wind zone's mode is 0 (directional) or 1 (spherical)", true;
        }
        else if (value == nullptr)
            return reason = "unknown wind zone setting \"" + setting + "\"", true;
        else if (!ReadDescriptionNumber(words, *value))
            return reason = "the wind zone setting " + setting + " needs one finite number", true;
    }
    return true;
}

namespace
{
// The weights of every layer at every texel after the paint strokes, [texel * layers + layer], texel =
// row * resolution + column; a texel's centre is at ((column + 0.5) / resolution, (row + 0.5) / resolution).
std::vector<float> PaintedWeights(const SceneTerrainDataDescription& description)
{
    const size_t layers = description.splats.size();
    const int resolution = description.alphamapResolution;
    std::vector<float> weights(size_t(resolution) * size_t(resolution) * layers, 0.0F);
    for (size_t t = 0; t < weights.size(); t += layers)
        weights[t] = 1.0F;
    if (description.images.splatWeights.size() == weights.size())
        weights = description.images.splatWeights;
    for (const SceneSplatPaint& paint : description.paints)
        for (int row = 0; row < resolution; ++row)
            for (int column = 0; column < resolution; ++column)
            {
                if (!paint.region.Contains((column + 0.5) / resolution, (row + 0.5) / resolution))
                    continue;
                float* texel = &weights[(size_t(row) * size_t(resolution) + size_t(column)) * layers];
                for (size_t layer = 0; layer < layers; ++layer)
                    texel[layer] = texel[layer] * (1.0F - paint.weight) + (int(layer) == paint.layer ? paint.weight : 0.0F);
            }
    return weights;
}

// The alphamaps the layers need, as the player makes them (four layers to a texture in red, green, blue
// and alpha, ARGB 32 bit with its mip chain, clamped, "SplatAlpha <k>"), holding the painted weights.
bool AddAlphamapsToFile(const SceneTerrainDataDescription& description, SplatDatabase& splats, SerializedFileBuilder& file,
                        std::vector<Object*>& made, std::string& error)
{
    const int layers = int(description.splats.size());
    if (layers == 0)
        return true;
    const int resolution = description.alphamapResolution;
    const std::vector<float> weights = PaintedWeights(description);
    for (int k = 0; k * 4 < layers; ++k)
    {
        Texture2D* alphamap = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D), 0, kMemBaseObject, kObjectCreateDefault));
        if (alphamap == nullptr)
            return error = "textures cannot be produced in this build", false;
        made.push_back(alphamap);
        alphamap->Reset();
        ImageReference image;
        if (!alphamap->InitTexture(resolution, resolution, kTexFormatARGB32, true, 1) || !alphamap->GetWriteImageReference(&image, 0, 0))
            return error = "the alphamaps of the terrain data \"" + description.name + "\" cannot be made at their resolution", false;
        for (int row = 0; row < resolution; ++row)
        {
            uint8_t* line = image.GetRowPtr(row);
            for (int column = 0; column < resolution; ++column)
            {
                const float* texel = &weights[(size_t(row) * size_t(resolution) + size_t(column)) * size_t(layers)];
                uint8_t channels[4] = {0, 0, 0, 0};
                for (int c = 0; c < 4 && 4 * k + c < layers; ++c)
                {
                    const float w = std::clamp(texel[4 * k + c], 0.0F, 1.0F);
                    channels[c] = uint8_t(w * 255.0F + 0.5F);
                }
                // Alpha, red, green, blue.
                uint8_t* pixel = line + 4 * column;
                pixel[0] = channels[3];
                pixel[1] = channels[0];
                pixel[2] = channels[1];
                pixel[3] = channels[2];
            }
        }
        alphamap->RebuildMipMap();
        alphamap->SetWrapMode(kTexWrapClamp);
        alphamap->SetName(("SplatAlpha " + std::to_string(k)).c_str());
        if (file.AddObject(*alphamap) == 0)
            return error = "could not add an alphamap of the terrain data \"" + description.name + "\" to " + file.GetPathName(), false;
        splats.GetAlphaTextures().push_back(PPtr<Texture2D>(alphamap));
    }
    return true;
}
} // namespace

bool AddTerrainDataToFile(const std::vector<SceneTerrainDataDescription>& terrains, SerializedFileBuilder& file,
                          std::vector<Object*>& made, const std::map<std::string, int>& textures, std::string& error)
{
    for (const SceneTerrainDataDescription& description : terrains)
    {
        TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID(TerrainData), 0, kMemBaseObject, kObjectCreateDefault));
        if (data == nullptr)
        {
            error = "terrain data cannot be produced in this build";
            return false;
        }
        made.push_back(data);
        data->Reset();
        data->SetName(description.name.c_str());
        Heightmap& heightmap = data->GetHeightmap();
        heightmap.SetResolution(description.resolution);
        const int side = heightmap.GetWidth();
        std::vector<float> values(size_t(side) * size_t(side));
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
                values[size_t(z) * size_t(side) + size_t(x)] = float(description.heights.At(double(x) / (side - 1), double(z) / (side - 1)));
        if (description.images.heightSide == side)
            values = description.images.heightValues;
        heightmap.SetSize(description.size);
        heightmap.SetHeights(0, 0, side, side, values.data(), false);

        SplatDatabase& splats = data->GetSplatDatabase();
        splats.SetStoredAlphamapResolution(description.alphamapResolution);
        splats.SetStoredBaseMapResolution(description.basemapResolution);
        for (const SceneSplatDescription& splat : description.splats)
        {
            std::map<std::string, int>::const_iterator found = textures.find(splat.texture);
            if (found == textures.end())
            {
                error = "the splat texture \"" + splat.texture + "\" of the terrain data \"" + description.name + "\" is not a texture of the description";
                return false;
            }
            SplatPrototype prototype;
            prototype.texture = PPtr<Texture2D>(found->second);
            prototype.tileSize = splat.tileSize;
            prototype.tileOffset = splat.tileOffset;
            splats.GetSplatPrototypes().push_back(prototype);
        }
        if (!AddAlphamapsToFile(description, splats, file, made, error))
            return false;
        for (const SceneDetailPrototypeDescription& detail : description.detailPrototypes)
        {
            DetailPrototype prototype;
            prototype.minWidth = detail.minWidth;
            prototype.maxWidth = detail.maxWidth;
            prototype.minHeight = detail.minHeight;
            prototype.maxHeight = detail.maxHeight;
            prototype.renderMode = detail.renderMode;
            if (!detail.texture.empty())
            {
                std::map<std::string, int>::const_iterator found = textures.find(detail.texture);
                if (found == textures.end())
                {
                    error = "the detail texture \"" + detail.texture + "\" of the terrain data \"" + description.name + "\" is not a texture of the description";
                    return false;
                }
                prototype.prototypeTexture = PPtr<Texture2D>(found->second);
            }
            data->GetDetailDatabase().GetDetailPrototypes().push_back(prototype);
        }
        if (description.detailResolution > 0)
        {
            DetailDatabase& details = data->GetDetailDatabase();
            details.SetDetailResolution(description.detailResolution, description.detailResolutionPerPatch);
            const int detailSide = details.GetResolution();
            std::vector<int> counts(size_t(detailSide) * size_t(detailSide));
            for (const SceneDetailCount& layer : description.detailCounts)
            {
                std::fill(counts.begin(), counts.end(), 0);  // samples without the layer are left alone
                details.GetLayer(0, 0, detailSide, detailSide, layer.prototype, counts.data());
                for (int y = 0; y < detailSide; ++y)
                    for (int x = 0; x < detailSide; ++x)
                        if (layer.region.Contains((x + 0.5) / detailSide, (y + 0.5) / detailSide))
                            counts[size_t(y) * size_t(detailSide) + size_t(x)] = layer.count;
                details.SetLayer(0, 0, detailSide, detailSide, layer.prototype, counts.data());
            }
            for (size_t m = 0; m < description.images.detailmaps.size() && m < description.images.detailCounts.size(); ++m)
            {
                const std::vector<int>& mapped = description.images.detailCounts[m];
                if (mapped.size() != size_t(detailSide) * size_t(detailSide))
                    return error = "the detail map " + description.images.detailmaps[m].file + " of the terrain data \"" + description.name +
                                   "\" is not the detail map's size, " + std::to_string(detailSide) + " a side",
                           false;
                details.SetLayer(0, 0, detailSide, detailSide, description.images.detailmaps[m].prototype, mapped.data());
            }
        }
        TreeDatabase& trees = data->GetTreeDatabase();
        for (float bend : description.treePrototypeBendFactors)
        {
            TreePrototype prototype;
            prototype.bendFactor = bend;
            trees.GetTreePrototypes().push_back(prototype);
        }
        for (const SceneTreeDescription& tree : description.trees)
        {
            TreeInstance instance;
            instance.position = tree.position;
            if (tree.onGround)
                instance.position.y = heightmap.GetInterpolatedHeight(tree.position.x, tree.position.z) / description.size.y;
            instance.widthScale = tree.widthScale;
            instance.heightScale = tree.heightScale;
            instance.color = tree.color;
            instance.lightmapColor = ColorRGBA32(255, 255, 255, 255);
            instance.index = tree.prototype;
            instance.temporaryDistance = 0.0F;
            trees.GetInstances().push_back(instance);
        }
        if (file.AddObject(*data) == 0)
        {
            error = "could not add the terrain data \"" + description.name + "\" to " + file.GetPathName();
            return false;
        }
    }
    return true;
}

bool AddWindZoneToFile(Nerin::GameObject& go, const std::string& objectName, const SceneWindZoneDescription& description,
                       SerializedFileBuilder& file, std::string& error)
{
    if (!description.hasWindZone)
        return true;
    std::string reason;
    WindZone* zone = static_cast<WindZone*>(AddComponentUnchecked(go, ClassID(WindZone), nullptr, &reason));
    if (zone == nullptr)
    {
        error = "could not give \"" + objectName + "\" a WindZone: " + reason;
        return false;
    }
    zone->SetMode(description.mode);
    zone->SetRadius(description.radius);
    zone->SetWindMain(description.main);
    zone->SetWindTurbulence(description.turbulence);
    zone->SetWindPulseMagnitude(description.pulseMagnitude);
    zone->SetWindPulseFrequency(description.pulseFrequency);
    if (file.AddObject(*zone) == 0)
    {
        error = "could not add the wind zone of \"" + objectName + "\" to " + file.GetPathName();
        return false;
    }
    return true;
}

bool ParseTerrainComponentProperty(const std::string& keyword, std::istringstream& words, SceneTerrainComponentDescription& out,
                                   std::string& reason)
{
    if (keyword == "terraincollider")
    {
        if (!out.colliderData.empty())
            return reason = "a game object has one terrain collider", true;
        if (!(words >> out.colliderData) || !TerrainWordsEnd(words))
            return reason = "terraincollider names one terrain data", true;
        return true;
    }
    if (keyword != "terrain")
        return false;
    if (!out.terrainData.empty())
        return reason = "a game object has one terrain component", true;
    if (!(words >> out.terrainData))
        return reason = "terrain names a terrain data", true;
    std::string setting;
    while (words >> setting)
    {
        float* value = setting == "treedistance" ? &out.treeDistance : setting == "billboarddistance" ? &out.billboardDistance :
                       setting == "crossfade" ? &out.crossFadeLength : setting == "detaildistance" ? &out.detailDistance :
                       setting == "detaildensity" ? &out.detailDensity : setting == "pixelerror" ? &out.pixelError :
                       setting == "basemapdistance" ? &out.basemapDistance : nullptr;
        int* whole = setting == "maxmeshtrees" ? &out.maxMeshTrees : setting == "maxlod" ? &out.maxLod :
                     setting == "lightmapindex" ? &out.lightmapIndex : nullptr;
        if (setting == "castshadows")
        {
            if (!ReadTerrainInt(words, 0, 1, out.castShadows))
                return reason = "castshadows is 0 or 1", true;
        }
        else if (whole != nullptr)
        {
            if (!ReadTerrainInt(words, -1000000, 1000000, *whole))
                return reason = "the terrain setting " + setting + " needs one whole number", true;
        }
        else if (value == nullptr)
            return reason = "unknown terrain setting \"" + setting + "\"", true;
        else if (!ReadDescriptionNumber(words, *value))
            return reason = "the terrain setting " + setting + " needs one finite number", true;
    }
    return true;
}

namespace
{
// The terrain component's stored form: the behaviour's own members, then the script's serialized fields
// in declaration order (Managed/NerinEngine/Terrain.cs).
struct StoredTerrainComponent : StoredScriptBehaviour
{
    StoredGUIReference m_TerrainData;
    float m_TreeDistance = 0.0F;
    float m_TreeBillboardDistance = 0.0F;
    float m_TreeCrossFadeLength = 0.0F;
    int32_t m_TreeMaximumFullLODCount = 0;
    float m_DetailObjectDistance = 0.0F;
    float m_DetailObjectDensity = 0.0F;
    float m_HeightmapPixelError = 0.0F;
    float m_SplatMapDistance = 0.0F;
    int32_t m_HeightmapMaximumLOD = 0;
    uint8_t m_CastShadows = 1;
    int32_t m_LightmapIndex = -1;
    StoredGUIReference m_MaterialTemplate;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        const TransferMetaFlags field = TransferMetaFlags(0x800);
        TransferBehaviour(transfer);
        transfer.TransferWithTypeString(m_TerrainData, "m_TerrainData", "PPtr<$TerrainData>", field);
        transfer.Transfer(m_TreeDistance, "m_TreeDistance", field);
        transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance", field);
        transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength", field);
        transfer.Transfer(m_TreeMaximumFullLODCount, "m_TreeMaximumFullLODCount", field);
        transfer.Transfer(m_DetailObjectDistance, "m_DetailObjectDistance", field);
        transfer.Transfer(m_DetailObjectDensity, "m_DetailObjectDensity", field);
        transfer.Transfer(m_HeightmapPixelError, "m_HeightmapPixelError", field);
        transfer.Transfer(m_SplatMapDistance, "m_SplatMapDistance", field);
        transfer.Transfer(m_HeightmapMaximumLOD, "m_HeightmapMaximumLOD", field);
        transfer.Transfer(m_CastShadows, "m_CastShadows", TransferMetaFlags(0x900));
        transfer.Align();
        transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", field);
        transfer.TransferWithTypeString(m_MaterialTemplate, "m_MaterialTemplate", "PPtr<$Material>", field);
    }
};

template<class T>
T* FindNamed(const std::vector<Object*>& objects, const std::string& name)
{
    for (Object* object : objects)
        if (object->IsDerivedFrom(T::GetClassIDStatic()) && name == object->GetName())
            return static_cast<T*>(object);
    return nullptr;
}
} // namespace

bool AddTerrainComponentsToFile(const std::vector<SceneTerrainDataDescription>& terrains, const std::vector<SceneObjectDescription>& scene,
                                const std::vector<Object*>& made, const std::vector<Object*>& sceneObjects, SerializedFileBuilder& file,
                                const std::function<Object*(Nerin::GameObject&, std::string&)>& addTerrainScript, std::string& error)
{
    for (const SceneTerrainDataDescription& description : terrains)
    {
        TerrainData* data = FindNamed<TerrainData>(made, description.name);
        if (data == nullptr)
            continue;
        std::vector<TreePrototype>& prototypes = data->GetTreeDatabase().GetTreePrototypes();
        for (size_t i = 0; i < description.treePrototypePrefabs.size() && i < prototypes.size(); ++i)
        {
            const std::string& prefab = description.treePrototypePrefabs[i];
            if (prefab.empty())
                continue;
            Nerin::GameObject* go = FindNamed<Nerin::GameObject>(sceneObjects, prefab);
            if (go == nullptr)
            {
                error = "the tree prefab \"" + prefab + "\" of the terrain data \"" + description.name + "\" is not a game object of the description";
                return false;
            }
            prototypes[i].prefab = PPtr<Nerin::GameObject>(go);
        }
    }
    for (const SceneObjectDescription& object : scene)
    {
        const SceneTerrainComponentDescription& terrain = object.Part<SceneTerrainComponentDescription>();
        if (terrain.terrainData.empty() && terrain.colliderData.empty())
            continue;
        Nerin::GameObject* go = FindNamed<Nerin::GameObject>(sceneObjects, object.name);
        if (go == nullptr)
        {
            error = "the game object \"" + object.name + "\" has not been made";
            return false;
        }
        if (!terrain.colliderData.empty())
        {
            TerrainData* data = FindNamed<TerrainData>(made, terrain.colliderData);
            if (data == nullptr)
            {
                error = "the terrain collider of \"" + object.name + "\" names \"" + terrain.colliderData + "\", which is not a terraindata of the description";
                return false;
            }
            std::string reason;
            TerrainCollider* collider = static_cast<TerrainCollider*>(AddComponentUnchecked(*go, ClassID(TerrainCollider), nullptr, &reason));
            if (collider == nullptr)
            {
                error = "could not give \"" + object.name + "\" a TerrainCollider: " + reason;
                return false;
            }
            collider->SetTerrainData(PPtr<TerrainData>(data));
            if (file.AddObject(*collider) == 0)
            {
                error = "could not add the terrain collider of \"" + object.name + "\" to " + file.GetPathName();
                return false;
            }
        }
        if (terrain.terrainData.empty())
            continue;
        TerrainData* data = FindNamed<TerrainData>(made, terrain.terrainData);
        if (data == nullptr)
        {
            error = "the terrain of \"" + object.name + "\" names \"" + terrain.terrainData + "\", which is not a terraindata of the description";
            return false;
        }
        Object* component = addTerrainScript(*go, error);
        if (component == nullptr)
            return false;
        StoredTerrainComponent stored;
        stored.m_GameObject.m_InstanceID = go->GetInstanceID();
        stored.m_Script.m_InstanceID = static_cast<RiduRerereviz*>(component)->GetScript().GetInstanceID();
        stored.m_TerrainData.m_InstanceID = data->GetInstanceID();
        stored.m_TreeDistance = terrain.treeDistance;
        stored.m_TreeBillboardDistance = terrain.billboardDistance;
        stored.m_TreeCrossFadeLength = terrain.crossFadeLength;
        stored.m_TreeMaximumFullLODCount = terrain.maxMeshTrees;
        stored.m_DetailObjectDistance = terrain.detailDistance;
        stored.m_DetailObjectDensity = terrain.detailDensity;
        stored.m_HeightmapPixelError = terrain.pixelError;
        stored.m_SplatMapDistance = terrain.basemapDistance;
        stored.m_HeightmapMaximumLOD = terrain.maxLod;
        stored.m_CastShadows = uint8_t(terrain.castShadows);
        stored.m_LightmapIndex = terrain.lightmapIndex;
        std::vector<uint8_t> bytes;
        TypeTree layout;
        WriteStoredScriptRecord(file, stored, bytes, layout);
        if (!file.SetObjectBytes(component->GetInstanceID(), bytes, &layout))
        {
            error = "the terrain component of \"" + object.name + "\" is not in " + file.GetPathName();
            return false;
        }
    }
    return true;
}

namespace
{
bool ParseTerrainDataBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (!context.ClaimName("terraindata", line.rest, reason))
        return false;
    context.assets.Part<SceneTerrainDataListDescription>().terrains.emplace_back().name = line.rest;
    context.OpenBlock("terraindata");
    return true;
}

bool ParseTerrainDataLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    return ParseTerrainDataProperty(line.keyword, line.words, context.assets.Part<SceneTerrainDataListDescription>().terrains.back(), reason);
}

bool ParseWindZoneLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneWindZoneDescription& windZone = context.CurrentObject().Part<SceneWindZoneDescription>();
    if (windZone.hasWindZone)
        return reason = "a game object has one wind zone", false;
    ParseWindZoneProperty(line.keyword, line.words, windZone, reason);
    return reason.empty();
}

bool ParseTerrainComponentLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    ParseTerrainComponentProperty(line.keyword, line.words, context.CurrentObject().Part<SceneTerrainComponentDescription>(), reason);
    return reason.empty();
}

bool ParseTerrainDataSetting(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneFieldSetting setting;
    if (!ParseSceneFieldSetting(line, setting, reason))
        return false;
    context.assets.Part<SceneTerrainDataListDescription>().terrains.back().settings.push_back(setting);
    return true;
}

bool WriteTerrainData(SceneWriteContext& context, std::string& error)
{
    // The images are read into a copy; the stored settings are the description's own, applied later.
    const std::vector<SceneTerrainDataDescription>& described = context.assets.Part<SceneTerrainDataListDescription>().terrains;
    std::vector<SceneTerrainDataDescription> terrains = described;
    if (!ReadTerrainImages(terrains, context.target.descriptionFolder, error))
        return false;
    const size_t first = context.target.assets.size();
    if (!AddTerrainDataToFile(terrains, context.file, context.target.assets, context.assetIDs["texture"], error))
        return false;
    const std::vector<Object*> made(context.target.assets.begin() + long(first), context.target.assets.end());
    for (const SceneTerrainDataDescription& description : described)
        if (TerrainData* data = FindNamed<TerrainData>(made, description.name))
            SetStoredFieldsOnceMade(context, *data, description.settings);
    return true;
}

bool WriteWindZone(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    return AddWindZoneToFile(go, description.name, description.Part<SceneWindZoneDescription>(), context.file, error);
}

// Once the game objects exist: the tree prefabs, and the terrains with their engine script.
bool WriteTerrainComponents(SceneWriteContext& context, std::string& error)
{
    auto addTerrainScript = [&context](Nerin::GameObject& go, std::string& reason) -> Object* {
        if (!context.target.addScript)
            return reason = "\"" + std::string(go.GetName()) + "\" has a terrain, whose script cannot be written here", nullptr;
        const SceneScriptDescription terrain{"NerinEngine.dll", "NerinEngine", "Terrain"};
        return context.target.addScript(go, terrain, context.file, reason);
    };
    return AddTerrainComponentsToFile(context.assets.Part<SceneTerrainDataListDescription>().terrains, context.scene, context.DescriptionAssets(),
                                      context.DescriptionSceneObjects(), context.file, addTerrainScript, error);
}

const SceneAreaRegistration kTerrainArea({"terrain",
    {
        {kSceneTopLevel, "terraindata", "<name>", "terrain data: a heightmap with its splat, detail and tree layers", ParseTerrainDataBlock},
        {"terraindata", "resolution", "<n>", "heightmap samples per side, adjusted to 16 x 2^k + 1 (default 33)", ParseTerrainDataLine},
        {"terraindata", "size", "<x> <y> <z>", "the terrain's width, full height and length (default 32 10 32)", ParseTerrainDataLine},
        {"terraindata", "heights",
         "<flat <h> | slope <base> <du> <dv> | wave <base> <amplitude> <cycles u> <cycles v> | file <path> [<width> <height>] [little|big]>",
         "every sample at h (0 to 1 of the full height; the default is flat 0); or base + du u + dv v at the normalised "
         "position (u along x, v along z); or base + amplitude sin(2 pi cycles-u u) cos(2 pi cycles-v v) (each computed in "
         "double precision, stored as the sample round(h x 32766), clamped to 0..32766); or the samples of a heightmap file, "
         "h its sample over 65535: a 16-bit grey PNG (an 8-bit one is scaled), or a RAW file of 16-bit samples (.raw, .r16; "
         "its size square unless given, little-endian unless big), its top row the terrain's far edge, square, 33, 65, 129, "
         "257, 513, 1025, 2049 or 4097 a side, which sets the resolution",
         ParseTerrainDataLine},
        {"terraindata", "alphamapresolution", "<n>", "the splat maps' resolution (default 512)", ParseTerrainDataLine},
        {"terraindata", "basemapresolution", "<n>", "the base map's resolution (default 512)", ParseTerrainDataLine},
        {"terraindata", "splat", "<texture> [<tile x> <tile y> [<offset x> <offset y>]]",
         "a splat layer of a texture of the description (tiles 15 15 0 0 by default)", ParseTerrainDataLine},
        {"terraindata", "detailprototype", "<min width> <max width> <min height> <max height> [<render mode>] [texture <texture>]",
         "a grass layer with the other settings at their defaults, drawn with a texture of the description", ParseTerrainDataLine},
        {"terraindata", "detailresolution", "<resolution> <per patch>", "the detail map's samples per side and per patch (default none)",
         ParseTerrainDataLine},
        {"terraindata", "details", "<prototype> <count> [all | rect <u0> <v0> <u1> <v1> | circle <u> <v> <radius>]",
         "every sample of the detail map in the region (all of it by default; normalised positions, u along x and v "
         "along z) holds that many of a detail prototype listed before it (0 to 255); later lines overwrite earlier ones",
         ParseTerrainDataLine},
        {"terraindata", "paint", "<layer> <all | rect <u0> <v0> <u1> <v1> | circle <u> <v> <radius>> [<weight>]",
         "paints a splat layer listed before it (0 for the first) over a region of the terrain (normalised positions, "
         "u along x and v along z; a rectangle takes u0 <= u < u1 and v0 <= v < v1; a circle is an ellipse on a terrain "
         "that is not square): inside it each layer's weight w becomes w (1 - weight), plus the weight (default 1) for "
         "the painted layer. The weights start at layer 0 everywhere and the lines paint in order; the alphamaps "
         "(\"SplatAlpha <k>\", four layers each, at the alphamap resolution) are stored with the terrain data. E.g. "
         "\"paint 1 circle 0.5 0.5 0.2\" for a patch of the second layer, \"paint 2 rect 0 0.4 1 0.6 0.5\" for a band "
         "half of the third",
         ParseTerrainDataLine},
        {"terraindata", "set", "<path> <value>",
         "sets any other stored field of the terrain data by its path, as an object line's set lines do (--help-scene "
         "TerrainData lists them): m_SplatDatabase.m_Splats[0].normalMap <texture>, "
         "m_DetailDatabase.m_DetailPrototypes[0].healthyColor <r> <g> <b> <a>, m_DetailDatabase.m_WavingGrassStrength, "
         "m_Heightmap.m_DefaultPhysicMaterial <physic material>",
         ParseTerrainDataSetting},
        {"terraindata", "treeprototype", "[<bend factor>] [prefab <game object>]",
         "a tree prototype (bend factor 1 by default) drawn as a game object of the description (its mesh filter and mesh "
         "renderer), or without a prefab",
         ParseTerrainDataLine},
        {"terraindata", "tree", "<x> [<y>] <z> <width scale> <height scale> <prototype> [<r> <g> <b> <a>]",
         "a tree at a normalised position (0 to 1 along each axis; without y, standing on the ground of the heightmap there) "
         "of a prototype listed before it, with its colour bytes (default white) and a white lightmap colour",
         ParseTerrainDataLine},
        {"terraindata", "trees", "<count> <seed>",
         "that many trees scattered over the terrain by a seeded generator, standing on the ground, of the prototypes in "
         "turn, scales 0.8 to 1.2, white",
         ParseTerrainDataLine},
        {kSceneGameObjectBlock, "windzone", "[<setting> <value>]...",
         "a wind zone with its defaults, changed by the settings given: mode (0 directional, 1 spherical), radius, main, "
         "turbulence, pulsemagnitude, pulsefrequency",
         ParseWindZoneLine, "WindZone"},
        {kSceneGameObjectBlock, "terrain", "<terraindata> [<setting> <value>]...",
         "the engine's terrain component (\"NerinEngine.Terrain\" of \"NerinEngine.dll\") drawing a terrain data of the "
         "description, with its defaults changed by the settings given: treedistance, billboarddistance, crossfade, "
         "maxmeshtrees, detaildistance, detaildensity, pixelerror, basemapdistance, maxlod, castshadows (0 or 1), "
         "lightmapindex; its stored fields give the script behaviour class a layout of its own, so a file that holds other "
         "script behaviours too is written without type trees (the player reads each behaviour by its class)",
         ParseTerrainComponentLine},
        {kSceneGameObjectBlock, "terraincollider", "<terraindata>", "a terrain collider of a terrain data of the description",
         ParseTerrainComponentLine, "TerrainCollider"},
    },
    {
        {SceneWritePhase::Assets, 300, WriteTerrainData, nullptr},
        {SceneWritePhase::GameObject, 1000, nullptr, WriteWindZone},
        {SceneWritePhase::Level, 500, WriteTerrainComponents, nullptr},
    }});
}
