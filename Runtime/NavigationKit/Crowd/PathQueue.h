#pragma once
// dtPathQueue: the crowd's corridor searches spread over updates. Up to 8 requests run one after another
// on the queue's own query object under a shared iteration budget per update; a finished result waits
// for its owner for two more visits and is dropped at the third. Each search remembers the mesh's change
// stamp at its start (0 once marked stale). Handles are never 0. Main thread only; nothing allocates
// after init.

#include "Runtime/NavigationKit/NavNode.h"

class dtNavMesh;
class dtNavMeshQuery;

typedef unsigned int dtPathQueueRef;
static const dtPathQueueRef DT_PATHQ_INVALID = 0;

class dtPathQueue
{
public:
    dtPathQueue();
    ~dtPathQueue();
    dtPathQueue(const dtPathQueue&) = delete;
    dtPathQueue& operator=(const dtPathQueue&) = delete;

    // Makes the query object and the 8 result buffers; false when an allocation fails.
    bool init(int maxPathSize, int maxSearchNodeCount, const dtNavMesh* nav);
    void update(int maxIters);
    // A handle, or DT_PATHQ_INVALID when all 8 slots are busy. The filter is copied.
    dtPathQueueRef request(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos, const dtQueryFilter* filter);
    // The request's status, or failure when no slot has the handle.
    dtStatus getRequestStatus(dtPathQueueRef ref) const;
    // Copies the result, hands out its mesh stamp and frees the slot; failure when no slot has the handle.
    dtStatus getPathResult(dtPathQueueRef ref, dtPolyRef* path, int* pathSize, unsigned int* meshStamp, int maxPath);
    // A running search's result will carry mesh stamp 0.
    void setStaleInProgress(dtPathQueueRef ref);

    const dtNavMeshQuery* getNavQuery() const { return m_navquery; }
    void setNextHandleForTest(dtPathQueueRef next) { m_nextHandle = next; }

private:
    struct PathQuery
    {
        dtPathQueueRef ref;
        float startPos[3], endPos[3];
        dtPolyRef startRef, endRef;
        dtPolyRef* path;
        int npath;
        dtStatus status;
        int keepAlive;
        unsigned int meshStamp;
        dtQueryFilter filter;
    };

    void purge();

    static const int MAX_QUEUE = 8;
    PathQuery m_queue[MAX_QUEUE];
    dtPathQueueRef m_nextHandle;
    int m_maxPathSize;
    int m_queueHead;
    dtNavMeshQuery* m_navquery;
};
