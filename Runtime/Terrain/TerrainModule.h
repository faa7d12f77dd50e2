#pragma once
// The terrain's module record: terrain data (whose class hooks install the terrain height service) and
// wind zones. The service is installed again on InstallServices.

#include "Runtime/Modules/EngineModule.h"

extern const EngineModule kTerrainModule;
