#pragma once
// Baked occlusion culling of scene descriptions (SceneKeywords.h): "static" game objects, occlusion areas
// and portals, and the level's "occlusion" line, which bakes the level's occlusion data (the occlusion
// kit's cell visibility block, Runtime/OcclusionKit/CellVisibilityBaker.h) into its SceneSettings
// manager. The baked objects are the mesh renderers of the static game objects, in description order;
// those whose mesh is a closed box standing square to the world axes (a cube, turned by quarter turns)
// are the occluders; the portals whose box stands square become the gates; the occlusion areas that are
// view volumes bound the cells (without any, the box around the static renderers does).

#include "Runtime/Math/Vector3.h"

struct SceneOcclusionObjectDescription
{
    // "static": a baked object (occludee), an occluder, or both.
    bool isStatic = false;
    bool occludee = true;
    bool occluder = true;

    bool hasArea = false;
    Vector3f areaSize = Vector3f(1.0F, 1.0F, 1.0F);
    Vector3f areaCenter = Vector3f(0.0F, 0.0F, 0.0F);
    bool areaIsViewVolume = true;
    bool areaIsTargetVolume = true;
    int areaTargetResolution = 0;

    bool hasPortal = false;
    Vector3f portalSize = Vector3f(1.0F, 1.0F, 1.0F);
    Vector3f portalCenter = Vector3f(0.0F, 0.0F, 0.0F);
    bool portalOpen = true;
};

struct SceneOcclusionDescription
{
    bool bake = false;
    float cellSize = 2.0F;
    int maxCells = 4096;
};
