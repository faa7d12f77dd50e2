#pragma once
// A game for the player tests that play in this process: the data-folder writer writes a data folder of
// one level (from a scene text) into "<HOME>/<folder>/Data", with the sample game's managers, and the
// engine's assembly and the game's script assembly go into its "Managed" folder. The test program
// defines NERIN_WRITER_PROGRAM, NERIN_SAMPLE_MANAGERS and NERIN_ENGINE_ASSEMBLY.

#include <string>

// The data folder's path; empty when the writer failed.
std::string WriteOneLevelGame(const std::string& folder, const std::string& sceneText, const std::string& scriptsAssembly);
