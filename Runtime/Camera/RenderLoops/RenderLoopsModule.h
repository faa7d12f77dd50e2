#pragma once
// The render loops library's module record: the RenderSettings, GraphicsSettings and Skybox classes, the
// camera's ICameraRenderLoops service (installed with the services), and the render settings applied
// again once a recreated device is up.

struct EngineModule;
extern const EngineModule kRenderLoopsModule;

class ICameraRenderLoops;
// The library's answer to ICameraRenderLoops.
ICameraRenderLoops& GetRenderLoopsService();
void AddRenderLoopsClassesToRegistry();
