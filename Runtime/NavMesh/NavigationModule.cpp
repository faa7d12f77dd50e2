#include "Runtime/NavMesh/NavigationModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshSettings.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(NavMeshLayers), &NavMeshLayers::RegisterClass, &RegisterClass_NavMeshLayers);
        AddImplementedClass(ClassID(NavMesh), &NavMesh::RegisterClass, &RegisterClass_NavMesh);
        AddImplementedClass(ClassID(NavMeshSettings), &NavMeshSettings::RegisterClass, &RegisterClass_NavMeshSettings);
    }
}

const EngineModule kNavigationModule = {
    .name = "Navigation",
    .addClasses = &AddClasses,
};
