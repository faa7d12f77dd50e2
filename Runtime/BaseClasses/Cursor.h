#pragma once
// The software cursor: when the engine, not the operating system, draws the cursor, the cursor texture is
// drawn at the mouse position once per drawn frame, after the cameras and the GUI. Main thread only.

class Rectf;

namespace Cursors
{
// Draws the cursor texture when one is set and the cursor is shown; the device matrices are left as
// they were.
void RenderSoftwareCursor();
// The screen rectangle of the cursor: left x - hotspotX and top y + hotspotY, each truncated toward
// zero; width the texture width, height the negated texture height.
Rectf CalculateSoftwareCursorRect(float mouseX, float mouseY, float hotspotX, float hotspotY, int textureWidth,
                                  int textureHeight);
}
