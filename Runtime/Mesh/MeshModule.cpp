#include "Runtime/Mesh/MeshModule.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    const EngineEventBinding kEvents[] = {
        // The device reset: every mesh's shared buffer goes with the device and is rebuilt after it.
        {EngineEvent::UnloadMeshVBOs, [](const EngineEventArgs&) { Mesh::UnloadAllMeshVBOs(); }},
        {EngineEvent::ReloadMeshVBOs, [](const EngineEventArgs&) { Mesh::ReloadAllMeshVBOs(); }},
    };
}

const EngineModule kMeshModule = {
    .name = "Mesh",
    .addClasses = &AddMeshClassesToRegistry,
    .events = kEvents,
};
