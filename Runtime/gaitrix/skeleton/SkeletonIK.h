#pragma once
// Inverse kinematics on chains of skeleton nodes: a two-bone solver for limbs (top, middle and end node:
// upper arm, forearm, hand or upper leg, leg, foot), a three-bone solver for fingers, and a stretch step
// that lengthens a two-bone chain slightly when its goal is almost out of reach. Each works on a local
// pose and its global pose (the globals of the top node and its ancestors consistent with the local pose
// on entry), recomputes only the nodes of its chain, and leaves the globals of the moved nodes at
// intermediate values: callers recompute what they need. Goals are positions (w 0) in the space of the
// global pose. Indices must name a proper chain (middle a child of top, end a child of middle) with axes
// where DoF or lengths are read. Pure functions; no allocation.

#include <cstdint>

#include "Runtime/gaitrix/generic/float4.h"

namespace gaitrix
{
namespace skeleton
{
    struct Skeleton;
    struct SkeletonPose;

    // Bends the middle joint to the goal's distance and aims the top at the goal. The middle's solved
    // share is the weight, the top's 1 − (1 − weight)⁴; weight 0 gives back the incoming rotations. A
    // straight chain bends about the middle joint's third DoF axis.
    void Skeleton2BoneIK(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end, const math::float4& goal, float weight, SkeletonPose* localPose,
        SkeletonPose* globalPose);
    // Curls middle and end by the goal's distance relative to the chain's reach (fully at distance 0,
    // straight at full reach) and aims the top so that the end bone's tip points at the goal; nothing
    // unless weight > 0.
    void Skeleton3BoneIK(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end, const math::float4& goal, float weight, SkeletonPose* localPose,
        SkeletonPose* globalPose);
    // Scales the local translations of middle and end by up to 1 + threshold, smoothly from where the goal
    // is (1 − threshold) of the chain's reach away; the global pose is not updated.
    void Skeleton2BoneAdjustLength(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end, const math::float4& goal, const math::float1& threshold,
        SkeletonPose* localPose, SkeletonPose* globalPose);
}
}
