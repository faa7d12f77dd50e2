#pragma once
// SIGTERM, SIGINT and SIGHUP ask the player to quit: the first one is remembered, and the player loop
// (batch or windowed) takes it and runs the quit as Application.Quit does; a second one, while the
// first is still being answered, ends the process at once with the signal's default action. The
// handler only counts (async-signal-safe); the player loop reads the count.

// Installs the handlers; again after another library installed its own.
void InstallQuitSignalHandlers();
// True once for a quit signal that arrived since the last call (main thread).
bool TakeQuitSignal();
