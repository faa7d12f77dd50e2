#pragma once
// The cameras and LOD groups of a scene description's game objects (the "camera" and "lodgroup" lines,
// SceneKeywords.h; `SerializedFileWriter --help-scene` lists their settings).

#include <vector>

#include "Runtime/Math/Color.h"

struct SceneCameraDescription
{
    bool hasCamera = false;
    float fieldOfView = 60.0F;
    float nearPlane = 0.3F;
    float farPlane = 1000.0F;
    float depth = 0.0F;
    bool orthographic = false;
    float orthographicSize = 100.0F;
    int clearFlags = 1;
    int renderingPath = -1;
    bool hasBackground = false;
    ColorRGBAf background;
    float viewport[4] = {0.0F, 0.0F, 1.0F, 1.0F};
};

struct SceneLODGroupDescription
{
    bool hasLODGroup = false;
    float size = 1.0F;
    std::vector<float> levelHeights;
};
