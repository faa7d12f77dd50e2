#pragma once
// The texture assets' module record: the texture classes (Texture, Texture2D, Cubemap, RenderTexture,
// Texture3D), the temporary render-texture pool (start-up, clean-up and its once-per-frame collection),
// the grab-pass services, and the device resource events (render textures released, every texture
// reloaded, unloaded or uploaded, the built-in textures bound again).

struct EngineModule;
extern const EngineModule kTexturesModule;
