#pragma once
// Playing levels of the game-script corpus (GameScripts/, "CorpusScripts.dll") in the player program,
// and reading what the scripts logged. The observer Scripts/CorpusWatch.cs (kWatch) runs the clock at 50
// frames a second, reports the watched objects after chosen frames and quits.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"

extern const char* const kWatch;
extern const char* const kFloor;

// What a corpus run may add around the player: the environment's "NAME=value" entries, work on the data
// folder (the sandbox's "app/Data") once it is written, and a look at the running player.
struct CorpusRunOptions
{
    std::vector<std::string> environment;
    std::function<void(PlayerSandbox&)> beforePlaying;
    std::function<void(pid_t)> whileRunning;
};

// Writes the data folder of the sample game's managers with the scene (and, when given, a second level),
// plays it in batch mode with the observer's settings and returns the log; empty, with a failure
// recorded, when writing or playing fails.
// With `managed`, the assemblies are in the data folder before it is written, and the writer loads them
// (--managed) to write the scripts' fields; `sharedAssets`, a description of the first shared assets
// file, is written after the level.
std::string PlayCorpusLevel(PlayerSandbox& sandbox, const std::string& scene, const std::string& watch,
                            const std::string& secondLevel = std::string(), bool managed = false,
                            const std::string& sharedAssets = std::string(), const CorpusRunOptions& options = CorpusRunOptions());

// The lines appear in the text in this order.
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& lines);
int Count(const std::string& text, const std::string& part);

struct Vector
{
    double x = NAN, y = NAN, z = NAN;
};
// The vector logged right after `key` (in "(x, y, z)" form) in the line that begins with `line`.
Vector Logged(const std::string& log, const std::string& line, const std::string& key);
// The number logged right after `key`; NaN when the key is not there.
double NumberAfter(const std::string& log, const std::string& key);
::testing::AssertionResult Near(const Vector& v, double x, double y, double z, double tolerance);

// A second of a 440 Hz tone: 16-bit mono PCM at 22050 Hz, written out byte by byte.
void WriteTone(const std::string& path);
