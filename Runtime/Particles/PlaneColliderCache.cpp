#include "Runtime/Particles/PlaneColliderCache.h"

#include <climits>
#include <cmath>

#include "Runtime/Utilities/MurmurHash64.h"

namespace
{
    // floor(value) as a 32-bit integer, when it is finite and fits.
    bool CellCoordinate(float value, int32_t& out)
    {
        const double cell = std::floor(double(value));
        if (!std::isfinite(cell) || cell < double(INT32_MIN) || cell > double(INT32_MAX))
            return false;
        out = int32_t(cell);
        return true;
    }
}

PlaneColliderCache_dense_hashmap::PlaneColliderCache_dense_hashmap() : m_Map(32)
{
    m_Map.set_empty_key(EmptyKey());
}

uint64_t PlaneColliderCache_dense_hashmap::HashCell(int32_t x, int32_t y, int32_t z)
{
    const int32_t cell[3] = {x, y, z};
    return MurmurHash64A(cell, int(sizeof(cell)), kSeed);
}

uint64_t PlaneColliderCache_dense_hashmap::EmptyKey()
{
    return HashCell(INT32_MIN, INT32_MIN, INT32_MIN);
}

uint32_t PlaneColliderCache_dense_hashmap::DirectionIndex(const Vector3f& d)
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az)
        return d.x > 0.0F ? 0U : 1U;
    if (ay >= az)
        return d.y > 0.0F ? 2U : 3U;
    return d.z > 0.0F ? 4U : 5U;
}

bool PlaneColliderCache_dense_hashmap::CalculateKey(const Vector3f& position, const Vector3f& direction, float voxelSize, uint64_t& key)
{
    int32_t x, y, z;
    if (!CellCoordinate(position.x / voxelSize, x) || !CellCoordinate(position.y / (4.0F * voxelSize), y) ||
        !CellCoordinate(position.z / voxelSize, z))
        return false;
    key = HashCell(x, y, z) ^ uint64_t(DirectionIndex(direction));
    return key != EmptyKey();
}

bool PlaneColliderCache_dense_hashmap::Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int32_t& colliderInstanceID,
                                           int32_t& rigidBodyOrColliderInstanceID, float voxelSize) const
{
    uint64_t key;
    if (!CalculateKey(position, direction, voxelSize, key))
        return false;
    const auto it = m_Map.find(key);
    if (it == m_Map.end())
        return false;
    plane = it->second.plane;
    colliderInstanceID = it->second.colliderInstanceID;
    rigidBodyOrColliderInstanceID = it->second.rigidBodyOrColliderInstanceID;
    return true;
}

void PlaneColliderCache_dense_hashmap::Replace(const Vector3f& position, const Vector3f& direction, const Plane& plane, int32_t colliderInstanceID,
                                               int32_t rigidBodyOrColliderInstanceID, float voxelSize)
{
    uint64_t key;
    if (!CalculateKey(position, direction, voxelSize, key))
        return;
    if (m_Map.size() >= kMaxEntries && m_Map.find(key) == m_Map.end())
        m_Map.clear();
    PlaneData& data = m_Map[key];
    data.plane = plane;
    data.colliderInstanceID = colliderInstanceID;
    data.rigidBodyOrColliderInstanceID = rigidBodyOrColliderInstanceID;
}

void PlaneColliderCache_dense_hashmap::Clear()
{
    m_Map.clear();
}
