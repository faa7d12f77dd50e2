#pragma once
// The renderer library's module record: the Renderer base, MeshRenderer, MeshFilter and Pipeline classes,
// and the batch renderer's draws of renderers (IBatchRendererDraws), installed with the services.

struct EngineModule;
extern const EngineModule kRenderersModule;

// Hands the classes to the class registry (the module's addClasses).
void AddRendererClassesToRegistry();
