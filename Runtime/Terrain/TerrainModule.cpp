#include "Runtime/Terrain/TerrainModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/Tree.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(TerrainData), &TerrainData::RegisterClass, &RegisterClass_TerrainData);
        AddImplementedClass(ClassID(Tree), &Tree::RegisterClass, &RegisterClass_Tree);
        AddImplementedClass(ClassID(TerrainCollider), &TerrainCollider::RegisterClass, &RegisterClass_TerrainCollider);
    }

    const EngineEventBinding kTerrainEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { SetITerrainManager(&GetTerrainManager()); }},
    };
}

const EngineModule kTerrainModule = {
    .name = "Terrain",
    .addClasses = &AddClasses,
    .events = kTerrainEvents,
};
