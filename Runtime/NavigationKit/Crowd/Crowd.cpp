#include "Runtime/NavigationKit/Crowd/Crowd.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/NavigationKit/Crowd/ProximityGrid.h"
#include "Runtime/NavigationKit/NavAlloc.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"

namespace
{
template<class T>
T* CrowdAlloc(int n)
{
    if (n <= 0)
        return nullptr;
    return (T*)dtAlloc((int)sizeof(T) * n, DT_ALLOC_PERM);
}

float CrowdDist3(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void DestroyAgents(dtCrowdAgent* agents, int n)
{
    if (agents == nullptr)
        return;
    for (int i = 0; i < n; ++i)
        agents[i].~dtCrowdAgent();
    dtFree(agents);
}
} // namespace

dtCrowd::dtCrowd()
    : m_maxAgents(0), m_pathQueueIterations(0), m_agents(nullptr), m_activeAgents(nullptr), m_agentAnims(nullptr), m_agentFilters(nullptr),
      m_obstacleQuery(nullptr), m_grid(nullptr), m_pathResult(nullptr), m_obstacleCapacity(0), m_obstacleCount(0), m_obstacleInUse(nullptr),
      m_obstacles(nullptr), m_moveRequests(nullptr), m_moveRequestCount(0), m_navquery(nullptr)
{
    m_ext[0] = m_ext[1] = m_ext[2] = 0;
    std::memset(m_obstacleQueryParams, 0, sizeof(m_obstacleQueryParams));
}

dtCrowd::~dtCrowd() { purge(); }

void dtCrowd::purge()
{
    DestroyAgents(m_agents, m_maxAgents);
    m_agents = nullptr;
    dtFree(m_activeAgents);
    m_activeAgents = nullptr;
    dtFree(m_agentAnims);
    m_agentAnims = nullptr;
    dtFree(m_agentFilters);
    m_agentFilters = nullptr;
    dtFree(m_pathResult);
    m_pathResult = nullptr;
    dtFree(m_moveRequests);
    m_moveRequests = nullptr;
    m_moveRequestCount = 0;
    dtFreeProximityGrid(m_grid);
    m_grid = nullptr;
    dtFreeObstacleAvoidanceQuery(m_obstacleQuery);
    m_obstacleQuery = nullptr;
    dtFreeNavMeshQuery(m_navquery);
    m_navquery = nullptr;
    dtFree(m_obstacleInUse);
    m_obstacleInUse = nullptr;
    dtFree(m_obstacles);
    m_obstacles = nullptr;
    m_maxAgents = 0;
    m_obstacleCapacity = 0;
    m_obstacleCount = 0;
}

bool dtCrowd::init(int maxAgents, float maxAgentRadius, const dtNavMesh* nav, int pathQueueIterations)
{
    purge();
    m_pathQueueIterations = pathQueueIterations;
    m_ext[0] = maxAgentRadius * 2.0f;
    m_ext[1] = maxAgentRadius * 1.5f;
    m_ext[2] = maxAgentRadius * 2.0f;

    m_obstacleQuery = dtAllocObstacleAvoidanceQuery();
    if (m_obstacleQuery == nullptr || !m_obstacleQuery->init(8, 8))
        return false;
    for (dtObstacleAvoidanceParams& p : m_obstacleQueryParams)
    {
        p.velBias = 0.7f;
        p.weightDesVel = 0.2f;
        p.weightCurVel = 0.1f;
        p.weightSide = 0.8f;
        p.weightToi = 1.0f;
        p.weightTarget = 0.0f;
        p.horizTime = 2.0f;
        p.gridSize = 0;
        p.adaptiveDivs = 7;
        p.adaptiveRings = 3;
        p.adaptiveDepth = 3;
    }
    m_pathResult = CrowdAlloc<dtPolyRef>(DT_CROWD_MAX_PATH);
    if (m_pathResult == nullptr)
        return false;
    if (!m_pathq.init(DT_CROWD_MAX_PATH, 4096, nav))
        return false;

    m_obstacleCapacity = 4;
    m_obstacleInUse = CrowdAlloc<unsigned char>(m_obstacleCapacity);
    m_obstacles = CrowdAlloc<dtCrowdObstacle>(m_obstacleCapacity);
    if (m_obstacleInUse == nullptr || m_obstacles == nullptr)
    {
        dtFree(m_obstacleInUse);
        dtFree(m_obstacles);
        m_obstacleInUse = nullptr;
        m_obstacles = nullptr;
        m_obstacleCapacity = 0;
    }
    else
        std::memset(m_obstacleInUse, 0, m_obstacleCapacity);

    m_navquery = dtAllocNavMeshQuery(nav, 512);
    if (m_navquery == nullptr)
        return false;
    m_moveRequestCount = 0;
    return ReserveAgents(maxAgents);
}

void dtCrowd::rebuildGrid()
{
    dtProximityGrid* grid = dtAllocProximityGrid();
    if (grid == nullptr || !grid->init(4 * (m_obstacleCapacity + m_maxAgents)))
    {
        dtFreeProximityGrid(grid);
        return;
    }
    dtFreeProximityGrid(m_grid);
    m_grid = grid;
}

bool dtCrowd::ReserveAgents(int n)
{
    if (n <= m_maxAgents)
        return false;
    dtCrowdAgent* agents = CrowdAlloc<dtCrowdAgent>(n);
    dtCrowdMoveRequest* requests = CrowdAlloc<dtCrowdMoveRequest>(n);
    dtQueryFilter* filters = CrowdAlloc<dtQueryFilter>(n);
    dtCrowdLinkTraversal* anims = CrowdAlloc<dtCrowdLinkTraversal>(n);
    dtCrowdAgent** active = CrowdAlloc<dtCrowdAgent*>(n);
    if (!agents || !requests || !filters || !anims || !active)
    {
        dtFree(agents);
        dtFree(requests);
        dtFree(filters);
        dtFree(anims);
        dtFree(active);
        return false;
    }
    const int old = m_maxAgents;
    // The agents move slot for slot: a corridor's buffer changes owner with its bytes.
    if (old > 0)
    {
        std::memcpy((void*)agents, (const void*)m_agents, sizeof(dtCrowdAgent) * old);
        std::memcpy((void*)requests, (const void*)m_moveRequests, sizeof(dtCrowdMoveRequest) * old);
        std::memcpy((void*)filters, (const void*)m_agentFilters, sizeof(dtQueryFilter) * old);
        std::memcpy((void*)anims, (const void*)m_agentAnims, sizeof(dtCrowdLinkTraversal) * old);
    }
    dtFree(m_agents);
    dtFree(m_moveRequests);
    dtFree(m_agentFilters);
    dtFree(m_agentAnims);
    dtFree(m_activeAgents);
    m_agents = agents;
    m_moveRequests = requests;
    m_agentFilters = filters;
    m_agentAnims = anims;
    m_activeAgents = active;
    for (int i = old; i < n; ++i)
    {
        new (&m_agents[i]) dtCrowdAgent();
        new (&m_agentFilters[i]) dtQueryFilter();
        std::memset((void*)&m_moveRequests[i], 0, sizeof(dtCrowdMoveRequest));
        std::memset((void*)&m_agentAnims[i], 0, sizeof(dtCrowdLinkTraversal));
        m_agents[i].active = 0;
        m_agentAnims[i].polyRef = 0;
    }
    m_maxAgents = n;
    rebuildGrid();
    return true;
}

int dtCrowd::addAgent(const float* pos, const dtCrowdAgentParams* params)
{
    int idx = -1;
    for (int i = 0; i < m_maxAgents; ++i)
    {
        if (!m_agents[i].active)
        {
            idx = i;
            break;
        }
    }
    if (idx == -1)
    {
        const int old = m_maxAgents;
        if (!ReserveAgents(2 * old))
            return -1;
        idx = old;
    }
    if (m_navquery == nullptr || m_navquery->getAttachedNavMesh() == nullptr)
        return -1;
    const dtQueryFilter filter = dtQueryFilter::createFilterForIncludeFlags(params->walkableMask);
    float nearest[3];
    dtPolyRef ref = 0;
    m_navquery->findNearestPoly(pos, m_ext, &filter, &ref, nearest);
    if (ref == 0)
        return -1;

    dtCrowdAgent* ag = &m_agents[idx];
    if (!ag->corridor.init(m_navquery->getAttachedNavMesh(), DT_CROWD_MAX_PATH))
        return -1;
    ag->corridor.reset(ref, nearest);
    ag->boundary.reset();
    updateAgentParameters(idx, params);

    ag->nneis = 0;
    ag->ncorners = 0;
    std::memset(ag->disp, 0, sizeof(ag->disp));
    std::memset(ag->dvel, 0, sizeof(ag->dvel));
    std::memset(ag->vel, 0, sizeof(ag->vel));
    std::memset(ag->nvel, 0, sizeof(ag->nvel));
    std::memset(ag->avel, 0, sizeof(ag->avel));
    std::memcpy(ag->npos, nearest, sizeof(ag->npos));
    ag->topologyOptTime = 0;
    ag->desiredSpeed = 0;
    ag->state = DT_CROWDAGENT_STATE_IDLE;
    ag->active = 1;
    ag->stopped = 0;
    ag->braking = 0;
    ag->requestPending = 0;
    return idx;
}

void dtCrowd::removeAgent(int idx)
{
    if (!validAgent(idx))
        return;
    completeOffMeshLink(idx);
    m_agents[idx].active = 0;
    m_agents[idx].corridor.freePath();
}

void dtCrowd::markPathStale(int idx)
{
    if (!validAgent(idx))
        return;
    dtCrowdAgent* ag = &m_agents[idx];
    if (ag->ncorners > 0 || ag->corridor.getPathCount() > 1 || ag->corridor.IsPathPartial())
        ag->corridor.SetPathStale(true);
    if (!ag->requestPending)
        return;
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        if (m_moveRequests[i].idx == idx)
        {
            m_pathq.setStaleInProgress(m_moveRequests[i].pathqRef);
            break;
        }
    }
}

void dtCrowd::updateAgentParameters(int idx, const dtCrowdAgentParams* params)
{
    if (!validAgent(idx))
        return;
    m_agents[idx].params = *params;
    if (params->walkableMask != m_agentFilters[idx].getIncludeFlags())
    {
        m_agentFilters[idx].setIncludeFlags(params->walkableMask);
        markPathStale(idx);
    }
}

void dtCrowd::initializeAgentFilter(int idx, const float* costs, int count)
{
    if (!validAgent(idx) || count <= 0)
        return;
    const int n = count < DT_MAX_AREAS ? count : DT_MAX_AREAS;
    for (int i = 0; i < n; ++i)
        m_agentFilters[idx].setAreaCost(i, costs[i]);
}

void dtCrowd::updateAgentFilterCost(int idx, int layer, float cost)
{
    if (!validAgent(idx) || layer < 0 || layer >= DT_MAX_AREAS)
        return;
    if (m_agentFilters[idx].getAreaCost(layer) != cost)
    {
        m_agentFilters[idx].setAreaCost(layer, cost);
        markPathStale(idx);
    }
}

const dtObstacleAvoidanceParams* dtCrowd::getObstacleAvoidanceParams(int idx) const
{
    if ((unsigned int)idx >= (unsigned int)DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS)
        return nullptr;
    return &m_obstacleQueryParams[idx];
}

void dtCrowd::setObstacleAvoidanceParams(int idx, const dtObstacleAvoidanceParams* params)
{
    if ((unsigned int)idx >= (unsigned int)DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS)
        return;
    m_obstacleQueryParams[idx] = *params;
}

dtCrowdAgent* dtCrowd::getAgent(int idx) { return validAgent(idx) ? &m_agents[idx] : nullptr; }
const dtCrowdAgent* dtCrowd::getAgent(int idx) const { return validAgent(idx) ? &m_agents[idx] : nullptr; }
const dtCrowdLinkTraversal* dtCrowd::getAgentAnimation(int idx) const { return validAgent(idx) ? &m_agentAnims[idx] : nullptr; }

const dtQueryFilter* dtCrowd::getFilterForAgent(const dtCrowdAgent* agent) const
{
    if (agent == nullptr || agent < m_agents || agent >= m_agents + m_maxAgents)
        return nullptr;
    return &m_agentFilters[agent - m_agents];
}

void dtCrowd::updateAgentPosition(int idx, const float* pos)
{
    if (validAgent(idx))
        std::memcpy(m_agents[idx].npos, pos, sizeof(float) * 3);
}

void dtCrowd::updateAgentVelocity(int idx, const float* vel)
{
    if (validAgent(idx))
        std::memcpy(m_agents[idx].vel, vel, sizeof(float) * 3);
}

void dtCrowd::stopAgent(int idx)
{
    if (validAgent(idx))
        m_agents[idx].stopped = 1;
}

void dtCrowd::resumeAgent(int idx)
{
    if (validAgent(idx))
        m_agents[idx].stopped = 0;
}

void dtCrowd::moveAgent(int idx, const float* pos)
{
    if (!validAgent(idx))
        return;
    dtCrowdAgent* ag = &m_agents[idx];
    ag->corridor.movePosition(pos, m_navquery, &m_agentFilters[idx]);
    std::memcpy(ag->npos, ag->corridor.getPos(), sizeof(ag->npos));
}

namespace
{
// The polygon a link polygon lands on at `endPos`, one of its two end points: the target of its link at
// that end; 0 when it has none.
dtPolyRef LandingPolygon(const dtNavMesh* nav, dtPolyRef link, const float* endPos)
{
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(nav->getTileAndPolyByRef(link, &tile, &poly)) || poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return 0;
    for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
    {
        const dtLink& l = tile->links[i];
        if (l.edge > 1 || l.ref == 0)
            continue;
        const float* v = &tile->verts[poly->verts[l.edge] * 3];
        if (v[0] == endPos[0] && v[1] == endPos[1] && v[2] == endPos[2])
            return l.ref;
    }
    return 0;
}
} // namespace

void dtCrowd::completeOffMeshLink(int idx)
{
    if (!validAgent(idx))
        return;
    dtCrowdLinkTraversal& anim = m_agentAnims[idx];
    if (anim.polyRef == 0)
        return;
    // The crowd's mesh is the one its link state lives on.
    const dtNavMesh* nav = m_navquery->getAttachedNavMesh();
    const_cast<dtNavMesh*>(nav)->occupyOffMeshLink(anim.polyRef, false);
    // Left on the link polygon, the corridor could never walk on: the surface walk does not leave it.
    m_agents[idx].corridor.leaveOffMeshConnection(anim.polyRef, LandingPolygon(nav, anim.polyRef, anim.endPos), anim.endPos);
    anim.polyRef = 0;
    m_agents[idx].state = DT_CROWDAGENT_STATE_WALKING;
}

void dtCrowd::getSteerTarget(float* target, const dtCrowdAgent* agent) const
{
    if (agent->ncorners > 0)
        std::memcpy(target, agent->cornerVerts, sizeof(float) * 3);
    else
        std::memcpy(target, agent->corridor.getTarget(), sizeof(float) * 3);
}

float dtCrowd::CalculateRemainingPath(int idx)
{
    const float infinity = std::numeric_limits<float>::infinity();
    if (!validAgent(idx))
        return infinity;
    dtCrowdAgent* ag = &m_agents[idx];
    if (ag->state == DT_CROWDAGENT_STATE_OFFMESH)
        return infinity;
    float verts[DT_CROWDAGENT_MAX_CORNERS * 3];
    unsigned char flags[DT_CROWDAGENT_MAX_CORNERS];
    dtPolyRef polys[DT_CROWDAGENT_MAX_CORNERS];
    const int n = ag->corridor.findCorners(verts, flags, polys, DT_CROWDAGENT_MAX_CORNERS, m_navquery, &m_agentFilters[idx]);
    if (n == 0)
        return ag->corridor.getPathCount() == 1 ? CrowdDist3(ag->npos, ag->corridor.getTarget()) : infinity;
    if ((flags[n - 1] & DT_STRAIGHTPATH_END) == 0)
        return infinity;
    float total = CrowdDist3(ag->npos, verts);
    for (int i = 1; i < n; ++i)
        total += CrowdDist3(&verts[(i - 1) * 3], &verts[i * 3]);
    return total;
}

int dtCrowd::AddObstacle()
{
    if (m_obstacleCapacity == 0)
        return -1;
    int slot = -1;
    if (m_obstacleCount < m_obstacleCapacity)
    {
        for (int i = 0; i < m_obstacleCapacity; ++i)
        {
            if (!m_obstacleInUse[i])
            {
                slot = i;
                break;
            }
        }
    }
    else
    {
        const int capacity = m_obstacleCapacity * 2;
        unsigned char* inUse = CrowdAlloc<unsigned char>(capacity);
        dtCrowdObstacle* obstacles = CrowdAlloc<dtCrowdObstacle>(capacity);
        if (inUse == nullptr || obstacles == nullptr)
        {
            dtFree(inUse);
            dtFree(obstacles);
            return -1;
        }
        std::memset(inUse, 0, capacity);
        std::memcpy(inUse, m_obstacleInUse, m_obstacleCapacity);
        std::memcpy(obstacles, m_obstacles, sizeof(dtCrowdObstacle) * m_obstacleCapacity);
        dtFree(m_obstacleInUse);
        dtFree(m_obstacles);
        m_obstacleInUse = inUse;
        m_obstacles = obstacles;
        slot = m_obstacleCapacity;
        m_obstacleCapacity = capacity;
        rebuildGrid();
    }
    if (slot < 0)
        return -1;
    std::memset(&m_obstacles[slot], 0, sizeof(dtCrowdObstacle));
    m_obstacleInUse[slot] = 1;
    m_obstacleCount++;
    return slot;
}

void dtCrowd::RemoveObstacle(int handle)
{
    if (!validObstacle(handle))
        return;
    m_obstacleInUse[handle] = 0;
    m_obstacleCount--;
}

void dtCrowd::SetObstaclePosition(int handle, const float* pos)
{
    if (validObstacle(handle))
        std::memcpy(m_obstacles[handle].npos, pos, sizeof(float) * 3);
}

void dtCrowd::SetObstacleVelocity(int handle, const float* vel)
{
    if (validObstacle(handle))
        std::memcpy(m_obstacles[handle].vel, vel, sizeof(float) * 3);
}

void dtCrowd::SetObstacleDimensions(int handle, const float* dimensions)
{
    if (!validObstacle(handle))
        return;
    m_obstacles[handle].radius = dimensions[0];
    m_obstacles[handle].height = dimensions[1];
}

const dtCrowdObstacle* dtCrowd::getObstacle(int handle) const { return validObstacle(handle) ? &m_obstacles[handle] : nullptr; }
