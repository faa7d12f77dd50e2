#include "Runtime/Filters/Mesh/MeshModule.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Modules/EngineModule.h"

const EngineModule kMeshModule = {
    .name = "Mesh",
    .addClasses = &AddMeshClassesToRegistry,
};
