#pragma once
// The mesh filters, mesh renderers and skinned mesh renderers of a scene description's game objects
// (the "meshfilter", "meshrenderer" and "skinnedmeshrenderer" lines, SceneKeywords.h).

#include <string>
#include <vector>

struct SceneMeshRendererDescription
{
    // Empty without a mesh filter.
    std::string meshShape;
    bool hasMeshRenderer = false;
    std::vector<std::string> materials;
};

// A skinned mesh renderer over these bones (none without one).
struct SceneSkinnedMeshRendererDescription
{
    bool hasSkinnedMeshRenderer = false;
    std::vector<std::string> bones;
    std::string rootBone;
    std::vector<std::string> materials;
};
