#pragma once
// A rotation curve of an animation clip: the transform path it animates and its quaternion curve.

#include <string>

#include "Runtime/Animation/AnimationCurve.h"

struct QuaternionCurve
{
    std::string path;
    AnimationCurveQuat curve;
};
