#include "Runtime/NavigationKit/Crowd/PathQueue.h"

#include <cstring>

#include "Runtime/NavigationKit/NavAlloc.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"

dtPathQueue::dtPathQueue() : m_nextHandle(1), m_maxPathSize(0), m_queueHead(0), m_navquery(nullptr)
{
    for (PathQuery& q : m_queue)
    {
        q.ref = DT_PATHQ_INVALID;
        q.path = nullptr;
        q.npath = 0;
        q.status = 0;
        q.keepAlive = 0;
        q.meshStamp = 0;
        q.startRef = q.endRef = 0;
    }
}

dtPathQueue::~dtPathQueue() { purge(); }

void dtPathQueue::purge()
{
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = nullptr;
    for (PathQuery& q : m_queue)
    {
        dtFree(q.path);
        q.path = nullptr;
    }
}

bool dtPathQueue::init(int maxPathSize, int maxSearchNodeCount, const dtNavMesh* nav)
{
    purge();
    m_navquery = dtAllocNavMeshQuery(nav, maxSearchNodeCount);
    if (m_navquery == nullptr || maxPathSize <= 0)
        return false;
    m_maxPathSize = maxPathSize;
    for (PathQuery& q : m_queue)
    {
        q.ref = DT_PATHQ_INVALID;
        q.status = 0;
        q.path = (dtPolyRef*)dtAlloc((int)sizeof(dtPolyRef) * m_maxPathSize, DT_ALLOC_PERM);
        if (q.path == nullptr)
            return false;
    }
    m_queueHead = 0;
    return true;
}

void dtPathQueue::update(int maxIters)
{
    if (m_navquery == nullptr)
        return;
    int iterCount = maxIters;
    for (int i = 0; i < MAX_QUEUE; ++i)
    {
        PathQuery& q = m_queue[m_queueHead % MAX_QUEUE];
        if (q.ref == DT_PATHQ_INVALID)
        {
            m_queueHead++;
            continue;
        }
        if (dtStatusSucceed(q.status) || dtStatusFailed(q.status))
        {
            q.keepAlive++;
            if (q.keepAlive >= 3)
            {
                q.ref = DT_PATHQ_INVALID;
                q.status = 0;
            }
            m_queueHead++;
            continue;
        }
        if (q.status == 0)
        {
            q.status = m_navquery->initSlicedFindPath(q.startRef, q.endRef, q.startPos, q.endPos, &q.filter);
            q.meshStamp = m_navquery->getAttachedNavMesh()->getChangeStamp();
        }
        if (dtStatusInProgress(q.status))
        {
            int iters = 0;
            q.status = m_navquery->updateSlicedFindPath(iterCount, &iters);
            iterCount -= iters;
        }
        if (dtStatusSucceed(q.status))
            q.status = m_navquery->finalizeSlicedFindPath(q.path, &q.npath, m_maxPathSize);
        if (iterCount <= 0)
            break;
        m_queueHead++;
    }
}

dtPathQueueRef dtPathQueue::request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                                    const dtQueryFilter* filter)
{
    int slot = -1;
    for (int i = 0; i < MAX_QUEUE; ++i)
    {
        if (m_queue[i].ref == DT_PATHQ_INVALID)
        {
            slot = i;
            break;
        }
    }
    if (slot == -1 || m_queue[slot].path == nullptr)
        return DT_PATHQ_INVALID;
    const dtPathQueueRef ref = m_nextHandle++;
    if (m_nextHandle == DT_PATHQ_INVALID)
        m_nextHandle++;
    PathQuery& q = m_queue[slot];
    q.ref = ref;
    std::memcpy(q.startPos, startPos, sizeof(q.startPos));
    std::memcpy(q.endPos, endPos, sizeof(q.endPos));
    q.startRef = startRef;
    q.endRef = endRef;
    q.status = 0;
    q.npath = 0;
    q.filter = *filter;
    q.keepAlive = 0;
    return ref;
}

dtStatus dtPathQueue::getRequestStatus(dtPathQueueRef ref) const
{
    for (const PathQuery& q : m_queue)
        if (q.ref == ref && ref != DT_PATHQ_INVALID)
            return q.status;
    return DT_FAILURE;
}

dtStatus dtPathQueue::getPathResult(dtPathQueueRef ref, dtPolyRef* path, int* pathSize, unsigned int* meshStamp, int maxPath)
{
    for (PathQuery& q : m_queue)
    {
        if (q.ref != ref || ref == DT_PATHQ_INVALID)
            continue;
        q.ref = DT_PATHQ_INVALID;
        q.status = 0;
        const int n = q.npath < maxPath ? q.npath : maxPath;
        if (n > 0)
            std::memcpy(path, q.path, sizeof(dtPolyRef) * n);
        *pathSize = n > 0 ? n : 0;
        *meshStamp = q.meshStamp;
        return DT_SUCCESS;
    }
    return DT_FAILURE;
}

void dtPathQueue::setStaleInProgress(dtPathQueueRef ref)
{
    for (PathQuery& q : m_queue)
        if (q.ref == ref && ref != DT_PATHQ_INVALID && dtStatusInProgress(q.status))
            q.meshStamp = 0;
}
