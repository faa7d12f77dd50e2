#pragma once
// HeightMeshQuery: the height source the navigation manager installs on the crowd's query when the mesh
// carries a height mesh or lists terrains. A height is looked up from a little above the asked point
// (1.05 x the mesh's climb): the baked detail surface nearest to that sample vertically, or the highest
// terrain surface below it (through ITerrainManager), whichever is nearer; a tie goes to the terrain.
// Without either the point keeps its height and the lookup fails. Main thread.

#include "Runtime/NavigationKit/NavMeshQuery.h"

class Vector3f;
struct HeightmapData;

class HeightMeshQuery : public dtHeightQuery
{
public:
    HeightMeshQuery() : dtHeightQuery(nullptr), m_Heightmaps(nullptr), m_HeightmapCount(0), m_VerticalOffset(0.0F) {}
    ~HeightMeshQuery() override = default;

    // Borrows the query and the list (the navigation asset's terrains).
    void Init(const dtNavMeshQuery* query, const HeightmapData* heightmaps, int heightmapCount, float agentClimb);
    dtStatus getHeight(dtPolyRef ref, const float* pos, float* height) const override;

    bool GetGeometryHeight(dtPolyRef ref, const Vector3f& sample, float* height) const;
    bool GetTerrainHeight(const Vector3f& sample, float* height) const;
    float GetVerticalOffset() const { return m_VerticalOffset; }
    // The terrains of the list it borrows.
    int GetHeightmapCount() const { return m_HeightmapCount; }

private:
    const HeightmapData* m_Heightmaps;
    int m_HeightmapCount;
    float m_VerticalOffset;
};
