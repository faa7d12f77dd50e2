#pragma once
// The screen-space GUI library's module record: its classes (GUIElement, GUILayer, GUIText, GUITexture)
// and, on InstallServices, the GUI layers (IGUILayers) for cameras and picking and the textured screen
// quads (IGUITextureDrawing) for the software cursor. Main thread.

struct EngineModule;
extern const EngineModule kRenderLayersModule;

// Hands the library's classes to the class registry (the module's addClasses).
void AddRenderLayersClassesToRegistry();
// Installs the two services (the module's InstallServices answer).
void InstallRenderLayersServices();
