#pragma once
// The text library's module record: the Font and TextMesh classes, the layout cache's garbage
// collection and the font frame counter in the player loop, and the cache flush and font and text-mesh
// rebuilds around device resets and engine clean-up.

struct EngineModule;
extern const EngineModule kTextModule;
