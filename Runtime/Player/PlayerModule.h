#pragma once
// The player life cycle's own module record: the settings, time and loading classes of this library,
// and the player information the core runtime asks for (names, data folder, log setting).

struct EngineModule;
extern const EngineModule kPlayerModule;
