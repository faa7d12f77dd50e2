#include "Runtime/NavigationKit/NavMeshQuery.h"

#include <cstring>

#include "Runtime/NavigationKit/NavGeometry.h"
#include "Runtime/NavigationKit/NavMeshQueryLocal.h"

dtStatus dtNavMeshQuery::findLocalNeighbourhood(dtPolyRef startRef, const float* centerPos, float radius, const dtQueryFilter* filter,
                                                dtPolyRef* resultRef, dtPolyRef* resultParent, int* resultCount, int maxResult) const
{
    *resultCount = 0;
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    dtNode* stack[kMaxQueueNodes];
    int nstack = 0;
    m_tinyNodePool->clear();
    dtNode* startNode = m_tinyNodePool->getNode(startRef);
    startNode->pidx = 0;
    startNode->id = startRef;
    startNode->flags = DT_NODE_CLOSED;
    stack[nstack++] = startNode;

    const float radiusSqr = radius * radius;
    float pa[DT_VERTS_PER_POLYGON * 3];
    float pb[DT_VERTS_PER_POLYGON * 3];
    dtStatus status = DT_SUCCESS;
    int n = 0;
    if (n < maxResult)
    {
        resultRef[n] = startNode->id;
        if (resultParent)
            resultParent[n] = 0;
        ++n;
    }
    else
        status |= DT_BUFFER_TOO_SMALL;

    while (nstack)
    {
        dtNode* curNode = stack[0];
        for (int i = 0; i < nstack - 1; ++i)
            stack[i] = stack[i + 1];
        nstack--;

        const dtPolyRef curRef = curNode->id;
        const dtMeshTile* curTile;
        const dtPoly* curPoly;
        m_nav->getTileAndPolyByRefUnsafe(curRef, &curTile, &curPoly);

        for (unsigned int i = curPoly->firstLink; i != DT_NULL_LINK; i = curTile->links[i].next)
        {
            const dtPolyRef neighbourRef = curTile->links[i].ref;
            if (!neighbourRef)
                continue;
            dtNode* neighbourNode = m_tinyNodePool->getNode(neighbourRef);
            if (!neighbourNode || (neighbourNode->flags & DT_NODE_CLOSED))
                continue;
            const dtMeshTile* neighbourTile;
            const dtPoly* neighbourPoly;
            m_nav->getTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly);
            if (neighbourPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                continue;
            if ((neighbourPoly->flags & filter->getIncludeFlags()) == 0)
                continue;
            float va[3], vb[3];
            if (dtStatusFailed(getPortalPoints(curRef, curPoly, curTile, neighbourRef, neighbourPoly, neighbourTile, va, vb)))
                continue;
            float tseg;
            if (dtDistancePtSegSqr2D(centerPos, va, vb, tseg) > radiusSqr)
                continue;
            neighbourNode->flags |= DT_NODE_CLOSED;
            neighbourNode->pidx = m_tinyNodePool->getNodeIdx(curNode);

            const int npa = QGatherVerts(neighbourTile, neighbourPoly, pa);
            bool overlap = false;
            for (int j = 0; j < n; ++j)
            {
                const dtPolyRef pastRef = resultRef[j];
                bool connected = false;
                for (unsigned int k = curPoly->firstLink; k != DT_NULL_LINK; k = curTile->links[k].next)
                {
                    if (curTile->links[k].ref == pastRef)
                    {
                        connected = true;
                        break;
                    }
                }
                if (connected)
                    continue;
                const dtMeshTile* pastTile;
                const dtPoly* pastPoly;
                m_nav->getTileAndPolyByRefUnsafe(pastRef, &pastTile, &pastPoly);
                const int npb = QGatherVerts(pastTile, pastPoly, pb);
                if (dtOverlapPolyPoly2D(pa, npa, pb, npb))
                {
                    overlap = true;
                    break;
                }
            }
            if (overlap)
                continue;
            if (n < maxResult)
            {
                resultRef[n] = neighbourRef;
                if (resultParent)
                    resultParent[n] = curRef;
                ++n;
            }
            else
                status |= DT_BUFFER_TOO_SMALL;
            if (nstack < kMaxQueueNodes)
                stack[nstack++] = neighbourNode;
        }
    }
    *resultCount = n;
    return status;
}

namespace
{
struct dtSegInterval
{
    dtPolyRef ref;
    short tmin, tmax;
};

void QInsertInterval(dtSegInterval* ints, int& nints, int maxInts, short tmin, short tmax, dtPolyRef ref)
{
    if (nints + 1 > maxInts)
        return;
    int idx = 0;
    while (idx < nints)
    {
        if (tmax <= ints[idx].tmin)
            break;
        idx++;
    }
    if (nints - idx)
        std::memmove(ints + idx + 1, ints + idx, sizeof(dtSegInterval) * (nints - idx));
    ints[idx].ref = ref;
    ints[idx].tmin = tmin;
    ints[idx].tmax = tmax;
    nints++;
}
} // namespace

dtStatus dtNavMeshQuery::getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segmentVerts, dtPolyRef* segmentRefs,
                                             int* segmentCount, int maxSegments) const
{
    *segmentCount = 0;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    int n = 0;
    dtSegInterval ints[kMaxIntervals];
    int nints;
    const bool storePortals = segmentRefs != nullptr;
    dtStatus status = DT_SUCCESS;

    auto output = [&](const float* a, const float* b, float t0, float t1, dtPolyRef segRef) {
        if (n < maxSegments)
        {
            float* seg = &segmentVerts[n * 6];
            QLerp3(seg + 0, a, b, t0);
            QLerp3(seg + 3, a, b, t1);
            if (segmentRefs)
                segmentRefs[n] = segRef;
            n++;
        }
        else
            status |= DT_BUFFER_TOO_SMALL;
    };

    for (int i = 0, j = (int)poly->vertCount - 1; i < (int)poly->vertCount; j = i++)
    {
        const float* vj = &tile->verts[poly->verts[j] * 3];
        const float* vi = &tile->verts[poly->verts[i] * 3];
        nints = 0;
        if (poly->neis[j] & DT_EXT_LINK)
        {
            for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
            {
                const dtLink* link = &tile->links[k];
                if (link->edge != j || link->ref == 0)
                    continue;
                const dtMeshTile* neiTile;
                const dtPoly* neiPoly;
                m_nav->getTileAndPolyByRefUnsafe(link->ref, &neiTile, &neiPoly);
                if (filter->passFilter(neiPoly))
                    QInsertInterval(ints, nints, kMaxIntervals, link->bmin, link->bmax, link->ref);
            }
            QInsertInterval(ints, nints, kMaxIntervals, -1, 0, 0);
            QInsertInterval(ints, nints, kMaxIntervals, 255, 256, 0);
            for (int k = 1; k < nints; ++k)
            {
                if (storePortals && ints[k].ref)
                    output(vj, vi, ints[k].tmin / 255.0f, ints[k].tmax / 255.0f, ints[k].ref);
                const int imin = ints[k - 1].tmax;
                const int imax = ints[k].tmin;
                if (imin != imax)
                    output(vj, vi, imin / 255.0f, imax / 255.0f, 0);
            }
            continue;
        }
        // An internal edge is a portal for callers that take portals (they filter them), else a wall
        // unless the filter admits the neighbour; a solid edge is a wall.
        dtPolyRef neiRef = 0;
        if (poly->neis[j])
        {
            const unsigned int idx = (unsigned int)(poly->neis[j] - 1);
            neiRef = m_nav->getPolyRefBase(tile) | idx;
            if (!storePortals && filter->passFilter(&tile->polys[idx]))
                continue;
        }
        output(vj, vi, 0.0f, 1.0f, storePortals ? neiRef : 0);
    }
    *segmentCount = n;
    return status;
}
