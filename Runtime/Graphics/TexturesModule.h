#pragma once
// The texture assets' module record: the texture classes (Texture, Texture2D, Cubemap) and the device
// resource events (reload, unload and upload of every texture, the built-in textures).

struct EngineModule;
extern const EngineModule kTexturesModule;
