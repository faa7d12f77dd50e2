#pragma once
// The wind's module record: the wind zone class (182).

#include "Runtime/Modules/EngineModule.h"

extern const EngineModule kWindModule;
