#pragma once
// The camera effects library's module record: the halo, lens-flare and projector classes, and the
// ICameraEffects service through which cameras draw flares and lights keep their halo and flare entries.

struct EngineModule;
extern const EngineModule kCameraEffectsModule;

class ICameraEffects;
// The library's answer to ICameraEffects.
ICameraEffects& GetCameraEffectsService();
void AddCameraEffectsClassesToRegistry();
