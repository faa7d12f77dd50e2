#include "Runtime/NavMesh/NavMeshManager.h"

#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/NavigationKit/NavContext.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/Player/TimeManager.h"

// The crowd's timing hooks; the player times nothing, so both stay empty.
class CrowdProfiler : public dtContext
{
public:
    CrowdProfiler() : dtContext(true) {}

protected:
    void doStartTimer(dtTimerLabel) override {}
    void doStopTimer(dtTimerLabel) override {}
};

NavMeshManager::NavMeshManager()
    : m_Agents(kMemDynamicArray), m_Obstacles(kMemDynamicArray), m_Crowd(nullptr), m_CrowdAgentDebugInfo(nullptr), m_HeightMeshQuery(nullptr),
      m_Profiler(NERIN_NEW(CrowdProfiler, kMemNavigation)())
{
}

NavMeshManager::~NavMeshManager()
{
    NERIN_DELETE(m_Crowd, kMemNavigation);
    NERIN_DELETE(m_HeightMeshQuery, kMemNavigation);
    NERIN_DELETE(m_Profiler, kMemNavigation);
}

NavMeshManager& GetNavMeshManager()
{
    static NavMeshManager* s_Manager = NERIN_NEW(NavMeshManager, kMemNavigation)();
    return *s_Manager;
}

namespace
{
// A component's manager handle is its index in the registry: it joins at the end, and the last one takes
// the place of one that leaves, with its handle rewritten.
template<class T>
void RegisterIn(dynamic_array<T*>& registry, T& component, int& handle)
{
    handle = int(registry.size());
    registry.push_back(&component);
}

template<class T>
void UnregisterFrom(dynamic_array<T*>& registry, int& handle)
{
    if (handle < 0 || handle >= int(registry.size()))
        return;
    T* last = registry.back();
    registry[handle] = last;
    last->ManagerHandle() = handle;
    registry.pop_back();
    handle = -1;
}
} // namespace

void NavMeshManager::RegisterAgent(NavMeshAgent& agent, int& handle)
{
    RegisterIn(m_Agents, agent, handle);
}

void NavMeshManager::UnregisterAgent(int& handle)
{
    UnregisterFrom(m_Agents, handle);
}

void NavMeshManager::RegisterObstacle(NavMeshObstacle& obstacle, int& handle)
{
    RegisterIn(m_Obstacles, obstacle, handle);
}

void NavMeshManager::UnregisterObstacle(int& handle)
{
    UnregisterFrom(m_Obstacles, handle);
}

dtNavMeshQuery* NavMeshManager::GetInternalNavMeshQuery() const
{
    return m_Crowd != nullptr ? m_Crowd->getEditableNavMeshQuery() : nullptr;
}

const dtNavMesh* NavMeshManager::GetInternalNavMesh() const
{
    const dtNavMeshQuery* query = GetInternalNavMeshQuery();
    return query != nullptr ? query->getAttachedNavMesh() : nullptr;
}

void NavMeshManager::RemoveAllFromCrowd()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveFromCrowdSystem();
    // A purge empties the obstacle list: the handles go with it, so that none addresses a later obstacle.
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->ForgetCrowdHandle();
    if (m_Crowd != nullptr)
        m_Crowd->purge();
}

void NavMeshManager::AddAllToCrowd()
{
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->AddToCrowdSystem();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->AddToCrowdSystem();
}

void NavMeshManager::CleanupMeshDependencies(const dtNavMesh* mesh)
{
    if (mesh == nullptr || mesh == GetInternalNavMesh())
        RemoveAllFromCrowd();
}

void NavMeshManager::Initialize(dtNavMesh* mesh, const HeightmapData* heightmaps, int heightmapCount)
{
    if (mesh == nullptr || mesh == GetInternalNavMesh())
        RemoveAllFromCrowd();
    if (mesh == nullptr)
        return;
    if (mesh->getMaxTiles() <= 0 || mesh->getTile(0)->header == nullptr)
        return;
    const dtTileHeader& header = *mesh->getTile(0)->header;
    if (m_Crowd == nullptr)
        m_Crowd = NERIN_NEW(dtCrowd, kMemNavigation)();
    // A crowd re-initialised over another mesh is purged first: the old handles go with it.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->RemoveFromCrowdSystem();
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
        m_Obstacles[i]->ForgetCrowdHandle();
    if (!m_Crowd->init(kInitialAgentCount, header.walkableRadius * 10.0F, mesh, 100))
    {
        m_Crowd->purge();
        return;
    }
    dtNavMeshQuery* query = m_Crowd->getEditableNavMeshQuery();
    if (heightmapCount > 0 || (header.flags & 1) != 0)
    {
        if (m_HeightMeshQuery == nullptr)
            m_HeightMeshQuery = NERIN_NEW(HeightMeshQuery, kMemNavigation)();
        m_HeightMeshQuery->Init(query, heightmaps, heightmapCount > 0 ? heightmapCount : 0, header.walkableClimb);
        query->setHeightQuery(m_HeightMeshQuery);
    }
    else
        query->setHeightQuery(nullptr);
    mesh->resetMutableState();

    static const unsigned char kPresets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    const dtObstacleAvoidanceParams base = *m_Crowd->getObstacleAvoidanceParams(0);
    for (int set = 1; set <= 4; ++set)
    {
        dtObstacleAvoidanceParams params = base;
        params.adaptiveDivs = kPresets[set - 1][0];
        params.adaptiveRings = kPresets[set - 1][1];
        params.adaptiveDepth = kPresets[set - 1][2];
        m_Crowd->setObstacleAvoidanceParams(set, &params);
    }
    AddAllToCrowd();
}

void NavMeshManager::UpdateAllNavMeshAgentCosts(int layer, float cost)
{
    if (m_Crowd == nullptr)
        return;
    for (int i = 0; i < m_Crowd->getAgentCapacity(); ++i)
        m_Crowd->updateAgentFilterCost(i, layer, cost);
}

void NavMeshManager::Update()
{
    const TimeManager* time = GetTimeManagerPtr();
    UpdateWithDeltaTime(time != nullptr ? time->GetDeltaTime() : 0.0F);
}

void NavMeshManager::UpdateWithDeltaTime(float dt)
{
    if (m_Crowd == nullptr || m_Crowd->getNavMeshQuery() == nullptr)
        return;
    // Steering divides by the step: a step of no time (or less) moves nothing, whoever asks for it.
    if (!(dt > 0.0F))
        return;
    m_Crowd->update(dt, m_CrowdAgentDebugInfo, m_Profiler);
    for (size_t i = 0; i < m_Agents.size(); ++i)
        if (m_Agents[i]->GetAgentHandle() != -1)
            m_Agents[i]->UpdateAgent(dt);
}
