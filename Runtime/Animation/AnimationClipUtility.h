#pragma once
// Whole-clip curve operations: copying every curve list of a clip into another, and cutting a time range
// out of a clip's curves, optionally closed into a loop. Neither sends a modification notice; the caller
// does when needed. Main thread only.

#include <vector>

class AnimationClip;

// Replaces the destination's rotation, position, scale and float curve lists with copies of the source's;
// its events and settings stay.
void CopyAnimation(AnimationClip& source, AnimationClip& destination);
// Appends to the destination's curve lists the part of every source curve between start and stop (in
// either order), re-based to start at the smaller; curves that cannot be cut are dropped silently.
void ClipAnimation(AnimationClip& source, AnimationClip& destination, float start, float stop, bool addLoopFrame);
// The per-list step of ClipAnimation, for a list of rotation, position or float curve records.
template<class Record>
void ClipAnimations(const std::vector<Record>& source, float begin, float end, float sampleRate, bool loop, std::vector<Record>& destination);
