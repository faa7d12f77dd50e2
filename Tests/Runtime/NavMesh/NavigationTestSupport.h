#pragma once
// The navigation tests' scaffolding: the object model with the navigation module, objects made for one
// test and destroyed after it, and a navigation manager that records what it is handed.

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Interfaces/INavMeshManager.h"

struct RecordingNavMeshManager : INavMeshManager
{
    void Update() override {}
    void Initialize(dtNavMesh* mesh, const HeightmapData*, int heightmapCount) override
    {
        ++initializeCalls;
        lastMesh = mesh;
        lastHeightmapCount = heightmapCount;
    }
    void CleanupMeshDependencies(const dtNavMesh* mesh) override { cleanedUp.push_back(mesh); }
    void UpdateAllNavMeshAgentCosts(int layer, float cost) override
    {
        lastLayer = layer;
        lastCost = cost;
    }
    int initializeCalls = 0;
    dtNavMesh* lastMesh = nullptr;
    int lastHeightmapCount = -1;
    std::vector<const dtNavMesh*> cleanedUp;
    int lastLayer = -1;
    float lastCost = 0;
};

template<class T> T& MakeNavObject(std::vector<int>& made)
{
    Object* object = Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateDefault);
    made.push_back(object->GetInstanceID());
    return *static_cast<T*>(object);
}

inline void DestroyNavObjects(std::vector<int>& made)
{
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (Object* object = Object::IDToPointerNoThreadCheck(*it))
            DestroySingleObject(object);
    made.clear();
}
