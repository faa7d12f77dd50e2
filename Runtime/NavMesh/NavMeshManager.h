#pragma once
// NavMeshManager: the one crowd every active agent and obstacle lives in, the height source installed on
// the crowd's query, the crowd's profiling context and the registries of every NavMeshAgent and
// NavMeshObstacle component, whether or not they are in the crowd (a component's manager handle is its
// index in its registry). The navigation module's loop step updates it once per frame; the level's
// navigation settings hand it the loaded mesh, the asset drops the manager's hold on a mesh before freeing
// it and the layers pass it their costs. A plain singleton, created on first use. Main thread only; not
// reentrant: agent callbacks run inside Update.

#include "Runtime/Utilities/dynamic_array.h"

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class CrowdProfiler;
class HeightMeshQuery;
class NavMeshAgent;
class NavMeshObstacle;
struct dtCrowdAgentDebugInfo;
struct HeightmapData;

class NavMeshManager
{
public:
    enum { kInitialAgentCount = 4 };

    NavMeshManager();
    ~NavMeshManager();
    NavMeshManager(const NavMeshManager&) = delete;
    NavMeshManager& operator=(const NavMeshManager&) = delete;

    // Advances the crowd simulation by the frame's delta time from the time manager; nothing happens for 0.
    void Update();
    // Installs a level's run-time mesh (null for none) and the terrains that refine agents' heights.
    void Initialize(dtNavMesh* mesh, const HeightmapData* heightmaps, int heightmapCount);
    // Drops everything that refers into `mesh` (null when the asset had none) before it is freed.
    void CleanupMeshDependencies(const dtNavMesh* mesh);
    // A global layer cost changed: every crowd slot's filter takes it.
    void UpdateAllNavMeshAgentCosts(int layer, float cost);

    // The frame with an explicit delta time: does nothing without a crowd query or for dt <= 0.
    void UpdateWithDeltaTime(float dt);

    void RegisterAgent(NavMeshAgent& agent, int& handle);
    void UnregisterAgent(int& handle);
    void RegisterObstacle(NavMeshObstacle& obstacle, int& handle);
    void UnregisterObstacle(int& handle);
    int GetAgentCount() const { return int(m_Agents.size()); }
    NavMeshAgent* GetAgent(int handle) const { return m_Agents[handle]; }

    dtCrowd* GetCrowdSystem() const { return m_Crowd; }
    // The crowd's query, or null without a crowd or before a mesh was installed.
    dtNavMeshQuery* GetInternalNavMeshQuery() const;
    const dtNavMesh* GetInternalNavMesh() const;
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightMeshQuery; }

private:
    void RemoveAllFromCrowd();
    void AddAllToCrowd();

    dynamic_array<NavMeshAgent*> m_Agents;
    dynamic_array<NavMeshObstacle*> m_Obstacles;
    dtCrowd* m_Crowd;
    dtCrowdAgentDebugInfo* m_CrowdAgentDebugInfo;
    HeightMeshQuery* m_HeightMeshQuery;
    CrowdProfiler* m_Profiler;
};

NavMeshManager& GetNavMeshManager();
