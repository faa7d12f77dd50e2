#pragma once
// The player program's start-up and shutdown. PlayerMain reads the command line and, in batch mode
// ("-batchmode"), sets the player up and runs frames in a plain loop until the game asks to quit and
// the quit is not cancelled; otherwise it opens the player window and runs frames from the frame timer
// of PlayerAppDelegate.h. Either way the process ends inside the quit sequence. Main thread only.
//
// The program's folder stands for the application: the data folder is "Contents/Data" in it when that
// holds "mainData", else "Data" beside the program.

// The command line as main received it.
extern int s_ArgC;
extern const char** s_ArgV;
// True exactly while the resolution dialog may run.
extern bool gIsConfiguring;

// Process entry; it does not return once the player is set up.
int PlayerMain(int argc, const char** argv);
// Sets the player up; returns only on success, otherwise prints the reason and ends the process with
// status 1.
void SetupNerinPlayer(bool batchMode, int argc, const char** argv);
// Runs the quit sequence: false when the game cancelled the quit, otherwise does not return.
bool DoQuit();
