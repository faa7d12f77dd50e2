#pragma once
// The audio module record: the AudioManager and AudioClip classes and the manager's per-frame and
// per-fixed-step updates.

struct EngineModule;
extern const EngineModule kAudioModule;
