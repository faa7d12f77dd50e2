#pragma once
// The legacy Animation components of a scene description's game objects, each with a clip of its own
// (the "animation", "rotationkey" and "animationevent" lines, SceneKeywords.h).

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Math/Vector3.h"

struct SceneAnimationDescription
{
    // None while the clip name is empty.
    std::string clip;
    int wrapMode = 0;
    bool playsAutomatically = true;
    std::vector<std::pair<float, Vector3f>> rotationKeys;
    std::vector<std::pair<float, std::string>> events;
};
