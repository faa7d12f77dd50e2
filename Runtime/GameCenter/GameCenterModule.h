#pragma once
// The Game Center module record: the end-of-frame step that hands one queued Game Center result to
// scripts, and dropping queued results when the script runtime goes. The player installs no back end,
// so Game Center answers as unsupported.

struct EngineModule;
extern const EngineModule kGameCenterModule;
