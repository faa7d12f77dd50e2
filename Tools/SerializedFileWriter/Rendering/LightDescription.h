#pragma once
// The lights of a scene description's game objects (the "light" line, SceneKeywords.h).

#include "Runtime/Math/Color.h"

struct SceneLightDescription
{
    bool hasLight = false;
    int type = 1;  // 0 spot, 1 directional, 2 point
    ColorRGBAf color = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    float intensity = 0.5F;
    float range = 10.0F;
    float spotAngle = 30.0F;
    int shadows = 0;
    float shadowStrength = 1.0F;
};
