// The crowd's frame: move requests and their path searches, neighbours and walls, corners and shortcuts,
// off-mesh link entry, steering, avoidance, integration with collision relaxation, link traversal and the
// corridors pulled along the mesh. Every step runs over all active agents before the next one begins.

#include <cmath>
#include <cstring>

#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/NavigationKit/Crowd/ProximityGrid.h"
#include "Runtime/NavigationKit/NavContext.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"

namespace
{
void StepVcopy(float* d, const float* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}
void StepVset(float* d, float x, float y, float z)
{
    d[0] = x;
    d[1] = y;
    d[2] = z;
}
void StepVsub(float* d, const float* a, const float* b)
{
    StepVset(d, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
void StepVadd(float* d, const float* a, const float* b)
{
    StepVset(d, a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}
void StepVmad(float* d, const float* a, const float* b, float s)
{
    StepVset(d, a[0] + b[0] * s, a[1] + b[1] * s, a[2] + b[2] * s);
}
void StepVscale(float* d, const float* a, float s)
{
    StepVset(d, a[0] * s, a[1] * s, a[2] * s);
}
void StepVlerp(float* d, const float* a, const float* b, float t)
{
    StepVset(d, a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t);
}
float StepVlenSqr(const float* v)
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}
float StepVlen(const float* v)
{
    return std::sqrt(StepVlenSqr(v));
}
float StepVdist2D(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dz * dz);
}
float StepVdist2DSqr(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    return dx * dx + dz * dz;
}
float StepVdot2D(const float* a, const float* b)
{
    return a[0] * b[0] + a[2] * b[2];
}
void StepVnormalize(float* v)
{
    const float l = StepVlen(v);
    if (l > 0)
        StepVscale(v, v, 1.0f / l);
}
float StepMin(float a, float b)
{
    return a < b ? a : b;
}
float StepMax(float a, float b)
{
    return a > b ? a : b;
}

// The neighbour's weight against this agent: equal priorities share, a more important neighbour makes
// this agent yield `higher`, a less important one `lower`.
float StepPriorityWeight(int mine, int theirs, float equal, float higher, float lower)
{
    if (mine == theirs)
        return equal;
    return theirs > mine ? higher : lower;
}

bool StepPolyUsable(const dtNavMesh* nav, dtPolyRef ref, const dtQueryFilter* filter)
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    return filter->passFilter(poly);
}

// Inserts into a list sorted by contact time, at most `maxItems` long; contact 0 goes to the front unless
// the list holds only contacts.
int StepAddNeighbour(int idx, float t, dtCrowdNearbyItem* items, int n, int maxItems)
{
    int pos = n;
    if (t <= 0.0f)
    {
        bool onlyContacts = true;
        for (int i = 0; i < n; ++i)
            if (items[i].dist != 0.0f)
                onlyContacts = false;
        pos = (n == 0 || onlyContacts) ? n : 0;
    }
    else if (n > 0 && t >= items[n - 1].dist)
        pos = n;
    else
    {
        for (pos = 0; pos < n; ++pos)
            if (items[pos].dist >= t)
                break;
    }
    if (pos >= maxItems)
        return n;
    const int tomove = (n < maxItems ? n : maxItems - 1) - pos;
    if (tomove > 0)
        std::memmove(&items[pos + 1], &items[pos], sizeof(dtCrowdNearbyItem) * tomove);
    items[pos].idx = idx;
    items[pos].dist = t;
    return n < maxItems ? n + 1 : maxItems;
}

struct StepTimerScope
{
    dtContext* ctx;
    dtTimerLabel label;
    StepTimerScope(dtContext* c, dtTimerLabel l) : ctx(c), label(l)
    {
        if (ctx)
            ctx->startTimer(label);
    }
    ~StepTimerScope()
    {
        if (ctx)
            ctx->stopTimer(label);
    }
};
} // namespace

dtCrowdMoveRequest* dtCrowd::findRequest(int idx)
{
    for (int i = 0; i < m_moveRequestCount; ++i)
        if (m_moveRequests[i].idx == idx)
            return &m_moveRequests[i];
    return nullptr;
}

dtCrowdMoveRequest* dtCrowd::appendRequest(int idx)
{
    if (m_moveRequestCount >= m_maxAgents)
        return nullptr;
    dtCrowdMoveRequest* req = &m_moveRequests[m_moveRequestCount++];
    std::memset((void*)req, 0, sizeof(dtCrowdMoveRequest));
    req->idx = idx;
    return req;
}

bool dtCrowd::requestMoveTarget(int idx, dtPolyRef ref, const float* pos)
{
    if (!validAgent(idx) || ref == 0)
        return false;
    dtCrowdMoveRequest* req = findRequest(idx);
    if (req == nullptr)
        req = appendRequest(idx);
    if (req == nullptr)
        return false;
    req->idx = idx;
    req->ref = ref;
    StepVcopy(req->pos, pos);
    req->pathqRef = DT_PATHQ_INVALID;
    req->state = DT_CROWDAGENT_TARGET_REQUESTING;
    req->temp[0] = ref;
    req->ntemp = 1;
    dtCrowdAgent* ag = &m_agents[idx];
    if (ag->state != DT_CROWDAGENT_STATE_OFFMESH)
        ag->state = DT_CROWDAGENT_STATE_WALKING;
    ag->requestPending = 1;
    return true;
}

bool dtCrowd::adjustMoveTarget(int idx, dtPolyRef ref, const float* pos)
{
    if (!validAgent(idx) || ref == 0)
        return false;
    dtCrowdMoveRequest* req = findRequest(idx);
    if (req == nullptr)
    {
        req = appendRequest(idx);
        if (req == nullptr)
            return false;
        req->state = DT_CROWDAGENT_TARGET_ADJUSTING;
    }
    req->aref = ref;
    StepVcopy(req->apos, pos);
    dtCrowdAgent* ag = &m_agents[idx];
    if (ag->state != DT_CROWDAGENT_STATE_OFFMESH)
        ag->state = DT_CROWDAGENT_STATE_WALKING;
    ag->requestPending = 1;
    return true;
}

void dtCrowd::resetAgentPath(int idx)
{
    if (!validAgent(idx))
        return;
    completeOffMeshLink(idx);
    dtCrowdAgent* ag = &m_agents[idx];
    ag->ncorners = 0;
    ag->requestPending = 0;
    ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
    ag->state = DT_CROWDAGENT_STATE_IDLE;
    StepVset(ag->dvel, 0, 0, 0);
}

void dtCrowd::setAgentPath(int idx, const float* startPos, const float* endPos, const dtPolyRef* path, int npath,
                           bool partial)
{
    if (!validAgent(idx))
        return;
    completeOffMeshLink(idx);
    dtCrowdAgent* ag = &m_agents[idx];
    const dtQueryFilter* filter = &m_agentFilters[idx];
    const dtNavMesh* nav = m_navquery->getAttachedNavMesh();
    ag->ncorners = 0;
    const dtPolyRef current = ag->corridor.getFirstPoly();
    float position[3];
    StepVcopy(position, ag->npos);

    bool ok = npath > 0 && path != nullptr && nav != nullptr;
    int start = 0;
    if (ok && current != 0)
    {
        start = npath;
        for (int i = 0; i < npath; ++i)
        {
            if (path[i] == current)
            {
                start = i;
                break;
            }
        }
    }
    for (int i = start; ok && i < npath; ++i)
        ok = StepPolyUsable(nav, path[i], filter);
    if (ok && start < npath)
    {
        ag->corridor.setCorridor(endPos, path + start, npath - start, partial);
        ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                                DT_CROWDAGENT_MAX_CORNERS, m_navquery, filter);
        ag->state = DT_CROWDAGENT_STATE_WALKING;
        return;
    }
    if (ok)
    {
        ag->corridor.setCorridor(endPos, path, npath, partial);
        ag->corridor.SetPos(startPos);
        ag->corridor.movePosition(position, m_navquery, filter);
        if (ag->corridor.getFirstPoly() == current)
        {
            ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                                    DT_CROWDAGENT_MAX_CORNERS, m_navquery, filter);
            ag->state = DT_CROWDAGENT_STATE_WALKING;
            return;
        }
    }
    ag->corridor.reset(current, position);
    ag->corridor.SetPathValid(false);
    ag->ncorners = 0;
    ag->state = DT_CROWDAGENT_STATE_IDLE;
}

void dtCrowd::validateLocalPath(dtCrowdAgent* ag)
{
    const dtPathCorridor& c = ag->corridor;
    dtPolyRef end = 0;
    if (ag->ncorners > 0 && ag->cornerPolys[0] != 0)
        end = ag->cornerPolys[0];
    else if (c.getPathCount() >= 2)
        end = c.getPath()[1];
    else
        end = c.getFirstPoly();
    if (end == 0)
        return;
    const dtNavMesh* nav = m_navquery->getAttachedNavMesh();
    const dtQueryFilter* filter = getFilterForAgent(ag);
    bool valid = true;
    for (int i = 0; i < c.getPathCount(); ++i)
    {
        if (!StepPolyUsable(nav, c.getPath()[i], filter))
        {
            valid = false;
            break;
        }
        if (c.getPath()[i] == end)
            break;
    }
    if (valid != c.IsPathValid())
        ag->corridor.SetPathValid(valid);
}

bool dtCrowd::spliceResult(dtCrowdAgent* ag, dtCrowdMoveRequest* req, dtStatus searchStatus)
{
    dtPolyRef* res = m_pathResult;
    int nres = 0;
    unsigned int stamp = 0;
    const dtStatus read = m_pathq.getPathResult(req->pathqRef, res, &nres, &stamp, DT_CROWD_MAX_PATH);
    ag->corridor.SetMeshStamp(stamp);
    if (dtStatusFailed(read) || nres <= 0)
        return false;
    if (req->ntemp >= 2)
        nres = dtMergeCorridorEndMoved(res, nres, DT_CROWD_MAX_PATH, req->temp, req->ntemp);

    const dtPolyRef* path = ag->corridor.getPath();
    const int npath = ag->corridor.getPathCount();
    if (npath == 0 || res[0] != path[npath - 1])
        return false;
    if (npath > 1)
    {
        if ((npath - 1) + nres > DT_CROWD_MAX_PATH)
            nres = DT_CROWD_MAX_PATH - (npath - 1);
        std::memmove(res + npath - 1, res, sizeof(dtPolyRef) * nres);
        std::memcpy(res, path, sizeof(dtPolyRef) * (npath - 1));
        nres += npath - 1;
    }
    float target[3];
    StepVcopy(target, req->pos);
    if (res[nres - 1] != req->ref)
    {
        if (m_navquery->closestPointOnPoly(res[nres - 1], req->pos, target) != DT_SUCCESS)
            return false;
    }
    ag->corridor.setCorridor(target, res, nres, (searchStatus & DT_PARTIAL_RESULT) != 0);
    return true;
}

void dtCrowd::updateMoveRequest(float /*dt*/)
{
    for (int i = 0; i < m_moveRequestCount; ++i)
    {
        dtCrowdMoveRequest* req = &m_moveRequests[i];
        dtCrowdAgent* ag = &m_agents[req->idx];
        if (!ag->active || !ag->requestPending)
        {
            req->state = DT_CROWDAGENT_TARGET_FAILED;
            continue;
        }
        const dtQueryFilter* filter = &m_agentFilters[req->idx];
        if (req->aref != 0)
        {
            if (req->state == DT_CROWDAGENT_TARGET_ADJUSTING)
            {
                ag->corridor.moveTargetPosition(req->apos, m_navquery, filter);
                req->state = DT_CROWDAGENT_TARGET_DONE;
            }
            else
            {
                float reached[3];
                dtPolyRef visited[16];
                int nvisited = 0;
                m_navquery->moveAlongSurface(req->temp[req->ntemp - 1], req->pos, req->apos, filter, reached, visited,
                                             &nvisited, 16);
                req->ntemp = dtMergeCorridorEndMoved(req->temp, req->ntemp, dtCrowdMoveRequest::MAX_TEMP_PATH, visited,
                                                     nvisited);
                StepVcopy(req->pos, reached);
                req->aref = 0;
                StepVset(req->apos, 0, 0, 0);
            }
        }
        if (req->state == DT_CROWDAGENT_TARGET_REQUESTING)
        {
            const dtPolyRef first = ag->corridor.getFirstPoly();
            const dtPathQueueRef handle = m_pathq.request(first, req->ref, ag->npos, req->pos, filter);
            if (handle != DT_PATHQ_INVALID)
            {
                req->pathqRef = handle;
                // Hold the place while the search runs.
                ag->corridor.setCorridor(ag->npos, &first, 1, false);
                req->state = DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
            }
        }
    }

    m_pathq.update(m_pathQueueIterations);

    for (int i = 0; i < m_moveRequestCount;)
    {
        dtCrowdMoveRequest* req = &m_moveRequests[i];
        dtCrowdAgent* ag = &m_agents[req->idx];
        if (req->state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
        {
            const dtStatus status = m_pathq.getRequestStatus(req->pathqRef);
            if (dtStatusFailed(status))
            {
                req->pathqRef = DT_PATHQ_INVALID;
                req->state = DT_CROWDAGENT_TARGET_FAILED;
                ag->corridor.SetPathValid(false);
            }
            else if (dtStatusSucceed(status))
                req->state = spliceResult(ag, req, status) ? DT_CROWDAGENT_TARGET_DONE : DT_CROWDAGENT_TARGET_FAILED;
        }
        if (req->state == DT_CROWDAGENT_TARGET_FAILED || req->state == DT_CROWDAGENT_TARGET_DONE)
        {
            ag->requestPending = 0;
            m_moveRequestCount--;
            if (i != m_moveRequestCount)
                std::memmove((void*)&m_moveRequests[i], (const void*)&m_moveRequests[i + 1],
                             sizeof(dtCrowdMoveRequest) * (m_moveRequestCount - i));
            continue;
        }
        ++i;
    }
}

void dtCrowd::updateTopologyOptimization(dtCrowdAgent** agents, int nagents, float dt)
{
    dtCrowdAgent* chosen = nullptr;
    for (int i = 0; i < nagents; ++i)
    {
        dtCrowdAgent* ag = agents[i];
        if (ag->state != DT_CROWDAGENT_STATE_WALKING || (ag->params.updateFlags & DT_CROWD_OPTIMIZE_TOPO) == 0 ||
            ag->corridor.getPathCount() < 3)
            continue;
        ag->topologyOptTime += dt;
        if (ag->topologyOptTime >= 0.5f && (chosen == nullptr || ag->topologyOptTime > chosen->topologyOptTime))
            chosen = ag;
    }
    if (chosen == nullptr)
        return;
    chosen->corridor.optimizePathTopology(m_navquery, getFilterForAgent(chosen));
    chosen->topologyOptTime = 0;
}

void dtCrowd::collectNeighbours(dtCrowdAgent* ag, int nagents)
{
    const float* p = ag->npos;
    const float* v = ag->vel;
    const float r = ag->params.radius;
    unsigned short ids[64];
    const int nids =
        m_grid->queryItems(StepMin(p[0], p[0] + 2 * v[0]) - r, StepMin(p[2], p[2] + 2 * v[2]) - r,
                           StepMax(p[0], p[0] + 2 * v[0]) + r, StepMax(p[2], p[2] + 2 * v[2]) + r, ids, 64);
    int n = 0;
    for (int i = 0; i < nids; ++i)
    {
        const int id = ids[i];
        const float* po = nullptr;
        const float* vo = nullptr;
        float ro = 0, bottom = 0, top = 0;
        if (id < nagents)
        {
            const dtCrowdAgent* other = m_activeAgents[id];
            if (other == ag || other->params.priority < ag->params.priority)
                continue;
            po = other->npos;
            vo = other->vel;
            ro = other->params.radius;
            bottom = other->npos[1];
            top = other->npos[1] + other->params.height;
        }
        else
        {
            const int slot = id - nagents;
            if (slot >= m_obstacleCapacity || !m_obstacleInUse[slot])
                continue;
            const dtCrowdObstacle& ob = m_obstacles[slot];
            po = ob.npos;
            vo = ob.vel;
            ro = ob.radius;
            bottom = ob.npos[1];
            top = ob.npos[1] + ob.height;
        }
        if (bottom > p[1] + ag->params.height || top < p[1])
            continue;
        const float dist = StepVdist2D(p, po);
        const float gap = dist - ro - r;
        float t = 0;
        if (gap >= 0.00001f)
        {
            float rv[3], rp[3];
            StepVsub(rv, v, vo);
            StepVsub(rp, po, p);
            const float closing = StepVdot2D(rv, rp);
            t = gap * dist / closing;
            // Moving apart (also a closing speed of 0, which gives no finite time).
            if (!(t >= 0.0f) || t > 2.0f)
                continue;
            if (t == 0.0f)
                t = 1e-30f;
        }
        n = StepAddNeighbour(id, t, ag->neis, n, DT_CROWDAGENT_MAX_NEIGHBOURS);
    }
    ag->nneis = n;
}

// The proximity grid of the agents and obstacles, each agent's neighbours, and the wall segments near
// the agents that avoid obstacles.
void dtCrowd::updateNeighbours(dtCrowdAgent** agents, int nagents, dtContext* ctx)
{
    const int ngrid = nagents < 65535 ? nagents : 65535;
    float cx = 0, cz = 0;
    for (int i = 0; i < ngrid; ++i)
    {
        const dtCrowdAgent* ag = agents[i];
        cx = StepMax(cx, 2 * std::fabs(ag->vel[0]) + 2 * ag->params.radius);
        cz = StepMax(cz, 2 * std::fabs(ag->vel[2]) + 2 * ag->params.radius);
    }
    for (int s = 0; s < m_obstacleCapacity && nagents + s < 65535; ++s)
    {
        if (!m_obstacleInUse[s])
            continue;
        const dtCrowdObstacle& ob = m_obstacles[s];
        cx = StepMax(cx, 2 * std::fabs(ob.vel[0]) + 2 * ob.radius);
        cz = StepMax(cz, 2 * std::fabs(ob.vel[2]) + 2 * ob.radius);
    }
    {
        StepTimerScope gridTimer(ctx, DT_TIMER_CROWD_GRID);
        m_grid->resetCellSize(cx, cz);
        auto add = [this](int id, const float* p, const float* v, float r)
        {
            m_grid->addItem((unsigned short)id, StepMin(p[0], p[0] + 2 * v[0]) - r,
                            StepMin(p[2], p[2] + 2 * v[2]) - r, StepMax(p[0], p[0] + 2 * v[0]) + r,
                            StepMax(p[2], p[2] + 2 * v[2]) + r);
        };
        for (int i = 0; i < ngrid; ++i)
            add(i, agents[i]->npos, agents[i]->vel, agents[i]->params.radius);
        for (int s = 0; s < m_obstacleCapacity && nagents + s < 65535; ++s)
            if (m_obstacleInUse[s])
                add(nagents + s, m_obstacles[s].npos, m_obstacles[s].vel, m_obstacles[s].radius);
    }
    StepTimerScope collectTimer(ctx, DT_TIMER_CROWD_NEIGHBOURS_AND_BOUNDARIES);
    for (int i = 0; i < nagents; ++i)
    {
        dtCrowdAgent* ag = agents[i];
        if (ag->state != DT_CROWDAGENT_STATE_OFFMESH && (ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
            collectNeighbours(ag, nagents);
        else
            ag->nneis = 0;
    }
    for (int i = 0; i < nagents; ++i)
    {
        dtCrowdAgent* ag = agents[i];
        if (ag->state == DT_CROWDAGENT_STATE_OFFMESH || (ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) == 0)
            continue;
        const dtPathCorridor& c = ag->corridor;
        const bool atEnd = ag->ncorners > 0 &&
                           (ag->cornerFlags[0] & (DT_STRAIGHTPATH_END | DT_STRAIGHTPATH_OFFMESH_CONNECTION)) != 0;
        if (c.getPathCount() == 0 || c.getFirstPoly() == c.getLastPoly() || atEnd)
        {
            ag->boundary.reset();
            continue;
        }
        const float range = 2 * StepVlen(ag->vel) + ag->params.radius;
        if (StepVdist2DSqr(ag->npos, ag->boundary.getCenter()) >= (0.25f * range) * (0.25f * range))
            ag->boundary.update(c.getFirstPoly(), ag->npos, range, m_navquery, &m_agentFilters[agentIndex(ag)]);
    }
}

// The next corners of the walking agents, with the shortcut past the first when it is cheaper.
void dtCrowd::updateCorners(dtCrowdAgent** agents, int nagents)
{
    for (int i = 0; i < nagents; ++i)
    {
        dtCrowdAgent* ag = agents[i];
        if (ag->state != DT_CROWDAGENT_STATE_WALKING)
            continue;
        const dtQueryFilter* filter = &m_agentFilters[agentIndex(ag)];
        ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                                DT_CROWDAGENT_MAX_CORNERS, m_navquery, filter);
        if (ag->ncorners == 0 || (ag->params.updateFlags & DT_CROWD_OPTIMIZE_VIS) == 0)
            continue;
        const float* pos = ag->corridor.getPos();
        if (ag->ncorners == 1)
        {
            ag->corridor.optimizePathVisibility(ag->cornerVerts, StepVdist2D(pos, ag->cornerVerts), m_navquery,
                                                filter);
            continue;
        }
        const float* c0 = &ag->cornerVerts[0];
        const float* c1 = &ag->cornerVerts[3];
        float t = 0, normal[3];
        unsigned int blocking = 0;
        float directCost = 0;
        m_navquery->simpleRaycast(ag->corridor.getFirstPoly(), pos, c1, filter, &t, normal, &blocking, &directCost);
        if (t != 1.0f)
            continue;
        float costA = 0, costB = 0;
        m_navquery->simpleRaycast(ag->corridor.getFirstPoly(), pos, c0, filter, &t, normal, &blocking, &costA);
        m_navquery->simpleRaycast(ag->cornerPolys[0], c0, c1, filter, &t, normal, &blocking, &costB);
        if (directCost < costA + costB)
            ag->corridor.optimizePathVisibility(c1, StepVdist2D(pos, c1), m_navquery, filter);
    }
}

// Agents at an off-mesh link that they may occupy start across it; the others wait for it.
void dtCrowd::enterOffMeshLinks(dtNavMesh* nav, dtCrowdAgent** agents, int nagents)
{
    for (int i = 0; i < nagents; ++i)
    {
        dtCrowdAgent* ag = agents[i];
        if (ag->state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        const int last = ag->ncorners - 1;
        if (ag->ncorners > 0 && (ag->cornerFlags[last] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) &&
            StepVdist2D(&ag->cornerVerts[last * 3], ag->npos) < 2.25f * ag->params.radius)
        {
            ag->state = DT_CROWDAGENT_STATE_WAITING_OFFMESH;
            const int idx = agentIndex(ag);
            dtCrowdLinkTraversal& anim = m_agentAnims[idx];
            const dtPolyRef link = ag->cornerPolys[last];
            if (nav->canOccupyOffMeshLink(link) &&
                ag->corridor.moveOverOffmeshConnection(link, anim.startPos, anim.endPos, m_navquery))
            {
                nav->occupyOffMeshLink(link, true);
                StepVcopy(anim.initPos, ag->npos);
                anim.polyRef = link;
                anim.t = 0;
                anim.tmax = StepVdist2D(anim.startPos, anim.endPos);
                ag->state = DT_CROWDAGENT_STATE_OFFMESH;
                ag->ncorners = 0;
                ag->nneis = 0;
            }
        }
        else if (ag->state == DT_CROWDAGENT_STATE_WAITING_OFFMESH)
            ag->state = DT_CROWDAGENT_STATE_WALKING;
    }
}

// The velocity each agent wants: towards its corners (anticipating the turn when asked), braking before
// its end, pushed apart from its neighbours.
void dtCrowd::updateDesiredVelocities(dtCrowdAgent** agents, int nagents, float dt)
{
    for (int i = 0; i < nagents; ++i)
        agents[i]->braking = 0;
    for (int i = 0; i < nagents; ++i)
    {
        dtCrowdAgent* ag = agents[i];
        if (ag->state == DT_CROWDAGENT_STATE_IDLE || ag->state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        float d[3] = {0, 0, 0};
        if (ag->params.updateFlags & DT_CROWD_ANTICIPATE_TURNS)
        {
            if (ag->ncorners > 0)
            {
                const float* p0 = &ag->cornerVerts[0];
                const float* p1 = &ag->cornerVerts[3 * (ag->ncorners > 1 ? 1 : 0)];
                float d0[3] = {p0[0] - ag->npos[0], 0, p0[2] - ag->npos[2]};
                float d1[3] = {p1[0] - ag->npos[0], 0, p1[2] - ag->npos[2]};
                const float l0 = StepVlen(d0), l1 = StepVlen(d1);
                if (l1 > 0.001f)
                    StepVscale(d1, d1, 1.0f / l1);
                StepVset(d, d0[0] - d1[0] * l0 * 0.5f, 0, d0[2] - d1[2] * l0 * 0.5f);
                StepVnormalize(d);
            }
        }
        else if (ag->state == DT_CROWDAGENT_STATE_WALKING)
        {
            const float* target = nullptr;
            if (ag->ncorners > 0)
                target = ag->cornerVerts;
            else if (ag->corridor.getPathCount() > 0)
                target = ag->corridor.getTarget();
            if (target)
            {
                StepVset(d, target[0] - ag->npos[0], 0, target[2] - ag->npos[2]);
                StepVnormalize(d);
            }
        }
        ag->desiredSpeed =
            (ag->stopped || ag->state == DT_CROWDAGENT_STATE_WAITING_OFFMESH) ? 0.0f : ag->params.maxSpeed;

        if (ag->params.updateFlags & DT_CROWD_AUTO_BRAKING)
        {
            const float b = 2 * ag->params.radius;
            const float s = StepVlen(ag->vel);
            const float step = s * dt;
            const float* end = nullptr;
            if (ag->ncorners <= 1)
                end = ag->corridor.getTarget();
            else if (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)
                end = &ag->cornerVerts[(ag->ncorners - 1) * 3];
            const float endDist = end ? StepVdist2D(ag->npos, end) : 0.0f;
            const float rem = end ? StepMin(endDist, b) : b;
            if ((rem < step + 0.0001f && rem < b) || (step > b && end && endDist < step))
            {
                ag->desiredSpeed = 0;
                ag->corridor.setToEnd();
                StepVcopy(ag->npos, ag->corridor.getPos());
                StepVset(ag->vel, 0, 0, 0);
                ag->boundary.reset();
                ag->braking = 1;
            }
            else if (rem < b && b * s > ag->params.maxSpeed * rem)
            {
                ag->desiredSpeed = s - s * s * dt / (2 * rem);
                ag->boundary.reset();
                ag->braking = 1;
            }
        }

        StepVscale(ag->dvel, d, ag->desiredSpeed);

        if ((ag->params.updateFlags & DT_CROWD_SEPARATION) && ag->nneis > 0)
        {
            const float sep = 2.5f * ag->params.radius;
            float sum[3] = {0, 0, 0};
            float count = 0;
            for (int j = 0; j < ag->nneis; ++j)
            {
                if (ag->neis[j].idx >= nagents)
                    continue;
                const dtCrowdAgent* nei = agents[ag->neis[j].idx];
                float diff[3] = {ag->npos[0] - nei->npos[0], 0, ag->npos[2] - nei->npos[2]};
                const float distSqr = StepVlenSqr(diff);
                if (distSqr < 0.00001f || distSqr > sep * sep)
                    continue;
                const float dist = std::sqrt(distSqr);
                const float f = StepPriorityWeight(ag->params.priority, nei->params.priority, 1.0f, 2.0f, 0.0f);
                const float w = f * 0.7f * (1.0f - (dist / sep) * (dist / sep));
                StepVmad(sum, sum, diff, w / dist);
                count += 1;
            }
            if (count > 0.0001f)
            {
                StepVmad(ag->dvel, ag->dvel, sum, 1.0f / count);
                const float speedSqr = StepVlenSqr(ag->dvel);
                const float desiredSqr = ag->desiredSpeed * ag->desiredSpeed;
                if (speedSqr > desiredSqr)
                    StepVscale(ag->dvel, ag->dvel, desiredSqr / speedSqr);
            }
        }
    }
}

// The velocity each agent takes: its desired one, or one sampled around its neighbours and walls.
void dtCrowd::planVelocities(dtCrowdAgent** agents, int nagents, dtCrowdAgentDebugInfo* debug, dtContext* ctx)
{
    const int debugIdx = debug ? debug->idx : -1;
    for (int i = 0; i < nagents; ++i)
    {
        dtCrowdAgent* ag = agents[i];
        if (ag->state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        if ((ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) == 0)
        {
            StepVcopy(ag->nvel, ag->dvel);
            continue;
        }
        m_obstacleQuery->reset();
        for (int j = 0; j < ag->nneis; ++j)
        {
            const int id = ag->neis[j].idx;
            if (id < nagents)
            {
                const dtCrowdAgent* nei = agents[id];
                const float w = StepPriorityWeight(ag->params.priority, nei->params.priority, 0.5f, 1.0f, 0.0f);
                m_obstacleQuery->addCircle(nei->npos, nei->params.radius, w, nei->vel, nei->dvel);
            }
            else
            {
                const dtCrowdObstacle& ob = m_obstacles[id - nagents];
                m_obstacleQuery->addCircle(ob.npos, ob.radius, 1.0f, ob.vel, ob.vel);
            }
        }
        for (int j = 0; j < ag->boundary.getSegmentCount(); ++j)
        {
            const float* s = ag->boundary.getSegment(j);
            const float* p = s;
            const float* q = s + 3;
            const float x = ag->npos[0], z = ag->npos[2];
            if ((q[0] - x) * (p[2] - z) - (p[0] - x) * (q[2] - z) >= 0.0f)
                m_obstacleQuery->addSegment(p, q);
        }
        const float* target = ag->ncorners > 0 ? ag->cornerVerts : ag->corridor.getTarget();
        const dtObstacleAvoidanceParams* params =
            &m_obstacleQueryParams[ag->params.obstacleAvoidanceType % DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS];
        dtObstacleAvoidanceDebugData* vod = (debug && i == debugIdx) ? debug->vod : nullptr;
        StepTimerScope sampling(ctx, DT_TIMER_CROWD_VELOCITY_SAMPLING);
        if (params->gridSize != 0)
            m_obstacleQuery->sampleVelocityGrid(ag->npos, ag->params.radius, ag->desiredSpeed, ag->vel, ag->dvel,
                                                target, ag->nvel, params, vod);
        else
            m_obstacleQuery->sampleVelocityAdaptive(ag->npos, ag->params.radius, ag->desiredSpeed, ag->vel,
                                                    ag->dvel, target, ag->nvel, params, vod);
    }
}

// Moves each agent by its velocity, then turns the velocity towards the planned one by at most the
// agent's acceleration.
void dtCrowd::integrateVelocities(dtCrowdAgent** agents, int nagents, float dt)
{
    for (int i = 0; i < nagents; ++i)
    {
        dtCrowdAgent* ag = agents[i];
        StepVcopy(ag->avel, ag->npos);
        if (ag->state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        StepVmad(ag->npos, ag->npos, ag->vel, dt);
        const float maxDelta = ag->params.maxAcceleration * dt;
        auto limited = [maxDelta](float* out, const float* from, const float* to)
        {
            float dv[3];
            StepVsub(dv, to, from);
            const float l = StepVlen(dv);
            if (l > maxDelta && l > 0)
                StepVscale(dv, dv, maxDelta / l);
            StepVadd(out, from, dv);
        };
        if (ag->braking)
        {
            if (StepVlenSqr(ag->dvel) > StepVlenSqr(ag->vel))
                limited(ag->dvel, ag->vel, ag->dvel);
            StepVcopy(ag->nvel, ag->dvel);
            StepVcopy(ag->vel, ag->dvel);
        }
        else
            limited(ag->vel, ag->vel, ag->nvel);
    }
}

// Four rounds of pushing overlapping agents (and agents in obstacles) apart.
void dtCrowd::resolveCollisions(dtCrowdAgent** agents, int nagents)
{
    for (int iter = 0; iter < 4; ++iter)
    {
        for (int i = 0; i < nagents; ++i)
        {
            dtCrowdAgent* ag = agents[i];
            if (ag->state == DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            const int slot = agentIndex(ag);
            StepVset(ag->disp, 0, 0, 0);
            float w = 0;
            for (int j = 0; j < ag->nneis; ++j)
            {
                const int id = ag->neis[j].idx;
                const float* o = nullptr;
                float ro = 0;
                int otherPriority = 0;
                int otherSlot = 0;
                if (id < nagents)
                {
                    const dtCrowdAgent* nei = agents[id];
                    o = nei->npos;
                    ro = nei->params.radius;
                    otherPriority = nei->params.priority;
                    otherSlot = agentIndex(nei);
                }
                else
                {
                    o = m_obstacles[id - nagents].npos;
                    ro = m_obstacles[id - nagents].radius;
                    otherPriority = 255;
                    otherSlot = nagents;
                }
                float diff[3] = {ag->npos[0] - o[0], 0, ag->npos[2] - o[2]};
                const float distSqr = StepVlenSqr(diff);
                const float reach = ag->params.radius + ro;
                if (distSqr > reach * reach)
                    continue;
                const float dist = std::sqrt(distSqr);
                float pen = 0;
                if (dist < 0.0001f)
                {
                    if (slot > otherSlot)
                        StepVset(diff, -ag->dvel[2], 0, ag->dvel[0]);
                    else
                        StepVset(diff, ag->dvel[2], 0, -ag->dvel[0]);
                    pen = 0.01f;
                }
                else
                {
                    const float f = StepPriorityWeight(ag->params.priority, otherPriority, 0.5f, 1.0f, 0.0f);
                    pen = f * (reach - dist) * 0.7f / dist;
                }
                StepVmad(ag->disp, ag->disp, diff, pen);
                w += 1;
            }
            if (w > 0.0001f)
                StepVscale(ag->disp, ag->disp, 1.0f / w);
        }
        for (int i = 0; i < nagents; ++i)
            if (agents[i]->state != DT_CROWDAGENT_STATE_OFFMESH)
                StepVadd(agents[i]->npos, agents[i]->npos, agents[i]->disp);
    }
}

// Agents on an off-mesh link move along it, and leave it at its end.
void dtCrowd::traverseOffMeshLinks(dtCrowdAgent** agents, int nagents, float dt)
{
    for (int i = 0; i < nagents; ++i)
    {
        dtCrowdAgent* ag = agents[i];
        const int idx = agentIndex(ag);
        dtCrowdLinkTraversal& anim = m_agentAnims[idx];
        if (ag->stopped || anim.polyRef == 0 || (ag->params.updateFlags & DT_CROWD_AUTO_TRAVERSE_OFFMESH_LINK) == 0)
            continue;
        anim.t += 2 * ag->params.maxSpeed * dt;
        if (anim.t > anim.tmax)
            completeOffMeshLink(idx);
        const float ta = StepMin(2.25f * ag->params.radius, 0.15f * anim.tmax);
        if (anim.t < ta)
            StepVlerp(ag->npos, anim.initPos, anim.startPos, anim.t / ta);
        else if (anim.tmax - ta > 0.0f)
            StepVlerp(ag->npos, anim.startPos, anim.endPos, (anim.t - ta) / (anim.tmax - ta));
        else
            StepVcopy(ag->npos, anim.endPos); // a link of no horizontal length: straight to its end
    }
}

// The corridors follow the agents' new positions, which they keep on the mesh, and give the next corners.
void dtCrowd::moveCorridors(dtCrowdAgent** agents, int nagents)
{
    for (int i = 0; i < nagents; ++i)
    {
        dtCrowdAgent* ag = agents[i];
        if (ag->state == DT_CROWDAGENT_STATE_OFFMESH)
            continue;
        const dtQueryFilter* filter = &m_agentFilters[agentIndex(ag)];
        ag->corridor.movePosition(ag->npos, m_navquery, filter);
        StepVcopy(ag->npos, ag->corridor.getPos());
        ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                                DT_CROWDAGENT_MAX_CORNERS, m_navquery, filter);
    }
}

void dtCrowd::update(float dt, dtCrowdAgentDebugInfo* debug, dtContext* ctx)
{
    // The step divides by dt at its end: a step of no time is not a step.
    if (!(dt > 0.0f) || m_navquery == nullptr || m_navquery->getAttachedNavMesh() == nullptr || m_grid == nullptr)
        return;
    dtNavMesh* nav = const_cast<dtNavMesh*>(m_navquery->getAttachedNavMesh());

    dtCrowdAgent** agents = m_activeAgents;
    int nagents = 0;
    for (int i = 0; i < m_maxAgents; ++i)
        if (m_agents[i].active)
            agents[nagents++] = &m_agents[i];
    if (nagents == 0)
        return;

    {
        StepTimerScope timer(ctx, DT_TIMER_CROWD_REQUESTS);
        updateMoveRequest(dt);
        updateTopologyOptimization(agents, nagents, dt);
    }
    {
        StepTimerScope timer(ctx, DT_TIMER_CROWD_NEIGHBOURS);
        updateNeighbours(agents, nagents, ctx);
    }
    {
        StepTimerScope timer(ctx, DT_TIMER_CROWD_STEERING);
        updateCorners(agents, nagents);
        for (int i = 0; i < nagents; ++i)
            validateLocalPath(agents[i]);
        enterOffMeshLinks(nav, agents, nagents);
        updateDesiredVelocities(agents, nagents, dt);
    }
    {
        StepTimerScope timer(ctx, DT_TIMER_CROWD_VELOCITY_PLANNING);
        planVelocities(agents, nagents, debug, ctx);
    }
    {
        StepTimerScope timer(ctx, DT_TIMER_CROWD_INTEGRATION);
        integrateVelocities(agents, nagents, dt);
        resolveCollisions(agents, nagents);
    }
    {
        StepTimerScope timer(ctx, DT_TIMER_CROWD_STEERING);
        traverseOffMeshLinks(agents, nagents, dt);
        moveCorridors(agents, nagents);
        for (int i = 0; i < nagents; ++i)
        {
            dtCrowdAgent* ag = agents[i];
            float moved[3];
            StepVsub(moved, ag->npos, ag->avel);
            StepVscale(ag->avel, moved, 1.0f / dt);
        }
    }
}
