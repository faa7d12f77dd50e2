#include "Runtime/NavigationKit/NavMeshQuery.h"

#include "Runtime/NavigationKit/NavGeometry.h"
#include "Runtime/NavigationKit/NavMeshQueryLocal.h"

// ---- Nearest polygon ----------------------------------------------------------------------------------

// One nearest-polygon search: the tile under the centre first, then the tiles the shrunk box still reaches.
class dtNearestPolyQuery
{
public:
    dtNearestPolyQuery(const float* center, const float* extents, const dtQueryFilter* filter, const dtNavMeshQuery* query)
        : m_nearestDistanceSqr(kMaxFloat), m_nearestRef(0), m_filter(filter), m_query(query)
    {
        for (int a = 0; a < 3; ++a)
        {
            m_center[a] = center[a];
            m_nearestPoint[a] = center[a];
            m_bmin[a] = center[a] - extents[a];
            m_bmax[a] = center[a] + extents[a];
        }
    }

    void Find()
    {
        const dtNavMesh* nav = m_query->getAttachedNavMesh();
        int cx, cy;
        nav->calcTileLoc(m_center, &cx, &cy);
        ProcessTilesAt(cx, cy);
        int minx, miny, maxx, maxy;
        nav->calcTileLoc(m_bmin, &minx, &miny);
        nav->calcTileLoc(m_bmax, &maxx, &maxy);
        if ((minx == maxx && miny == maxy) || miny > maxy)
            return;
        for (int y = miny; y <= maxy; ++y)
            for (int x = minx; x <= maxx; ++x)
            {
                if (x == cx && y == cy)
                    continue;
                ProcessTilesAt(x, y);
            }
    }

    void ProcessTilesAt(int x, int y)
    {
        static const int kMaxLayers = 32;
        const dtMeshTile* tiles[kMaxLayers];
        const int n = m_query->getAttachedNavMesh()->getTilesAt(x, y, tiles, kMaxLayers);
        for (int i = 0; i < n; ++i)
            ProcessTile(tiles[i]);
    }

    void ProcessTile(const dtMeshTile* tile)
    {
        const dtPolyRef base = m_query->getAttachedNavMesh()->getPolyRefBase(tile);
        const dtTileHeader* header = tile->header;
        if (tile->bvTree && header->bvNodeCount > 0)
        {
            const float factor = header->bvQuantFactor;
            unsigned short qmin[3], qmax[3];
            for (int a = 0; a < 3; ++a)
            {
                const float lo = QClamp(m_bmin[a], header->bmin[a], header->bmax[a]) - header->bmin[a];
                const float hi = QClamp(m_bmax[a], header->bmin[a], header->bmax[a]) - header->bmin[a];
                // Quantised coordinates are 16 bits wide; a factor beyond them saturates instead of
                // overflowing the conversion.
                qmin[a] = (unsigned short)((unsigned int)QClamp(lo * factor, 0.0f, 65535.0f) & 0xfffe);
                qmax[a] = (unsigned short)((unsigned int)QClamp(hi * factor + 1, 0.0f, 65535.0f) | 1);
            }
            const dtBVNode* node = tile->bvTree;
            const dtBVNode* end = tile->bvTree + header->bvNodeCount;
            while (node < end)
            {
                const bool overlap = qmin[0] <= node->bmax[0] && qmax[0] >= node->bmin[0] && qmin[1] <= node->bmax[1] &&
                                     qmax[1] >= node->bmin[1] && qmin[2] <= node->bmax[2] && qmax[2] >= node->bmin[2];
                const bool leaf = node->i >= 0;
                if (leaf && overlap)
                {
                    const dtPoly* poly = &tile->polys[node->i];
                    if (m_filter->passFilter(poly))
                        ProcessPolygon(tile, poly, base | (dtPolyRef)node->i);
                }
                if (overlap || leaf)
                    node++;
                else
                    node += -node->i;
            }
        }
        else
        {
            for (int i = 0; i < header->polyCount; ++i)
            {
                const dtPoly* poly = &tile->polys[i];
                if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || (poly->flags & m_filter->getIncludeFlags()) == 0)
                    continue;
                ProcessPolygon(tile, poly, base | (dtPolyRef)i);
            }
        }
        UpdateExtents();
    }

    void ProcessPolygon(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref)
    {
        float closest[3];
        m_query->closestPointOnPolyInTile(tile, poly, ref, m_center, closest);
        const float d = QDistSqr3(m_center, closest);
        if (d < m_nearestDistanceSqr)
        {
            QCopy3(m_nearestPoint, closest);
            m_nearestDistanceSqr = d;
            m_nearestRef = ref;
        }
    }

    void UpdateExtents()
    {
        if (m_nearestRef == 0)
            return;
        const float r = std::sqrt(m_nearestDistanceSqr);
        for (int a = 0; a < 3; ++a)
        {
            if (m_center[a] - r > m_bmin[a])
                m_bmin[a] = m_center[a] - r;
            if (m_center[a] + r < m_bmax[a])
                m_bmax[a] = m_center[a] + r;
        }
    }

    dtPolyRef GetNearestRef() const { return m_nearestRef; }
    const float* GetNearestPoint() const { return m_nearestPoint; }

private:
    float m_center[3];
    float m_nearestPoint[3];
    float m_bmin[3];
    float m_bmax[3];
    float m_nearestDistanceSqr;
    dtPolyRef m_nearestRef;
    const dtQueryFilter* m_filter;
    const dtNavMeshQuery* m_query;
};

dtStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter, dtPolyRef* nearestRef,
                                         float* nearestPt) const
{
    dtNearestPolyQuery query(center, extents, filter, this);
    query.Find();
    *nearestRef = query.GetNearestRef();
    if (nearestPt)
        QCopy3(nearestPt, query.GetNearestPoint());
    return DT_SUCCESS;
}

// ---- Closest points and heights -----------------------------------------------------------------------

dtStatus dtNavMeshQuery::closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    closestPointOnAnyPolyInTile(tile, poly, ref, pos, closest);
    return DT_SUCCESS;
}

void dtNavMeshQuery::closestPointOnAnyPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos,
                                                 float* closest) const
{
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        QCopy3(closest, QDistSqr3(pos, v0) < QDistSqr3(pos, v1) ? v0 : v1);
        return;
    }
    closestPointOnPolyInTile(tile, poly, ref, pos, closest);
}

void dtNavMeshQuery::closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos,
                                              float* closest) const
{
    const int nv = poly->vertCount;
    const float* v[DT_VERTS_PER_POLYGON];
    for (int i = 0; i < nv; ++i)
        v[i] = &tile->verts[poly->verts[i] * 3];
    const QEdgeScan scan = QScanPolyEdges(v, nv, pos);
    if (scan.inside)
        QCopy3(closest, pos);
    else
    {
        QLerp3(closest, v[scan.nearest], v[scan.nearest + 1 < nv ? scan.nearest + 1 : 0], scan.t);
        // On a flat polygon's boundary every lookup below gives back the height the edge already has.
        if (m_heightQuery == nullptr && tile->flatPolys != nullptr && tile->flatPolys[poly - tile->polys])
            return;
    }
    float h = closest[1];
    if (polyHeightInTile(tile, poly, ref, closest, &h) == DT_SUCCESS)
        closest[1] = h;
    else if (tile->header->flags & DT_TILE_HEIGHT_MESH)
    {
        for (int k = 2; k < nv; ++k)
        {
            if (dtClosestHeightPointTriangle(closest, v[0], v[k - 1], v[k], h))
            {
                closest[1] = h;
                break;
            }
        }
    }
}

dtStatus dtNavMeshQuery::closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    float verts[DT_VERTS_PER_POLYGON * 3];
    float edged[DT_VERTS_PER_POLYGON];
    float edget[DT_VERTS_PER_POLYGON];
    const int nv = QGatherVerts(tile, poly, verts);
    if (dtDistancePtPolyEdgesSqr(pos, verts, nv, edged, edget))
    {
        QCopy3(closest, pos);
        return DT_SUCCESS;
    }
    float dmin = edged[0];
    int imin = 0;
    for (int i = 1; i < nv; ++i)
    {
        if (edged[i] < dmin)
        {
            dmin = edged[i];
            imin = i;
        }
    }
    QLerp3(closest, &verts[imin * 3], &verts[((imin + 1) % nv) * 3], edget[imin]);
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::getPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    return polyHeightInTile(tile, poly, ref, pos, height);
}

dtStatus dtNavMeshQuery::polyHeightInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos, float* height) const
{
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        const float d0 = QDist3(pos, v0);
        const float d1 = QDist3(pos, v1);
        const float sum = d0 + d1;
        *height = sum > 0.0f ? v0[1] + (v1[1] - v0[1]) * d0 / sum : v0[1];
        return DT_SUCCESS;
    }
    if (m_heightQuery)
        return m_heightQuery->getHeight(ref, pos, height);
    return detailHeightInTile(tile, poly, pos, height);
}

dtStatus dtNavMeshQuery::getDetailMeshPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    return detailHeightInTile(tile, poly, pos, height);
}

dtStatus dtNavMeshQuery::detailHeightInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height)
{
    const unsigned int ip = (unsigned int)(poly - tile->polys);
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || ip >= (unsigned int)tile->header->detailMeshCount)
        return DT_FAILURE | DT_INVALID_PARAM;
    const bool heightMesh = (tile->header->flags & DT_TILE_HEIGHT_MESH) != 0;
    const dtPolyDetail* pd = &tile->detailMeshes[ip];
    const int polyVerts = poly->vertCount;
    const float* detailVerts = &tile->detailVerts[pd->vertBase * 3];
    const unsigned short* t = &tile->detailTris[pd->triBase * 4];
    float best = -kMaxFloat;
    bool found = false;
    for (int j = 0; j < pd->triCount; ++j, t += 4)
    {
        const float* v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = t[k] < polyVerts ? &tile->verts[poly->verts[t[k]] * 3] : &detailVerts[(t[k] - polyVerts) * 3];
        float h;
        if (dtClosestHeightPointTriangle(pos, v[0], v[1], v[2], h))
        {
            if (!heightMesh)
            {
                *height = h;
                return DT_SUCCESS;
            }
            if (!found || h > best)
                best = h;
            found = true;
        }
    }
    if (!found)
        return DT_FAILURE | DT_INVALID_PARAM;
    *height = best;
    return DT_SUCCESS;
}
