#pragma once
// dtNavMeshQuery: every question asked of one navigation mesh. The corridor search is an A* over the
// polygon graph run in slices under an iteration budget (init, update while in progress, finalize); the
// other operations pull a corridor taut into corners, walk rays and moves over the surface, find the
// nearest polygon, the nearest boundary, the local neighbourhood and the walls of a polygon, and give
// closest points and heights. Heights come from an installed dtHeightQuery or else the detail mesh.
//
// A query object owns its node pools (a small one of 64 nodes for the local searches and a main one for
// the corridor and nearest-edge searches) and its open list; no operation allocates. One sliced search
// at a time; between its init and finalize only the small-pool operations may run. Main thread only.

#include "Runtime/NavigationKit/NavNode.h"

class dtNavMesh;
class dtNavMeshQuery;

// Corner flags of a straight path.
enum dtStraightPathFlags
{
    DT_STRAIGHTPATH_START = 0x01,
    DT_STRAIGHTPATH_END = 0x02,
    DT_STRAIGHTPATH_OFFMESH_CONNECTION = 0x04
};

// A pluggable source of surface heights; the base answers from the detail mesh of its query.
class dtHeightQuery
{
public:
    explicit dtHeightQuery(const dtNavMeshQuery* query) : m_query(query) {}
    virtual ~dtHeightQuery() = default;
    virtual dtStatus getHeight(dtPolyRef ref, const float* pos, float* height) const;

protected:
    const dtNavMeshQuery* m_query;
};

class dtNavMeshQuery
{
public:
    dtNavMeshQuery();
    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    // Stores the mesh and makes the pools; maxNodes from 4 to 65535.
    dtStatus initPools(const dtNavMesh* nav, int maxNodes);
    const dtNavMesh* getAttachedNavMesh() const { return m_nav; }
    void setHeightQuery(const dtHeightQuery* heights) { m_heightQuery = heights; }
    const dtHeightQuery* getHeightQuery() const { return m_heightQuery; }
    const dtNodePool* getNodePool() const { return m_nodePool; }
    const dtNodePool* getTinyNodePool() const { return m_tinyNodePool; }

    bool passFilter(dtPolyRef ref, const dtQueryFilter* filter) const;
    // The polygon's layer flags, or 0xFFFF when the reference does not resolve.
    unsigned int getPolygonFlags(dtPolyRef ref) const;

    // Sliced corridor search. The filter is borrowed until finalize.
    dtStatus initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                                const dtQueryFilter* filter);
    dtStatus updateSlicedFindPath(int maxIter, int* doneIters);
    dtStatus finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath);
    dtStatus finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path, int* pathCount, int maxPath);

    // The shared edge of two adjacent polygons as seen from `from`.
    static dtStatus getPortalPoints(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile, dtPolyRef to, const dtPoly* toPoly,
                                    const dtMeshTile* toTile, float* left, float* right);
    dtStatus getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right) const;
    // The two vertices of edge `edgeIndex` of a polygon; false when it does not resolve or has no such edge.
    bool getPortalPoints(dtPolyRef ref, int edgeIndex, float* left, float* right) const;

    dtStatus findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize, float* straightPath,
                              unsigned char* straightPathFlags, dtPolyRef* straightPathRefs, int* straightPathCount,
                              int maxStraightPath) const;
    dtStatus raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* t,
                     float* hitPos, float* hitNormal, dtPolyRef* path, int* pathCount, int maxPath) const;
    dtStatus simpleRaycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter, float* t,
                           float* hitNormal, unsigned int* blockingFlags, float* pathCost) const;
    dtStatus moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                              float* resultPos, dtPolyRef* visited, int* visitedCount, int maxVisitedSize) const;
    // Uses the main pool: not between the init and finalize of a sliced search.
    dtStatus findEdge(dtPolyRef startRef, const float* centerPos, const dtQueryFilter* filter, unsigned int* blockingFlags,
                      float* hitNormal, float* hitPos);
    // Always success; nearestRef 0 when no admitted polygon lies in the box.
    dtStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter, dtPolyRef* nearestRef,
                             float* nearestPt) const;

    dtStatus closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    dtStatus getDetailMeshPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    dtStatus findLocalNeighbourhood(dtPolyRef startRef, const float* centerPos, float radius, const dtQueryFilter* filter,
                                    dtPolyRef* resultRef, dtPolyRef* resultParent, int* resultCount, int maxResult) const;
    dtStatus getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segmentVerts, dtPolyRef* segmentRefs,
                                 int* segmentCount, int maxSegments) const;

private:
    // The same answers as closestPointOnPoly, getPolyHeight and getDetailMeshPolyHeight for a resolved
    // polygon (any type, for the first).
    void closestPointOnAnyPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus polyHeightInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos, float* height) const;
    // The portal of a link found in the links of `from`.
    static dtStatus portalPointsOfLink(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile, const dtLink* link,
                                       const dtPoly* toPoly, const dtMeshTile* toTile, float* left, float* right);
    static dtStatus detailHeightInTile(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height);

    struct dtQueryData
    {
        dtStatus status;
        dtNode* lastBestNode;
        float lastBestNodeCost;
        dtPolyRef startRef, endRef;
        float startPos[3], endPos[3];
        const dtQueryFilter* filter;
    };

    const dtNavMesh* m_nav;
    const dtHeightQuery* m_heightQuery;
    dtQueryData m_query;
    dtNodePool* m_tinyNodePool;
    dtNodePool* m_nodePool;
    dtNodeQueue* m_openList;
};

// A query object of `maxNodes` search nodes over `nav`, or null when it or a pool cannot be made.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* nav, int maxNodes);
// Null is ignored.
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
