#pragma once
// The level's render settings ("rendersettings" block) and the skyboxes of game objects ("skybox" line)
// of a scene description (SceneKeywords.h).

#include <string>

#include "Runtime/Math/Color.h"

struct SceneRenderSettingsDescription
{
    bool hasRenderSettings = false;
    ColorRGBAf ambient = ColorRGBAf(0.2F, 0.2F, 0.2F, 1.0F);
    int fogMode = 0;  // 0 off, else the fog mode 1 to 3
    ColorRGBAf fogColor = ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F);
    float fogDensity = 0.01F;
    float fogStart = 0.0F;
    float fogEnd = 300.0F;
    float haloStrength = 0.5F;
    float flareStrength = 1.0F;
    std::string skyboxMaterial;
};

// A game object's Skybox component.
struct SceneSkyboxDescription
{
    std::string material;  // empty without one
};
