#include "Runtime/NavMesh/HeightMeshQuery.h"

#include <cmath>
#include <limits>

#include "Runtime/NavigationKit/NavGeometry.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshUtility.h"

void HeightMeshQuery::Init(const dtNavMeshQuery* query, const HeightmapData* heightmaps, int heightmapCount, float agentClimb)
{
    m_query = query;
    m_Heightmaps = heightmaps;
    m_HeightmapCount = heightmaps != nullptr ? heightmapCount : 0;
    m_VerticalOffset = agentClimb * 1.05F;
}

dtStatus HeightMeshQuery::getHeight(dtPolyRef ref, const float* pos, float* height) const
{
    const Vector3f sample(pos[0], pos[1] + m_VerticalOffset, pos[2]);
    float geometry = 0.0F, terrain = 0.0F;
    const bool hasGeometry = GetGeometryHeight(ref, sample, &geometry);
    const bool hasTerrain = GetTerrainHeight(sample, &terrain);
    if (hasGeometry && hasTerrain)
        *height = std::fabs(sample.y - geometry) < std::fabs(sample.y - terrain) ? geometry : terrain;
    else if (hasGeometry)
        *height = geometry;
    else if (hasTerrain)
        *height = terrain;
    else
    {
        *height = pos[1];
        return DT_FAILURE;
    }
    return DT_SUCCESS;
}

bool HeightMeshQuery::GetGeometryHeight(dtPolyRef ref, const Vector3f& sample, float* height) const
{
    *height = sample.y;
    const dtNavMesh* mesh = m_query != nullptr ? m_query->getAttachedNavMesh() : nullptr;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (mesh == nullptr || dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    const float* p = sample.GetPtr();
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        const float d0 = NavDistance3(p, v0);
        const float d1 = NavDistance3(p, v1);
        *height = d0 + d1 > 0.0F ? v0[1] + (v1[1] - v0[1]) * d0 / (d0 + d1) : v0[1];
        return true;
    }
    const unsigned int ip = (unsigned int)(poly - tile->polys);
    if (ip >= (unsigned int)tile->header->detailMeshCount)
        return false;
    const dtPolyDetail& pd = tile->detailMeshes[ip];
    float bestDistance = std::numeric_limits<float>::infinity();
    bool found = false;
    for (int j = 0; j < pd.triCount; ++j)
    {
        const unsigned short* t = &tile->detailTris[(pd.triBase + j) * 4];
        const float* v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = t[k] < poly->vertCount ? &tile->verts[poly->verts[t[k]] * 3]
                                          : &tile->detailVerts[(pd.vertBase + (t[k] - poly->vertCount)) * 3];
        float h;
        if (!dtClosestHeightPointTriangle(p, v[0], v[1], v[2], h))
            continue;
        const float distance = std::fabs(sample.y - h);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            *height = h;
            found = true;
        }
    }
    return found;
}

bool HeightMeshQuery::GetTerrainHeight(const Vector3f& sample, float* height) const
{
    *height = sample.y;
    ITerrainManager* terrains = GetITerrainManager();
    if (m_Heightmaps == nullptr || terrains == nullptr || m_HeightmapCount <= 0)
        return false;
    float best = -std::numeric_limits<float>::infinity();
    bool found = false;
    for (int i = 0; i < m_HeightmapCount; ++i)
    {
        const HeightmapData& entry = m_Heightmaps[i];
        const Object* terrainData = entry.terrainData;
        if (terrainData == nullptr)
            continue;
        float h = 0.0F;
        if (!terrains->GetInterpolatedHeight(terrainData, entry.position, sample, h))
            continue;
        if (h < sample.y && h > best)
        {
            best = h;
            found = true;
        }
    }
    if (found)
        *height = best;
    return found;
}
