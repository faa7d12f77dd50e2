#pragma once
// The navigation module: the layers (126), the navigation mesh asset (194) and the scene settings (196).

struct EngineModule;
extern const EngineModule kNavigationModule;
