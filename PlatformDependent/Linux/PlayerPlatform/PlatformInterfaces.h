#pragma once
// The player platform layer's module record: the screen manager's creation and release, its loop step
// that applies a requested resolution after rendering, and the platform's implementations of the
// engine's service interfaces that do not depend on the engine being set up (the player preferences).
// The screen manager installs itself when it is created.

struct EngineModule;
extern const EngineModule kPlatformPlayerModule;

// What the module installs and removes; main thread.
void InstallPlatformInterfaces();
void RemovePlatformInterfaces();
