#pragma once
// The mesh library's module record: the Mesh class.

struct EngineModule;
extern const EngineModule kMeshModule;
