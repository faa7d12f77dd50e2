#pragma once
// The player program's table of engine modules: every subsystem linked into the player, in the order
// they answer engine events. A new subsystem is one row here (see Runtime/Modules/EngineModule.h).

// Installs the table (SetEngineModules); main thread, once, before the engine starts.
void InstallPlayerModules();
