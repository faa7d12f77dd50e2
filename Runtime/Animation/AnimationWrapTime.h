#pragma once
// The legacy wrap modes of clips, states and components, and the mapping of a playback time into a
// clip's range by wrap mode.

#include <utility>

enum AnimationWrapMode
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8
};

// The time mapped into range (start, stop): once and clamp forever clamp, loop repeats, ping-pong goes back
// and forth; the default and unknown modes leave the time as is, as does every mode inside the range. An
// empty or reversed range maps repeating modes to its start.
float WrapTime(float time, const std::pair<float, float>& range, int wrapMode);
