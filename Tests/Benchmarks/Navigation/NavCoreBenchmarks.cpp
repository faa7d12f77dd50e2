// Loading a baked tile set as the navigation asset does: the whole set validated, then every tile added
// and linked (inside, across borders and through off-mesh connections). A 32 x 32 set of 10 x 10 tiles
// of 7 x 7 squares (49 polygons a tile) written by Tools/NavTileBaker.py; items are tiles.
//
// Path queries as the script-facing path request makes them: the nearest polygons of both ends, the
// corridor search (one update of 65,535 iterations into 256 polygons) and its corners, between 10,000
// fixed random pairs on an 8 x 8 set of 12 x 12 squares (9,216 polygons); items are queries (one query is
// the three calls). The target is 10,000 queries a second on one core.
//
// One obstacle avoidance query as the crowd makes it per agent: 8 neighbours and 8 walls, the default
// parameter set (adaptive sampling, 3 passes of 22 candidates); items are agents. The target is under
// 20 us an agent.
//
// One crowd update with 1,000 agents walking to random destinations on an 8 x 8 set of 10 x 10 tiles
// (6 x 6 squares a tile), every feature of the update on; a new destination for an agent that arrives.
// Items are agents; the target is 250 agents a millisecond (under 4 ms an update).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/NavigationKit/Crowd/ObstacleAvoidance.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Tests/Benchmarks/EngineBenchmarkMain.h"
#include "Tests/Benchmarks/Navigation/NavBenchmarkFixtures.h"

namespace
{
void BM_LoadTileSet(benchmark::State& state)
{
    static const std::vector<uint8_t> set = BakeBenchmarkGrid(32, 32, 7);
    if (set.empty())
    {
        state.SkipWithError("the baker failed");
        return;
    }
    for (auto _ : state)
    {
        if (dtStatusFailed(dtValidateTileSet(set.data(), int(set.size()))))
        {
            state.SkipWithError("the set does not validate");
            return;
        }
        dtNavMesh* mesh = dtAllocNavMesh();
        const dtStatus status = mesh->initTiles(set.data(), int(set.size()));
        benchmark::DoNotOptimize(status);
        dtFreeNavMesh(mesh);
    }
    state.SetItemsProcessed(state.iterations() * 32 * 32);
}
BENCHMARK(BM_LoadTileSet)->Unit(benchmark::kMillisecond);

void BM_PathQueries(benchmark::State& state)
{
    static const std::vector<uint8_t> set = BakeBenchmarkGrid(8, 8, 12);
    dtNavMesh* mesh = nullptr;
    if (set.empty() || dtStatusFailed(dtValidateTileSet(set.data(), int(set.size()))) || (mesh = dtAllocNavMesh()) == nullptr ||
        dtStatusFailed(mesh->initTiles(set.data(), int(set.size()))))
    {
        dtFreeNavMesh(mesh);
        state.SkipWithError("the fixture did not load");
        return;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery(mesh, 2048);
    const int kPairs = 10000;
    const std::vector<float> points = PathQueryEnds(kPairs);
    const dtQueryFilter filter;
    const float extents[3] = {0.5f, 2.0f, 0.5f};
    dtPolyRef path[256];
    float corners[258 * 3];
    unsigned char flags[258];
    dtPolyRef refs[258];
    int i = 0;
    double totalIters = 0, totalPath = 0;
    for (auto _ : state)
    {
        const float* s = &points[i * 6];
        const float* e = s + 3;
        i = (i + 1) % kPairs;
        dtPolyRef startRef, endRef;
        float startPos[3], endPos[3];
        query->findNearestPoly(s, extents, &filter, &startRef, startPos);
        query->findNearestPoly(e, extents, &filter, &endRef, endPos);
        int count = 0, cornerCount = 0;
        query->initSlicedFindPath(startRef, endRef, startPos, endPos, &filter);
        int iters = 0;
        query->updateSlicedFindPath(65535, &iters);
        totalIters += iters;
        query->finalizeSlicedFindPath(path, &count, 256);
        totalPath += count;
        if (count > 0)
            query->findStraightPath(startPos, endPos, path, count, corners, flags, refs, &cornerCount, count + 2);
        benchmark::DoNotOptimize(cornerCount);
    }
    state.SetItemsProcessed(state.iterations());
    // Search iterations and corridor polygons per query.
    state.counters["iters"] = totalIters / double(state.iterations());
    state.counters["polys"] = totalPath / double(state.iterations());
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}
BENCHMARK(BM_PathQueries)->Unit(benchmark::kMicrosecond);

void BM_ObstacleAvoidance(benchmark::State& state)
{
    dtObstacleAvoidanceQuery query;
    if (!query.init(8, 8))
    {
        state.SkipWithError("the query did not initialise");
        return;
    }
    dtObstacleAvoidanceParams params;
    params.velBias = 0.7f;
    params.weightDesVel = 0.2f;
    params.weightCurVel = 0.1f;
    params.weightSide = 0.8f;
    params.weightToi = 1.0f;
    params.weightTarget = 0.0f;
    params.horizTime = 2.0f;
    params.gridSize = 0;
    params.adaptiveDivs = 7;
    params.adaptiveRings = 3;
    params.adaptiveDepth = 3;
    const float pos[3] = {0, 0, 0}, vel[3] = {1, 0, 0.2f}, dvel[3] = {1.5f, 0, 0}, target[3] = {10, 0, 0};
    for (auto _ : state)
    {
        query.reset();
        for (int i = 0; i < 8; ++i)
        {
            const float angle = 0.785f * i;
            const float p[3] = {2.0f * std::cos(angle), 0, 2.0f * std::sin(angle)};
            const float v[3] = {-0.5f * std::cos(angle), 0, 0.3f};
            query.addCircle(p, 0.5f, 0.5f, v, v);
            const float a[3] = {-4.0f + i, 0, 3.0f}, b[3] = {-3.0f + i, 0, 3.5f};
            query.addSegment(a, b);
        }
        float nvel[3];
        benchmark::DoNotOptimize(query.sampleVelocityAdaptive(pos, 0.5f, 3.5f, vel, dvel, target, nvel, &params));
        benchmark::DoNotOptimize(nvel[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObstacleAvoidance)->Unit(benchmark::kMicrosecond);
} // namespace

void BM_CrowdUpdate(benchmark::State& state)
{
    static const std::vector<uint8_t> set = BakeBenchmarkGrid(8, 8, 6);
    dtNavMesh* mesh = nullptr;
    if (set.empty() || dtStatusFailed(dtValidateTileSet(set.data(), int(set.size()))) || (mesh = dtAllocNavMesh()) == nullptr ||
        dtStatusFailed(mesh->initTiles(set.data(), int(set.size()))))
    {
        dtFreeNavMesh(mesh);
        state.SkipWithError("the fixture did not load");
        return;
    }
    const int kAgents = 1000;
    dtCrowd* crowd = new dtCrowd();
    if (!crowd->init(4, 0.5f, mesh, 100))
    {
        delete crowd;
        dtFreeNavMesh(mesh);
        state.SkipWithError("the crowd did not initialise");
        return;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery(mesh, 2048);
    const dtQueryFilter filter;
    const float extents[3] = {1.0f, 2.0f, 1.0f};
    unsigned int seed = 777;
    auto randomPoint = [&](float* p, dtPolyRef* ref) {
        float want[3];
        for (int k = 0; k < 3; k += 2)
        {
            seed = seed * 1664525u + 1013904223u;
            want[k] = float(seed >> 8) / float(1 << 24) * 79.0f + 0.5f;
        }
        want[1] = 0;
        query->findNearestPoly(want, extents, &filter, ref, p);
    };
    dtCrowdAgentParams params = {};
    params.radius = 0.5f;
    params.height = 2;
    params.maxAcceleration = 8;
    params.maxSpeed = 3.5f;
    params.priority = 50;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS |
                         DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_AUTO_BRAKING;
    params.walkableMask = 0xffffffffu;
    std::vector<int> agents;
    for (int i = 0; i < kAgents; ++i)
    {
        float p[3];
        dtPolyRef ref = 0;
        randomPoint(p, &ref);
        const int idx = crowd->addAgent(p, &params);
        if (idx < 0)
            continue;
        agents.push_back(idx);
        randomPoint(p, &ref);
        crowd->requestMoveTarget(idx, ref, p);
    }
    for (int i = 0; i < 30; ++i)
        crowd->update(1.0f / 30.0f, nullptr, nullptr);
    for (auto _ : state)
    {
        crowd->update(1.0f / 30.0f, nullptr, nullptr);
        state.PauseTiming();
        for (int idx : agents)
        {
            const dtCrowdAgent* ag = crowd->getAgent(idx);
            if (ag->state == DT_CROWDAGENT_STATE_WALKING && ag->ncorners == 0 && !ag->requestPending)
            {
                float p[3];
                dtPolyRef ref = 0;
                randomPoint(p, &ref);
                crowd->requestMoveTarget(idx, ref, p);
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(agents.size()));
    delete crowd;
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}
BENCHMARK(BM_CrowdUpdate)->Unit(benchmark::kMillisecond);

NERIN_BENCHMARK_MAIN();
