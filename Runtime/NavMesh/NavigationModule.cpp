#include "Runtime/NavMesh/NavigationModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(NavMeshLayers), &NavMeshLayers::RegisterClass, &RegisterClass_NavMeshLayers);
        AddImplementedClass(ClassID(NavMesh), &NavMesh::RegisterClass, &RegisterClass_NavMesh);
        AddImplementedClass(ClassID(NavMeshAgent), &NavMeshAgent::RegisterClass, &RegisterClass_NavMeshAgent);
        AddImplementedClass(ClassID(NavMeshSettings), &NavMeshSettings::RegisterClass, &RegisterClass_NavMeshSettings);
        AddImplementedClass(ClassID(OffMeshLink), &OffMeshLink::RegisterClass, &RegisterClass_OffMeshLink);
        AddImplementedClass(ClassID(NavMeshObstacle), &NavMeshObstacle::RegisterClass, &RegisterClass_NavMeshObstacle);
    }

    // Every frame, playing or not; the manager skips a frame without time.
    void NavMeshUpdate()
    {
        GetNavMeshManager().Update();
    }

    const PlayerLoopStepBinding kLoopSteps[] = {
        {PlayerLoopAction::NavMeshUpdate, &NavMeshUpdate},
    };
}

const EngineModule kNavigationModule = {
    .name = "Navigation",
    .addClasses = &AddClasses,
    .loopSteps = kLoopSteps,
};
