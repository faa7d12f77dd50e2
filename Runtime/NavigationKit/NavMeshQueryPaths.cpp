#include "Runtime/NavigationKit/NavMeshQuery.h"

#include <cstring>

#include "Runtime/NavigationKit/NavGeometry.h"
#include "Runtime/NavigationKit/NavMeshQueryLocal.h"

// ---- Corridor search ----------------------------------------------------------------------------------

dtStatus dtNavMeshQuery::initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                                            const dtQueryFilter* filter)
{
    std::memset(&m_query, 0, sizeof(m_query));
    m_query.status = DT_FAILURE;
    m_query.startRef = startRef;
    m_query.endRef = endRef;
    QCopy3(m_query.startPos, startPos);
    QCopy3(m_query.endPos, endPos);
    m_query.filter = filter;

    if (startRef == 0 || endRef == 0 || !m_nav->isValidPolyRef(startRef) || !m_nav->isValidPolyRef(endRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    if (!passFilter(startRef, filter))
        return DT_FAILURE;
    if (startRef == endRef)
    {
        m_query.status = DT_SUCCESS;
        return DT_SUCCESS;
    }
    m_nodePool->clear();
    m_openList->clear();

    float closest[3];
    closestPointOnPoly(startRef, endPos, closest);
    const float h = QDist3(endPos, closest) * kHScale;

    dtNode* startNode = m_nodePool->getNode(startRef);
    QCopy3(startNode->pos, startPos);
    startNode->pidx = 0;
    startNode->cost = 0;
    startNode->total = h;
    startNode->heuristic = h;
    startNode->id = startRef;
    startNode->flags = DT_NODE_OPEN;
    m_openList->push(startNode);

    m_query.status = DT_IN_PROGRESS;
    m_query.lastBestNode = startNode;
    m_query.lastBestNodeCost = h;
    return m_query.status;
}

dtStatus dtNavMeshQuery::updateSlicedFindPath(int maxIter, int* doneIters)
{
    if (!dtStatusInProgress(m_query.status))
        return m_query.status;
    if (!m_nav->isValidPolyRef(m_query.startRef) || !m_nav->isValidPolyRef(m_query.endRef))
    {
        m_query.status = DT_FAILURE;
        return DT_FAILURE;
    }
    const dtStatus kDetailMask = 0x00ffffff;
    const dtQueryFilter* filter = m_query.filter;
    // Nodes made during this call were admitted during it, and nothing changes an admission while the
    // call runs: links to them skip the filter and the polygon lookup.
    const unsigned int firstCallNode = (unsigned int)m_nodePool->getNodeCount();
    const dtPolyRefDecoder refs = m_nav->getRefDecoder();
    int iter = 0;
    while (iter < maxIter && !m_openList->empty())
    {
        dtNode* bestNode = m_openList->pop();
        bestNode->flags &= ~DT_NODE_OPEN;
        bestNode->flags |= DT_NODE_CLOSED;
        iter++;

        const dtPolyRef bestRef = bestNode->id;
        if (bestRef == m_query.endRef)
        {
            m_query.lastBestNode = bestNode;
            m_query.status = DT_SUCCESS | (m_query.status & kDetailMask);
            if (doneIters)
                *doneIters = iter;
            return m_query.status;
        }
        const dtMeshTile* bestTile = nullptr;
        const dtPoly* bestPoly = nullptr;
        if (dtStatusFailed(refs.getTileAndPolyByRef(bestRef, &bestTile, &bestPoly)))
        {
            m_query.status = DT_FAILURE;
            if (doneIters)
                *doneIters = iter;
            return m_query.status;
        }
        dtPolyRef parentRef = 0;
        if (bestNode->pidx)
        {
            parentRef = m_nodePool->getNodeAtIdx(bestNode->pidx)->id;
            const dtMeshTile* parentTile;
            const dtPoly* parentPoly;
            // A parent made during this call was expanded during it, so its reference resolved then.
            if (bestNode->pidx <= firstCallNode && dtStatusFailed(refs.getTileAndPolyByRef(parentRef, &parentTile, &parentPoly)))
            {
                m_query.status = DT_FAILURE;
                if (doneIters)
                    *doneIters = iter;
                return m_query.status;
            }
        }
        const float bestFactor = filter->getCostFactor(bestTile, bestPoly);
        // The open list's top is usually the next node expanded: its polygon and first link are
        // fetched while this one is expanded.
        if (!m_openList->empty())
        {
            const dtMeshTile* nextTile;
            const dtPoly* nextPoly;
            refs.getTileAndPolyByRefUnsafe(m_openList->top()->id, &nextTile, &nextPoly);
            const unsigned int nextLink = nextPoly->firstLink;
            if (nextLink != DT_NULL_LINK)
                _mm_prefetch((const char*)&nextTile->links[nextLink], _MM_HINT_T0);
        }

        for (unsigned int i = bestPoly->firstLink; i != DT_NULL_LINK; i = bestTile->links[i].next)
        {
            const dtPolyRef neighbourRef = bestTile->links[i].ref;
            if (neighbourRef == 0 || neighbourRef == parentRef)
                continue;
            const dtMeshTile* neighbourTile = nullptr;
            const dtPoly* neighbourPoly = nullptr;
            dtNode* neighbourNode = m_nodePool->findNode(neighbourRef);
            if (neighbourNode == nullptr || m_nodePool->getNodeIdx(neighbourNode) <= firstCallNode)
            {
                refs.getTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly);
                if (!filter->passFilter(neighbourPoly))
                    continue;
                if (neighbourNode == nullptr && (neighbourNode = m_nodePool->addNode(neighbourRef)) == nullptr)
                {
                    m_query.status |= DT_OUT_OF_NODES;
                    continue;
                }
            }
            if (neighbourNode->flags == 0)
            {
                // A node never reached before is reached through the first link of this polygon to it:
                // an earlier link to the same polygon would have made or refused the node already.
                float left[3], right[3];
                if (dtStatusFailed(portalPointsOfLink(bestRef, bestPoly, bestTile, &bestTile->links[i], neighbourPoly, neighbourTile, left, right)))
                    return DT_FAILURE | DT_INVALID_PARAM;
                const float d[3] = {right[0] - left[0], right[1] - left[1], right[2] - left[2]};
                const float len = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                if (len > 0.0001f)
                {
                    const float dot = (bestNode->pos[0] - left[0]) * d[0] + (bestNode->pos[1] - left[1]) * d[1] +
                                      (bestNode->pos[2] - left[2]) * d[2];
                    const float t = QClampOrdered(dot / len, 0.05f, 0.95f);
                    QLerp3(neighbourNode->pos, left, right, t);
                }
                else
                    QCopy3(neighbourNode->pos, left);
                // The heuristic depends only on the polygon and the end position: once per node.
                neighbourNode->heuristic = 0.0f;
                if (neighbourRef != m_query.endRef)
                {
                    float closest[3];
                    closestPointOnAnyPolyInTile(neighbourTile, neighbourPoly, neighbourRef, m_query.endPos, closest);
                    neighbourNode->heuristic = QDist3(m_query.endPos, closest) * kHScale;
                }
            }

            const float stepCost = bestNode->cost + QDist3(bestNode->pos, neighbourNode->pos) * bestFactor;
            float cost, heuristic;
            if (neighbourRef == m_query.endRef)
            {
                if (neighbourPoly == nullptr)
                    refs.getTileAndPolyByRefUnsafe(neighbourRef, &neighbourTile, &neighbourPoly);
                cost = stepCost + QDist3(neighbourNode->pos, m_query.endPos) * filter->getCostFactor(neighbourTile, neighbourPoly);
                heuristic = 0;
            }
            else
            {
                cost = stepCost;
                heuristic = neighbourNode->heuristic;
            }
            if (heuristic < m_query.lastBestNodeCost)
            {
                m_query.lastBestNodeCost = heuristic;
                m_query.lastBestNode = neighbourNode;
            }
            const float total = cost + heuristic;
            // Open or closed, a node is left alone unless this total is lower.
            if (neighbourNode->flags != 0 && total >= neighbourNode->total)
                continue;

            neighbourNode->pidx = m_nodePool->getNodeIdx(bestNode);
            neighbourNode->id = neighbourRef;
            neighbourNode->flags &= ~DT_NODE_CLOSED;
            neighbourNode->cost = cost;
            neighbourNode->total = total;
            if (neighbourNode->flags & DT_NODE_OPEN)
                m_openList->modify(neighbourNode);
            else
            {
                neighbourNode->flags |= DT_NODE_OPEN;
                m_openList->push(neighbourNode);
            }
        }
    }
    if (m_openList->empty())
        m_query.status = DT_SUCCESS | (m_query.status & kDetailMask);
    if (doneIters)
        *doneIters = iter;
    return m_query.status;
}

dtStatus dtNavMeshQuery::finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (dtStatusFailed(m_query.status))
    {
        std::memset(&m_query, 0, sizeof(m_query));
        return DT_FAILURE;
    }
    int n = 0;
    if (maxPath <= 0)
        m_query.status |= DT_BUFFER_TOO_SMALL;
    else if (m_query.startRef == m_query.endRef)
        path[n++] = m_query.startRef;
    else
    {
        if (m_query.lastBestNode->id != m_query.endRef)
            m_query.status |= DT_PARTIAL_RESULT;
        n = QCopyChain(m_nodePool, m_query.lastBestNode, path, maxPath, m_query.status);
    }
    const dtStatus details = m_query.status & 0x00ffffff;
    std::memset(&m_query, 0, sizeof(m_query));
    *pathCount = n;
    return DT_SUCCESS | details;
}

dtStatus dtNavMeshQuery::finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path, int* pathCount,
                                                       int maxPath)
{
    *pathCount = 0;
    if (existingSize == 0)
        return DT_FAILURE;
    if (dtStatusFailed(m_query.status))
    {
        std::memset(&m_query, 0, sizeof(m_query));
        return DT_FAILURE;
    }
    int n = 0;
    if (maxPath <= 0)
        m_query.status |= DT_BUFFER_TOO_SMALL;
    else if (m_query.startRef == m_query.endRef)
        path[n++] = m_query.startRef;
    else
    {
        dtNode* node = nullptr;
        for (int i = existingSize - 1; i >= 0; --i)
        {
            node = m_nodePool->findNode(existing[i]);
            if (node)
                break;
        }
        if (node == nullptr)
            return DT_FAILURE;
        n = QCopyChain(m_nodePool, node, path, maxPath, m_query.status);
    }
    const dtStatus details = m_query.status & 0x00ffffff;
    std::memset(&m_query, 0, sizeof(m_query));
    *pathCount = n;
    return DT_SUCCESS | details;
}

dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile, dtPolyRef to,
                                         const dtPoly* toPoly, const dtMeshTile* toTile, float* left, float* right)
{
    const dtLink* link = nullptr;
    for (unsigned int i = fromPoly->firstLink; i != DT_NULL_LINK; i = fromTile->links[i].next)
    {
        if (fromTile->links[i].ref == to)
        {
            link = &fromTile->links[i];
            break;
        }
    }
    if (link == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    return portalPointsOfLink(from, fromPoly, fromTile, link, toPoly, toTile, left, right);
}

dtStatus dtNavMeshQuery::portalPointsOfLink(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile, const dtLink* link,
                                            const dtPoly* toPoly, const dtMeshTile* toTile, float* left, float* right)
{
    if (fromPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const int v = fromPoly->verts[link->edge];
        QCopy3(left, &fromTile->verts[v * 3]);
        QCopy3(right, &fromTile->verts[v * 3]);
        return DT_SUCCESS;
    }
    if (toPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        for (unsigned int i = toPoly->firstLink; i != DT_NULL_LINK; i = toTile->links[i].next)
        {
            if (toTile->links[i].ref == from)
            {
                const int v = toPoly->verts[toTile->links[i].edge];
                QCopy3(left, &toTile->verts[v * 3]);
                QCopy3(right, &toTile->verts[v * 3]);
                return DT_SUCCESS;
            }
        }
        return DT_FAILURE | DT_INVALID_PARAM;
    }

    const int v0 = fromPoly->verts[link->edge];
    // The next corner without a division: the wrap is a subtraction for every edge of the polygon.
    const int n = fromPoly->vertCount;
    int next = link->edge + 1;
    next -= n & -(int)(next >= n);
    if (next >= n)
        next = (link->edge + 1) % n;
    const int v1 = fromPoly->verts[next];
    QCopy3(left, &fromTile->verts[v0 * 3]);
    QCopy3(right, &fromTile->verts[v1 * 3]);
    if (link->side != 0xff && (link->bmin != 0 || link->bmax != 255))
    {
        const float s = 1.0f / 255.0f;
        const float tmin = link->bmin * s > 0.0f ? link->bmin * s : 0.0f;
        const float tmax = link->bmax * s < 1.0f ? link->bmax * s : 1.0f;
        const float* a = &fromTile->verts[v0 * 3];
        const float* b = &fromTile->verts[v1 * 3];
        QLerp3(left, a, b, tmin);
        QLerp3(right, a, b, tmax);
    }
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right) const
{
    const dtMeshTile *fromTile, *toTile;
    const dtPoly *fromPoly, *toPoly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(from, &fromTile, &fromPoly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(to, &toTile, &toPoly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    return getPortalPoints(from, fromPoly, fromTile, to, toPoly, toTile, left, right);
}

bool dtNavMeshQuery::getPortalPoints(dtPolyRef ref, int edgeIndex, float* left, float* right) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    if (edgeIndex < 0 || edgeIndex >= poly->vertCount)
        return false;
    QCopy3(left, &tile->verts[poly->verts[edgeIndex] * 3]);
    QCopy3(right, &tile->verts[poly->verts[(edgeIndex + 1) % poly->vertCount] * 3]);
    return true;
}

// ---- Straight path ------------------------------------------------------------------------------------

dtStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                                          float* straightPath, unsigned char* straightPathFlags, dtPolyRef* straightPathRefs,
                                          int* straightPathCount, int maxStraightPath) const
{
    *straightPathCount = 0;
    if (pathSize <= 0 || path[0] == 0 || maxStraightPath <= 0)
        return DT_FAILURE | DT_INVALID_PARAM;

    int n = 0;
    auto append = [&](const float* pos, unsigned char flags, dtPolyRef ref) {
        QCopy3(&straightPath[n * 3], pos);
        if (straightPathFlags)
            straightPathFlags[n] = flags;
        if (straightPathRefs)
            straightPathRefs[n] = ref;
        n++;
    };
    append(startPos, DT_STRAIGHTPATH_START, path[0]);

    if (pathSize > 1)
    {
        float portalApex[3], portalLeft[3], portalRight[3];
        QCopy3(portalApex, startPos);
        QCopy3(portalLeft, portalApex);
        QCopy3(portalRight, portalApex);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        unsigned char leftPolyType = 0, rightPolyType = 0;
        dtPolyRef leftPolyRef = path[0], rightPolyRef = path[0];

        for (int i = 0; i < pathSize; ++i)
        {
            float left[3], right[3];
            unsigned char toType = DT_POLYTYPE_GROUND;
            if (i + 1 < pathSize)
            {
                const dtMeshTile *fromTile, *toTile;
                const dtPoly *fromPoly, *toPoly;
                bool broken = dtStatusFailed(m_nav->getTileAndPolyByRef(path[i], &fromTile, &fromPoly)) ||
                              dtStatusFailed(m_nav->getTileAndPolyByRef(path[i + 1], &toTile, &toPoly));
                if (!broken)
                    broken = dtStatusFailed(getPortalPoints(path[i], fromPoly, fromTile, path[i + 1], toPoly, toTile, left, right));
                if (broken)
                {
                    float closest[3];
                    if (dtStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closest)))
                        return DT_FAILURE | DT_INVALID_PARAM;
                    dtStatus status = DT_SUCCESS;
                    if (n < maxStraightPath)
                        append(closest, 0, path[i]);
                    else
                        status |= DT_BUFFER_TOO_SMALL;
                    *straightPathCount = n;
                    return status;
                }
                toType = toPoly->getType();
                if (i == 0)
                {
                    float t;
                    if (dtDistancePtSegSqr2D(portalApex, left, right, t) < 0.001f * 0.001f)
                        continue;
                }
            }
            else
            {
                QCopy3(left, endPos);
                QCopy3(right, endPos);
            }
            const dtPolyRef nextRef = i + 1 < pathSize ? path[i + 1] : 0;

            // Emits the left or right point as the new apex; true when the path is complete.
            bool restart = false;
            bool done = false;
            dtStatus doneStatus = DT_SUCCESS;
            auto emit = [&](const float* point, dtPolyRef ref, unsigned char type, int index) {
                QCopy3(portalApex, point);
                apexIndex = index;
                unsigned char flags = 0;
                if (ref == 0)
                    flags = DT_STRAIGHTPATH_END;
                else if (type == DT_POLYTYPE_OFFMESH_CONNECTION)
                    flags = DT_STRAIGHTPATH_OFFMESH_CONNECTION;
                if (n > 0 && QVequal(&straightPath[(n - 1) * 3], portalApex))
                {
                    if (straightPathFlags)
                        straightPathFlags[n - 1] = flags;
                    if (straightPathRefs)
                        straightPathRefs[n - 1] = ref;
                }
                else
                {
                    append(portalApex, flags, ref);
                    if (flags == DT_STRAIGHTPATH_END || n >= maxStraightPath)
                    {
                        done = true;
                        if (n >= maxStraightPath)
                            doneStatus |= DT_BUFFER_TOO_SMALL;
                        return;
                    }
                }
                QCopy3(portalLeft, portalApex);
                QCopy3(portalRight, portalApex);
                leftIndex = rightIndex = apexIndex;
                restart = true;
            };

            if (QTriArea2D(portalApex, portalRight, right) <= 0.0f)
            {
                if (QVequal(portalApex, portalRight) || QTriArea2D(portalApex, portalLeft, right) > 0.0f)
                {
                    QCopy3(portalRight, right);
                    rightPolyRef = nextRef;
                    rightPolyType = toType;
                    rightIndex = i;
                }
                else
                    emit(portalLeft, leftPolyRef, leftPolyType, leftIndex);
            }
            if (!restart && !done && QTriArea2D(portalApex, portalLeft, left) >= 0.0f)
            {
                if (QVequal(portalApex, portalLeft) || QTriArea2D(portalApex, portalRight, left) < 0.0f)
                {
                    QCopy3(portalLeft, left);
                    leftPolyRef = nextRef;
                    leftPolyType = toType;
                    leftIndex = i;
                }
                else
                    emit(portalRight, rightPolyRef, rightPolyType, rightIndex);
            }
            if (done)
            {
                *straightPathCount = n;
                return doneStatus;
            }
            if (restart)
            {
                i = apexIndex;
                continue;
            }
        }
    }

    if (n > 0 && QVequal(&straightPath[(n - 1) * 3], endPos))
        n--;
    dtStatus status = DT_SUCCESS;
    if (n < maxStraightPath)
        append(endPos, DT_STRAIGHTPATH_END, 0);
    if (n >= maxStraightPath)
        status |= DT_BUFFER_TOO_SMALL;
    *straightPathCount = n;
    return status;
}
