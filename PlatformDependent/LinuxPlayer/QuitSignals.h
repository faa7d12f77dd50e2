#pragma once
// SIGTERM, SIGINT and SIGHUP ask the player to quit: the first one is remembered, and the player loop
// (batch or windowed) takes it and runs the quit as Application.Quit does; a second one, while the
// first is still being answered, ends the process at once with the signal's default action. The
// handler only counts and posts a semaphore (both async-signal-safe); the player loop reads the count.
// A loop that sleeps in a wait of its own (the windowed loop's event wait) has the first signal wake it
// through a thread that waits on the semaphore, instead of taking it only when the wait times out.

// Installs the handlers; again after another library installed its own.
void InstallQuitSignalHandlers();
// True once for a quit signal that arrived since the last call (main thread).
bool TakeQuitSignal();
// Starts the thread that calls wake (from that thread) when the first quit signal arrives, at once
// when one came already. False, with a log line, when the thread cannot be created: the signal is then
// taken when the loop's wait ends by itself.
bool StartQuitSignalWakeup(void (*wake)());
// Ends that thread; no wake is called once this returns. Nothing when none was started.
void StopQuitSignalWakeup();
