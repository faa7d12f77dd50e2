#include "Runtime/NavMesh/NavMeshUtility.h"

#include <algorithm>

#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"

bool NavSizeFromLocalBounds(Nerin::GameObject* go, float& radius, float& height, float& top)
{
    AABB bounds;
    if (go == nullptr || !CalculateLocalAABB(*go, &bounds))
    {
        radius = 0.5F;
        height = 2.0F;
        top = 0.0F;
        return false;
    }
    const Vector3f c = bounds.GetCenter(), e = bounds.GetExtent();
    radius = std::max(std::max(c.z + e.z, c.x + e.x), kNavMinDimension);
    height = std::max(2.0F * (c.y + e.y), kNavMinDimension);
    top = c.y + e.y;
    return true;
}
