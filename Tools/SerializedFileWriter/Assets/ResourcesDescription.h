#pragma once
// The resources table of a scene description's assets (the "resource" line, ResourcesDescription.cpp):
// what scripts load by path with Resources.Load.

#include <string>

struct SceneResourceDescription
{
    int line = 0;  // 0: not listed
    std::string path;
};
