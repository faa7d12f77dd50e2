#include "Runtime/NavigationKit/Crowd/PathCorridor.h"

#include <cmath>
#include <cstring>

#include "Runtime/NavigationKit/NavAlloc.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"

int dtMergeCorridorStartMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int furthestPath = -1, furthestVisited = -1;
    for (int i = npath - 1; i >= 0; --i)
    {
        bool found = false;
        for (int j = nvisited - 1; j >= 0; --j)
        {
            if (path[i] == visited[j])
            {
                furthestPath = i;
                furthestVisited = j;
                found = true;
            }
        }
        if (found)
            break;
    }
    if (furthestPath == -1 || furthestVisited == -1)
        return npath;

    const int req = nvisited - furthestVisited;
    const int orig = furthestPath + 1 < npath ? furthestPath + 1 : npath;
    int size = npath - orig > 0 ? npath - orig : 0;
    if (req + size > maxPath)
        size = maxPath - req;
    if (size > 0)
        std::memmove(path + req, path + orig, size * sizeof(dtPolyRef));
    for (int i = 0; i < req; ++i)
        path[i] = visited[(nvisited - 1) - i];
    return req + (size > 0 ? size : 0);
}

int dtMergeCorridorEndMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int furthestPath = -1, furthestVisited = -1;
    for (int i = 0; i < npath; ++i)
    {
        bool found = false;
        for (int j = nvisited - 1; j >= 0; --j)
        {
            if (path[i] == visited[j])
            {
                furthestPath = i;
                furthestVisited = j;
                found = true;
            }
        }
        if (found)
            break;
    }
    if (furthestPath == -1 || furthestVisited == -1)
        return npath;

    const int ppos = furthestPath + 1;
    const int vpos = furthestVisited + 1;
    int count = nvisited - vpos < maxPath - ppos ? nvisited - vpos : maxPath - ppos;
    if (count < 0)
        count = 0;
    if (count)
        std::memcpy(path + ppos, visited + vpos, sizeof(dtPolyRef) * count);
    return ppos + count;
}

int dtMergeCorridorStartShortcut(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited)
{
    int furthestPath = -1, furthestVisited = -1;
    for (int i = npath - 1; i >= 0; --i)
    {
        bool found = false;
        for (int j = nvisited - 1; j >= 0; --j)
        {
            if (path[i] == visited[j])
            {
                furthestPath = i;
                furthestVisited = j;
                found = true;
            }
        }
        if (found)
            break;
    }
    if (furthestPath == -1 || furthestVisited <= 0)
        return npath;

    const int req = furthestVisited;
    const int orig = furthestPath;
    int size = npath - orig > 0 ? npath - orig : 0;
    if (req + size > maxPath)
        size = maxPath - req;
    if (size > 0)
        std::memmove(path + req, path + orig, size * sizeof(dtPolyRef));
    for (int i = 0; i < req; ++i)
        path[i] = visited[i];
    return req + (size > 0 ? size : 0);
}

dtPathCorridor::dtPathCorridor() : m_nav(nullptr), m_path(nullptr), m_npath(0), m_maxPath(0), m_stateFlags(0), m_meshStamp(0)
{
    m_pos[0] = m_pos[1] = m_pos[2] = 0;
    m_target[0] = m_target[1] = m_target[2] = 0;
}

dtPathCorridor::~dtPathCorridor() { freePath(); }

void dtPathCorridor::freePath()
{
    dtFree(m_path);
    m_path = nullptr;
    m_npath = 0;
    m_maxPath = 0;
}

bool dtPathCorridor::init(const dtNavMesh* nav, int maxPath)
{
    freePath();
    m_nav = nav;
    if (maxPath <= 0)
        return false;
    m_path = (dtPolyRef*)dtAlloc((int)sizeof(dtPolyRef) * maxPath, DT_ALLOC_PERM);
    if (m_path == nullptr)
        return false;
    m_npath = 0;
    m_maxPath = maxPath;
    m_stateFlags = DT_CORRIDOR_VALID;
    m_meshStamp = nav ? nav->getChangeStamp() : 0;
    return true;
}

void dtPathCorridor::reset(dtPolyRef ref, const float* pos)
{
    std::memcpy(m_pos, pos, sizeof(m_pos));
    std::memcpy(m_target, pos, sizeof(m_target));
    if (m_path && m_maxPath > 0)
    {
        m_path[0] = ref;
        m_npath = 1;
    }
    m_stateFlags = DT_CORRIDOR_VALID;
    m_meshStamp = m_nav ? m_nav->getChangeStamp() : 0;
}

void dtPathCorridor::setCorridor(const float* target, const dtPolyRef* polys, int npath, bool partial)
{
    std::memcpy(m_target, target, sizeof(m_target));
    if (npath > m_maxPath)
        npath = m_maxPath;
    if (npath < 0)
        npath = 0;
    if (npath > 0)
        std::memcpy(m_path, polys, sizeof(dtPolyRef) * npath);
    m_npath = npath;
    m_stateFlags = (unsigned char)((npath > 0 ? DT_CORRIDOR_VALID : 0) | (partial ? DT_CORRIDOR_PARTIAL : 0));
}

void dtPathCorridor::setToEnd()
{
    std::memcpy(m_pos, m_target, sizeof(m_pos));
    if (m_npath > 0)
    {
        m_path[0] = m_path[m_npath - 1];
        m_npath = 1;
    }
}

void dtPathCorridor::SetPathValid(bool valid)
{
    if (valid)
        m_stateFlags |= DT_CORRIDOR_VALID;
    else
        m_stateFlags &= (unsigned char)~DT_CORRIDOR_VALID;
}

void dtPathCorridor::SetPathStale(bool stale) { m_meshStamp = stale ? 0 : (m_nav ? m_nav->getChangeStamp() : 0); }

bool dtPathCorridor::IsPathStale() const { return m_meshStamp == 0 || m_nav == nullptr || m_meshStamp != m_nav->getChangeStamp(); }

int dtPathCorridor::findCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys, int maxCorners,
                                dtNavMeshQuery* navquery, const dtQueryFilter*) const
{
    static const float kMinTargetDist = 0.01f;
    int ncorners = 0;
    navquery->findStraightPath(m_pos, m_target, m_path, m_npath, cornerVerts, cornerFlags, cornerPolys, &ncorners, maxCorners);
    // Corners the agent already stands on are dropped, unless they start an off-mesh link.
    while (ncorners)
    {
        const float dx = cornerVerts[0] - m_pos[0], dz = cornerVerts[2] - m_pos[2];
        if ((cornerFlags[0] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) || dx * dx + dz * dz > kMinTargetDist * kMinTargetDist)
            break;
        ncorners--;
        if (ncorners)
        {
            std::memmove(cornerFlags, cornerFlags + 1, sizeof(unsigned char) * ncorners);
            std::memmove(cornerPolys, cornerPolys + 1, sizeof(dtPolyRef) * ncorners);
            std::memmove(cornerVerts, cornerVerts + 3, sizeof(float) * 3 * ncorners);
        }
    }
    for (int i = 0; i < ncorners; ++i)
    {
        if (cornerFlags[i] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)
        {
            ncorners = i + 1;
            break;
        }
    }
    return ncorners;
}

void dtPathCorridor::movePosition(const float* npos, dtNavMeshQuery* navquery, const dtQueryFilter* filter)
{
    if (m_npath == 0 || (npos[0] == m_pos[0] && npos[2] == m_pos[2]))
        return;
    static const int MAX_VISITED = 16;
    float result[3];
    dtPolyRef visited[MAX_VISITED];
    int nvisited = 0;
    const dtStatus status = navquery->moveAlongSurface(m_path[0], m_pos, npos, filter, result, visited, &nvisited, MAX_VISITED);
    if (dtStatusFailed(status))
    {
        SetPathValid(false);
        return;
    }
    m_npath = dtMergeCorridorStartMoved(m_path, m_npath, m_maxPath, visited, nvisited);
    float h = m_pos[1];
    navquery->getPolyHeight(m_path[0], result, &h);
    m_pos[0] = result[0];
    m_pos[1] = h;
    m_pos[2] = result[2];
}

void dtPathCorridor::moveTargetPosition(const float* npos, dtNavMeshQuery* navquery, const dtQueryFilter* filter)
{
    if (m_npath == 0)
        return;
    static const int MAX_VISITED = 16;
    float result[3];
    dtPolyRef visited[MAX_VISITED];
    int nvisited = 0;
    const dtStatus status =
        navquery->moveAlongSurface(m_path[m_npath - 1], m_target, npos, filter, result, visited, &nvisited, MAX_VISITED);
    if (dtStatusFailed(status))
    {
        SetPathValid(false);
        return;
    }
    m_npath = dtMergeCorridorEndMoved(m_path, m_npath, m_maxPath, visited, nvisited);
    std::memcpy(m_target, result, sizeof(m_target));
}

bool dtPathCorridor::moveOverOffmeshConnection(dtPolyRef offMeshConRef, float* startPos, float* endPos, dtNavMeshQuery* navquery)
{
    dtPolyRef prevRef = 0;
    int index = -1;
    for (int i = 0; i < m_npath; ++i)
    {
        if (m_path[i] == offMeshConRef)
        {
            index = i;
            break;
        }
        prevRef = m_path[i];
    }
    if (index < 0)
        return false;
    if (index > 0)
        std::memmove(m_path, m_path + index, sizeof(dtPolyRef) * (m_npath - index));
    m_npath -= index;
    const dtNavMesh* nav = navquery->getAttachedNavMesh();
    if (dtStatusFailed(nav->getOffMeshConnectionPolyEndPoints(prevRef, offMeshConRef, startPos, endPos)))
        return false;
    std::memcpy(m_pos, endPos, sizeof(m_pos));
    return true;
}

void dtPathCorridor::leaveOffMeshConnection(dtPolyRef offMeshConRef, dtPolyRef landingRef, const float* endPos)
{
    if (m_npath == 0 || m_path[0] != offMeshConRef || landingRef == 0)
        return;
    std::memcpy(m_pos, endPos, sizeof(m_pos));
    if (m_npath >= 2 && m_path[1] == landingRef)
    {
        std::memmove(m_path, m_path + 1, sizeof(dtPolyRef) * (m_npath - 1));
        m_npath -= 1;
        return;
    }
    m_path[0] = landingRef;
    m_npath = 1;
    SetPathValid(false);
}

void dtPathCorridor::optimizePathVisibility(const float* next, float pathOptimizationRange, dtNavMeshQuery* navquery,
                                            const dtQueryFilter* filter)
{
    if (m_npath == 0)
        return;
    const float dx = next[0] - m_pos[0], dz = next[2] - m_pos[2];
    const float dist = std::sqrt(dx * dx + dz * dz);
    if (dist < 0.01f)
        return;
    const float scale = pathOptimizationRange / (dist + 0.01f < pathOptimizationRange ? dist + 0.01f : pathOptimizationRange);
    float goal[3];
    for (int a = 0; a < 3; ++a)
        goal[a] = m_pos[a] + (next[a] - m_pos[a]) * scale;

    static const int MAX_RES = 32;
    dtPolyRef res[MAX_RES];
    float t, norm[3], hit[3];
    int nres = 0;
    navquery->raycast(m_path[0], m_pos, goal, filter, &t, hit, norm, res, &nres, MAX_RES);
    if (nres > 1 && t > 0.99f)
        m_npath = dtMergeCorridorStartShortcut(m_path, m_npath, m_maxPath, res, nres);
}

bool dtPathCorridor::optimizePathTopology(dtNavMeshQuery* navquery, const dtQueryFilter* filter)
{
    if (m_npath < 3)
        return false;
    static const int MAX_ITER = 8;
    static const int MAX_RES = 8;
    dtPolyRef res[MAX_RES];
    int nres = 0;
    dtStatus status = navquery->initSlicedFindPath(m_path[0], m_path[m_npath - 1], m_pos, m_target, filter);
    if (dtStatusFailed(status))
        return false;
    status = navquery->updateSlicedFindPath(MAX_ITER, nullptr);
    if (!dtStatusSucceed(status))
        return false;
    status = navquery->finalizeSlicedFindPathPartial(m_path, m_npath, res, &nres, MAX_RES);
    if (dtStatusSucceed(status) && nres > 0)
    {
        m_npath = dtMergeCorridorStartShortcut(m_path, m_npath, m_maxPath, res, nres);
        return true;
    }
    return false;
}
