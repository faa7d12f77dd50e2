#pragma once
// The script behaviours of a scene description's game objects (the "script" line, SceneKeywords.h),
// handed to the target's script adder (SceneDescription.h) as the game objects are written.

#include <vector>

#include "Tools/SerializedFileWriter/Scene/SceneDescription.h"

struct SceneScriptsDescription
{
    std::vector<SceneScriptDescription> scripts;
};
