#pragma once
// Full-body inverse kinematics of a humanoid on its human skeleton: FullBodySolve turns the spine, chest,
// neck, head and eyes towards the pose's look-at target (its clamp weight limits the turn to a cone
// about the current look direction), then reaches the four goals' positions with the two-bone solver and
// the stretch step of SkeletonIK.h, then their rotations. The head and neck look along -Y of the head's
// axes frame, an eye along +X of its own. A goal rotation is the end bone's axes frame, in the space of
// the global pose, as are the goal and look-at positions.
//
// Pure functions over the caller's poses: the local pose and its global pose must be consistent on
// entry; both are updated, and the global pose is left at intermediate values (callers recompute it).
// The Human is read-only and shared. Optional bones (chest, neck, eyes) are tested, required ones are
// not. Weights are clamped to [0, 1]; a weight of 0 or NaN does nothing. No allocation.

#include <cstdint>

#include "Runtime/gaitrix/generic/float4.h"

namespace gaitrix
{
namespace skeleton
{
    struct Skeleton;
    struct SkeletonPose;
}
namespace hand { struct Hand; }
namespace human
{
    struct Human;
    struct HumanPose;

    // Look-at, then goal positions, then goal rotations; scratch is a work pose of the human skeleton.
    void FullBodySolve(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* globalPose, skeleton::SkeletonPose* scratch);
    // Gives the goal's end bone the global rotation (of the bone itself, not its axes frame), then moves
    // its twist into the mid bone.
    void ReachGoalRotation(const Human* human, const math::float4& rotation, int32_t goal, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* globalPose,
        skeleton::SkeletonPose* scratch);
    // The turn, weighted, that brings the look point at the target's distance along -axis of the rotation
    // frame at position onto the target, about pivot.
    math::float4 GetLookAtDeltaQ(const math::float4& pivot, const math::float4& position, const math::float4& rotation, const math::float4& axis,
        const math::float4& target, const math::float1& weight);
}
namespace hand
{
    // Three-bone IK of every finger with all three phalanges present; 5 targets and 5 weights.
    void FingersIKSolve(const Hand* hand, const skeleton::Skeleton* skeleton, const math::float4* targets, float* weights, skeleton::SkeletonPose* localPose,
        skeleton::SkeletonPose* globalPose);
    // Per finger (5 positions), the proximal phalange's global position; absent fingers are not written.
    void FingerBaseFromPose(const Hand* hand, const skeleton::SkeletonPose* globalPose, math::float4* positions);
    // Per finger, the end point of the distal phalange; absent fingers are not written.
    void FingerTipsFromPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* globalPose, math::float4* positions);
}
}
