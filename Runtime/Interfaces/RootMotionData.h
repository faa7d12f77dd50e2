#pragma once
// The record of "OnAnimatorMoveBuiltin": the root motion an animator hands to a body or a character
// controller on its game object. The receiver moves the object and sets `didApply`; when nobody did, the
// animator moves the transform itself.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct RootMotionData
{
    Vector3f deltaPosition = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf targetRotation = Quaternionf::identity;
    float gravityWeight = 0.0F;
    bool didApply = false;
};
