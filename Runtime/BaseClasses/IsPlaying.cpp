#include "Runtime/BaseClasses/IsPlaying.h"

namespace
{
bool gIsWorldPlaying = true;
}

bool IsWorldPlaying() { return gIsWorldPlaying; }
void SetIsWorldPlaying(bool playing) { gIsWorldPlaying = playing; }
