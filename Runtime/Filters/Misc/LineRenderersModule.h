#pragma once
// The module record of the line, trail and cloth renderers: their classes, and the cloth renderers' part of
// a device reset (UnloadClothVBOs, ReloadClothVBOs).

struct EngineModule;
extern const EngineModule kLineRenderersModule;

// Hands the classes to the class registry (the module's addClasses).
void AddLineRendererClassesToRegistry();
