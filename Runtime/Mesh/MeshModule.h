#pragma once
// The mesh library's module record: the Mesh class, and the device reset of every mesh's shared buffer
// (UnloadMeshVBOs, ReloadMeshVBOs).

struct EngineModule;
extern const EngineModule kMeshModule;
