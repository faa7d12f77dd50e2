#pragma once
// Whether the world is running. True from the start; nothing in the player clears it.

bool IsWorldPlaying();
void SetIsWorldPlaying(bool playing);
