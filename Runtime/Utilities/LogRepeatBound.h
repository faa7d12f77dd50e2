#pragma once
// The log's bound on repeated entries. The same entry (message, stack, file, line, mode and error number)
// is written at most kMaxRepeatedLogEntries times in each kRepeatedLogInterval seconds, and so are the
// errors, warnings, asserts and exceptions from one place: those with the same stack (and file, line and
// mode), and those whose texts are the same once their numbers are masked (a message holding a frame
// number or a count). Plain log lines, a game's account of its frames, are bounded as whole entries. The rest are
// counted and summed up in one line per entry or place when the interval is over (written with the next
// entry after it), when FlushRepeatedLogEntries is called, and when the log handlers are released at
// shutdown. Script log callbacks still receive every entry.

constexpr int kMaxRepeatedLogEntries = 100;
constexpr double kRepeatedLogInterval = 5.0;

// Writes the summaries of what was left out and starts a new interval.
void FlushRepeatedLogEntries();
