#pragma once
// The plane cache of the particle collision module: planes that earlier rays found, keyed by a spatial
// hash of a world position and the dominant axis of a direction. A cell is voxelSize wide and deep and
// four times as tall; its three 32-bit coordinates are hashed with MurmurHash64A and the direction index
// (0..5) is XORed in. Positions that are not finite, or whose cell does not fit 32-bit coordinates, are
// never stored nor found, and neither is the one key reserved for empty slots. The cache empties itself
// when it would pass kMaxEntries, and on request (a level load). One cache is used by one thread at a time.

#include <cstddef>
#include <cstdint>

#include <sparsehash/dense_hash_map>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

// A cached plane and the instance IDs of the collider that produced it and of its body (or the collider).
struct PlaneData
{
    Plane plane;
    int32_t colliderInstanceID = 0;
    int32_t rigidBodyOrColliderInstanceID = 0;
};

// The high half of the key.
struct UInt64HashFunctor
{
    size_t operator()(uint64_t key) const { return size_t(key >> 32); }
};

class PlaneColliderCache_dense_hashmap
{
public:
    static constexpr uint64_t kSeed = 0xdeadbeef186726feULL;
    static constexpr size_t kMaxEntries = 65536;

    PlaneColliderCache_dense_hashmap();

    // True and the stored values when the cell and direction hold an entry.
    bool Find(const Vector3f& position, const Vector3f& direction, Plane& plane, int32_t& colliderInstanceID, int32_t& rigidBodyOrColliderInstanceID,
              float voxelSize) const;
    // Inserts the entry or overwrites the values of an existing key.
    void Replace(const Vector3f& position, const Vector3f& direction, const Plane& plane, int32_t colliderInstanceID, int32_t rigidBodyOrColliderInstanceID,
                 float voxelSize);
    void Clear();
    size_t Size() const { return m_Map.size(); }

    // The key of a position and direction; false when the position has no usable cell.
    static bool CalculateKey(const Vector3f& position, const Vector3f& direction, float voxelSize, uint64_t& key);
    // 0/1 for +x/-x, 2/3 for +y/-y, 4/5 for +z/-z, by the dominant component (ties to x, then y).
    static uint32_t DirectionIndex(const Vector3f& direction);
    static uint64_t HashCell(int32_t x, int32_t y, int32_t z);
    // The key of the cell whose three coordinates are the most negative 32-bit integer, direction 0.
    static uint64_t EmptyKey();

private:
    google::dense_hash_map<uint64_t, PlaneData, UInt64HashFunctor> m_Map;
};
