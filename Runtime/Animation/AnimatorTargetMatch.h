#pragma once
// The matching step's correction of one update's root-motion step, on its own so that it can be checked
// against a model. Given the avatar root before integration, the step, the human scale and the body
// part's transform at the end of the match window in root space (its rotation already through the goal's
// orientation offset), the step is changed so that the part moves towards the match position and
// rotation: the position by the per-axis weights, the rotation by the rotation weight (each already
// multiplied by the share of the remaining window this step covers).

namespace math
{
struct float4;
struct xform;
}

void SteerRootMotionOntoMatch(const math::xform& root, math::xform& step, float humanScale, const math::xform& target, const math::float4& matchPosition,
                              const math::float4& matchRotation, const math::float4& positionWeights, float rotationWeight);
