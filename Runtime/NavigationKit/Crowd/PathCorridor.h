#pragma once
// dtPathCorridor: an agent's path as the polygons from the one it stands on to the one of its target,
// with its position on the first and the target on the last. Moves slide the position or the target
// over the mesh and merge the crossed polygons into the list, so the path stays usable while the agent
// is pushed around; corners come from string pulling over the list. The corridor records whether the
// path is valid and partial, and the mesh change stamp it was computed against (0: stale). The buffer is
// allocated once by init; every operation works in place.

#include "Runtime/NavigationKit/NavNode.h"

class dtNavMesh;
class dtNavMeshQuery;

// State bits of a corridor.
static const unsigned char DT_CORRIDOR_VALID = 1;
static const unsigned char DT_CORRIDOR_PARTIAL = 2;

class dtPathCorridor
{
public:
    dtPathCorridor();
    ~dtPathCorridor();
    dtPathCorridor(const dtPathCorridor&) = delete;
    dtPathCorridor& operator=(const dtPathCorridor&) = delete;

    bool init(const dtNavMesh* nav, int maxPath);
    void freePath();
    void reset(dtPolyRef ref, const float* pos);
    // At most getMaxPath() references are taken.
    void setCorridor(const float* target, const dtPolyRef* polys, int npath, bool partial);
    void setToEnd();
    void SetPos(const float* pos)
    {
        m_pos[0] = pos[0];
        m_pos[1] = pos[1];
        m_pos[2] = pos[2];
    }
    void SetPathValid(bool valid);
    void SetPathStale(bool stale);

    int findCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys, int maxCorners, dtNavMeshQuery* navquery,
                    const dtQueryFilter* filter) const;
    void movePosition(const float* npos, dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    void moveTargetPosition(const float* npos, dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    bool moveOverOffmeshConnection(dtPolyRef offMeshConRef, float* startPos, float* endPos, dtNavMeshQuery* navquery);
    // After a traversal of the link polygon at the corridor's front that ended at `endPos` on the
    // ground polygon `landingRef`: the corridor goes on from that polygon, at the end point. A corridor
    // that does not continue there (a search replaced it while the agent was on the link) becomes that
    // polygon alone, keeping its target, and is marked not valid so that its owner plans again. A
    // corridor not starting with the link is left alone.
    void leaveOffMeshConnection(dtPolyRef offMeshConRef, dtPolyRef landingRef, const float* endPos);
    void optimizePathVisibility(const float* next, float pathOptimizationRange, dtNavMeshQuery* navquery, const dtQueryFilter* filter);
    bool optimizePathTopology(dtNavMeshQuery* navquery, const dtQueryFilter* filter);

    const float* getPos() const { return m_pos; }
    const float* getTarget() const { return m_target; }
    dtPolyRef getFirstPoly() const { return m_npath ? m_path[0] : 0; }
    dtPolyRef getLastPoly() const { return m_npath ? m_path[m_npath - 1] : 0; }
    const dtPolyRef* getPath() const { return m_path; }
    int getPathCount() const { return m_npath; }
    int getMaxPath() const { return m_maxPath; }
    unsigned char getStateFlags() const { return m_stateFlags; }
    bool IsPathValid() const { return (m_stateFlags & DT_CORRIDOR_VALID) != 0; }
    bool IsPathPartial() const { return (m_stateFlags & DT_CORRIDOR_PARTIAL) != 0; }
    unsigned int getMeshStamp() const { return m_meshStamp; }
    void SetMeshStamp(unsigned int stamp) { m_meshStamp = stamp; }
    // Stale when the stamp is 0 or not the mesh's current one.
    bool IsPathStale() const;

private:
    float m_pos[3];
    float m_target[3];
    const dtNavMesh* m_nav;
    dtPolyRef* m_path;
    int m_npath;
    int m_maxPath;
    unsigned char m_stateFlags;
    unsigned int m_meshStamp;
};

// Merges of a walk's visited polygons into a corridor list; each returns the new count.
int dtMergeCorridorStartMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
int dtMergeCorridorEndMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
int dtMergeCorridorStartShortcut(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
