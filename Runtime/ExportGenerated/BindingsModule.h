#pragma once
// The script API bindings' module record: every internal call of the engine's managed assembly, and the
// receiver that hands Game Center results to the managed GameCenterPlatform class.

struct EngineModule;
extern const EngineModule kBindingsModule;
