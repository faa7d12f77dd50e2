#pragma once
// dtCrowd: every agent walking on the navigation mesh and every moving avoidance obstacle, in flat slot
// arrays indexed by handle that grow by doubling (handles stay stable). Each agent carries a corridor, a
// wall boundary, steering parameters, a query filter and an off-mesh traversal; path searches share one
// queue, neighbours one proximity grid and velocities one avoidance query with eight parameter sets.
// Handles out of range (and obstacle handles of free slots) are ignored; getters give null. Main thread
// only; nothing is allocated except when storage grows.

#include "Runtime/NavigationKit/Crowd/LocalBoundary.h"
#include "Runtime/NavigationKit/Crowd/ObstacleAvoidance.h"
#include "Runtime/NavigationKit/Crowd/PathCorridor.h"
#include "Runtime/NavigationKit/Crowd/PathQueue.h"

class dtContext;
class dtNavMesh;
class dtNavMeshQuery;
class dtProximityGrid;

static const int DT_CROWDAGENT_MAX_NEIGHBOURS = 8;
static const int DT_CROWDAGENT_MAX_CORNERS = 4;
static const int DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS = 8;
static const int DT_CROWD_MAX_PATH = 256;

enum CrowdAgentState
{
    DT_CROWDAGENT_STATE_IDLE = 0,
    DT_CROWDAGENT_STATE_WALKING = 1,
    DT_CROWDAGENT_STATE_OFFMESH = 2,
    DT_CROWDAGENT_STATE_WAITING_OFFMESH = 3
};

enum UpdateFlags
{
    DT_CROWD_ANTICIPATE_TURNS = 1,
    DT_CROWD_OBSTACLE_AVOIDANCE = 2,
    DT_CROWD_SEPARATION = 4,
    DT_CROWD_OPTIMIZE_VIS = 8,
    DT_CROWD_OPTIMIZE_TOPO = 16,
    DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK = 32,
    DT_CROWD_AUTO_BRAKING = 64
};

struct dtCrowdNearbyItem
{
    int idx;
    float dist;
};

struct dtCrowdAgentParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    int priority;
    unsigned char updateFlags;
    unsigned char obstacleAvoidanceType;
    unsigned int walkableMask;
};

struct dtCrowdAgent
{
    dtPathCorridor corridor;
    dtLocalBoundary boundary;
    dtCrowdAgentParams params;
    dtCrowdNearbyItem neis[DT_CROWDAGENT_MAX_NEIGHBOURS];
    int nneis;
    dtPolyRef cornerPolys[DT_CROWDAGENT_MAX_CORNERS];
    float cornerVerts[DT_CROWDAGENT_MAX_CORNERS * 3];
    unsigned char cornerFlags[DT_CROWDAGENT_MAX_CORNERS];
    int ncorners;
    float npos[3];
    float disp[3];
    float dvel[3];
    float vel[3];
    float nvel[3];
    float avel[3];
    float topologyOptTime;
    float desiredSpeed;
    unsigned char state;
    unsigned char active;
    unsigned char stopped;
    unsigned char braking;
    unsigned char requestPending;
};

struct dtCrowdLinkTraversal
{
    float initPos[3];
    float startPos[3];
    float endPos[3];
    dtPolyRef polyRef;
    float t;
    float tmax;
};

struct dtCrowdObstacle
{
    float npos[3];
    float vel[3];
    float radius;
    float height;
};

enum MoveRequestState
{
    DT_CROWDAGENT_TARGET_FAILED = 0,
    DT_CROWDAGENT_TARGET_DONE = 1,
    DT_CROWDAGENT_TARGET_REQUESTING = 2,
    DT_CROWDAGENT_TARGET_WAITING_FOR_PATH = 3,
    DT_CROWDAGENT_TARGET_ADJUSTING = 4
};

struct dtCrowdMoveRequest
{
    static const int MAX_TEMP_PATH = 32;
    unsigned char state;
    int idx;
    dtPolyRef ref;
    float pos[3];
    dtPathQueueRef pathqRef;
    dtPolyRef aref;
    float apos[3];
    dtPolyRef temp[MAX_TEMP_PATH];
    int ntemp;
};

// Which agent (its position in the update's active list) has its avoidance samples recorded, and where.
struct dtCrowdAgentDebugInfo
{
    int idx;
    dtObstacleAvoidanceDebugData* vod;
};

class dtCrowd
{
public:
    dtCrowd();
    ~dtCrowd();
    dtCrowd(const dtCrowd&) = delete;
    dtCrowd& operator=(const dtCrowd&) = delete;

    bool init(int maxAgents, float maxAgentRadius, const dtNavMesh* nav, int pathQueueIterations);
    void purge();

    // Grows the agent storage to n slots keeping every slot; false (and no change) when n is not larger
    // or an allocation fails.
    bool ReserveAgents(int n);
    // The new agent's handle, or -1 when no polygon of its layers lies within the query extents.
    int addAgent(const float* pos, const dtCrowdAgentParams* params);
    void removeAgent(int idx);
    void markPathStale(int idx);
    void updateAgentParameters(int idx, const dtCrowdAgentParams* params);
    void initializeAgentFilter(int idx, const float* costs, int count);
    void updateAgentFilterCost(int idx, int layer, float cost);

    const dtObstacleAvoidanceParams* getObstacleAvoidanceParams(int idx) const;
    void setObstacleAvoidanceParams(int idx, const dtObstacleAvoidanceParams* params);

    int getAgentCapacity() const { return m_maxAgents; }
    dtCrowdAgent* getAgent(int idx);
    const dtCrowdAgent* getAgent(int idx) const;
    const dtCrowdLinkTraversal* getAgentAnimation(int idx) const;
    const dtQueryFilter* getFilterForAgent(const dtCrowdAgent* agent) const;
    void updateAgentPosition(int idx, const float* pos);
    void updateAgentVelocity(int idx, const float* vel);
    void stopAgent(int idx);
    void resumeAgent(int idx);
    void moveAgent(int idx, const float* pos);
    void completeOffMeshLink(int idx);
    void getSteerTarget(float* target, const dtCrowdAgent* agent) const;
    // The length still to walk along the corners, +infinity when it is unknown or on a link.
    float CalculateRemainingPath(int idx);

    // Move requests: the search runs on the shared queue during the next updates and is spliced into the
    // corridor; an adjustment slides the end of the corridor (or of the pending search). False for an
    // invalid handle, a polygon of 0 or a full request list.
    bool requestMoveTarget(int idx, dtPolyRef ref, const float* pos);
    bool adjustMoveTarget(int idx, dtPolyRef ref, const float* pos);
    // A path computed elsewhere; trimmed to start on the agent's polygon. Any failure leaves the agent
    // idle on its polygon with a corridor marked not valid.
    void setAgentPath(int idx, const float* startPos, const float* endPos, const dtPolyRef* path, int npath, bool partial);
    void resetAgentPath(int idx);

    // One step of the whole crowd; nothing happens for dt <= 0 or without active agents.
    void update(float dt, dtCrowdAgentDebugInfo* debug, dtContext* ctx);
    void updateMoveRequest(float dt);
    void validateLocalPath(dtCrowdAgent* ag);

    int AddObstacle();
    void RemoveObstacle(int handle);
    void SetObstaclePosition(int handle, const float* pos);
    void SetObstacleVelocity(int handle, const float* vel);
    void SetObstacleDimensions(int handle, const float* dimensions);
    const dtCrowdObstacle* getObstacle(int handle) const;
    int getObstacleCapacity() const { return m_obstacleCapacity; }
    int getObstacleCount() const { return m_obstacleCount; }

    const float* getQueryExtents() const { return m_ext; }
    const dtNavMeshQuery* getNavMeshQuery() const { return m_navquery; }
    // The crowd's own query, for its owner to install a height source on.
    dtNavMeshQuery* getEditableNavMeshQuery() const { return m_navquery; }
    dtPathQueue* getPathQueue() { return &m_pathq; }
    const dtProximityGrid* getGrid() const { return m_grid; }

private:
    bool validAgent(int idx) const { return idx >= 0 && idx < m_maxAgents; }
    bool validObstacle(int handle) const { return handle >= 0 && handle < m_obstacleCapacity && m_obstacleInUse[handle]; }
    void rebuildGrid();
    int agentIndex(const dtCrowdAgent* ag) const { return (int)(ag - m_agents); }
    dtCrowdMoveRequest* findRequest(int idx);
    dtCrowdMoveRequest* appendRequest(int idx);
    bool spliceResult(dtCrowdAgent* ag, dtCrowdMoveRequest* req, dtStatus searchStatus);
    void updateTopologyOptimization(dtCrowdAgent** agents, int nagents, float dt);
    void collectNeighbours(dtCrowdAgent* ag, int nagents);
    // The steps of update, in its order, over the active agents.
    void updateNeighbours(dtCrowdAgent** agents, int nagents, dtContext* ctx);
    void updateCorners(dtCrowdAgent** agents, int nagents);
    void enterOffMeshLinks(dtNavMesh* nav, dtCrowdAgent** agents, int nagents);
    void updateDesiredVelocities(dtCrowdAgent** agents, int nagents, float dt);
    void planVelocities(dtCrowdAgent** agents, int nagents, dtCrowdAgentDebugInfo* debug, dtContext* ctx);
    void integrateVelocities(dtCrowdAgent** agents, int nagents, float dt);
    void resolveCollisions(dtCrowdAgent** agents, int nagents);
    void traverseOffMeshLinks(dtCrowdAgent** agents, int nagents, float dt);
    void moveCorridors(dtCrowdAgent** agents, int nagents);

    int m_maxAgents;
    int m_pathQueueIterations;
    dtCrowdAgent* m_agents;
    dtCrowdAgent** m_activeAgents;
    dtCrowdLinkTraversal* m_agentAnims;
    dtQueryFilter* m_agentFilters;
    dtPathQueue m_pathq;
    dtObstacleAvoidanceParams m_obstacleQueryParams[DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS];
    dtObstacleAvoidanceQuery* m_obstacleQuery;
    dtProximityGrid* m_grid;
    dtPolyRef* m_pathResult;
    int m_obstacleCapacity;
    int m_obstacleCount;
    unsigned char* m_obstacleInUse;
    dtCrowdObstacle* m_obstacles;
    float m_ext[3];
    dtCrowdMoveRequest* m_moveRequests;
    int m_moveRequestCount;
    dtNavMeshQuery* m_navquery;
};
