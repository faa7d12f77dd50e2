#pragma once
// NavMesh (class 194): the asset holding a level's baked tile set (m_MeshData) and the terrains whose
// heights refine agent positions (m_Heightmaps). Every awake rebuilds the run-time dtNavMesh from the
// bytes: the whole set is validated first, and any failure logs "Creating NavMesh failed" once and
// leaves the asset without a mesh or query. With the mesh the asset owns a query object of 2048 search
// nodes for the script queries. Data of the other byte order is converted into the machine's order as it
// is read. Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;
class NavMeshPath;
struct NavMeshHit;

// A terrain placed in the level: its world position and its terrain data.
struct HeightmapData
{
    DECLARE_SERIALIZE(HeightmapData)
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    PPtr<Object> terrainData;
};

template<class TransferFunction>
void HeightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(terrainData, "terrainData");
}

class NavMesh : public NamedObject
{
    NERIN_DECLARE_OBJECT(NavMesh, NamedObject)
    DECLARE_OBJECT_SERIALIZE(NavMesh)
public:
    NavMesh(MemLabelId label, ObjectCreationMode mode);
    ~NavMesh() override;

    // Builds the run-time mesh from m_MeshData, whatever the mode.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Null when there is no run-time mesh.
    dtNavMesh* GetInternalNavMesh() const { return m_NavMesh; }
    // Null exactly when there is no run-time mesh.
    dtNavMeshQuery* GetInternalNavMeshQuery() const { return m_NavMeshQuery; }
    // Half-extents for snapping points onto the mesh: (radius, height, radius) of tile slot 0, else 1s.
    const Vector3f& GetQueryExtents() const { return m_QueryExtents; }
    const dynamic_array<uint8_t>& GetMeshData() const { return m_MeshData; }
    void SetMeshData(const uint8_t* bytes, size_t size);
    const dynamic_array<HeightmapData>& GetHeightmaps() const { return m_Heightmaps; }

    // The script queries, on the asset's own query object; each answers false (or 0) without one and
    // then leaves its outputs alone. Points are snapped onto the mesh with the query extents.
    // Walks from `source` towards `target`: true with the blocking point, false with the hit at the target.
    bool Raycast(const Vector3f& source, const Vector3f& target, NavMeshHit& hit, const dtQueryFilter& filter);
    // The nearest mesh point within maxDistance; a miss answers +infinity.
    bool SamplePosition(const Vector3f& position, NavMeshHit& hit, const dtQueryFilter& filter, float maxDistance);
    bool DistanceToEdge(const Vector3f& position, NavMeshHit& hit, const dtQueryFilter& filter);
    // The polygon corridor (global layer costs, the filter's include mask); its polygon count.
    int CalculatePolygonPath(const Vector3f& source, const Vector3f& target, const dtQueryFilter& filter, NavMeshPath& path);
    // The path's corners into `corners`; 0 unless all of them fit.
    int CalculatePathCorners(const NavMeshPath& path, Vector3f* corners, int capacity) const;

    struct Triangulation
    {
        dynamic_array<int32_t> indices;
        dynamic_array<Vector3f> vertices;
    };
    // Every ground polygon of every tile as a fan, with its own copy of each corner at surface height.
    void Triangulate(Triangulation& triangulation) const;

private:
    void Cleanup();
    void Create();
    template<class TransferFunction>
    void TransferMeshData(TransferFunction& transfer);

    Vector3f m_QueryExtents;
    dynamic_array<uint8_t> m_MeshData;
    dynamic_array<HeightmapData> m_Heightmaps;
    dtNavMesh* m_NavMesh;
    dtNavMeshQuery* m_NavMeshQuery;
};

void RegisterClass_NavMesh();
