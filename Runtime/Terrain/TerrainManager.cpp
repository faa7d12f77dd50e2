#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

bool TerrainManager::GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition, const Vector3f& position,
                                           float& outHeight)
{
    if (object == nullptr || !object->IsDerivedFrom(ClassID(TerrainData)))
        return false;
    const Heightmap& heightmap = static_cast<const TerrainData*>(object)->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // A terrain without extent has no surface to stand on (and the division below would be by zero).
    if (!(size.x > 0.0F) || !(size.z > 0.0F))
        return false;
    const float u = (position.x - terrainPosition.x) * (1.0F / size.x);
    if (u > 1.0F || u < 0.0F)
        return false;
    const float v = (position.z - terrainPosition.z) * (1.0F / size.z);
    if (v > 1.0F || v < 0.0F)
        return false;
    outHeight = heightmap.GetInterpolatedHeight(u, v) + terrainPosition.y;
    return true;
}

bool TerrainManager::GetTerrainColliderTexcoord(const Object* object, const Vector3f& point, Vector2f& outTexcoord)
{
    if (object == nullptr || !object->IsDerivedFrom(ClassID(TerrainCollider)))
        return false;
    const TerrainCollider& collider = *static_cast<const TerrainCollider*>(object);
    const Transform* transform = collider.QueryTransform();
    const Vector3f origin = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    const Vector3f& inverseSize = collider.GetCachedInvSize();
    outTexcoord = Vector2f((point.x - origin.x) * inverseSize.x, (point.z - origin.z) * inverseSize.z);
    return true;
}

TerrainManager& GetTerrainManager()
{
    static TerrainManager s_Manager;
    return s_Manager;
}

void TerrainManager::InitializeClass()
{
    SetITerrainManager(&GetTerrainManager());
}

void TerrainManager::CleanupClass()
{
    if (GetITerrainManager() == &GetTerrainManager())
        SetITerrainManager(nullptr);
}
