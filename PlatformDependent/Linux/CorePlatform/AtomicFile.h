#pragma once
// Whole-file replacement that a crash cannot tear: the new contents go to a temporary file in the same
// folder, which is synced and then renamed over the old file, so a reader (or the next run) finds either
// the old or the new contents, never a mix. Missing folders on the way are created.

#include <string>

// False when any step failed; the old file is then untouched and no temporary file is left behind.
bool WriteFileAtomically(const std::string& path, const std::string& contents);
// The temporary file that WriteFileAtomically in the process `processID` uses for `path`.
std::string GetAtomicWriteTemporaryPathForProcess(const std::string& path, int processID);
