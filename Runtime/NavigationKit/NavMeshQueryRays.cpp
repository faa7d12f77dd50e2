#include "Runtime/NavigationKit/NavMeshQuery.h"

#include "Runtime/NavigationKit/NavGeometry.h"
#include "Runtime/NavigationKit/NavMeshQueryLocal.h"

dtStatus dtNavMeshQuery::raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* t,
                                 float* hitPos, float* hitNormal, dtPolyRef* path, int* pathCount, int maxPath) const
{
    *t = 0;
    if (pathCount)
        *pathCount = 0;
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    hitNormal[0] = hitNormal[1] = hitNormal[2] = 0;
    dtStatus status = DT_SUCCESS;
    int n = 0;
    float verts[DT_VERTS_PER_POLYGON * 3];
    dtPolyRef curRef = startRef;
    while (curRef)
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        m_nav->getTileAndPolyByRefUnsafe(curRef, &tile, &poly);
        const int nv = QGatherVerts(tile, poly, verts);
        float tmin, tmax;
        int segMin, segMax;
        if (!dtIntersectSegmentPoly2D(startPos, endPos, verts, nv, tmin, tmax, segMin, segMax) && segMax != -1)
            break;
        if (tmax > *t)
            *t = tmax;
        if (n < maxPath)
            path[n++] = curRef;
        else
            status |= DT_BUFFER_TOO_SMALL;
        if (segMax == -1)
        {
            *t = kMaxFloat;
            break;
        }

        dtPolyRef nextRef = 0;
        for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
        {
            const dtLink* link = &tile->links[i];
            if ((int)link->edge != segMax)
                continue;
            const dtMeshTile* nextTile;
            const dtPoly* nextPoly;
            m_nav->getTileAndPolyByRefUnsafe(link->ref, &nextTile, &nextPoly);
            if (nextPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                continue;
            if ((nextPoly->flags & filter->getIncludeFlags()) == 0)
                continue;
            if (link->side == 0xff || (link->bmin == 0 && link->bmax == 255))
            {
                nextRef = link->ref;
                break;
            }
            const int v0 = poly->verts[link->edge];
            const int v1 = poly->verts[(link->edge + 1) % poly->vertCount];
            const float* left = &tile->verts[v0 * 3];
            const float* right = &tile->verts[v1 * 3];
            const float s = 1.0f / 255.0f;
            int axis = -1;
            if (link->side == 0 || link->side == 4)
                axis = 2;
            else if (link->side == 2 || link->side == 6)
                axis = 0;
            if (axis < 0)
                continue;
            float lmin = left[axis] + (right[axis] - left[axis]) * (link->bmin * s);
            float lmax = left[axis] + (right[axis] - left[axis]) * (link->bmax * s);
            if (lmin > lmax)
            {
                const float tmp = lmin;
                lmin = lmax;
                lmax = tmp;
            }
            const float x = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (x >= lmin && x <= lmax)
            {
                nextRef = link->ref;
                break;
            }
        }
        if (!nextRef)
        {
            const int a = segMax;
            const int b = segMax + 1 < nv ? segMax + 1 : 0;
            const float* va = &verts[a * 3];
            const float* vb = &verts[b * 3];
            hitNormal[0] = vb[2] - va[2];
            hitNormal[1] = 0;
            hitNormal[2] = -(vb[0] - va[0]);
            QNormalize3(hitNormal);
            hitPos[0] = startPos[0] + (endPos[0] - startPos[0]) * *t;
            hitPos[2] = startPos[2] + (endPos[2] - startPos[2]) * *t;
            const float ex = vb[0] - va[0], ez = vb[2] - va[2];
            const float len = ex * ex + ez * ez;
            const float param = len > 0 ? ((hitPos[0] - va[0]) * ex + (hitPos[2] - va[2]) * ez) / len : 0.0f;
            hitPos[1] = va[1] + (vb[1] - va[1]) * param;
            break;
        }
        curRef = nextRef;
    }
    if (pathCount)
        *pathCount = n;
    return status;
}

dtStatus dtNavMeshQuery::simpleRaycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                                       float* t, float* hitNormal, unsigned int* blockingFlags, float* pathCost) const
{
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    *t = 0;
    *pathCost = 0;
    *blockingFlags = 0;
    const float dx = endPos[0] - startPos[0];
    const float dz = endPos[2] - startPos[2];
    const float lenSqr = dx * dx + dz * dz;
    const float length = std::sqrt(lenSqr);
    float verts[DT_VERTS_PER_POLYGON * 3];
    dtPolyRef curRef = startRef;
    while (curRef)
    {
        const dtMeshTile* tile;
        const dtPoly* poly;
        m_nav->getTileAndPolyByRefUnsafe(curRef, &tile, &poly);
        if (!filter->passFilter(poly))
        {
            *blockingFlags = poly->flags;
            break;
        }
        const float remaining = (1.0f - *t) * length;
        float walked = remaining;
        float tmin = 1.0f;
        dtPolyRef nextRef = 0;
        bool found = false;
        const int nv = poly->vertCount;
        for (int k = 0; k < nv; ++k)
        {
            const float* v = &tile->verts[poly->verts[k] * 3];
            verts[k * 3 + 0] = v[0] - startPos[0];
            verts[k * 3 + 1] = v[1] - startPos[1];
            verts[k * 3 + 2] = v[2] - startPos[2];
        }
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            const float sj = vj[2] * dx - vj[0] * dz;
            const float si = vi[2] * dx - vi[0] * dz;
            if (!((sj > 0.0001f && si <= 0.0f) || (sj >= 0.0f && si < -0.0001f)))
                continue;
            const float doti = vi[0] * dx + vi[2] * dz;
            const float dotj = vj[0] * dx + vj[2] * dz;
            const float tt = (doti * sj - dotj * si) / (sj - si) / lenSqr;
            if (tt < tmin || (tt == tmin && !found))
            {
                nextRef = 0;
                for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
                {
                    if (tile->links[l].edge == j)
                    {
                        nextRef = tile->links[l].ref;
                        break;
                    }
                }
                found = nextRef != 0;
                hitNormal[0] = vi[2] - vj[2];
                hitNormal[1] = 0;
                hitNormal[2] = vj[0] - vi[0];
                walked = (tt - *t) * length;
                tmin = tt;
            }
        }
        *pathCost += walked * filter->getAreaCost(poly->getArea() & 0x1f);
        if (tmin > 0.9999f)
        {
            *t = 1.0f;
            hitNormal[0] = hitNormal[1] = hitNormal[2] = 0;
            return DT_SUCCESS;
        }
        *t = tmin > 0.0f ? tmin : 0.0f;
        curRef = nextRef;
    }
    QNormalize3(hitNormal);
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                                          float* resultPos, dtPolyRef* visited, int* visitedCount, int maxVisitedSize) const
{
    *visitedCount = 0;
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    if (!passFilter(startRef, filter))
        return DT_FAILURE;
    dtStatus status = DT_SUCCESS;

    dtNode* stack[kMaxQueueNodes];
    int nstack = 0;
    m_tinyNodePool->clear();
    dtNode* startNode = m_tinyNodePool->getNode(startRef);
    startNode->pidx = 0;
    startNode->cost = 0;
    startNode->total = 0;
    startNode->id = startRef;
    startNode->flags = DT_NODE_CLOSED;
    stack[nstack++] = startNode;

    float bestPos[3];
    float bestDist = kMaxFloat;
    dtNode* bestNode = nullptr;
    QCopy3(bestPos, startPos);

    float searchPos[3];
    QLerp3(searchPos, startPos, endPos, 0.5f);
    const float searchRad = QDist3(startPos, endPos) * 0.5f + 0.001f;
    const float searchRadSqr = searchRad * searchRad;

    float verts[DT_VERTS_PER_POLYGON * 3];
    while (nstack)
    {
        dtNode* curNode = stack[0];
        for (int i = 0; i < nstack - 1; ++i)
            stack[i] = stack[i + 1];
        nstack--;

        const dtMeshTile* curTile;
        const dtPoly* curPoly;
        m_nav->getTileAndPolyByRefUnsafe(curNode->id, &curTile, &curPoly);
        const int nverts = QGatherVerts(curTile, curPoly, verts);
        if (dtPointInPolygon(endPos, verts, nverts))
        {
            bestNode = curNode;
            QCopy3(bestPos, endPos);
            break;
        }
        for (int i = 0, j = nverts - 1; i < nverts; j = i++)
        {
            static const int kMaxNeis = 8;
            dtPolyRef neis[kMaxNeis];
            int nneis = 0;
            if (curPoly->neis[j] & DT_EXT_LINK)
            {
                for (unsigned int k = curPoly->firstLink; k != DT_NULL_LINK; k = curTile->links[k].next)
                {
                    const dtLink* link = &curTile->links[k];
                    if (link->edge != j || link->ref == 0)
                        continue;
                    const dtMeshTile* neiTile;
                    const dtPoly* neiPoly;
                    m_nav->getTileAndPolyByRefUnsafe(link->ref, &neiTile, &neiPoly);
                    if (filter->passFilter(neiPoly) && nneis < kMaxNeis)
                        neis[nneis++] = link->ref;
                }
            }
            else if (curPoly->neis[j])
            {
                const unsigned int idx = (unsigned int)(curPoly->neis[j] - 1);
                const dtPolyRef ref = m_nav->getPolyRefBase(curTile) | idx;
                if (filter->passFilter(&curTile->polys[idx]))
                    neis[nneis++] = ref;
            }

            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float tseg;
            const float distSqr = dtDistancePtSegSqr2D(endPos, vj, vi, tseg);
            if (distSqr < bestDist)
            {
                QLerp3(bestPos, vj, vi, tseg);
                bestDist = distSqr;
                bestNode = curNode;
            }
            for (int k = 0; k < nneis; ++k)
            {
                dtNode* neighbourNode = m_tinyNodePool->getNode(neis[k]);
                if (neighbourNode == nullptr || (neighbourNode->flags & DT_NODE_CLOSED))
                    continue;
                float tt;
                if (dtDistancePtSegSqr2D(searchPos, vj, vi, tt) > searchRadSqr)
                    continue;
                if (nstack < kMaxQueueNodes)
                {
                    neighbourNode->pidx = m_tinyNodePool->getNodeIdx(curNode);
                    neighbourNode->flags |= DT_NODE_CLOSED;
                    stack[nstack++] = neighbourNode;
                }
            }
        }
    }

    int n = 0;
    if (bestNode && maxVisitedSize > 0)
        n = QCopyChain(m_tinyNodePool, bestNode, visited, maxVisitedSize, status);
    else if (bestNode)
        status |= DT_BUFFER_TOO_SMALL;
    QCopy3(resultPos, bestPos);
    *visitedCount = n;
    return status;
}

dtStatus dtNavMeshQuery::findEdge(dtPolyRef startRef, const float* centerPos, const dtQueryFilter* filter, unsigned int* blockingFlags,
                                  float* hitNormal, float* hitPos)
{
    if (!m_nav->isValidPolyRef(startRef))
        return DT_FAILURE;
    m_nodePool->clear();
    m_openList->clear();
    PolyQueue queue = {m_nodePool, m_openList};
    queue.UpdateCost(startRef, 0.0f, nullptr, -1);

    dtNode* endNode = nullptr;
    unsigned int flags = 0;
    while (!m_openList->empty())
    {
        dtNode* node = m_openList->pop();
        node->flags &= ~DT_NODE_OPEN;
        node->flags |= DT_NODE_CLOSED;
        if (node->id == 0)
        {
            endNode = node;
            flags = 0;
            break;
        }
        const dtMeshTile* tile;
        const dtPoly* poly;
        m_nav->getTileAndPolyByRefUnsafe(node->id, &tile, &poly);
        if (!filter->passFilter(poly))
        {
            endNode = node;
            flags = poly->flags;
            break;
        }
        const int nv = poly->vertCount;
        for (int j = 0; j < nv; ++j)
        {
            dtPolyRef neighbour = 0;
            for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
            {
                if (tile->links[k].edge == j)
                    neighbour = tile->links[k].ref;
            }
            const dtNode* existing = m_nodePool->findNode(neighbour);
            if (existing && (existing->flags & DT_NODE_CLOSED))
                continue;
            const float* va = &tile->verts[poly->verts[j] * 3];
            const float* vb = &tile->verts[poly->verts[(j + 1) % nv] * 3];
            float pt[3];
            QLerp3(pt, va, vb, QEdgeParam2D(centerPos, va, vb));
            queue.UpdateCost(neighbour, QDist3(centerPos, pt), node, j);
        }
    }
    if (endNode == nullptr)
        return DT_SUCCESS;

    const dtNode* parent = m_nodePool->getNodeAtIdx(endNode->pidx);
    float left[3], right[3];
    if (parent == nullptr || !getPortalPoints(parent->id, (int)endNode->pos[0], left, right))
        return DT_FAILURE;
    QLerp3(hitPos, left, right, QEdgeParam2D(centerPos, left, right));
    hitNormal[0] = right[2] - left[2];
    hitNormal[1] = 0;
    hitNormal[2] = left[0] - right[0];
    QNormalize3(hitNormal);
    *blockingFlags = flags;
    return DT_SUCCESS;
}
