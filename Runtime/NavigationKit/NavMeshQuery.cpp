#include "Runtime/NavigationKit/NavMeshQuery.h"

#include <cmath>
#include <cstring>
#include <new>

#include <emmintrin.h>

#include "Runtime/NavigationKit/NavAlloc.h"
#include "Runtime/NavigationKit/NavGeometry.h"
#include "Runtime/NavigationKit/NavMesh.h"

namespace
{
const float kHScale = 0.999f;
const float kMaxFloat = 3.402823466e+38f;
const int kTinyPoolNodes = 64;
const int kTinyPoolBuckets = 32;
const int kMaxQueueNodes = 48;
const int kMaxIntervals = 16;

inline void QCopy3(float* d, const float* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}
inline void QLerp3(float* d, const float* a, const float* b, float t)
{
    d[0] = a[0] + (b[0] - a[0]) * t;
    d[1] = a[1] + (b[1] - a[1]) * t;
    d[2] = a[2] + (b[2] - a[2]) * t;
}
inline float QDistSqr3(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}
inline float QDist3(const float* a, const float* b) { return std::sqrt(QDistSqr3(a, b)); }
inline bool QVequal(const float* a, const float* b)
{
    static const float kThrSqr = (1.0f / 16384.0f) * (1.0f / 16384.0f);
    return QDistSqr3(a, b) < kThrSqr;
}
inline float QTriArea2D(const float* a, const float* b, const float* c)
{
    const float abx = b[0] - a[0], abz = b[2] - a[2];
    const float acx = c[0] - a[0], acz = c[2] - a[2];
    return acx * abz - abx * acz;
}
inline void QNormalize3(float* v)
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f)
    {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}
inline float QClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// QClamp for lo <= hi, without branches: minss and maxss give the same answers then, NaN included.
inline float QClampOrdered(float v, float lo, float hi)
{
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(lo), _mm_min_ss(_mm_set_ss(hi), _mm_set_ss(v))));
}

// The corners of a polygon, at most DT_VERTS_PER_POLYGON.
int QGatherVerts(const dtMeshTile* tile, const dtPoly* poly, float* verts)
{
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i)
        QCopy3(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return nv;
}

// The 2D closest point parameter of `pos` on segment a-b, clamped; the length 0 leaves it undivided.
float QEdgeParam2D(const float* pos, const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    float t = (pos[0] - a[0]) * dx + (pos[2] - a[2]) * dz;
    const float len = dx * dx + dz * dz;
    if (len > 0.0f)
        t /= len;
    return QClamp(t, 0.0f, 1.0f);
}

// Where a point lies against a polygon's edges: inside by the crossing rule, and the first edge of
// smallest squared 2D distance with the segment parameter of its nearest point.
struct QEdgeScan
{
    bool inside;
    int nearest;
    float t;
};

// The crossing test and dtDistancePtSegSqr2D of four edges at once, a-b in lanes; each lane does the
// scalar arithmetic in the same order, so every value has the scalar bits. Returns the crossing lanes.
inline int QScanFourEdges(__m128 ax, __m128 az, __m128 bx, __m128 bz, __m128 px, __m128 pz, float* dist, float* param)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 straddles = _mm_xor_ps(_mm_cmpgt_ps(bz, pz), _mm_cmpgt_ps(az, pz));
    const __m128 crossX = _mm_add_ps(_mm_div_ps(_mm_mul_ps(_mm_sub_ps(ax, bx), _mm_sub_ps(pz, bz)), _mm_sub_ps(az, bz)), bx);
    const int crossing = _mm_movemask_ps(_mm_and_ps(straddles, _mm_cmplt_ps(px, crossX)));

    const __m128 pqx = _mm_sub_ps(bx, ax);
    const __m128 pqz = _mm_sub_ps(bz, az);
    const __m128 d = _mm_add_ps(_mm_mul_ps(pqx, pqx), _mm_mul_ps(pqz, pqz));
    __m128 t = _mm_add_ps(_mm_mul_ps(pqx, _mm_sub_ps(px, ax)), _mm_mul_ps(pqz, _mm_sub_ps(pz, az)));
    const __m128 divides = _mm_cmpgt_ps(d, zero);
    t = _mm_or_ps(_mm_and_ps(divides, _mm_div_ps(t, d)), _mm_andnot_ps(divides, t));
    const __m128 above = _mm_cmpgt_ps(t, one);
    t = _mm_andnot_ps(_mm_cmplt_ps(t, zero), _mm_or_ps(_mm_and_ps(above, one), _mm_andnot_ps(above, t)));
    const __m128 ex = _mm_sub_ps(_mm_add_ps(ax, _mm_mul_ps(t, pqx)), px);
    const __m128 ez = _mm_sub_ps(_mm_add_ps(az, _mm_mul_ps(t, pqz)), pz);
    _mm_storeu_ps(dist, _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ez, ez)));
    _mm_storeu_ps(param, t);
    return crossing;
}

// The same answers as dtDistancePtPolyEdgesSqr followed by a scan for the first smallest distance.
inline QEdgeScan QScanPolyEdges(const float* const* v, int nv, const float* pos)
{
    // Edge e runs from lane e of the corners to lane e of the next corners; lanes past the last edge
    // repeat real corners and are ignored. The vectors are made from registers: a vector load of
    // corners just stored one by one would wait for the stores.
    const float* c1 = v[nv > 1 ? 1 : 0];
    const float* c2 = v[nv > 2 ? 2 : 0];
    const float* c3 = v[nv > 3 ? 3 : 0];
    const __m128 ax = _mm_setr_ps(v[0][0], c1[0], c2[0], c3[0]);
    const __m128 az = _mm_setr_ps(v[0][2], c1[2], c2[2], c3[2]);
    const __m128 px = _mm_set1_ps(pos[0]);
    const __m128 pz = _mm_set1_ps(pos[2]);
    float dist[8], param[8];
    int crossing;
    if (nv <= 4)
    {
        // The next corners are the corners turned by one lane (the lanes past the last edge are unused).
        const __m128 bx = _mm_shuffle_ps(ax, ax, _MM_SHUFFLE(0, 3, 2, 1));
        const __m128 bz = _mm_shuffle_ps(az, az, _MM_SHUFFLE(0, 3, 2, 1));
        crossing = QScanFourEdges(ax, az, bx, bz, px, pz, dist, param);
    }
    else
    {
        const float* c5 = v[nv > 5 ? 5 : 0];
        const __m128 bx = _mm_setr_ps(v[1][0], v[2][0], v[3][0], v[4][0]);
        const __m128 bz = _mm_setr_ps(v[1][2], v[2][2], v[3][2], v[4][2]);
        crossing = QScanFourEdges(ax, az, bx, bz, px, pz, dist, param);
        const __m128 ax1 = _mm_setr_ps(v[4][0], c5[0], v[4][0], v[4][0]);
        const __m128 az1 = _mm_setr_ps(v[4][2], c5[2], v[4][2], v[4][2]);
        const __m128 bx1 = _mm_setr_ps(c5[0], v[0][0], c5[0], c5[0]);
        const __m128 bz1 = _mm_setr_ps(c5[2], v[0][2], c5[2], c5[2]);
        crossing |= QScanFourEdges(ax1, az1, bx1, bz1, px, pz, dist + 4, param + 4) << 4;
    }
    crossing &= (1 << nv) - 1;
    // The parity of the crossings decides inside, as flipping once per crossing edge would.
    crossing ^= crossing >> 4;
    QEdgeScan scan;
    scan.inside = ((0x6996 >> (crossing & 0xf)) & 1) != 0;
    // Whole groups of four lanes, the lanes past the last edge masked off, so that the loop's length
    // does not depend on the corner count.
    float dmin = dist[0];
    int imin = 0;
    const int lanes = nv > 4 ? 8 : 4;
    for (int e = 1; e < lanes; ++e)
    {
        const bool nearer = (dist[e] < dmin) & (e < nv);
        dmin = nearer ? dist[e] : dmin;
        imin = nearer ? e : imin;
    }
    scan.nearest = imin;
    scan.t = param[imin];
    return scan;
}
} // namespace

dtStatus dtHeightQuery::getHeight(dtPolyRef ref, const float* pos, float* height) const
{
    if (m_query == nullptr)
        return DT_FAILURE;
    return m_query->getDetailMeshPolyHeight(ref, pos, height);
}

dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* nav, int maxNodes)
{
    void* mem = dtAlloc((int)sizeof(dtNavMeshQuery), DT_ALLOC_PERM);
    if (mem == nullptr)
        return nullptr;
    dtNavMeshQuery* query = new (mem) dtNavMeshQuery;
    if (dtStatusFailed(query->initPools(nav, maxNodes)))
    {
        dtFreeNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    if (query == nullptr)
        return;
    query->~dtNavMeshQuery();
    dtFree(query);
}

namespace
{
template<class T, class... Args>
T* QNewInNav(Args... args)
{
    void* mem = dtAlloc((int)sizeof(T), DT_ALLOC_PERM);
    if (mem == nullptr)
        return nullptr;
    T* object = new (mem) T(args...);
    if (!object->isValid())
    {
        object->~T();
        dtFree(mem);
        return nullptr;
    }
    return object;
}
template<class T>
void QDeleteInNav(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    dtFree(object);
}
} // namespace

dtNavMeshQuery::dtNavMeshQuery() : m_nav(nullptr), m_heightQuery(nullptr), m_tinyNodePool(nullptr), m_nodePool(nullptr), m_openList(nullptr)
{
    std::memset(&m_query, 0, sizeof(m_query));
}

dtNavMeshQuery::~dtNavMeshQuery()
{
    QDeleteInNav(m_tinyNodePool);
    QDeleteInNav(m_nodePool);
    QDeleteInNav(m_openList);
}

dtStatus dtNavMeshQuery::initPools(const dtNavMesh* nav, int maxNodes)
{
    if (maxNodes < 4 || maxNodes > 0xffff)
        return DT_FAILURE | DT_INVALID_PARAM;
    m_nav = nav;
    QDeleteInNav(m_tinyNodePool);
    QDeleteInNav(m_nodePool);
    QDeleteInNav(m_openList);
    m_nodePool = nullptr;
    m_openList = nullptr;
    m_tinyNodePool = QNewInNav<dtNodePool>(kTinyPoolNodes, kTinyPoolBuckets);
    if (m_tinyNodePool == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    m_nodePool = QNewInNav<dtNodePool>(maxNodes, (int)dtNextPow2((unsigned int)(maxNodes / 4)));
    if (m_nodePool == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    m_openList = QNewInNav<dtNodeQueue>(maxNodes);
    if (m_openList == nullptr)
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    return DT_SUCCESS;
}

bool dtNavMeshQuery::passFilter(dtPolyRef ref, const dtQueryFilter* filter) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    return filter->passFilter(poly);
}

unsigned int dtNavMeshQuery::getPolygonFlags(dtPolyRef ref) const
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return 0xffff;
    return poly->flags;
}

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

namespace
{
// Reverses the parent chain ending at `node` and copies it from its first node; buffer-too-small when
// maxPath entries were stored.
int QCopyChain(dtNodePool* pool, dtNode* node, dtPolyRef* path, int maxPath, dtStatus& status)
{
    dtNode* prev = nullptr;
    do
    {
        dtNode* next = pool->getNodeAtIdx(node->pidx);
        node->pidx = pool->getNodeIdx(prev);
        prev = node;
        node = next;
    } while (node);
    int n = 0;
    node = prev;
    do
    {
        path[n++] = node->id;
        if (n >= maxPath)
        {
            status |= DT_BUFFER_TOO_SMALL;
            break;
        }
        node = pool->getNodeAtIdx(node->pidx);
    } while (node);
    return n;
}
} // namespace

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

// ---- Rays and moves -----------------------------------------------------------------------------------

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

// ---- Neighbourhood and walls --------------------------------------------------------------------------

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
