#pragma once
// The terrain's module record: terrain data (whose class hooks install the terrain height service), trees
// and the terrain collider. The service is installed again on InstallServices.

#include "Runtime/Modules/EngineModule.h"

extern const EngineModule kTerrainModule;
