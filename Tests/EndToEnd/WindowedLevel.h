#pragma once
// A level of the test's own played in a window: the scene description written into the sandbox's folder
// becomes the first level of a data folder "Data" of the standard managers (with the standard shaders
// beside the description, so that "shader Diffuse.shader" finds them), with the engine's and the test
// scripts' assemblies and the player's "Contents" folder, played on an X display with its log in
// "<scratch>/run.log".

#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"

struct WindowedLevelRun
{
    ChildResult run;
    std::string log;
    // Whether the data folder was written; the writer's output when not.
    bool written = false;
    std::string writerOutput;
};

WindowedLevelRun PlayWindowedLevel(PlayerSandbox& sandbox, const std::string& display, const std::string& sceneFile,
                                   const std::vector<std::string>& playerArguments = {}, int guardSeconds = 180);
