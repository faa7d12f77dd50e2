#pragma once
// The web streams' module record: once per frame, in the player loop's UpdateWebStreams step, every live
// web stream advances its loadable levels.

struct EngineModule;
extern const EngineModule kWebStreamModule;
