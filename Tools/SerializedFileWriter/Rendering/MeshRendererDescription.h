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
    // The "lightmap" line: an index of the level's lightmaps (-1 none) and the scale and offset of the
    // renderer's second UV set in it.
    int lightmapIndex = -1;
    float lightmapScaleOffset[4] = {1.0F, 1.0F, 0.0F, 0.0F};
};

// A skinned mesh renderer over these bones (none without one).
struct SceneSkinnedMeshRendererDescription
{
    bool hasSkinnedMeshRenderer = false;
    std::vector<std::string> bones;
    std::string rootBone;
    std::vector<std::string> materials;
};
