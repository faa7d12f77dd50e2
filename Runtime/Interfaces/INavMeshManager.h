#pragma once
// The navigation module's manager as other parts of the engine reach it: the per-frame entry, registered
// by the module while its manager exists, and what the navigation asset, scene settings and layers hand
// to it. The player loop asks for it once per frame and skips the navigation update while none is
// registered; the asset, settings and layers do nothing with it then. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class dtNavMesh;
struct HeightmapData;

class INavMeshManager
{
public:
    virtual ~INavMeshManager() {}
    // Advances the crowd simulation by one frame.
    virtual void Update() = 0;
    // Installs a level's run-time mesh (null for none) and the terrains that refine agents' heights.
    virtual void Initialize(dtNavMesh* mesh, const HeightmapData* heightmaps, int heightmapCount) = 0;
    // Drops everything that refers into `mesh` (null when the asset had none) before it is freed.
    virtual void CleanupMeshDependencies(const dtNavMesh* mesh) = 0;
    // A global layer cost changed: every crowd slot's filter takes it.
    virtual void UpdateAllNavMeshAgentCosts(int layer, float cost) = 0;
};

// Null until the navigation module registers its manager, and again after it clears it.
NERIN_SERVICE_ACCESSORS(INavMeshManager);
