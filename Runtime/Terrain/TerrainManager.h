#pragma once
// The terrain height service (ITerrainManager): the height of a terrain data's surface under a world
// point, and texture coordinates on terrain colliders. One instance is registered while the TerrainData class is initialised. Holds no state; main
// thread.

#include "Runtime/Interfaces/ITerrainManager.h"

class TerrainManager : public ITerrainManager
{
public:
    // False for null or non-terrain objects, for points outside the terrain along x or z, and for a
    // terrain without extent along x or z; the height is then left unchanged.
    bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition, const Vector3f& position,
                               float& outHeight) override;
    // (point - the collider's position) scaled by the collider's inverse terrain size, x and z.
    bool GetTerrainColliderTexcoord(const Object* collider, const Vector3f& point, Vector2f& outTexcoord) override;

    // Install the one instance in the service slot, and take it out again (only if it is still ours).
    static void InitializeClass();
    static void CleanupClass();
};

// The process's one instance; it lives for the whole process, installed or not.
TerrainManager& GetTerrainManager();
