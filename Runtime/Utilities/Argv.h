#pragma once
// The process's command line. SetupArgv runs once on the main thread before anything reads options; after
// that everything here only reads and any thread may call it (the relaunch list is for the main thread).
// An option is "-" + name, matched ignoring ASCII case; its values are the arguments after it up to the
// next one starting with "-". The argument strings are not copied: they must outlive the process's use.

#include <string>
#include <vector>

void SetupArgv(int argc, const char** argv);
inline void SetupArgv(int argc, char** argv) { SetupArgv(argc, const_cast<const char**>(argv)); }
bool HasARGV(const std::string& name);
std::vector<std::string> GetValuesForARGV(const std::string& name);
std::string GetFirstValueForARGV(const std::string& name);
// Every argument but the program path.
std::vector<std::string> GetAllArguments();
void PrintARGV();

bool IsBatchmode();
bool IsHumanControllingUs();
// Logs a non-empty error; in batch mode then restores stdout, prints the reason and exits with status 1.
void CheckBatchModeErrorString(const std::string& error);

void SetRelaunchApplicationArguments(const std::vector<std::string>& arguments);
std::vector<std::string> GetRelaunchApplicationArguments();
