#pragma once
// Screenshots of the game window as PNG files. A script queues a shot (the last request before the end
// of the frame wins); the player loop takes it after the end-of-frame calls: the window's pixels are read
// back on the main thread, and one writer thread converts them to RGB and writes the file, so the frame
// does not wait for the disk. A later shot first waits for the writer, so at most one file is being
// written at a time. A super-sized shot (factor N of 2 to 16) renders the scene N x N times with every
// camera's projection shifted by a fraction of a pixel and interleaves the samples into an image N times
// wider and higher. Main thread, except the writer.

#include <string>

// Queues a shot of the window to `path` (made absolute); superSize is clamped to 0 ... 16, and 0 and 1
// both mean the window's own resolution.
void QueueScreenshot(const std::string& path, int superSize);
bool IsScreenshotQueued();
// The super size of the queued shot.
int GetQueuedScreenshotSuperSize();
// Takes the queued shot, if any, and hands it to the writer.
void UpdateCaptureScreenshot();
// Reads the rectangle (x, y, width, height; from the window rectangle's corner) now and writes it on the
// calling thread.
void CaptureScreenshotImmediate(const std::string& path, int x, int y, int width, int height);
// Waits until the writer is done.
void FinishAllCaptureScreenshot();
