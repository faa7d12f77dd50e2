#pragma once
// The movie textures' module record: the MovieTexture and WebCamTexture classes, the per-frame update of
// every video texture (before the cameras render), their pause when a level loads and their stop when the
// player quits.

struct EngineModule;
extern const EngineModule kMoviesModule;
