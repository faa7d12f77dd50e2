#pragma once
// The player's engine modules: the table the build writes for a program that links the player
// (GetProgramEngineModules, Runtime/Modules/EngineModule.h), every module of the libraries it links, in
// dependency order. A new subsystem's module joins it through its library's MODULE keyword
// (cmake/targets), not through a row here.

// Installs the program's table (SetEngineModules); main thread, once, before the engine starts. A program
// without a table of its own (no MODULE_TABLE in its build) installs nothing and is told so.
void InstallPlayerModules();
