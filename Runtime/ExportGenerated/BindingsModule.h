#pragma once
// The script API bindings' module record: every internal call of the engine's managed assembly.

struct EngineModule;
extern const EngineModule kBindingsModule;
