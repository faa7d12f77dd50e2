#pragma once
// Connects the engine's start-up to the Linux platform layer and to the subsystems linked into the
// player program: the application paths, the screen manager, player preferences, the graphics device,
// the shader library, the script runtime and its bindings. Subsystems not linked in keep their entries empty, which
// the engine treats as "not there". Main thread, once, before the engine starts.

#include <string>

void InstallPlayerHooksLinux();
// The folder "Data" lies in, and the working directory while the player starts: the program's folder.
std::string GetPlayerApplicationFolder();
