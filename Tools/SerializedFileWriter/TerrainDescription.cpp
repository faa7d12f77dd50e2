#include "Tools/SerializedFileWriter/TerrainDescription.h"

#include <cmath>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/WindZone.h"
#include "Tools/SerializedFileWriter/DescriptionWords.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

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
        return reason = "heights are flat, slope or wave", false;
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
        if (words >> more)
        {
            std::istringstream mode(more);
            if (!ReadTerrainInt(mode, 0, 2, detail.renderMode) || !TerrainWordsEnd(words))
                return reason = "a detail prototype's render mode is 0, 1 or 2", false;
        }
        out.detailPrototypes.push_back(detail);
        return true;
    }
    if (keyword == "treeprototype")
    {
        float bend = 1.0F;
        std::string more;
        if (words >> more)
        {
            std::istringstream value(more);
            if (!ReadDescriptionNumber(value, bend) || !TerrainWordsEnd(words))
                return reason = "treeprototype takes one bend factor", false;
        }
        out.treePrototypeBendFactors.push_back(bend);
        return true;
    }
    if (keyword == "tree")
    {
        SceneTreeDescription tree;
        if (!ReadDescriptionNumber(words, tree.position.x) || !ReadDescriptionNumber(words, tree.position.y) || !ReadDescriptionNumber(words, tree.position.z) ||
            !ReadDescriptionNumber(words, tree.widthScale) || !ReadDescriptionNumber(words, tree.heightScale) ||
            !ReadTerrainInt(words, 0, int(out.treePrototypeBendFactors.size()) - 1, tree.prototype))
            return reason = "tree needs a position x y z, a width and height scale and a tree prototype listed before it", false;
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
        for (const SceneDetailPrototypeDescription& detail : description.detailPrototypes)
        {
            DetailPrototype prototype;
            prototype.minWidth = detail.minWidth;
            prototype.maxWidth = detail.maxWidth;
            prototype.minHeight = detail.minHeight;
            prototype.maxHeight = detail.maxHeight;
            prototype.renderMode = detail.renderMode;
            data->GetDetailDatabase().GetDetailPrototypes().push_back(prototype);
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
