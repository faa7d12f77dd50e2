#pragma once
// The navigation module: the layers (126), the off-mesh link (191), the navigation mesh asset (194), the
// agent (195), the scene settings (196) and the obstacle (208); the per-frame navigation step, and the
// navigation manager installed as INavMeshManager.

struct EngineModule;
extern const EngineModule kNavigationModule;

// Registers the navigation script bindings: the mesh, the path, the agent and the obstacle, in that order.
void RegisterNavmeshICallModule();
