#pragma once
// What other modules ask of the terrain module: height queries on terrain data, used by the navigation
// mesh's height lookups, and the texture coordinates of physics hits on terrain colliders. Registered by the terrain module at class initialisation. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class Object;
class Vector2f;
class Vector3f;

class ITerrainManager
{
public:
    virtual ~ITerrainManager() {}
    // Height of the terrain below `position` (world space) for terrain data placed at `terrainPosition`;
    // false when the position is outside the terrain or the object is not terrain data.
    virtual bool GetInterpolatedHeight(const Object* terrainData, const Vector3f& terrainPosition,
                                       const Vector3f& position, float& outHeight) = 0;
    // The texture coordinates of a world point on a terrain collider: its x and z across the terrain,
    // measured from the collider's position (0 to 1 over the terrain); false when the object is not a
    // terrain collider.
    virtual bool GetTerrainColliderTexcoord(const Object* collider, const Vector3f& point, Vector2f& outTexcoord) = 0;
};

// Null while no terrain module is registered.
NERIN_SERVICE_ACCESSORS(ITerrainManager);
