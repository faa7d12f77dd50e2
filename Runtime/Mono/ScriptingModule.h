#pragma once
// The script runtime's module record: the script classes, the script runtime's clean-up, and the
// IScriptingRuntime service (thread attachment, garbage collection, execution order, mouse events).

struct EngineModule;
extern const EngineModule kScriptingModule;
