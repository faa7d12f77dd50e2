#pragma once
// The navigation module: the layers (126), the off-mesh link (191), the navigation mesh asset (194), the
// agent (195), the scene settings (196) and the obstacle (208), and the per-frame navigation step of the
// navigation manager.

struct EngineModule;
extern const EngineModule kNavigationModule;
