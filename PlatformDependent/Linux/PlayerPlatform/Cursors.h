#pragma once
// The mouse cursor of the game. A cursor is either a hardware cursor, an SDL colour cursor built from a
// texture's pixels that the window system draws, or a software cursor: the engine draws the texture at
// the mouse position after each frame (Cursors::RenderSoftwareCursor) while the window system shows a
// fully transparent cursor. The player settings give the default cursor at start-up; scripts change the
// current one. Hardware cursors are cached per texture ID, so that setting the same texture again builds
// nothing; an entry's SDL cursor is freed when the entry goes and at CleanupCursors.
//
// The manager is made by the first call and lives until CleanupCursors. Without SDL's video subsystem
// no SDL cursor can be made: the records are kept with a null hardware cursor and nothing is shown.
// Main thread only.

#include "Runtime/Math/Vector2.h"

class Texture2D;
struct SDL_Cursor;
struct EngineModule;

namespace Cursors
{
enum CursorMode
{
    kAutoHardwareCursor = 0,
    kForceSoftwareCursor = 1
};

// One cursor: what the window system shows, the texture the engine draws (instance ID, 0 for a hardware
// cursor) and the point of the image that is the mouse position, in texture pixels from the top left.
struct NerinCursor
{
    SDL_Cursor* hardwareCursor = nullptr;
    int softwareTexture = 0;
    Vector2f hotspot;
};

// Makes the texture the default cursor with that hot spot, or the system's default cursor for null
// (keeping the previous hot spot), and makes it current.
void InitializeCursors(Texture2D* texture, const Vector2f& hotspot);
// Makes the texture the current cursor; null restores the default cursor. Any mode other than
// kAutoHardwareCursor gives a software cursor.
void SetCursor(Texture2D* texture, const Vector2f& hotspot, int mode);
// The current software cursor's texture (loaded when it is not in memory), null for a hardware cursor.
Texture2D* GetSoftwareCursor();
SDL_Cursor* GetHardwareCursor();
Vector2f GetCursorHotspot();
// Shows the current hardware cursor again.
void SetCurrentCursorForWebPlug();
// Frees the cache, its SDL cursors and the manager; the next call makes a fresh manager.
void CleanupCursors();
// An SDL colour cursor of level 0 of the texture as RGBA32, the texture's last row on top; null without
// SDL video or readable pixels. The caller owns it (SDL_FreeCursor).
SDL_Cursor* CreateSDLCursor(Texture2D* texture, const Vector2f& hotspot);
// How many SDL cursors CreateSDLCursor has built in this process.
int GetCreatedCursorCount();
}

// The cursors' module record: installs ICursors and ICursorInitialization, and frees the cursors on
// EngineEvent::CleanupCursors.
extern const EngineModule kCursorsModule;
