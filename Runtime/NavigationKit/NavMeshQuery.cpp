#include "Runtime/NavigationKit/NavMeshQuery.h"

#include <cstring>
#include <new>

#include "Runtime/NavigationKit/NavAlloc.h"
#include "Runtime/NavigationKit/NavGeometry.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQueryLocal.h"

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
