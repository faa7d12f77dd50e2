#pragma once
// The level's lightmaps ("lightmaps" block of a scene description, SceneKeywords.h): the LightmapSettings
// manager with its mode and, per lightmap index, the textures of the description that lightmap shows.

#include <string>
#include <vector>

struct SceneLightmapsDescription
{
    bool hasLightmaps = false;
    int mode = 0;  // 0 single, 1 dual, 2 directional
    struct Entry
    {
        std::string far;
        std::string near;  // empty without one
    };
    std::vector<Entry> lightmaps;
};
