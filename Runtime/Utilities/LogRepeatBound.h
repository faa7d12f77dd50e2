#pragma once
// The log's bound on repeated entries. The same entry (message, stack, file, line, mode and error number)
// is written at most kMaxRepeatedLogEntries times in each kRepeatedLogInterval seconds; the rest are
// counted and summed up in one line per entry when the interval is over (written with the next entry after
// it), when FlushRepeatedLogEntries is called, and when the log handlers are released at shutdown. Script
// log callbacks still receive every entry.

constexpr int kMaxRepeatedLogEntries = 100;
constexpr double kRepeatedLogInterval = 5.0;

// Writes the summaries of what was left out and starts a new interval.
void FlushRepeatedLogEntries();
