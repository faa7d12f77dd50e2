#pragma once
// The system clipboard as the GUI's text editing uses it: one text, crossing as UTF-8. With SDL's video
// subsystem running the clipboard is the desktop's (the X server's CLIPBOARD selection), otherwise (batch
// mode) a text kept in this process. Main thread; while this process owns the desktop clipboard, other
// programs read it only while the player handles its window-system events.

#include <string>

// Replaces the clipboard's contents with the text up to its first NUL byte.
void SetCopyBuffer(const std::string& text);
// The clipboard's text; empty when it holds no text, or text that is not valid UTF-8.
std::string GetCopyBuffer();
