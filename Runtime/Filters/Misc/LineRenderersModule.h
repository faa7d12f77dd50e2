#pragma once
// The module record of the line and trail renderers: the LineRenderer and TrailRenderer classes.

struct EngineModule;
extern const EngineModule kLineRenderersModule;

// Hands the classes to the class registry (the module's addClasses).
void AddLineRendererClassesToRegistry();
